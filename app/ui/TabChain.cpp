#include "TabChain.h"

#include "KeyboardPlace.h"

#include "core/FocusChain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QWidget>
#include <algorithm>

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

// The item's controls as they are seen: in lines from the top, each line from its start side; the
// hidden ones after them (their place counts once a later bind shows them, and it orders again).
std::vector<QWidget*> controlsInView(QWidget* item) {
    // Laid out now: a bind that showed, hid or moved buttons has only asked for a layout.
    if (item->layout())
        item->layout()->activate();
    struct Stop {
        QWidget* widget;
        QRect rect;
        bool shown;
        int line = 0;
    };
    std::vector<Stop> stops;
    if (inTabOrder(item))
        stops.push_back({item, QRect(), true});
    const QList<QWidget*> inside = item->findChildren<QWidget*>();
    for (QWidget* w : inside) {
        if (w->layout())
            w->layout()->activate();
        if (!inTabOrder(w))
            continue;
        // A control within another one (a field inside a combo box) moves with it.
        bool nested = false;
        for (QWidget* p = w->parentWidget(); p && p != item && !nested; p = p->parentWidget())
            nested = inTabOrder(p);
        if (nested)
            continue;
        stops.push_back({w, QRect(w->mapTo(item, QPoint(0, 0)), w->size()), w->isVisibleTo(item)});
    }
    // The item itself leads; the rest by their tops, then grouped into lines.
    const bool itemLeads = inTabOrder(item);
    auto first = stops.begin() + (itemLeads ? 1 : 0);
    std::stable_partition(first, stops.end(), [](const Stop& s) { return s.shown; });
    auto hidden = std::find_if(first, stops.end(), [](const Stop& s) { return !s.shown; });
    std::stable_sort(first, hidden, [](const Stop& a, const Stop& b) { return a.rect.top() < b.rect.top(); });
    int line = 0;
    int lineBottom = 0;
    for (auto it = first; it != hidden; ++it) {
        if (it == first || it->rect.top() > lineBottom) {
            ++line;
            lineBottom = it->rect.bottom();
        } else {
            lineBottom = std::max(lineBottom, it->rect.bottom());
        }
        it->line = line;
    }
    const bool rtl = item->layoutDirection() == Qt::RightToLeft;
    std::stable_sort(first, hidden, [rtl](const Stop& a, const Stop& b) {
        if (a.line != b.line)
            return a.line < b.line;
        return rtl ? a.rect.right() > b.rect.right() : a.rect.left() < b.rect.left();
    });
    std::vector<QWidget*> out;
    out.reserve(stops.size());
    for (const Stop& s : stops)
        out.push_back(s.widget);
    return out;
}

// The first (or last) control of an item that takes the keyboard by Tab now.
QWidget* endStopOf(QWidget* item, bool first) {
    if (!item)
        return nullptr;
    QWidget* inner = first ? FocusChain::firstTabStopIn(item) : FocusChain::lastTabStopIn(item);
    if (first && FocusChain::isTabStop(item))
        return item;
    if (inner)
        return inner;
    return FocusChain::isTabStop(item) ? item : nullptr;
}

// Hands Up and Down from the list's focused button to the list: Qt's buttons take the arrows for
// Tab and Shift+Tab, which in a grid would go to the card aside, in a row to the row's next button.
class ArrowKeys : public QObject {
public:
    ArrowKeys(QWidget* list, ListKeyboard* keys) : QObject(list), m_list(list), m_keys(keys) {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (m_watched == now)
                return;
            if (m_watched)
                m_watched->removeEventFilter(this);
            m_watched = now && m_list->isAncestorOf(now) && qobject_cast<QAbstractButton*>(now) ? now : nullptr;
            if (m_watched)
                m_watched->installEventFilter(this);
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_watched || event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (m_keys->arrowKey(key))
            return true;
        // A key that acts on the record (Space, Return) brings it back into view first, when the
        // list was scrolled away from it.
        switch (key->key()) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
            break;
        default:
            m_keys->revealKept();
        }
        return false;
    }

private:
    QWidget* m_list;
    ListKeyboard* m_keys;
    QPointer<QWidget> m_watched;
};

} // namespace

void orderTabChain(QWidget* container, const std::vector<QWidget*>& items) {
    // A list that is a stop of its own (a scroll area) leads its items.
    QWidget* previous = inTabOrder(container) ? container : controlBefore(container);
    if (!previous)
        return;
    for (QWidget* item : items)
        for (QWidget* w : controlsInView(item)) {
            if (previous->nextInFocusChain() != w)
                QWidget::setTabOrder(previous, w);
            previous = w;
        }
}

ListKeyboard::ListKeyboard(QWidget* list) : m_list(list), m_arrows(new ArrowKeys(list, this)) {}

ListKeyboard::~ListKeyboard() {
    delete m_arrows.data();
}

std::vector<int> ListKeyboard::positionsToBind(int first, int last) const {
    std::vector<int> out;
    for (int position = first; position <= last; ++position)
        out.push_back(position);
    const int position = kept();
    if (position >= 0 && position < count() && (position < first || position > last))
        out.push_back(position);
    return out;
}

std::vector<int> ListKeyboard::positionsToBind(int first, int last, int viewFirst, int viewLast) const {
    std::vector<int> out = positionsToBind(first, last);
    const int keptAt = kept();
    const auto rank = [&](int p) { return p == keptAt ? 0 : (p >= viewFirst && p <= viewLast) ? 1 : 2; };
    std::stable_sort(out.begin(), out.end(), [&](int a, int b) { return rank(a) < rank(b); });
    return out;
}

bool ListKeyboard::staysBound(int position, int first, int last) const {
    return (position >= first && position <= last) || (position == kept() && position < count());
}

void ListKeyboard::bindUntilSettled(const std::function<void()>& bind) {
    if (m_binding) {
        m_bindAgain = true;
        return;
    }
    m_binding = true;
    do {
        m_bindAgain = false;
        bind();
    } while (m_bindAgain);
    m_binding = false;
}

void ListKeyboard::revealKept() {
    QWidget* focus = focusInside();
    const int position = focus ? positionOf(focus) : -1;
    if (position >= 0 && focus->visibleRegion().isEmpty()) {
        show(position);
        bringIntoView(focus);
    }
}

bool ListKeyboard::arrowKey(const QKeyEvent* event) {
    const int key = event->key();
    if ((key != Qt::Key_Down && key != Qt::Key_Up) || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const bool down = key == Qt::Key_Down;
    const int position = kept();
    if (position < 0)
        return false;
    const int step = arrowStep ? arrowStep(position, down) : 1;
    return arrow(down ? step : -step);
}

QWidget* ListKeyboard::focusInside() const {
    QWidget* focus = m_list->window()->focusWidget();
    return focus && m_list->isAncestorOf(focus) ? focus : nullptr;
}

int ListKeyboard::kept() const {
    QWidget* focus = focusInside();
    return focus && positionOf ? positionOf(focus) : -1;
}

bool ListKeyboard::tab(bool next) {
    QWidget* focus = focusInside();
    const int position = focus ? positionOf(focus) : -1;
    QWidget* item = position >= 0 ? widgetAt(position) : nullptr;
    if (!item)
        return false;
    if (!focus->isVisible()) {
        // Qt hands the keyboard on from a control that hides: it stays with the record, else near.
        QWidget* to = item->isVisible() ? nearestControl(item, focus->objectName(), placeIn(focus, item)) : nullptr;
        for (int around : {position + 1, position - 1})
            if (!to && around >= 0 && around < count())
                if (QWidget* other = widgetAt(around); other && other->isVisible())
                    to = endStopOf(other, true);
        if (!to)
            return false;
        to->setFocus(Qt::OtherFocusReason);
        return true;
    }
    QWidget* qtNext = FocusChain::nextTabStop(focus, next);
    if (qtNext && (qtNext == item || item->isAncestorOf(qtNext)))
        return false; // within the item: the chain's own way
    const int to = position + (next ? 1 : -1);
    if (to < 0 || to >= count())
        return false; // off the list's ends: to what comes before or after it
    QWidget* target = endStopOf(show(to), next);
    if (!target)
        return false;
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool ListKeyboard::arrow(int step) {
    QWidget* focus = focusInside();
    const int position = focus ? positionOf(focus) : -1;
    QWidget* item = position >= 0 ? widgetAt(position) : nullptr;
    if (!item || !focus->isVisible() || step == 0)
        return false;
    const int to = position + step;
    if (to < 0 || to >= count())
        return false;
    QWidget* other = show(to);
    if (!other)
        return false;
    QWidget* target = nearestControl(other, focus->objectName(), placeIn(focus, item));
    if (!target)
        target = endStopOf(other, true);
    if (!target)
        return false;
    target->setFocus(Qt::OtherFocusReason);
    bringIntoView(target);
    return true;
}

FollowRecord::FollowRecord(QWidget* list) : m_list(list) {
    QWidget* focus = list->window()->focusWidget();
    if (focus && list->isAncestorOf(focus) && !focus->objectName().isEmpty()) {
        m_focus = focus;
        m_name = focus->objectName();
    }
}

FollowRecord::~FollowRecord() {
    if (m_name.isEmpty())
        return;
    QWidget* focus = m_list->window()->focusWidget();
    if (!focus || !m_list->isAncestorOf(focus) || focus->objectName() == m_name)
        return; // the user is elsewhere, or still on the record
    for (QWidget* w : m_list->findChildren<QWidget*>(m_name))
        if (FocusChain::isTabStop(w)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
}

} // namespace Ui
