/*
 * Draws a plain-text label at the largest pixel size, from its font's own down to the floor, at
 * which the text fits the label's inner width. fontFor lowers the size one pixel at a time and is
 * shared by the size hints, shownFont and painting, so every one of them measures the text the
 * same way, while the height hint always stays that of the full font.
 */
#include "FittedFigure.h"

#include "Bidi.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <cmath>

namespace Ui {

namespace {

// What the text takes across at the font: its advance, or its ink where that reaches further (the
// overhang of a bold last digit).
int widthOf(const QString& text, const QFont& font) {
    const QFontMetricsF metrics(font);
    return int(std::ceil(qMax(metrics.horizontalAdvance(text), metrics.boundingRect(text).width())));
}

int pixelSizeOf(const QFont& font) {
    // pixelSize() is -1 for a font set in points, so QFontInfo gives the pixel size actually used.
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

} // namespace

// A floor of at least 1 keeps fontFor from lowering the size to zero.
FittedFigure::FittedFigure(QWidget* parent, int floorPixelSize) : QLabel(parent), m_floor(qMax(1, floorPixelSize)) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QRect FittedFigure::textArea() const {
    return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

QFont FittedFigure::fontFor(int width) const {
    QFont f = font();
    int size = pixelSizeOf(f);
    f.setPixelSize(size);
    const QString& shown = text();
    // Example: font 32 px, floor 12: it tries 31, 30, … until the text fits, and it stops at 12
    // even if the text is still too wide.
    while (size > m_floor && widthOf(shown, f) > width)
        f.setPixelSize(--size);
    return f;
}

QFont FittedFigure::shownFont() const {
    ensurePolished(); // the style sheet may set the font
    return fontFor(textArea().width());
}

QSize FittedFigure::sizeHint() const {
    ensurePolished();
    // At this width the loop never runs, so the hint is for the full font size.
    const QFont full = fontFor(QWIDGETSIZE_MAX);
    const QMargins m = contentsMargins();
    return QSize(widthOf(text(), full) + 2 * margin() + m.left() + m.right(),
                 QFontMetrics(full).height() + 2 * margin() + m.top() + m.bottom());
}

QSize FittedFigure::minimumSizeHint() const {
    ensurePolished();
    QFont floor = font();
    // A font already below the floor keeps its own, smaller size.
    floor.setPixelSize(qMin(m_floor, pixelSizeOf(floor)));
    const QSize hint = sizeHint();
    const QMargins m = contentsMargins();
    return QSize(widthOf(text(), floor) + 2 * margin() + m.left() + m.right(), hint.height());
}

void FittedFigure::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    const QString& shown = text();
    if (shown.isEmpty())
        return;
    const QRect area = textArea();
    const QFont f = fontFor(area.width());
    painter.setFont(f);
    const Qt::LayoutDirection direction = layoutDirection();
    Qt::Alignment align = QStyle::visualAlignment(direction, alignment());
    // Narrower than the floor allows: the beginning of a value (its sign, its first digits) stays.
    if (widthOf(shown, f) > area.width() && readsLeftToRight(shown))
        align = (align & ~Qt::AlignHorizontal_Mask) | Qt::AlignAbsolute | Qt::AlignLeft;
    QStyleOption option;
    option.initFrom(this);
    // The direction is forced so the text reads in the widget's direction whatever its characters
    // are.
    const int flags = int(align) | (direction == Qt::RightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
    style()->drawItemText(&painter, area, flags, option.palette, isEnabled(), shown, foregroundRole());
}

} // namespace Ui
