#pragma once

#include "ChartShapes.h"

#include <QStringList>
#include <QWidget>
#include <vector>

// One indigo bar per month for the number of bookings, with the count above each bar that has
// any, the first month at the right. Takes the whole room its parent gives it.
class MonthlyBookingsTrendChart : public QWidget {
public:
    MonthlyBookingsTrendChart(std::vector<long long> monthlyCounts, QStringList monthLabels, QWidget* parent = nullptr);

    void setValues(std::vector<long long> monthlyCounts, QStringList monthLabels);

    ChartShapes::Shapes shapes(const QSizeF& size) const;

    const std::vector<long long>& monthlyCounts() const { return m_monthlyCounts; }
    const QStringList& monthLabels() const { return m_monthLabels; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<long long> m_monthlyCounts;
    QStringList m_monthLabels;
};
