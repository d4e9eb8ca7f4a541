#pragma once

#include "ui/Tokens.h"

#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QPainter;

// What the overview's charts draw, computed apart from the painting so that the geometry can be
// checked on its own: lines, bars with rounded top corners, arcs of a ring and short texts.
namespace ChartShapes {

// The colours that carry meaning; the overview's legend shows the two revenue colours.
namespace Colour {
inline constexpr QRgb SypBar = Ui::Palette::Emerald500;
inline constexpr QRgb UsdBar = Ui::Palette::Blue600;
inline constexpr QRgb Grid = Ui::Palette::Slate100;
inline constexpr QRgb BookingsBar = Ui::Palette::Indigo500;
inline constexpr QRgb BookingsCount = Ui::Palette::Indigo700;
inline constexpr QRgb MonthLabel = Ui::Palette::Slate400;
inline constexpr QRgb Occupied = Ui::Palette::Blue700;
inline constexpr QRgb Free = Ui::Palette::Emerald500;
inline constexpr QRgb Other = Ui::Palette::Amber500;
inline constexpr QRgb NoRooms = Ui::Palette::Slate200;
inline constexpr QRgb Rate = Ui::Palette::Blue700;
} // namespace Colour

struct Line {
    QLineF line;
    QRgb colour;
    double width;
};

// A bar standing on its bottom edge: the two top corners rounded, the bottom ones square.
struct Bar {
    QRectF rect;
    QRgb colour;
    double radius;
};

// A text centred on centreX with its top edge at top.
struct Text {
    QString text;
    double centreX;
    double top;
    QRgb colour;
    int pixelSize;
    bool bold;
    bool rightToLeft;
};

// An arc of a ring, in radians: 0 at three o'clock, positive angles turning clockwise on screen.
struct Arc {
    QRgb colour;
    double start;
    double sweep;
};

struct Ring {
    QPointF centre;
    double radius = 0; // to the middle of the stroke
    double strokeWidth = 0;
    std::vector<Arc> arcs;
};

struct Shapes {
    std::vector<Line> lines;
    std::vector<Bar> bars;
    std::vector<Text> texts;
    Ring ring;
};

// Bar charts: n slots across the width, the first at the right end (an Arabic reader's first
// month), the baseline 26 above the bottom edge.
inline constexpr double kBaselineGap = 26;
double slotWidth(double width, int slotCount);
double slotCentre(int index, int slotCount, double width);
double baseline(double height);
// The slots of a bar chart over a size: their number, width and the baseline.
struct BarFrame {
    int count = 0;
    double width = 0;
    double slot = 0;
    double base = 0;
    double centre(int index) const { return slotCentre(index, count, width); }
};
// None when there is no label (nothing is painted).
std::optional<BarFrame> barFrame(const QSizeF& size, int labels);
// A month label: its first four UTF-16 code units, under the baseline of its slot.
QString cutLabel(const QString& label);
Text monthLabel(const QString& label, double centreX, double baselineY);
// The value of a slot; 0 for a slot beyond the list.
double valueAt(const std::vector<double>& values, int index);
// The largest value of the whole list, not below 0.
double largestOf(const std::vector<double>& values);
// A bar's height: the value against the scale, clamped to 0 … 1, times the drawing height, then
// clamped to minimum … drawingHeight.
double barHeight(double value, double scale, double drawingHeight, double minimum);

// Draws the shapes in order: lines, bars, the ring's arcs, then the texts.
void paint(QPainter& painter, const Shapes& shapes);

} // namespace ChartShapes
