/*
 * Answers the application's HTTP calls from an in-memory HotelStore: handle turns each request
 * into a Call and route picks a handler. Before the handler runs, route checks the session token
 * and require checks the role and permission rules. Handlers read and change the store's tables
 * (rooms, bookings, guests, invoices, cash-book entries, logs, messages). Several handlers share
 * helpers that keep records consistent: moveBooking and releaseRoom move the room status along
 * with a booking, issueInvoice and bookIncome link payments to cash-book entries, and notify
 * records notifications that sees later filters per user. Replies are JSON with a status field,
 * and lists are wrapped by listReply and, where the client pages, by page.
 */
#include "StandinBackend.h"

#include "JsonRead.h"
#include "RecordViews.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <set>

using JsonRead::at;
using JsonRead::flag;
using JsonRead::num;
using JsonRead::qstr;
using JsonRead::str;

namespace {

// Message of the 403 that require returns when a hotel owner calls a write route. kNoRight is the
// message for a user whose role and permissions fall outside the route's area.
const char* kOwnerReadOnly = "وضع مالك الفندق مخصص للاطلاع فقط.";
const char* kNoRight = "ليست لديك صلاحية لتنفيذ هذا الإجراء.";

// The fixed "yyyy-MM-dd HH:mm:ss" form puts the fields from most to least significant, so stored
// timestamps compare correctly as plain text. The support list and the chat contacts sort on that.
QString nowText() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString todayText() {
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// Every text going into a Json record passes through here as UTF-8, the encoding std::string
// values carry in the store.
std::string s(const QString& text) {
    return text.toStdString();
}

// Rounds to two decimals, e.g. 10.126 becomes 1012.6, rounds to 1013 and comes back as 10.13.
// Amounts are rounded this way when they are stored or reported, while sums are kept unrounded
// until then.
double money(double value) {
    return std::round(value * 100.0) / 100.0;
}

// The length check rejects any text that is not exactly ten characters before the format is
// parsed. A valid result therefore always has the same zero-padded form that the string
// comparisons of check_in and check_out depend on.
bool isDay(const QString& text) {
    return text.size() == 10 && QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

// A missing key or a non-text value gives whatever JsonRead::qstr returns for it, trimmed, so
// callers test isEmpty() to treat both as absent.
QString trimmed(const Json& body, const char* key) {
    return JsonRead::qstr(body, key).trimmed();
}

// A number sent as a JSON number or as a text with a number in it (commas allowed).
std::optional<double> numberIn(const Json& body, const char* key) {
    // A numeric Json value is taken as is. A text loses every comma and its surrounding spaces
    // before parsing, so "1,250.5" gives 1250.5. Anything else, including a missing key, a boolean
    // or an unparsable text, gives nullopt. Callers then decide whether that is an error or a
    // default.
    const Json value = at(body, key);
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        bool ok = false;
        const double parsed = QString::fromStdString(value.get<std::string>()).remove(',').trimmed().toDouble(&ok);
        if (ok)
            return parsed;
    }
    return std::nullopt;
}

// Three role names count as administrators. These pass every area in require, and sees shows them
// every notification not aimed at guests.
bool isAdmin(const Json& user) {
    const std::string role = str(user, "role");
    return role == "super_admin" || role == "admin" || role == "hotel_admin";
}

// Either the is_owner flag or the hotel_owner role is enough. require lets owners read every area
// but refuses them every write route.
bool isOwner(const Json& user) {
    return flag(user, "is_owner") || str(user, "role") == "hotel_owner";
}

// Looks for the key among the string elements of the user's permissions array and ignores
// non-string elements. With no permissions array, nothing is iterated and the answer is false.
bool hasPermission(const Json& user, const char* key) {
    for (const Json& p : at(user, "permissions"))
        if (p.is_string() && p.get<std::string>() == key)
            return true;
    return false;
}

// Only the first 19 characters are parsed, so a longer timestamp with a suffix still reads. An
// unparsable one is returned unchanged. Whole minutes pick the unit with integer division: 90
// minutes is under a day, so it gives the hours form with 1, and 3000 minutes gives the days form
// with 2. A timestamp in the future gives a negative count, which falls under the first branch.
QString timeAgo(const QString& created) {
    const QDateTime then = QDateTime::fromString(created.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!then.isValid())
        return created;
    const qint64 minutes = then.secsTo(QDateTime::currentDateTime()) / 60;
    if (minutes < 1)
        return QStringLiteral("الآن");
    if (minutes < 60)
        return QStringLiteral("منذ %1 دقيقة").arg(minutes);
    if (minutes < 24 * 60)
        return QStringLiteral("منذ %1 ساعة").arg(minutes / 60);
    return QStringLiteral("منذ %1 يوم").arg(minutes / (24 * 60));
}

// Records of a table sorted newest first (by id).
template <typename F> Json newestFirst(const Table& table, F&& keep) {
    // Walks the table backwards, so a table keyed by ascending id gives the kept records from the
    // highest id down. Each kept record is copied into the array.
    Json items = Json::array();
    for (auto it = table.rbegin(); it != table.rend(); ++it)
        if (keep(it->second))
            items.push_back(it->second);
    return items;
}

bool containsFolded(const std::string& haystack, const QString& needle) {
    return QString::fromStdString(haystack).contains(needle, Qt::CaseInsensitive);
}

// The accepted values for booking status, room status and currency. Handlers check incoming texts
// against these sets before storing them, and bookingsList also checks its query filter against
// kBookingStatuses.
const std::set<std::string> kBookingStatuses = {"pending", "confirmed", "checked_in", "checked_out", "cancelled"};
const std::set<std::string> kRoomStatuses = {"available", "booked", "occupied", "cleaning", "maintenance"};
const std::set<std::string> kCurrencies = {"USD", "SYP"};

} // namespace

// delayMs is copied onto every response that handle builds. A pageSize of zero or less makes page
// return every item on one page.
StandinBackend::StandinBackend(HotelStore store, int delayMs, int pageSize)
    : m_store(std::move(store)), m_delayMs(delayMs), m_pageSize(pageSize) {}

// ---------------------------------------------------------------------------------------------
// Plumbing

StandinBackend::Reply StandinBackend::ok(Json body) {
    return Reply{200, std::move(body)};
}

// The extra object's keys are copied after status and message, so an extra key with either of
// those names would replace it. The order of the remaining keys follows the iteration order of
// extra.
StandinBackend::Reply StandinBackend::success(const QString& message, Json extra) {
    Json body = Json{{"status", "success"}, {"message", s(message)}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        body[it.key()] = it.value();
    return Reply{200, std::move(body)};
}

// Every refusal, whether 401, 403, 404, 422 or 500, has this shape: the HTTP code plus status
// "error" and one message.
StandinBackend::Reply StandinBackend::failure(int status, const QString& message) {
    return Reply{status, Json{{"status", "error"}, {"message", s(message)}}};
}

// {"status": "success", "data": items}, built without copying a large list.
StandinBackend::Reply StandinBackend::listReply(Json items) {
    // Moving items into the body avoids a deep copy of long lists such as bookings or invoices.
    // Callers may still add sibling keys to reply.body afterwards, as roomsList and deletionLogs
    // do.
    Reply reply{200, Json::object()};
    reply.body["status"] = "success";
    reply.body["data"] = std::move(items);
    return reply;
}

StandinBackend::Reply StandinBackend::notFound() {
    return failure(404, QStringLiteral("السجل المطلوب غير موجود."));
}

// Only the first page is ever built, in a Laravel-style paginator shape. With 45 items and a page
// size of 20, data keeps 20 items, from is 1, to is 20, total is 45 and last_page is (45 + 19) /
// 20 = 3.
Json StandinBackend::page(Json items) const {
    const size_t total = items.size();
    // With paging off, the page holds everything, and max with 1 stops an empty list from giving a
    // page size of zero, which would divide by zero in last_page.
    const size_t perPage = m_pageSize > 0 ? static_cast<size_t>(m_pageSize) : std::max<size_t>(total, 1);
    Json first = std::move(items);
    if (first.size() > perPage)
        first.erase(first.begin() + static_cast<std::ptrdiff_t>(perPage), first.end());
    const size_t shown = first.size();
    Json result = Json::object();
    result["current_page"] = 1;
    result["data"] = std::move(first); // assigned, not listed: an initializer list would copy it
    // An empty list reports null for from and to, like a paginator with no rows, while last_page
    // still says 1.
    result["from"] = total ? Json(1) : Json();
    result["to"] = total ? Json(shown) : Json();
    result["per_page"] = perPage;
    result["total"] = total;
    result["last_page"] = std::max<size_t>(1, (total + perPage - 1) / perPage);
    return result;
}

// Only paths under /api/ reach route, and anything else is a 404. Every reply, including the 500
// for a thrown exception, goes out as JSON with the configured delay.
HttpResponse StandinBackend::handle(const HttpRequest& request) {
    Reply reply;
    const QByteArray path = request.path;
    if (!path.startsWith("/api/")) {
        reply = failure(404, QStringLiteral("المسار غير موجود."));
    } else {
        Call call;
        call.request = &request;
        call.method = request.method.toUpper();
        // Dropping the first five characters removes "/api/". Removing the empty parts makes
        // doubled and trailing slashes harmless: "/api/staff//rooms/" gives the segments staff and
        // rooms.
        call.segments = path.mid(5).split('/');
        call.segments.removeAll(QByteArray());
        try {
            reply = route(call);
        } catch (const std::exception&) {
            // A fault of the stand-in itself: answer it instead of ending the program.
            reply = failure(500, QStringLiteral("خطأ داخلي في الخادم."));
        }
    }
    // Stored texts are valid UTF-8; "replace" keeps a stray byte from ever ending the program.
    HttpResponse response = HttpResponse::json(
        reply.status, QByteArray::fromStdString(reply.body.dump(-1, ' ', false, Json::error_handler_t::replace)));
    // Each response carries the same artificial delay, which handle does not apply itself.
    response.delayMs = m_delayMs;
    return response;
}

// The method and the segment count must match exactly, and literal parts are compared byte for
// byte. A "{id}" part must parse as a 64-bit integer without a sign. So "staff/rooms/12" against
// {"staff","rooms","{id}"} stores 12, while "-12", "+12" and "12a" fail the match.
bool StandinBackend::matches(Call& call, const char* method, const std::vector<const char*>& pattern) const {
    if (call.method != method || call.segments.size() != static_cast<qsizetype>(pattern.size()))
        return false;
    std::vector<qint64> ids;
    int i = 0;
    for (const char* part : pattern) {
        const QByteArray& segment = call.segments[i++];
        if (qstrcmp(part, "{id}") == 0) {
            bool ok = false;
            const qint64 id = segment.toLongLong(&ok);
            // toLongLong accepts a leading sign, so the sign is rejected here to keep ids to plain
            // digits.
            if (!ok || segment.startsWith('+') || segment.startsWith('-'))
                return false;
            ids.push_back(id);
        } else if (segment != part) {
            return false;
        }
    }
    // call.ids changes only on a full match, so a handler reads the ids of the pattern that
    // selected it. The ids vector is empty for patterns without "{id}".
    call.ids = std::move(ids);
    return true;
}

// Returns a 403 reply to send in place of the handler, or nullopt when the call may go on. First
// the area decides who may act at all, by role name, by a named permission, or through the admin
// and owner checks. Then, for a write route, an owner is refused even when the area allowed them.
std::optional<StandinBackend::Reply> StandinBackend::require(const Call& call, Area area, bool write) const {
    const Json& user = *call.user;
    const std::string role = str(user, "role");
    const bool admin = isAdmin(user);
    const bool owner = isOwner(user);
    bool allowed = false;
    switch (area) {
    case Area::Staff:
        // Any account whose role is not guest passes the Staff area, including one with no
        // permissions.
        allowed = role != "guest";
        break;
    case Area::Reception:
        allowed = hasPermission(user, "reception") || role == "reception" || admin || owner;
        break;
    case Area::Finance:
        // The Finance area takes either the accountant or the invoices permission, so a user
        // holding only invoices can also reach the cash book and reports.
        allowed = hasPermission(user, "accountant") || hasPermission(user, "invoices") || role == "accountant" ||
                  admin || owner;
        break;
    case Area::Cleaning:
        // The Cleaning area also admits reception, by permission or by role, beside cleaners.
        allowed = hasPermission(user, "cleaning") || hasPermission(user, "reception") || role == "cleaner" ||
                  role == "reception" || admin || owner;
        break;
    case Area::Maintenance:
        allowed = hasPermission(user, "maintenance") || role == "maintenance" || admin || owner;
        break;
    case Area::Complaints:
        allowed = hasPermission(user, "reception") || role == "reception" || admin || owner;
        break;
    case Area::Admin:
        allowed = admin || owner;
        break;
    }
    if (!allowed)
        return failure(403, QString::fromUtf8(kNoRight));
    // This check comes after the area check, so an owner who calls a route of any area gets the
    // read-only message, never the no-right one.
    if (write && owner)
        return failure(403, QString::fromUtf8(kOwnerReadOnly));
    return std::nullopt;
}

// The order matters: the body is parsed first so the login handler can read it, login runs before
// any token check, and every other route needs a session. After that, the route table is scanned,
// then the routes whose handler takes a create flag, and then the chat routes.
StandinBackend::Reply StandinBackend::route(Call& call) {
    // An empty or all-whitespace body counts as an empty object, so GET and DELETE calls without a
    // body pass the object check.
    const bool hasBody = !call.request->body.trimmed().isEmpty();
    if (hasBody) {
        // With allow_exceptions set to false, malformed JSON yields a discarded value instead of
        // throwing. A valid array or number is refused too, because handlers index the body by
        // key.
        call.body = Json::parse(call.request->body.constBegin(), call.request->body.constEnd(), nullptr, false);
        if (call.body.is_discarded() || !call.body.is_object())
            return failure(400, QStringLiteral("جسم الطلب ليس كائن JSON صالحاً."));
    } else {
        call.body = Json::object();
    }

    // Login is the only route reachable without a token.
    if (matches(call, "POST", {"auth", "login"}))
        return login(call);

    const QByteArray authorization = call.request->header("Authorization");
    // Only the exact prefix "Bearer " with that capital and one space is accepted. The rest is
    // trimmed, and an unknown or empty token leaves call.user null, which gives the 401.
    const QByteArray token = authorization.startsWith("Bearer ") ? authorization.mid(7).trimmed() : QByteArray();
    auto session = token.isEmpty() ? m_sessions.constEnd() : m_sessions.constFind(token);
    // A session whose user id is no longer in the users table also ends with a null user and a
    // 401.
    call.user = session == m_sessions.constEnd() ? nullptr : m_store.find(m_store.users, session.value());
    if (!call.user)
        return failure(401, QStringLiteral("غير مصرح بالدخول: يرجى تسجيل الدخول من جديد."));

    struct Route {
        const char* method;
        std::vector<const char*> pattern;
        Area area;
        bool write;
        Reply (StandinBackend::*handler)(const Call&);
    };
    using B = StandinBackend;
    // Each route lists its method, its path pattern, the area require checks, whether it is a
    // write, which owners may not call, and its handler. The table is static and built once.
    static const Route routes[] = {
        {"GET", {"staff", "dashboard"}, Area::Staff, false, &B::dashboard},
        {"GET", {"staff", "notifications"}, Area::Staff, false, &B::notificationsList},
        {"POST", {"staff", "notifications", "read-all"}, Area::Staff, false, &B::notificationsReadAll},
        {"POST", {"staff", "notifications", "broadcast"}, Area::Staff, true, &B::broadcast},
        {"POST", {"staff", "notifications", "{id}", "read"}, Area::Staff, false, &B::notificationRead},
        {"GET", {"staff", "support", "tickets"}, Area::Staff, false, &B::supportTickets},
        {"POST", {"staff", "support", "tickets"}, Area::Staff, false, &B::supportCreate},
        {"GET", {"staff", "support", "tickets", "{id}"}, Area::Staff, false, &B::supportTicket},
        {"POST", {"staff", "support", "tickets", "{id}", "reply"}, Area::Staff, false, &B::supportReply},
        {"GET", {"staff", "rooms"}, Area::Staff, false, &B::roomsList},
        {"DELETE", {"staff", "rooms", "{id}"}, Area::Reception, true, &B::roomDelete},
        {"GET", {"staff", "room-types"}, Area::Reception, false, &B::roomTypesList},
        {"DELETE", {"staff", "room-types", "{id}"}, Area::Reception, true, &B::roomTypeDelete},
        {"GET", {"staff", "cleaning"}, Area::Cleaning, false, &B::cleaningList},
        {"POST", {"staff", "cleaning", "{id}", "complete"}, Area::Cleaning, true, &B::cleaningComplete},
        {"GET", {"staff", "bookings"}, Area::Reception, false, &B::bookingsList},
        {"POST", {"staff", "bookings"}, Area::Reception, true, &B::bookingCreate},
        {"PUT", {"staff", "bookings", "{id}"}, Area::Reception, true, &B::bookingUpdate},
        {"PUT", {"staff", "bookings", "{id}", "status"}, Area::Reception, true, &B::bookingStatus},
        {"POST", {"staff", "bookings", "{id}", "check-in"}, Area::Reception, true, &B::bookingCheckIn},
        {"POST", {"staff", "bookings", "{id}", "check-out"}, Area::Reception, true, &B::bookingCheckOut},
        {"POST", {"staff", "bookings", "{id}", "cancel"}, Area::Reception, true, &B::bookingCancel},
        {"GET", {"staff", "guests"}, Area::Reception, false, &B::guestsList},
        {"DELETE", {"staff", "guests", "{id}"}, Area::Reception, true, &B::guestDelete},
        {"GET", {"staff", "guests", "{id}", "stays"}, Area::Reception, false, &B::guestStays},
        {"GET", {"staff", "invoices"}, Area::Finance, false, &B::invoicesList},
        {"POST", {"staff", "invoices"}, Area::Finance, true, &B::invoiceCreate},
        {"POST", {"staff", "invoices", "{id}", "pay"}, Area::Finance, true, &B::invoicePay},
        {"DELETE", {"staff", "invoices", "{id}"}, Area::Finance, true, &B::invoiceDelete},
        {"GET", {"staff", "accounts"}, Area::Finance, false, &B::accountsList},
        {"POST", {"staff", "accounts"}, Area::Finance, true, &B::accountCreate},
        {"DELETE", {"staff", "accounts", "{id}"}, Area::Finance, true, &B::accountDelete},
        {"GET", {"staff", "reports", "accounting"}, Area::Finance, false, &B::accountingReport},
        {"GET", {"staff", "maintenance"}, Area::Maintenance, false, &B::maintenanceList},
        {"POST", {"staff", "maintenance"}, Area::Maintenance, true, &B::maintenanceCreate},
        {"PUT", {"staff", "maintenance", "{id}", "status"}, Area::Maintenance, true, &B::maintenanceStatus},
        {"GET", {"staff", "complaints"}, Area::Complaints, false, &B::complaintsList},
        {"POST", {"staff", "complaints"}, Area::Complaints, true, &B::complaintCreate},
        {"PUT", {"staff", "complaints", "{id}"}, Area::Complaints, true, &B::complaintUpdate},
        {"GET", {"staff", "deletion-logs"}, Area::Admin, false, &B::deletionLogs},
        {"GET", {"staff", "employees"}, Area::Admin, false, &B::employeesList},
        {"POST", {"staff", "employees"}, Area::Admin, true, &B::employeeCreate},
        {"PUT", {"staff", "employees", "{id}", "permissions"}, Area::Admin, true, &B::employeePermissions},
        {"GET", {"staff", "printer-settings"}, Area::Staff, false, &B::printerSettings},
        {"POST", {"staff", "printer-settings"}, Area::Admin, true, &B::printerSettingsSave},
        {"GET", {"staff", "scanner", "lookup"}, Area::Staff, false, &B::scannerLookup},
    };
    // The first matching entry wins, and require runs before its handler. A user refused on a
    // matching route never falls through to a later route.
    for (const Route& r : routes) {
        if (!matches(call, r.method, r.pattern))
            continue;
        // A refusal is returned as is and the handler is not called, so a refused call changes
        // nothing in the store.
        if (auto refused = require(call, r.area, r.write))
            return *refused;
        return (this->*r.handler)(call);
    }

    // Routes whose handler takes a flag, and the messenger (open to guest accounts too).
    if (matches(call, "POST", {"staff", "rooms"}) || matches(call, "PUT", {"staff", "rooms", "{id}"})) {
        // Create and update of rooms share one handler. Both methods are writes in the Reception
        // area, checked the same way as the table routes.
        if (auto refused = require(call, Area::Reception, true))
            return *refused;
        // POST means create and PUT means update. On PUT, matches has left the room id in
        // call.ids[0].
        return roomSave(call, call.method == "POST");
    }
    if (matches(call, "POST", {"staff", "room-types"}) || matches(call, "PUT", {"staff", "room-types", "{id}"})) {
        if (auto refused = require(call, Area::Reception, true))
            return *refused;
        return roomTypeSave(call, call.method == "POST");
    }
    if (matches(call, "POST", {"staff", "guests"}) || matches(call, "PUT", {"staff", "guests", "{id}"})) {
        if (auto refused = require(call, Area::Reception, true))
            return *refused;
        return guestSave(call, call.method == "POST");
    }
    // The three chat routes skip require, so any signed-in account, guests included, reaches them.
    if (matches(call, "GET", {"chat", "contacts"}))
        return chatContacts(call);
    if (matches(call, "GET", {"chat", "messages"}))
        return chatMessages(call);
    if (matches(call, "POST", {"chat", "send"}))
        return chatSend(call);
    return failure(404, QStringLiteral("المسار غير موجود."));
}

// ---------------------------------------------------------------------------------------------
// Login

StandinBackend::Reply StandinBackend::login(const Call& call) {
    // The email is trimmed and lowercased, and stored emails are compared the same way, so case
    // and stray spaces do not matter. The password must be a non-empty JSON string. A number or a
    // missing key gets the 422 even if it looks like a password.
    const QString email = trimmed(call.body, "email").toLower();
    const Json password = at(call.body, "password");
    if (email.isEmpty() || !password.is_string() || password.get<std::string>().empty())
        return failure(422, QStringLiteral("يرجى إدخال البريد الإلكتروني وكلمة المرور."));
    // The first user whose normalized email matches decides the result. A wrong password breaks
    // out of the loop, so it gets the same 401 as an unknown email and no later user with that
    // email is tried.
    for (auto& [id, user] : m_store.users) {
        if (qstr(user, "email").trimmed().toLower() != email)
            continue;
        if (!HotelStore::passwordMatches(user, QString::fromStdString(password.get<std::string>())))
            break;
        // 32 bytes are filled as eight 32-bit words from the system generator, so the hex token is
        // 64 characters long. The token maps to the user's id, and route looks it up on every
        // later call.
        QByteArray raw(32, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), raw.size() / 4);
        const QByteArray token = raw.toHex();
        m_sessions.insert(token, id);
        RecordViews views(m_store);
        return success(QStringLiteral("تم تسجيل الدخول بنجاح."),
                       Json{{"token", token.toStdString()}, {"user", views.currentUser(user)}});
    }
    return failure(401, QStringLiteral("البريد الإلكتروني أو كلمة المرور غير صحيحة."));
}

// ---------------------------------------------------------------------------------------------
// Overview and notifications

StandinBackend::Reply StandinBackend::dashboard(const Call&) {
    // Builds the whole overview in one pass per table. It counts rooms by status, counts today's
    // bookings and this year's bookings per month, sums the cash book into per-currency wallets
    // and monthly revenue charts, totals the deletion logs, and takes up to five of the newest
    // invoices, new complaints and bookings.
    RecordViews views(m_store);
    int total = 0, available = 0, occupied = 0, booked = 0, cleaning = 0, maintenance = 0;
    for (const auto& [id, room] : m_store.rooms) {
        ++total;
        const std::string status = str(room, "status");
        available += status == "available";
        occupied += status == "occupied";
        booked += status == "booked";
        maintenance += status == "maintenance";
        // A room counts as cleaning either by status or by its needs_cleaning flag, so an
        // available room with the flag set is counted under both available and cleaning.
        cleaning += status == "cleaning" || flag(room, "needs_cleaning");
    }
    const std::string today = s(todayText());
    const int year = QDate::currentDate().year();
    int todayBookings = 0;
    Json monthlyBookings = Json::array();
    std::vector<int> bookingsByMonth(12, 0);
    for (const auto& [id, booking] : m_store.bookings) {
        // created_at is compared by its first ten characters, which for the nowText format is the
        // date, against today's date text.
        if (str(booking, "created_at").substr(0, 10) == today)
            ++todayBookings;
        const QDate in = QDate::fromString(qstr(booking, "check_in"), QStringLiteral("yyyy-MM-dd"));
        // Bookings are charted by the month of their check_in in the current year, and cancelled
        // ones are left out. A month index of 0 to 11 comes from QDate::month() minus one.
        if (in.isValid() && in.year() == year && str(booking, "status") != "cancelled")
            ++bookingsByMonth[in.month() - 1];
    }
    for (int n : bookingsByMonth)
        monthlyBookings.push_back(n);

    double todaySyp = 0, todayUsd = 0;
    double incomeSyp = 0, incomeUsd = 0, expenseSyp = 0, expenseUsd = 0;
    std::vector<double> revenueSyp(12, 0.0), revenueUsd(12, 0.0);
    // Every entry, whatever its date, goes into the income or expense wallet of its currency, and
    // any currency other than SYP is treated as USD. Only income then feeds today's revenue and
    // the monthly revenue chart.
    for (const auto& [id, entry] : m_store.entries) {
        const bool income = str(entry, "type") == "income";
        const bool syp = str(entry, "currency") == "SYP";
        const double amount = num(entry, "amount");
        (income ? (syp ? incomeSyp : incomeUsd) : (syp ? expenseSyp : expenseUsd)) += amount;
        if (!income)
            continue;
        const QString day = qstr(entry, "transaction_date");
        // transaction_date is compared as text with today's date, so an entry counts for today
        // only when it holds exactly that date in yyyy-MM-dd form.
        if (day.toStdString() == today)
            (syp ? todaySyp : todayUsd) += amount;
        const QDate date = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
        if (date.isValid() && date.year() == year)
            (syp ? revenueSyp : revenueUsd)[date.month() - 1] += amount;
    }
    Json chartSyp = Json::array(), chartUsd = Json::array();
    for (int m = 0; m < 12; ++m) {
        chartSyp.push_back(money(revenueSyp[m]));
        chartUsd.push_back(money(revenueUsd[m]));
    }

    double deletedSyp = 0, deletedUsd = 0;
    // Deleted records are totalled by their logged amount and currency, with anything not SYP
    // counted as USD, like the wallets.
    for (const auto& [id, log] : m_store.deletionLogs)
        (str(log, "currency") == "SYP" ? deletedSyp : deletedUsd) += num(log, "amount");
    Json recentDeletions = Json::array();
    // Reverse iteration gives the highest ids first, and the size check stops at five.
    for (auto it = m_store.deletionLogs.rbegin(); it != m_store.deletionLogs.rend() && recentDeletions.size() < 5; ++it)
        recentDeletions.push_back(views.deletionLog(it->second, true));

    Json recentInvoices = Json::array();
    for (auto it = m_store.invoices.rbegin(); it != m_store.invoices.rend() && recentInvoices.size() < 5; ++it)
        recentInvoices.push_back(views.invoiceShort(it->second));
    // The loop keeps walking from newest to oldest until five complaints with status new, or no
    // status, are found. Complaints with other statuses are skipped, not counted.
    Json recentComplaints = Json::array();
    for (auto it = m_store.complaints.rbegin(); it != m_store.complaints.rend() && recentComplaints.size() < 5; ++it)
        if (str(it->second, "status") == "new" || str(it->second, "status").empty())
            recentComplaints.push_back(views.complaint(it->second));
    Json recentBookings = Json::array();
    for (auto it = m_store.bookings.rbegin(); it != m_store.bookings.rend() && recentBookings.size() < 5; ++it) {
        Json flat = views.bookingFlat(it->second);
        // The flat booking view is trimmed of its invoice for this list. Other callers of
        // bookingFlat keep it.
        flat.erase("invoice");
        recentBookings.push_back(flat);
    }

    // occupancy_rate is occupied over total as a percentage with one decimal: 3 occupied of 8
    // rooms gives 3000 / 8 = 375, which rounds to 375 and gives 37.5. No rooms gives 0.0, not a
    // division by zero.
    Json data =
        Json{{"rooms", Json{{"total", total},
                            {"available", available},
                            {"occupied", occupied},
                            {"booked", booked},
                            {"cleaning", cleaning},
                            {"maintenance", maintenance},
                            {"occupancy_rate", total ? std::round(occupied * 1000.0 / total) / 10.0 : 0.0}}},
             {"today_stats", Json{{"today_bookings", todayBookings},
                                  {"today_revenue_syp", money(todaySyp)},
                                  {"today_revenue_usd", money(todayUsd)}}},
             {"wallets", Json{{"syp", Json{{"income", money(incomeSyp)},
                                           {"expense", money(expenseSyp)},
                                           {"profit", money(incomeSyp - expenseSyp)}}},
                              {"usd", Json{{"income", money(incomeUsd)},
                                           {"expense", money(expenseUsd)},
                                           {"profit", money(incomeUsd - expenseUsd)}}}}},
             {"deletion_logs_summary", Json{{"count", m_store.deletionLogs.size()},
                                            {"total_syp", money(deletedSyp)},
                                            {"total_usd", money(deletedUsd)},
                                            {"recent", recentDeletions}}},
             {"charts", Json{{"months_labels", Json::array({"يناير", "فبراير", "مارس", "أبريل", "مايو", "يونيو",
                                                            "يوليو", "أغسطس", "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر"})},
                             {"monthly_revenue_syp", chartSyp},
                             {"monthly_revenue_usd", chartUsd},
                             {"monthly_bookings", monthlyBookings}}},
             {"recent_invoices", recentInvoices},
             {"recent_complaints", recentComplaints},
             {"recent_bookings", recentBookings}};
    // The monthly arrays hold twelve values in calendar order, matching the twelve month labels by
    // index.
    return ok(Json{{"status", "success"}, {"data", data}});
}

// Decides whether a notification is visible to a user, by its target against the user's role,
// admin or owner standing, and permissions. notificationsList, notificationRead and
// notificationsReadAll all use it.
bool StandinBackend::sees(const Json& notification, const Json& user) const {
    const std::string target = str(notification, "target");
    const std::string role = str(user, "role");
    // A notification with no target, or the everyone target, is visible to every account.
    if (target.empty() || target == "everyone")
        return true;
    // Guest-targeted notifications go only to guests, and guests see nothing else except everyone
    // ones.
    if (target == "guest")
        return role == "guest";
    if (role == "guest")
        return false;
    // The staff target reaches all non-guest accounts, and admins and owners see every non-guest
    // target.
    if (target == "staff" || isAdmin(user) || isOwner(user))
        return true;
    // Otherwise the user's role must equal the target, or the user must hold a permission of that
    // name. The cleaner target is checked against the cleaning permission, so a reception user
    // with cleaning permission sees cleaner notifications.
    return target == role || hasPermission(user, target == "cleaner" ? "cleaning" : target.c_str());
}

void StandinBackend::notify(const std::string& type, const QString& title, const QString& message,
                            const std::string& icon, const std::string& link, const std::string& target) {
    // Notifications start with an empty read_by list and are marked read per user. An empty link
    // is stored as null. The created_at uses the nowText form that timeAgo parses.
    const qint64 id = m_store.nextId(m_store.notifications);
    m_store.notifications[id] = Json{{"id", id},
                                     {"type", type},
                                     {"title", s(title)},
                                     {"message", s(message)},
                                     {"icon", icon},
                                     {"link", link.empty() ? Json() : Json(link)},
                                     {"target", target},
                                     {"read_by", Json::array()},
                                     {"created_at", s(nowText())}};
}

StandinBackend::Reply StandinBackend::notificationsList(const Call& call) {
    // Reading state is per user: a notification counts as read when this user's id is in its
    // read_by array.
    const qint64 me = JsonRead::id(*call.user, "id");
    Json items = Json::array();
    int unread = 0;
    // Newest first by id, and invisible notifications are skipped before they are counted, so
    // unread_count covers only what this user can see.
    for (auto it = m_store.notifications.rbegin(); it != m_store.notifications.rend(); ++it) {
        const Json& n = it->second;
        if (!sees(n, *call.user))
            continue;
        bool read = false;
        // Only integer entries of read_by are compared. Any other kind of element in that array
        // never marks the notification as read.
        for (const Json& reader : at(n, "read_by"))
            read = read || (reader.is_number_integer() && reader.get<qint64>() == me);
        unread += !read;
        items.push_back(Json{{"id", n["id"]},
                             {"type", at(n, "type")},
                             {"title", at(n, "title")},
                             {"message", at(n, "message")},
                             {"icon", at(n, "icon")},
                             {"link", at(n, "link")},
                             {"is_read", read},
                             {"time_ago", s(timeAgo(qstr(n, "created_at")))},
                             {"created_at", at(n, "created_at")}});
    }
    return ok(Json{{"status", "success"}, {"unread_count", unread}, {"data", items}});
}

StandinBackend::Reply StandinBackend::notificationRead(const Call& call) {
    // An existing notification the user cannot see answers 404 exactly like a missing one.
    Json* n = m_store.find(m_store.notifications, call.ids[0]);
    if (!n || !sees(*n, *call.user))
        return notFound();
    const qint64 me = JsonRead::id(*call.user, "id");
    Json& readers = (*n)["read_by"];
    if (!readers.is_array())
        readers = Json::array();
    // The user's id is added at most once, so marking twice leaves the list unchanged and still
    // answers success.
    if (std::find(readers.begin(), readers.end(), Json(me)) == readers.end())
        readers.push_back(me);
    return success(QStringLiteral("تم تعليم الإشعار كمقروء."));
}

StandinBackend::Reply StandinBackend::notificationsReadAll(const Call& call) {
    const qint64 me = JsonRead::id(*call.user, "id");
    // Marks every notification visible to this user. A read_by that is not an array is reset
    // first, as in notificationRead.
    for (auto& [id, n] : m_store.notifications) {
        if (!sees(n, *call.user))
            continue;
        Json& readers = n["read_by"];
        if (!readers.is_array())
            readers = Json::array();
        if (std::find(readers.begin(), readers.end(), Json(me)) == readers.end())
            readers.push_back(me);
    }
    return success(QStringLiteral("تم تعليم جميع الإشعارات كمقروءة."));
}

StandinBackend::Reply StandinBackend::broadcast(const Call& call) {
    // The target must be one of these six names, the same names sees understands. The icon falls
    // back to a default when empty.
    static const std::set<std::string> targets = {"everyone", "staff", "reception", "cleaner", "maintenance", "guest"};
    const QString title = trimmed(call.body, "title");
    const QString message = trimmed(call.body, "message");
    const std::string target = str(call.body, "target");
    std::string icon = str(call.body, "icon");
    if (title.isEmpty() || message.isEmpty())
        return failure(422, QStringLiteral("يرجى كتابة عنوان الإشعار ونصه."));
    if (!targets.count(target))
        return failure(422, QStringLiteral("الفئة المستهدفة غير معروفة."));
    if (icon.empty())
        icon = "📢";
    notify("broadcast", title, message, icon, "", target);
    return success(QStringLiteral("تم إرسال الإشعار وتعميمه بنجاح."));
}

// ---------------------------------------------------------------------------------------------
// Support and messenger

StandinBackend::Reply StandinBackend::supportTickets(const Call&) {
    RecordViews views(m_store);
    // Pointers into the table avoid copying tickets before sorting. The stable sort on updated_at
    // text, newest first, keeps tickets with equal times in table order.
    std::vector<const Json*> tickets;
    for (const auto& [id, ticket] : m_store.supportTickets)
        tickets.push_back(&ticket);
    std::stable_sort(tickets.begin(), tickets.end(),
                     [](const Json* a, const Json* b) { return str(*a, "updated_at") > str(*b, "updated_at"); });
    Json items = Json::array();
    for (const Json* ticket : tickets)
        items.push_back(views.supportTicket(*ticket, false));
    return listReply(std::move(items));
}

StandinBackend::Reply StandinBackend::supportCreate(const Call& call) {
    // department and priority must each be one of their listed names. A missing one reads as empty
    // and is refused.
    static const std::set<std::string> departments = {"technical", "billing", "sales", "feature_request", "general"};
    static const std::set<std::string> priorities = {"low", "medium", "high", "urgent"};
    const QString subject = trimmed(call.body, "subject");
    const QString message = trimmed(call.body, "message");
    if (subject.isEmpty() || message.isEmpty())
        return failure(422, QStringLiteral("يرجى كتابة عنوان التذكرة وتفاصيلها."));
    if (!departments.count(str(call.body, "department")) || !priorities.count(str(call.body, "priority")))
        return failure(422, QStringLiteral("القسم أو الأولوية غير معروفة."));
    const qint64 id = m_store.nextId(m_store.supportTickets);
    const std::string now = s(nowText());
    // The ticket number adds 1000 to the id, so ticket 7 becomes TCK-1007.
    const std::string number = "TCK-" + std::to_string(1000 + id);
    // The ticket starts open with the subject and the first message. The message id is 1 and its
    // created_at uses Qt::ISODate, so it has a "T" between date and time, unlike the ticket's own
    // timestamps.
    m_store.supportTickets[id] =
        Json{{"id", id},
             {"ticket_number", number},
             {"subject", s(subject)},
             {"department", str(call.body, "department")},
             {"priority", str(call.body, "priority")},
             {"status", "open"},
             {"created_at", now},
             {"updated_at", now},
             {"messages", Json::array({Json{{"id", 1},
                                            {"is_staff_reply", false},
                                            {"sender_id", (*call.user)["id"]},
                                            {"sender_name", at(*call.user, "name")},
                                            {"created_at", s(QDateTime::currentDateTime().toString(Qt::ISODate))},
                                            {"message", s(message)}}})}};
    RecordViews views(m_store);
    return success(QStringLiteral("تم إرسال التذكرة بنجاح، رقم التذكرة %1.").arg(QString::fromStdString(number)),
                   Json{{"ticket", views.supportTicket(m_store.supportTickets[id], true)}});
}

StandinBackend::Reply StandinBackend::supportTicket(const Call& call) {
    // Any staff member can open any ticket by id. The view passed true includes its messages, the
    // list passes false.
    const Json* ticket = m_store.find(m_store.supportTickets, call.ids[0]);
    if (!ticket)
        return notFound();
    RecordViews views(m_store);
    return ok(Json{{"status", "success"}, {"ticket", views.supportTicket(*ticket, true)}});
}

StandinBackend::Reply StandinBackend::supportReply(const Call& call) {
    Json* ticket = m_store.find(m_store.supportTickets, call.ids[0]);
    if (!ticket)
        return notFound();
    const QString message = trimmed(call.body, "message");
    if (message.isEmpty())
        return failure(422, QStringLiteral("يرجى كتابة نص الرد."));
    // A closed ticket takes no more replies. Any other status, once replied to, becomes open
    // again.
    if (str(*ticket, "status") == "closed")
        return failure(422, QStringLiteral("التذكرة مغلقة ولا تقبل ردوداً جديدة."));
    Json& messages = (*ticket)["messages"];
    if (!messages.is_array())
        messages = Json::array();
    // The next message id is one past the highest present: messages 1 and 3 give 4. An empty list
    // starts at 1.
    qint64 next = 1;
    for (const Json& m : messages)
        next = std::max(next, JsonRead::id(m, "id") + 1);
    // is_staff_reply stays false because replies here are sent by the hotel's own user. Bumping
    // updated_at afterwards moves the ticket to the top of supportTickets.
    messages.push_back(Json{{"id", next},
                            {"is_staff_reply", false},
                            {"sender_id", (*call.user)["id"]},
                            {"sender_name", at(*call.user, "name")},
                            {"created_at", s(QDateTime::currentDateTime().toString(Qt::ISODate))},
                            {"message", s(message)}});
    (*ticket)["status"] = "open";
    (*ticket)["updated_at"] = s(nowText());
    return success(QStringLiteral("تم إرسال الرد بنجاح."));
}

StandinBackend::Reply StandinBackend::chatContacts(const Call& call) {
    // Builds one entry per other user with the count of messages they sent that are still unread
    // and the text of the latest message between the two. The cost grows with users times
    // messages, since each user rescans the whole message table.
    const qint64 me = JsonRead::id(*call.user, "id");
    struct Contact {
        Json record;
        std::string lastAt;
    };
    std::vector<Contact> contacts;
    for (const auto& [id, user] : m_store.users) {
        if (id == me)
            continue;
        int unread = 0;
        std::string last;
        std::string lastAt;
        // Messages are walked in id order, so last and lastAt end as the highest-id message of the
        // pair.
        for (const auto& [mid, m] : m_store.chatMessages) {
            const qint64 from = JsonRead::id(m, "sender_id");
            const qint64 to = JsonRead::id(m, "receiver_id");
            if (!((from == me && to == id) || (from == id && to == me)))
                continue;
            // Only messages from the contact to this user count as unread. The user's own messages
            // never do.
            if (from == id && !flag(m, "read"))
                ++unread;
            last = str(m, "body");
            lastAt = str(m, "created_at");
        }
        contacts.push_back({Json{{"id", id},
                                 {"name", at(user, "name")},
                                 {"role", at(user, "role")},
                                 {"role_label", s(RecordViews::roleLabel(qstr(user, "role")))},
                                 {"email", at(user, "email")},
                                 {"unread_count", unread},
                                 {"last_message", last.empty() ? Json() : Json(last)}},
                            lastAt});
    }
    // Contacts sort by their last message time as text, newest first. Contacts without messages
    // have an empty time and go last, staying in user id order among themselves.
    std::stable_sort(contacts.begin(), contacts.end(),
                     [](const Contact& a, const Contact& b) { return a.lastAt > b.lastAt; });
    Json items = Json::array();
    for (Contact& c : contacts)
        items.push_back(std::move(c.record));
    return listReply(std::move(items));
}

StandinBackend::Reply StandinBackend::chatMessages(const Call& call) {
    bool okId = false;
    // The contact comes from the contact_id query value. A missing or non-numeric value, the
    // user's own id, or an unknown user are all refused with the same 422.
    const qint64 other = call.request->queryValue(QStringLiteral("contact_id")).toLongLong(&okId);
    const qint64 me = JsonRead::id(*call.user, "id");
    if (!okId || other == me || !m_store.find(m_store.users, other))
        return failure(422, QStringLiteral("جهة الاتصال غير معروفة."));
    Json items = Json::array();
    for (auto& [id, m] : m_store.chatMessages) {
        const qint64 from = JsonRead::id(m, "sender_id");
        const qint64 to = JsonRead::id(m, "receiver_id");
        if (!((from == me && to == other) || (from == other && to == me)))
            continue;
        // Reading a conversation marks each message addressed to this user as read in the store,
        // so a GET changes the unread counts that chatContacts reports.
        if (to == me)
            m["read"] = true;
        const QDateTime sentAt = QDateTime::fromString(qstr(m, "created_at"), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // An unparsable time is shown as stored. A message sent today shows only hours and
        // minutes, and an older one shows date and time.
        const QString formatted = !sentAt.isValid() ? qstr(m, "created_at")
                                  : sentAt.date() == QDate::currentDate()
                                      ? sentAt.toString(QStringLiteral("HH:mm"))
                                      : sentAt.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        items.push_back(Json{{"id", id},
                             {"body", JsonRead::at(m, "body")},
                             {"is_sender", from == me},
                             {"formatted_time", s(formatted)},
                             {"created_at", JsonRead::at(m, "created_at")}});
    }
    return listReply(std::move(items));
}

StandinBackend::Reply StandinBackend::chatSend(const Call& call) {
    const qint64 me = JsonRead::id(*call.user, "id");
    // The receiver must be another existing user. Sending to oneself is refused, like an unknown
    // id.
    const qint64 to = JsonRead::id(call.body, "receiver_id");
    const QString body = trimmed(call.body, "body");
    if (to == me || !m_store.find(m_store.users, to))
        return failure(422, QStringLiteral("جهة الاتصال غير معروفة."));
    if (body.isEmpty())
        return failure(422, QStringLiteral("لا يمكن إرسال رسالة فارغة."));
    // New messages start unread. They become read only when the receiver opens the conversation in
    // chatMessages.
    const qint64 id = m_store.nextId(m_store.chatMessages);
    m_store.chatMessages[id] =
        Json{{"id", id},     {"sender_id", me}, {"receiver_id", to}, {"body", s(body)}, {"created_at", s(nowText())},
             {"read", false}};
    return success(QStringLiteral("تم إرسال الرسالة."), Json{{"data", Json{{"id", id}}}});
}

// ---------------------------------------------------------------------------------------------
// Rooms, room types and housekeeping

StandinBackend::Reply StandinBackend::roomsList(const Call&) {
    // Rooms go in data and all room types in a sibling room_types key, so the client gets both in
    // one call.
    RecordViews views(m_store);
    Json rooms = Json::array();
    for (const auto& [id, room] : m_store.rooms)
        rooms.push_back(views.room(room));
    Json types = Json::array();
    for (const auto& [id, type] : m_store.roomTypes)
        types.push_back(views.roomType(type));
    Reply reply = listReply(std::move(rooms));
    reply.body["room_types"] = std::move(types);
    return reply;
}

StandinBackend::Reply StandinBackend::roomSave(const Call& call, bool create) {
    // On update the stored room is copied, not edited in place. Any validation failure below
    // returns before the copy is written back, so a rejected call leaves the room unchanged.
    Json* existing = create ? nullptr : m_store.find(m_store.rooms, call.ids[0]);
    if (!create && !existing)
        return notFound();
    // A new room gets its id from nextId now, but the table is written only at the end, after
    // every check has passed.
    Json room = existing ? *existing
                         : Json{{"id", m_store.nextId(m_store.rooms)},
                                {"floor", nullptr},
                                {"room_type_id", nullptr},
                                {"status", "available"},
                                {"needs_cleaning", false},
                                {"price_usd", 0.0},
                                {"price_syp", 0.0}};
    const Json& body = call.body;
    // A new room must have a room number, while an update changes it only when the key is sent.
    if (body.contains("room_number") || create) {
        const QString number = trimmed(body, "room_number");
        if (number.isEmpty())
            return failure(422, QStringLiteral("رقم الغرفة مطلوب."));
        // Room numbers are unique without regard to case, and the room itself is excluded so an
        // update may keep its own number.
        for (const auto& [id, other] : m_store.rooms)
            if (id != JsonRead::id(room, "id") && qstr(other, "room_number").compare(number, Qt::CaseInsensitive) == 0)
                return failure(422, QStringLiteral("رقم الغرفة %1 مستخدم لغرفة أخرى.").arg(number));
        room["room_number"] = s(number);
    }
    // room_type_id may be sent as null to clear the type. Otherwise it must be an integer naming
    // an existing room type.
    if (body.contains("room_type_id")) {
        const Json type = body["room_type_id"];
        if (!type.is_null() && (!type.is_number_integer() || !m_store.find(m_store.roomTypes, type.get<qint64>())))
            return failure(422, QStringLiteral("نوع الغرفة غير معروف."));
        room["room_type_id"] = type;
    }
    // Each price is optional. When sent it must parse through numberIn and not be negative, so
    // "1,500" is stored as 1500.
    for (const char* key : {"price_usd", "price_syp"}) {
        if (!body.contains(key))
            continue;
        const auto price = numberIn(body, key);
        if (!price || *price < 0)
            return failure(422, QStringLiteral("السعر يجب أن يكون رقماً غير سالب."));
        room[key] = *price;
    }
    if (body.contains("status")) {
        const std::string status = str(body, "status");
        if (!kRoomStatuses.count(status))
            return failure(422, QStringLiteral("حالة الغرفة غير معروفة."));
        room["status"] = status;
        // Setting the cleaning status also raises needs_cleaning. needs_cleaning is applied next,
        // so a body that sends both the cleaning status and needs_cleaning false ends with the
        // flag off.
        if (status == "cleaning")
            room["needs_cleaning"] = true;
    }
    if (body.contains("needs_cleaning")) {
        if (!body["needs_cleaning"].is_boolean())
            return failure(422, QStringLiteral("قيمة علامة التنظيف غير صالحة."));
        room["needs_cleaning"] = body["needs_cleaning"];
    }
    // A room going from maintenance to available closes all its open maintenance tickets with a
    // completed time. Other status changes leave the tickets alone.
    const qint64 id = JsonRead::id(room, "id");
    // Back in service: the open repair tickets of the room are done.
    if (!create && str(*existing, "status") == "maintenance" && str(room, "status") == "available") {
        for (auto& [tid, ticket] : m_store.maintenance) {
            if (JsonRead::id(ticket, "room_id") == id && str(ticket, "status") != "completed") {
                ticket["status"] = "completed";
                ticket["completed_at"] = s(nowText());
            }
        }
    }
    // Written back as a whole only now that all checks have passed.
    m_store.rooms[id] = room;
    RecordViews views(m_store);
    return success(create ? QStringLiteral("تمت إضافة الغرفة %1 بنجاح.").arg(qstr(room, "room_number"))
                          : QStringLiteral("تم تحديث بيانات الغرفة %1 بنجاح.").arg(qstr(room, "room_number")),
                   Json{{"data", views.room(m_store.rooms[id])}});
}

// Deletion is refused for an occupied room and for a room named by any booking: active bookings
// get their own message first, past ones the history message. Only when both checks pass is the
// room removed, together with its maintenance tickets.
StandinBackend::Reply StandinBackend::roomDelete(const Call& call) {
    const Json* room = m_store.find(m_store.rooms, call.ids[0]);
    if (!room)
        return notFound();
    // The room's own status is checked first, so an occupied room is refused with that message
    // even when its bookings would also refuse it.
    if (str(*room, "status") == "occupied")
        return failure(422, QStringLiteral("لا يمكن حذف غرفة مشغولة بنزيل."));
    for (const auto& [id, booking] : m_store.bookings) {
        const std::string status = str(booking, "status");
        if (JsonRead::id(booking, "room_id") == call.ids[0] &&
            (status == "pending" || status == "confirmed" || status == "checked_in"))
            return failure(422, QStringLiteral("لا يمكن حذف الغرفة لوجود حجوزات قائمة عليها."));
    }
    // Past bookings and invoices keep their room, so a room with history stays.
    for (const auto& [id, booking] : m_store.bookings)
        if (JsonRead::id(booking, "room_id") == call.ids[0])
            return failure(422, QStringLiteral("لا يمكن حذف الغرفة لارتباطها بسجل إقامات سابقة."));
    // The number is copied out before the erase, since the room record is gone afterwards.
    const QString number = qstr(*room, "room_number");
    m_store.rooms.erase(call.ids[0]);
    // The room's maintenance tickets are removed with it, because their room_id would point at
    // nothing.
    for (auto it = m_store.maintenance.begin(); it != m_store.maintenance.end();)
        it = JsonRead::id(it->second, "room_id") == call.ids[0] ? m_store.maintenance.erase(it) : std::next(it);
    return success(QStringLiteral("تم حذف الغرفة %1.").arg(number));
}

StandinBackend::Reply StandinBackend::roomTypesList(const Call&) {
    RecordViews views(m_store);
    Json items = Json::array();
    for (const auto& [id, type] : m_store.roomTypes)
        items.push_back(views.roomType(type));
    return listReply(std::move(items));
}

StandinBackend::Reply StandinBackend::roomTypeSave(const Call& call, bool create) {
    // An update replaces the whole record from the body, not just the sent keys, so an omitted
    // description becomes null.
    Json* existing = create ? nullptr : m_store.find(m_store.roomTypes, call.ids[0]);
    if (!create && !existing)
        return notFound();
    const QString name = trimmed(call.body, "name");
    if (name.isEmpty())
        return failure(422, QStringLiteral("اسم نوع الغرفة مطلوب."));
    // Create takes a fresh id, update keeps the path id.
    const qint64 id = create ? m_store.nextId(m_store.roomTypes) : call.ids[0];
    const QString description = trimmed(call.body, "description");
    m_store.roomTypes[id] =
        Json{{"id", id}, {"name", s(name)}, {"description", description.isEmpty() ? Json() : Json(s(description))}};
    return success(create ? QStringLiteral("تمت إضافة نوع الغرفة بنجاح.")
                          : QStringLiteral("تم تحديث نوع الغرفة بنجاح."),
                   Json{{"data", m_store.roomTypes[id]}});
}

StandinBackend::Reply StandinBackend::roomTypeDelete(const Call& call) {
    if (!m_store.find(m_store.roomTypes, call.ids[0]))
        return notFound();
    // A room type in use by any room cannot be deleted. The room must be changed or removed first.
    for (const auto& [id, room] : m_store.rooms)
        if (JsonRead::id(room, "room_type_id") == call.ids[0])
            return failure(422, QStringLiteral("لا يمكن حذف التصنيف لوجود غرف مرتبطة به."));
    m_store.roomTypes.erase(call.ids[0]);
    return success(QStringLiteral("تم حذف نوع الغرفة بنجاح."));
}

StandinBackend::Reply StandinBackend::cleaningList(const Call&) {
    Json items = Json::array();
    // Lists rooms that need cleaning by either mark, cleaning status or the needs_cleaning flag,
    // as the dashboard's cleaning count does. Each comes with a short room type, or null when the
    // type id names no type.
    for (const auto& [id, room] : m_store.rooms) {
        if (str(room, "status") != "cleaning" && !flag(room, "needs_cleaning"))
            continue;
        const Json* type = m_store.find(m_store.roomTypes, JsonRead::id(room, "room_type_id"));
        items.push_back(
            Json{{"id", id},
                 {"room_number", at(room, "room_number")},
                 {"status", at(room, "status")},
                 {"needs_cleaning", flag(room, "needs_cleaning")},
                 {"room_type", type ? Json{{"id", at(*type, "id")}, {"name", at(*type, "name")}} : Json()}});
    }
    return listReply(std::move(items));
}

StandinBackend::Reply StandinBackend::cleaningComplete(const Call& call) {
    Json* room = m_store.find(m_store.rooms, call.ids[0]);
    if (!room)
        return notFound();
    // A room with neither the cleaning status nor the flag is refused with a 422 instead of being
    // changed.
    if (str(*room, "status") != "cleaning" && !flag(*room, "needs_cleaning"))
        return failure(422, QStringLiteral("الغرفة %1 لا تحتاج إلى تنظيف.").arg(qstr(*room, "room_number")));
    (*room)["needs_cleaning"] = false;
    // Only the cleaning status becomes available. A room in maintenance or occupied keeps its
    // status and loses only the flag.
    if (str(*room, "status") == "cleaning")
        (*room)["status"] = "available";
    return success(QStringLiteral("تم إتمام تنظيف الغرفة %1 وأصبحت جاهزة.").arg(qstr(*room, "room_number")));
}

// ---------------------------------------------------------------------------------------------
// Bookings and guests

bool StandinBackend::roomHeldBetween(qint64 roomId, const QString& from, const QString& to,
                                     qint64 exceptBookingId) const {
    // Tells whether another booking already holds the room for an overlapping span.
    // exceptBookingId skips the booking being changed, and -1 skips none.
    for (const auto& [id, booking] : m_store.bookings) {
        if (id == exceptBookingId || JsonRead::id(booking, "room_id") != roomId)
            continue;
        const std::string status = str(booking, "status");
        // Only confirmed and checked_in bookings hold a room. Pending, cancelled and finished ones
        // never block.
        if (status != "confirmed" && status != "checked_in")
            continue;
        // Dates compare as yyyy-MM-dd text, and the spans are half-open: they overlap when each
        // starts before the other ends. A stay leaving on the day another arrives does not
        // overlap.
        if (qstr(booking, "check_in") < to && from < qstr(booking, "check_out"))
            return true;
    }
    return false;
}

// Recomputes the status of a room from the bookings other than exceptBookingId. It changes only
// rooms that are booked or occupied, so maintenance and cleaning are never overwritten.
void StandinBackend::releaseRoom(qint64 roomId, qint64 exceptBookingId) {
    Json* room = m_store.find(m_store.rooms, roomId);
    if (!room)
        return;
    const std::string status = str(*room, "status");
    // A missing room, or one in any other status, is left as it is.
    if (status != "booked" && status != "occupied")
        return;
    bool occupiedByOther = false;
    bool bookedByOther = false;
    // Any other checked_in booking keeps the room occupied, ahead of any confirmed one that would
    // keep it booked. With neither, the room becomes available. Dates are not considered here.
    for (const auto& [id, booking] : m_store.bookings) {
        if (id == exceptBookingId || JsonRead::id(booking, "room_id") != roomId)
            continue;
        occupiedByOther = occupiedByOther || str(booking, "status") == "checked_in";
        bookedByOther = bookedByOther || str(booking, "status") == "confirmed";
    }
    (*room)["status"] = occupiedByOther ? "occupied" : bookedByOther ? "booked" : "available";
}

// Moves a booking to a status and the room with it: a stay occupies the room, a confirmed
// arrival books it, a departure sends it to cleaning and a cancellation frees it.
void StandinBackend::moveBooking(Json& booking, const std::string& status) {
    // The status is written before any check, so the booking always takes the new status, even
    // when its room is missing or the status did not change.
    const std::string before = str(booking, "status");
    booking["status"] = status;
    const qint64 bookingId = JsonRead::id(booking, "id");
    const qint64 roomId = JsonRead::id(booking, "room_id");
    Json* room = m_store.find(m_store.rooms, roomId);
    // Nothing else happens when the room is gone or the status stays the same. So moving a booking
    // from pending to pending, as bookingCreate does for pending bookings, leaves the room alone.
    if (!room || before == status)
        return;
    // A check-in marks the room occupied and clears its cleaning flag whatever state the room was
    // in.
    if (status == "checked_in") {
        (*room)["status"] = "occupied";
        (*room)["needs_cleaning"] = false;
    } else if (status == "confirmed") {
        // A confirmation books only an available room. An occupied or maintenance room keeps its
        // status.
        if (str(*room, "status") == "available")
            (*room)["status"] = "booked";
    } else if (status == "checked_out") {
        // On departure the room is first released to whatever other bookings hold it. If nothing
        // does, it goes to cleaning. The flag is raised either way, so the next check-in waits for
        // cleaningComplete.
        releaseRoom(roomId, bookingId);
        if (str(*room, "status") == "available")
            (*room)["status"] = "cleaning";
        (*room)["needs_cleaning"] = true;
    } else {
        // Cancelled and pending both land here and only release the room to any other bookings.
        releaseRoom(roomId, bookingId);
    }
}

// A guest matches on the national id found in either id_number or national_id, or on the same
// phone together with the exact same name. The first match in id order is returned. Without a
// match a new guest is created, with empty texts stored as null.
qint64 StandinBackend::findOrCreateGuest(const QString& name, const QString& father, const QString& phone,
                                         const QString& nationality, const QString& nationalId) {
    for (const auto& [id, guest] : m_store.guests) {
        // An empty national id never matches, so guests without one are told apart only by phone
        // and name.
        const bool sameId = !nationalId.isEmpty() &&
                            (qstr(guest, "id_number") == nationalId || qstr(guest, "national_id") == nationalId);
        const bool samePhone = !phone.isEmpty() && qstr(guest, "phone") == phone && qstr(guest, "name") == name;
        if (sameId || samePhone)
            return id;
    }
    // The new guest's id_type is national_id whatever document was given, and the id is stored in
    // both id fields, so later lookups on either field find it.
    const qint64 id = m_store.nextId(m_store.guests);
    auto textOrNull = [](const QString& t) { return t.isEmpty() ? Json() : Json(t.toStdString()); };
    m_store.guests[id] = Json{{"id", id},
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

StandinBackend::Reply StandinBackend::bookingsList(const Call& call) {
    // The status filter must be empty, all, or a known booking status. An unknown value is refused
    // instead of giving an empty list.
    const QString filter = call.request->queryValue(QStringLiteral("status"));
    if (!filter.isEmpty() && filter != QLatin1String("all") && !kBookingStatuses.count(s(filter)))
        return failure(422, QStringLiteral("حالة الحجز غير معروفة."));
    RecordViews views(m_store);
    Json items = Json::array();
    // Newest first by id, each with the full view, then cut to the first page.
    for (auto it = m_store.bookings.rbegin(); it != m_store.bookings.rend(); ++it)
        if (filter.isEmpty() || filter == QLatin1String("all") || qstr(it->second, "status") == filter)
            items.push_back(views.bookingFull(it->second));
    return listReply(page(std::move(items)));
}

StandinBackend::Reply StandinBackend::bookingCreate(const Call& call) {
    const Json& body = call.body;
    // Checks run in a fixed order and the first failure decides the message: the room must exist,
    // the guest needs a name, the dates must form at least one night, and the currency and status
    // must be known. Then the room must be ready for a direct check-in, and there must be no
    // overlap unless the booking is pending.
    const qint64 roomId = JsonRead::id(body, "room_id");
    Json* room = m_store.find(m_store.rooms, roomId);
    const QString name = trimmed(body, "guest_name");
    const QString checkIn = trimmed(body, "check_in");
    const QString checkOut = trimmed(body, "check_out");
    const std::string currency = str(body, "currency").empty() ? "USD" : str(body, "currency");
    const std::string status = str(body, "status").empty() ? "confirmed" : str(body, "status");
    if (!room)
        return failure(422, QStringLiteral("يرجى اختيار غرفة موجودة."));
    if (name.isEmpty())
        return failure(422, QStringLiteral("اسم النزيل مطلوب."));
    // Both dates must be valid yyyy-MM-dd texts and checkout must come later as text, so a
    // same-day stay is refused.
    if (!isDay(checkIn) || !isDay(checkOut) || checkOut <= checkIn)
        return failure(422, QStringLiteral("تاريخ المغادرة يجب أن يكون بعد تاريخ الوصول."));
    if (!kCurrencies.count(currency))
        return failure(422, QStringLiteral("العملة غير معروفة."));
    if (status != "checked_in" && status != "confirmed" && status != "pending")
        return failure(422, QStringLiteral("حالة الحجز الجديد غير صالحة."));
    const std::string roomStatus = str(*room, "status");
    // A direct check-in needs a room that is not occupied, not in maintenance or cleaning, and not
    // flagged for cleaning. A booked room is allowed here, and only the overlap check below can
    // stop it.
    if (status == "checked_in" && (roomStatus == "occupied" || roomStatus == "maintenance" ||
                                   roomStatus == "cleaning" || flag(*room, "needs_cleaning")))
        return failure(422, QStringLiteral("الغرفة %1 غير جاهزة للتسكين حالياً.").arg(qstr(*room, "room_number")));
    // Pending bookings skip the overlap check, because they do not hold the room.
    if (status != "pending" && roomHeldBetween(roomId, checkIn, checkOut, -1))
        return failure(422, QStringLiteral("الغرفة %1 محجوزة في هذه الفترة.").arg(qstr(*room, "room_number")));

    const QDate in = QDate::fromString(checkIn, QStringLiteral("yyyy-MM-dd"));
    const QDate out = QDate::fromString(checkOut, QStringLiteral("yyyy-MM-dd"));
    // The nightly rate is the room price in the booking's currency, read with num, so a missing
    // price contributes whatever num returns for it.
    const double rate = num(*room, currency == "USD" ? "price_usd" : "price_syp");
    // The total the desk showed wins; without one, the rate times the nights.
    Json total = Json(rate * static_cast<double>(in.daysTo(out)));
    // A total sent in the body replaces the computed one when numberIn accepts it and it is not
    // negative. A JSON number is kept exactly as sent, and a text is stored as the parsed number.
    // Otherwise the total is the rate times the nights: 50 a night from one day to three days
    // later gives 150.
    if (const auto sent = numberIn(body, "total_price"); sent && *sent >= 0)
        total = at(body, "total_price").is_number() ? at(body, "total_price") : Json(*sent);
    // The guest is found or created before the booking exists, so a booking that fails later could
    // still leave a new guest. No checks follow this point, though.
    const qint64 guestId = findOrCreateGuest(name, trimmed(body, "guest_father_name"), trimmed(body, "guest_phone"),
                                             trimmed(body, "guest_nationality"), trimmed(body, "guest_national_id"));
    const qint64 id = m_store.nextId(m_store.bookings);
    const QString phone = trimmed(body, "guest_phone");
    // The booking is created as pending and moveBooking then takes it to the requested status,
    // which updates the room, so creation and later changes move the room by the same rules.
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
    // moveBooking edits this local copy and the room in the store, and the copy is stored right
    // after.
    moveBooking(booking, status);
    m_store.bookings[id] = booking;
    const QString number = qstr(*room, "room_number");
    // New bookings notify every staff account through the staff target.
    notify("booking_created", QStringLiteral("حجز جديد"),
           QStringLiteral("حجز جديد للنزيل %1 في الغرفة %2.").arg(name, number), "🏨", "/bookings", "staff");
    RecordViews views(m_store);
    return success(status == "checked_in"
                       ? QStringLiteral("تم إنشاء الحجز وتسكين النزيل في الغرفة %1 بنجاح.").arg(number)
                       : QStringLiteral("تم تسجيل الحجز المسبق للغرفة %1 بنجاح.").arg(number),
                   Json{{"data", views.bookingFull(m_store.bookings[id])}});
}

StandinBackend::Reply StandinBackend::bookingUpdate(const Call& call) {
    Json* existing = m_store.find(m_store.bookings, call.ids[0]);
    if (!existing)
        return notFound();
    // Like roomSave, changes go into a copy and are stored only after all checks pass. The room
    // cannot be changed here, since room_id is never read from the body.
    Json booking = *existing;
    const Json& body = call.body;
    // Omitted dates keep their stored values, so changing only the checkout still checks it
    // against the stored check_in.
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
    // The status defaults to the stored one. Any known status may be sent, including finished
    // ones, which bookingStatus would refuse.
    std::string status = str(booking, "status");
    if (body.contains("status")) {
        status = str(body, "status");
        if (!kBookingStatuses.count(status))
            return failure(422, QStringLiteral("حالة الحجز غير معروفة."));
    }
    // Only a booking that would hold the room is checked for overlap, against the new dates and
    // without counting itself.
    if ((status == "confirmed" || status == "checked_in") &&
        roomHeldBetween(JsonRead::id(booking, "room_id"), checkIn, checkOut, call.ids[0]))
        return failure(422, QStringLiteral("الغرفة محجوزة لنزيل آخر في هذه الفترة."));
    // Moves the room along if the status changed. Otherwise the room is untouched even when the
    // dates moved.
    moveBooking(booking, status);
    m_store.bookings[call.ids[0]] = booking;
    RecordViews views(m_store);
    return success(QStringLiteral("تم تحديث بيانات الحجز #%1 بنجاح.").arg(call.ids[0]),
                   Json{{"data", views.bookingFull(booking)}});
}

StandinBackend::Reply StandinBackend::bookingStatus(const Call& call) {
    Json* booking = m_store.find(m_store.bookings, call.ids[0]);
    if (!booking)
        return notFound();
    const std::string status = str(call.body, "status");
    if (!kBookingStatuses.count(status))
        return failure(422, QStringLiteral("حالة الحجز غير معروفة."));
    // Finished and cancelled bookings are locked here. Every other known status may be set
    // directly, with the room following through moveBooking.
    const std::string before = str(*booking, "status");
    if (before == "checked_out" || before == "cancelled")
        return failure(422, QStringLiteral("لا يمكن تغيير حالة حجز منتهٍ أو ملغى."));
    // The overlap check uses the stored dates and skips this booking itself.
    if ((status == "confirmed" || status == "checked_in") &&
        roomHeldBetween(JsonRead::id(*booking, "room_id"), qstr(*booking, "check_in"), qstr(*booking, "check_out"),
                        call.ids[0]))
        return failure(422, QStringLiteral("الغرفة محجوزة لنزيل آخر في هذه الفترة."));
    // This handler works on the stored booking in place, so the change is immediate.
    moveBooking(*booking, status);
    return success(status == "confirmed" ? QStringLiteral("تم تأكيد الحجز #%1 بنجاح.").arg(call.ids[0])
                                         : QStringLiteral("تم تحديث حالة الحجز #%1.").arg(call.ids[0]));
}

StandinBackend::Reply StandinBackend::bookingCheckIn(const Call& call) {
    Json* booking = m_store.find(m_store.bookings, call.ids[0]);
    if (!booking)
        return notFound();
    const std::string status = str(*booking, "status");
    // Only confirmed or pending bookings can check in. Checked-in, finished and cancelled ones are
    // refused.
    if (status != "confirmed" && status != "pending")
        return failure(422, QStringLiteral("لا يمكن تسجيل دخول هذا الحجز في حالته الحالية."));
    Json* room = m_store.find(m_store.rooms, JsonRead::id(*booking, "room_id"));
    if (!room)
        return failure(422, QStringLiteral("غرفة الحجز غير موجودة."));
    const std::string roomStatus = str(*room, "status");
    // A room under maintenance, being cleaned, or flagged for cleaning is not ready, whatever its
    // booking says.
    if (roomStatus == "maintenance" || roomStatus == "cleaning" || flag(*room, "needs_cleaning"))
        return failure(422,
                       QStringLiteral("الغرفة %1 غير جاهزة بعد (تنظيف أو صيانة).").arg(qstr(*room, "room_number")));
    // Occupancy is checked through the other bookings instead of the room status: any other
    // checked_in booking on the same room blocks, while a room marked occupied with no such
    // booking does not.
    for (const auto& [id, other] : m_store.bookings)
        if (id != call.ids[0] && JsonRead::id(other, "room_id") == JsonRead::id(*room, "id") &&
            str(other, "status") == "checked_in")
            return failure(422, QStringLiteral("الغرفة %1 مشغولة بنزيل آخر.").arg(qstr(*room, "room_number")));
    moveBooking(*booking, "checked_in");
    notify("check_in", QStringLiteral("تسجيل دخول نزيل"),
           QStringLiteral("تم تسكين النزيل %1 في الغرفة %2.")
               .arg(qstr(*booking, "guest_name"), qstr(*room, "room_number")),
           "🛎️", "/room-rack", "staff");
    return success(QStringLiteral("تم تسجيل دخول النزيل %1 إلى الغرفة %2 بنجاح.")
                       .arg(qstr(*booking, "guest_name"), qstr(*room, "room_number")));
}

// Gives the invoice a new id and a number from the current year and the id padded to four digits,
// so invoice 12 becomes INV-<year>-0012. The invoice is then stored with id and invoice_number
// inserted first.
qint64 StandinBackend::issueInvoice(Json invoice) {
    const qint64 id = m_store.nextId(m_store.invoices);
    invoice["id"] = id;
    invoice["invoice_number"] =
        QStringLiteral("INV-%1-%2").arg(QDate::currentDate().year()).arg(id, 4, 10, QChar('0')).toStdString();
    // Keep "id" and "invoice_number" first, as every other invoice reads.
    Json ordered = Json{{"id", id}, {"invoice_number", invoice["invoice_number"]}};
    // Every other key is copied across. An id or invoice_number sent in the argument is replaced
    // by the new ones.
    for (auto it = invoice.begin(); it != invoice.end(); ++it)
        if (it.key() != "id" && it.key() != "invoice_number")
            ordered[it.key()] = it.value();
    m_store.invoices[id] = ordered;
    return id;
}

// The income of a payment goes into the cash book, linked to its invoice.
qint64 StandinBackend::bookIncome(const Json& invoice, double amount, const QString& roomNumber) {
    // Each payment adds one income entry in the invoice's currency, dated today and rounded with
    // money. Its invoice_id links it to the invoice, which accountDelete checks and invoiceDelete
    // uses to archive it.
    const qint64 id = m_store.nextId(m_store.entries);
    const QString text =
        roomNumber.isEmpty()
            ? QStringLiteral("سداد الفاتورة %1").arg(qstr(invoice, "invoice_number"))
            : QStringLiteral("سداد الفاتورة %1 - غرفة %2").arg(qstr(invoice, "invoice_number"), roomNumber);
    const std::string today = s(todayText());
    // An invoice whose booking_id reads as a non-negative id is filed under the stay category. Any
    // other, such as a room-only invoice from invoiceCreate, goes under the services category.
    m_store.entries[id] = Json{
        {"id", id},
        {"type", "income"},
        {"amount", money(amount)},
        {"currency", at(invoice, "currency")},
        {"category", JsonRead::id(invoice, "booking_id") >= 0 ? "إيراد إقامة فندقية" : "إيراد خدمات إضافية وميني بار"},
        {"title", s(text)},
        {"description", s(text)},
        {"notes", nullptr},
        {"transaction_date", today},
        {"date", today},
        {"invoice_id", at(invoice, "id")},
        {"created_at", s(nowText())}};
    return id;
}

StandinBackend::Reply StandinBackend::bookingCheckOut(const Call& call) {
    Json* booking = m_store.find(m_store.bookings, call.ids[0]);
    if (!booking)
        return notFound();
    if (str(*booking, "status") != "checked_in")
        return failure(422, QStringLiteral("لا يمكن تسجيل مغادرة حجز غير مقيم حالياً."));
    static const std::set<std::string> methods = {"cash", "card", "bank"};
    // The payment method defaults to cash and must be cash, card or bank.
    const std::string method = str(call.body, "payment_method").empty() ? "cash" : str(call.body, "payment_method");
    if (!methods.count(method))
        return failure(422, QStringLiteral("طريقة الدفع غير معروفة."));
    // An omitted service_amount is zero. A sent one that numberIn cannot read becomes -1 and is
    // refused with the negative check.
    const double services =
        call.body.contains("service_amount") ? numberIn(call.body, "service_amount").value_or(-1) : 0;
    if (services < 0)
        return failure(422, QStringLiteral("مبلغ الخدمات الإضافية يجب أن يكون رقماً غير سالب."));
    const QString description = trimmed(call.body, "service_description");
    const Json* room = m_store.find(m_store.rooms, JsonRead::id(*booking, "room_id"));
    const QString roomNumber = room ? qstr(*room, "room_number") : QString();

    RecordViews lookup(m_store);
    qint64 invoiceId = -1;
    // The invoice to settle is the last unpaid one in the order invoicesOf returns. If all are
    // paid, the last of them is used, and with none a new one is issued.
    for (qint64 candidate : lookup.invoicesOf(call.ids[0]))
        if (str(m_store.invoices.at(candidate), "status") != "paid")
            invoiceId = candidate;
    if (invoiceId < 0 && !lookup.invoicesOf(call.ids[0]).empty())
        invoiceId = lookup.invoicesOf(call.ids[0]).back();
    const std::string now = s(nowText());
    double paidNow = 0;
    // With no invoice, one is issued already paid, for the booking's total plus services, and that
    // whole sum is booked as income.
    if (invoiceId < 0) {
        const double amount = num(*booking, "total_price");
        invoiceId = issueInvoice(Json{{"booking_id", call.ids[0]},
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
        // An existing invoice takes the new services on top of its service amount and total.
        // Descriptions are joined with an Arabic comma.
        Json& invoice = m_store.invoices.at(invoiceId);
        const bool wasPaid = str(invoice, "status") == "paid";
        invoice["service_amount"] = money(num(invoice, "service_amount") + services);
        if (!description.isEmpty()) {
            const QString before = qstr(invoice, "service_description");
            invoice["service_description"] =
                s(before.isEmpty() ? description : before + QStringLiteral("، ") + description);
        }
        invoice["total"] = money(num(invoice, "total") + services);
        // Only what changes hands now is booked: an unpaid invoice of 200 with 30 in services
        // becomes 230 and books 230. An invoice already paid at 200 becomes 230 and books only 30.
        paidNow = wasPaid ? services : num(invoice, "total");
        invoice["status"] = "paid";
        if (!wasPaid) {
            invoice["paid_at"] = now;
            invoice["payment_method"] = method;
        }
    }
    // No income entry is written when nothing is due, for example an invoice already paid and no
    // services.
    if (paidNow > 0)
        bookIncome(m_store.invoices.at(invoiceId), paidNow, roomNumber);
    // The room is released and sent to cleaning only after the payment is settled.
    moveBooking(*booking, "checked_out");
    notify(
        "check_out", QStringLiteral("مغادرة نزيل"),
        QStringLiteral("غادر النزيل %1 الغرفة %2 وأُرسلت الغرفة للتنظيف.").arg(qstr(*booking, "guest_name"), roomNumber),
        "🧳", "/room-rack", "staff");
    RecordViews views(m_store);
    const Json invoice = views.invoice(m_store.invoices.at(invoiceId), true);
    return success(QStringLiteral("تم تسجيل المغادرة وسداد الفاتورة %1 وإرسال الغرفة %2 للتنظيف.")
                       .arg(qstr(invoice, "invoice_number"), roomNumber),
                   Json{{"invoice", invoice}, {"data", views.bookingFull(*booking)}});
}

StandinBackend::Reply StandinBackend::bookingCancel(const Call& call) {
    Json* booking = m_store.find(m_store.bookings, call.ids[0]);
    if (!booking)
        return notFound();
    const std::string status = str(*booking, "status");
    // Pending, confirmed and checked_in bookings can all be cancelled. A checked-in guest's room
    // is released as well.
    if (status == "cancelled" || status == "checked_out")
        return failure(422, QStringLiteral("لا يمكن إلغاء حجز منتهٍ أو ملغى مسبقاً."));
    moveBooking(*booking, "cancelled");
    return success(QStringLiteral("تم إلغاء الحجز #%1 وإرجاع الغرفة لحالة المتاحة.").arg(call.ids[0]));
}

StandinBackend::Reply StandinBackend::guestsList(const Call& call) {
    const QString query = call.request->queryValue(QStringLiteral("q")).trimmed();
    RecordViews views(m_store);
    Json items = Json::array();
    for (auto it = m_store.guests.rbegin(); it != m_store.guests.rend(); ++it) {
        const Json& g = it->second;
        // The q text matches a guest when it appears, without regard to case, in the name, phone,
        // either id field or email.
        if (!query.isEmpty() && !containsFolded(str(g, "name"), query) && !containsFolded(str(g, "phone"), query) &&
            !containsFolded(str(g, "id_number"), query) && !containsFolded(str(g, "national_id"), query) &&
            !containsFolded(str(g, "email"), query))
            continue;
        items.push_back(views.guest(g));
    }
    return listReply(page(std::move(items)));
}

StandinBackend::Reply StandinBackend::guestSave(const Call& call, bool create) {
    Json* existing = create ? nullptr : m_store.find(m_store.guests, call.ids[0]);
    if (!create && !existing)
        return notFound();
    static const std::set<std::string> idTypes = {"national_id", "passport", "residence", "driver_license"};
    const QString name = trimmed(call.body, "name");
    if (name.isEmpty())
        return failure(422, QStringLiteral("اسم النزيل مطلوب."));
    // The document type defaults to national_id and must be one of the four listed.
    const std::string idType = str(call.body, "id_type").empty() ? "national_id" : str(call.body, "id_type");
    if (!idTypes.count(idType))
        return failure(422, QStringLiteral("نوع الوثيقة غير معروف."));
    const QString birth = trimmed(call.body, "birth_date");
    if (!birth.isEmpty() && !isDay(birth))
        return failure(422, QStringLiteral("تاريخ الميلاد يجب أن يكون بالشكل YYYY-MM-DD."));
    // Update keeps the stored record and its created_at, but every optional field below is
    // rewritten from the body. A key left out of an update is therefore cleared to null, not kept.
    const qint64 id = create ? m_store.nextId(m_store.guests) : call.ids[0];
    Json guest = existing ? *existing : Json{{"id", id}};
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
    m_store.guests[id] = guest;
    return success(create ? QStringLiteral("تمت إضافة النزيل %1 إلى السجل.").arg(name)
                          : QStringLiteral("تم تحديث بيانات النزيل %1.").arg(name),
                   Json{{"data", guest}});
}

StandinBackend::Reply StandinBackend::guestDelete(const Call& call) {
    const Json* guest = m_store.find(m_store.guests, call.ids[0]);
    if (!guest)
        return notFound();
    // A guest with a pending, confirmed or checked_in booking cannot be removed. Finished and
    // cancelled bookings do not block, and they keep the deleted guest's id.
    for (const auto& [id, booking] : m_store.bookings) {
        const std::string status = str(booking, "status");
        if (JsonRead::id(booking, "guest_id") == call.ids[0] &&
            (status == "pending" || status == "confirmed" || status == "checked_in"))
            return failure(422, QStringLiteral("لا يمكن حذف نزيل لديه حجز قائم."));
    }
    const QString name = qstr(*guest, "name");
    m_store.guests.erase(call.ids[0]);
    return success(QStringLiteral("تم حذف النزيل %1 من السجل.").arg(name));
}

StandinBackend::Reply StandinBackend::guestStays(const Call& call) {
    const Json* guest = m_store.find(m_store.guests, call.ids[0]);
    if (!guest)
        return notFound();
    RecordViews views(m_store);
    Json stays = Json::array();
    for (auto it = m_store.bookings.rbegin(); it != m_store.bookings.rend(); ++it) {
        const Json& b = it->second;
        const std::string status = str(b, "status");
        // Only actual stays count, checked_in or checked_out. Pending, confirmed and cancelled
        // bookings are not history.
        if (JsonRead::id(b, "guest_id") != call.ids[0] || (status != "checked_in" && status != "checked_out"))
            continue;
        const Json flat = views.bookingFlat(b);
        const QDate in = QDate::fromString(qstr(b, "check_in"), QStringLiteral("yyyy-MM-dd"));
        const QDate out = QDate::fromString(qstr(b, "check_out"), QStringLiteral("yyyy-MM-dd"));
        // Nights are at least 1, so an unreadable or same-day span cannot divide by zero below.
        const qint64 nights = std::max<qint64>(1, in.daysTo(out));
        double invoiceTotal = 0, paid = 0;
        bool allPaid = true;
        // Each invoice of the booking adds its total. Paid ones also add to actual_paid, and any
        // unpaid one clears the all-paid mark.
        for (qint64 invoiceId : views.invoicesOf(it->first)) {
            const Json& inv = m_store.invoices.at(invoiceId);
            invoiceTotal += num(inv, "total");
            if (str(inv, "status") == "paid")
                paid += num(inv, "total");
            else
                allPaid = false;
        }
        // nightly_rate is the booking total over the nights: 300 over 3 nights gives 100. is_paid
        // also needs at least one invoice, so a stay with none counts as unpaid.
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

// ---------------------------------------------------------------------------------------------
// Finance

StandinBackend::Reply StandinBackend::invoicesList(const Call& call) {
    const QString status = call.request->queryValue(QStringLiteral("status"));
    const QString query = call.request->queryValue(QStringLiteral("q")).trimmed();
    // Only all, paid and unpaid, or no filter at all, are accepted. unpaid means any status other
    // than paid.
    if (!status.isEmpty() && status != QLatin1String("all") && status != QLatin1String("paid") &&
        status != QLatin1String("unpaid"))
        return failure(422, QStringLiteral("حالة الفاتورة غير معروفة."));
    RecordViews views(m_store);
    Json items = Json::array();
    for (auto it = m_store.invoices.rbegin(); it != m_store.invoices.rend(); ++it) {
        const bool paid = str(it->second, "status") == "paid";
        if ((status == QLatin1String("paid") && !paid) || (status == QLatin1String("unpaid") && paid))
            continue;
        Json view = views.invoice(it->second, true);
        // The q text is matched against the built view, so it can find an invoice by the guest
        // name or room number that the view adds.
        if (!query.isEmpty() && !containsFolded(str(view, "invoice_number"), query) &&
            !containsFolded(str(view, "guest_name"), query) && !containsFolded(str(view, "room_number"), query))
            continue;
        items.push_back(std::move(view));
    }
    return listReply(page(std::move(items)));
}

StandinBackend::Reply StandinBackend::invoiceCreate(const Call& call) {
    const Json& body = call.body;
    const Json roomValue = at(body, "room_id");
    const Json* room = nullptr;
    // room_id is optional. When present it must be an integer naming an existing room, and
    // anything else is refused.
    if (!roomValue.is_null()) {
        room = roomValue.is_number_integer() ? m_store.find(m_store.rooms, roomValue.get<qint64>()) : nullptr;
        if (!room)
            return failure(422, QStringLiteral("الغرفة المختارة غير موجودة."));
    }
    const auto amount = numberIn(body, "amount");
    // A missing service amount is zero. A sent one that cannot be read becomes -1 and fails the
    // check below.
    const double services = body.contains("service_amount") ? numberIn(body, "service_amount").value_or(-1) : 0;
    if (!amount || *amount < 0 || services < 0)
        return failure(422, QStringLiteral("المبالغ يجب أن تكون أرقاماً غير سالبة."));
    // The sum must be above zero, so an amount of 0 with no services is refused even though each
    // part is valid.
    if (*amount + services <= 0)
        return failure(422, QStringLiteral("لا يمكن إصدار فاتورة بقيمة صفر."));
    const std::string currency = str(body, "currency").empty() ? "USD" : str(body, "currency");
    if (!kCurrencies.count(currency))
        return failure(422, QStringLiteral("العملة غير معروفة."));
    const std::string status = str(body, "status").empty() ? "unpaid" : str(body, "status");
    if (status != "paid" && status != "unpaid")
        return failure(422, QStringLiteral("حالة السداد غير معروفة."));
    // A room with a guest in it: the invoice belongs to that stay.
    Json bookingId = nullptr, guestId = nullptr;
    // The invoice joins a stay only when the room's active booking is checked in. A merely
    // confirmed booking leaves booking_id and guest_id null.
    if (room) {
        RecordViews views(m_store);
        const Json* stay = views.activeBooking(JsonRead::id(*room, "id"));
        if (stay && str(*stay, "status") == "checked_in") {
            bookingId = at(*stay, "id");
            guestId = at(*stay, "guest_id");
        }
    }
    const std::string now = s(nowText());
    const qint64 id = issueInvoice(Json{{"booking_id", bookingId},
                                        {"room_id", room ? at(*room, "id") : Json()},
                                        {"guest_id", guestId},
                                        {"amount", money(*amount)},
                                        {"service_amount", money(services)},
                                        {"service_description", s(trimmed(body, "service_description"))},
                                        {"tax", 0.0},
                                        {"total", money(*amount + services)},
                                        {"currency", currency},
                                        {"status", status},
                                        {"paid_at", status == "paid" ? Json(now) : Json()},
                                        {"payment_method", status == "paid" ? Json("cash") : Json()},
                                        {"created_at", now}});
    // An invoice created as paid books its income at once, the unrounded sum going to bookIncome,
    // which rounds it.
    if (status == "paid")
        bookIncome(m_store.invoices.at(id), *amount + services, room ? qstr(*room, "room_number") : QString());
    RecordViews views(m_store);
    const Json invoice = views.invoice(m_store.invoices.at(id), true);
    return success(QStringLiteral("تم إصدار الفاتورة %1 بنجاح.").arg(qstr(invoice, "invoice_number")),
                   Json{{"invoice", invoice}});
}

StandinBackend::Reply StandinBackend::invoicePay(const Call& call) {
    Json* invoice = m_store.find(m_store.invoices, call.ids[0]);
    if (!invoice)
        return notFound();
    // Paying twice is refused, so each invoice books its income once through this route.
    if (str(*invoice, "status") == "paid")
        return failure(422, QStringLiteral("الفاتورة %1 مسددة مسبقاً.").arg(qstr(*invoice, "invoice_number")));
    (*invoice)["status"] = "paid";
    (*invoice)["paid_at"] = s(nowText());
    (*invoice)["payment_method"] = "cash";
    RecordViews views(m_store);
    const Json view = views.invoice(*invoice, true);
    // The full total is booked as cash income, and the room number comes from the view, since the
    // invoice record itself may not carry one.
    bookIncome(*invoice, num(*invoice, "total"), qstr(view, "room_number"));
    // Payment notifications go to the accountant target, which sees lets through for accountants
    // by role, for admins and owners, and for users holding a permission named accountant.
    notify("invoice_paid", QStringLiteral("سداد فاتورة"),
           QStringLiteral("تم سداد الفاتورة %1.").arg(qstr(*invoice, "invoice_number")), "💵", "/invoices",
           "accountant");
    return success(
        QStringLiteral("تم سداد الفاتورة %1 وترحيل الإيراد إلى الصندوق.").arg(qstr(*invoice, "invoice_number")),
        Json{{"invoice", view}});
}

StandinBackend::Reply StandinBackend::invoiceDelete(const Call& call) {
    const Json* invoice = m_store.find(m_store.invoices, call.ids[0]);
    if (!invoice)
        return notFound();
    const QString reason = trimmed(call.body, "reason");
    if (reason.isEmpty())
        return failure(422, QStringLiteral("يجب توثيق سبب الحذف."));
    RecordViews views(m_store);
    // The snapshot is built while the invoice still exists, so the view can still look up its
    // guest and room.
    Json snapshot = views.invoice(*invoice, true);
    // The cash-book income of a paid invoice goes with it, archived in the same snapshot.
    Json linked = Json::array();
    // Every cash-book entry linked to the invoice is erased with it. This is how the income of a
    // paid invoice leaves the wallets and reports.
    for (auto it = m_store.entries.begin(); it != m_store.entries.end();) {
        if (JsonRead::id(it->second, "invoice_id") == call.ids[0]) {
            linked.push_back(it->second);
            it = m_store.entries.erase(it);
        } else {
            ++it;
        }
    }
    // The removed entries are kept inside the snapshot only when there were any.
    if (!linked.empty())
        snapshot["linked_account_entries"] = linked;
    const qint64 logId = m_store.nextId(m_store.deletionLogs);
    // The log keeps the invoice total and currency, which the dashboard and deletionLogs sum as
    // deleted amounts.
    m_store.deletionLogs[logId] = Json{{"id", logId},
                                       {"record_type", "invoice"},
                                       {"reference_number", at(*invoice, "invoice_number")},
                                       {"guest_name", snapshot["guest_name"]},
                                       {"room_number", snapshot["room_number"]},
                                       {"amount", at(*invoice, "total")},
                                       {"currency", at(*invoice, "currency")},
                                       {"reason", s(reason)},
                                       {"user_id", (*call.user)["id"]},
                                       {"deleted_at", s(nowText())},
                                       {"snapshot", snapshot}};
    const QString number = qstr(*invoice, "invoice_number");
    m_store.invoices.erase(call.ids[0]);
    return success(QStringLiteral("تم حذف الفاتورة %1 وتوثيقها في سجل المحذوفات.").arg(number));
}

StandinBackend::Reply StandinBackend::accountsList(const Call&) {
    // Newest ids first, then a stable sort by transaction_date text, newest first. Entries of the
    // same day therefore keep the highest id first.
    Json items = newestFirst(m_store.entries, [](const Json&) { return true; });
    std::stable_sort(items.begin(), items.end(), [](const Json& a, const Json& b) {
        return str(a, "transaction_date") > str(b, "transaction_date");
    });
    return listReply(page(std::move(items)));
}

StandinBackend::Reply StandinBackend::accountCreate(const Call& call) {
    const Json& body = call.body;
    const auto amount = numberIn(body, "amount");
    const std::string type = str(body, "type");
    const std::string currency = str(body, "currency").empty() ? "USD" : str(body, "currency");
    const QString description = trimmed(body, "description");
    // The date defaults to today and must be a valid yyyy-MM-dd text.
    const QString date = trimmed(body, "date").isEmpty() ? todayText() : trimmed(body, "date");
    if (!amount || *amount <= 0)
        return failure(422, QStringLiteral("المبلغ يجب أن يكون أكبر من صفر."));
    if (type != "income" && type != "expense")
        return failure(422, QStringLiteral("نوع القيد غير معروف."));
    if (!kCurrencies.count(currency))
        return failure(422, QStringLiteral("العملة غير معروفة."));
    if (description.isEmpty())
        return failure(422, QStringLiteral("بيان القيد مطلوب."));
    if (!isDay(date))
        return failure(422, QStringLiteral("تاريخ القيد غير صالح."));
    // The title falls back to the description. invoice_id is null, which is what lets
    // accountDelete remove the entry later.
    const QString title = trimmed(body, "title").isEmpty() ? description : trimmed(body, "title");
    const qint64 id = m_store.nextId(m_store.entries);
    m_store.entries[id] = Json{{"id", id},
                               {"type", type},
                               {"amount", money(*amount)},
                               {"currency", currency},
                               {"category", s(trimmed(body, "category"))},
                               {"title", s(title)},
                               {"description", s(description)},
                               {"notes", nullptr},
                               {"transaction_date", s(date)},
                               {"date", s(date)},
                               {"invoice_id", nullptr},
                               {"created_at", s(nowText())}};
    return success(type == "income" ? QStringLiteral("تم ترحيل سند القبض #%1 إلى الصندوق.").arg(id)
                                    : QStringLiteral("تم ترحيل سند الصرف #%1 من الصندوق.").arg(id),
                   Json{{"data", m_store.entries[id]}});
}

StandinBackend::Reply StandinBackend::accountDelete(const Call& call) {
    const Json* entry = m_store.find(m_store.entries, call.ids[0]);
    if (!entry)
        return notFound();
    // Entries booked from an invoice can be removed only by deleting that invoice.
    if (JsonRead::id(*entry, "invoice_id") >= 0)
        return failure(422, QStringLiteral("هذا القيد مرتبط بفاتورة؛ احذف الفاتورة نفسها من تبويب الفواتير."));
    const QString reason = trimmed(call.body, "reason");
    if (reason.isEmpty())
        return failure(422, QStringLiteral("يجب توثيق سبب الحذف."));
    const qint64 logId = m_store.nextId(m_store.deletionLogs);
    // The log uses a VCH reference built from the entry id, and the whole entry as its snapshot.
    m_store.deletionLogs[logId] = Json{{"id", logId},
                                       {"record_type", "account_entry"},
                                       {"reference_number", s(QStringLiteral("VCH-%1").arg(call.ids[0]))},
                                       {"guest_name", nullptr},
                                       {"room_number", nullptr},
                                       {"amount", at(*entry, "amount")},
                                       {"currency", at(*entry, "currency")},
                                       {"reason", s(reason)},
                                       {"user_id", (*call.user)["id"]},
                                       {"deleted_at", s(nowText())},
                                       {"snapshot", *entry}};
    m_store.entries.erase(call.ids[0]);
    return success(QStringLiteral("تم حذف القيد المالي #%1 وتوثيقه في سجل المحذوفات.").arg(call.ids[0]));
}

StandinBackend::Reply StandinBackend::accountingReport(const Call& call) {
    const HttpRequest& req = *call.request;
    // Builds a statement for one period. The period defaults to monthly, currency and type default
    // to all, and each period reads its own query keys for its dates. An unreadable date leaves an
    // invalid QDate, which the range check refuses.
    const QString period = req.queryValue(QStringLiteral("period")).isEmpty()
                               ? QStringLiteral("monthly")
                               : req.queryValue(QStringLiteral("period"));
    const QString currency = req.queryValue(QStringLiteral("currency")).isEmpty()
                                 ? QStringLiteral("all")
                                 : req.queryValue(QStringLiteral("currency"));
    const QString type = req.queryValue(QStringLiteral("type")).isEmpty() ? QStringLiteral("all")
                                                                          : req.queryValue(QStringLiteral("type"));
    const QDate today = QDate::currentDate();
    auto day = [&](const QString& key, const QDate& fallback) {
        const QString text = req.queryValue(key);
        return text.isEmpty() ? fallback : QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    };
    QDate from, to;
    QString label;
    if (period == QLatin1String("daily")) {
        from = to = day(QStringLiteral("date"), today);
        label = QStringLiteral("تقرير يومي");
    } else if (period == QLatin1String("weekly")) {
        // The week starts on Saturday: QDate numbers Monday 1 to Sunday 7, so (day + 1) % 7 days
        // are subtracted. Wednesday (3) goes back 4, Saturday (6) goes back 0 and Friday (5) goes
        // back 6.
        const QDate any = day(QStringLiteral("week_date"), today);
        // The week runs from Saturday to Friday.
        from = any.isValid() ? any.addDays(-((any.dayOfWeek() + 1) % 7)) : QDate();
        to = from.isValid() ? from.addDays(6) : QDate();
        label = QStringLiteral("تقرير أسبوعي");
    } else if (period == QLatin1String("monthly")) {
        const QString month = req.queryValue(QStringLiteral("month"));
        // month is a yyyy-MM text, and "-01" is appended to parse its first day. The last day is
        // one month later minus one day.
        from = month.isEmpty() ? QDate(today.year(), today.month(), 1)
                               : QDate::fromString(month + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
        to = from.isValid() ? from.addMonths(1).addDays(-1) : QDate();
        label = QStringLiteral("تقرير شهري");
    } else if (period == QLatin1String("yearly")) {
        bool okYear = false;
        const int year = req.queryValue(QStringLiteral("year")).isEmpty()
                             ? today.year()
                             : req.queryValue(QStringLiteral("year")).toInt(&okYear);
        // An empty year means the current one. A year that does not parse leaves both dates
        // invalid, and the check below refuses it.
        if (req.queryValue(QStringLiteral("year")).isEmpty() || okYear) {
            from = QDate(year, 1, 1);
            to = QDate(year, 12, 31);
        }
        label = QStringLiteral("تقرير سنوي");
    } else if (period == QLatin1String("custom")) {
        // A custom range defaults to the first of this month up to today, and either end can be
        // given alone.
        from = day(QStringLiteral("from"), QDate(today.year(), today.month(), 1));
        to = day(QStringLiteral("to"), today);
        label = QStringLiteral("كشف حساب مخصص");
    } else {
        return failure(422, QStringLiteral("نوع التقرير غير معروف."));
    }
    // An unknown period returns before this point. Any period whose range ended invalid or
    // reversed is refused here.
    if (!from.isValid() || !to.isValid() || to < from)
        return failure(422, QStringLiteral("فترة التقرير غير صالحة."));
    if (currency != QLatin1String("all") && !kCurrencies.count(s(currency)))
        return failure(422, QStringLiteral("العملة غير معروفة."));
    if (type != QLatin1String("all") && type != QLatin1String("income") && type != QLatin1String("expense"))
        return failure(422, QStringLiteral("نوع الحركة غير معروف."));

    const QString fromText = from.toString(QStringLiteral("yyyy-MM-dd"));
    const QString toText = to.toString(QStringLiteral("yyyy-MM-dd"));
    std::vector<const Json*> inPeriod;
    // Totals are kept per currency, with anything not SYP counted as USD.
    double opening[2] = {0, 0}, income[2] = {0, 0}, expense[2] = {0, 0}; // [0] SYP, [1] USD
    for (const auto& [id, entry] : m_store.entries) {
        // The entry's date is its transaction_date, or its date key when that is empty.
        const QString date =
            qstr(entry, "transaction_date").isEmpty() ? qstr(entry, "date") : qstr(entry, "transaction_date");
        const int c = str(entry, "currency") == "SYP" ? 0 : 1;
        const bool isIncome = str(entry, "type") == "income";
        const double amount = num(entry, "amount");
        // Entries before the period build the opening balance, with income adding and expense
        // subtracting. Entries inside it add to the period totals, and later ones are ignored. The
        // totals ignore the currency and type filters.
        if (date < fromText) {
            opening[c] += isIncome ? amount : -amount;
        } else if (date <= toText) {
            (isIncome ? income : expense)[c] += amount;
            inPeriod.push_back(&entry);
        }
    }
    // Statement rows run oldest first by transaction_date, with ties kept in id order.
    std::stable_sort(inPeriod.begin(), inPeriod.end(), [](const Json* a, const Json* b) {
        return str(*a, "transaction_date") < str(*b, "transaction_date");
    });
    // The running balance starts from the opening balance and moves with every entry of its
    // currency, even rows the filters hide. With type=expense the balance column still reflects
    // the income between the rows.
    double running[2] = {opening[0], opening[1]};
    Json rows = Json::array();
    for (const Json* entry : inPeriod) {
        const int c = str(*entry, "currency") == "SYP" ? 0 : 1;
        const bool isIncome = str(*entry, "type") == "income";
        const double amount = num(*entry, "amount");
        running[c] += isIncome ? amount : -amount;
        if ((currency != QLatin1String("all") && s(currency) != str(*entry, "currency")) ||
            (type != QLatin1String("all") && s(type) != str(*entry, "type")))
            continue;
        // An entry linked to an existing invoice shows the invoice number as its reference. Others
        // show a VCH reference from the entry id.
        const Json* invoice = m_store.find(m_store.invoices, JsonRead::id(*entry, "invoice_id"));
        Json row =
            Json{{"type", isIncome ? "income" : "expense"},
                 {"date", at(*entry, "transaction_date")},
                 {"ref", invoice ? at(*invoice, "invoice_number")
                                 : Json(s(QStringLiteral("VCH-%1").arg(JsonRead::id(*entry, "id"))))},
                 {"title", at(*entry, "description").is_string() ? at(*entry, "description") : at(*entry, "title")},
                 {"currency", at(*entry, "currency")},
                 {"inflow", isIncome ? money(amount) : 0.0},
                 {"outflow", isIncome ? 0.0 : money(amount)},
                 {"balance", money(running[c])}};
        if (!str(*entry, "category").empty())
            row["notes"] = at(*entry, "category");
        rows.push_back(row);
    }
    // Closing balances are opening plus income minus expense per currency, rounded only here.
    Json data = Json{{"statement_rows", rows},
                     {"hotel_name", at(m_store.hotel, "name")},
                     {"hotel_address", at(m_store.hotel, "address")},
                     {"hotel_phone", at(m_store.hotel, "phone")},
                     {"period_label", s(label)},
                     {"from", s(fromText)},
                     {"to", s(toText)},
                     {"currency", s(currency)},
                     {"opening_balance_syp", money(opening[0])},
                     {"opening_balance_usd", money(opening[1])},
                     {"income_syp", money(income[0])},
                     {"income_usd", money(income[1])},
                     {"expense_syp", money(expense[0])},
                     {"expense_usd", money(expense[1])},
                     {"closing_balance_syp", money(opening[0] + income[0] - expense[0])},
                     {"closing_balance_usd", money(opening[1] + income[1] - expense[1])}};
    return ok(Json{{"status", "success"}, {"data", data}});
}

// ---------------------------------------------------------------------------------------------
// Operations and administration

StandinBackend::Reply StandinBackend::maintenanceList(const Call&) {
    RecordViews views(m_store);
    Json items = Json::array();
    for (auto it = m_store.maintenance.rbegin(); it != m_store.maintenance.rend(); ++it)
        items.push_back(views.maintenanceTicket(it->second));
    return listReply(page(std::move(items)));
}

StandinBackend::Reply StandinBackend::maintenanceCreate(const Call& call) {
    // Priority defaults to normal and must be low, normal or urgent. The issue type is required.
    static const std::set<std::string> priorities = {"low", "normal", "urgent"};
    const qint64 roomId = JsonRead::id(call.body, "room_id");
    Json* room = m_store.find(m_store.rooms, roomId);
    if (!room)
        return failure(422, QStringLiteral("يرجى اختيار غرفة موجودة."));
    const QString issue = trimmed(call.body, "issue_type");
    const std::string priority = str(call.body, "priority").empty() ? "normal" : str(call.body, "priority");
    // The room is looked up first, so an unknown room is reported before a missing issue type.
    if (issue.isEmpty() || !priorities.count(priority))
        return failure(422, QStringLiteral("نوع العطل والأولوية مطلوبان."));
    const QString notes = trimmed(call.body, "notes");
    const qint64 id = m_store.nextId(m_store.maintenance);
    m_store.maintenance[id] = Json{{"id", id},
                                   {"room_id", roomId},
                                   {"issue_type", s(issue)},
                                   {"priority", priority},
                                   {"status", "pending"},
                                   {"notes", notes.isEmpty() ? Json() : Json(s(notes))},
                                   {"created_at", s(nowText())}};
    // A free room leaves service until the repair; a guest's room keeps its stay.
    if (str(*room, "status") == "available" || str(*room, "status") == "cleaning")
        (*room)["status"] = "maintenance";
    // The ticket changes the room first: an available or cleaning room goes to maintenance, while
    // a booked or occupied room keeps its status for the stay. Then the maintenance target is
    // notified.
    notify("maintenance_ticket", QStringLiteral("بلاغ صيانة جديد"),
           QStringLiteral("%1 - الغرفة %2.").arg(issue, qstr(*room, "room_number")), "🔧", "/maintenance",
           "maintenance");
    return success(QStringLiteral("تم تسجيل بلاغ الصيانة #%1 للغرفة %2.").arg(id).arg(qstr(*room, "room_number")),
                   Json{{"data", m_store.maintenance[id]}});
}

StandinBackend::Reply StandinBackend::maintenanceStatus(const Call& call) {
    // Any of the three statuses may be set, including reopening a completed ticket, which does not
    // change the room back.
    static const std::set<std::string> statuses = {"pending", "in_progress", "completed"};
    Json* ticket = m_store.find(m_store.maintenance, call.ids[0]);
    if (!ticket)
        return notFound();
    const std::string status = str(call.body, "status");
    if (!statuses.count(status))
        return failure(422, QStringLiteral("حالة البلاغ غير معروفة."));
    (*ticket)["status"] = status;
    // Completion frees the room only when no other ticket of that room is still open and the room
    // is in maintenance.
    if (status == "completed") {
        (*ticket)["completed_at"] = s(nowText());
        const qint64 roomId = JsonRead::id(*ticket, "room_id");
        bool stillOpen = false;
        for (const auto& [id, other] : m_store.maintenance)
            stillOpen = stillOpen || (JsonRead::id(other, "room_id") == roomId && str(other, "status") != "completed");
        Json* room = m_store.find(m_store.rooms, roomId);
        // A restored room goes to cleaning if it is flagged, otherwise to available.
        if (room && !stillOpen && str(*room, "status") == "maintenance")
            (*room)["status"] = flag(*room, "needs_cleaning") ? "cleaning" : "available";
    }
    return success(status == "completed" ? QStringLiteral("تم إغلاق البلاغ #%1 واستعادة الغرفة.").arg(call.ids[0])
                                         : QStringLiteral("تم تحديث حالة البلاغ #%1.").arg(call.ids[0]));
}

StandinBackend::Reply StandinBackend::complaintsList(const Call&) {
    RecordViews views(m_store);
    Json items = Json::array();
    for (auto it = m_store.complaints.rbegin(); it != m_store.complaints.rend(); ++it)
        items.push_back(views.complaint(it->second));
    return listReply(page(std::move(items)));
}

StandinBackend::Reply StandinBackend::complaintCreate(const Call& call) {
    const QString title = trimmed(call.body, "title");
    const QString message = trimmed(call.body, "message");
    if (title.isEmpty() || message.isEmpty())
        return failure(422, QStringLiteral("يرجى كتابة عنوان الشكوى وتفاصيلها."));
    const qint64 id = m_store.nextId(m_store.complaints);
    // Complaints made here have no guest or room, start as new, and notify reception.
    m_store.complaints[id] = Json{{"id", id},
                                  {"guest_id", nullptr},
                                  {"room_id", nullptr},
                                  {"title", s(title)},
                                  {"message", s(message)},
                                  {"status", "new"},
                                  {"response", nullptr},
                                  {"created_at", s(nowText())}};
    notify("complaint_new", QStringLiteral("شكوى جديدة"), title, "⚠️", "/complaints", "reception");
    return success(QStringLiteral("تم تسجيل الشكوى بنجاح."));
}

StandinBackend::Reply StandinBackend::complaintUpdate(const Call& call) {
    static const std::set<std::string> statuses = {"new", "in_progress", "closed"};
    Json* complaint = m_store.find(m_store.complaints, call.ids[0]);
    if (!complaint)
        return notFound();
    const std::string status = str(call.body, "status");
    if (!statuses.count(status))
        return failure(422, QStringLiteral("حالة الشكوى غير معروفة."));
    // The status must be new, in_progress or closed. The response is replaced every time, so
    // leaving it out clears a stored response.
    const QString response = trimmed(call.body, "response");
    (*complaint)["status"] = status;
    (*complaint)["response"] = response.isEmpty() ? Json() : Json(s(response));
    return success(QStringLiteral("تم تحديث الشكوى وحفظ الرد بنجاح."));
}

StandinBackend::Reply StandinBackend::deletionLogs(const Call& call) {
    const QString type = call.request->queryValue(QStringLiteral("record_type"));
    const QString query = call.request->queryValue(QStringLiteral("q")).trimmed();
    RecordViews views(m_store);
    Json items = Json::array();
    double syp = 0, usd = 0;
    for (auto it = m_store.deletionLogs.rbegin(); it != m_store.deletionLogs.rend(); ++it) {
        const Json& log = it->second;
        // The record_type filter must match exactly unless it is empty or all.
        if (!type.isEmpty() && type != QLatin1String("all") && qstr(log, "record_type") != type)
            continue;
        Json view = views.deletionLog(log, false);
        if (!query.isEmpty()) {
            // A room number stored as a JSON number is searched through its dumped text, so q "12"
            // finds room 12 either way.
            const QString room = view["room_number"].is_string()   ? qstr(view, "room_number")
                                 : view["room_number"].is_number() ? QString::fromStdString(view["room_number"].dump())
                                                                   : QString();
            if (!containsFolded(str(view, "reference_number"), query) &&
                !containsFolded(str(view, "guest_name"), query) && !room.contains(query, Qt::CaseInsensitive) &&
                !containsFolded(str(view, "reason"), query))
                continue;
        }
        (str(log, "currency") == "SYP" ? syp : usd) += num(log, "amount");
        items.push_back(std::move(view));
    }
    // The summary covers every log that passed the filters, counted before page cuts the list, so
    // total_count can exceed the items shown.
    const size_t count = items.size();
    Reply reply = listReply(page(std::move(items)));
    reply.body["summary"] = Json{{"total_count", count}, {"total_syp", money(syp)}, {"total_usd", money(usd)}};
    return reply;
}

StandinBackend::Reply StandinBackend::employeesList(const Call&) {
    RecordViews views(m_store);
    Json items = Json::array();
    // Every non-guest account is listed, owners and admins included, along with the permissions
    // and roles that can be assigned.
    for (const auto& [id, user] : m_store.users)
        if (str(user, "role") != "guest")
            items.push_back(views.employee(user));
    return ok(Json{{"status", "success"},
                   {"data", items},
                   {"available_permissions", m_store.availablePermissions},
                   {"available_roles", m_store.availableRoles}});
}

StandinBackend::Reply StandinBackend::employeeCreate(const Call& call) {
    const QString name = trimmed(call.body, "name");
    const QString email = trimmed(call.body, "email").toLower();
    const Json password = at(call.body, "password");
    const std::string role = str(call.body, "role");
    if (name.isEmpty() || email.isEmpty())
        return failure(422, QStringLiteral("اسم الموظف وبريده الإلكتروني مطلوبان."));
    // The email needs an @ that is neither first nor last, and no space: "a@b" passes, "@b" and
    // "a@" do not.
    const int atSign = email.indexOf('@');
    if (atSign <= 0 || atSign == email.size() - 1 || email.contains(' '))
        return failure(422, QStringLiteral("البريد الإلكتروني غير صالح."));
    for (const auto& [id, user] : m_store.users)
        if (qstr(user, "email").trimmed().toLower() == email)
            return failure(422, QStringLiteral("البريد الإلكتروني مستخدم لحساب آخر."));
    // The password needs at least eight characters, counted as UTF-16 units by QString::size.
    if (!password.is_string() || QString::fromStdString(password.get<std::string>()).size() < 8)
        return failure(422, QStringLiteral("كلمة المرور يجب أن تتكون من 8 أحرف على الأقل."));
    // The role must appear in availableRoles. A missing role reads as empty and fails unless an
    // empty role is listed there.
    if (std::find(m_store.availableRoles.begin(), m_store.availableRoles.end(), Json(role)) ==
        m_store.availableRoles.end())
        return failure(422, QStringLiteral("الدور الوظيفي غير متاح."));
    Json permissions = Json::array();
    // Each permission must be a known string. Duplicates are kept as sent here, unlike
    // employeePermissions, which drops them.
    for (const Json& p : at(call.body, "permissions")) {
        if (!p.is_string() || !m_store.availablePermissions.contains(p.get<std::string>()))
            return failure(422, QStringLiteral("صلاحية غير معروفة."));
        permissions.push_back(p);
    }
    const qint64 id = m_store.nextId(m_store.users);
    m_store.users[id] =
        Json{{"id", id},
             {"name", s(name)},
             {"email", s(email)},
             {"role", role},
             {"permissions", permissions},
             {"is_owner", false},
             {"password_digest", HotelStore::passwordRecord(QString::fromStdString(password.get<std::string>()))}};
    return success(QStringLiteral("تم إنشاء حساب الموظف %1 بنجاح.").arg(name));
}

StandinBackend::Reply StandinBackend::employeePermissions(const Call& call) {
    Json* user = m_store.find(m_store.users, call.ids[0]);
    // Guest accounts answer 404, like a missing user, so their permissions cannot be set.
    if (!user || str(*user, "role") == "guest")
        return notFound();
    const Json list = at(call.body, "permissions");
    if (!list.is_array())
        return failure(422, QStringLiteral("قائمة الصلاحيات مطلوبة."));
    Json permissions = Json::array();
    for (const Json& p : list) {
        if (!p.is_string() || !m_store.availablePermissions.contains(p.get<std::string>()))
            return failure(422, QStringLiteral("صلاحية غير معروفة."));
        // Repeated permissions are dropped, keeping the order in which they first appeared, and
        // the new list replaces the old one whole.
        if (std::find(permissions.begin(), permissions.end(), p) == permissions.end())
            permissions.push_back(p);
    }
    (*user)["permissions"] = permissions;
    return success(QStringLiteral("تم حفظ صلاحيات %1 بنجاح.").arg(qstr(*user, "name")));
}

StandinBackend::Reply StandinBackend::printerSettings(const Call&) {
    return ok(Json{{"status", "success"}, {"data", m_store.printerSettings}});
}

StandinBackend::Reply StandinBackend::printerSettingsSave(const Call& call) {
    static const std::set<std::string> sources = {"scanner_hardware", "camera", "custom"};
    const Json& body = call.body;
    const std::string format = str(body, "invoice_format");
    const std::string source = str(body, "scanner_source");
    // An empty format or source leaves the stored value alone. A non-empty one must be known.
    if (!format.empty() && format != "thermal_80mm" && format != "a4")
        return failure(422, QStringLiteral("مقاس ورق الفواتير غير معروف."));
    if (!source.empty() && !sources.count(source))
        return failure(422, QStringLiteral("مصدر السكنر غير معروف."));
    if (body.contains("auto_print") && !body["auto_print"].is_boolean())
        return failure(422, QStringLiteral("قيمة الطباعة التلقائية غير صالحة."));
    // All checks come first, so a bad value leaves every setting unchanged. Printer names are
    // trimmed and may be empty.
    Json& settings = m_store.printerSettings;
    for (const char* key : {"invoice_printer", "report_printer"})
        if (body.contains(key))
            settings[key] = s(trimmed(body, key));
    if (!format.empty())
        settings["invoice_format"] = format;
    if (!source.empty())
        settings["scanner_source"] = source;
    if (body.contains("auto_print"))
        settings["auto_print"] = body["auto_print"];
    return success(QStringLiteral("تم حفظ إعدادات الطباعة والسكنر بنجاح."), Json{{"data", settings}});
}

StandinBackend::Reply StandinBackend::scannerLookup(const Call& call) {
    const QString code = call.request->queryValue(QStringLiteral("code")).trimmed();
    if (code.isEmpty())
        return failure(422, QStringLiteral("يرجى إدخال رمز للبحث."));
    RecordViews views(m_store);
    // Lookup order: an invoice number, ignoring case, then a room number, then a guest's phone or
    // id, then a booking id. The first hit answers.
    for (const auto& [id, invoice] : m_store.invoices)
        if (qstr(invoice, "invoice_number").compare(code, Qt::CaseInsensitive) == 0)
            return ok(Json{{"status", "success"},
                           {"type", "invoice"},
                           {"title", s(QStringLiteral("فاتورة %1").arg(qstr(invoice, "invoice_number")))},
                           {"data", views.invoice(invoice, true)}});
    // A BK- or # prefix marks the code as a booking id: "BK-12" and "#12" skip rooms and guests
    // and look up booking 12 only.
    QString bookingCode = code;
    if (bookingCode.startsWith(QLatin1String("BK-"), Qt::CaseInsensitive))
        bookingCode = bookingCode.mid(3);
    else if (bookingCode.startsWith('#'))
        bookingCode = bookingCode.mid(1);
    // Without a prefix, a number such as "12" matches a room numbered 12 or a guest with that
    // phone or id before any booking 12.
    const bool explicitBooking = bookingCode != code;
    for (const auto& [id, room] : m_store.rooms)
        if (!explicitBooking && qstr(room, "room_number").compare(code, Qt::CaseInsensitive) == 0)
            return ok(Json{{"status", "success"},
                           {"type", "room"},
                           {"title", s(QStringLiteral("غرفة %1").arg(qstr(room, "room_number")))},
                           {"data", views.room(room)}});
    for (const auto& [id, guest] : m_store.guests)
        if (!explicitBooking &&
            (qstr(guest, "phone") == code || qstr(guest, "id_number") == code || qstr(guest, "national_id") == code))
            return ok(Json{{"status", "success"},
                           {"type", "guest"},
                           {"title", s(QStringLiteral("نزيل: %1").arg(qstr(guest, "name")))},
                           {"data", views.guest(guest)}});
    // The booking id must parse as a whole number, so "BK-x" finds nothing and ends in the 404.
    bool isNumber = false;
    const qint64 bookingId = bookingCode.toLongLong(&isNumber);
    if (const Json* booking = isNumber ? m_store.find(m_store.bookings, bookingId) : nullptr)
        return ok(Json{{"status", "success"},
                       {"type", "booking"},
                       {"title", s(QStringLiteral("حجز #%1 - %2").arg(bookingId).arg(qstr(*booking, "guest_name")))},
                       {"data", views.bookingFull(*booking)}});
    return failure(404, QStringLiteral("لم يتم العثور على أي سجل مطابق للرمز: %1").arg(code));
}
