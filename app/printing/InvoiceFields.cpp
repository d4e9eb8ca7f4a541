/*
 * Collects one invoice's printable values from the invoice record, the booking nested in it, and
 * the logged-in user. Each value is taken from the first present key in a fixed chain, and falls
 * back to a default when none is present. The total is computed only when the invoice has none.
 * The date falls back to the service clock, so tests that set that clock also fix the date.
 */
#include "InvoiceFields.h"

#include "NativePrintAndSaveService.h"
#include "core/AppState.h"
#include "core/TextForm.h"

#include <cmath>
#include <initializer_list>

#ifndef TARVELO_DEFAULT_HOTEL_NAME
#define TARVELO_DEFAULT_HOTEL_NAME "فندق تارفيلو"
#endif

namespace {

} // namespace

QString InvoiceFields::defaultHotelName() {
    return QStringLiteral(TARVELO_DEFAULT_HOTEL_NAME);
}

InvoiceFields InvoiceFields::read(const Json& invoice) {
    // Missing sections become empty maps. Every lookup below then falls through its chain to the
    // default instead of failing.
    const Json& user = AppState::safeMap(AppState::currentUser);
    const Json& booking = AppState::safeMap(jsonAt(invoice, "booking"));
    // The booking's guest comes before the invoice's own guest. The room goes the other way round:
    // the invoice's room comes before the booking's.
    const Json& guest = AppState::safeMap(firstPresent({&jsonAt(booking, "guest"), &jsonAt(invoice, "guest")}));
    const Json& room = AppState::safeMap(firstPresent({&jsonAt(invoice, "room"), &jsonAt(booking, "room")}));

    InvoiceFields f;
    f.guestName = AppState::safeString(firstPresent({&jsonAt(guest, "name"), &jsonAt(invoice, "guest_name")}),
                                       QStringLiteral("نزيل محترم"));
    f.guestPhone = AppState::safeString(firstPresent({&jsonAt(guest, "phone"), &jsonAt(invoice, "guest_phone")}),
                                        QStringLiteral("—"));
    f.roomNumber = AppState::safeString(
        firstPresent({&jsonAt(room, "room_number"), &jsonAt(invoice, "room_number"), &jsonAt(booking, "room_number")}),
        QStringLiteral("—"));
    f.roomType = AppState::safeString(firstPresent({&jsonAt(room, "room_type"), &jsonAt(room, "type"),
                                                    &jsonAt(booking, "room_type"), &jsonAt(invoice, "room_type")}),
                                      QStringLiteral("غرفة فندقية"));

    const Json& id = jsonAt(invoice, "id");
    const Json& number = jsonAt(invoice, "invoice_number");
    // With invoice_number present, both fields are that number. Without it, an id of 42 gives
    // "#42" for both. Without an id either, invoiceNumber is "#—" and numberLabel is "#" alone.
    f.invoiceNumber =
        AppState::safeString(number, QStringLiteral("#") + (id.is_null() ? QStringLiteral("—") : TextForm::qOf(id)));
    f.numberLabel = AppState::safeString(number, QStringLiteral("#") + (id.is_null() ? QString() : TextForm::qOf(id)));

    f.baseAmount = AppState::safeDouble(firstPresent({&jsonAt(invoice, "amount"), &jsonAt(booking, "total_price")}));
    f.serviceAmount = AppState::safeDouble(jsonAt(invoice, "service_amount"));
    f.serviceDescription = AppState::safeString(jsonAt(invoice, "service_description"), QStringLiteral("خدمات إضافية"));
    f.tax = AppState::safeDouble(jsonAt(invoice, "tax"));
    // NaN marks an absent or unreadable total. Example: amount 100, service_amount 20 and tax 5
    // with no total give 125. A stored total of 130 is kept as it is, even when the parts sum to
    // something else.
    const double total = AppState::safeDouble(jsonAt(invoice, "total"), std::nan(""));
    f.total = std::isnan(total) ? f.baseAmount + f.serviceAmount + f.tax : total;
    f.currency =
        AppState::safeString(firstPresent({&jsonAt(invoice, "currency"), &jsonAt(booking, "currency")}), "USD");

    const Json& status = jsonAt(invoice, "status");
    // Only the exact string "paid" counts. Any other status, a missing status or a non-string
    // status prints as unpaid.
    f.paid = status.is_string() && status.get<std::string>() == "paid";

    // The paid time comes first, then the creation time. Without either, the current time from the
    // service clock is used, formatted as "yyyy-MM-dd HH:mm".
    f.date = AppState::safeString(firstPresent({&jsonAt(invoice, "paid_at"), &jsonAt(invoice, "created_at")}),
                                  NativePrintAndSaveService::now().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    f.hotelName = AppState::safeString(jsonAt(user, "hotel_name"), defaultHotelName());
    f.staffName = AppState::safeString(jsonAt(user, "name"), QStringLiteral("موظف الاستقبال"));
    f.hotelSlug = AppState::safeString(firstPresent({&jsonAt(AppState::safeMap(jsonAt(invoice, "hotel")), "slug"),
                                                     &jsonAt(invoice, "hotel_slug"), &jsonAt(user, "hotel_slug")}),
                                       QStringLiteral("hotel"));
    // An invoice_number whose text is empty is not usable, so the id is used instead. With
    // neither, the reference is "1". The reference ends the QR link and the printed link path.
    const bool numberUsable = !number.is_null() && !TextForm::qOf(number).isEmpty();
    f.reference = AppState::safeString(numberUsable ? number : id, QStringLiteral("1"));
    return f;
}
