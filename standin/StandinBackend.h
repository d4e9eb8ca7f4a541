#pragma once

#include "HotelStore.h"
#include "HttpServer.h"

#include <QHash>
#include <QList>
#include <optional>
#include <vector>

class RecordViews;

// The stand-in back-end's request handling: routes every request of the workstation under "/api",
// checks the session token and the account's rights, and reads and changes the hotel in memory.
class StandinBackend {
public:
    // Takes the store by value, so callers move theirs in, as the bench does. With the defaults,
    // replies are not delayed and pageSize is 0, which the options describe as every item on the
    // page.
    explicit StandinBackend(HotelStore store, int delayMs = 0, int pageSize = 0);

    // Each call may change the store and the session table, so replies depend on the order of
    // earlier calls.
    HttpResponse handle(const HttpRequest& request);

    // Hands out the backend's own store: changes made through it are seen by every later request.
    HotelStore& store() { return m_store; }
    const HotelStore& store() const { return m_store; }

private:
    // The status starts at 200, so a Reply given only a body reads as a success.
    struct Reply {
        int status = 200;
        Json body;
    };
    // request and user are plain pointers into data the Call does not own; user stays null until
    // something sets it.
    struct Call {
        QByteArray method;
        QList<QByteArray> segments; // the path after "/api", split at "/"
        const HttpRequest* request = nullptr;
        Json* user = nullptr;
        Json body;               // the decoded body of a POST/PUT/DELETE (an empty object when none)
        std::vector<qint64> ids; // the numeric path segments, in order
    };
    // The parts of the hotel that require checks an account's rights against, each for reading or
    // for writing.
    enum class Area { Staff, Reception, Finance, Cleaning, Maintenance, Complaints, Admin };

    Reply route(Call& call);
    bool matches(Call& call, const char* method, const std::vector<const char*>& pattern) const;
    std::optional<Reply> require(const Call& call, Area area, bool write) const;

    static Reply ok(Json body);
    static Reply success(const QString& message, Json extra = Json::object());
    static Reply failure(int status, const QString& message);
    static Reply notFound();
    static Reply listReply(Json items);
    // Const and bound to m_pageSize, so every paged list is cut the same way for the life of the
    // backend.
    Json page(Json items) const;

    Reply login(const Call& call);
    // Overview and notifications.
    Reply dashboard(const Call& call);
    Reply notificationsList(const Call& call);
    Reply notificationRead(const Call& call);
    Reply notificationsReadAll(const Call& call);
    Reply broadcast(const Call& call);
    // Support and messenger.
    Reply supportTickets(const Call& call);
    Reply supportCreate(const Call& call);
    Reply supportTicket(const Call& call);
    Reply supportReply(const Call& call);
    Reply chatContacts(const Call& call);
    Reply chatMessages(const Call& call);
    Reply chatSend(const Call& call);
    // Rooms, room types and housekeeping.
    Reply roomsList(const Call& call);
    // One handler serves both creating and changing a room, chosen by create; the guest and room
    // type saves follow the same pattern.
    Reply roomSave(const Call& call, bool create);
    Reply roomDelete(const Call& call);
    Reply roomTypesList(const Call& call);
    Reply roomTypeSave(const Call& call, bool create);
    Reply roomTypeDelete(const Call& call);
    Reply cleaningList(const Call& call);
    Reply cleaningComplete(const Call& call);
    // Bookings and guests.
    Reply bookingsList(const Call& call);
    Reply bookingCreate(const Call& call);
    Reply bookingUpdate(const Call& call);
    Reply bookingStatus(const Call& call);
    Reply bookingCheckIn(const Call& call);
    Reply bookingCheckOut(const Call& call);
    Reply bookingCancel(const Call& call);
    Reply guestsList(const Call& call);
    Reply guestSave(const Call& call, bool create);
    Reply guestDelete(const Call& call);
    Reply guestStays(const Call& call);
    // Finance.
    Reply invoicesList(const Call& call);
    Reply invoiceCreate(const Call& call);
    Reply invoicePay(const Call& call);
    Reply invoiceDelete(const Call& call);
    Reply accountsList(const Call& call);
    Reply accountCreate(const Call& call);
    Reply accountDelete(const Call& call);
    Reply accountingReport(const Call& call);
    // Operations and administration.
    Reply maintenanceList(const Call& call);
    Reply maintenanceCreate(const Call& call);
    Reply maintenanceStatus(const Call& call);
    Reply complaintsList(const Call& call);
    Reply complaintCreate(const Call& call);
    Reply complaintUpdate(const Call& call);
    Reply deletionLogs(const Call& call);
    Reply employeesList(const Call& call);
    Reply employeeCreate(const Call& call);
    Reply employeePermissions(const Call& call);
    Reply printerSettings(const Call& call);
    Reply printerSettingsSave(const Call& call);
    Reply scannerLookup(const Call& call);

    // State changes shared by several requests.
    void moveBooking(Json& booking, const std::string& status);
    void releaseRoom(qint64 roomId, qint64 exceptBookingId);
    bool roomHeldBetween(qint64 roomId, const QString& from, const QString& to, qint64 exceptBookingId) const;
    qint64 bookIncome(const Json& invoice, double amount, const QString& roomNumber);
    qint64 issueInvoice(Json invoice);
    void notify(const std::string& type, const QString& title, const QString& message, const std::string& icon,
                const std::string& link, const std::string& target);
    bool sees(const Json& notification, const Json& user) const;
    qint64 findOrCreateGuest(const QString& name, const QString& father, const QString& phone,
                             const QString& nationality, const QString& nationalId);

    HotelStore m_store;
    int m_delayMs;
    // 0 stands for no limit, in line with the options' --page-size.
    int m_pageSize;
    QHash<QByteArray, qint64> m_sessions; // token → user id
};
