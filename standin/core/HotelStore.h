#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>

using Json = nlohmann::ordered_json;

// One table of records, by id (iteration runs in id order).
using Table = std::map<qint64, Json>;

// What HotelStore::grow adds to the sample: each count is the least number the hotel then holds.
struct Growth {
    int rooms = 0;
    int bookings = 0; // stays in progress first, then past ones (checked out, cancelled, pending far ahead)
    int guests = 0;
    int stays = 0;       // bookings in progress, each with its room invoice and service invoices
    int entries = 0;     // cash-book entries
    int contacts = 0;    // staff accounts (they cannot sign in): the messenger's contacts
    int messages = 0;    // the conversation of the first manager with its first contact
    int noticeBytes = 0; // one notice of at least this many bytes to everyone, the newest
};

// The whole hotel in memory: seeded from the sample data file, changed by the requests, never
// written back.
class HotelStore {
public:
    Json hotel = Json::object();
    Json availablePermissions = Json::object();
    Json availableRoles = Json::array();
    Json printerSettings = Json::object();

    Table users;
    Table roomTypes;
    Table rooms;
    Table guests;
    Table bookings;
    Table invoices;
    Table entries; // the cash book
    Table maintenance;
    Table complaints;
    Table deletionLogs;
    Table notifications;
    Table supportTickets;
    Table chatMessages;

    // Reads and checks a sample data document. Dates are moved by the days between its
    // "reference_date" and today, so the sample always looks current. std::nullopt with a reason.
    static std::optional<HotelStore> fromJson(const Json& document, const QDate& today, QString* error);
    // The document of a file, or the merged files of a folder (see SampleData).
    static std::optional<HotelStore> fromFile(const QString& path, const QDate& today, QString* error);

    // Adds generated records (rooms, bookings with their guests, invoices and cash-book entries, and
    // every other kind that a busy hotel has many of) until the hotel holds at least the given
    // numbers; the same seed gives the same records.
    void grow(quint32 seed, const Growth& growth, const QDate& today);

    qint64 nextId(const Table& table) const { return table.empty() ? 1 : table.rbegin()->first + 1; }
    Json* find(Table& table, qint64 id);
    const Json* find(const Table& table, qint64 id) const;

    // Passwords are kept only as salted PBKDF2 digests.
    static Json passwordRecord(const QString& password);
    static bool passwordMatches(const Json& user, const QString& password);

private:
    qint64 generateGuest(std::mt19937& random, const std::string& now);
    // A booking of a guest in a room, its dates as days and its creation as a time stamp.
    qint64 addBooking(qint64 roomId, qint64 guestId, const QDate& checkIn, const QDate& checkOut, double total,
                      const std::string& currency, const std::string& status, const std::string& created);
    qint64 addInvoice(qint64 bookingId, qint64 roomId, qint64 guestId, double amount, double services,
                      const std::string& description, const std::string& currency, bool paid, const std::string& at);
    void addEntry(qint64 id, const std::string& type, double amount, const std::string& currency,
                  const std::string& category, const std::string& text, const std::string& day, const Json& invoiceId,
                  const std::string& created);
    void growStays(int count, const QDate& today, std::mt19937& random, const std::function<qint64()>& pickGuest);
    void growEntries(int count, const QDate& today, std::mt19937& random);
    void growConversation(int contacts, int messages, std::mt19937& random);
    void addNotice(int bytes, const std::string& now);
};
