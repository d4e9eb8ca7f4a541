/*
 * Draws monthly revenue as two bars per month, the SYP bar left of the slot's centre and the USD
 * bar right of it, over four grid lines. Each currency is scaled against its own largest value. A
 * short-lived RevenueBarPainter borrows the three lists, lays them out as ChartShapes shapes for a
 * size, and ChartShapes::paint draws them; shapes() gives the layout without painting. setValues
 * replaces the lists and schedules a repaint.
 */
#include "MonthlyRevenueBarChart.h"

#include <QPainter>
#include <algorithm>

namespace {

// Draws the chart's values over a size; holds the same values as the chart.
class RevenueBarPainter {
public:
    const std::vector<double>& sypValues;
    const std::vector<double>& usdValues;
    const QStringList& monthLabels;

    ChartShapes::Shapes layout(const QSizeF& size) const {
        using namespace ChartShapes;
        Shapes out;
        // There is one slot per month label; with no frame, the result is empty.
        const auto frame = barFrame(size, int(monthLabels.size()));
        if (!frame)
            return out;
        // An empty or all-negative series keeps a default scale, so zeros stay at the minimum.
        double mS = largestOf(sypValues);
        if (mS == 0)
            mS = 1000000;
        double mU = largestOf(usdValues);
        if (mU == 0)
            mU = 1000;
        // The bars' full height, from the top grid line at y = 20 down to the base.
        const double c = frame->base - 20;
        // Four lines, from the top down to the base: a base of 200 gives c = 180 and lines at y =
        // 20, 80, 140 and 200.
        for (int k = 0; k <= 3; ++k) {
            const double y = 20 + k * c / 3;
            out.lines.push_back(Line{QLineF(0, y, frame->width, y), Colour::Grid, 1});
        }
        // Each bar is 35% of a slot, kept between 4 and 16 px: a 30 px slot gives 10.5.
        const double b = std::clamp(0.35 * frame->slot, 4.0, 16.0);
        for (int i = 0; i < frame->count; ++i) {
            const double x = frame->centre(i);
            const double base = frame->base;
            const double hs = barHeight(valueAt(sypValues, i), mS, c, 2);
            const double hu = barHeight(valueAt(usdValues, i), mU, c, 2);
            // The SYP bar ends 1 px left of the centre and the USD bar starts 1 px right of it,
            // leaving a 2 px gap between the pair.
            out.bars.push_back(Bar{QRectF(QPointF(x - b - 1, base - hs), QPointF(x - 1, base)), Colour::SypBar, 4});
            out.bars.push_back(Bar{QRectF(QPointF(x + 1, base - hu), QPointF(x + 1 + b, base)), Colour::UsdBar, 4});
            out.texts.push_back(monthLabel(monthLabels[i], x, base));
        }
        return out;
    }

    void paint(QPainter& painter, const QSizeF& size) const { ChartShapes::paint(painter, layout(size)); }
};

} // namespace

MonthlyRevenueBarChart::MonthlyRevenueBarChart(std::vector<double> sypValues, std::vector<double> usdValues,
                                               QStringList monthLabels, QWidget* parent)
    : QWidget(parent), m_sypValues(std::move(sypValues)), m_usdValues(std::move(usdValues)),
      m_monthLabels(std::move(monthLabels)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void MonthlyRevenueBarChart::setValues(std::vector<double> sypValues, std::vector<double> usdValues,
                                       QStringList monthLabels) {
    m_sypValues = std::move(sypValues);
    m_usdValues = std::move(usdValues);
    m_monthLabels = std::move(monthLabels);
    update();
}

ChartShapes::Shapes MonthlyRevenueBarChart::shapes(const QSizeF& size) const {
    return RevenueBarPainter{m_sypValues, m_usdValues, m_monthLabels}.layout(size);
}

void MonthlyRevenueBarChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    RevenueBarPainter{m_sypValues, m_usdValues, m_monthLabels}.paint(painter, QSizeF(size()));
}
