#pragma once

#include <QString>

// The folder of the running executable (the host program), where the workstation keeps its two
// small files. Empty when it cannot be determined.
namespace platform {

QString executableDir();

// Tests point the folder elsewhere; an empty text restores the real one.
void setExecutableDirForTests(const QString& dir);

} // namespace platform
