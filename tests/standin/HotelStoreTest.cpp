// The sample data file, its checks, and the generated records for size.
#include "HotelStore.h"
#include "StandinFixture.h"
#include "StandinOptions.h"

#include <QDate>
#include <map>
#include <set>
#include <vector>

namespace {

// Every test reads the same sample document; a test that changes it works on a copy (see the
// refusal cases).
const Json& sample() {
    return StandinFixture::sampleDocument();
}

} // namespace

// 40 rooms and 4 room types. The sets of distinct values check that every status, role and
// currency shows up at least once.
TEST(HotelStore, SampleHoldsEveryKindOfRecord) {
    QString error;
    // On failure, fromJson returns something that tests false and puts the reason into error.
    auto store = HotelStore::fromJson(sample(), QDate::currentDate(), &error);
    ASSERT_TRUE(store) << error.toStdString();
    EXPECT_EQ(store->rooms.size(), 40u);
    EXPECT_EQ(store->roomTypes.size(), 4u);
    std::set<std::string> roomStatuses, bookingStatuses, roles, currencies;
    for (const auto& [id, r] : store->rooms)
        roomStatuses.insert(r["status"].get<std::string>());
    for (const auto& [id, b] : store->bookings)
        bookingStatuses.insert(b["status"].get<std::string>());
    for (const auto& [id, u] : store->users)
        roles.insert(u["role"].get<std::string>());
    for (const auto& [id, i] : store->invoices)
        currencies.insert(i["currency"].get<std::string>());
    EXPECT_EQ(roomStatuses, (std::set<std::string>{"available", "booked", "occupied", "cleaning", "maintenance"}));
    EXPECT_EQ(bookingStatuses,
              (std::set<std::string>{"pending", "confirmed", "checked_in", "checked_out", "cancelled"}));
    EXPECT_EQ(roles, (std::set<std::string>{"super_admin", "admin", "hotel_admin", "hotel_owner", "reception",
                                            "accountant", "cleaner", "maintenance", "guest"}));
    EXPECT_EQ(currencies, (std::set<std::string>{"USD", "SYP"}));
    // Each of these tables must hold at least one record.
    for (const auto* table :
         {&store->guests, &store->entries, &store->maintenance, &store->complaints, &store->deletionLogs,
          &store->notifications, &store->supportTickets, &store->chatMessages})
        EXPECT_FALSE(table->empty());
    // Passwords are kept only as digests.
    for (const auto& [id, u] : store->users) {
        // The input's "password" field is gone once loaded. A user without one is refused, as the
        // refusal cases show.
        EXPECT_FALSE(u.contains("password"));
        EXPECT_TRUE(u["password_digest"].is_object());
    }
}

// Loading with today set to the sample's reference_date plus 40 days moves dates by 40 days; a
// check-in 5 days after the reference date ends up 45 days after it.
TEST(HotelStore, DatesFollowTodaySoTheSampleLooksCurrent) {
    const QDate reference = QDate::fromString(QString::fromStdString(sample()["reference_date"].get<std::string>()),
                                              QStringLiteral("yyyy-MM-dd"));
    const QDate today = reference.addDays(40);
    QString error;
    auto store = HotelStore::fromJson(sample(), today, &error);
    ASSERT_TRUE(store);
    const Json& original = sample()["bookings"][0];
    // Bookings are looked up by the same id they had in the sample.
    const Json& moved = store->bookings.at(original["id"]);
    const QDate before = QDate::fromString(QString::fromStdString(original["check_in"]), QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(moved["check_in"], before.addDays(40).toString(QStringLiteral("yyyy-MM-dd")).toStdString());
    // Times of day stay; birth dates do not move.
    const Json& guest = sample()["guests"][0];
    // Birth dates keep their sample value, whatever today is.
    EXPECT_EQ(store->guests.at(guest["id"])["birth_date"], guest["birth_date"]);
    const std::string created = original["created_at"];
    // Everything from index 10 on follows the ten-character yyyy-MM-dd date, so this compares only
    // the time part, which must not move.
    EXPECT_EQ(moved["created_at"].get<std::string>().substr(10), created.substr(10));
}

// Each case spoils a fresh copy of the sample, and expects a refusal whose message contains the
// case's reason word.
TEST(HotelStore, BadDocumentsAreRefusedWithAReason) {
    const struct {
        const char* name;
        std::function<void(Json&)> spoil;
        const char* reason;
    } cases[] = {
        {"not an object", [](Json& d) { d = Json::array(); }, "object"},
        {"no hotel", [](Json& d) { d.erase("hotel"); }, "hotel"},
        {"no users", [](Json& d) { d["users"] = Json::array(); }, "users"},
        {"user without password", [](Json& d) { d["users"][0].erase("password"); }, "password"},
        {"two users, one e-mail", [](Json& d) { d["users"][1]["email"] = d["users"][0]["email"]; }, "e-mail"},
        {"rooms not a list", [](Json& d) { d["rooms"] = Json::object(); }, "rooms"},
        {"duplicate room id", [](Json& d) { d["rooms"][1]["id"] = d["rooms"][0]["id"]; }, "twice"},
        {"unknown room status", [](Json& d) { d["rooms"][0]["status"] = "flooded"; }, "room 1"},
        {"booking of an unknown room", [](Json& d) { d["bookings"][0]["room_id"] = 99999; }, "booking"},
        {"booking with a bad date", [](Json& d) { d["bookings"][0]["check_in"] = "yesterday"; }, "booking"},
        {"invoice of an unknown booking", [](Json& d) { d["invoices"][0]["booking_id"] = 99999; }, "invoice"},
    };
    for (const auto& c : cases) {
        // A copy, so the shared sample stays whole for the later cases and tests.
        Json document = sample();
        c.spoil(document);
        QString error;
        EXPECT_FALSE(HotelStore::fromJson(document, QDate::currentDate(), &error)) << c.name;
        // For example, a duplicated room id must give a message containing "twice".
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << c.name << ": " << error.toStdString();
    }
    QString error;
    // A file that cannot be read is refused too, and the message names its path.
    EXPECT_FALSE(HotelStore::fromFile(QStringLiteral("/nonexistent/sample.json"), QDate::currentDate(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("/nonexistent/sample.json")));
}

// Two stores built alike and grown with the same seed, 42, must end with the same last booking.
TEST(HotelStore, GrowsToTheRequestedSizeTheSameWayForTheSameSeed) {
    QString error;
    auto a = HotelStore::fromJson(sample(), QDate::currentDate(), &error);
    auto b = HotelStore::fromJson(sample(), QDate::currentDate(), &error);
    ASSERT_TRUE(a && b);
    // An ordered copy taken before growing, because grow adds to a->rooms.
    std::map<qint64, Json> roomsBefore(a->rooms.begin(), a->rooms.end());
    const Growth growth{.rooms = 2000, .bookings = 20000};
    // The sizes asked for are totals that include the sample's records: 2000 rooms in all, not
    // 2000 more.
    a->grow(42, growth, QDate::currentDate());
    b->grow(42, growth, QDate::currentDate());
    EXPECT_EQ(a->rooms.size(), 2000u);
    EXPECT_EQ(a->bookings.size(), 20000u);
    EXPECT_EQ(Json(a->bookings.rbegin()->second), Json(b->bookings.rbegin()->second));
    // The sample's rooms keep their state; generated stays are in the past or pending.
    for (const auto& [id, room] : roomsBefore)
        EXPECT_EQ(a->rooms.at(id), room);
    std::set<std::string> numbers;
    for (const auto& [id, room] : a->rooms)
        EXPECT_TRUE(numbers.insert(room["room_number"].get<std::string>()).second);
    const size_t sampleBookings = sample()["bookings"].size();
    // The first entries in key order, as many as the sample holds, are taken as the sample's own;
    // the rest are generated, and none of those may be checked in.
    for (auto it = std::next(a->bookings.begin(), static_cast<long>(sampleBookings)); it != a->bookings.end(); ++it)
        EXPECT_NE(it->second["status"], "checked_in");
}

// A busy hotel: stays in progress in free rooms, each with its unpaid room invoice and two paid
// service invoices; guests, cash-book entries, messenger contacts, one long conversation and a long
// notice; the same seed, the same hotel.
TEST(HotelStore, GrowsABusyHotelTheSameWayForTheSameSeed) {
    QString error;
    auto a = HotelStore::fromJson(sample(), QDate::currentDate(), &error);
    auto b = HotelStore::fromJson(sample(), QDate::currentDate(), &error);
    ASSERT_TRUE(a && b);
    // Counts from before growth, so the additions can be checked as differences.
    const size_t usersBefore = a->users.size();
    const size_t messagesBefore = a->chatMessages.size();
    const size_t noticesBefore = a->notifications.size();
    // The sample's booking ids are left out of the three-invoice check below.
    std::set<qint64> sampleBookings;
    for (const auto& [id, booking] : a->bookings)
        sampleBookings.insert(id);
    Growth busy;
    busy.rooms = 300;
    busy.bookings = 2000;
    busy.guests = 500;
    busy.stays = 200;
    busy.entries = 1500;
    busy.contacts = 40;
    busy.messages = 120;
    // 64 KiB of notice text.
    busy.noticeBytes = 64 * 1024;
    a->grow(9, busy, QDate::currentDate());
    b->grow(9, busy, QDate::currentDate());

    EXPECT_EQ(a->rooms.size(), 300u);
    EXPECT_EQ(a->bookings.size(), 2000u);
    // Guests and entries are checked as at least the amount asked; the store may hold more.
    EXPECT_GE(a->guests.size(), 500u);
    EXPECT_GE(a->entries.size(), 1500u);
    // Users end at 41, or at the sample's own count if that is larger.
    EXPECT_EQ(a->users.size(), std::max<size_t>(usersBefore, 41));
    // Exactly the 120 messages asked for, and one more notice: the long one.
    EXPECT_EQ(a->chatMessages.size(), messagesBefore + 120);
    EXPECT_EQ(a->notifications.size(), noticesBefore + 1);
    EXPECT_EQ(Json(a->bookings.rbegin()->second), Json(b->bookings.rbegin()->second));
    EXPECT_EQ(Json(a->invoices.rbegin()->second), Json(b->invoices.rbegin()->second));
    // Messages are stamped back from the present moment: all but the stamp is the same.
    Json messageA = a->chatMessages.rbegin()->second, messageB = b->chatMessages.rbegin()->second;
    // created_at comes from the present moment, so it differs between a and b and is dropped
    // before comparing.
    messageA.erase("created_at");
    messageB.erase("created_at");
    EXPECT_EQ(messageA, messageB);

    // The stays: checked in today or before, not yet out, in rooms that show as occupied.
    std::map<qint64, std::vector<const Json*>> invoicesOf;
    // Invoices are grouped by booking; those without an integer booking_id are skipped.
    for (const auto& [id, invoice] : a->invoices)
        if (invoice["booking_id"].is_number_integer())
            invoicesOf[invoice["booking_id"].get<qint64>()].push_back(&invoice);
    // ISO dates compare as strings in date order, so the QString comparisons below check before
    // and after today.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    int stays = 0;
    for (const auto& [id, booking] : a->bookings) {
        if (booking["status"] != "checked_in")
            continue;
        ++stays;
        EXPECT_LE(QString::fromStdString(booking["check_in"].get<std::string>()), today) << id;
        EXPECT_GT(QString::fromStdString(booking["check_out"].get<std::string>()), today) << id;
        // A stay's room must show as occupied.
        EXPECT_EQ(a->rooms.at(booking["room_id"].get<qint64>())["status"], "occupied") << id;
        if (sampleBookings.count(id))
            continue; // the sample's own stays keep their invoices
        const auto& mine = invoicesOf[id];
        // ASSERT ends the test on a wrong count, instead of going on to count paid invoices.
        ASSERT_EQ(mine.size(), 3u) << id;
        int unpaid = 0;
        for (const Json* invoice : mine)
            unpaid += (*invoice)["status"] != "paid";
        EXPECT_EQ(unpaid, 1) << id;
    }
    // At least 200: the sample's own stays count as well.
    EXPECT_GE(stays, 200);

    // The conversation: the first manager with the newest account, both ways.
    const Json& last = a->chatMessages.rbegin()->second;
    // The two ends of the last message; the newest account, which has the largest user id, must be
    // one of them.
    const std::set<qint64> between = {last["sender_id"].get<qint64>(), last["receiver_id"].get<qint64>()};
    EXPECT_EQ(between.count(a->users.rbegin()->first), 1u);
    const Json& notice = a->notifications.rbegin()->second;
    // The notice text is measured in bytes and must be at least the 64 KiB asked for.
    EXPECT_GE(notice["message"].get<std::string>().size(), size_t(64 * 1024));
    EXPECT_EQ(notice["target"], "everyone");
}

// Values are given both as "--option value" and as "--option=value".
TEST(StandinOptions, ParsesTheCommandLine) {
    QString error;
    auto options = StandinOptions::parse({"tarvelo-standin",
                                          "--port",
                                          "0",
                                          "--data=/x.json",
                                          "--seed",
                                          "7",
                                          "--rooms",
                                          "2000",
                                          "--bookings=20000",
                                          "--delay",
                                          "150",
                                          "--page-size",
                                          "20",
                                          "--quiet",
                                          "--guests",
                                          "5000",
                                          "--stays=11000",
                                          "--entries",
                                          "20000",
                                          "--contacts",
                                          "5000",
                                          "--messages",
                                          "300",
                                          "--notice-kb",
                                          "2048"},
                                         &error);
    ASSERT_TRUE(options) << error.toStdString();
    EXPECT_EQ(options->port, 0);
    EXPECT_EQ(options->dataFile, "/x.json");
    EXPECT_EQ(options->seed, 7u);
    EXPECT_EQ(options->rooms, 2000);
    EXPECT_EQ(options->bookings, 20000);
    EXPECT_EQ(options->delayMs, 150);
    EXPECT_EQ(options->pageSize, 20);
    EXPECT_TRUE(options->quiet);
    EXPECT_EQ(options->guests, 5000);
    EXPECT_EQ(options->stays, 11000);
    EXPECT_EQ(options->entries, 20000);
    EXPECT_EQ(options->contacts, 5000);
    EXPECT_EQ(options->messages, 300);
    EXPECT_EQ(options->noticeKb, 2048);

    // With only the program name, the port defaults to 8000 and no data file is set.
    auto defaults = StandinOptions::parse({"tarvelo-standin"}, &error);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->port, 8000);
    EXPECT_TRUE(defaults->dataFile.isEmpty());

    // Each line must be refused: a port out of range or missing, a delay that is not a number, an
    // empty value after "=", an unknown option, a stray argument, a notice of 70000 KB, or a
    // negative number of stays.
    for (const QStringList& bad :
         {QStringList{"x", "--port", "70000"}, QStringList{"x", "--port", "-1"}, QStringList{"x", "--port"},
          QStringList{"x", "--delay", "soon"}, QStringList{"x", "--data="}, QStringList{"x", "--colour", "red"},
          QStringList{"x", "stray"}, QStringList{"x", "--notice-kb", "70000"}, QStringList{"x", "--stays", "-3"}}) {
        EXPECT_FALSE(StandinOptions::parse(bad, &error)) << bad.join(' ').toStdString();
        // Every refusal must come with a message.
        EXPECT_FALSE(error.isEmpty());
    }
}
