#pragma once

#include "HotelStore.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <string>

namespace standin {

// What every handler works on: the hotel in memory, the open sessions, and the changes that
// requests of several areas make (a notification, an invoice, the income of a payment).
class StandinState {
public:
    StandinState(HotelStore hotel, int pageSize) : store(std::move(hotel)), m_pageSize(pageSize) {}

    HotelStore store;
    QHash<QByteArray, qint64> sessions; // token → user id

    // A paged list's first page: all items unless the stand-in was started with a page size.
    Json page(Json items) const;

    void notify(const std::string& type, const QString& title, const QString& message, const std::string& icon,
                const std::string& link, const std::string& target);
    // Stores the invoice under the next id and number; the new id.
    qint64 issueInvoice(Json invoice);
    // The income of a payment goes into the cash book, linked to its invoice; the entry's id.
    qint64 bookIncome(const Json& invoice, double amount, const QString& roomNumber);

private:
    int m_pageSize;
};

} // namespace standin
