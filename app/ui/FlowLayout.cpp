/*
 * Places items in rows from the start side and moves to a new row when the next item would pass
 * the end, mirroring positions for a right-to-left parent. doLayout serves both heightForWidth,
 * which only measures, and setGeometry, which places, so the height reported is the one that
 * placing produces.
 */
#include "FlowLayout.h"

#include <QStyle>
#include <QWidget>

FlowLayout::FlowLayout(QWidget* parent, int hSpacing, int vSpacing)
    : QLayout(parent), m_hSpacing(hSpacing), m_vSpacing(vSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items, so they are deleted here.
FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}

int FlowLayout::count() const {
    return int(m_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    // QList::value gives nullptr for an index out of range.
    return m_items.value(index);
}

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

Qt::Orientations FlowLayout::expandingDirections() const {
    return {};
}

bool FlowLayout::hasHeightForWidth() const {
    return true;
}

int FlowLayout::heightForWidth(int width) const {
    return doLayout(QRect(0, 0, width, 0), false);
}

// Any item may stand alone on its row, so the minimum is the widest and tallest single item.
QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    return minimumSize();
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    doLayout(rect, true);
}

void FlowLayout::invalidate() {
    // Items cache their size hints; a chip whose count grows must be measured again.
    for (QLayoutItem* item : m_items)
        item->invalidate();
    QLayout::invalidate();
}

int FlowLayout::doLayout(const QRect& rect, bool apply) const {
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    const Qt::LayoutDirection dir = parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // An item wider than the area is narrowed to it and takes a row of its own.
        const int w = qMin(hint.width(), area.width());
        // lineHeight > 0 means the row already holds an item, so a first item never leaves an
        // empty row above it.
        if (x + w > area.right() + 1 && lineHeight > 0) {
            x = area.x();
            y += lineHeight + m_vSpacing;
            lineHeight = 0;
        }
        if (apply) // positions are computed from the start side and mirrored for right-to-left
            item->setGeometry(QStyle::visualRect(dir, area, QRect(QPoint(x, y), QSize(w, hint.height()))));
        x += w + m_hSpacing;
        lineHeight = qMax(lineHeight, hint.height());
    }
    // The height from rect's top to the last row's bottom, plus the bottom margin: with no shown
    // items it is just the top and bottom margins.
    return y + lineHeight - rect.y() + m.bottom();
}
