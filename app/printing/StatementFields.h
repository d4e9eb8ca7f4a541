#pragma once

#include "core/Json.h"

#include <QString>
#include <array>

// What the account statement shows of an accounting report, read as received: the printed
// document, the reports tab and the statement dialog read the same keys with the same defaults and
// compute nothing (totals, balances and the order of the rows are the back-end's).
struct StatementFields {
    QString hotelName;
    QString hotelAddress;
    QString hotelPhone;
    QString periodLabel;
    QString from;
    QString to;
    QString currency; // "all", "SYP", "USD" or whatever came; "all" when absent

    static StatementFields read(const Json& report);

    // The four totals in the order they are shown, each with its Syrian pound and dollar keys.
    struct Total {
        const char* kind; // "opening", "income", "expense", "closing"
        const char* sypKey;
        const char* usdKey;
    };
    static const std::array<Total, 4> totals;
    static const Total& total(const char* kind);

    // The rows to show: an absent list is empty; a list that is not one is an error (thrown).
    static const Json& rows(const Json& report);

    // A value's text form, or the fallback when the key is absent.
    static QString text(const Json& record, const char* key, const QString& fallback = QString());
    // Whether the totals' Syrian pound (dollar) lines show for a currency choice; "all" shows both.
    static bool showsSyp(const QString& currency);
    static bool showsUsd(const QString& currency);
    // "income" marks an inflow row; any other type, or none, an outflow row.
    static bool isInflow(const Json& row);
    // The title (or nothing) followed by " (" notes ")" when the row has notes, empty ones too.
    static QString description(const Json& row);
};
