// The accounting report: a period's statement with running balances.
#include "FinanceHandlers.h"

#include "HandlerSupport.h"

#include <algorithm>
#include <vector>

namespace standin::finance {

using JsonRead::at;
using JsonRead::num;
using JsonRead::qstr;
using JsonRead::str;

// Works out the period's first and last day from the query and checks them and the filters. It
// then makes two passes over the cash book: the first splits each entry into the opening balance
// or the period's totals, and the second lists the period's entries in date order with a running
// balance per currency. The currency and type filters only choose the rows shown.
Reply accountingReport(StandinState& state, const Call& call) {
    const HttpRequest& req = *call.request;
    // An absent or empty period means monthly; currency and type likewise default to all.
    const QString period = req.queryValue(QStringLiteral("period")).isEmpty()
                               ? QStringLiteral("monthly")
                               : req.queryValue(QStringLiteral("period"));
    const QString currency = req.queryValue(QStringLiteral("currency")).isEmpty()
                                 ? QStringLiteral("all")
                                 : req.queryValue(QStringLiteral("currency"));
    const QString type = req.queryValue(QStringLiteral("type")).isEmpty() ? QStringLiteral("all")
                                                                          : req.queryValue(QStringLiteral("type"));
    const QDate today = QDate::currentDate();
    // Only an absent or empty key falls back; text that is not yyyy-MM-dd gives an invalid QDate,
    // which the period check below answers with 422.
    auto day = [&](const QString& key, const QDate& fallback) {
        const QString text = req.queryValue(key);
        return text.isEmpty() ? fallback : QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    };
    QDate from, to;
    QString label;
    if (period == QLatin1String("daily")) {
        from = to = day(QStringLiteral("date"), today);
        label = QStringLiteral("تقرير يومي");
    } else if (period == QLatin1String("weekly")) {
        const QDate any = day(QStringLiteral("week_date"), today);
        // The week runs from Saturday to Friday.
        from = any.isValid() ? any.addDays(-((any.dayOfWeek() + 1) % 7)) : QDate();
        to = from.isValid() ? from.addDays(6) : QDate();
        label = QStringLiteral("تقرير أسبوعي");
    } else if (period == QLatin1String("monthly")) {
        const QString month = req.queryValue(QStringLiteral("month"));
        // The month is given as yyyy-MM; appending -01 makes it parse as the first day, and one
        // month later minus one day is the month's last day.
        from = month.isEmpty() ? QDate(today.year(), today.month(), 1)
                               : QDate::fromString(month + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
        to = from.isValid() ? from.addMonths(1).addDays(-1) : QDate();
        label = QStringLiteral("تقرير شهري");
    } else if (period == QLatin1String("yearly")) {
        // A year that does not parse as a number leaves okYear false, so from and to stay invalid
        // and the request is refused below.
        bool okYear = false;
        const int year = req.queryValue(QStringLiteral("year")).isEmpty()
                             ? today.year()
                             : req.queryValue(QStringLiteral("year")).toInt(&okYear);
        if (req.queryValue(QStringLiteral("year")).isEmpty() || okYear) {
            from = QDate(year, 1, 1);
            to = QDate(year, 12, 31);
        }
        label = QStringLiteral("تقرير سنوي");
    } else if (period == QLatin1String("custom")) {
        from = day(QStringLiteral("from"), QDate(today.year(), today.month(), 1));
        to = day(QStringLiteral("to"), today);
        label = QStringLiteral("كشف حساب مخصص");
    } else {
        return failure(422, QStringLiteral("نوع التقرير غير معروف."));
    }
    if (!from.isValid() || !to.isValid() || to < from)
        return failure(422, QStringLiteral("فترة التقرير غير صالحة."));
    if (currency != QLatin1String("all") && !kCurrencies.count(s(currency)))
        return failure(422, QStringLiteral("العملة غير معروفة."));
    if (type != QLatin1String("all") && type != QLatin1String("income") && type != QLatin1String("expense"))
        return failure(422, QStringLiteral("نوع الحركة غير معروف."));

    // Dates are compared as yyyy-MM-dd text, which orders the same way as the dates; an entry's
    // day is its transaction_date, or its date field when that is empty.
    const QString fromText = from.toString(QStringLiteral("yyyy-MM-dd"));
    const QString toText = to.toString(QStringLiteral("yyyy-MM-dd"));
    std::vector<const Json*> inPeriod;
    double opening[2] = {0, 0}, income[2] = {0, 0}, expense[2] = {0, 0}; // [0] SYP, [1] USD
    for (const auto& [id, entry] : state.store.entries) {
        const QString date =
            qstr(entry, "transaction_date").isEmpty() ? qstr(entry, "date") : qstr(entry, "transaction_date");
        // Any currency other than exactly SYP, an absent one included, is counted in the USD slot.
        const int c = str(entry, "currency") == "SYP" ? 0 : 1;
        const bool isIncome = str(entry, "type") == "income";
        const double amount = num(entry, "amount");
        // An entry with no date at all compares below fromText and so lands in the opening
        // balance.
        if (date < fromText) {
            opening[c] += isIncome ? amount : -amount;
        } else if (date <= toText) {
            (isIncome ? income : expense)[c] += amount;
            inPeriod.push_back(&entry);
        }
    }
    // Sorts on transaction_date alone, so entries dated only through date come first; stable_sort
    // keeps the table's order among equal days.
    std::stable_sort(inPeriod.begin(), inPeriod.end(), [](const Json* a, const Json* b) {
        return str(*a, "transaction_date") < str(*b, "transaction_date");
    });
    // Starts at the opening balance and moves for every period entry before the filters are
    // checked, so a shown row's balance includes hidden movements: opening 100 USD, income 50,
    // then expense 30 gives 150 and 120.
    double running[2] = {opening[0], opening[1]};
    Json rows = Json::array();
    for (const Json* entry : inPeriod) {
        const int c = str(*entry, "currency") == "SYP" ? 0 : 1;
        const bool isIncome = str(*entry, "type") == "income";
        const double amount = num(*entry, "amount");
        running[c] += isIncome ? amount : -amount;
        if ((currency != QLatin1String("all") && s(currency) != str(*entry, "currency")) ||
            (type != QLatin1String("all") && s(type) != str(*entry, "type")))
            continue;
        // A missing or unknown invoice falls back to VCH-<entry id>, the same reference
        // accountDelete writes into the deletion log.
        const Json* invoice = state.store.find(state.store.invoices, JsonRead::id(*entry, "invoice_id"));
        Json row =
            Json{{"type", isIncome ? "income" : "expense"},
                 {"date", at(*entry, "transaction_date")},
                 {"ref", invoice ? at(*invoice, "invoice_number")
                                 : Json(s(QStringLiteral("VCH-%1").arg(JsonRead::id(*entry, "id"))))},
                 {"title", at(*entry, "description").is_string() ? at(*entry, "description") : at(*entry, "title")},
                 {"currency", at(*entry, "currency")},
                 {"inflow", isIncome ? money(amount) : 0.0},
                 {"outflow", isIncome ? 0.0 : money(amount)},
                 {"balance", money(running[c])}};
        if (!str(*entry, "category").empty())
            row["notes"] = at(*entry, "category");
        rows.push_back(row);
    }
    // Closing is opening plus income minus expense per currency, regardless of the filters; with
    // the numbers above, 100 + 50 − 30 = 120 USD, matching the last row's balance.
    Json data = Json{{"statement_rows", rows},
                     {"hotel_name", at(state.store.hotel, "name")},
                     {"hotel_address", at(state.store.hotel, "address")},
                     {"hotel_phone", at(state.store.hotel, "phone")},
                     {"period_label", s(label)},
                     {"from", s(fromText)},
                     {"to", s(toText)},
                     {"currency", s(currency)},
                     {"opening_balance_syp", money(opening[0])},
                     {"opening_balance_usd", money(opening[1])},
                     {"income_syp", money(income[0])},
                     {"income_usd", money(income[1])},
                     {"expense_syp", money(expense[0])},
                     {"expense_usd", money(expense[1])},
                     {"closing_balance_syp", money(opening[0] + income[0] - expense[0])},
                     {"closing_balance_usd", money(opening[1] + income[1] - expense[1])}};
    return ok(Json{{"status", "success"}, {"data", data}});
}

} // namespace standin::finance
