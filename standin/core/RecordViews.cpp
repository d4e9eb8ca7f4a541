/*
 * Turns stored hotel records into the JSON objects that requests return: each method reads one
 * record from the HotelStore tables, follows its ids to the linked room, room type, guest, booking
 * or invoices, and builds a new object with a fixed set of keys, where a missing link or key gives
 * null. Booking and invoice views call each other: a room embeds its active booking, a booking
 * embeds its invoices, and an invoice can embed its booking without invoices, so the nesting stops
 * after one round. Two lookup indexes are built on first use and then kept; this file never clears
 * them, so they reflect the bookings and invoices as they were at that first call.
 */
#include "RecordViews.h"

#include "JsonRead.h"

using JsonRead::at;
using JsonRead::str;

namespace {

// Goes through JsonRead::id, so an absent or non-integer key is -1, and two records that both lack
// the key compare equal.
qint64 idAt(const Json& record, const char* key) {
    return JsonRead::id(record, key);
}

} // namespace

// Maps the known role keys to Arabic display labels; any other role, including an empty one, comes
// back unchanged.
QString RecordViews::roleLabel(const QString& role) {
    if (role == QLatin1String("super_admin"))
        return QStringLiteral("مدير النظام");
    if (role == QLatin1String("admin"))
        return QStringLiteral("مدير");
    if (role == QLatin1String("hotel_admin"))
        return QStringLiteral("مدير الفندق");
    if (role == QLatin1String("hotel_owner"))
        return QStringLiteral("مالك الفندق");
    if (role == QLatin1String("reception"))
        return QStringLiteral("موظف استقبال");
    if (role == QLatin1String("accountant"))
        return QStringLiteral("محاسب");
    if (role == QLatin1String("cleaner"))
        return QStringLiteral("عامل نظافة");
    if (role == QLatin1String("maintenance"))
        return QStringLiteral("فني صيانة");
    if (role == QLatin1String("guest"))
        return QStringLiteral("نزيل");
    return role;
}

// Fills two indexes in one pass over the bookings in id order: a booking count per guest and one
// active booking per room. The flag is set before the loop, so later calls return at once even
// though the tables may have changed.
void RecordViews::buildBookingIndex() {
    if (m_bookingIndex)
        return;
    m_bookingIndex = true;
    for (const auto& [id, booking] : m_store.bookings) {
        const std::string status = str(booking, "status");
        // Every booking counts here, whatever its status, and bookings without a guest_id are
        // counted under -1.
        m_bookingsByGuest[idAt(booking, "guest_id")]++;
        const qint64 roomId = idAt(booking, "room_id");
        // Only checked-in and confirmed bookings compete for a room's active slot; other statuses
        // only add to the guest count above.
        if (status != "checked_in" && status != "confirmed")
            continue;
        auto it = m_activeByRoom.find(roomId);
        if (it == m_activeByRoom.end()) {
            m_activeByRoom[roomId] = id;
            continue;
        }
        // The held id came from this same table in an earlier step, so at() finds it.
        const Json& held = m_store.bookings.at(it->second);
        const std::string heldStatus = str(held, "status");
        // A checked-in booking keeps the slot for good, so of two checked-in bookings for one room
        // the lower id wins.
        if (heldStatus == "checked_in")
            continue;
        // Otherwise a checked-in booking, or a confirmed one that starts sooner, takes the slot.
        // Example: confirmed 3, then confirmed 7 with an earlier check_in (7 wins), then
        // checked-in 9 (9 wins). check_in is compared as text, which orders yyyy-MM-dd days
        // correctly.
        if (status == "checked_in" || str(booking, "check_in") < str(held, "check_in"))
            it->second = id;
    }
}

// Lists invoice ids per booking; since invoices are visited in id order, each list ascends and its
// last element is the newest invoice.
void RecordViews::buildInvoiceIndex() {
    if (m_invoiceIndex)
        return;
    m_invoiceIndex = true;
    for (const auto& [id, invoice] : m_store.invoices) {
        const qint64 bookingId = idAt(invoice, "booking_id");
        // Invoices without an integer booking_id are left out of the index.
        if (bookingId >= 0)
            m_invoicesByBooking[bookingId].push_back(id);
    }
}

// nullptr when the room has no checked-in or confirmed booking.
const Json* RecordViews::activeBooking(qint64 roomId) {
    buildBookingIndex();
    auto it = m_activeByRoom.find(roomId);
    return it == m_activeByRoom.end() ? nullptr : m_store.find(m_store.bookings, it->second);
}

// Returns a reference into the index, or to a shared empty list for bookings that have no
// invoices, so callers never get a null list.
const std::vector<qint64>& RecordViews::invoicesOf(qint64 bookingId) {
    static const std::vector<qint64> none;
    buildInvoiceIndex();
    auto it = m_invoicesByBooking.find(bookingId);
    return it == m_invoicesByBooking.end() ? none : it->second;
}

// 0 for a guest who has no bookings.
int RecordViews::bookingsOfGuest(qint64 guestId) {
    buildBookingIndex();
    auto it = m_bookingsByGuest.find(guestId);
    return it == m_bookingsByGuest.end() ? 0 : it->second;
}

// Empty when the room has no matching type or the type has no text name; callers turn that empty
// text into null.
QString RecordViews::roomTypeName(const Json& room) const {
    const Json* type = m_store.find(m_store.roomTypes, idAt(room, "room_type_id"));
    return type ? QString::fromStdString(str(*type, "name")) : QString();
}

// Counts the rooms of the type by scanning every room on each call. A type without an integer id
// counts the rooms that lack room_type_id, because both sides read as -1.
Json RecordViews::roomType(const Json& type) const {
    int count = 0;
    const qint64 id = idAt(type, "id");
    for (const auto& [roomId, room] : m_store.rooms)
        if (idAt(room, "room_type_id") == id)
            ++count;
    return Json{{"id", at(type, "id")},
                {"name", at(type, "name")},
                {"description", at(type, "description")},
                {"rooms_count", count}};
}

// needs_cleaning is always a boolean here, false when absent.
Json RecordViews::room(const Json& room) {
    const qint64 id = idAt(room, "id");
    Json notes = nullptr;
    // Any ticket whose status is not "completed", a missing status included, counts as open; with
    // several open tickets for the room, the one with the highest id supplies the notes.
    for (const auto& [ticketId, ticket] : m_store.maintenance)
        if (idAt(ticket, "room_id") == id && str(ticket, "status") != "completed")
            notes = at(ticket, "notes");
    const QString typeName = roomTypeName(room);
    const Json* booking = activeBooking(id);
    return Json{{"id", id},
                {"room_number", at(room, "room_number")},
                {"floor", at(room, "floor")},
                {"status", at(room, "status")},
                {"needs_cleaning", JsonRead::flag(room, "needs_cleaning")},
                {"room_type", typeName.isEmpty() ? Json() : Json(typeName.toStdString())},
                {"room_type_id", at(room, "room_type_id")},
                {"price_usd", at(room, "price_usd")},
                {"price_syp", at(room, "price_syp")},
                {"maintenance_notes", notes},
                {"active_booking", booking ? bookingFlat(*booking) : Json()}};
}

// The summary form of a booking used inside a room view. Its invoice is the newest one in short
// form without its booking, whatever the booking's status.
Json RecordViews::bookingFlat(const Json& booking) {
    const Json* room = m_store.find(m_store.rooms, idAt(booking, "room_id"));
    const std::vector<qint64>& invoiceIds = invoicesOf(idAt(booking, "id"));
    const Json* latest = invoiceIds.empty() ? nullptr : m_store.find(m_store.invoices, invoiceIds.back());
    const QString typeName = room ? roomTypeName(*room) : QString();
    return Json{{"id", at(booking, "id")},
                {"guest_name", at(booking, "guest_name")},
                {"guest_phone", at(booking, "guest_phone")},
                {"room_id", at(booking, "room_id")},
                {"room_number", room ? at(*room, "room_number") : Json()},
                {"room_type", typeName.isEmpty() ? Json() : Json(typeName.toStdString())},
                {"check_in", at(booking, "check_in")},
                {"check_out", at(booking, "check_out")},
                {"total_price", at(booking, "total_price")},
                {"currency", at(booking, "currency")},
                {"status", at(booking, "status")},
                {"notes", at(booking, "notes")},
                {"created_at", at(booking, "created_at")},
                {"invoice", latest ? invoice(*latest, false) : Json()}};
}

// The detailed form of a booking. The guest's name and phone come from the copies kept on the
// booking; only nationality and id_number are read from the guest record.
Json RecordViews::bookingFull(const Json& booking) {
    const Json* room = m_store.find(m_store.rooms, idAt(booking, "room_id"));
    const Json* guest = m_store.find(m_store.guests, idAt(booking, "guest_id"));
    // guestObject is built even when the guest record is missing, in which case it holds only the
    // booking's copies.
    Json guestObject = Json{{"id", at(booking, "guest_id")},
                            {"name", at(booking, "guest_name")},
                            {"phone", at(booking, "guest_phone")},
                            {"nationality", guest ? at(*guest, "nationality") : Json()},
                            {"id_number", guest ? at(*guest, "id_number") : Json()}};
    Json roomObject = nullptr;
    if (room) {
        const Json* type = m_store.find(m_store.roomTypes, idAt(*room, "room_type_id"));
        roomObject = Json{{"id", at(*room, "id")},
                          {"room_number", at(*room, "room_number")},
                          {"room_type", type ? Json{{"id", at(*type, "id")}, {"name", at(*type, "name")}} : Json()},
                          {"price_usd", at(*room, "price_usd")},
                          {"price_syp", at(*room, "price_syp")}};
    }
    // Every invoice of the booking, oldest first, each without its booking, which avoids the two
    // views calling each other without end.
    Json invoiceList = Json::array();
    for (qint64 invoiceId : invoicesOf(idAt(booking, "id")))
        invoiceList.push_back(invoice(m_store.invoices.at(invoiceId), false));
    // The two days below feed "nights"; a missing or malformed date yields an invalid QDate.
    const QDate in = QDate::fromString(QString::fromStdString(str(booking, "check_in")), "yyyy-MM-dd");
    const QDate out = QDate::fromString(QString::fromStdString(str(booking, "check_out")), "yyyy-MM-dd");
    Json latest = invoiceList.empty() ? Json() : invoiceList.back();
    // nights is the day gap between check-in and check-out with a floor of 1, e.g. three days
    // apart gives 3, and the same day, a reversed pair or an invalid date gives 1.
    Json view = Json{{"id", at(booking, "id")},
                     {"status", at(booking, "status")},
                     {"guest", guestObject},
                     {"room", roomObject},
                     {"guest_name", at(booking, "guest_name")},
                     {"guest_phone", at(booking, "guest_phone")},
                     {"room_number", room ? at(*room, "room_number") : Json()},
                     {"check_in", at(booking, "check_in")},
                     {"check_out", at(booking, "check_out")},
                     {"nights", in.isValid() && out.isValid() ? std::max<qint64>(1, in.daysTo(out)) : 1},
                     {"total_price", at(booking, "total_price")},
                     {"currency", at(booking, "currency")},
                     {"notes", at(booking, "notes")},
                     {"created_at", at(booking, "created_at")}};
    // The ordered JSON keeps insertion order, so these two keys are added last and end up at the
    // end of the object.
    view["invoices"] = std::move(invoiceList);
    // The current invoice while the stay is open; past stays keep theirs under "invoices" only.
    const std::string status = str(booking, "status");
    view["invoice"] = status == "checked_out" || status == "cancelled" ? Json() : std::move(latest);
    return view;
}

// Builds an invoice with its guest, room and room type; withBooking also adds the hotel and the
// booking it belongs to.
Json RecordViews::invoice(const Json& invoice, bool withBooking) {
    const Json* booking = m_store.find(m_store.bookings, idAt(invoice, "booking_id"));
    // The room comes from the invoice's own room_id, else from its booking's room, else -1.
    const qint64 roomId =
        idAt(invoice, "room_id") >= 0 ? idAt(invoice, "room_id") : (booking ? idAt(*booking, "room_id") : -1);
    const Json* room = m_store.find(m_store.rooms, roomId);
    const Json* guest = m_store.find(m_store.guests, idAt(invoice, "guest_id"));
    // Name and phone prefer the copies on the booking and fall back to the guest record; the
    // nested "guest" object is null when no name is found.
    Json guestName = booking ? at(*booking, "guest_name") : guest ? at(*guest, "name") : Json();
    Json guestPhone = booking ? at(*booking, "guest_phone") : guest ? at(*guest, "phone") : Json();
    const QString typeName = room ? roomTypeName(*room) : QString();
    const Json typeText = typeName.isEmpty() ? Json() : Json(typeName.toStdString());

    Json view = Json{{"id", at(invoice, "id")},
                     {"invoice_number", at(invoice, "invoice_number")},
                     {"status", at(invoice, "status")},
                     {"amount", at(invoice, "amount")},
                     {"service_amount", at(invoice, "service_amount")},
                     {"service_description", at(invoice, "service_description")},
                     {"tax", at(invoice, "tax")},
                     {"total", at(invoice, "total")},
                     {"currency", at(invoice, "currency")},
                     {"payment_method", at(invoice, "payment_method")},
                     {"paid_at", at(invoice, "paid_at")},
                     {"created_at", at(invoice, "created_at")},
                     {"booking_id", at(invoice, "booking_id")},
                     {"guest", guestName.is_null() ? Json() : Json{{"name", guestName}, {"phone", guestPhone}}},
                     {"guest_name", guestName},
                     {"guest_phone", guestPhone},
                     {"room", room ? Json{{"id", at(*room, "id")},
                                          {"room_number", at(*room, "room_number")},
                                          {"room_type", typeText},
                                          {"type", typeText}}
                                   : Json()},
                     {"room_number", room ? at(*room, "room_number") : Json()},
                     {"room_type", typeText},
                     {"hotel_slug", at(m_store.hotel, "slug")}};
    // Only this full form carries the hotel name and the booking; bookingFull itself asks for
    // invoices without their booking.
    if (withBooking) {
        view["hotel"] = Json{{"name", at(m_store.hotel, "name")}, {"slug", at(m_store.hotel, "slug")}};
        if (booking) {
            Json flat = bookingFull(*booking);
            // The booking's own invoice lists are dropped so the invoice is not repeated inside
            // itself.
            flat.erase("invoices");
            flat.erase("invoice");
            view["booking"] = flat;
        } else {
            view["booking"] = nullptr;
        }
    }
    return view;
}

// A list row built from the full invoice view; date is the first ten characters of created_at, the
// whole text when shorter and empty when missing.
Json RecordViews::invoiceShort(const Json& invoice) {
    const Json full = this->invoice(invoice, false);
    const std::string created = str(invoice, "created_at");
    return Json{{"id", full["id"]},
                {"invoice_number", full["invoice_number"]},
                {"guest_name", full["guest_name"]},
                {"room_number", full["room_number"]},
                {"date", created.substr(0, 10)},
                {"total", full["total"]},
                {"currency", full["currency"]},
                {"status", full["status"]}};
}

// The stored guest record with every field it holds, plus bookings_count taken from the booking
// index.
Json RecordViews::guest(const Json& guest) {
    Json view = guest;
    view["bookings_count"] = bookingsOfGuest(idAt(guest, "id"));
    return view;
}

// Cash-book entries are returned as stored.
Json RecordViews::entry(const Json& entry) const {
    return entry;
}

Json RecordViews::maintenanceTicket(const Json& ticket) const {
    const Json* room = m_store.find(m_store.rooms, idAt(ticket, "room_id"));
    return Json{{"id", at(ticket, "id")},
                {"room_id", at(ticket, "room_id")},
                {"room", room ? Json{{"id", at(*room, "id")}, {"room_number", at(*room, "room_number")}} : Json()},
                {"issue_type", at(ticket, "issue_type")},
                {"priority", at(ticket, "priority")},
                {"status", at(ticket, "status")},
                {"notes", at(ticket, "notes")},
                {"created_at", at(ticket, "created_at")},
                {"completed_at", at(ticket, "completed_at")}};
}

Json RecordViews::complaint(const Json& complaint) const {
    const Json* guest = m_store.find(m_store.guests, idAt(complaint, "guest_id"));
    const Json* room = m_store.find(m_store.rooms, idAt(complaint, "room_id"));
    return Json{{"id", at(complaint, "id")},
                {"title", at(complaint, "title")},
                {"message", at(complaint, "message")},
                {"status", at(complaint, "status")},
                {"response", at(complaint, "response")},
                {"guest", guest ? Json{{"id", at(*guest, "id")}, {"name", at(*guest, "name")}} : Json()},
                {"room", room ? Json{{"id", at(*room, "id")}, {"room_number", at(*room, "room_number")}} : Json()},
                {"created_at", at(complaint, "created_at")}};
}

// The user's name comes from the current user record, else from the name kept on the log, so a log
// whose user is gone still shows who deleted; flatUser also puts that name at the top level.
Json RecordViews::deletionLog(const Json& log, bool flatUser) const {
    const Json* user = m_store.find(m_store.users, idAt(log, "user_id"));
    Json userName = user ? at(*user, "name") : at(log, "user_name");
    Json view = Json{{"id", at(log, "id")},
                     {"record_type", at(log, "record_type")},
                     {"reference_number", at(log, "reference_number")},
                     {"guest_name", at(log, "guest_name")},
                     {"room_number", at(log, "room_number")},
                     {"amount", at(log, "amount")},
                     {"currency", at(log, "currency")},
                     {"reason", at(log, "reason")},
                     {"user", userName.is_null() ? Json() : Json{{"id", at(log, "user_id")}, {"name", userName}}},
                     {"deleted_at", at(log, "deleted_at")},
                     {"snapshot", at(log, "snapshot")}};
    if (flatUser)
        view["user_name"] = userName;
    return view;
}

// permissions becomes an empty array when the user has none, and is_owner a boolean that is false
// when absent.
Json RecordViews::employee(const Json& user) const {
    return Json{{"id", at(user, "id")},
                {"name", at(user, "name")},
                {"email", at(user, "email")},
                {"role", at(user, "role")},
                {"permissions", user.value("permissions", Json::array())},
                {"is_owner", JsonRead::flag(user, "is_owner")}};
}

// messages_count is the length of the stored messages, 0 when there are none; the messages
// themselves are listed only when withMessages is set.
Json RecordViews::supportTicket(const Json& ticket, bool withMessages) const {
    Json view = Json{{"id", at(ticket, "id")},
                     {"ticket_number", at(ticket, "ticket_number")},
                     {"subject", at(ticket, "subject")},
                     {"status", at(ticket, "status")},
                     {"priority", at(ticket, "priority")},
                     {"department", at(ticket, "department")},
                     {"created_at", at(ticket, "created_at")},
                     {"updated_at", at(ticket, "updated_at")},
                     {"messages_count", ticket.value("messages", Json::array()).size()}};
    if (withMessages) {
        Json messages = Json::array();
        // Each message's sender is wrapped as an object holding only the name.
        for (const Json& message : ticket.value("messages", Json::array()))
            messages.push_back(Json{{"id", at(message, "id")},
                                    {"is_staff_reply", JsonRead::flag(message, "is_staff_reply")},
                                    {"sender", Json{{"name", at(message, "sender_name")}}},
                                    {"created_at", at(message, "created_at")},
                                    {"message", at(message, "message")}});
        view["messages"] = messages;
    }
    return view;
}

// The same fields as an employee, plus the hotel's name and slug.
Json RecordViews::currentUser(const Json& user) const {
    return Json{{"id", at(user, "id")},
                {"name", at(user, "name")},
                {"email", at(user, "email")},
                {"role", at(user, "role")},
                {"permissions", user.value("permissions", Json::array())},
                {"is_owner", JsonRead::flag(user, "is_owner")},
                {"hotel_name", at(m_store.hotel, "name")},
                {"hotel_slug", at(m_store.hotel, "slug")}};
}
