/*
 * Walks Qt's focus chain, the circular list Tab follows, to find keyboard targets. Each search
 * starts just after a widget, stops when the walk comes back to it or after a fixed step limit,
 * and accepts only widgets that isTabStop passes.
 */
#include "FocusChain.h"

#include <QScrollArea>
#include <QWidget>

namespace FocusChain {

namespace {
// A chain that does not come back to its start (a widget being destroyed) ends the walk.
constexpr int kChainGuard = 100000;
} // namespace

bool isTabStop(const QWidget* w) {
    return w && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

QWidget* firstTabStopIn(QWidget* within) {
    if (!within)
        return nullptr;
    QWidget* area = nullptr;
    int guard = 0;
    for (QWidget* w = within->nextInFocusChain(); w && w != within && guard < kChainGuard;
         w = w->nextInFocusChain(), ++guard)
        if (within->isAncestorOf(w) && isTabStop(w)) {
            // A scroll area is only a fallback: with the chain within → scroll area → line edit,
            // the line edit is returned.
            if (!qobject_cast<QScrollArea*>(w))
                return w;
            if (!area)
                area = w;
        }
    return area;
}

QWidget* lastTabStopIn(QWidget* within) {
    if (!within)
        return nullptr;
    QWidget* last = nullptr;
    int guard = 0;
    for (QWidget* w = within->nextInFocusChain(); w && w != within && guard < kChainGuard;
         w = w->nextInFocusChain(), ++guard)
        if (within->isAncestorOf(w) && isTabStop(w))
            last = w;
    // No descendant qualifies, so within itself is the answer when it can take Tab.
    if (!last && isTabStop(within))
        return within;
    return last;
}

QWidget* nextTabStop(QWidget* from, bool next) {
    if (!from)
        return nullptr;
    QWidget* window = from->window();
    int guard = 0;
    for (QWidget* w = next ? from->nextInFocusChain() : from->previousInFocusChain(); w && w != from && guard < kChainGuard;
         w = next ? w->nextInFocusChain() : w->previousInFocusChain(), ++guard)
        if (w->window() == window && !w->isWindow() && isTabStop(w))
            return w;
    return nullptr;
}

} // namespace FocusChain
