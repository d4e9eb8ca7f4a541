/*
 * Answers the executable's folder; a test value held in a function-local static wins over the
 * application's path.
 */
#include "ExecutableDir.h"

#include <QCoreApplication>

namespace platform {

namespace {
QString& overrideDir() {
    static QString dir;
    return dir;
}
} // namespace

QString executableDir() {
    if (!overrideDir().isEmpty())
        return overrideDir();
    // applicationDirPath needs the application object; without it the answer is empty.
    if (!QCoreApplication::instance())
        return {};
    return QCoreApplication::applicationDirPath();
}

void setExecutableDirForTests(const QString& dir) {
    overrideDir() = dir;
}

} // namespace platform
