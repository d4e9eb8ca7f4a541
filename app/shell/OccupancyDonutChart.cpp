/*
 * Draws a fixed 150 by 150 ring of room counts (occupied, available, other), with the rate text
 * and its caption centred inside by stretches above and below. The rate shown is passed in apart
 * from the counts and is never derived from them. DonutPainter turns the three stored counts into
 * ChartShapes arcs. shapes() and paintEvent both build it from the same fields, so shapes()
 * returns exactly what a paint over that size would draw. setValues stores the counts, sets the
 * label and accessible name, then asks for a repaint.
 */
#include "OccupancyDonutChart.h"

#include "core/Money.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

class DonutPainter {
public:
    long long occupiedRooms;
    long long availableRooms;
    long long otherRooms;

    // Each count gets a sweep equal to its share of 6.283185, and the sweeps follow one another
    // from the top of the ring. With 30 occupied, 10 available and 0 other, the total is 40.
    // Occupied sweeps 4.712389 from -1.570796, and available sweeps 1.570796 from 3.141593. The
    // zero count makes no arc.
    ChartShapes::Shapes layout(const QSizeF& size) const {
        using namespace ChartShapes;
        Shapes out;
        Ring& ring = out.ring;
        ring.centre = QPointF(size.width() / 2, size.height() / 2);
        // On this widget's 150-pixel width the radius is 66; the height only moves the centre.
        ring.radius = (size.width() - 18) / 2; // the width alone decides it
        ring.strokeWidth = 18;
        const double total = double(occupiedRooms) + double(availableRooms) + double(otherRooms);
        // With no rooms at all, a single arc in the NoRooms colour fills the ring instead of
        // dividing by zero.
        if (total == 0) {
            ring.arcs.push_back(Arc{Colour::NoRooms, 0, 6.28318});
            return out;
        }
        double start = -1.570796; // the top of the ring
        const std::pair<long long, QRgb> parts[] = {
            {occupiedRooms, Colour::Occupied}, {availableRooms, Colour::Free}, {otherRooms, Colour::Other}};
        for (const auto& [count, colour] : parts) {
            const double sweep = double(count) / total * 6.283185;
            // Zero or negative counts draw nothing and do not move the start of the next arc.
            if (sweep <= 0)
                continue;
            ring.arcs.push_back(Arc{colour, start, sweep});
            start += sweep;
        }
        return out;
    }

    void paint(QPainter& painter, const QSizeF& size) const { ChartShapes::paint(painter, layout(size)); }
};

} // namespace

OccupancyDonutChart::OccupancyDonutChart(double occupancyRate, long long occupiedRooms, long long availableRooms,
                                         long long otherRooms, QWidget* parent)
    : QWidget(parent), m_occupiedRooms(occupiedRooms), m_availableRooms(availableRooms), m_otherRooms(otherRooms) {
    setFixedSize(150, 150);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addStretch(1);

    m_rate = new QLabel(this);
    m_rate->setObjectName(QStringLiteral("occupancyRateText"));
    m_rate->setAlignment(Qt::AlignCenter);
    QFont rateFont = m_rate->font();
    rateFont.setPixelSize(20);
    rateFont.setBold(true);
    m_rate->setFont(rateFont);
    QPalette ratePalette = m_rate->palette();
    ratePalette.setColor(QPalette::WindowText, Ui::colour(ChartShapes::Colour::Rate));
    m_rate->setPalette(ratePalette);
    col->addWidget(m_rate);

    m_caption = new QLabel(QStringLiteral("نسبة الإشغال"), this);
    m_caption->setObjectName(QStringLiteral("occupancyRateCaption"));
    m_caption->setAlignment(Qt::AlignCenter);
    QFont captionFont = m_caption->font();
    captionFont.setPixelSize(10);
    captionFont.setWeight(QFont::DemiBold);
    m_caption->setFont(captionFont);
    QPalette captionPalette = m_caption->palette();
    captionPalette.setColor(QPalette::WindowText, Ui::colour(Ui::Colour::TextMuted));
    m_caption->setPalette(captionPalette);
    col->addWidget(m_caption);
    col->addStretch(1);

    // The labels must exist before this call, since setValues writes to m_rate.
    setValues(occupancyRate, occupiedRooms, availableRooms, otherRooms);
}

void OccupancyDonutChart::setValues(double occupancyRate, long long occupiedRooms, long long availableRooms,
                                    long long otherRooms) {
    m_occupiedRooms = occupiedRooms;
    m_availableRooms = availableRooms;
    m_otherRooms = otherRooms;
    const QString rate = rateText(occupancyRate);
    m_rate->setText(rate);
    setAccessibleName(QStringLiteral("نسبة الإشغال ") + rate);
    update();
}

QString OccupancyDonutChart::rateText(double occupancyRate) {
    // One decimal place and a percent sign, formatted by Money::fixed; a rate of 87.25 gives
    // Money::fixed's one-decimal form followed by "%".
    return Money::fixed(occupancyRate, 1) + QStringLiteral("%");
}

ChartShapes::Shapes OccupancyDonutChart::shapes(const QSizeF& size) const {
    return DonutPainter{m_occupiedRooms, m_availableRooms, m_otherRooms}.layout(size);
}

void OccupancyDonutChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DonutPainter{m_occupiedRooms, m_availableRooms, m_otherRooms}.paint(painter, QSizeF(size()));
}
