#pragma once

#include <QWidget>

namespace Ui {

class Dialog;

// Makes a dialog as high as its content needs (its title, its whole body, its actions), at most
// maxHeight and never higher than the window it opens over, less 40 px: only where that window is
// too low does a scrolling body scroll. Call it once the body holds what it shows (again after a
// load that changes it); a dialog sized by a guess stands too low, its last lines below the fold,
// or too high, an empty band under its content. A shown dialog that would now end below that
// window moves up within it.
void fitToContent(Dialog* dialog, int maxHeight = QWIDGETSIZE_MAX);

// The most a dialog opened over parent may take: the window it opens over, less inset across and
// down; unbounded while that window is not shown.
QSize roomBeneath(const QWidget* parent, int inset = 40);

// The size a large dialog (a centre, a thread) opens at: largest, within roomBeneath, and never
// smaller than 420 x 360.
QSize openingSize(const QWidget* parent, const QSize& largest, int inset = 40);

} // namespace Ui
