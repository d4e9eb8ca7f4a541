#pragma once

#include <vector>

class QWidget;

namespace Ui {

// Puts the Tab order of the items' controls in the items' order (a recycling list's rows or cards
// in view, by position): right after container when it is a stop of its own, else after the last
// control before it. A recycled widget otherwise keeps the place in the Tab order of the position it
// was first made for, and Tab jumps about the list or leaves it before its end.
void orderTabChain(QWidget* container, const std::vector<QWidget*>& items);

} // namespace Ui
