#pragma once

#include <vector>

class QWidget;

namespace Ui {

// Puts the Tab order of the items' controls in the items' order (a recycling list's rows or cards
// in view, by position): right after container when it is a stop of its own, else after the last
// control before it. A recycled widget otherwise keeps the place in the Tab order of the position it
// was first made for, and Tab jumps about the list or leaves it before its end.
void orderTabChain(QWidget* container, const std::vector<QWidget*>& items);

// The same for a list's map of positions in view to what it binds there (widgetOf gives the widget).
template <class Active, class WidgetOf>
void orderTabChain(QWidget* container, const Active& active, WidgetOf widgetOf) {
    std::vector<QWidget*> inOrder;
    inOrder.reserve(active.size());
    for (const auto& entry : active)
        inOrder.push_back(widgetOf(entry.second));
    orderTabChain(container, inOrder);
}

} // namespace Ui
