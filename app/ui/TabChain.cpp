#include "TabChain.h"

#include <QWidget>

namespace Ui {

namespace {

constexpr int kChainGuard = 100000;

bool inTabOrder(const QWidget* w) {
    return (w->focusPolicy() & Qt::TabFocus) != 0;
}

// The last control before container in the window's Tab order, outside it.
QWidget* controlBefore(QWidget* container) {
    QWidget* w = container->previousInFocusChain();
    for (int guard = 0; w && w != container && guard < kChainGuard; ++guard, w = w->previousInFocusChain())
        if (!w->isWindow() && inTabOrder(w) && !container->isAncestorOf(w))
            return w;
    return nullptr;
}

} // namespace

void orderTabChain(QWidget* container, const std::vector<QWidget*>& items) {
    // A list that is a stop of its own (a scroll area) leads its items.
    QWidget* previous = inTabOrder(container) ? container : controlBefore(container);
    if (!previous)
        return;
    for (QWidget* item : items) {
        const QList<QWidget*> inside = item->findChildren<QWidget*>();
        for (QWidget* w : inside) {
            if (!inTabOrder(w))
                continue;
            // A control within another one (a field inside a combo box) moves with it.
            bool nested = false;
            for (QWidget* p = w->parentWidget(); p && p != item && !nested; p = p->parentWidget())
                nested = inTabOrder(p);
            if (nested)
                continue;
            if (previous->nextInFocusChain() != w)
                QWidget::setTabOrder(previous, w);
            previous = w;
        }
    }
}

} // namespace Ui
