#include "VirtualList.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

namespace Ui {

namespace {
// A wheel notch scrolls three steps.
constexpr int kScrollStep = 24;

// A Tab stop of its own (PageDown and the wheel scroll it): it reads as the list it is, not as a
// filler, to assistive tools.
QAccessibleInterface* listAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("Ui::VirtualList") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::List);
    return nullptr;
}
} // namespace

VirtualList::VirtualList(QWidget* parent, int estimatedHeight)
    : QAbstractScrollArea(parent), m_estimate(qMax(1, estimatedHeight)) {
    static const bool readsAsList = (QAccessible::installFactory(listAccessible), true);
    Q_UNUSED(readsAsList);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(kScrollStep);
    m_tree.assign(1, 0);
    m_keys.count = [this] { return dataCount ? qBound(0, dataCount(), count()) : count(); };
    m_keys.positionOf = [this](const QWidget* w) { return indexOfItem(w); };
    m_keys.widgetAt = [this](int index) { return itemAt(index); };
    m_keys.show = [this](int index) {
        scrollToItem(index);
        return itemAt(index);
    };
}

void VirtualList::setSpacing(int spacing) {
    m_spacing = spacing;
    setCount(count(), false);
}

void VirtualList::setMargins(const QMargins& margins) {
    m_margins = margins;
    updateItems();
}

void VirtualList::setCount(int count, bool rebind) {
    resizeItems(qMax(0, count), rebind);
    updateItems();
}

void VirtualList::resizeItems(int n, bool rebind) {
    if (rebind) {
        ++m_generation;
        m_heights.assign(size_t(n), m_estimate);
        m_measured.assign(size_t(n), 0);
    } else {
        m_heights.resize(size_t(n), m_estimate);
        m_measured.resize(size_t(n), 0);
    }
    // Built in linear time: each node passes its sum on to its parent.
    m_tree.assign(size_t(n) + 1, 0);
    for (int i = 1; i <= n; ++i) {
        m_tree[size_t(i)] += m_heights[size_t(i - 1)] + m_spacing;
        const int parent = i + (i & -i);
        if (parent <= n)
            m_tree[size_t(parent)] += m_tree[size_t(i)];
    }
    release(0, n - 1);
}

void VirtualList::treeAdd(int index, int delta) {
    const int n = count();
    for (int j = index + 1; j <= n; j += j & -j)
        m_tree[size_t(j)] += delta;
}

int VirtualList::treeSum(int k) const {
    int s = 0;
    for (int j = k; j > 0; j -= j & -j)
        s += m_tree[size_t(j)];
    return s;
}

int VirtualList::itemTop(int index) const {
    return m_margins.top() + treeSum(index);
}

int VirtualList::contentHeight() const {
    const int n = count();
    return m_margins.top() + m_margins.bottom() + (n == 0 ? 0 : treeSum(n) - m_spacing);
}

int VirtualList::maxValue() const {
    return qMax(0, contentHeight() - viewport()->height());
}

int VirtualList::itemWidth() const {
    return qMax(0, viewport()->width() - m_margins.left() - m_margins.right());
}

int VirtualList::indexAt(int y) const {
    const int n = count();
    int rem = y - m_margins.top();
    if (n == 0 || rem <= 0)
        return 0;
    // The largest k whose first k items end at or above y: item k is the one that holds y.
    int pos = 0;
    int step = 1;
    while (step * 2 <= n)
        step *= 2;
    for (; step > 0; step /= 2) {
        if (pos + step <= n && m_tree[size_t(pos + step)] <= rem) {
            pos += step;
            rem -= m_tree[size_t(pos)];
        }
    }
    return qMin(pos, n - 1);
}

void VirtualList::setHeight(int index, int height) {
    const int old = m_heights[size_t(index)];
    if (old == height)
        return;
    m_heights[size_t(index)] = height;
    treeAdd(index, height - old);
}

QWidget* VirtualList::itemAt(int index) const {
    auto it = m_active.find(index);
    return it == m_active.end() ? nullptr : it->second.widget;
}

int VirtualList::indexOfItem(const QWidget* w) const {
    for (const auto& [index, b] : m_active)
        if (b.widget == w || b.widget->isAncestorOf(w))
            return index;
    return -1;
}

void VirtualList::scrollToItem(int index) {
    if (index < 0 || index >= count())
        return;
    m_stickToEnd = false;
    // Measuring the items that come into view moves the ones below them: until it stands in view.
    for (int pass = 0; pass < 3; ++pass) {
        const int viewHeight = viewport()->height();
        const int top = itemTop(index);
        const int bottom = top + m_heights[size_t(index)];
        QScrollBar* bar = verticalScrollBar();
        int value = bar->value();
        if (top < value || bottom - top > viewHeight)
            value = top;
        else if (bottom > value + viewHeight)
            value = bottom - viewHeight;
        else if (isMeasured(index) && itemAt(index))
            return;
        bar->setValue(qBound(0, value, maxValue()));
        updateItems();
    }
}

void VirtualList::ensureItemVisible(const QWidget* w) {
    scrollToItem(indexOfItem(w));
}

bool VirtualList::focusNextPrevChild(bool next) {
    if (m_keys.tab(next))
        return true;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void VirtualList::keyPressEvent(QKeyEvent* event) {
    if (m_keys.arrowKey(event))
        return;
    QAbstractScrollArea::keyPressEvent(event);
}

QWidget* VirtualList::bound(int index) {
    auto it = m_active.find(index);
    if (it == m_active.end()) {
        QWidget* w = nullptr;
        if (!m_free.empty()) {
            w = m_free.back();
            m_free.pop_back();
        } else {
            w = createItem ? createItem(viewport()) : new QWidget(viewport());
            w->setParent(viewport());
            w->hide();
            w->ensurePolished(); // fonts from the style sheet, before anything is measured
        }
        it = m_active.emplace(index, Bound{w, m_generation - 1}).first;
        m_tabOrderStale = true;
    }
    Bound& b = it->second;
    if (b.generation != m_generation) {
        b.generation = m_generation;
        if (bindItem)
            bindItem(b.widget, index);
        m_tabOrderStale = true; // what it shows now may take its controls in another order
    }
    return b.widget;
}

void VirtualList::measure(int index) {
    QWidget* w = bound(index);
    const int width = itemWidth();
    int h = w->hasHeightForWidth() ? w->heightForWidth(width) : -1;
    if (h < 0)
        h = w->sizeHint().height();
    setHeight(index, qMax(0, h));
    m_measured[size_t(index)] = 1;
}

void VirtualList::updateItems() {
    if (m_inLayout)
        return;
    m_inLayout = true;
    const FollowRecord follow(this);
    if (dataCount) {
        const int held = qMax(0, dataCount());
        if (held < count())
            resizeItems(held, false);
    }
    const int n = count();
    const int width = itemWidth();
    if (width != m_measuredWidth) {
        // Heights depend on the width: the old ones are only estimates now.
        m_measuredWidth = width;
        std::fill(m_measured.begin(), m_measured.end(), 0);
    }
    QScrollBar* bar = verticalScrollBar();
    const int viewHeight = viewport()->height();
    int value = bar->value();
    int first = 0;
    int last = -1;
    if (n > 0 && viewHeight > 0 && width > 0) {
        const bool toEnd = m_stickToEnd;
        // Items already measured keep their place on screen while those above them are measured.
        int anchor = indexAt(value);
        int anchorScreen = 0;
        if (!toEnd) {
            for (int i = anchor; i < n && itemTop(i) < value + viewHeight; ++i)
                if (m_measured[size_t(i)]) {
                    anchor = i;
                    break;
                }
            anchorScreen = itemTop(anchor) - value;
        }
        // Each pass measures what came into view; it ends when nothing new did.
        for (int pass = 0; pass <= n; ++pass) {
            value = toEnd ? maxValue() : qBound(0, itemTop(anchor) - anchorScreen, maxValue());
            first = indexAt(value);
            last = indexAt(value + viewHeight - 1);
            release(first, last); // widgets that left the view measure the ones that came in
            bool changed = false;
            for (int i = first; i <= last; ++i)
                if (!m_measured[size_t(i)]) {
                    measure(i);
                    changed = true;
                }
            if (!changed)
                break;
        }
    }
    bar->setPageStep(qMax(1, viewHeight));
    bar->setRange(0, maxValue());
    bar->setValue(value);
    place(first, last, bar->value());
    m_inLayout = false;
}

void VirtualList::release(int first, int last) {
    for (auto it = m_active.begin(); it != m_active.end();) {
        if (!m_keys.staysBound(it->first, first, last)) {
            QWidget* w = it->second.widget;
            w->hide();
            if (unbindItem)
                unbindItem(w);
            m_free.push_back(w);
            it = m_active.erase(it);
        } else {
            ++it;
        }
    }
}

void VirtualList::place(int first, int last, int value) {
    release(first, last);
    const QRect area = viewport()->rect();
    const int width = itemWidth();
    const auto put = [&](int i) {
        QWidget* w = bound(i);
        const QRect r(m_margins.left(), itemTop(i) - value, width, m_heights[size_t(i)]);
        w->setGeometry(QStyle::visualRect(layoutDirection(), area, r));
        w->show();
    };
    // With the item kept for the keyboard where it belongs, outside the view.
    for (int i : m_keys.positionsToBind(first, last))
        put(i);
    if (m_tabOrderStale) {
        m_tabOrderStale = false;
        orderTabChain(this, m_active, [](const Bound& b) { return b.widget; });
    }
}

void VirtualList::scrollToStart() {
    m_stickToEnd = false;
    verticalScrollBar()->setValue(0);
    updateItems();
}

void VirtualList::scrollToEnd() {
    m_stickToEnd = true;
    updateItems();
}

void VirtualList::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateItems();
}

void VirtualList::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    updateItems();
}

void VirtualList::scrollContentsBy(int, int) {
    // Scrolled from outside (the bar, the wheel, the keys): the list no longer keeps to its end.
    if (!m_inLayout)
        m_stickToEnd = false;
    updateItems();
}

bool VirtualList::viewportEvent(QEvent* event) {
    // The items are widgets of their own; the viewport has nothing to paint.
    if (event->type() == QEvent::Resize) {
        const bool handled = QAbstractScrollArea::viewportEvent(event);
        updateItems();
        return handled;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace Ui
