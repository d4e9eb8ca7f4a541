#pragma once

#include "ChartShapes.h"

#include <QStringList>
#include <QWidget>
#include <vector>

// Paired bars of the monthly revenue in Syrian pounds (green) and US dollars (blue), one slot per
// month label, the first month at the right. Takes the whole room its parent gives it.
class MonthlyRevenueBarChart : public QWidget {
public:
    MonthlyRevenueBarChart(std::vector<double> sypValues, std::vector<double> usdValues, QStringList monthLabels,
                           QWidget* parent = nullptr);

    // New values; the chart repaints.
    void setValues(std::vector<double> sypValues, std::vector<double> usdValues, QStringList monthLabels);

    // What a paint over this size draws.
    ChartShapes::Shapes shapes(const QSizeF& size) const;

    const std::vector<double>& sypValues() const { return m_sypValues; }
    const std::vector<double>& usdValues() const { return m_usdValues; }
    const QStringList& monthLabels() const { return m_monthLabels; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<double> m_sypValues;
    std::vector<double> m_usdValues;
    QStringList m_monthLabels;
};
