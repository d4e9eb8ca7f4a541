// The stand-in's requests in-process: sign-in and the token check, the rights of the accounts, and
// one state change per area, each checked through the lists that the screens load.
#include "StandinFixture.h"

#include <QDate>

namespace {

// Dates are formatted yyyy-MM-dd, the form the requests send and the store's records are compared
// with.
std::string today() {
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

std::string inDays(int days) {
    return QDate::currentDate().addDays(days).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

// Linear search comparing ids as Json, so an integer id matches the list's numeric ids. Items
// without an id give null and never match; returns nullptr when nothing matches.
const Json* byId(const Json& list, qint64 id) {
    for (const Json& item : list)
        if (item.value("id", Json()) == Json(id))
            return &item;
    return nullptr;
}

} // namespace

// --- Sign-in and the token check ------------------------------------------------------------

TEST_F(StandinFixture, LoginAnswersATokenAndTheUserRecord) {
    const Answer answer = call("POST", "/api/auth/login",
                               Json{{"email", kReception},
                                    {"password", samplePassword(kReception).toStdString()},
                                    {"client_type", "desktop"}});
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body["status"], "success");
    // A missing token defaults to an empty string, so the length check then fails instead of
    // throwing.
    const std::string token = answer.body.value("token", std::string());
    EXPECT_GE(token.size(), 32u);
    const Json& user = answer.body["user"];
    EXPECT_EQ(user["role"], "reception");
    EXPECT_EQ(user["permissions"], Json::array({"reception"}));
    EXPECT_EQ(user["is_owner"], false);
    EXPECT_EQ(user["hotel_name"], store().hotel["name"]);
    EXPECT_EQ(user["hotel_slug"], store().hotel["slug"]);
    EXPECT_FALSE(user.contains("password"));
    EXPECT_FALSE(user.contains("password_digest"));

    // Each login is its own session with a fresh token.
    const Answer again =
        call("POST", "/api/auth/login",
             Json{{"email", "  RECEPTION@yasmin-hotel.test "}, {"password", samplePassword(kReception).toStdString()}});
    ASSERT_EQ(again.status, 200);
    EXPECT_NE(again.body["token"], answer.body["token"]);
}

TEST_F(StandinFixture, LoginRefusesWrongCredentialsWithAMessage) {
    const std::string right = samplePassword(kReception).toStdString();
    // A wrong password and an unknown address both give 401. A missing or empty password gives
    // 422, a validation error raised before any credential check.
    const struct {
        Json body;
        int status;
    } cases[] = {
        {Json{{"email", kReception}, {"password", right + "x"}}, 401},
        {Json{{"email", kReception}, {"password", " " + right}}, 401}, // the password is not trimmed
        {Json{{"email", "nobody@yasmin-hotel.test"}, {"password", right}}, 401},
        {Json{{"email", kReception}, {"password", ""}}, 422},
        {Json{{"email", kReception}}, 422},
    };
    for (const auto& c : cases) {
        const Answer answer = call("POST", "/api/auth/login", c.body);
        EXPECT_EQ(answer.status, c.status) << c.body.dump();
        EXPECT_EQ(answer.body["status"], "error");
        EXPECT_TRUE(answer.body["message"].is_string());
        EXPECT_FALSE(answer.body.contains("token"));
    }
    // A login with no body at all is a validation error, not an authorisation error.
    EXPECT_EQ(call("POST", "/api/auth/login").status, 422);
}

TEST_F(StandinFixture, EveryOtherRequestNeedsTheSessionToken) {
    const QByteArray token = login(kReception);
    ASSERT_FALSE(token.isEmpty());
    EXPECT_EQ(call("GET", "/api/staff/rooms", Json(), token).status, 200);

    // The bad tokens are empty, a made-up 16-character string, the real token with one extra
    // character and a 10-character prefix of it. Only the exact token is accepted.
    for (const QByteArray& bad : {QByteArray(), QByteArray("0123456789abcdef"), token + "0", token.left(10)}) {
        // The unknown path also answers 401 here, so the token is checked before routing; with a
        // session the same path gives 404.
        for (const QByteArray& target : {QByteArray("/api/staff/rooms"), QByteArray("/api/staff/dashboard"),
                                         QByteArray("/api/chat/contacts"), QByteArray("/api/staff/nowhere")}) {
            const Answer answer = call("GET", target, Json(), bad);
            EXPECT_EQ(answer.status, 401) << target.constData();
            EXPECT_TRUE(answer.body["message"].is_string());
        }
    }
    // The scheme must be Bearer.
    HttpRequest basic;
    basic.method = "GET";
    basic.path = basic.target = "/api/staff/rooms";
    basic.headers.emplace_back("Authorization", "Basic " + token);
    EXPECT_EQ(m_backend->handle(basic).status, 401);
}

TEST_F(StandinFixture, UnknownPathsAndBadBodiesAreClearFailures) {
    EXPECT_EQ(as(kManager, "GET", "/api/staff/nowhere").status, 404);
    EXPECT_EQ(as(kManager, "GET", "/staff/rooms").status, 404); // outside /api
    // A non-numeric id does not match the route, so the answer is 404 rather than 400; a missing
    // numeric id is also 404.
    EXPECT_EQ(as(kManager, "POST", "/api/staff/bookings/abc/check-in").status, 404);
    EXPECT_EQ(as(kManager, "POST", "/api/staff/bookings/999999/check-in").status, 404);

    HttpRequest broken;
    broken.method = "POST";
    broken.path = broken.target = "/api/staff/complaints";
    broken.headers.emplace_back("Authorization", "Bearer " + login(kManager));
    // A body that is not JSON gives 400, unlike missing or invalid fields, which give 422.
    broken.body = "{not json";
    EXPECT_EQ(m_backend->handle(broken).status, 400);
}

// --- Rights ---------------------------------------------------------------------------------

TEST_F(StandinFixture, TheOwnerReadsEverythingAndWritesNothing) {
    for (const char* target : {"/api/staff/bookings?status=all", "/api/staff/invoices?status=all&q=",
                               "/api/staff/employees", "/api/staff/deletion-logs?record_type=all&q="})
        EXPECT_EQ(as(kOwner, "GET", target).status, 200) << target;

    // Assumes the sample data holds a room in cleaning; first returns a pointer into the store,
    // and at("id") reads its key.
    const qint64 room = first(store().rooms, [](const Json& r) { return r["status"] == "cleaning"; })->at("id");
    const Answer refused =
        as(kOwner, "POST", QByteArray("/api/staff/cleaning/") + QByteArray::number(room) + "/complete");
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.body["message"], "وضع مالك الفندق مخصص للاطلاع فقط.");
    // The refused request leaves the room's status untouched.
    EXPECT_EQ(store().rooms[room]["status"], "cleaning");
}

// Each account reaches only the sections its role grants. The maintenance account may still list
// rooms; the guest reaches chat but not the dashboard.
TEST_F(StandinFixture, RolesReachOnlyTheirSections) {
    const struct {
        const char* email;
        const char* target;
        int status;
    } cases[] = {
        {kReception, "/api/staff/bookings?status=all", 200},
        {kReception, "/api/staff/complaints", 200},
        {kReception, "/api/staff/cleaning", 200},
        {kReception, "/api/staff/accounts", 403},
        {kReception, "/api/staff/employees", 403},
        {kAccountant, "/api/staff/invoices?status=all&q=", 200},
        {kAccountant, "/api/staff/bookings?status=all", 403},
        {kCleaner, "/api/staff/cleaning", 200},
        {kCleaner, "/api/staff/invoices?status=all&q=", 403},
        {kMaintenance, "/api/staff/maintenance", 200},
        {kMaintenance, "/api/staff/rooms", 200}, // the new-ticket dialog lists the rooms
        {kGuest, "/api/staff/dashboard", 403},
        {kGuest, "/api/chat/contacts", 200},
    };
    for (const auto& c : cases)
        EXPECT_EQ(as(c.email, "GET", c.target).status, c.status) << c.email << " " << c.target;
    // A receptionist cannot hand out rights.
    EXPECT_EQ(
        as(kReception, "PUT", "/api/staff/employees/5/permissions", Json{{"permissions", Json::array({"accountant"})}})
            .status,
        403);
}

// --- Overview and notifications -------------------------------------------------------------

TEST_F(StandinFixture, DashboardCountsTheRoomsAndCarriesEverySection) {
    const Answer answer = as(kReception, "GET", "/api/staff/dashboard");
    ASSERT_EQ(answer.status, 200);
    const Json& data = answer.body["data"];
    // The four counts add to 35 of the 40 rooms, so some rooms fall into none of them.
    EXPECT_EQ(data["rooms"]["total"], 40);
    EXPECT_EQ(data["rooms"]["occupied"], 10);
    EXPECT_EQ(data["rooms"]["available"], 18);
    EXPECT_EQ(data["rooms"]["maintenance"], 3);
    EXPECT_EQ(data["rooms"]["cleaning"], 4); // three being cleaned and one flagged
    // 10 occupied of 40 rooms is 10 / 40 * 100 = 25.0 percent.
    EXPECT_DOUBLE_EQ(data["rooms"]["occupancy_rate"].get<double>(), 25.0);
    EXPECT_EQ(data["charts"]["months_labels"].size(), 12u);
    EXPECT_EQ(data["charts"]["monthly_revenue_syp"].size(), 12u);
    EXPECT_EQ(data["charts"]["monthly_bookings"].size(), 12u);
    EXPECT_TRUE(data["wallets"]["syp"].contains("profit"));
    EXPECT_TRUE(data["wallets"]["usd"].contains("income"));
    EXPECT_EQ(data["deletion_logs_summary"]["count"], 3);
    for (const Json& entry : data["deletion_logs_summary"]["recent"]) {
        EXPECT_TRUE(entry["user_name"].is_string());
        EXPECT_TRUE(entry.contains("snapshot"));
    }
    EXPECT_FALSE(data["recent_invoices"].empty());
    EXPECT_FALSE(data["recent_bookings"].empty());
    // Only complaints still in "new" appear in the recent list.
    for (const Json& complaint : data["recent_complaints"])
        EXPECT_EQ(complaint["status"], "new");
}

TEST_F(StandinFixture, NotificationsCountUnreadPerAccount) {
    const Answer before = as(kReception, "GET", "/api/staff/notifications");
    ASSERT_EQ(before.status, 200);
    const int unread = before.body["unread_count"];
    // More than one unread item means some stay unread after one is read, so read-all below still
    // has something to change.
    ASSERT_GT(unread, 1);
    const Json& items = before.body["data"];
    const Json* firstUnread = nullptr;
    for (const Json& n : items) {
        EXPECT_TRUE(n.contains("time_ago"));
        if (!firstUnread && n["is_read"] == false)
            firstUnread = &n;
    }
    ASSERT_NE(firstUnread, nullptr);
    const QByteArray id = QByteArray::number(firstUnread->at("id").get<qint64>());
    EXPECT_EQ(as(kReception, "POST", "/api/staff/notifications/" + id + "/read").status, 200);
    // Reading one notification lowers the count by exactly one.
    EXPECT_EQ(as(kReception, "GET", "/api/staff/notifications").body["unread_count"], unread - 1);
    // Another account's reading is its own.
    const int managerUnread = as(kManager, "GET", "/api/staff/notifications").body["unread_count"];
    EXPECT_EQ(as(kReception, "POST", "/api/staff/notifications/read-all").status, 200);
    EXPECT_EQ(as(kReception, "GET", "/api/staff/notifications").body["unread_count"], 0);
    EXPECT_EQ(as(kManager, "GET", "/api/staff/notifications").body["unread_count"], managerUnread);
}

TEST_F(StandinFixture, BroadcastReachesItsTargetOnly) {
    const Json body = {
        {"title", " صيانة المصاعد "}, {"message", "المصعد متوقف"}, {"target", "maintenance"}, {"icon", "🔧"}};
    const Answer sent = as(kReception, "POST", "/api/staff/notifications/broadcast", body);
    ASSERT_EQ(sent.status, 200);
    EXPECT_EQ(sent.body["status"], "success");
    auto hasIt = [&](const char* email) {
        const Answer list = as(email, "GET", "/api/staff/notifications");
        for (const Json& n : list.body["data"])
            if (n["title"] == "صيانة المصاعد")
                return true;
        return false;
    };
    // A maintenance broadcast reaches the maintenance account and the manager, but not the
    // accountant.
    EXPECT_TRUE(hasIt(kMaintenance));
    EXPECT_TRUE(hasIt(kManager));
    EXPECT_FALSE(hasIt(kAccountant));
    EXPECT_EQ(as(kReception, "POST", "/api/staff/notifications/broadcast",
                 Json{{"title", ""}, {"message", "x"}, {"target", "staff"}, {"icon", "📢"}})
                  .status,
              422);
    // The owner's read-only mode also blocks broadcasts, even with a valid body.
    EXPECT_EQ(as(kOwner, "POST", "/api/staff/notifications/broadcast", body).status, 403);
}

// --- Rooms and housekeeping -----------------------------------------------------------------

TEST_F(StandinFixture, RoomsCarryTheirActiveBookingAndTypes) {
    const Answer answer = as(kReception, "GET", "/api/staff/rooms");
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body["data"].size(), 40u);
    EXPECT_EQ(answer.body["room_types"].size(), 4u);
    for (const Json& room : answer.body["data"]) {
        EXPECT_TRUE(room["room_type"].is_string());
        EXPECT_TRUE(room["price_usd"].is_number());
        const std::string status = room["status"];
        // Occupied rooms must carry a checked-in booking and booked rooms a confirmed one, each
        // with the guest's name.
        if (status == "occupied" || status == "booked") {
            ASSERT_TRUE(room["active_booking"].is_object()) << room.dump();
            EXPECT_EQ(room["active_booking"]["status"], status == "occupied" ? "checked_in" : "confirmed");
            EXPECT_TRUE(room["active_booking"]["guest_name"].is_string());
        }
        if (status == "maintenance") {
            EXPECT_TRUE(room["maintenance_notes"].is_string());
        }
    }
}

TEST_F(StandinFixture, EndingMaintenanceFreesTheRoomAndClosesItsTickets) {
    const qint64 room = first(store().rooms, [](const Json& r) { return r["status"] == "maintenance"; })->at("id");
    // Setting a room from maintenance to available also clears its notes and completes its open
    // tickets.
    const Answer answer = as(kReception, "PUT", "/api/staff/rooms/" + QByteArray::number(room),
                             Json{{"status", "available"}, {"needs_cleaning", false}});
    ASSERT_EQ(answer.status, 200);
    const Answer rooms = as(kReception, "GET", "/api/staff/rooms");
    const Json* view = byId(rooms.body["data"], room);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ((*view)["status"], "available");
    EXPECT_TRUE((*view)["maintenance_notes"].is_null());
    const Answer tickets = as(kManager, "GET", "/api/staff/maintenance");
    // The maintenance list is paged, so its items sit under data.data; every ticket for the freed
    // room must be completed.
    for (const Json& ticket : tickets.body["data"]["data"])
        if (ticket["room_id"] == room) {
            EXPECT_EQ(ticket["status"], "completed");
        }
}

TEST_F(StandinFixture, CompletingCleaningMakesTheRoomAvailableOnce) {
    const Answer queue = as(kCleaner, "GET", "/api/staff/cleaning");
    ASSERT_EQ(queue.status, 200);
    // Four rooms in the queue, the same number as the dashboard's cleaning count.
    ASSERT_EQ(queue.body["data"].size(), 4u);
    const Json& item = queue.body["data"][0];
    EXPECT_TRUE(item["room_type"]["name"].is_string());
    const QByteArray path = "/api/staff/cleaning/" + QByteArray::number(item["id"].get<qint64>()) + "/complete";
    const Answer done = as(kCleaner, "POST", path);
    ASSERT_EQ(done.status, 200);
    EXPECT_TRUE(done.body["message"].is_string());
    // The queue item's id is the room's id, so it indexes the rooms table directly.
    EXPECT_EQ(store().rooms[item["id"]]["status"], "available");
    EXPECT_EQ(store().rooms[item["id"]]["needs_cleaning"], false);
    EXPECT_EQ(as(kCleaner, "GET", "/api/staff/cleaning").body["data"].size(), 3u);
    // Completing the same room again answers 422, since it is no longer waiting for cleaning.
    EXPECT_EQ(as(kCleaner, "POST", path).status, 422);
}

TEST_F(StandinFixture, RoomTypesAnswerSuccessAndGuardLinkedTypes) {
    const Answer created =
        as(kManager, "POST", "/api/staff/room-types", Json{{"name", "جناح شهر العسل"}, {"description", ""}});
    ASSERT_EQ(created.status, 200);
    EXPECT_EQ(created.body["status"], "success");
    const qint64 id = created.body["data"]["id"];
    // Room type 1 is still used by rooms, so deletion answers status "error"; the HTTP status is
    // not checked.
    EXPECT_EQ(as(kManager, "DELETE", "/api/staff/room-types/1").body["status"], "error"); // rooms use it
    const Answer removed = as(kManager, "DELETE", "/api/staff/room-types/" + QByteArray::number(id));
    EXPECT_EQ(removed.status, 200);
    EXPECT_EQ(removed.body["status"], "success");
}

// --- Bookings -------------------------------------------------------------------------------

TEST_F(StandinFixture, BookingsListIsAPageFilteredByStatus) {
    const Answer all = as(kReception, "GET", "/api/staff/bookings?status=all");
    ASSERT_EQ(all.status, 200);
    const Json& page = all.body["data"];
    ASSERT_TRUE(page.is_object());
    // With "all", the page holds every booking in the store, so the sample set fits on one page.
    EXPECT_EQ(page["data"].size(), store().bookings.size());
    const Json& booking = page["data"][0];
    EXPECT_TRUE(booking["guest"]["name"].is_string());
    EXPECT_TRUE(booking["room"]["room_type"]["name"].is_string());
    EXPECT_TRUE(booking["invoices"].is_array());

    // Each of these statuses has at least one sample booking, and the filter returns no other
    // status.
    for (const char* status : {"confirmed", "checked_in", "checked_out", "cancelled"}) {
        const Answer filtered = as(kReception, "GET", QByteArray("/api/staff/bookings?status=") + status);
        ASSERT_EQ(filtered.status, 200);
        EXPECT_FALSE(filtered.body["data"]["data"].empty()) << status;
        for (const Json& b : filtered.body["data"]["data"])
            EXPECT_EQ(b["status"], status);
    }
}

TEST_F(StandinFixture, WalkInCheckInOccupiesTheRoomAndRegistersTheGuest) {
    // The room must be both available and clean, since a room needing cleaning may be refused.
    const Json* free =
        first(store().rooms, [](const Json& r) { return r["status"] == "available" && r["needs_cleaning"] == false; });
    ASSERT_NE(free, nullptr);
    const qint64 room = free->at("id");
    const size_t guests = store().guests.size();
    const Json body = {{"room_id", room},
                       {"guest_name", " نزار قباني "},
                       {"guest_father_name", "توفيق"},
                       {"guest_phone", "+963944000111"},
                       {"guest_nationality", "سوري"},
                       {"guest_national_id", "0101"},
                       {"check_in", today()},
                       {"check_out", inDays(2)},
                       {"currency", "USD"},
                       {"status", "checked_in"},
                       {"total_price", 130}};
    const Answer created = as(kReception, "POST", "/api/staff/bookings", body);
    ASSERT_EQ(created.status, 200) << created.body.dump();
    EXPECT_TRUE(created.body["message"].is_string());
    EXPECT_EQ(store().rooms[room]["status"], "occupied");
    EXPECT_EQ(store().guests.size(), guests + 1);
    const Answer rooms = as(kReception, "GET", "/api/staff/rooms");
    const Json* view = byId(rooms.body["data"], room);
    ASSERT_NE(view, nullptr);
    // The name was sent with surrounding spaces and is stored trimmed.
    EXPECT_EQ((*view)["active_booking"]["guest_name"], "نزار قباني");
    EXPECT_EQ((*view)["active_booking"]["total_price"], 130);

    // The same room cannot be sold twice for the same nights.
    Json again = body;
    again["status"] = "confirmed";
    EXPECT_EQ(as(kReception, "POST", "/api/staff/bookings", again).status, 422);
    Json inverted = body;
    // The first room is now occupied, so this picks another available room; its check-out equals
    // its check-in, a stay of zero nights, which is refused.
    inverted["room_id"] = first(store().rooms, [](const Json& r) { return r["status"] == "available"; })->at("id");
    inverted["check_out"] = today();
    EXPECT_EQ(as(kReception, "POST", "/api/staff/bookings", inverted).status, 422);
}

TEST_F(StandinFixture, CheckOutIssuesAndPaysTheInvoiceBooksTheIncomeAndSendsTheRoomToCleaning) {
    // A stay with an unpaid invoice, one without any, and one paid in advance (only the services
    // are then collected).
    for (const char* kind : {"unpaid", "none", "paid"}) {
        SCOPED_TRACE(kind);
        // invoiceStatus becomes the status of the last invoice for the stay in table order, or
        // stays "none" when the stay has none.
        Json* stay = first(store().bookings, [&](const Json& b) {
            if (b["status"] != "checked_in")
                return false;
            std::string invoiceStatus = "none";
            for (const auto& [id, inv] : store().invoices)
                if (inv["booking_id"] == b["id"])
                    invoiceStatus = inv["status"];
            return invoiceStatus == kind;
        });
        ASSERT_NE(stay, nullptr);
        const bool paidBefore = std::string(kind) == "paid";
        const qint64 booking = stay->at("id");
        const qint64 room = stay->at("room_id");
        const double price = stay->at("total_price").get<double>();
        const size_t entries = store().entries.size();

        const Answer answer =
            as(kReception, "POST", "/api/staff/bookings/" + QByteArray::number(booking) + "/check-out",
               Json{{"service_amount", 25.0}, {"service_description", "ميني بار"}, {"payment_method", "card"}});
        ASSERT_EQ(answer.status, 200) << answer.body.dump();
        const Json& invoice = answer.body["invoice"];
        EXPECT_EQ(invoice["status"], "paid");
        // The paid invoice totals the stay plus the services, e.g. a stay priced 130 gives 155.
        EXPECT_DOUBLE_EQ(invoice["total"].get<double>(), price + 25.0);
        EXPECT_TRUE(invoice["booking"]["guest"]["name"].is_string());
        EXPECT_TRUE(answer.body["message"].is_string());

        EXPECT_EQ(store().bookings[booking]["status"], "checked_out");
        EXPECT_EQ(store().rooms[room]["status"], "cleaning");
        EXPECT_EQ(store().rooms[room]["needs_cleaning"], true);
        ASSERT_EQ(store().entries.size(), entries + 1);
        // The entry with the largest key, which the one just booked must be.
        const Json& income = store().entries.rbegin()->second;
        EXPECT_EQ(income["type"], "income");
        EXPECT_EQ(income["invoice_id"], invoice["id"]);
        // For a stay paid in advance only the 25 of services is collected; otherwise the whole
        // price plus 25.
        EXPECT_DOUBLE_EQ(income["amount"].get<double>(), paidBefore ? 25.0 : price + 25.0);
        EXPECT_EQ(income["transaction_date"], today());

        // A second check-out of the same stay is refused and books nothing.
        EXPECT_EQ(as(kReception, "POST", "/api/staff/bookings/" + QByteArray::number(booking) + "/check-out",
                     Json{{"service_amount", 0.0}, {"service_description", ""}, {"payment_method", "cash"}})
                      .status,
                  422);
        EXPECT_EQ(store().entries.size(), entries + 1);
    }
}

TEST_F(StandinFixture, CheckInOccupiesAndCancelFreesTheRoom) {
    Json* arrival = first(store().bookings, [](const Json& b) { return b["status"] == "confirmed"; });
    ASSERT_NE(arrival, nullptr);
    const qint64 booking = arrival->at("id");
    const qint64 room = arrival->at("room_id");
    // A confirmed booking keeps its room in "booked" until check-in.
    ASSERT_EQ(store().rooms[room]["status"], "booked");
    ASSERT_EQ(as(kReception, "POST", "/api/staff/bookings/" + QByteArray::number(booking) + "/check-in").status, 200);
    EXPECT_EQ(store().rooms[room]["status"], "occupied");

    // The first confirmed booking is now checked in, so this finds a different one.
    Json* other = first(store().bookings, [](const Json& b) { return b["status"] == "confirmed"; });
    ASSERT_NE(other, nullptr);
    const qint64 otherRoom = other->at("room_id");
    ASSERT_EQ(
        as(kReception, "POST", "/api/staff/bookings/" + QByteArray::number(other->at("id").get<qint64>()) + "/cancel")
            .status,
        200);
    EXPECT_EQ(store().rooms[otherRoom]["status"], "available");
    // Checking in a booking already checked in answers 422.
    EXPECT_EQ(as(kReception, "POST", "/api/staff/bookings/" + QByteArray::number(booking) + "/check-in").status, 422);
}

TEST_F(StandinFixture, ConfirmAndEditMoveThePendingBooking) {
    Json* pending = first(store().bookings, [](const Json& b) { return b["status"] == "pending"; });
    ASSERT_NE(pending, nullptr);
    const QByteArray id = QByteArray::number(pending->at("id").get<qint64>());
    ASSERT_EQ(as(kReception, "PUT", "/api/staff/bookings/" + id + "/status", Json{{"status", "confirmed"}}).status,
              200);
    // The pointer still refers to the booking record in the store, so its id indexes the table
    // again.
    EXPECT_EQ(store().bookings[pending->at("id")]["status"], "confirmed");

    // The edit moves the booking 20 to 23 days ahead and renames its guest. The notes carry
    // surrounding spaces that the saved booking must drop.
    const Json edit = {{"check_in", inDays(20)}, {"check_out", inDays(23)}, {"guest_name", "اسم معدّل"},
                       {"guest_phone", "0999"},  {"currency", "SYP"},       {"total_price", 150.0},
                       {"status", "confirmed"},  {"notes", " ملاحظة "}};
    const Answer saved = as(kReception, "PUT", "/api/staff/bookings/" + id, edit);
    ASSERT_EQ(saved.status, 200) << saved.body.dump();
    const Json& b = saved.body["data"];
    EXPECT_EQ(b["guest"]["name"], "اسم معدّل");
    EXPECT_EQ(b["currency"], "SYP");
    EXPECT_EQ(b["notes"], "ملاحظة");
    EXPECT_EQ(b["check_out"], inDays(23));
}

// --- Guests ---------------------------------------------------------------------------------

TEST_F(StandinFixture, GuestsAreSearchedAddedAndTheirStaysListed) {
    const Answer all = as(kReception, "GET", "/api/staff/guests");
    ASSERT_EQ(all.status, 200);
    const std::string name = all.body["data"]["data"][3]["name"];
    // The first word of the fourth guest's name is percent-encoded so its UTF-8 bytes survive in
    // the query.
    const QByteArray word = QByteArray::fromStdString(name).split(' ').first().toPercentEncoding();
    const Answer found = as(kReception, "GET", "/api/staff/guests?q=" + word);
    ASSERT_EQ(found.status, 200);
    EXPECT_FALSE(found.body["data"]["data"].empty());
    // Every result must contain the decoded word, so the search matches within names.
    for (const Json& g : found.body["data"]["data"])
        EXPECT_NE(g["name"].get<std::string>().find(QByteArray::fromPercentEncoding(word).toStdString()),
                  std::string::npos);

    const Json body = {{"name", "غادة السمان"}, {"father_name", ""}, {"phone", "0933"},     {"nationality", "سوري"},
                       {"id_type", "passport"}, {"id_number", "P1"}, {"national_id", "P1"}, {"email", ""},
                       {"birth_date", nullptr}, {"address", ""},     {"notes", ""}};
    ASSERT_EQ(as(kReception, "POST", "/api/staff/guests", body).status, 200);
    // A fixed percent-encoded query is expected to match only the guest just added.
    EXPECT_EQ(as(kReception, "GET", "/api/staff/guests?q=%D8%BA%D8%A7%D8%AF%D8%A9").body["data"]["data"].size(), 1u);

    // Assumes at least one checked-out booking exists; its guest must list a stay with is_paid and
    // nightly_rate.
    const Json* stayed = first(store().bookings, [](const Json& b) { return b["status"] == "checked_out"; });
    const Answer stays = as(kReception, "GET",
                            "/api/staff/guests/" + QByteArray::number(stayed->at("guest_id").get<qint64>()) + "/stays");
    ASSERT_EQ(stays.status, 200);
    ASSERT_FALSE(stays.body["stays"].empty());
    EXPECT_TRUE(stays.body["stays"][0].contains("is_paid"));
    EXPECT_TRUE(stays.body["stays"][0].contains("nightly_rate"));
}

// --- Finance --------------------------------------------------------------------------------

TEST_F(StandinFixture, IssuingAndPayingAnInvoiceBooksTheIncomeOnce) {
    // An invoice can be issued without a room, here for a service amount alone.
    const Answer issued = as(kAccountant, "POST", "/api/staff/invoices",
                             Json{{"room_id", nullptr},
                                  {"amount", 100.0},
                                  {"service_amount", 0.0},
                                  {"service_description", "تأجير قاعة"},
                                  {"currency", "USD"},
                                  {"status", "unpaid"}});
    ASSERT_EQ(issued.status, 200) << issued.body.dump();
    const Json& invoice = issued.body["invoice"];
    EXPECT_EQ(invoice["status"], "unpaid");
    const QByteArray id = QByteArray::number(invoice["id"].get<qint64>());
    const size_t entries = store().entries.size();

    const Answer unpaid = as(kAccountant, "GET", "/api/staff/invoices?status=unpaid&q=");
    EXPECT_NE(byId(unpaid.body["data"]["data"], invoice["id"]), nullptr);

    // Paying books one income entry; a second pay is refused and books nothing.
    const Answer paid = as(kAccountant, "POST", "/api/staff/invoices/" + id + "/pay");
    ASSERT_EQ(paid.status, 200);
    EXPECT_EQ(paid.body["invoice"]["status"], "paid");
    EXPECT_EQ(store().entries.size(), entries + 1);
    EXPECT_EQ(as(kAccountant, "POST", "/api/staff/invoices/" + id + "/pay").status, 422);
    EXPECT_EQ(store().entries.size(), entries + 1);

    // Searching the paid list by the full invoice number finds exactly that invoice.
    const Answer search = as(kAccountant, "GET",
                             "/api/staff/invoices?status=paid&q=" +
                                 QByteArray::fromStdString(invoice["invoice_number"].get<std::string>()));
    ASSERT_EQ(search.body["data"]["data"].size(), 1u);
}

TEST_F(StandinFixture, DeletingAnInvoiceLeavesALogWithItsSnapshot) {
    // A paid invoice that has at least one account entry linked to it, so deletion has entries to
    // take along.
    const Json* paid = first(store().invoices, [&](const Json& inv) {
        if (inv["status"] != "paid")
            return false;
        for (const auto& [id, e] : store().entries)
            if (e["invoice_id"] == inv["id"])
                return true;
        return false;
    });
    ASSERT_NE(paid, nullptr);
    // Copied because the deletion below erases the record the pointer refers to.
    const Json invoice = *paid;
    const QByteArray id = QByteArray::number(invoice["id"].get<qint64>());

    // A reason of spaces only counts as empty once trimmed and is refused with 422.
    EXPECT_EQ(as(kAccountant, "DELETE", "/api/staff/invoices/" + id, Json{{"reason", "  "}}).status, 422);
    const Answer removed = as(kAccountant, "DELETE", "/api/staff/invoices/" + id, Json{{"reason", "فاتورة مكررة"}});
    ASSERT_EQ(removed.status, 200);
    EXPECT_FALSE(store().invoices.count(invoice["id"]));
    // The invoice's linked entries are removed with it.
    for (const auto& [entryId, e] : store().entries)
        EXPECT_NE(e["invoice_id"], invoice["id"]);

    const Answer logs = as(kManager, "GET", "/api/staff/deletion-logs?record_type=invoice&q=");
    ASSERT_EQ(logs.status, 200);
    // The log list is newest first, so the deletion just made is item 0.
    const Json& newest = logs.body["data"]["data"][0];
    EXPECT_EQ(newest["record_type"], "invoice");
    EXPECT_EQ(newest["reference_number"], invoice["invoice_number"]);
    EXPECT_EQ(newest["reason"], "فاتورة مكررة");
    // The log names the deleting account by its user name.
    EXPECT_EQ(newest["user"]["name"], "يوسف المصري");
    EXPECT_EQ(newest["snapshot"]["invoice_number"], invoice["invoice_number"]);
    EXPECT_EQ(newest["snapshot"]["total"], invoice["total"]);
    EXPECT_FALSE(newest["snapshot"]["linked_account_entries"].empty());
    // The summary's total counts the same logs the page returns.
    EXPECT_EQ(logs.body["summary"]["total_count"], logs.body["data"]["data"].size());
}

TEST_F(StandinFixture, VouchersAreRecordedAndDeletedWithALog) {
    const Json body = {{"amount", 75.5},    {"type", "expense"},      {"category", "مصروفات نثرية"},
                       {"currency", "USD"}, {"description", "أقلام"}, {"title", "أقلام"},
                       {"date", today()}};
    ASSERT_EQ(as(kAccountant, "POST", "/api/staff/accounts", body).status, 200);
    const Json entry = store().entries.rbegin()->second;
    // 75.5 is exact in binary floating point, so plain equality holds.
    EXPECT_EQ(entry["amount"], 75.5);
    const QByteArray id = QByteArray::number(entry["id"].get<qint64>());
    // The accounts list is newest first.
    EXPECT_EQ(as(kAccountant, "GET", "/api/staff/accounts").body["data"]["data"][0]["id"], entry["id"]);

    Json zero = body;
    zero["amount"] = 0.0;
    EXPECT_EQ(as(kAccountant, "POST", "/api/staff/accounts", zero).status, 422);

    // An entry linked to an invoice cannot be deleted as a voucher, whatever the reason given.
    const qint64 linked = first(store().entries, [](const Json& e) { return e["invoice_id"].is_number(); })->at("id");
    EXPECT_EQ(
        as(kAccountant, "DELETE", "/api/staff/accounts/" + QByteArray::number(linked), Json{{"reason", "x"}}).status,
        422);

    const size_t logs = store().deletionLogs.size();
    ASSERT_EQ(as(kAccountant, "DELETE", "/api/staff/accounts/" + id, Json{{"reason", "قيد خاطئ"}}).status, 200);
    ASSERT_EQ(store().deletionLogs.size(), logs + 1);
    EXPECT_EQ(store().deletionLogs.rbegin()->second["snapshot"]["description"], "أقلام");
}

TEST_F(StandinFixture, AccountingReportBalancesTheMonth) {
    const Answer answer = as(kAccountant, "GET",
                             "/api/staff/reports/accounting?period=monthly&currency=all&type=all&month=" +
                                 QDate::currentDate().toString(QStringLiteral("yyyy-MM")).toUtf8());
    ASSERT_EQ(answer.status, 200) << answer.body.dump();
    const Json& r = answer.body["data"];
    // Closing must equal opening plus income minus expense, within half a cent, e.g. 1000 + 250 -
    // 75.5 = 1174.5.
    for (const char* c : {"syp", "usd"}) {
        const double closing = r[std::string("opening_balance_") + c].get<double>() +
                               r[std::string("income_") + c].get<double>() -
                               r[std::string("expense_") + c].get<double>();
        EXPECT_NEAR(r[std::string("closing_balance_") + c].get<double>(), closing, 0.005) << c;
    }
    EXPECT_FALSE(r["statement_rows"].empty());
    // The period's start date ends in day "01", the first of the month.
    EXPECT_EQ(r["from"].get<std::string>().substr(8), "01");
    // Month 13 is not a valid month and is refused with 422.
    EXPECT_EQ(as(kAccountant, "GET", "/api/staff/reports/accounting?period=monthly&currency=all&type=all&month=2026-13")
                  .status,
              422);
}

// --- Operations -----------------------------------------------------------------------------

TEST_F(StandinFixture, MaintenanceTicketTakesAFreeRoomOutOfServiceUntilRepaired) {
    const qint64 room = first(store().rooms, [](const Json& r) {
                            return r["status"] == "available" && r["needs_cleaning"] == false;
                        })->at("id");
    ASSERT_EQ(
        as(kMaintenance, "POST", "/api/staff/maintenance",
           Json{{"room_id", room}, {"issue_type", "كهرباء وإنارة"}, {"priority", "urgent"}, {"notes", "مقبس محترق"}})
            .status,
        200);
    // A ticket on a free room takes it out of service.
    EXPECT_EQ(store().rooms[room]["status"], "maintenance");
    // The maintenance list is newest first, so the ticket just opened is item 0.
    const Json ticket = as(kMaintenance, "GET", "/api/staff/maintenance").body["data"]["data"][0];
    EXPECT_EQ(ticket["room"]["room_number"], store().rooms[room]["room_number"]);
    ASSERT_EQ(as(kMaintenance, "PUT",
                 "/api/staff/maintenance/" + QByteArray::number(ticket["id"].get<qint64>()) + "/status",
                 Json{{"status", "completed"}})
                  .status,
              200);
    // Completing the ticket returns the room to available.
    EXPECT_EQ(store().rooms[room]["status"], "available");
}

TEST_F(StandinFixture, ComplaintsAreCreatedAndAnswered) {
    const Answer created = as(kReception, "POST", "/api/staff/complaints",
                              Json{{"title", "مياه باردة"}, {"message", "لا توجد مياه ساخنة"}});
    ASSERT_EQ(created.status, 200);
    EXPECT_EQ(created.body["status"], "success");
    const Json complaint = as(kReception, "GET", "/api/staff/complaints").body["data"]["data"][0];
    EXPECT_EQ(complaint["status"], "new");
    const Answer answered =
        as(kReception, "PUT", "/api/staff/complaints/" + QByteArray::number(complaint["id"].get<qint64>()),
           Json{{"status", "closed"}, {"response", "تم إصلاح السخان"}});
    ASSERT_EQ(answered.status, 200);
    EXPECT_EQ(answered.body["status"], "success");
    // The complaint with the largest key holds the saved response.
    EXPECT_EQ(store().complaints.rbegin()->second["response"], "تم إصلاح السخان");
}

TEST_F(StandinFixture, EmployeesGetRolesAndPermissionsFromTheGrantableSet) {
    const Answer list = as(kManager, "GET", "/api/staff/employees");
    ASSERT_EQ(list.status, 200);
    EXPECT_TRUE(list.body["available_permissions"].is_object());
    EXPECT_TRUE(list.body["available_roles"].is_array());
    for (const Json& e : list.body["data"]) {
        // No employee record carries a password or its digest.
        EXPECT_FALSE(e.contains("password"));
        EXPECT_FALSE(e.contains("password_digest"));
    }
    ASSERT_EQ(as(kManager, "PUT", "/api/staff/employees/5/permissions",
                 Json{{"permissions", Json::array({"reception", "invoices"})}})
                  .status,
              200);
    EXPECT_EQ(store().users[5]["permissions"], Json::array({"reception", "invoices"}));
    // Only names from the grantable set are accepted; "root" is not among them.
    EXPECT_EQ(
        as(kManager, "PUT", "/api/staff/employees/5/permissions", Json{{"permissions", Json::array({"root"})}}).status,
        422);

    const Json newcomer = {{"name", "موظف جديد"},
                           {"email", "new@yasmin-hotel.test"},
                           {"password", "Welcome#2026"},
                           {"role", "accountant"},
                           {"permissions", Json::array()}};
    ASSERT_EQ(as(kManager, "POST", "/api/staff/employees", newcomer).status, 200);
    EXPECT_EQ(as(kManager, "POST", "/api/staff/employees", newcomer).status, 422); // the e-mail is taken
    Json promoted = newcomer;
    promoted["email"] = "boss@yasmin-hotel.test";
    // Even the manager cannot create an account with the super_admin role.
    promoted["role"] = "super_admin";
    EXPECT_EQ(as(kManager, "POST", "/api/staff/employees", promoted).status, 422);
    // The new account signs in with the password it was given.
    const Answer signIn =
        call("POST", "/api/auth/login", Json{{"email", "new@yasmin-hotel.test"}, {"password", "Welcome#2026"}});
    EXPECT_EQ(signIn.status, 200);
    EXPECT_EQ(signIn.body["user"]["role"], "accountant");
}

TEST_F(StandinFixture, PrinterSettingsAreSavedAndReadBack) {
    // The printer name carries surrounding spaces that are trimmed when saved; reception can read
    // the settings back.
    const Json body = {{"invoice_printer", " HP LaserJet "},
                       {"report_printer", "PDF"},
                       {"invoice_format", "a4"},
                       {"scanner_source", "camera"},
                       {"auto_print", true}};
    const Answer saved = as(kManager, "POST", "/api/staff/printer-settings", body);
    ASSERT_EQ(saved.status, 200);
    EXPECT_EQ(saved.body["status"], "success");
    const Json data = as(kReception, "GET", "/api/staff/printer-settings").body["data"];
    EXPECT_EQ(data["invoice_printer"], "HP LaserJet");
    EXPECT_EQ(data["invoice_format"], "a4");
    EXPECT_EQ(data["auto_print"], true);
    Json bad = body;
    // An invoice format outside the accepted set is refused with 422.
    bad["invoice_format"] = "a3";
    EXPECT_EQ(as(kManager, "POST", "/api/staff/printer-settings", bad).status, 422);
}

TEST_F(StandinFixture, ScannerFindsInvoicesBookingsRoomsAndGuests) {
    const std::string invoiceNumber = store().invoices.begin()->second["invoice_number"];
    const struct {
        QByteArray code;
        const char* type;
    } cases[] = {
        {QByteArray::fromStdString(invoiceNumber).toLower(), "invoice"},
        {"BK-1", "booking"},
        {"%231", "booking"}, // "#1"
        {"101", "room"},
        {QByteArray::fromStdString(store().guests.begin()->second["phone"].get<std::string>()).toPercentEncoding(),
         "guest"},
    };
    for (const auto& c : cases) {
        const Answer answer = as(kReception, "GET", "/api/staff/scanner/lookup?code=" + c.code);
        EXPECT_EQ(answer.status, 200) << c.code.constData();
        EXPECT_EQ(answer.body["status"], "success");
        EXPECT_EQ(answer.body["type"], c.type) << c.code.constData();
        EXPECT_TRUE(answer.body["title"].is_string());
        EXPECT_TRUE(answer.body["data"].is_object());
    }
    // An unknown code answers status "error" with a message; the HTTP status is not checked.
    const Answer missing = as(kReception, "GET", "/api/staff/scanner/lookup?code=%D9%84%D8%A7%20%D8%B4%D9%8A%D8%A1");
    EXPECT_EQ(missing.body["status"], "error");
    EXPECT_TRUE(missing.body["message"].is_string());
}

// --- Support and messenger ------------------------------------------------------------------

TEST_F(StandinFixture, SupportTicketsOpenAndCarryTheirThread) {
    const Answer created = as(kReception, "POST", "/api/staff/support/tickets",
                              Json{{"subject", "الطابعة لا تعمل"},
                                   {"department", "technical"},
                                   {"priority", "high"},
                                   {"message", "تظهر رسالة خطأ"}});
    ASSERT_EQ(created.status, 200);
    EXPECT_EQ(created.body["status"], "success");
    const qint64 id = created.body["ticket"]["id"];
    const QByteArray path = "/api/staff/support/tickets/" + QByteArray::number(id);
    ASSERT_EQ(as(kReception, "POST", path + "/reply", Json{{"message", "ما زالت المشكلة قائمة"}}).body["status"],
              "success");
    const Answer thread = as(kReception, "GET", path);
    ASSERT_EQ(thread.status, 200);
    const Json& messages = thread.body["ticket"]["messages"];
    // The thread holds the opening message and the reply, in that order.
    ASSERT_EQ(messages.size(), 2u);
    // The reply is shown under the receptionist's own name.
    EXPECT_EQ(messages[1]["sender"]["name"], "لمى الخطيب");
    EXPECT_EQ(messages[1]["is_staff_reply"], false);
    // The ticket list is newest first.
    EXPECT_EQ(as(kReception, "GET", "/api/staff/support/tickets").body["data"][0]["id"], id);
    // A blank reply, spaces only, is refused.
    EXPECT_EQ(as(kReception, "POST", path + "/reply", Json{{"message", "  "}}).body["status"], "error");
}

TEST_F(StandinFixture, ChatMessagesReachTheContactAndCountAsUnread) {
    // Returns the contact with that id from the account's list, or a null Json when it is absent.
    const auto contactIn = [&](const char* email, qint64 id) {
        const Answer contacts = as(email, "GET", "/api/chat/contacts");
        for (const Json& c : contacts.body["data"])
            if (c["id"] == id)
                return c;
        return Json();
    };
    const Json before = contactIn(kAccountant, 5);
    ASSERT_TRUE(before.is_object());
    // The receptionist sends to user 6 and the accountant sees the receptionist as contact 5. The
    // body's spaces are trimmed, as the last-message check shows.
    ASSERT_EQ(as(kReception, "POST", "/api/chat/send", Json{{"receiver_id", 6}, {"body", " مرحباً يوسف "}}).status, 200);
    const Json after = contactIn(kAccountant, 5);
    EXPECT_EQ(after["unread_count"], before["unread_count"].get<int>() + 1);
    EXPECT_EQ(after["last_message"], "مرحباً يوسف");

    const Answer conversation = as(kAccountant, "GET", "/api/chat/messages?contact_id=5");
    ASSERT_EQ(conversation.status, 200);
    // Messages in a conversation run oldest first, so the newest is at the back.
    const Json& last = conversation.body["data"].back();
    EXPECT_EQ(last["body"], "مرحباً يوسف");
    EXPECT_EQ(last["is_sender"], false);
    EXPECT_TRUE(last["formatted_time"].is_string());
    EXPECT_EQ(contactIn(kAccountant, 5)["unread_count"], 0); // read by opening the conversation
    // An unknown receiver is refused with 422.
    EXPECT_EQ(as(kReception, "POST", "/api/chat/send", Json{{"receiver_id", 9999}, {"body", "x"}}).status, 422);
}
