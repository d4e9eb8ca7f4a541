/*
 * Draws the monthly bookings bar chart. A short-lived BookingsBarPainter borrows the widget's
 * counts and labels, lays them out as ChartShapes shapes for a given size, and ChartShapes::paint
 * draws them; shapes() returns the same layout without painting. setValues replaces both lists and
 * schedules a repaint.
 */
#include "MonthlyBookingsTrendChart.h"

#include <QPainter>
#include <algorithm>

namespace {

// Holds references to the chart's lists, so it is built for one call and never outlives them.
class BookingsBarPainter {
public:
    const std::vector<long long>& monthlyCounts;
    const QStringList& monthLabels;

    ChartShapes::Shapes layout(const QSizeF& size) const {
        using namespace ChartShapes;
        Shapes out;
        // There is one slot per label: counts past the last label are never drawn, and a month
        // without a count is drawn as 0. With no frame, nothing is drawn.
        const auto frame = barFrame(size, int(monthLabels.size()));
        if (!frame)
            return out;
        long long most = 0;
        for (long long count : monthlyCounts)
            most = std::max(most, count);
        // An all-zero or empty series is scaled against 10 instead of 0.
        const double divisor = most == 0 ? 10.0 : double(most);
        // Leaves 22 px above the tallest bar for its count text.
        const double c = frame->base - 22;
        // Bars are 55% of a slot, kept between 6 and 22 px: a 20 px slot gives 11, a 60 px slot
        // gives 33, cut to 22.
        const double b = std::clamp(0.55 * frame->slot, 6.0, 22.0);
        for (int i = 0; i < frame->count; ++i) {
            const double x = frame->centre(i);
            const double base = frame->base;
            const long long count = size_t(i) < monthlyCounts.size() ? monthlyCounts[size_t(i)] : 0;
            const double bh = barHeight(double(count), divisor, c, 3);
            out.bars.push_back(
                Bar{QRectF(QPointF(x - b / 2, base - bh), QPointF(x + b / 2, base)), Colour::BookingsBar, 5});
            // Months without bookings get no number; the others show theirs 14 px above the bar's
            // top.
            if (count > 0)
                out.texts.push_back(
                    Text{QString::number(count), x, base - bh - 14, Colour::BookingsCount, 9, true, false});
            out.texts.push_back(monthLabel(monthLabels[i], x, base));
        }
        return out;
    }

    void paint(QPainter& painter, const QSizeF& size) const { ChartShapes::paint(painter, layout(size)); }
};

} // namespace

MonthlyBookingsTrendChart::MonthlyBookingsTrendChart(std::vector<long long> monthlyCounts, QStringList monthLabels,
                                                     QWidget* parent)
    : QWidget(parent), m_monthlyCounts(std::move(monthlyCounts)), m_monthLabels(std::move(monthLabels)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void MonthlyBookingsTrendChart::setValues(std::vector<long long> monthlyCounts, QStringList monthLabels) {
    m_monthlyCounts = std::move(monthlyCounts);
    m_monthLabels = std::move(monthLabels);
    update();
}

ChartShapes::Shapes MonthlyBookingsTrendChart::shapes(const QSizeF& size) const {
    return BookingsBarPainter{m_monthlyCounts, m_monthLabels}.layout(size);
}

void MonthlyBookingsTrendChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    BookingsBarPainter{m_monthlyCounts, m_monthLabels}.paint(painter, QSizeF(size()));
}
