#include "FocusChain.h"

#include <QScrollArea>
#include <QWidget>

namespace FocusChain {

bool isTabStop(const QWidget* w) {
    return w && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

QWidget* firstTabStopIn(QWidget* within) {
    if (!within)
        return nullptr;
    QWidget* area = nullptr;
    for (QWidget* w = within->nextInFocusChain(); w && w != within; w = w->nextInFocusChain())
        if (within->isAncestorOf(w) && isTabStop(w)) {
            if (!qobject_cast<QScrollArea*>(w))
                return w;
            if (!area)
                area = w;
        }
    return area;
}

} // namespace FocusChain
