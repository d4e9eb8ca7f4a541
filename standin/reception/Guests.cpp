// The guests register and a guest's past stays.
#include "ReceptionHandlers.h"

#include "HandlerSupport.h"
#include "RecordViews.h"

#include <algorithm>

namespace standin::reception {

using JsonRead::at;
using JsonRead::num;
using JsonRead::qstr;
using JsonRead::str;

// Walks the register from its last key back, so higher guest ids come first. A guest is kept when
// q is empty or when any of name, phone, id_number, national_id or email contains it per
// containsFolded, and a whitespace-only q trims to empty and lists everyone.
Reply guestsList(StandinState& state, const Call& call) {
    const QString query = call.request->queryValue(QStringLiteral("q")).trimmed();
    RecordViews views(state.store);
    Json items = Json::array();
    for (auto it = state.store.guests.rbegin(); it != state.store.guests.rend(); ++it) {
        const Json& g = it->second;
        if (!query.isEmpty() && !containsFolded(str(g, "name"), query) && !containsFolded(str(g, "phone"), query) &&
            !containsFolded(str(g, "id_number"), query) && !containsFolded(str(g, "national_id"), query) &&
            !containsFolded(str(g, "email"), query))
            continue;
        items.push_back(views.guest(g));
    }
    // The filtered list goes through state.page before listReply wraps it, so any paging happens
    // after filtering.
    return listReply(state.page(std::move(items)));
}

Reply guestSave(StandinState& state, const Call& call) {
    const bool create = call.method == "POST"; // PUT changes an existing one
    // A PUT on an unknown id answers notFound before any field is checked.
    Json* existing = create ? nullptr : state.store.find(state.store.guests, call.ids[0]);
    if (!create && !existing)
        return notFound();
    static const std::set<std::string> idTypes = {"national_id", "passport", "residence", "driver_license"};
    const QString name = trimmed(call.body, "name");
    if (name.isEmpty())
        return failure(422, QStringLiteral("اسم النزيل مطلوب."));
    // A missing or empty id_type falls back to national_id, and any other value outside idTypes is
    // refused with 422.
    const std::string idType = str(call.body, "id_type").empty() ? "national_id" : str(call.body, "id_type");
    if (!idTypes.count(idType))
        return failure(422, QStringLiteral("نوع الوثيقة غير معروف."));
    const QString birth = trimmed(call.body, "birth_date");
    // birth_date is optional, but a non-empty one must pass isDay.
    if (!birth.isEmpty() && !isDay(birth))
        return failure(422, QStringLiteral("تاريخ الميلاد يجب أن يكون بالشكل YYYY-MM-DD."));
    const qint64 id = create ? state.store.nextId(state.store.guests) : call.ids[0];
    // An update starts from a copy of the stored record, so created_at and any keys not rewritten
    // below survive. Nothing touches the store until the write at the end, so an early failure
    // leaves it as it was.
    Json guest = existing ? *existing : Json{{"id", id}};
    // Blank or absent text becomes null instead of an empty string. Since every key in the list is
    // assigned, a PUT that leaves one out clears it.
    auto textOrNull = [&](const char* key) {
        const QString t = trimmed(call.body, key);
        return t.isEmpty() ? Json() : Json(s(t));
    };
    guest["name"] = s(name);
    for (const char* key :
         {"father_name", "phone", "nationality", "id_number", "national_id", "email", "address", "notes"})
        guest[key] = textOrNull(key);
    guest["id_type"] = idType;
    guest["birth_date"] = birth.isEmpty() ? Json() : Json(s(birth));
    if (create)
        guest["created_at"] = s(nowText());
    state.store.guests[id] = guest;
    return success(create ? QStringLiteral("تمت إضافة النزيل %1 إلى السجل.").arg(name)
                          : QStringLiteral("تم تحديث بيانات النزيل %1.").arg(name),
                   Json{{"data", guest}});
}

Reply guestDelete(StandinState& state, const Call& call) {
    const Json* guest = state.store.find(state.store.guests, call.ids[0]);
    if (!guest)
        return notFound();
    // Only pending, confirmed or checked_in bookings block deletion; checked_out and other
    // statuses do not.
    for (const auto& [id, booking] : state.store.bookings) {
        const std::string status = str(booking, "status");
        if (JsonRead::id(booking, "guest_id") == call.ids[0] &&
            (status == "pending" || status == "confirmed" || status == "checked_in"))
            return failure(422, QStringLiteral("لا يمكن حذف نزيل لديه حجز قائم."));
    }
    // The name is copied before erase, which invalidates the guest pointer.
    const QString name = qstr(*guest, "name");
    state.store.guests.erase(call.ids[0]);
    return success(QStringLiteral("تم حذف النزيل %1 من السجل.").arg(name));
}

Reply guestStays(StandinState& state, const Call& call) {
    const Json* guest = state.store.find(state.store.guests, call.ids[0]);
    if (!guest)
        return notFound();
    RecordViews views(state.store);
    Json stays = Json::array();
    for (auto it = state.store.bookings.rbegin(); it != state.store.bookings.rend(); ++it) {
        const Json& b = it->second;
        const std::string status = str(b, "status");
        // Only stays actually begun or finished count, so pending, confirmed and other bookings
        // are left out.
        if (JsonRead::id(b, "guest_id") != call.ids[0] || (status != "checked_in" && status != "checked_out"))
            continue;
        const Json flat = views.bookingFlat(b);
        const QDate in = QDate::fromString(qstr(b, "check_in"), QStringLiteral("yyyy-MM-dd"));
        const QDate out = QDate::fromString(qstr(b, "check_out"), QStringLiteral("yyyy-MM-dd"));
        // Nights never drop below 1. A same-day stay, or dates that fail to parse and give daysTo
        // 0, count as one night, which keeps the nightly_rate division away from zero. For
        // example, a check-out three days after check-in with total_price 300 gives 3 nights at
        // 100.
        const qint64 nights = std::max<qint64>(1, in.daysTo(out));
        double invoiceTotal = 0, paid = 0;
        bool allPaid = true;
        // Invoices of 100 paid and 50 unpaid give invoice_total 150, actual_paid 100 and allPaid
        // false.
        for (qint64 invoiceId : views.invoicesOf(it->first)) {
            const Json& inv = state.store.invoices.at(invoiceId);
            invoiceTotal += num(inv, "total");
            if (str(inv, "status") == "paid")
                paid += num(inv, "total");
            else
                allPaid = false;
        }
        // is_paid also needs at least one invoice, so a stay with none reports false even though
        // allPaid stayed true.
        stays.push_back(Json{{"booking_id", it->first},
                             {"room_number", flat["room_number"]},
                             {"room_type", flat["room_type"]},
                             {"check_in", at(b, "check_in")},
                             {"check_out", at(b, "check_out")},
                             {"nights", nights},
                             {"currency", at(b, "currency")},
                             {"nightly_rate", money(num(b, "total_price") / nights)},
                             {"invoice_total", money(invoiceTotal)},
                             {"actual_paid", money(paid)},
                             {"is_paid", allPaid && !views.invoicesOf(it->first).empty()},
                             {"status", status}});
    }
    return ok(Json{{"status", "success"}, {"guest", views.guest(*guest)}, {"stays", stays}});
}

} // namespace standin::reception
