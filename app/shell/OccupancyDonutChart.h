#pragma once

#include "ChartShapes.h"

#include <QWidget>

class QLabel;

// A ring of 150 by 150 that splits the rooms into occupied (blue), free (green) and other (amber:
// being cleaned or under maintenance), drawn clockwise from the top, with the occupancy rate and
// "نسبة الإشغال" in its centre. A ring without rooms is one light grey circle.
class OccupancyDonutChart : public QWidget {
public:
    OccupancyDonutChart(double occupancyRate, long long occupiedRooms, long long availableRooms, long long otherRooms,
                        QWidget* parent = nullptr);

    void setValues(double occupancyRate, long long occupiedRooms, long long availableRooms, long long otherRooms);

    ChartShapes::Shapes shapes(const QSizeF& size) const;

    // The rate as the centre shows it: exactly one decimal and "%".
    static QString rateText(double occupancyRate);
    QLabel* rateLabel() const { return m_rate; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    long long m_occupiedRooms;
    long long m_availableRooms;
    long long m_otherRooms;
    QLabel* m_rate = nullptr;
    QLabel* m_caption = nullptr;
};
