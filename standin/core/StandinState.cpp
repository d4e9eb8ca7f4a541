/*
 * Helpers on the shared state that handlers use. page wraps a list in a one-page pagination
 * object. notify, issueInvoice and bookIncome each add a new record to the store's notifications,
 * invoices or entries, taking its id from store.nextId.
 */
#include "StandinState.h"

#include "HandlerSupport.h"

#include <algorithm>

namespace standin {

using JsonRead::at;
using JsonRead::qstr;

Json StandinState::page(Json items) const {
    const size_t total = items.size();
    // A page size of zero or less puts everything on one page. The floor of 1 keeps perPage
    // nonzero for the last_page division when the list is empty.
    const size_t perPage = m_pageSize > 0 ? static_cast<size_t>(m_pageSize) : std::max<size_t>(total, 1);
    Json first = std::move(items);
    if (first.size() > perPage)
        first.erase(first.begin() + static_cast<std::ptrdiff_t>(perPage), first.end());
    // Only the first page is ever returned. For example, 25 items with page size 10 give 10 items,
    // from 1, to 10, total 25 and last_page 3. An empty list gives null from and to, per_page 1
    // and last_page 1.
    const size_t shown = first.size();
    Json result = Json::object();
    result["current_page"] = 1;
    result["data"] = std::move(first); // assigned, not listed: an initializer list would copy it
    result["from"] = total ? Json(1) : Json();
    result["to"] = total ? Json(shown) : Json();
    result["per_page"] = perPage;
    result["total"] = total;
    result["last_page"] = std::max<size_t>(1, (total + perPage - 1) / perPage);
    return result;
}

void StandinState::notify(const std::string& type, const QString& title, const QString& message,
                          const std::string& icon, const std::string& link, const std::string& target) {
    const qint64 id = store.nextId(store.notifications);
    store.notifications[id] = Json{{"id", id},
                                   {"type", type},
                                   {"title", s(title)},
                                   {"message", s(message)},
                                   {"icon", icon},
                                   {"link", link.empty() ? Json() : Json(link)},
                                   {"target", target},
                                   {"read_by", Json::array()},
                                   {"created_at", s(nowText())}};
}

qint64 StandinState::issueInvoice(Json invoice) {
    const qint64 id = store.nextId(store.invoices);
    invoice["id"] = id;
    // The number is built from the current year and the id padded to four digits, so id 7 gives
    // "INV-<year>-0007". Ids above 9999 simply print longer.
    invoice["invoice_number"] =
        QStringLiteral("INV-%1-%2").arg(QDate::currentDate().year()).arg(id, 4, 10, QChar('0')).toStdString();
    // Keep "id" and "invoice_number" first, as every other invoice reads.
    Json ordered = Json{{"id", id}, {"invoice_number", invoice["invoice_number"]}};
    for (auto it = invoice.begin(); it != invoice.end(); ++it)
        if (it.key() != "id" && it.key() != "invoice_number")
            ordered[it.key()] = it.value();
    store.invoices[id] = ordered;
    return id;
}

// Books an income entry for the amount passed rather than the invoice total, so each payment gets
// its own entry. The currency and invoice id are copied from the invoice.
qint64 StandinState::bookIncome(const Json& invoice, double amount, const QString& roomNumber) {
    const qint64 id = store.nextId(store.entries);
    const QString text =
        roomNumber.isEmpty()
            ? QStringLiteral("سداد الفاتورة %1").arg(qstr(invoice, "invoice_number"))
            : QStringLiteral("سداد الفاتورة %1 - غرفة %2").arg(qstr(invoice, "invoice_number"), roomNumber);
    const std::string today = s(todayText());
    store.entries[id] = Json{
        {"id", id},
        {"type", "income"},
        {"amount", money(amount)},
        {"currency", at(invoice, "currency")},
        {"category", JsonRead::id(invoice, "booking_id") >= 0 ? "إيراد إقامة فندقية" : "إيراد خدمات إضافية وميني بار"},
        {"title", s(text)},
        {"description", s(text)},
        {"notes", nullptr},
        {"transaction_date", today},
        {"date", today},
        {"invoice_id", at(invoice, "id")},
        {"created_at", s(nowText())}};
    return id;
}

} // namespace standin
