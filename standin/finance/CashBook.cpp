// The cash book: receipts and payments, deletion with a reason.
#include "FinanceHandlers.h"

#include "HandlerSupport.h"

#include <algorithm>

namespace standin::finance {

using JsonRead::at;
using JsonRead::str;

namespace {

// Records of a table sorted newest first (by id).
template <typename F> Json newestFirst(const Table& table, F&& keep) {
    // Walks the table backwards by key, so with ids as keys the highest id comes first; keep
    // decides which records are copied into the result.
    Json items = Json::array();
    for (auto it = table.rbegin(); it != table.rend(); ++it)
        if (keep(it->second))
            items.push_back(it->second);
    return items;
}

} // namespace

Reply accountsList(StandinState& state, const Call&) {
    // Sorted newest day first; stable_sort keeps the higher-id-first order from newestFirst among
    // entries of the same day.
    Json items = newestFirst(state.store.entries, [](const Json&) { return true; });
    std::stable_sort(items.begin(), items.end(), [](const Json& a, const Json& b) {
        return str(a, "transaction_date") > str(b, "transaction_date");
    });
    return listReply(state.page(std::move(items)));
}

Reply accountCreate(StandinState& state, const Call& call) {
    const Json& body = call.body;
    // Checks run in a fixed order (amount, type, currency, description, date) and only the first
    // failing one is reported; no value from numberIn and any amount not above zero are both
    // refused.
    const auto amount = numberIn(body, "amount");
    const std::string type = str(body, "type");
    // Currency defaults to USD and, below, a blank date to today.
    const std::string currency = str(body, "currency").empty() ? "USD" : str(body, "currency");
    const QString description = trimmed(body, "description");
    const QString date = trimmed(body, "date").isEmpty() ? todayText() : trimmed(body, "date");
    if (!amount || *amount <= 0)
        return failure(422, QStringLiteral("المبلغ يجب أن يكون أكبر من صفر."));
    if (type != "income" && type != "expense")
        return failure(422, QStringLiteral("نوع القيد غير معروف."));
    if (!kCurrencies.count(currency))
        return failure(422, QStringLiteral("العملة غير معروفة."));
    if (description.isEmpty())
        return failure(422, QStringLiteral("بيان القيد مطلوب."));
    if (!isDay(date))
        return failure(422, QStringLiteral("تاريخ القيد غير صالح."));
    // A blank title takes the description.
    const QString title = trimmed(body, "title").isEmpty() ? description : trimmed(body, "title");
    const qint64 id = state.store.nextId(state.store.entries);
    // Both transaction_date and date get the same day, so the list's sort and the report's date
    // fallback read it alike; invoice_id stays null, as an entry booked by hand has no invoice.
    state.store.entries[id] = Json{{"id", id},
                                   {"type", type},
                                   {"amount", money(*amount)},
                                   {"currency", currency},
                                   {"category", s(trimmed(body, "category"))},
                                   {"title", s(title)},
                                   {"description", s(description)},
                                   {"notes", nullptr},
                                   {"transaction_date", s(date)},
                                   {"date", s(date)},
                                   {"invoice_id", nullptr},
                                   {"created_at", s(nowText())}};
    return success(type == "income" ? QStringLiteral("تم ترحيل سند القبض #%1 إلى الصندوق.").arg(id)
                                    : QStringLiteral("تم ترحيل سند الصرف #%1 من الصندوق.").arg(id),
                   Json{{"data", state.store.entries[id]}});
}

// Deletes a cash-book entry only when a reason is given, leaving a deletion-log record with who
// deleted it, when, and the entry as it was.
Reply accountDelete(StandinState& state, const Call& call) {
    const Json* entry = state.store.find(state.store.entries, call.ids[0]);
    if (!entry)
        return notFound();
    // An entry linked to an invoice can go only with that invoice; invoiceDelete removes such
    // entries together with it.
    if (JsonRead::id(*entry, "invoice_id") >= 0)
        return failure(422, QStringLiteral("هذا القيد مرتبط بفاتورة؛ احذف الفاتورة نفسها من تبويب الفواتير."));
    const QString reason = trimmed(call.body, "reason");
    if (reason.isEmpty())
        return failure(422, QStringLiteral("يجب توثيق سبب الحذف."));
    // The log copies the whole record as its snapshot before the erase below, which must come last
    // because entry points into the table.
    const qint64 logId = state.store.nextId(state.store.deletionLogs);
    state.store.deletionLogs[logId] = Json{{"id", logId},
                                           {"record_type", "account_entry"},
                                           {"reference_number", s(QStringLiteral("VCH-%1").arg(call.ids[0]))},
                                           {"guest_name", nullptr},
                                           {"room_number", nullptr},
                                           {"amount", at(*entry, "amount")},
                                           {"currency", at(*entry, "currency")},
                                           {"reason", s(reason)},
                                           {"user_id", (*call.user)["id"]},
                                           {"deleted_at", s(nowText())},
                                           {"snapshot", *entry}};
    state.store.entries.erase(call.ids[0]);
    return success(QStringLiteral("تم حذف القيد المالي #%1 وتوثيقه في سجل المحذوفات.").arg(call.ids[0]));
}

} // namespace standin::finance
