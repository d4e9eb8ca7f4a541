#pragma once

#include "core/Json.h"

#include <QString>

// The values of one invoice as the printed document and the receipt previews show them: each read
// through its chain of keys (the first present key wins) with its default.
struct InvoiceFields {
    QString guestName;
    QString guestPhone;
    QString roomNumber;
    QString roomType;
    QString invoiceNumber; // "#" + id, or "#—" without an id
    QString numberLabel;   // the name used in file names: "#" + id, or "#" alone without an id
    double baseAmount = 0;
    double serviceAmount = 0;
    QString serviceDescription;
    double tax = 0;
    double total = 0;
    QString currency;
    bool paid = false;
    QString date;
    QString hotelName;
    QString staffName;
    QString hotelSlug;
    QString reference;

    bool hasServiceLine() const { return serviceAmount > 0; }
    bool hasTaxLine() const { return tax > 0; }

    // Reads the invoice with the logged-in user record (AppState::currentUser) and the local clock.
    static InvoiceFields read(const Json& invoice);

    // The hotel name printed when the user record has none (a build setting).
    static QString defaultHotelName();
};
