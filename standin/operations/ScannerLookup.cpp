// The scanner look-up: a code read as an invoice, a room, a guest or a booking.
#include "OperationsHandlers.h"

#include "HandlerSupport.h"
#include "RecordViews.h"

namespace standin::operations {

using JsonRead::qstr;

// Tries the kinds in a fixed order and returns the first hit: invoice number (ignoring case), then
// room number, then guest phone or ID, then booking id. An empty or whitespace-only code fails
// with 422, and no match gives a 404 that quotes the code.
Reply scannerLookup(StandinState& state, const Call& call) {
    const QString code = call.request->queryValue(QStringLiteral("code")).trimmed();
    if (code.isEmpty())
        return failure(422, QStringLiteral("يرجى إدخال رمز للبحث."));
    RecordViews views(state.store);
    for (const auto& [id, invoice] : state.store.invoices)
        if (qstr(invoice, "invoice_number").compare(code, Qt::CaseInsensitive) == 0)
            return ok(Json{{"status", "success"},
                           {"type", "invoice"},
                           {"title", s(QStringLiteral("فاتورة %1").arg(qstr(invoice, "invoice_number")))},
                           {"data", views.invoice(invoice, true)}});
    // A "BK-" prefix (any case) or a leading '#' marks the code as a booking reference. Such a
    // code skips the room and guest searches, so "#12" reaches booking 12 even when a room 12
    // exists. The invoice search has already run on the full code.
    QString bookingCode = code;
    if (bookingCode.startsWith(QLatin1String("BK-"), Qt::CaseInsensitive))
        bookingCode = bookingCode.mid(3);
    else if (bookingCode.startsWith('#'))
        bookingCode = bookingCode.mid(1);
    const bool explicitBooking = bookingCode != code;
    for (const auto& [id, room] : state.store.rooms)
        if (!explicitBooking && qstr(room, "room_number").compare(code, Qt::CaseInsensitive) == 0)
            return ok(Json{{"status", "success"},
                           {"type", "room"},
                           {"title", s(QStringLiteral("غرفة %1").arg(qstr(room, "room_number")))},
                           {"data", views.room(room)}});
    // Guest phone and ID numbers are compared exactly and case-sensitively, unlike the invoice and
    // room searches.
    for (const auto& [id, guest] : state.store.guests)
        if (!explicitBooking &&
            (qstr(guest, "phone") == code || qstr(guest, "id_number") == code || qstr(guest, "national_id") == code))
            return ok(Json{{"status", "success"},
                           {"type", "guest"},
                           {"title", s(QStringLiteral("نزيل: %1").arg(qstr(guest, "name")))},
                           {"data", views.guest(guest)}});
    // The rest of the code must parse as a whole number, so "BK-abc" falls through to the 404. A
    // plain "12" that matches no room or guest still reaches booking 12.
    bool isNumber = false;
    const qint64 bookingId = bookingCode.toLongLong(&isNumber);
    if (const Json* booking = isNumber ? state.store.find(state.store.bookings, bookingId) : nullptr)
        return ok(Json{{"status", "success"},
                       {"type", "booking"},
                       {"title", s(QStringLiteral("حجز #%1 - %2").arg(bookingId).arg(qstr(*booking, "guest_name")))},
                       {"data", views.bookingFull(*booking)}});
    return failure(404, QStringLiteral("لم يتم العثور على أي سجل مطابق للرمز: %1").arg(code));
}

} // namespace standin::operations
