#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class QKeyEvent;
class QWidget;

namespace Ui {

// Puts the Tab order of the items' controls in the items' order (a recycling list's rows or cards
// in view, by position), each item's own controls in the order they are seen (lines from the top,
// each from its start side): right after container when it is a stop of its own, else after the last
// control before it. A recycled widget otherwise keeps the place in the Tab order of the position it
// was first made for, and a button that a later bind shows (a status that adds an action) the place
// where it was made: Tab jumps about the list or leaves it before its end.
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

// The keyboard in a list that keeps widgets only for the records in view (VirtualList, RowTable,
// CardGrid). The item that has the keyboard stays bound while it leaves the view (PageDown, the
// wheel), so the keyboard stays on its record; Tab, Shift+Tab and the arrows walk the records to the
// list's ends, each brought into view first.
class ListKeyboard {
public:
    // Up and Down reach the list from the button that has the keyboard (Qt's buttons would take them
    // for Tab and Shift+Tab).
    explicit ListKeyboard(QWidget* list);
    ListKeyboard(const ListKeyboard&) = delete;
    ListKeyboard& operator=(const ListKeyboard&) = delete;
    ~ListKeyboard();

    // The positions that may be bound now.
    std::function<int()> count;
    // The bound position whose widget is w or holds it, else -1.
    std::function<int(const QWidget* w)> positionOf;
    // The widget bound to a position, else nullptr.
    std::function<QWidget*(int position)> widgetAt;
    // Scrolls a position into view (binding it) and answers its widget.
    std::function<QWidget*(int position)> show;
    // How many positions Down (down) or Up moves from a position; one by default.
    std::function<int(int position, bool down)> arrowStep;

    // The position whose widget has its window's keyboard, else -1: the list keeps it bound.
    int kept() const;
    // Tab (next) or Shift+Tab out of an item: the neighbouring position's first (last) control; from
    // a control that hides (its record no longer offers it), the nearest control of its item, else
    // of a neighbour. For the list's focusNextPrevChild: true when it moved the keyboard.
    bool tab(bool next);
    // Up or Down: the item step positions on, on its control of the same kind, else the one nearest
    // to the same place. True when it moved the keyboard.
    bool arrow(int step);
    // Up or Down (no modifier) from a control of the list, by arrowStep: true when it moved the
    // keyboard (the key is used).
    bool arrowKey(const QKeyEvent* event);
    // Scrolls the item that has the keyboard back into view when the list was scrolled away from it.
    void revealKept();

    // The positions to bind for the view first..last: those, and the one that has the keyboard when it
    // lies outside them (it stays bound while its record is there: hidden, Qt would hand the keyboard
    // to whatever comes next in the window). staysBound says it of one bound position.
    std::vector<int> positionsToBind(int first, int last) const;
    // The same in the order to bind them: the one that has the keyboard, then those in view
    // (viewFirst..viewLast), then those around them.
    std::vector<int> positionsToBind(int first, int last, int viewFirst, int viewLast) const;
    bool staysBound(int position, int first, int last) const;
    // Runs bind, and again while a pass asked for one from inside it: binding and releasing items
    // moves the keyboard, which may scroll the page, which asks the list to bind again.
    void bindUntilSettled(const std::function<void()>& bind);

private:
    QWidget* focusInside() const;
    QWidget* m_list;
    QPointer<QObject> m_arrows;
    bool m_binding = false;
    bool m_bindAgain = false;
};

// Keeps the keyboard on its record through a bind of a list's items: when the widget that had it
// shows another record afterwards (its object name changed), the record's own control takes it, where
// it is still bound. Made before the bind, it acts when it goes.
class FollowRecord {
public:
    explicit FollowRecord(QWidget* list);
    ~FollowRecord();
    FollowRecord(const FollowRecord&) = delete;
    FollowRecord& operator=(const FollowRecord&) = delete;

private:
    QWidget* m_list;
    QPointer<QWidget> m_focus;
    QString m_name;
};

} // namespace Ui
