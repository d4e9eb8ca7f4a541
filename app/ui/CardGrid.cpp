/*
 * A recycling grid of equal cards inside a scrolled page: only the cards of the rows in view, plus
 * one row on each side, are live widgets, and the cards let go wait in a free list for reuse. The
 * host supplies createCard, bindCard, unbindCard and optionally dataCount, sets the viewport and
 * then the count. Each change of count or rebind request bumps a generation number, which marks
 * every live card stale so that the next pass binds it again. A pass releases cards that left the
 * range, then binds in the order given by the keyboard helper, leaving the rest for later steps
 * once BindSlices says the step's time is spent.
 */
#include "CardGrid.h"

#include "KeyboardPlace.h"

#include <QKeyEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <cmath>

namespace Ui {

CardGrid::CardGrid(QWidget* parent, Shape shape)
    : QWidget(parent), m_shape(shape), m_slices(new BindSlices(this, [this] { updateVisibleCards(); })) {
    // The height is fixed by relayout from the row count, never by the layout.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_keys.count = [this] { return bindableCount(); };
    // Any widget inside a card maps to that card's position; -1 when none holds it.
    m_keys.positionOf = [this](const QWidget* w) {
        for (const auto& [position, b] : m_active)
            if (b.card == w || b.card->isAncestorOf(w))
                return position;
        return -1;
    };
    m_keys.widgetAt = [this](int position) { return cardAt(position); };
    m_keys.show = [this](int position) {
        scrollToCard(position);
        return cardAt(position);
    };
    // Down and Up go to the card below and above; Down from a row above a shorter last row, where
    // no card stands below, to the last card.
    m_keys.arrowStep = [this](int position, bool down) {
        const int cols = columns();
        const int count = bindableCount();
        // Example: 3 columns, 8 cards. From 5, Down gives 5+3=8, past the end, and row 1 is above
        // the last row 2, so the step is 8-1-5=2 and lands on 7. From 4 the step is 3.
        if (down && position + cols >= count && position / cols < (count - 1) / cols)
            return count - 1 - position;
        return cols;
    };
}

void CardGrid::scrollToCard(int position) {
    if (position < 0 || position >= bindableCount())
        return;
    // The row's top is its index times the card height plus gap.
    scrollPageToShow(m_viewport, this, (position / columns()) * (cardHeight() + m_shape.gap), cardHeight());
    updateVisibleCards();
}

bool CardGrid::focusNextPrevChild(bool next) {
    if (m_keys.tab(next))
        return true;
    return QWidget::focusNextPrevChild(next);
}

void CardGrid::keyPressEvent(QKeyEvent* event) {
    if (m_keys.arrowKey(event))
        return;
    QWidget::keyPressEvent(event);
}

void CardGrid::setViewport(QWidget* viewport) {
    m_viewport = viewport;
    // Scrolling the enclosing scroll area binds the cards that come into view.
    if (auto* area = qobject_cast<QScrollArea*>(viewport ? viewport->parentWidget() : nullptr))
        QObject::connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateVisibleCards(); });
}

int CardGrid::columns() const {
    // Example: width 1000, maxWidth 300 and gap 16 give ceil(1000/316)=4 columns, each
    // (1000-48)/4=238 wide.
    return qMax(1, int(std::ceil(double(width()) / double(m_shape.maxWidth + m_shape.gap))));
}

int CardGrid::cardWidth() const {
    const int cols = columns();
    return qMax(1, (width() - m_shape.gap * (cols - 1)) / cols);
}

int CardGrid::cardHeight() const {
    if (m_shape.height > 0)
        return m_shape.height;
    // A ratio of zero or less is taken as 1, a square card.
    return qMax(1, int(std::lround(cardWidth() / (m_shape.ratio > 0 ? m_shape.ratio : 1.0))));
}

QWidget* CardGrid::cardAt(int position) const {
    auto it = m_active.find(position);
    return it == m_active.end() ? nullptr : it->second.card;
}

void CardGrid::setCount(int count, bool rebind) {
    // Same count without rebind keeps the bound cards as they are.
    if (rebind || count != m_count)
        ++m_generation;
    m_count = count;
    relayout();
}

void CardGrid::relayout() {
    const int cols = columns();
    const int rows = (m_count + cols - 1) / cols;
    // Example: 3 rows of 200 with gap 16 give 632; no rows give 0.
    const int h = rows == 0 ? 0 : rows * cardHeight() + (rows - 1) * m_shape.gap;
    if (height() != h || minimumHeight() != h)
        setFixedHeight(h);
    updateVisibleCards();
}

int CardGrid::bindableCount() const {
    // The data may hold fewer records than the count; it is clamped to 0..m_count.
    return dataCount ? qBound(0, dataCount(), m_count) : m_count;
}

void CardGrid::updateVisibleCards() {
    m_keys.bindUntilSettled([this] { bindVisibleCards(); });
    m_slices->announce();
}

void CardGrid::bindVisibleCards() {
    const FollowRecord follow(this);
    const int count = bindableCount();
    const int cols = columns();
    const int rows = (count + cols - 1) / cols;
    QRect view;
    if (m_viewport && isVisible())
        view = QRect(mapFrom(m_viewport, QPoint(0, 0)), m_viewport->size()).intersected(rect());
    else if (m_viewport && window()->isVisible())
        view = QRect(); // hidden for a while in a shown window (a load): its cards are bound when it shows
    else
        view = QRect(0, 0, width(), qMin(height(), 1200));
    const int ch = cardHeight();
    const int rowStep = ch + m_shape.gap;
    int firstRow = 0;
    int lastRow = -1;
    int viewFirstRow = 0;
    int viewLastRow = -1;
    // Example: row step 200 and a view from y 450 to 1049 give view rows 2 to 5, and rows 1 to 6
    // are bound.
    if (!view.isEmpty() && rows > 0) {
        viewFirstRow = qMax(0, view.top() / rowStep);
        viewLastRow = qMin(rows - 1, view.bottom() / rowStep);
        firstRow = qMax(0, viewFirstRow - 1);
        lastRow = qMin(rows - 1, viewLastRow + 1);
    }
    const int firstPos = firstRow * cols;
    const int lastPos = qMin(count - 1, (lastRow + 1) * cols - 1);
    const int viewFirst = viewFirstRow * cols;
    const int viewLast = qMin(count - 1, (viewLastRow + 1) * cols - 1);

    const auto letGo = [this](QWidget* card) {
        card->hide();
        if (unbindCard)
            unbindCard(card);
        m_free.push_back(card);
    };
    // A card outside the range is released unless the keyboard helper keeps it bound.
    for (auto it = m_active.begin(); it != m_active.end();) {
        if (!m_keys.staysBound(it->first, firstPos, lastPos)) {
            letGo(it->second.card);
            it = m_active.erase(it);
        } else {
            ++it;
        }
    }
    // The card that has the keyboard first, then those in view, then the rows around them.
    const std::vector<int> order = m_keys.positionsToBind(firstPos, lastPos, viewFirst, viewLast);
    m_slices->begin();
    const int cw = cardWidth();
    bool cameIn = false;
    int boundNow = 0;
    for (int pos : order) {
        auto it = m_active.find(pos);
        const bool current = it != m_active.end() && it->second.generation == m_generation;
        // boundNow > 0 makes every pass bind at least one card, so the binding always moves
        // forward.
        if (!current && boundNow > 0 && m_slices->spent()) {
            // Bound in a later step; a card that shows another record meanwhile shows none.
            m_slices->defer();
            if (it != m_active.end()) {
                letGo(it->second.card);
                m_active.erase(it);
            }
            continue;
        }
        if (it == m_active.end()) {
            cameIn = true;
            QWidget* card = nullptr;
            if (!m_free.empty()) {
                card = m_free.back();
                m_free.pop_back();
            } else {
                card = createCard ? createCard(this) : new QWidget(this);
            }
            // Entered one generation behind, so the check below binds it.
            it = m_active.emplace(pos, Bound{card, m_generation - 1}).first;
        }
        Bound& b = it->second;
        if (b.generation != m_generation) {
            b.generation = m_generation;
            cameIn = true; // its controls may stand in another order now
            ++boundNow;
            if (bindCard)
                bindCard(b.card, pos);
        }
        const int row = pos / cols;
        const int col = pos % cols;
        const QRect r(col * (cw + m_shape.gap), row * rowStep, cw, ch);
        // visualRect mirrors the cell in a right-to-left layout, putting the first column at the
        // right.
        b.card->setGeometry(QStyle::visualRect(layoutDirection(), rect(), r));
        b.card->show();
    }
    // The tab chain is reordered only when cards arrived or were rebound.
    if (cameIn) {
        orderTabChain(this, m_active, [](const Bound& b) { return b.card; });
    }
    // Starts the timer for the next pass when a card was deferred.
    m_slices->end();
}

void CardGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new width changes the columns, card size and total height; a height-only change just
    // rebinds the view.
    if (event->oldSize().width() != event->size().width())
        relayout();
    else
        updateVisibleCards();
}

void CardGrid::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A grid hidden in a shown window bound nothing, so it binds on showing.
    updateVisibleCards();
}

} // namespace Ui
