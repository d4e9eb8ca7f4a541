/*
 * Reads the account statement's fields from a report Json as they come and computes nothing. read
 * fills the header strings through text, which applies a fallback per key. rows returns the row
 * list, and the small predicates decide which currency lines show, a row's direction and its
 * description. The totals table fixes the display order of the four totals and their key pairs,
 * and total looks one up by kind.
 */
#include "StatementFields.h"

#include "core/TextForm.h"

#include <stdexcept>

const std::array<StatementFields::Total, 4> StatementFields::totals = {{
    {"opening", "opening_balance_syp", "opening_balance_usd"},
    {"income", "income_syp", "income_usd"},
    {"expense", "expense_syp", "expense_usd"},
    {"closing", "closing_balance_syp", "closing_balance_usd"},
}};

// Linear search comparing C strings; an unknown kind such as "balance" throws invalid_argument
// instead of returning a default.
const StatementFields::Total& StatementFields::total(const char* kind) {
    for (const Total& t : totals)
        if (qstrcmp(t.kind, kind) == 0)
            return t;
    throw std::invalid_argument(std::string("no total ") + kind);
}

StatementFields StatementFields::read(const Json& report) {
    StatementFields f;
    f.hotelName = text(report, "hotel_name", QStringLiteral("الفندق"));
    f.hotelAddress = text(report, "hotel_address", QStringLiteral("الجمهورية العربية السورية"));
    f.hotelPhone = text(report, "hotel_phone", QStringLiteral("—"));
    f.periodLabel = text(report, "period_label", QStringLiteral("كشف حساب"));
    f.from = text(report, "from");
    f.to = text(report, "to");
    f.currency = text(report, "currency", QStringLiteral("all"));
    return f;
}

const Json& StatementFields::rows(const Json& report) {
    // A static empty array, so an absent list can be returned by reference just like the report's
    // own list.
    static const Json none = Json::array();
    const Json& value = jsonAt(report, "statement_rows");
    if (value.is_null())
        return none;
    if (!value.is_array())
        throw std::runtime_error("statement_rows is not a list");
    return value;
}

QString StatementFields::text(const Json& record, const char* key, const QString& fallback) {
    const Json& value = jsonAt(record, key);
    return value.is_null() ? fallback : TextForm::qOf(value);
}

// Any other value, such as "EUR", shows neither the Syrian pound nor the dollar lines.
bool StatementFields::showsSyp(const QString& currency) {
    return currency == QLatin1String("all") || currency == QLatin1String("SYP");
}

bool StatementFields::showsUsd(const QString& currency) {
    return currency == QLatin1String("all") || currency == QLatin1String("USD");
}

bool StatementFields::isInflow(const Json& row) {
    return jsonAt(row, "type") == Json("income");
}

QString StatementFields::description(const Json& row) {
    QString out = text(row, "title");
    if (!jsonAt(row, "notes").is_null())
        out += QStringLiteral(" (") + text(row, "notes") + QLatin1Char(')');
    return out;
}
