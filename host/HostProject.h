#pragma once

#include <QString>
#include <string>
#include <vector>

// What the application module is started with: the data folder beside the executable (asset
// folder, ICU data file, the module itself: app.so, app.dll on Windows) and the entry's arguments.
struct HostProject {
    QString dataDir;
    std::vector<std::string> arguments;

    QString assetsDir() const { return dataDir + QStringLiteral("/assets"); }
    QString icuDataFile() const { return dataDir + QStringLiteral("/icudtl.dat"); }
    QString moduleFile() const { return dataDir + QStringLiteral("/app" TARVELO_MODULE_SUFFIX); }
};
