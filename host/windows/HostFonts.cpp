/*
 * Registers each .ttf and .otf file in the assets' fonts folder with Qt's font database, for this
 * process only.
 */
#include "HostFonts.h"

#include <QDir>
#include <QFontDatabase>

namespace HostFonts {

int registerShipped(const QString& assetsDir) {
    const QDir fonts(assetsDir + QStringLiteral("/fonts"));
    int registered = 0;
    for (const QString& name : fonts.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files))
        if (QFontDatabase::addApplicationFont(fonts.filePath(name)) >= 0)
            ++registered;
    return registered;
}

} // namespace HostFonts
