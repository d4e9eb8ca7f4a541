#pragma once

#include <QWidget>

namespace Ui {

class Dialog;

// Makes a dialog as high as its content needs (its title, its whole body, its actions), at most
// maxHeight and never higher than the window it opens over, less 40 px: only where that window is
// too low does a scrolling body scroll. Call it once the body holds what it shows (again after a
// load that changes it); a dialog sized by a guess stands too low, its last lines below the fold,
// or too high, an empty band under its content.
void fitToContent(Dialog* dialog, int maxHeight = QWIDGETSIZE_MAX);

} // namespace Ui
