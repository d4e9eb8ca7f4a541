#pragma once

#include "BindSlices.h"
#include "TabChain.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

// A grid of equal cards from the start side, as many columns as fit with each card at most
// maxWidth wide, gap apart. It is as tall as all its rows (the screen scrolls as a whole) but keeps
// widgets only for the rows in view of the viewport, and binds recycled cards to positions as it
// scrolls: thousands of records cost what one screenful does. The card that has the keyboard stays
// bound while the page scrolls it away; Tab and Shift+Tab walk the cards to the grid's ends, Up and
// Down to the card above and below, each brought into view (see ListKeyboard).
namespace Ui {

class CardGrid : public QWidget {
    Q_OBJECT

public:
    struct Shape {
        int maxWidth = 350;
        int height = 320;   // fixed card height, or
        double ratio = 0.0; // width / height when height is 0
        int gap = 16;
    };

    explicit CardGrid(QWidget* parent, Shape shape);

    // The scroll area's viewport the grid lives in (the rows in its view get cards).
    void setViewport(QWidget* viewport);

    // Creates an unbound card (once per recycled widget).
    std::function<QWidget*(QWidget* parent)> createCard;
    // Fills a card for a position (0 .. count-1).
    std::function<void(QWidget* card, int position)> bindCard;
    // A card leaves the view: release what names it (object names) so nothing finds a stale card.
    std::function<void(QWidget* card)> unbindCard;
    // How many records the screen's data holds right now. No position from there on is bound, whatever
    // runs between a change of the data and setCount (a reload that empties it first, a scroll while
    // the grid is hidden); without it, the count is taken on trust.
    std::function<int()> dataCount;

    // The number of cards; rebind: the data behind positions changed, so every card binds again.
    void setCount(int count, bool rebind);
    int count() const { return m_count; }
    void updateVisibleCards();

    int columns() const;
    int cardWidth() const;
    int cardHeight() const;
    // The card bound to a position, when it is in view (or has the keyboard).
    QWidget* cardAt(int position) const;
    // Scrolls the page so that a position's card is in view (binding it).
    void scrollToCard(int position);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void relayout();
    void bindVisibleCards();
    // The positions that may be bound now: the count, within what the data still holds.
    int bindableCount() const;

    Shape m_shape;
    QPointer<QWidget> m_viewport;
    int m_count = 0;
    quint64 m_generation = 0;
    struct Bound {
        QWidget* card;
        quint64 generation;
    };
    std::map<int, Bound> m_active;
    std::vector<QWidget*> m_free;
    ListKeyboard m_keys{this};
    BindSlices* m_slices;
};

} // namespace Ui
