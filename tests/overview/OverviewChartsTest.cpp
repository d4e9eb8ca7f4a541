#include "shell/MonthlyBookingsTrendChart.h"
#include "shell/MonthlyRevenueBarChart.h"
#include "shell/OccupancyDonutChart.h"

#include <QImage>
#include <QLabel>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

using ChartShapes::Shapes;

QStringList monthNames() {
    return {"يناير", "فبراير", "مارس",   "أبريل",  "مايو",   "يونيو",
            "يوليو", "أغسطس",  "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر"};
}

// The bars of one colour, in the order drawn (slot order).
std::vector<QRectF> barsOf(const Shapes& s, QRgb colour) {
    std::vector<QRectF> out;
    for (const auto& b : s.bars)
        if (b.colour == colour)
            out.push_back(b.rect);
    return out;
}

std::vector<ChartShapes::Text> textsOf(const Shapes& s, QRgb colour) {
    std::vector<ChartShapes::Text> out;
    for (const auto& t : s.texts)
        if (t.colour == colour)
            out.push_back(t);
    return out;
}

// The chart painted on white, laid out in a reading direction.
QImage paintedIn(QWidget& chart, QSize size, Qt::LayoutDirection direction) {
    chart.setLayoutDirection(direction);
    chart.resize(size);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    chart.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QRgb at(const QImage& image, double x, double y) {
    return image.pixel(int(std::floor(x)), int(std::floor(y))) | 0xFF000000u;
}

} // namespace

TEST(RevenueBarChart, TwelveZeroMonthsStandOnTheBaselineFirstMonthAtTheRight) {
    MonthlyRevenueBarChart chart(std::vector<double>(12, 0.0), std::vector<double>(12, 0.0), monthNames());
    const Shapes s = chart.shapes(QSizeF(600, 220));

    // Four grid lines across the width from y = 20 down to the baseline (220 - 26), drawn first.
    ASSERT_EQ(s.lines.size(), 4u);
    const double ys[] = {20, 78, 136, 194};
    for (int k = 0; k < 4; ++k) {
        EXPECT_DOUBLE_EQ(s.lines[k].line.y1(), ys[k]);
        EXPECT_DOUBLE_EQ(s.lines[k].line.y2(), ys[k]);
        EXPECT_DOUBLE_EQ(s.lines[k].line.x1(), 0);
        EXPECT_DOUBLE_EQ(s.lines[k].line.x2(), 600);
        EXPECT_EQ(s.lines[k].colour, 0xFFF1F5F9u);
    }

    // Slots 50 wide; bars 0.35 × 50 = 17.5, cut to 16; the pound bar left of the slot centre, a gap
    // of 2 around it, the dollar bar right of it; zeros show 2 high.
    const auto green = barsOf(s, 0xFF10B981u);
    const auto blue = barsOf(s, 0xFF2563EBu);
    ASSERT_EQ(green.size(), 12u);
    ASSERT_EQ(blue.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        const double centre = 575 - 50 * i; // January at the right end, December at the left
        EXPECT_DOUBLE_EQ(green[i].left(), centre - 17) << i;
        EXPECT_DOUBLE_EQ(green[i].right(), centre - 1) << i;
        EXPECT_DOUBLE_EQ(blue[i].left(), centre + 1) << i;
        EXPECT_DOUBLE_EQ(blue[i].right(), centre + 17) << i;
        for (const QRectF& r : {green[i], blue[i]}) {
            EXPECT_DOUBLE_EQ(r.bottom(), 194) << i;
            EXPECT_DOUBLE_EQ(r.height(), 2) << i;
        }
    }
    for (const auto& b : s.bars)
        EXPECT_EQ(b.radius, 4);

    // Labels: four UTF-16 units at most, so only "مارس" and "مايو" stand whole; centred on their
    // slot, 6 below the baseline, read right to left.
    const QStringList cut = {"يناي", "فبرا", "مارس", "أبري", "مايو", "يوني",
                             "يولي", "أغسط", "سبتم", "أكتو", "نوفم", "ديسم"};
    const auto labels = textsOf(s, 0xFF94A3B8u);
    ASSERT_EQ(labels.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(labels[i].text, cut[i]);
        EXPECT_DOUBLE_EQ(labels[i].centreX, 575 - 50 * i);
        EXPECT_DOUBLE_EQ(labels[i].top, 200);
        EXPECT_EQ(labels[i].pixelSize, 9);
        EXPECT_TRUE(labels[i].rightToLeft);
    }
}

TEST(RevenueBarChart, ScalesClampsAndWidths) {
    struct Case {
        const char* name;
        std::vector<double> syp, usd;
        int labels;
        double width;
        std::vector<double> sypHeights, usdHeights; // expected, slot by slot
        double barWidth;
    };
    const double full = 174; // (220 - 26) - 20
    const Case cases[] = {
        // 500 pounds against its own scale reaches the top line; the dollars stay at the minimum
        // against the default scale of 1000.
        {"one month", {500, 0, 0}, {0, 0, 0}, 3, 600, {full, 2, 2}, {2, 2, 2}, 16},
        {"half", {500, 250}, {100, 1000}, 2, 600, {full, full / 2}, {full / 10, full}, 16},
        // Negative values never raise a scale: the default stays and the bars keep 2.
        {"negatives", {-500, -1}, {-3, -7}, 2, 600, {2, 2}, {2, 2}, 16},
        // The default pound scale is a million: 1000 pounds is barely above the minimum.
        {"default scale", {0, 0}, {1000, 0}, 2, 600, {2, 2}, {full, 2}, 16},
        // Labels beyond the values: the extra slots show the minimum.
        {"short lists", {100}, {}, 3, 600, {full, 2, 2}, {2, 2, 2}, 16},
        // A value beyond the last label still counts toward the scale.
        {"beyond labels", {100, 400}, {0, 0}, 1, 600, {full / 4}, {2}, 16},
        // 120 wide with twelve labels: slots of 10, bars 3.5 raised to the lower bound 4.
        {"narrow", std::vector<double>(12, 0.0), std::vector<double>(12, 0.0), 12, 120, std::vector<double>(12, 2.0),
         std::vector<double>(12, 2.0), 4},
    };
    for (const Case& c : cases) {
        QStringList labels;
        for (int i = 0; i < c.labels; ++i)
            labels << QString::number(i + 1);
        MonthlyRevenueBarChart chart(c.syp, c.usd, labels);
        const Shapes s = chart.shapes(QSizeF(c.width, 220));
        const auto green = barsOf(s, 0xFF10B981u);
        const auto blue = barsOf(s, 0xFF2563EBu);
        ASSERT_EQ(green.size(), c.sypHeights.size()) << c.name;
        ASSERT_EQ(blue.size(), c.usdHeights.size()) << c.name;
        for (size_t i = 0; i < green.size(); ++i) {
            EXPECT_NEAR(green[i].height(), c.sypHeights[i], 1e-9) << c.name << " slot " << i;
            EXPECT_NEAR(blue[i].height(), c.usdHeights[i], 1e-9) << c.name << " slot " << i;
            EXPECT_DOUBLE_EQ(green[i].width(), c.barWidth) << c.name;
            EXPECT_DOUBLE_EQ(blue[i].width(), c.barWidth) << c.name;
        }
    }
}

TEST(BarCharts, NoLabelsPaintNothing) {
    MonthlyRevenueBarChart revenue({1, 2}, {3}, {});
    const Shapes r = revenue.shapes(QSizeF(600, 220));
    EXPECT_TRUE(r.lines.empty());
    EXPECT_TRUE(r.bars.empty());
    EXPECT_TRUE(r.texts.empty());
    MonthlyBookingsTrendChart bookings({4, 5}, {});
    const Shapes b = bookings.shapes(QSizeF(600, 220));
    EXPECT_TRUE(b.bars.empty());
    EXPECT_TRUE(b.texts.empty());
}

TEST(BarCharts, LabelsAreCutInUtf16UnitsNotCharacters) {
    // Three emoji are six UTF-16 units: the cut keeps two of them.
    const QString faces = QStringLiteral("😀😁😂");
    MonthlyBookingsTrendChart chart({0}, {faces});
    const auto labels = textsOf(chart.shapes(QSizeF(100, 220)), 0xFF94A3B8u);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, QStringLiteral("😀😁"));
    EXPECT_EQ(labels[0].text.size(), 4);
    EXPECT_EQ(ChartShapes::cutLabel(QStringLiteral("Jan")), "Jan");
    EXPECT_EQ(ChartShapes::cutLabel(QStringLiteral("June")), "June");
    EXPECT_EQ(ChartShapes::cutLabel(QStringLiteral("July!")), "July");
    EXPECT_EQ(ChartShapes::cutLabel(QString()), "");
}

TEST(BookingsTrendChart, ZerosShowMinimumBarsAndNoCounts) {
    MonthlyBookingsTrendChart chart(std::vector<long long>(12, 0), monthNames());
    const Shapes s = chart.shapes(QSizeF(600, 220));
    EXPECT_TRUE(s.lines.empty()); // no grid
    ASSERT_EQ(s.bars.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        const QRectF& r = s.bars[i].rect;
        const double centre = 575 - 50 * i;
        // 0.55 × 50 = 27.5, cut to 22, centred on the slot; 3 high on the baseline.
        EXPECT_DOUBLE_EQ(r.left(), centre - 11) << i;
        EXPECT_DOUBLE_EQ(r.right(), centre + 11) << i;
        EXPECT_DOUBLE_EQ(r.bottom(), 194) << i;
        EXPECT_DOUBLE_EQ(r.height(), 3) << i;
        EXPECT_EQ(s.bars[i].colour, 0xFF6366F1u);
        EXPECT_EQ(s.bars[i].radius, 5);
    }
    EXPECT_TRUE(textsOf(s, 0xFF4338CAu).empty());
    EXPECT_EQ(textsOf(s, 0xFF94A3B8u).size(), 12u);
}

TEST(BookingsTrendChart, ACountReachesTheTopWithItsDigitsAboveIt) {
    std::vector<long long> counts(12, 0);
    counts[3] = 5;
    counts[7] = 2;
    MonthlyBookingsTrendChart chart(counts, monthNames());
    const Shapes s = chart.shapes(QSizeF(600, 220));
    const double full = 172; // (220 - 26) - 22
    // April (slot 3) holds the largest count: the whole drawing height, its top at y = 22.
    EXPECT_DOUBLE_EQ(s.bars[3].rect.height(), full);
    EXPECT_DOUBLE_EQ(s.bars[3].rect.top(), 22);
    EXPECT_DOUBLE_EQ(s.bars[7].rect.height(), full * 2 / 5);
    EXPECT_DOUBLE_EQ(s.bars[0].rect.height(), 3);
    const auto digits = textsOf(s, 0xFF4338CAu);
    ASSERT_EQ(digits.size(), 2u);
    EXPECT_EQ(digits[0].text, "5");
    EXPECT_DOUBLE_EQ(digits[0].centreX, 575 - 150);
    EXPECT_DOUBLE_EQ(digits[0].top, 22 - 14);
    EXPECT_TRUE(digits[0].bold);
    EXPECT_EQ(digits[0].pixelSize, 9);
    EXPECT_EQ(digits[1].text, "2");
    EXPECT_DOUBLE_EQ(digits[1].top, 194 - full * 2 / 5 - 14);

    // Narrow: bars keep at least 6.
    MonthlyBookingsTrendChart narrow(std::vector<long long>(12, 1), monthNames());
    EXPECT_DOUBLE_EQ(narrow.shapes(QSizeF(120, 220)).bars[0].rect.width(), 6);
    // Negative counts stay at the minimum and show no digits.
    MonthlyBookingsTrendChart negative({-4, 0}, {"a", "b"});
    const Shapes n = negative.shapes(QSizeF(200, 220));
    EXPECT_DOUBLE_EQ(n.bars[0].rect.height(), 3);
    EXPECT_TRUE(textsOf(n, 0xFF4338CAu).empty());
}

TEST(OccupancyDonut, ArcsRunClockwiseFromTheTopInTheirOrder) {
    const double turn = 2 * std::numbers::pi;
    OccupancyDonutChart chart(75, 3, 0, 1);
    const Shapes s = chart.shapes(QSizeF(150, 150));
    EXPECT_EQ(s.ring.centre, QPointF(75, 75));
    EXPECT_DOUBLE_EQ(s.ring.radius, 66);
    EXPECT_DOUBLE_EQ(s.ring.strokeWidth, 18);
    // No free rooms: no green arc. Blue over three quarters from the top, amber the last quarter.
    ASSERT_EQ(s.ring.arcs.size(), 2u);
    EXPECT_EQ(s.ring.arcs[0].colour, 0xFF1D4ED8u);
    EXPECT_NEAR(s.ring.arcs[0].start, -turn / 4, 1e-5);
    EXPECT_NEAR(s.ring.arcs[0].sweep, turn * 3 / 4, 1e-5);
    EXPECT_EQ(s.ring.arcs[1].colour, 0xFFF59E0Bu);
    EXPECT_NEAR(s.ring.arcs[1].start, turn / 2, 1e-5);
    EXPECT_NEAR(s.ring.arcs[1].sweep, turn / 4, 1e-5);

    OccupancyDonutChart all(50, 1, 1, 2);
    const Shapes a = all.shapes(QSizeF(150, 150));
    ASSERT_EQ(a.ring.arcs.size(), 3u);
    EXPECT_EQ(a.ring.arcs[1].colour, 0xFF10B981u);
    EXPECT_NEAR(a.ring.arcs[1].start, 0, 1e-5); // a quarter turn after the top: three o'clock
    EXPECT_NEAR(a.ring.arcs[2].start, turn / 4, 1e-5);
    EXPECT_NEAR(a.ring.arcs[2].sweep, turn / 2, 1e-5);

    // The width alone decides the radius.
    EXPECT_DOUBLE_EQ(chart.shapes(QSizeF(200, 100)).ring.radius, 91);
}

TEST(OccupancyDonut, NoRoomsIsOneGreyRingWithTheRateInItsCentre) {
    OccupancyDonutChart chart(0, 0, 0, 0);
    const Shapes s = chart.shapes(QSizeF(150, 150));
    ASSERT_EQ(s.ring.arcs.size(), 1u);
    EXPECT_EQ(s.ring.arcs[0].colour, 0xFFE2E8F0u);
    EXPECT_DOUBLE_EQ(s.ring.arcs[0].start, 0);
    EXPECT_DOUBLE_EQ(s.ring.arcs[0].sweep, 6.28318);
    EXPECT_EQ(chart.rateLabel()->text(), "0.0%");
    EXPECT_EQ(chart.findChild<QLabel*>("occupancyRateCaption")->text(), "نسبة الإشغال");
    EXPECT_EQ(chart.size(), QSize(150, 150));
}

TEST(OccupancyDonut, RateHasExactlyOneDecimal) {
    const std::pair<double, const char*> cases[] = {
        {66.666, "66.7%"}, {66.67, "66.7%"}, {50, "50.0%"},     {0, "0.0%"},     {100, "100.0%"},
        {0.25, "0.3%"},    {0.05, "0.1%"},   {99.96, "100.0%"}, {-2.5, "-2.5%"}, {12.04, "12.0%"},
    };
    for (const auto& [rate, text] : cases)
        EXPECT_EQ(OccupancyDonutChart::rateText(rate), QString::fromUtf8(text)) << rate;
}

TEST(ChartsPainted, RevenueBarsLandWhereTheirShapesSayInBothDirections) {
    std::vector<double> syp(12, 0.0);
    syp[0] = 500;
    MonthlyRevenueBarChart chart(syp, std::vector<double>(12, 0.0), monthNames());
    for (Qt::LayoutDirection dir : {Qt::RightToLeft, Qt::LeftToRight}) {
        const QImage img = paintedIn(chart, QSize(600, 220), dir);
        // January's pound bar reaches the top line at the right end; December's stays low at the left.
        EXPECT_EQ(at(img, 566, 40), 0xFF10B981u) << dir;
        EXPECT_EQ(at(img, 566, 193), 0xFF10B981u) << dir;
        EXPECT_EQ(at(img, 16, 193), 0xFF10B981u) << dir;
        EXPECT_NE(at(img, 16, 150), 0xFF10B981u) << dir;
        EXPECT_EQ(at(img, 584, 193), 0xFF2563EBu) << dir; // its dollar bar, right of the centre
        EXPECT_NE(at(img, 584, 150), 0xFF2563EBu) << dir;
        EXPECT_NE(at(img, 300, 136), 0xFFFFFFFFu) << dir; // a grid line between the slots
    }
}

TEST(ChartsPainted, BookingsBarsInBothDirections) {
    std::vector<long long> counts(12, 0);
    counts[11] = 9;
    MonthlyBookingsTrendChart chart(counts, monthNames());
    for (Qt::LayoutDirection dir : {Qt::RightToLeft, Qt::LeftToRight}) {
        const QImage img = paintedIn(chart, QSize(600, 220), dir);
        EXPECT_EQ(at(img, 25, 60), 0xFF6366F1u) << dir;  // December, at the left, full height
        EXPECT_NE(at(img, 575, 60), 0xFF6366F1u) << dir; // January, at the right, minimum
        EXPECT_EQ(at(img, 575, 192.5), 0xFF6366F1u) << dir;
    }
}

TEST(ChartsPainted, DonutTurnsClockwiseInBothDirections) {
    OccupancyDonutChart chart(75, 3, 0, 1);
    const double r = 66;
    auto onRing = [&](const QImage& img, double degrees) {
        const double a = degrees * std::numbers::pi / 180; // clockwise from three o'clock on screen
        return at(img, 75 + r * std::cos(a), 75 + r * std::sin(a));
    };
    for (Qt::LayoutDirection dir : {Qt::RightToLeft, Qt::LeftToRight}) {
        const QImage img = paintedIn(chart, QSize(150, 150), dir);
        EXPECT_EQ(onRing(img, -45), 0xFF1D4ED8u) << dir;  // upper right: the first quarter after the top
        EXPECT_EQ(onRing(img, 45), 0xFF1D4ED8u) << dir;   // lower right
        EXPECT_EQ(onRing(img, 135), 0xFF1D4ED8u) << dir;  // lower left
        EXPECT_EQ(onRing(img, -135), 0xFFF59E0Bu) << dir; // upper left: the last quarter is amber
        EXPECT_EQ(at(img, 75, 40), 0xFFFFFFFFu) << dir;   // nothing drawn inside the ring
    }
}
