#pragma once

#include "HotelStore.h"

#include <unordered_map>
#include <vector>

// The records as the workstation reads them, built from the stored rows. One instance per
// request: the look-up tables are built on first use and not kept.
class RecordViews {
public:
    explicit RecordViews(const HotelStore& store) : m_store(store) {}

    Json room(const Json& room);
    Json roomType(const Json& type) const;
    // The flat form that a room nests as "active_booking" and the overview lists.
    Json bookingFlat(const Json& booking);
    // The full form of the bookings list, with nested guest and room.
    Json bookingFull(const Json& booking);
    Json invoice(const Json& invoice, bool withBooking);
    Json invoiceShort(const Json& invoice);
    Json guest(const Json& guest);
    Json entry(const Json& entry) const;
    Json maintenanceTicket(const Json& ticket) const;
    Json complaint(const Json& complaint) const;
    Json deletionLog(const Json& log, bool flatUser) const;
    Json employee(const Json& user) const;
    Json supportTicket(const Json& ticket, bool withMessages) const;
    Json currentUser(const Json& user) const;

    // The booking that holds a room now: the stay in progress, else the next confirmed arrival.
    const Json* activeBooking(qint64 roomId);
    // The booking's invoices, oldest first.
    const std::vector<qint64>& invoicesOf(qint64 bookingId);
    int bookingsOfGuest(qint64 guestId);

    static QString roleLabel(const QString& role);

private:
    void buildBookingIndex();
    void buildInvoiceIndex();
    QString roomTypeName(const Json& room) const;

    const HotelStore& m_store;
    bool m_bookingIndex = false;
    bool m_invoiceIndex = false;
    std::unordered_map<qint64, qint64> m_activeByRoom;
    std::unordered_map<qint64, int> m_bookingsByGuest;
    std::unordered_map<qint64, std::vector<qint64>> m_invoicesByBooking;
};
