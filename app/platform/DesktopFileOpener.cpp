/*
 * Opens a local path by turning it into a file URL for QDesktopServices.
 */
#include "DesktopFileOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform {

bool DesktopFileOpener::open(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace platform
