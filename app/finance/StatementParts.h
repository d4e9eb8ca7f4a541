#pragma once

#include "printing/StatementFields.h"

#include <QDateTime>
#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;

// What the reports tab and the statement dialog both draw of a statement: the header band (a dark
// square, the hotel's lines, the document badge and the reference) and the ribbon of four items.
// Object names start with the caller's prefix ("reports" gives reportsHotel, reportsRibbonCount...).
struct StatementHeader {
    QLabel* hotel = nullptr;
    QLabel* address = nullptr;
    QLabel* ref = nullptr;
    QLabel* date = nullptr; // only where the document date is shown

    static StatementHeader build(QWidget* parent, QVBoxLayout* into, const QString& prefix, const QString& badge,
                                 bool withDate);
    // The hotel's lines, "REF: STMT-" and today's date run together, and the date line when there is one.
    void fill(const StatementFields& f, const QDateTime& now) const;
};

struct StatementRibbon {
    QLabel* label = nullptr;
    QLabel* period = nullptr;
    QLabel* currency = nullptr;
    QLabel* count = nullptr;

    static StatementRibbon build(QWidget* parent, QVBoxLayout* into, const QString& prefix);
    // periodCaption: "الفترة: " or "الفترة الزمنية: "; currency: the code shown, "all" for both.
    void fill(const StatementFields& f, const QString& periodCaption, const QString& currency, int rowCount) const;
};
