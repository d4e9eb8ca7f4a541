// Bookings: the list, the create and edit dialogs, check-in, check-out and cancelling; the room follows its bookings.
#include "ReceptionHandlers.h"

#include "HandlerSupport.h"
#include "RecordViews.h"

namespace standin::reception {

using JsonRead::at;
using JsonRead::flag;
using JsonRead::num;
using JsonRead::qstr;
using JsonRead::str;

namespace {

// The full set of booking states. The list filter, edits and status changes all validate against
// it.
const std::set<std::string> kBookingStatuses = {"pending", "confirmed", "checked_in", "checked_out", "cancelled"};

// Reports whether another confirmed or checked_in booking holds the room during [from, to).
// Pending, cancelled and checked-out bookings never block. Dates are compared as text, which
// orders correctly for the yyyy-MM-dd form that isDay checks. Creation passes -1 as
// exceptBookingId; edits pass their own id so a booking never clashes with itself.
bool roomHeldBetween(const StandinState& state, qint64 roomId, const QString& from, const QString& to,
                     qint64 exceptBookingId) {
    for (const auto& [id, booking] : state.store.bookings) {
        if (id == exceptBookingId || JsonRead::id(booking, "room_id") != roomId)
            continue;
        const std::string status = str(booking, "status");
        if (status != "confirmed" && status != "checked_in")
            continue;
        // Two stays overlap when each starts before the other ends. Because both comparisons are
        // strict, a guest may arrive on the same day the previous guest leaves.
        if (qstr(booking, "check_in") < to && from < qstr(booking, "check_out"))
            return true;
    }
    return false;
}

// Recomputes a booked or occupied room from the other bookings: any checked_in one keeps it
// occupied, otherwise any confirmed one keeps it booked, otherwise it becomes available. Dates
// play no part, so a confirmed booking far ahead still keeps the room booked. Missing rooms, and
// rooms in maintenance or cleaning, are left alone.
void releaseRoom(StandinState& state, qint64 roomId, qint64 exceptBookingId) {
    Json* room = state.store.find(state.store.rooms, roomId);
    if (!room)
        return;
    const std::string status = str(*room, "status");
    if (status != "booked" && status != "occupied")
        return;
    bool occupiedByOther = false;
    bool bookedByOther = false;
    for (const auto& [id, booking] : state.store.bookings) {
        if (id == exceptBookingId || JsonRead::id(booking, "room_id") != roomId)
            continue;
        occupiedByOther = occupiedByOther || str(booking, "status") == "checked_in";
        bookedByOther = bookedByOther || str(booking, "status") == "confirmed";
    }
    (*room)["status"] = occupiedByOther ? "occupied" : bookedByOther ? "booked" : "available";
}

// Moves a booking to a status and the room with it: a stay occupies the room, a confirmed
// arrival books it, a departure sends it to cleaning and a cancellation frees it.
void moveBooking(StandinState& state, Json& booking, const std::string& status) {
    // The booking's status is written before the early return, so the record takes the new status
    // even when its room is missing or the status is unchanged.
    const std::string before = str(booking, "status");
    booking["status"] = status;
    const qint64 bookingId = JsonRead::id(booking, "id");
    const qint64 roomId = JsonRead::id(booking, "room_id");
    Json* room = state.store.find(state.store.rooms, roomId);
    // An unchanged status leaves the room alone, so repeating a status does not re-flag cleaning
    // or recompute the room.
    if (!room || before == status)
        return;
    // Check-in forces the room to occupied and clears needs_cleaning, whatever the room's status
    // was.
    if (status == "checked_in") {
        (*room)["status"] = "occupied";
        (*room)["needs_cleaning"] = false;
    } else if (status == "confirmed") {
        // Confirming books the room only when it is available; a room in cleaning or maintenance
        // keeps that status.
        if (str(*room, "status") == "available")
            (*room)["status"] = "booked";
    } else if (status == "checked_out") {
        // The room is recomputed without this booking. If it comes out available, it goes to
        // cleaning instead. needs_cleaning is set even when another booking keeps the room booked
        // or occupied.
        releaseRoom(state, roomId, bookingId);
        if (str(*room, "status") == "available")
            (*room)["status"] = "cleaning";
        (*room)["needs_cleaning"] = true;
    } else {
        // Pending and cancelled both land here: the room is recomputed as if this booking no
        // longer held it.
        releaseRoom(state, roomId, bookingId);
    }
}

// Reuses the first guest, in map order, whose id_number or national_id equals the given ID, or
// whose phone and name both match exactly. An empty ID or phone never matches. Otherwise a new
// guest is created with id_type "national_id".
qint64 findOrCreateGuest(StandinState& state, const QString& name, const QString& father, const QString& phone,
                         const QString& nationality, const QString& nationalId) {
    for (const auto& [id, guest] : state.store.guests) {
        const bool sameId = !nationalId.isEmpty() &&
                            (qstr(guest, "id_number") == nationalId || qstr(guest, "national_id") == nationalId);
        const bool samePhone = !phone.isEmpty() && qstr(guest, "phone") == phone && qstr(guest, "name") == name;
        if (sameId || samePhone)
            return id;
    }
    const qint64 id = state.store.nextId(state.store.guests);
    // Blank inputs are stored as JSON null rather than empty strings.
    auto textOrNull = [](const QString& t) { return t.isEmpty() ? Json() : Json(t.toStdString()); };
    state.store.guests[id] = Json{{"id", id},
                                  {"name", s(name)},
                                  {"father_name", textOrNull(father)},
                                  {"nationality", textOrNull(nationality)},
                                  {"phone", textOrNull(phone)},
                                  {"email", nullptr},
                                  {"id_type", "national_id"},
                                  {"id_number", textOrNull(nationalId)},
                                  {"national_id", textOrNull(nationalId)},
                                  {"birth_date", nullptr},
                                  {"address", nullptr},
                                  {"notes", nullptr},
                                  {"created_at", s(nowText())}};
    return id;
}

} // namespace

// An unknown filter is rejected with 422 rather than returning an empty list. An empty filter or
// "all" lists every booking, from the highest key down.
Reply bookingsList(StandinState& state, const Call& call) {
    const QString filter = call.request->queryValue(QStringLiteral("status"));
    if (!filter.isEmpty() && filter != QLatin1String("all") && !kBookingStatuses.count(s(filter)))
        return failure(422, QStringLiteral("حالة الحجز غير معروفة."));
    RecordViews views(state.store);
    Json items = Json::array();
    for (auto it = state.store.bookings.rbegin(); it != state.store.bookings.rend(); ++it)
        if (filter.isEmpty() || filter == QLatin1String("all") || qstr(it->second, "status") == filter)
            items.push_back(views.bookingFull(it->second));
    return listReply(state.page(std::move(items)));
}

// Currency defaults to USD and status to confirmed. Every check runs before any store write, so a
// rejected request creates neither a guest nor a booking.
Reply bookingCreate(StandinState& state, const Call& call) {
    const Json& body = call.body;
    const qint64 roomId = JsonRead::id(body, "room_id");
    Json* room = state.store.find(state.store.rooms, roomId);
    const QString name = trimmed(body, "guest_name");
    const QString checkIn = trimmed(body, "check_in");
    const QString checkOut = trimmed(body, "check_out");
    const std::string currency = str(body, "currency").empty() ? "USD" : str(body, "currency");
    const std::string status = str(body, "status").empty() ? "confirmed" : str(body, "status");
    if (!room)
        return failure(422, QStringLiteral("يرجى اختيار غرفة موجودة."));
    if (name.isEmpty())
        return failure(422, QStringLiteral("اسم النزيل مطلوب."));
    // Both dates must pass isDay, and check-out must come strictly after check-in, so a same-day
    // stay fails.
    if (!isDay(checkIn) || !isDay(checkOut) || checkOut <= checkIn)
        return failure(422, QStringLiteral("تاريخ المغادرة يجب أن يكون بعد تاريخ الوصول."));
    if (!kCurrencies.count(currency))
        return failure(422, QStringLiteral("العملة غير معروفة."));
    // A new booking can only start as pending, confirmed or checked_in.
    if (status != "checked_in" && status != "confirmed" && status != "pending")
        return failure(422, QStringLiteral("حالة الحجز الجديد غير صالحة."));
    const std::string roomStatus = str(*room, "status");
    // Immediate check-in refuses a room that is occupied, in maintenance or cleaning, or flagged
    // needs_cleaning. A "booked" room passes this check and is left to the overlap test.
    if (status == "checked_in" && (roomStatus == "occupied" || roomStatus == "maintenance" ||
                                   roomStatus == "cleaning" || flag(*room, "needs_cleaning")))
        return failure(422, QStringLiteral("الغرفة %1 غير جاهزة للتسكين حالياً.").arg(qstr(*room, "room_number")));
    // Pending bookings skip the overlap test, so any number of pending requests may share the same
    // dates.
    if (status != "pending" && roomHeldBetween(state, roomId, checkIn, checkOut, -1))
        return failure(422, QStringLiteral("الغرفة %1 محجوزة في هذه الفترة.").arg(qstr(*room, "room_number")));

    const QDate in = QDate::fromString(checkIn, QStringLiteral("yyyy-MM-dd"));
    const QDate out = QDate::fromString(checkOut, QStringLiteral("yyyy-MM-dd"));
    // Uses price_usd for USD and price_syp for every other currency. For example, a rate of 50
    // over three nights gives 150.
    const double rate = num(*room, currency == "USD" ? "price_usd" : "price_syp");
    // The total the desk showed wins; without one, the rate times the nights.
    Json total = Json(rate * static_cast<double>(in.daysTo(out)));
    // A non-negative total_price overrides the computed total. A JSON number is kept as sent; any
    // other form is stored as the parsed value. A negative or unreadable total is ignored here,
    // whereas bookingUpdate rejects it.
    if (const auto sent = numberIn(body, "total_price"); sent && *sent >= 0)
        total = at(body, "total_price").is_number() ? at(body, "total_price") : Json(*sent);
    const qint64 guestId =
        findOrCreateGuest(state, name, trimmed(body, "guest_father_name"), trimmed(body, "guest_phone"),
                          trimmed(body, "guest_nationality"), trimmed(body, "guest_national_id"));
    const qint64 id = state.store.nextId(state.store.bookings);
    const QString phone = trimmed(body, "guest_phone");
    // The record starts as pending so that moveBooking sees a change and applies the room effect
    // for confirmed or checked_in. A pending booking leaves the room untouched.
    Json booking = Json{{"id", id},
                        {"room_id", roomId},
                        {"guest_id", guestId},
                        {"guest_name", s(name)},
                        {"guest_phone", phone.isEmpty() ? Json() : Json(s(phone))},
                        {"check_in", s(checkIn)},
                        {"check_out", s(checkOut)},
                        {"total_price", total},
                        {"currency", currency},
                        {"status", "pending"},
                        {"notes", nullptr},
                        {"created_at", s(nowText())}};
    moveBooking(state, booking, status);
    // The booking is stored only after moveBooking, so the room change is based on the other
    // bookings already in the store.
    state.store.bookings[id] = booking;
    const QString number = qstr(*room, "room_number");
    state.notify("booking_created", QStringLiteral("حجز جديد"),
                 QStringLiteral("حجز جديد للنزيل %1 في الغرفة %2.").arg(name, number), "🏨", "/bookings", "staff");
    RecordViews views(state.store);
    return success(status == "checked_in"
                       ? QStringLiteral("تم إنشاء الحجز وتسكين النزيل في الغرفة %1 بنجاح.").arg(number)
                       : QStringLiteral("تم تسجيل الحجز المسبق للغرفة %1 بنجاح.").arg(number),
                   Json{{"data", views.bookingFull(state.store.bookings[id])}});
}

// Edits a copy; every validation failure returns before anything is written back, so the stored
// booking and its room stay as they were. Fields the body omits keep their values, and the dates
// are re-checked even when they were not sent.
Reply bookingUpdate(StandinState& state, const Call& call) {
    Json* existing = state.store.find(state.store.bookings, call.ids[0]);
    if (!existing)
        return notFound();
    Json booking = *existing;
    const Json& body = call.body;
    const QString checkIn = body.contains("check_in") ? trimmed(body, "check_in") : qstr(booking, "check_in");
    const QString checkOut = body.contains("check_out") ? trimmed(body, "check_out") : qstr(booking, "check_out");
    if (!isDay(checkIn) || !isDay(checkOut) || checkOut <= checkIn)
        return failure(422, QStringLiteral("تاريخ المغادرة يجب أن يكون بعد تاريخ الوصول."));
    booking["check_in"] = s(checkIn);
    booking["check_out"] = s(checkOut);
    if (body.contains("guest_name")) {
        const QString name = trimmed(body, "guest_name");
        if (name.isEmpty())
            return failure(422, QStringLiteral("اسم النزيل مطلوب."));
        booking["guest_name"] = s(name);
    }
    // A blank guest_phone is stored as an empty string, not as the null that bookingCreate writes.
    if (body.contains("guest_phone"))
        booking["guest_phone"] = s(trimmed(body, "guest_phone"));
    if (body.contains("currency")) {
        if (!kCurrencies.count(str(body, "currency")))
            return failure(422, QStringLiteral("العملة غير معروفة."));
        booking["currency"] = str(body, "currency");
    }
    if (body.contains("total_price")) {
        const auto price = numberIn(body, "total_price");
        if (!price || *price < 0)
            return failure(422, QStringLiteral("المبلغ الإجمالي يجب أن يكون رقماً غير سالب."));
        booking["total_price"] = at(body, "total_price").is_number() ? at(body, "total_price") : Json(*price);
    }
    if (body.contains("notes")) {
        const QString notes = trimmed(body, "notes");
        booking["notes"] = notes.isEmpty() ? Json() : Json(s(notes));
    }
    // The status keeps its stored value unless the body sends one of the known statuses.
    std::string status = str(booking, "status");
    if (body.contains("status")) {
        status = str(body, "status");
        if (!kBookingStatuses.count(status))
            return failure(422, QStringLiteral("حالة الحجز غير معروفة."));
    }
    // The overlap test uses the possibly new dates and excludes this booking, so moving a stay
    // onto another guest's dates fails.
    if ((status == "confirmed" || status == "checked_in") &&
        roomHeldBetween(state, JsonRead::id(booking, "room_id"), checkIn, checkOut, call.ids[0]))
        return failure(422, QStringLiteral("الغرفة محجوزة لنزيل آخر في هذه الفترة."));
    // moveBooking changes the room directly in the store but changes only the copy of the booking,
    // which is then written back.
    moveBooking(state, booking, status);
    state.store.bookings[call.ids[0]] = booking;
    RecordViews views(state.store);
    return success(QStringLiteral("تم تحديث بيانات الحجز #%1 بنجاح.").arg(call.ids[0]),
                   Json{{"data", views.bookingFull(booking)}});
}

// Checked-out and cancelled bookings are final here. Setting checked_out through this route only
// moves the booking and room through moveBooking; unlike bookingCheckOut, it issues no invoice.
Reply bookingStatus(StandinState& state, const Call& call) {
    Json* booking = state.store.find(state.store.bookings, call.ids[0]);
    if (!booking)
        return notFound();
    const std::string status = str(call.body, "status");
    if (!kBookingStatuses.count(status))
        return failure(422, QStringLiteral("حالة الحجز غير معروفة."));
    const std::string before = str(*booking, "status");
    if (before == "checked_out" || before == "cancelled")
        return failure(422, QStringLiteral("لا يمكن تغيير حالة حجز منتهٍ أو ملغى."));
    if ((status == "confirmed" || status == "checked_in") &&
        roomHeldBetween(state, JsonRead::id(*booking, "room_id"), qstr(*booking, "check_in"),
                        qstr(*booking, "check_out"), call.ids[0]))
        return failure(422, QStringLiteral("الغرفة محجوزة لنزيل آخر في هذه الفترة."));
    moveBooking(state, *booking, status);
    return success(status == "confirmed" ? QStringLiteral("تم تأكيد الحجز #%1 بنجاح.").arg(call.ids[0])
                                         : QStringLiteral("تم تحديث حالة الحجز #%1.").arg(call.ids[0]));
}

Reply bookingCheckIn(StandinState& state, const Call& call) {
    Json* booking = state.store.find(state.store.bookings, call.ids[0]);
    if (!booking)
        return notFound();
    // Only confirmed or pending bookings may check in. The room must exist, must not be in
    // maintenance or cleaning or flagged needs_cleaning, and must have no other checked_in
    // booking. A "booked" room is allowed.
    const std::string status = str(*booking, "status");
    if (status != "confirmed" && status != "pending")
        return failure(422, QStringLiteral("لا يمكن تسجيل دخول هذا الحجز في حالته الحالية."));
    Json* room = state.store.find(state.store.rooms, JsonRead::id(*booking, "room_id"));
    if (!room)
        return failure(422, QStringLiteral("غرفة الحجز غير موجودة."));
    const std::string roomStatus = str(*room, "status");
    if (roomStatus == "maintenance" || roomStatus == "cleaning" || flag(*room, "needs_cleaning"))
        return failure(422,
                       QStringLiteral("الغرفة %1 غير جاهزة بعد (تنظيف أو صيانة).").arg(qstr(*room, "room_number")));
    for (const auto& [id, other] : state.store.bookings)
        if (id != call.ids[0] && JsonRead::id(other, "room_id") == JsonRead::id(*room, "id") &&
            str(other, "status") == "checked_in")
            return failure(422, QStringLiteral("الغرفة %1 مشغولة بنزيل آخر.").arg(qstr(*room, "room_number")));
    moveBooking(state, *booking, "checked_in");
    state.notify("check_in", QStringLiteral("تسجيل دخول نزيل"),
                 QStringLiteral("تم تسكين النزيل %1 في الغرفة %2.")
                     .arg(qstr(*booking, "guest_name"), qstr(*room, "room_number")),
                 "🛎️", "/room-rack", "staff");
    return success(QStringLiteral("تم تسجيل دخول النزيل %1 إلى الغرفة %2 بنجاح.")
                       .arg(qstr(*booking, "guest_name"), qstr(*room, "room_number")));
}

// Only a booking that is currently checked_in can check out. The payment method defaults to cash
// and must be cash, card or bank.
Reply bookingCheckOut(StandinState& state, const Call& call) {
    Json* booking = state.store.find(state.store.bookings, call.ids[0]);
    if (!booking)
        return notFound();
    if (str(*booking, "status") != "checked_in")
        return failure(422, QStringLiteral("لا يمكن تسجيل مغادرة حجز غير مقيم حالياً."));
    static const std::set<std::string> methods = {"cash", "card", "bank"};
    const std::string method = str(call.body, "payment_method").empty() ? "cash" : str(call.body, "payment_method");
    if (!methods.count(method))
        return failure(422, QStringLiteral("طريقة الدفع غير معروفة."));
    // A missing service_amount means 0. A present but unreadable one becomes -1 and is rejected.
    const double services =
        call.body.contains("service_amount") ? numberIn(call.body, "service_amount").value_or(-1) : 0;
    if (services < 0)
        return failure(422, QStringLiteral("مبلغ الخدمات الإضافية يجب أن يكون رقماً غير سالب."));
    const QString description = trimmed(call.body, "service_description");
    const Json* room = state.store.find(state.store.rooms, JsonRead::id(*booking, "room_id"));
    const QString roomNumber = room ? qstr(*room, "room_number") : QString();

    // Picks the last unpaid invoice in invoicesOf order, otherwise the last invoice, otherwise
    // none. For example, invoices [7 paid, 9 unpaid] pick 9, while [7 paid, 8 paid] pick 8.
    RecordViews lookup(state.store);
    qint64 invoiceId = -1;
    for (qint64 candidate : lookup.invoicesOf(call.ids[0]))
        if (str(state.store.invoices.at(candidate), "status") != "paid")
            invoiceId = candidate;
    if (invoiceId < 0 && !lookup.invoicesOf(call.ids[0]).empty())
        invoiceId = lookup.invoicesOf(call.ids[0]).back();
    const std::string now = s(nowText());
    double paidNow = 0;
    // With no invoice yet, one is issued already paid: the booking total plus services, with zero
    // tax. The whole sum counts as paid now.
    if (invoiceId < 0) {
        const double amount = num(*booking, "total_price");
        invoiceId = state.issueInvoice(Json{{"booking_id", call.ids[0]},
                                            {"room_id", at(*booking, "room_id")},
                                            {"guest_id", at(*booking, "guest_id")},
                                            {"amount", money(amount)},
                                            {"service_amount", money(services)},
                                            {"service_description", s(description)},
                                            {"tax", 0.0},
                                            {"total", money(amount + services)},
                                            {"currency", at(*booking, "currency")},
                                            {"status", "paid"},
                                            {"paid_at", now},
                                            {"payment_method", method},
                                            {"created_at", now}});
        paidNow = amount + services;
    } else {
        // An existing invoice gains the service amount in both service_amount and total. A new
        // description is appended after an Arabic comma.
        Json& invoice = state.store.invoices.at(invoiceId);
        const bool wasPaid = str(invoice, "status") == "paid";
        invoice["service_amount"] = money(num(invoice, "service_amount") + services);
        if (!description.isEmpty()) {
            const QString before = qstr(invoice, "service_description");
            invoice["service_description"] =
                s(before.isEmpty() ? description : before + QStringLiteral("، ") + description);
        }
        invoice["total"] = money(num(invoice, "total") + services);
        // For an already-paid invoice, only the new services count as new income; otherwise the
        // whole updated total does. For example, an unpaid 200 plus 30 of services yields 230,
        // while a paid 200 plus 30 yields 30. An earlier payment keeps its paid_at and
        // payment_method.
        paidNow = wasPaid ? services : num(invoice, "total");
        invoice["status"] = "paid";
        if (!wasPaid) {
            invoice["paid_at"] = now;
            invoice["payment_method"] = method;
        }
    }
    // Income is booked only when positive, so a paid invoice with no new services adds nothing.
    if (paidNow > 0)
        state.bookIncome(state.store.invoices.at(invoiceId), paidNow, roomNumber);
    // The booking moves to checked_out only after the invoice is settled, which sends the room to
    // cleaning unless another booking still holds it.
    moveBooking(state, *booking, "checked_out");
    state.notify(
        "check_out", QStringLiteral("مغادرة نزيل"),
        QStringLiteral("غادر النزيل %1 الغرفة %2 وأُرسلت الغرفة للتنظيف.").arg(qstr(*booking, "guest_name"), roomNumber),
        "🧳", "/room-rack", "staff");
    RecordViews views(state.store);
    // The invoice view is built after bookIncome, so it reflects the final stored invoice.
    const Json invoice = views.invoice(state.store.invoices.at(invoiceId), true);
    return success(QStringLiteral("تم تسجيل المغادرة وسداد الفاتورة %1 وإرسال الغرفة %2 للتنظيف.")
                       .arg(qstr(invoice, "invoice_number"), roomNumber),
                   Json{{"invoice", invoice}, {"data", views.bookingFull(*booking)}});
}

// Pending, confirmed and checked_in bookings can be cancelled. The room is then recomputed from
// the remaining bookings.
Reply bookingCancel(StandinState& state, const Call& call) {
    Json* booking = state.store.find(state.store.bookings, call.ids[0]);
    if (!booking)
        return notFound();
    const std::string status = str(*booking, "status");
    if (status == "cancelled" || status == "checked_out")
        return failure(422, QStringLiteral("لا يمكن إلغاء حجز منتهٍ أو ملغى مسبقاً."));
    moveBooking(state, *booking, "cancelled");
    return success(QStringLiteral("تم إلغاء الحجز #%1 وإرجاع الغرفة لحالة المتاحة.").arg(call.ids[0]));
}

} // namespace standin::reception
