#pragma once

#include <QIcon>

// The application icon of the windows: the room key with its numbered tag on a rounded tile, as
// desktop/tarvelo.svg draws it for the menus. Painted here at the sizes a window's icon takes, so
// that no SVG renderer and no image decoder is loaded for it.
namespace HostIcon {

QIcon icon();

// The sizes the icon offers to the window manager. Fills of 96 rows and more are spread over a
// thread pool by the raster engine, which would start four threads for the icon alone.
QList<QSize> sizes();

} // namespace HostIcon
