/*
 * Paints a rounded card by hand: a surface fill, an optional tinted band from the top down to the
 * bottom of a head widget clipped to the rounded shape, and a frame stroked along the same path.
 * Each setter repaints only when its value changed.
 */
#include "PaintedCard.h"

#include "Tokens.h"

#include <QPainter>
#include <QPainterPath>

namespace Ui {

PaintedCard::PaintedCard(QWidget* parent) : QFrame(parent), m_frame(colour(Colour::BorderSoft)) {}

void PaintedCard::setFrameColour(const QColor& c, int width) {
    if (c == m_frame && width == m_frameWidth)
        return;
    m_frame = c;
    m_frameWidth = width;
    update();
}

void PaintedCard::setHead(QWidget* head, const QColor& tint) {
    m_head = head;
    if (tint == m_headTint)
        return;
    m_headTint = tint;
    update();
}

void PaintedCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline is inset by half the pen width because the stroke is centred on the path: a
    // 2-pixel frame insets it by 1 on every side, so the whole stroke stays inside the widget.
    const qreal inset = m_frameWidth / 2.0;
    const QRectF outline = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath shape;
    shape.addRoundedRect(outline, Radius::Card, Radius::Card);
    p.fillPath(shape, colour(Colour::Surface));
    if (m_head && m_headTint.isValid()) {
        p.save();
        p.setClipPath(shape);
        p.fillRect(QRectF(0, 0, width(), m_head->geometry().bottom() + 1), m_headTint);
        p.restore();
    }
    p.setPen(QPen(m_frame, m_frameWidth));
    p.drawPath(shape);
}

} // namespace Ui
