#include "HotelStore.h"

#include "SampleData.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <array>
#include <cmath>
#include <random>
#include <set>

namespace {

constexpr int kPbkdf2Rounds = 2000;

const std::set<std::string> kDateKeys = {"check_in",         "check_out",  "created_at", "paid_at", "date",
                                         "transaction_date", "deleted_at", "updated_at", "read_at"};

// Moves a "YYYY-MM-DD..." text by days; any other text stays as it is.
void shiftText(Json& value, qint64 days) {
    if (!value.is_string())
        return;
    const QString text = QString::fromStdString(value.get<std::string>());
    if (text.size() < 10)
        return;
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return;
    value = (date.addDays(days).toString(QStringLiteral("yyyy-MM-dd")) + text.mid(10)).toStdString();
}

void shiftDates(Json& node, qint64 days) {
    if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it) {
            if (kDateKeys.count(it.key()))
                shiftText(it.value(), days);
            else
                shiftDates(it.value(), days);
        }
    } else if (node.is_array()) {
        for (Json& item : node)
            shiftDates(item, days);
    }
}

bool isText(const Json& record, const char* key) {
    auto it = record.find(key);
    return it != record.end() && it->is_string();
}

bool isDate(const Json& record, const char* key) {
    return isText(record, key) && QDate::fromString(QString::fromStdString((*record.find(key)).get<std::string>()),
                                                    QStringLiteral("yyyy-MM-dd"))
                                      .isValid();
}

bool refersTo(const Json& record, const char* key, const Table& table, bool nullable) {
    auto it = record.find(key);
    if (it == record.end() || it->is_null())
        return nullable;
    return it->is_number_integer() && table.count(it->get<qint64>());
}

bool readTable(const Json& document, const char* key, Table& table, QString* error) {
    auto it = document.find(key);
    if (it == document.end())
        return true;
    if (!it->is_array()) {
        *error = QStringLiteral("\"%1\" must be a list").arg(key);
        return false;
    }
    int index = 0;
    for (const Json& record : *it) {
        if (!record.is_object() || !record.contains("id") || !record["id"].is_number_integer()) {
            *error = QStringLiteral("\"%1\" item %2 must be an object with an integer \"id\"").arg(key).arg(index);
            return false;
        }
        const qint64 id = record["id"].get<qint64>();
        if (!table.emplace(id, record).second) {
            *error = QStringLiteral("\"%1\" has the id %2 twice").arg(key).arg(id);
            return false;
        }
        ++index;
    }
    return true;
}

const char* const kFirstNames[] = {"محمد", "أحمد", "علي",  "عمر",  "خالد", "سارة", "ليلى", "نور",  "ريم",  "حسن",
                                   "جود",  "مريم", "طارق", "باسل", "هالة", "زياد", "دانة", "وسيم", "سلمى", "إياد"};
const char* const kLastNames[] = {"الأحمد", "الحسن",   "السعدي", "الدباغ",  "الكيلاني", "العظمة", "المارديني",
                                  "الحمصي", "البيطار", "القدسي", "الأتاسي", "الجابري",  "العلبي", "الشهابي"};

int pickFrom(std::mt19937& random, int n) {
    return static_cast<int>(random() % static_cast<unsigned>(std::max(1, n)));
}

QString fail(QString* error, const QString& text) {
    *error = text;
    return text;
}

} // namespace

Json* HotelStore::find(Table& table, qint64 id) {
    auto it = table.find(id);
    return it == table.end() ? nullptr : &it->second;
}

const Json* HotelStore::find(const Table& table, qint64 id) const {
    auto it = table.find(id);
    return it == table.end() ? nullptr : &it->second;
}

Json HotelStore::passwordRecord(const QString& password) {
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    const QByteArray key =
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, kPbkdf2Rounds, 32);
    return Json{{"salt", salt.toHex().toStdString()}, {"digest", key.toHex().toStdString()}};
}

bool HotelStore::passwordMatches(const Json& user, const QString& password) {
    auto it = user.find("password_digest");
    if (it == user.end() || !it->is_object())
        return false;
    const QByteArray salt = QByteArray::fromHex(QByteArray::fromStdString((*it).value("salt", std::string())));
    const QByteArray expected = QByteArray::fromHex(QByteArray::fromStdString((*it).value("digest", std::string())));
    const QByteArray key =
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, kPbkdf2Rounds, 32);
    if (key.size() != expected.size() || expected.isEmpty())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < key.size(); ++i)
        diff |= static_cast<unsigned char>(key[i] ^ expected[i]);
    return diff == 0;
}

std::optional<HotelStore> HotelStore::fromFile(const QString& path, const QDate& today, QString* error) {
    const auto document = SampleData::read(path, error);
    if (!document)
        return std::nullopt;
    QString reason;
    auto store = fromJson(*document, today, &reason);
    if (!store)
        fail(error, (QFileInfo(path).isDir() ? QStringLiteral("the data folder %1 is not usable: %2")
                                             : QStringLiteral("the data file %1 is not usable: %2"))
                        .arg(path, reason));
    return store;
}

std::optional<HotelStore> HotelStore::fromJson(const Json& source, const QDate& today, QString* error) {
    if (!source.is_object()) {
        fail(error, QStringLiteral("the document must be a JSON object"));
        return std::nullopt;
    }
    Json document = source;
    if (isDate(document, "reference_date")) {
        const QDate reference = QDate::fromString(QString::fromStdString(document["reference_date"].get<std::string>()),
                                                  QStringLiteral("yyyy-MM-dd"));
        shiftDates(document, reference.daysTo(today));
    }

    HotelStore store;
    if (!document.contains("hotel") || !document["hotel"].is_object() || !isText(document["hotel"], "name") ||
        !isText(document["hotel"], "slug")) {
        fail(error, QStringLiteral("\"hotel\" must be an object with a \"name\" and a \"slug\""));
        return std::nullopt;
    }
    store.hotel = document["hotel"];
    store.availablePermissions = document.value("available_permissions", Json::object());
    store.availableRoles = document.value("available_roles", Json::array());
    store.printerSettings = document.value("printer_settings", Json::object());
    if (!store.availablePermissions.is_object() || !store.availableRoles.is_array() ||
        !store.printerSettings.is_object()) {
        fail(error, QStringLiteral("\"available_permissions\" and \"printer_settings\" must be objects, "
                                   "\"available_roles\" a list"));
        return std::nullopt;
    }

    const std::array<std::pair<const char*, Table*>, 13> tables = {{{"users", &store.users},
                                                                    {"room_types", &store.roomTypes},
                                                                    {"rooms", &store.rooms},
                                                                    {"guests", &store.guests},
                                                                    {"bookings", &store.bookings},
                                                                    {"invoices", &store.invoices},
                                                                    {"account_entries", &store.entries},
                                                                    {"maintenance_tickets", &store.maintenance},
                                                                    {"complaints", &store.complaints},
                                                                    {"deletion_logs", &store.deletionLogs},
                                                                    {"notifications", &store.notifications},
                                                                    {"support_tickets", &store.supportTickets},
                                                                    {"chat_messages", &store.chatMessages}}};
    for (const auto& [key, table] : tables)
        if (!readTable(document, key, *table, error))
            return std::nullopt;

    if (store.users.empty()) {
        fail(error, QStringLiteral("\"users\" must hold at least one account"));
        return std::nullopt;
    }
    std::set<QString> emails;
    for (auto& [id, user] : store.users) {
        if (!isText(user, "email") || !isText(user, "password") || !isText(user, "role") || !isText(user, "name")) {
            fail(error, QStringLiteral("user %1 needs \"name\", \"email\", \"password\" and \"role\" texts").arg(id));
            return std::nullopt;
        }
        const QString email = QString::fromStdString(user["email"].get<std::string>()).trimmed().toLower();
        if (!emails.insert(email).second) {
            fail(error, QStringLiteral("user %1 repeats an e-mail address").arg(id));
            return std::nullopt;
        }
        user["password_digest"] = passwordRecord(QString::fromStdString(user["password"].get<std::string>()));
        user.erase("password");
        if (!user.contains("permissions") || !user["permissions"].is_array())
            user["permissions"] = Json::array();
        if (!user.contains("is_owner") || !user["is_owner"].is_boolean())
            user["is_owner"] = false;
    }

    static const std::set<std::string> roomStatuses = {"available", "booked", "occupied", "cleaning", "maintenance"};
    for (const auto& [id, room] : store.rooms) {
        if (!isText(room, "room_number") || !isText(room, "status") ||
            !roomStatuses.count(room["status"].get<std::string>()) ||
            !refersTo(room, "room_type_id", store.roomTypes, true) || !room.value("price_usd", Json()).is_number() ||
            !room.value("price_syp", Json()).is_number()) {
            fail(error, QStringLiteral("room %1 needs a \"room_number\", a known \"status\", numeric prices and a "
                                       "known \"room_type_id\"")
                            .arg(id));
            return std::nullopt;
        }
    }
    static const std::set<std::string> bookingStatuses = {"pending", "confirmed", "checked_in", "checked_out",
                                                          "cancelled"};
    for (const auto& [id, booking] : store.bookings) {
        if (!refersTo(booking, "room_id", store.rooms, false) || !refersTo(booking, "guest_id", store.guests, true) ||
            !isText(booking, "status") || !bookingStatuses.count(booking["status"].get<std::string>()) ||
            !isDate(booking, "check_in") || !isDate(booking, "check_out") ||
            !booking.value("total_price", Json()).is_number()) {
            fail(error, QStringLiteral("booking %1 needs a known \"room_id\" and \"guest_id\", a known \"status\", "
                                       "\"check_in\"/\"check_out\" dates and a numeric \"total_price\"")
                            .arg(id));
            return std::nullopt;
        }
    }
    for (const auto& [id, invoice] : store.invoices) {
        if (!refersTo(invoice, "booking_id", store.bookings, true) ||
            !refersTo(invoice, "room_id", store.rooms, true) || !isText(invoice, "invoice_number") ||
            !invoice.value("total", Json()).is_number()) {
            fail(error, QStringLiteral("invoice %1 needs an \"invoice_number\", a numeric \"total\" and known "
                                       "\"booking_id\"/\"room_id\"")
                            .arg(id));
            return std::nullopt;
        }
    }
    for (const auto& [id, entry] : store.entries) {
        if (!isText(entry, "type") || !entry.value("amount", Json()).is_number() || !isText(entry, "currency")) {
            fail(
                error,
                QStringLiteral("cash-book entry %1 needs a \"type\", a numeric \"amount\" and a \"currency\"").arg(id));
            return std::nullopt;
        }
    }
    for (const auto& [id, ticket] : store.maintenance) {
        if (!refersTo(ticket, "room_id", store.rooms, false)) {
            fail(error, QStringLiteral("maintenance ticket %1 needs a known \"room_id\"").arg(id));
            return std::nullopt;
        }
    }
    return store;
}

void HotelStore::grow(quint32 seed, const Growth& growth, const QDate& today) {
    const int roomCount = growth.rooms;
    const int bookingCount = growth.bookings;
    std::mt19937 random(seed);
    auto pick = [&random](int n) { return pickFrom(random, n); };

    std::vector<qint64> typeIds;
    for (const auto& [id, type] : roomTypes)
        typeIds.push_back(id);
    if (typeIds.empty()) {
        roomTypes[1] = Json{{"id", 1}, {"name", "غرفة قياسية"}, {"description", "غرفة مولّدة"}};
        typeIds.push_back(1);
    }

    // Extra rooms on extra floors, numbered floor * 1000 + n so they never clash with the sample's.
    int made = 0;
    while (static_cast<int>(rooms.size()) < roomCount) {
        const qint64 id = nextId(rooms);
        const int floor = 5 + made / 100;
        const qint64 type = typeIds[pick(static_cast<int>(typeIds.size()))];
        const int dice = pick(10);
        const std::string status = dice == 0 ? "maintenance" : dice == 1 ? "cleaning" : "available";
        const int usd = 40 + 25 * static_cast<int>(type % 5);
        rooms[id] =
            Json{{"id", id},         {"room_number", QString::number(floor * 1000 + made % 100 + 1).toStdString()},
                 {"floor", floor},   {"room_type_id", type},
                 {"status", status}, {"needs_cleaning", status == "cleaning"},
                 {"price_usd", usd}, {"price_syp", usd * 14500}};
        ++made;
    }

    std::vector<qint64> roomIds;
    for (const auto& [id, room] : rooms)
        roomIds.push_back(id);
    std::vector<qint64> guestIds;
    for (const auto& [id, guest] : guests)
        guestIds.push_back(id);
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    auto newGuest = [&] {
        const qint64 guestId = generateGuest(random, now.toStdString());
        guestIds.push_back(guestId);
        return guestId;
    };
    // A returning guest two times in three.
    auto anyGuest = [&] {
        return guestIds.empty() || pick(3) == 0 ? newGuest() : guestIds[pick(static_cast<int>(guestIds.size()))];
    };
    growStays(growth.stays, today, random, anyGuest);
    // The rest are past stays (checked out and paid, or cancelled, or pending far ahead), so the
    // rooms' present state stays as the stays in progress left it.
    while (static_cast<int>(bookings.size()) < bookingCount) {
        const qint64 guestId = anyGuest();
        const qint64 roomId = roomIds[pick(static_cast<int>(roomIds.size()))];
        const Json& room = rooms[roomId];
        const int kind = pick(20);
        const int nights = 1 + pick(5);
        const QDate checkIn = kind == 0 ? today.addDays(60 + pick(200)) : today.addDays(-(nights + 2 + pick(360)));
        const QDate checkOut = checkIn.addDays(nights);
        const std::string currency = pick(3) == 0 ? "SYP" : "USD";
        const double rate = currency == "USD" ? room["price_usd"].get<double>() : room["price_syp"].get<double>();
        const std::string status = kind == 0 ? "pending" : kind <= 4 ? "cancelled" : "checked_out";
        const std::string created = checkIn.addDays(-3).toString(QStringLiteral("yyyy-MM-dd 10:00:00")).toStdString();
        const qint64 id = addBooking(roomId, guestId, checkIn, checkOut, rate * nights, currency, status, created);
        if (status != "checked_out")
            continue;
        const std::string paidAt = checkOut.toString(QStringLiteral("yyyy-MM-dd 11:00:00")).toStdString();
        const qint64 invoiceId = addInvoice(id, roomId, guestId, rate * nights, 0.0, "", currency, true, paidAt);
        const std::string number = invoices[invoiceId]["invoice_number"].get<std::string>();
        const std::string day = checkOut.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
        const std::string text = "سداد الفاتورة " + number + " - غرفة " + room["room_number"].get<std::string>();
        addEntry(nextId(entries), "income", rate * nights, currency, "إيراد إقامة فندقية", text, day, invoiceId, paidAt);
    }

    while (static_cast<int>(guests.size()) < growth.guests)
        newGuest();
    growEntries(growth.entries, today, random);
    growConversation(growth.contacts, growth.messages, random);
    if (growth.noticeBytes > 0)
        addNotice(growth.noticeBytes, now.toStdString());
}

qint64 HotelStore::generateGuest(std::mt19937& random, const std::string& now) {
    auto pick = [&random](int n) { return pickFrom(random, n); };
    const qint64 guestId = nextId(guests);
    const std::string name = std::string(kFirstNames[pick(20)]) + " " + kLastNames[pick(14)];
    const std::string number = QString::number(1000000000LL + random() % 900000000LL).toStdString();
    guests[guestId] = Json{{"id", guestId},
                           {"name", name},
                           {"father_name", kFirstNames[pick(20)]},
                           {"nationality", "سوري"},
                           {"phone", "+9639" + QString::number(30000000 + random() % 60000000).toStdString()},
                           {"email", nullptr},
                           {"id_type", "national_id"},
                           {"id_number", number},
                           {"national_id", number},
                           {"birth_date", nullptr},
                           {"address", "دمشق"},
                           {"notes", nullptr},
                           {"created_at", now}};
    return guestId;
}

qint64 HotelStore::addInvoice(qint64 bookingId, qint64 roomId, qint64 guestId, double amount, double services,
                              const std::string& description, const std::string& currency, bool paid,
                              const std::string& at) {
    const qint64 id = nextId(invoices);
    const std::string number = QStringLiteral("INV-G-%1").arg(id, 6, 10, QChar('0')).toStdString();
    invoices[id] = Json{{"id", id},
                        {"invoice_number", number},
                        {"booking_id", bookingId},
                        {"room_id", roomId},
                        {"guest_id", guestId},
                        {"amount", amount},
                        {"service_amount", services},
                        {"service_description", description},
                        {"tax", 0.0},
                        {"total", amount + services},
                        {"currency", currency},
                        {"status", paid ? "paid" : "unpaid"},
                        {"paid_at", paid ? Json(at) : Json()},
                        {"payment_method", paid ? Json("cash") : Json()},
                        {"created_at", at}};
    return id;
}

qint64 HotelStore::addBooking(qint64 roomId, qint64 guestId, const QDate& checkIn, const QDate& checkOut, double total,
                              const std::string& currency, const std::string& status, const std::string& created) {
    const Json& guest = guests[guestId];
    const qint64 id = nextId(bookings);
    bookings[id] = Json{{"id", id},
                        {"room_id", roomId},
                        {"guest_id", guestId},
                        {"guest_name", guest["name"]},
                        {"guest_phone", guest["phone"]},
                        {"check_in", checkIn.toString(QStringLiteral("yyyy-MM-dd")).toStdString()},
                        {"check_out", checkOut.toString(QStringLiteral("yyyy-MM-dd")).toStdString()},
                        {"total_price", total},
                        {"currency", currency},
                        {"status", status},
                        {"notes", nullptr},
                        {"created_at", created}};
    return id;
}

// A cash-book entry under id, titled and described by text, dated day and made at created.
void HotelStore::addEntry(qint64 id, const std::string& type, double amount, const std::string& currency,
                          const std::string& category, const std::string& text, const std::string& day,
                          const Json& invoiceId, const std::string& created) {
    entries[id] = Json{{"id", id},
                       {"type", type},
                       {"amount", amount},
                       {"currency", currency},
                       {"category", category},
                       {"title", text},
                       {"description", text},
                       {"notes", nullptr},
                       {"transaction_date", day},
                       {"date", day},
                       {"invoice_id", invoiceId},
                       {"created_at", created}};
}

// Stays in progress in the free rooms (a room holds several when there are more stays than free
// rooms), each with its unpaid room invoice and two paid service invoices.
void HotelStore::growStays(int count, const QDate& today, std::mt19937& random,
                           const std::function<qint64()>& pickGuest) {
    auto pick = [&random](int n) { return pickFrom(random, n); };
    int stays = 0;
    for (const auto& [id, booking] : bookings)
        stays += booking.value("status", std::string()) == "checked_in";
    if (stays >= count || rooms.empty())
        return;
    // The free rooms, the generated ones (at the end) first; rooms in cleaning or maintenance stay so.
    std::vector<qint64> roomIds;
    for (auto it = rooms.rbegin(); it != rooms.rend(); ++it)
        if (it->second.value("status", std::string()) == "available")
            roomIds.push_back(it->first);
    if (roomIds.empty())
        for (auto it = rooms.rbegin(); it != rooms.rend(); ++it)
            roomIds.push_back(it->first);
    static const char* const services[] = {"ميني بار", "مغسلة", "مطعم", "خدمة الغرف", "نقل من المطار"};
    for (int made = 0; stays < count; ++stays, ++made) {
        const qint64 roomId = roomIds[size_t(made) % roomIds.size()];
        Json& room = rooms[roomId];
        const qint64 guestId = pickGuest();
        const int nights = 1 + pick(6);
        const QDate checkIn = today.addDays(-pick(nights));
        const std::string currency = pick(3) == 0 ? "SYP" : "USD";
        const double rate = currency == "USD" ? room["price_usd"].get<double>() : room["price_syp"].get<double>();
        const std::string created = checkIn.toString(QStringLiteral("yyyy-MM-dd 12:00:00")).toStdString();
        const qint64 id = addBooking(roomId, guestId, checkIn, checkIn.addDays(nights), rate * nights, currency,
                                     "checked_in", created);
        room["status"] = "occupied";
        room["needs_cleaning"] = false;
        addInvoice(id, roomId, guestId, rate * nights, 0.0, "", currency, false, created);
        for (int s = 0; s < 2; ++s) {
            const double amount = currency == "USD" ? 5.0 + pick(60) : 15000.0 * (1 + pick(40));
            addInvoice(id, roomId, guestId, 0.0, amount, services[pick(5)], currency, true, created);
        }
    }
}

// General vouchers of both kinds and currencies, not linked to an invoice.
void HotelStore::growEntries(int count, const QDate& today, std::mt19937& random) {
    auto pick = [&random](int n) { return pickFrom(random, n); };
    static const char* const income[] = {"إيراد إقامة فندقية", "إيراد خدمات إضافية وميني بار", "إيراد غسيل ومطعم",
                                         "إيرادات أخرى متنوعة"};
    static const char* const expense[] = {"مصاريف تشغيل وصيانة", "مشتريات مواد تنظيف وضيافة",
                                          "فواتير كهرباء وماء وإنترنت", "رواتب ومكافآت موظفين", "مصروفات نثرية"};
    while (static_cast<int>(entries.size()) < count) {
        const qint64 id = nextId(entries);
        const bool isIncome = pick(3) != 0;
        const std::string currency = pick(2) == 0 ? "SYP" : "USD";
        const double amount = currency == "USD" ? 10.0 + pick(900) + pick(100) / 100.0 : 10000.0 * (1 + pick(300));
        const std::string category = isIncome ? income[pick(4)] : expense[pick(5)];
        const std::string day = today.addDays(-pick(365)).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
        const std::string text = (isIncome ? "سند قبض رقم " : "سند صرف رقم ") + std::to_string(id) + " - " + category;
        addEntry(id, isIncome ? "income" : "expense", amount, currency, category, text, day, nullptr,
                 day + " 09:00:00");
    }
}

// Staff accounts without a password, and the newest conversation of the first manager.
void HotelStore::growConversation(int contacts, int messages, std::mt19937& random) {
    auto pick = [&random](int n) { return pickFrom(random, n); };
    static const char* const roles[] = {"reception", "accountant", "cleaner", "maintenance"};
    while (static_cast<int>(users.size()) < contacts + 1) {
        const qint64 id = nextId(users);
        users[id] = Json{{"id", id},
                         {"name", std::string(kFirstNames[pick(20)]) + " " + kLastNames[pick(14)]},
                         {"email", "staff-" + std::to_string(id) + "@generated.invalid"},
                         {"role", roles[pick(4)]},
                         {"permissions", Json::array()},
                         {"is_owner", false}};
    }
    if (messages <= 0)
        return;
    qint64 manager = -1;
    for (const auto& [id, user] : users)
        if (manager < 0 && user.value("role", std::string()) == "hotel_admin")
            manager = id;
    qint64 other = -1;
    for (auto it = users.rbegin(); it != users.rend() && other < 0; ++it)
        if (it->first != manager)
            other = it->first;
    if (manager < 0 || other < 0)
        return;
    static const char* const words[] = {"صباح", "الخير", "هل",      "وصل",  "نزلاء", "الغرفة", "الفاتورة", "جاهزة",
                                        "نعم",  "شكراً",  "التنظيف", "الآن", "موعد",  "الوصول", "check-in", "103"};
    const QDateTime start = QDateTime::currentDateTime().addSecs(-60 * static_cast<qint64>(messages));
    for (int i = 0; i < messages; ++i) {
        std::string body;
        const int length = 2 + pick(30);
        for (int w = 0; w < length; ++w)
            body += std::string(w ? " " : "") + words[pick(16)];
        const bool mine = pick(2) == 0;
        const qint64 id = nextId(chatMessages);
        chatMessages[id] = Json{
            {"id", id},
            {"sender_id", mine ? manager : other},
            {"receiver_id", mine ? other : manager},
            {"body", body},
            {"created_at",
             start.addSecs(60 * static_cast<qint64>(i)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString()},
            {"read", mine || i < messages - 3}};
    }
}

void HotelStore::addNotice(int bytes, const std::string& now) {
    const std::string sentence = "تعميم إداري: يرجى من جميع الموظفين مراجعة إجراءات الاستقبال والتسكين الجديدة. ";
    std::string message;
    message.reserve(static_cast<size_t>(bytes) + sentence.size());
    while (message.size() < static_cast<size_t>(bytes))
        message += sentence;
    const qint64 id = nextId(notifications);
    notifications[id] = Json{
        {"id", id},        {"type", "notice"},     {"title", "تعميم من الإدارة"}, {"message", message}, {"icon", "📢"},
        {"link", nullptr}, {"target", "everyone"}, {"read_by", Json::array()},    {"created_at", now}};
}
