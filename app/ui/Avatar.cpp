/*
 * Paints a round disc under a QLabel's centred initial, with colours depending on the highlighted
 * state.
 */
#include "Avatar.h"

#include <QPainter>
#include <QTextBoundaryFinder>

namespace Ui {

Avatar::Avatar(QWidget* parent, int diameter, Tone tone) : QLabel(parent), m_tone(tone) {
    setTextFormat(Qt::PlainText);
    setFixedSize(diameter, diameter);
    setAlignment(Qt::AlignCenter);
    QFont f = font();
    f.setBold(true);
    // The letter is sized to 42% of the diameter, with a minimum of 10 px: a 40 px avatar gets
    // round(16.8) = 17 px.
    f.setPixelSize(qMax(10, qRound(diameter * 0.42)));
    setFont(f);
    setText(QStringLiteral("U"));
    setAccessibleName(text());
    setHighlighted(true);
}

QString Avatar::initialOf(const QString& name) {
    if (name.isEmpty())
        return QStringLiteral("U");
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    // The first grapheme boundary can span several units: a letter followed by a combining mark
    // gives 2. If no boundary is found, one unit is kept.
    const qsizetype end = graphemes.toNextBoundary();
    return name.left(end > 0 ? end : 1);
}

void Avatar::setName(const QString& name) {
    const QString letter = initialOf(name);
    // An unchanged letter returns early, so no redraw happens.
    if (letter == text())
        return;
    setText(letter);
    setAccessibleName(letter);
}

void Avatar::setHighlighted(bool highlighted) {
    m_highlighted = highlighted;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, highlighted ? colour(Colour::TextOnFill) : colour(Colour::TextSecondary));
    setPalette(p);
    update();
}

void Avatar::paintEvent(QPaintEvent* event) {
    {
        // The painter is scoped so that it ends before QLabel paints the letter over the disc.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_highlighted ? strong(m_tone) : colour(Palette::Slate200));
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    QLabel::paintEvent(event);
}

} // namespace Ui
