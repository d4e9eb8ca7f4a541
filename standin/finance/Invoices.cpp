// Invoices: the list, a new invoice, payment and deletion with a reason.
#include "FinanceHandlers.h"

#include "HandlerSupport.h"
#include "RecordViews.h"

namespace standin::finance {

using JsonRead::at;
using JsonRead::num;
using JsonRead::qstr;
using JsonRead::str;

// Walks invoices from the highest id down and drops those not matching status (anything other than
// paid counts as unpaid; empty or all keeps every one). It then builds each view and matches q
// against its invoice number, guest name and room number, which come from the view rather than the
// stored invoice.
Reply invoicesList(StandinState& state, const Call& call) {
    const QString status = call.request->queryValue(QStringLiteral("status"));
    const QString query = call.request->queryValue(QStringLiteral("q")).trimmed();
    if (!status.isEmpty() && status != QLatin1String("all") && status != QLatin1String("paid") &&
        status != QLatin1String("unpaid"))
        return failure(422, QStringLiteral("حالة الفاتورة غير معروفة."));
    RecordViews views(state.store);
    Json items = Json::array();
    for (auto it = state.store.invoices.rbegin(); it != state.store.invoices.rend(); ++it) {
        const bool paid = str(it->second, "status") == "paid";
        if ((status == QLatin1String("paid") && !paid) || (status == QLatin1String("unpaid") && paid))
            continue;
        Json view = views.invoice(it->second, true);
        if (!query.isEmpty() && !containsFolded(str(view, "invoice_number"), query) &&
            !containsFolded(str(view, "guest_name"), query) && !containsFolded(str(view, "room_number"), query))
            continue;
        items.push_back(std::move(view));
    }
    return listReply(state.page(std::move(items)));
}

Reply invoiceCreate(StandinState& state, const Call& call) {
    const Json& body = call.body;
    // A null room_id means no room; a non-integer value or an id that is not in rooms is refused.
    const Json roomValue = at(body, "room_id");
    const Json* room = nullptr;
    if (!roomValue.is_null()) {
        room = roomValue.is_number_integer() ? state.store.find(state.store.rooms, roomValue.get<qint64>()) : nullptr;
        if (!room)
            return failure(422, QStringLiteral("الغرفة المختارة غير موجودة."));
    }
    const auto amount = numberIn(body, "amount");
    // An absent service_amount counts as 0; one that is present but gives no number from numberIn
    // becomes -1, so the non-negative check below refuses it.
    const double services = body.contains("service_amount") ? numberIn(body, "service_amount").value_or(-1) : 0;
    if (!amount || *amount < 0 || services < 0)
        return failure(422, QStringLiteral("المبالغ يجب أن تكون أرقاماً غير سالبة."));
    // Either part may be zero but not both: amount 0 with services 15 makes an invoice of 15,
    // while amount 0 with services 0 is refused.
    if (*amount + services <= 0)
        return failure(422, QStringLiteral("لا يمكن إصدار فاتورة بقيمة صفر."));
    const std::string currency = str(body, "currency").empty() ? "USD" : str(body, "currency");
    if (!kCurrencies.count(currency))
        return failure(422, QStringLiteral("العملة غير معروفة."));
    // Status defaults to unpaid; an invoice can be created already paid.
    const std::string status = str(body, "status").empty() ? "unpaid" : str(body, "status");
    if (status != "paid" && status != "unpaid")
        return failure(422, QStringLiteral("حالة السداد غير معروفة."));
    // A room with a guest in it: the invoice belongs to that stay.
    Json bookingId = nullptr, guestId = nullptr;
    // Only a checked-in stay ties the invoice to its booking and guest; an active booking in any
    // other status leaves both null.
    if (room) {
        RecordViews views(state.store);
        const Json* stay = views.activeBooking(JsonRead::id(*room, "id"));
        if (stay && str(*stay, "status") == "checked_in") {
            bookingId = at(*stay, "id");
            guestId = at(*stay, "guest_id");
        }
    }
    const std::string now = s(nowText());
    // issueInvoice gives the id and number; tax is always 0, so total is amount plus services, and
    // paid_at and payment_method are filled only for a paid invoice.
    const qint64 id = state.issueInvoice(Json{{"booking_id", bookingId},
                                              {"room_id", room ? at(*room, "id") : Json()},
                                              {"guest_id", guestId},
                                              {"amount", money(*amount)},
                                              {"service_amount", money(services)},
                                              {"service_description", s(trimmed(body, "service_description"))},
                                              {"tax", 0.0},
                                              {"total", money(*amount + services)},
                                              {"currency", currency},
                                              {"status", status},
                                              {"paid_at", status == "paid" ? Json(now) : Json()},
                                              {"payment_method", status == "paid" ? Json("cash") : Json()},
                                              {"created_at", now}});
    // A paid invoice books its whole total as income at once, passing the stored record so the
    // cash entry links to it; without a room the room number is empty.
    if (status == "paid")
        state.bookIncome(state.store.invoices.at(id), *amount + services,
                         room ? qstr(*room, "room_number") : QString());
    // The reply's view is built from the stored record, after the income is booked.
    RecordViews views(state.store);
    const Json invoice = views.invoice(state.store.invoices.at(id), true);
    return success(QStringLiteral("تم إصدار الفاتورة %1 بنجاح.").arg(qstr(invoice, "invoice_number")),
                   Json{{"invoice", invoice}});
}

// Pays an unpaid invoice in cash: marks it paid, books its total as cash-book income and notifies
// the accountant; a second payment is refused with 422, so it books nothing twice.
Reply invoicePay(StandinState& state, const Call& call) {
    Json* invoice = state.store.find(state.store.invoices, call.ids[0]);
    if (!invoice)
        return notFound();
    if (str(*invoice, "status") == "paid")
        return failure(422, QStringLiteral("الفاتورة %1 مسددة مسبقاً.").arg(qstr(*invoice, "invoice_number")));
    (*invoice)["status"] = "paid";
    (*invoice)["paid_at"] = s(nowText());
    (*invoice)["payment_method"] = "cash";
    // The view is built after the status change, and its room_number is what the income entry
    // records.
    RecordViews views(state.store);
    const Json view = views.invoice(*invoice, true);
    state.bookIncome(*invoice, num(*invoice, "total"), qstr(view, "room_number"));
    state.notify("invoice_paid", QStringLiteral("سداد فاتورة"),
                 QStringLiteral("تم سداد الفاتورة %1.").arg(qstr(*invoice, "invoice_number")), "💵", "/invoices",
                 "accountant");
    return success(
        QStringLiteral("تم سداد الفاتورة %1 وترحيل الإيراد إلى الصندوق.").arg(qstr(*invoice, "invoice_number")),
        Json{{"invoice", view}});
}

Reply invoiceDelete(StandinState& state, const Call& call) {
    // The steps run in order: snapshot, remove linked income, log, then erase the invoice last,
    // since invoice points into the table and is read until then.
    const Json* invoice = state.store.find(state.store.invoices, call.ids[0]);
    if (!invoice)
        return notFound();
    const QString reason = trimmed(call.body, "reason");
    if (reason.isEmpty())
        return failure(422, QStringLiteral("يجب توثيق سبب الحذف."));
    RecordViews views(state.store);
    Json snapshot = views.invoice(*invoice, true);
    // The cash-book income of a paid invoice goes with it, archived in the same snapshot.
    Json linked = Json::array();
    for (auto it = state.store.entries.begin(); it != state.store.entries.end();) {
        // erase returns the next position, so the loop advances only in the else branch and skips
        // nothing.
        if (JsonRead::id(it->second, "invoice_id") == call.ids[0]) {
            linked.push_back(it->second);
            it = state.store.entries.erase(it);
        } else {
            ++it;
        }
    }
    // The key appears only when something was removed, so a snapshot without linked income has no
    // such key.
    if (!linked.empty())
        snapshot["linked_account_entries"] = linked;
    const qint64 logId = state.store.nextId(state.store.deletionLogs);
    // Guest name and room number come from the view, since the stored invoice holds guest_id and
    // room_id rather than names.
    state.store.deletionLogs[logId] = Json{{"id", logId},
                                           {"record_type", "invoice"},
                                           {"reference_number", at(*invoice, "invoice_number")},
                                           {"guest_name", snapshot["guest_name"]},
                                           {"room_number", snapshot["room_number"]},
                                           {"amount", at(*invoice, "total")},
                                           {"currency", at(*invoice, "currency")},
                                           {"reason", s(reason)},
                                           {"user_id", (*call.user)["id"]},
                                           {"deleted_at", s(nowText())},
                                           {"snapshot", snapshot}};
    // The number is copied out before the erase, which would leave invoice dangling.
    const QString number = qstr(*invoice, "invoice_number");
    state.store.invoices.erase(call.ids[0]);
    return success(QStringLiteral("تم حذف الفاتورة %1 وتوثيقها في سجل المحذوفات.").arg(number));
}

} // namespace standin::finance
