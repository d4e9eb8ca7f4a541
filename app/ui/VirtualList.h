#pragma once

#include "TabChain.h"

#include <QAbstractScrollArea>
#include <QMargins>
#include <functional>
#include <map>
#include <vector>

// A vertical list of items of differing heights (chat bubbles, ticket cards) in its own scroll area
// with an always-visible bar. It keeps widgets only for the items in view and binds recycled ones
// to indexes as it scrolls. An item's height is measured from its bound widget (heightForWidth, or
// its size hint) when it first comes into view and estimated until then; the items already on
// screen stay where they are when items above them are measured. Thousands of items cost what one
// screenful does. The item that has the keyboard stays bound while it is scrolled out of view (the
// keyboard keeps its record), and Tab, Shift+Tab, Up and Down walk the items to the list's ends,
// scrolling each into view (see ListKeyboard).
namespace Ui {

class VirtualList : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit VirtualList(QWidget* parent, int estimatedHeight = 60);

    // Creates an unbound item (once per recycled widget); its parent is the viewport.
    std::function<QWidget*(QWidget* parent)> createItem;
    // Fills an item for an index (0 .. count-1).
    std::function<void(QWidget* item, int index)> bindItem;
    // An item leaves the view: release what names it (object names) so nothing finds a stale item.
    std::function<void(QWidget* item)> unbindItem;
    // How many records the screen's data holds right now. No index from there on is bound, whatever
    // runs between a change of the data and setCount (a reload that empties it first, a scroll while
    // the list is hidden): the list ends there until setCount. Without it, the count is taken on trust.
    std::function<int()> dataCount;

    void setSpacing(int spacing);
    void setMargins(const QMargins& margins);

    // The number of items; rebind: the data behind the indexes changed, so every item binds and
    // is measured again. The scroll position stays (within the new range).
    void setCount(int count, bool rebind = true);
    int count() const { return int(m_heights.size()); }

    void scrollToStart();
    // The last item's bottom at the bottom of the view. The list keeps to its end (through resizes
    // and newly measured items) until it is scrolled.
    void scrollToEnd();
    bool keepsToEnd() const { return m_stickToEnd; }

    // The item bound to an index, when it is in view (or has the keyboard).
    QWidget* itemAt(int index) const;
    // The index whose bound item is w or holds it, else -1.
    int indexOfItem(const QWidget* w) const;
    // Scrolls so that an item is in view (its top, when it is taller than the view).
    void scrollToItem(int index);
    // The same for the item that holds w.
    void ensureItemVisible(const QWidget* w);
    int boundCount() const { return int(m_active.size()); }
    // Where an item starts in the list's content (estimated above the measured ones) and the height
    // of all the content.
    int itemTop(int index) const;
    int contentHeight() const;
    bool isMeasured(int index) const { return m_measured[size_t(index)] != 0; }

    // Lays the items in view out now (it also happens on scrolling, resizing and showing).
    void updateItems();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void resizeItems(int count, bool rebind);
    int itemWidth() const;
    int indexAt(int y) const;
    int maxValue() const;
    QWidget* bound(int index);
    void measure(int index);
    void setHeight(int index, int height);
    void release(int first, int last);
    void place(int first, int last, int value);

    // Sums of item height plus spacing, for positions in log time.
    void treeAdd(int index, int delta);
    int treeSum(int count) const;

    int m_estimate;
    int m_spacing = 0;
    QMargins m_margins;
    std::vector<int> m_heights;
    std::vector<char> m_measured;
    std::vector<int> m_tree;
    int m_measuredWidth = -1;
    bool m_stickToEnd = false;
    bool m_inLayout = false;
    bool m_tabOrderStale = false; // an item came into view: the Tab order follows the indexes again
    quint64 m_generation = 0;
    struct Bound {
        QWidget* widget;
        quint64 generation;
    };
    std::map<int, Bound> m_active;
    std::vector<QWidget*> m_free;
    ListKeyboard m_keys{this};
};

} // namespace Ui
