#pragma once

#include <QColor>
#include <QFrame>
#include <QPointer>

// A card of a recycled grid: a white rounded surface with a frame, optionally a tinted band behind
// a head widget. It paints itself, so rebinding a card to another record with another colour costs
// a palette change, not a style sheet.
namespace Ui {

class PaintedCard : public QFrame {
public:
    explicit PaintedCard(QWidget* parent);

    void setFrameColour(const QColor& colour, int width = 1);
    // The band from the card's top down to the bottom of head, in tint (an invalid colour: none).
    void setHead(QWidget* head, const QColor& tint);

    QColor frameColour() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_frame;
    int m_frameWidth = 1;
    QPointer<QWidget> m_head;
    QColor m_headTint;
};

} // namespace Ui
