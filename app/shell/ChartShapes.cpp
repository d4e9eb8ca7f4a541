/*
 * Geometry helpers and the painter for simple charts. Slots are numbered from the right across a
 * width, bar heights are scaled against a largest value and clamped to a minimum, and paint()
 * draws a Shapes value in a fixed order: lines, then bars, then ring arcs, then texts on top.
 */
#include "ChartShapes.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace ChartShapes {

// Zero or fewer slots give a width of 0 instead of a division by zero.
double slotWidth(double width, int slotCount) {
    return slotCount > 0 ? width / slotCount : 0;
}

// Slots are counted from the right: with width 120 and 4 slots of 30, index 0 is centred at 105
// and index 3 at 15.
double slotCentre(int index, int slotCount, double width) {
    const double s = slotWidth(width, slotCount);
    return (slotCount - index - 1) * s + s / 2;
}

double baseline(double height) {
    return height - kBaselineGap;
}

// No labels give no frame, so the caller has nothing to lay out.
std::optional<BarFrame> barFrame(const QSizeF& size, int labels) {
    if (labels <= 0)
        return std::nullopt;
    return BarFrame{labels, size.width(), slotWidth(size.width(), labels), baseline(size.height())};
}

// Keeps the first four UTF-16 units, e.g. "January" becomes "Janu"; shorter labels are returned
// unchanged.
QString cutLabel(const QString& label) {
    return label.size() <= 4 ? label : label.left(4);
}

// The month label starts 6 px below the baseline, in the band kBaselineGap keeps under it.
Text monthLabel(const QString& label, double centreX, double baselineY) {
    return Text{cutLabel(label), centreX, baselineY + 6, Colour::MonthLabel, 9, false, true};
}

// An index outside the list reads as 0.
double valueAt(const std::vector<double>& values, int index) {
    return index >= 0 && size_t(index) < values.size() ? values[size_t(index)] : 0.0;
}

// Starts from 0, so an empty or all-negative list gives 0.
double largestOf(const std::vector<double>& values) {
    double most = 0;
    for (double v : values)
        if (v > most)
            most = v;
    return most;
}

// e.g. value 30, scale 120, drawing height 80, minimum 4: ratio 0.25 gives 20. A zero scale or a
// negative or NaN ratio gives the minimum, a ratio above 1 gives the full height, and a drawing
// height below the minimum still gives the minimum.
double barHeight(double value, double scale, double drawingHeight, double minimum) {
    double ratio = scale != 0 ? value / scale : 0;
    if (!(ratio >= 0)) // negative or NaN
        ratio = 0;
    ratio = std::min(ratio, 1.0);
    return std::clamp(ratio * drawingHeight, minimum, std::max(minimum, drawingHeight));
}

namespace {

QFont chartFont(int pixelSize, bool bold) {
    QFont f(QStringLiteral("Segoe UI"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// The top corners curve and the bottom ones stay square, so bars stand flat on the baseline.
QPainterPath topRounded(const QRectF& r, double radius) {
    // A radius larger than the bar allows shrinks to fit, as a rounded rectangle's corners do.
    const double k = std::max(0.0, std::min({radius, r.width() / 2, r.height()}));
    QPainterPath path;
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top() + k);
    path.quadTo(r.left(), r.top(), r.left() + k, r.top());
    path.lineTo(r.right() - k, r.top());
    path.quadTo(r.right(), r.top(), r.right(), r.top() + k);
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    return path;
}

double degrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}

} // namespace

void paint(QPainter& painter, const Shapes& shapes) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const Line& l : shapes.lines) {
        QPen pen(Ui::colour(l.colour), l.width);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(l.line);
    }
    painter.setPen(Qt::NoPen);
    for (const Bar& b : shapes.bars) {
        painter.setBrush(Ui::colour(b.colour));
        painter.drawPath(topRounded(b.rect, b.radius));
    }
    const Ring& ring = shapes.ring;
    if (!ring.arcs.empty()) {
        const QRectF box(ring.centre.x() - ring.radius, ring.centre.y() - ring.radius, 2 * ring.radius,
                         2 * ring.radius);
        painter.setBrush(Qt::NoBrush);
        for (const Arc& a : ring.arcs) {
            QPen pen(Ui::colour(a.colour), ring.strokeWidth);
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            // The painter's angles turn counter-clockwise: clockwise arcs are drawn with negated angles.
            QPainterPath path;
            // Arc angles arrive in radians, turning clockwise; negating the degrees gives the
            // painter's counter-clockwise angles.
            path.arcMoveTo(box, -degrees(a.start));
            path.arcTo(box, -degrees(a.start), -degrees(a.sweep));
            painter.drawPath(path);
        }
    }
    for (const Text& t : shapes.texts) {
        const QFont font = chartFont(t.pixelSize, t.bold);
        const QFontMetricsF fm(font);
        const double w = fm.horizontalAdvance(t.text);
        painter.setFont(font);
        painter.setPen(Ui::colour(t.colour));
        painter.setLayoutDirection(t.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        // Each text is centred on centreX with its top edge at top; TextDontClip keeps a glyph
        // wider than the measured width from being cut.
        painter.drawText(QRectF(t.centreX - w / 2, t.top, w, fm.height()), Qt::AlignCenter | Qt::TextDontClip, t.text);
    }
    painter.restore();
}

} // namespace ChartShapes
