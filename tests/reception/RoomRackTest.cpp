/*
 * Tests the room rack tab against the scripted back-end over one fixed eleven-room table. Each
 * test opens the rack, which loads the rooms on show, then drives counters, chips, search, card
 * buttons, printing and checkout, and checks what the back-end received, which message bars
 * appeared and which receipts the recording hook caught. Request counts start from the first load
 * or from the last clearRequests, so every expected count below depends on where requests were
 * last cleared. Message bars are reset between cases so each case sees only its own bars.
 */
#include "ReceptionTestSupport.h"
#include "ui/ModalLayer.h"

#include "ui/Bidi.h"
#include "ui/WriteAction.h"

#include "reception/CheckoutBookingDialog.h"
#include "reception/CreateBookingDialog.h"
#include "reception/RoomRackTab.h"

#include "core/Api.h"
#include "core/TextForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>

namespace {

// Each room exercises a different shape the rack must read: a missing status (8), an unknown
// status (9), needs_cleaning as the text "true" (10), a total given as text (11), a paid invoice
// that carries a booking other than the stay (4), and maintenance notes (7).
const char* kRooms = R"({"data":[
 {"id":1,"room_number":"101","status":"available","room_type":"Suite","price_usd":1500,"price_syp":"1,500"},
 {"id":2,"room_number":"202","status":"available","needs_cleaning":true},
 {"id":3,"room_number":"203","status":"booked","needs_cleaning":true,
  "active_booking":{"id":31,"guest_name":"Sami Room10","guest_phone":"0944","check_in":"2024-05-01","check_out":"2024-05-03","total_price":80,"currency":"USD"}},
 {"id":4,"room_number":"210","status":"occupied",
  "active_booking":{"id":41,"guest_name":"Lina Haddad","check_in":"2024-05-01","check_out":"2024-05-04","total_price":300,"currency":"USD",
   "invoice":{"id":900,"status":"paid","total":1500,"currency":"SYP","booking":{"id":1}}}},
 {"id":5,"room_number":"305","status":"cleaning"},
 {"id":6,"room_number":"306","status":"maintenance","needs_cleaning":true},
 {"id":7,"room_number":"307","status":"maintenance","maintenance_notes":"AC leak"},
 {"id":8,"room_number":"308"},
 {"id":9,"room_number":"309","status":"renovation"},
 {"id":10,"room_number":"B12","status":"available","needs_cleaning":"true"},
 {"id":11,"room_number":"411","status":"occupied",
  "active_booking":{"id":77,"guest_name":"Noor","total_price":"250.5","currency":"SYP"}}
]})";

class RoomRack : public ReceptionTest {
protected:
    void SetUp() override {
        ReceptionTest::SetUp();
        // Scripted before any screen opens, because the first rooms load starts as soon as the
        // rack is shown.
        backend.onJson("GET", "/staff/rooms", 200, kRooms);
    }

    // The spy is made before show so the first roomsLoaded cannot be missed. The rack is parented
    // to host, so host's teardown deletes it unless a test has already deleted it.
    RoomRackTab* openRack() {
        tab = new RoomRackTab(host.get());
        tab->resize(1150, 850);
        QSignalSpy loaded(tab, &RoomRackTab::roomsLoaded);
        tab->show();
        EXPECT_TRUE(loaded.wait(5000));
        return tab;
    }

    // Waits until exactly n rooms loads have been sent, counted since the last clearRequests, and
    // then until the busy indicator hides, so the nth reply has been applied to the cards.
    void waitForLoads(int n) {
        ASSERT_TRUE(waitUntil([&] { return (backend.count("GET", "/staff/rooms")) == (n); }, 5000))
            << "backend.count(\"GET\", \"/staff/rooms\")";
        ASSERT_TRUE(waitUntil([&] { return !tab->findChild<QWidget*>("roomRackBusy")->isVisible(); }, 5000));
    }

    // The ids come back as Json; they are turned into ints so they compare directly with the
    // vector<int> literals.
    std::vector<int> shown() {
        std::vector<int> ids;
        for (const Json& id : tab->shownRoomIds())
            ids.push_back(id.get<int>());
        return ids;
    }

    QString kpi(const char* key) { return tab->findChild<QLabel*>(QStringLiteral("rackKpi_") + key)->text(); }
    QString chip(const char* key) { return tab->findChild<QPushButton*>(QStringLiteral("rackChip_") + key)->text(); }

    // Reads only the card named roomCard_<id>, so texts from other cards never leak into a case.
    QStringList cardTexts(int id) {
        return visibleTexts(tab->findChild<QWidget*>(QStringLiteral("roomCard_%1").arg(id)));
    }

    RoomRackTab* tab = nullptr;
};

TEST_F(RoomRack, CountersChipsCardStatesAndFiltersOverTheRoomTable) {
    openRack();
    EXPECT_EQ(backend.last().target, "/api/staff/rooms");
    // false: a GET carries no body, so no Content-Type header is expected.
    expectHeaders(backend.last(), false);

    EXPECT_EQ(kpi("total"), "11");
    EXPECT_EQ(kpi("available"), "3"); // 1, 2 and 10: the flag counts twice, the text "true" does not count
    EXPECT_EQ(kpi("booked"), "1");
    EXPECT_EQ(kpi("occupied"), "2");
    EXPECT_EQ(kpi("cleaning"), "4"); // 2, 3, 5, 6
    EXPECT_EQ(kpi("maintenance"), "2");
    EXPECT_EQ(chip("all"), "الكل (11)");
    EXPECT_EQ(chip("available"), "🟢 متوفرة (3)");
    EXPECT_EQ(chip("cleaning"), "🟡 تنظيف (4)");
    EXPECT_EQ(chip("maintenance"), "🟠 صيانة (2)");

    // The card state follows the cleaning flag before the status. Room 2 (available, flag set) and
    // room 6 (maintenance, flag set) show cleaning. Rooms 8 (no status), 9 (unknown status) and 10
    // (flag given as text) show available.
    const std::pair<int, const char*> states[] = {
        {1, "available"},   {2, "cleaning"},  {3, "booked"},    {4, "occupied"},   {5, "cleaning"},  {6, "cleaning"},
        {7, "maintenance"}, {8, "available"}, {9, "available"}, {10, "available"}, {11, "occupied"},
    };
    for (const auto& [id, state] : states)
        EXPECT_EQ(tab->cardStateOf(id), QString::fromUtf8(state)) << id;

    // Chips filter by status and flag, not by card state. Available holds 1, 2 and 10 but not 8 or
    // 9. Cleaning holds the flagged rooms 2 and 3 beside room 5. Maintenance keeps room 6 even
    // though its card shows cleaning.
    const std::pair<const char*, std::vector<int>> filters[] = {
        {"all", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"available", {1, 2, 10}},
        {"booked", {3}},
        {"occupied", {4, 11}},
        {"cleaning", {2, 3, 5, 6}},
        {"maintenance", {6, 7}},
    };
    for (const auto& [value, ids] : filters) {
        click(tab, QStringLiteral("rackChip_") + value);
        EXPECT_EQ(shown(), ids) << value;
        EXPECT_TRUE(tab->findChild<QPushButton*>(QStringLiteral("rackChip_") + value)->isChecked());
    }
    EXPECT_EQ(backend.count("GET", "/staff/rooms"), 1); // chips filter locally
}

TEST_F(RoomRack, SearchMatchesRoomNumberOrGuestIgnoringCaseAndCombinesWithChips) {
    openRack();
    auto* search = tab->findChild<QLineEdit*>("roomRackSearch");
    // "10" matches room numbers 101 and 210, and room 3 through its guest name "Sami Room10"; B12
    // and 411 do not match.
    search->setText("10");
    EXPECT_EQ(shown(), (std::vector<int>{1, 3, 4}));
    // The text is trimmed and compared without case, so it finds "Lina Haddad" in room 4.
    search->setText("  LINA ");
    EXPECT_EQ(shown(), (std::vector<int>{4}));
    search->setText("   ");
    EXPECT_EQ(shown().size(), 11u);
    search->setText("nobody");
    EXPECT_TRUE(shown().empty());
    EXPECT_TRUE(tab->findChild<QLabel*>("roomRackEmpty")->isVisible());
    search->setText("10");
    // The search gives 1, 3 and 4, and the occupied chip gives 4 and 11; together they leave only
    // room 4.
    click(tab, "rackChip_occupied");
    EXPECT_EQ(shown(), (std::vector<int>{4}));
    EXPECT_EQ(kpi("total"), "11"); // counters ignore the filter and the search
}

TEST_F(RoomRack, WhatIsOnScreenAfterSearchesAndResizesIsWhatAFreshDrawingShows) {
    // The rack repaints only what a keystroke changes: nothing stale may stay on screen, above or
    // in the grid, when the page shrinks, grows or changes width.
    openRack();
    auto* search = tab->findChild<QLineEdit*>("roomRackSearch");
    // The search field has the keyboard: its caret blinks between two grabs on a slow machine.
    const int flash = QApplication::cursorFlashTime();
    // The scope guard puts the application-wide flash time back when the test ends, so later tests
    // keep a blinking caret.
    QApplication::setCursorFlashTime(0);
    const auto restoreFlash = qScopeGuard([flash] { QApplication::setCursorFlashTime(flash); });
    // Five rounds of posting and processing let queued layouts and repaints land before any grab
    // is taken.
    const auto settle = [] {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    };
    // Compares the pixels the screen holds for the window with a fresh render of host. Both images
    // are converted to RGB32 so a difference in pixel format alone never fails the check.
    const auto onScreenMatchesFreshDrawing = [&] {
        const QImage onScreen = host->screen()->grabWindow(host->winId()).toImage();
        const QImage fresh = host->grab().toImage();
        return onScreen.convertToFormat(QImage::Format_RGB32) == fresh.convertToFormat(QImage::Format_RGB32);
    };
    settle();
    // The texts shrink the grid, grow it, empty it and restore it, so stale card pixels would
    // remain in at least one of these steps.
    for (const char* text : {"1", "10", "nobody", "", "lina", "3", ""}) {
        search->setText(QString::fromUtf8(text));
        settle();
        EXPECT_TRUE(onScreenMatchesFreshDrawing()) << "after searching \"" << text << "\"";
    }
    for (int width : {700, 1150}) {
        tab->resize(width, 850);
        settle();
        // The search changes after the resize, so the partial repaint runs at the new width.
        search->setText(width == 700 ? "0" : "");
        settle();
        EXPECT_TRUE(onScreenMatchesFreshDrawing()) << "at width " << width;
    }
}

TEST_F(RoomRack, CardsShowTheirStateTextsAndMoney) {
    openRack();
    const QStringList available = cardTexts(1);
    EXPECT_TRUE(available.contains("غرفة 101"));
    // A text amount with thousands commas keeps its value.
    EXPECT_TRUE(available.contains("Suite  •  $1,500.00 / 1,500.00 ل.س")) << available.join('|').toStdString();
    const QStringList occupied = cardTexts(4);
    // The paid invoice of room 4 shows its own total and currency, not the stay's 300 USD.
    EXPECT_TRUE(occupied.contains("✔️ الفاتورة: مسددة (1,500.00 SYP)"))
        << occupied.join('|').toStdString();
    EXPECT_TRUE(occupied.contains("🗓️ الدخول: 2024-05-01 ⬅️ المغادرة: 2024-05-04"));
    const QStringList booked = cardTexts(3);
    EXPECT_TRUE(booked.contains("🕒 حجز مسبق مؤكد (80.00 USD)")) << booked.join('|').toStdString();
    // Room 2 has no type and no prices, so its card shows a default type name and zero amounts in
    // both currencies.
    EXPECT_TRUE(cardTexts(2).contains("قياسي  •  $0.00 / 0.00 ل.س"));
    EXPECT_TRUE(cardTexts(7).join('|').contains("🔧 صيانة: AC leak"));
    auto* action = tab->findChild<QPushButton*>("roomCardAction_4");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), "تسجيل مغادرة وسداد");
    EXPECT_EQ(tab->findChild<QPushButton*>("roomCardAction_2")->text(), "إتمام التنظيف وجعلها متاحة ✓");
    EXPECT_EQ(tab->findChild<QPushButton*>("roomCardAction_3")->text(), "تسجيل دخول وتسكين النزيل الآن ✓");
}

struct ActionCase {
    const char* name;
    int roomId;
    QByteArray method;
    QByteArray path;
    QByteArray body; // empty: no body
    HttpResponse reply;
    QString bar;   // empty: no bar
    Ui::Tone tone; // its kind
    // Whether a success sends a rooms reload; failures never do in these cases.
    bool reloads;
};

TEST_F(RoomRack, EachCardActionSendsItsRequestAndHandlesTheOutcome) {
    // A 500 reply with an HTML body, so no JSON message can be read from it.
    const HttpResponse html{500, "text/html", "<html>oops</html>", 0, false};
    HttpResponse dropped;
    // drop makes the back-end send no answer, which the screen reports as a connection failure.
    dropped.drop = true;
    constexpr Ui::Tone green = Ui::Tone::Success, red = Ui::Tone::Danger;
    // The bar shows the reply's message only when it is a text; otherwise it shows the screen's
    // fixed text. Check-in uses its own failure text even for HTML, while cleaning and maintenance
    // use WriteAction::kindText for the error kind.
    const ActionCase cases[] = {
        {"check-in ok", 3, "POST", "/staff/bookings/31/check-in", "", HttpResponse::json(200, R"({"message":"أهلاً"})"),
         "أهلاً", green, true},
        {"check-in default text", 3, "POST", "/staff/bookings/31/check-in", "", HttpResponse::json(200, "{}"),
         "تم تسجيل دخول وتسكين النزيل بنجاح.", green, true},
        // Done whatever the shape of its "message": the fixed text, and the rack reloads.
        {"check-in done, message not a text", 3, "POST", "/staff/bookings/31/check-in", "",
         HttpResponse::json(200, R"({"message":{"ar":"x"}})"), "تم تسجيل دخول وتسكين النزيل بنجاح.", green, true},
        {"check-in refused", 3, "POST", "/staff/bookings/31/check-in", "",
         HttpResponse::json(409, R"({"message":"الغرفة مشغولة"})"), "الغرفة مشغولة", red, false},
        {"check-in refused without message", 3, "POST", "/staff/bookings/31/check-in", "",
         HttpResponse::json(409, "{}"), "فشل تسجيل الدخول.", red, false},
        // No answer that reads is said too, in the screen's own words for the failure.
        {"check-in html error", 3, "POST", "/staff/bookings/31/check-in", "", html, "فشل تسجيل الدخول.", red, false},
        {"cleaning ok", 5, "POST", "/staff/cleaning/5/complete", "", HttpResponse::json(200, "{}"),
         "تم إتمام التنظيف وتجهيز الغرفة.", green, true},
        {"cleaning by flag", 2, "POST", "/staff/cleaning/2/complete", "",
         HttpResponse::json(200, R"({"message":"ok"})"), "ok", green, true},
        {"cleaning done, message not a text", 5, "POST", "/staff/cleaning/5/complete", "",
         HttpResponse::json(200, R"({"message":7})"), "تم إتمام التنظيف وتجهيز الغرفة.", green, true},
        {"cleaning refused", 5, "POST", "/staff/cleaning/5/complete", "", HttpResponse::json(409, R"({"message":"x"})"),
         "x", red, false},
        {"cleaning html error", 5, "POST", "/staff/cleaning/5/complete", "", html,
         WriteAction::kindText(Api::ErrorKind::Unreadable), red, false},
        {"cleaning without an answer", 5, "POST", "/staff/cleaning/5/complete", "", dropped,
         WriteAction::kindText(Api::ErrorKind::NoConnection), red, false},
        {"maintenance ok, body not read", 7, "PUT", "/staff/rooms/7",
         R"({"status":"available","needs_cleaning":false})", HttpResponse{200, "text/html", "<p>done</p>", 0, false},
         "تم إنهاء الصيانة وإعادة الغرفة لحالة المتاحة.", green, true},
        // Its body is not read on success; a refusal still says its message.
        {"maintenance refused", 7, "PUT", "/staff/rooms/7", R"({"status":"available","needs_cleaning":false})",
         HttpResponse::json(422, R"({"message":"x"})"), "x", red, false},
        {"maintenance refused without a message", 7, "PUT", "/staff/rooms/7",
         R"({"status":"available","needs_cleaning":false})", html, WriteAction::kindText(Api::ErrorKind::Server), red,
         false},
    };
    openRack();
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBar::resetForTests();
        backend.once(c.method, c.path, c.reply);
        // Cleared after scripting, so the action request is the first one recorded and the rooms
        // count starts at zero.
        backend.clearRequests();
        // true only when a card with that id exists; the request is then sent asynchronously.
        ASSERT_TRUE(tab->triggerCardAction(c.roomId));
        ASSERT_TRUE(backend.waitForRequests(1));
        const HttpRequest r = backend.requests().front();
        EXPECT_EQ(r.method, c.method);
        EXPECT_EQ(r.target, "/api" + c.path);
        EXPECT_EQ(r.body, c.body);
        // Only the maintenance PUT has a body, so only it expects Content-Type.
        expectHeaders(r, !c.body.isEmpty());
        if (c.reloads) {
            ASSERT_TRUE(waitUntil([&] { return (backend.count("GET", "/staff/rooms")) == (1); }, 5000))
                << "backend.count(\"GET\", \"/staff/rooms\")";
            // The count alone may be reached before the reply is applied; waitForLoads also waits
            // for the busy indicator to hide.
            waitForLoads(1);
        } else {
            QTest::qWait(150); // a reload would have been sent by now
            EXPECT_EQ(backend.count("GET", "/staff/rooms"), 0);
        }
        ASSERT_TRUE(waitUntil([&] { return (lastBar()) == (c.bar); }, 3000)) << "lastBar()";
        const QList<ShownBar> expected = c.bar.isEmpty() ? QList<ShownBar>() : QList<ShownBar>{{c.bar, c.tone}};
        // Exactly one bar per case, with the expected tone; a failure must not queue a second bar.
        EXPECT_EQ(shownBars(), expected);
    }
}

TEST_F(RoomRack, ClickingTheVisibleCardButtonSendsTheAction) {
    openRack();
    backend.once("POST", "/staff/cleaning/5/complete", HttpResponse::json(200, "{}"));
    backend.clearRequests();
    click(tab, "roomCardAction_5");
    ASSERT_TRUE(backend.waitForRequests(1));
    EXPECT_EQ(backend.requests().front().target, "/api/staff/cleaning/5/complete");
}

TEST_F(RoomRack, TheOwnerWritesNothingButCanPrint) {
    openRack();
    // The role is switched after the rack has opened, so the checks run when each action is
    // pressed, not when the rack is built.
    loginAsOwner();
    backend.clearRequests();
    // The ids cover available, flagged, booked, occupied and maintenance cards, so each kind of
    // action is refused.
    for (int id : {1, 2, 3, 4, 7})
        EXPECT_TRUE(tab->triggerCardAction(id));
    click(tab, "roomRackNewBooking");
    // Gives any request or dialog time to appear before the checks that nothing did.
    QTest::qWait(200);
    EXPECT_TRUE(backend.requests().empty());
    EXPECT_EQ(ModalLayer::activeDialog(), nullptr);
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
    EXPECT_TRUE(tab->triggerCardPrint(4));
    ASSERT_EQ(receipts.size(), 1u);
}

TEST_F(RoomRack, PrintIconUsesTheStaysInvoiceOrAProvisionalOne) {
    openRack();
    // Room 4 has a stay invoice; the receipt opens for it with the rack as parent.
    ASSERT_TRUE(tab->triggerCardPrint(4));
    ASSERT_EQ(receipts.size(), 1u);
    EXPECT_EQ(receipts[0]["id"], 900);
    EXPECT_EQ(receipts[0]["booking"]["id"], 41); // replaces the invoice's own booking
    EXPECT_EQ(receipts[0]["room"]["room_number"], "210");
    EXPECT_EQ(receiptParents[0], tab);

    // Room 11 has no invoice, so a provisional one is built: the number comes from booking 77, the
    // text amounts stay as "250.5", the service amount is 0 and the status is unpaid.
    ASSERT_TRUE(tab->triggerCardPrint(11));
    ASSERT_EQ(receipts.size(), 2u);
    Json provisional = receipts[1];
    // booking and room are checked separately, so they are removed before the rest is compared as
    // compact JSON.
    provisional.erase("booking");
    provisional.erase("room");
    EXPECT_EQ(
        TextForm::compactJson(provisional),
        R"({"invoice_number":"INV-77","amount":"250.5","service_amount":0,"total":"250.5","currency":"SYP","status":"unpaid"})");
    EXPECT_EQ(receipts[1]["booking"]["id"], 77);
    EXPECT_TRUE(backend.requests().size() == 1u); // the first load only
}

TEST_F(RoomRack, CheckoutReloadsShowsTheMessageAndOpensTheReceiptLater) {
    openRack();
    backend.once(
        "POST", "/staff/bookings/41/check-out",
        HttpResponse::json(200, R"({"message":"تمت المغادرة","invoice":{"id":5,"total":300,"room":{"id":99}}})"));
    // An occupied card opens the checkout dialog instead of sending a request.
    ASSERT_TRUE(tab->triggerCardAction(4));
    auto* dialog = modal<CheckoutBookingDialog>("checkoutBookingDialog");
    ASSERT_NE(dialog, nullptr);
    // Cleared after the first load, so the reload counted below is the one the checkout causes.
    backend.clearRequests();
    // What had happened when the receipt opened: the order of events, not the time between them.
    QStringList barsBeforeReceipt;
    bool reloadBeforeReceipt = false;
    // The wrapper records the bars and load state at the moment the receipt opens, then calls the
    // recorder so receipts still fill.
    auto recorder = AppHooks::openInvoiceReceipt;
    AppHooks::openInvoiceReceipt = [&, recorder](QWidget* parent, const Json& invoice) {
        barsBeforeReceipt = MessageBar::shownTexts();
        // Sent (still on its way to the back-end, or answered) when the receipt opens.
        reloadBeforeReceipt = backend.count("GET", "/staff/rooms") == 1 || Api::inFlightCount() > 0;
        recorder(parent, invoice);
    };
    click(dialog, "checkoutConfirm");
    ASSERT_TRUE(waitUntil([&] { return (lastBar()) == (QString("تمت المغادرة")); }, 5000)) << "lastBar()";
    EXPECT_EQ(lastShownBar().tone, Ui::Tone::Success) << "a green bar";
    EXPECT_EQ(backend.requests().front().target, "/api/staff/bookings/41/check-out");
    ASSERT_TRUE(waitUntil([&] { return (backend.count("GET", "/staff/rooms")) == (1); }, 5000))
        << "backend.count(\"GET\", \"/staff/rooms\")"; // the reload
    ASSERT_TRUE(waitUntil([&] { return (receipts.size()) == (1u); }, 3000)) << "receipts.size()";
    EXPECT_EQ(barsBeforeReceipt, QStringList{QStringLiteral("تمت المغادرة")});
    EXPECT_TRUE(reloadBeforeReceipt) << "the reload was under way before the receipt opened";
    EXPECT_EQ(receipts[0]["id"], 5);
    EXPECT_EQ(receipts[0]["booking"]["id"], 41); // added: the reply's invoice had none
    EXPECT_EQ(receipts[0]["room"]["id"], 99);    // kept: it had its own
}

TEST_F(RoomRack, NoReceiptWhenTheReplyHasNoInvoiceOrTheRackClosedMeanwhile) {
    openRack();
    backend.once("POST", "/staff/bookings/41/check-out", HttpResponse::json(200, R"({"status":"success"})"));
    ASSERT_TRUE(tab->triggerCardAction(4));
    click(modal<QDialog>("checkoutBookingDialog"), "checkoutConfirm");
    ASSERT_TRUE(waitUntil(
        [&] { return (lastBar()) == (QString("تم تسجيل المغادرة، سداد الفاتورة، وترحيل الإيراد بنجاح.")); }, 5000))
        << "lastBar()";
    EXPECT_EQ(lastShownBar().tone, Ui::Tone::Success) << "a green bar";
    QTest::qWait(300);
    EXPECT_TRUE(receipts.empty());
    MessageBar::dismissVisible(); // bars queue behind the visible one

    backend.once("POST", "/staff/bookings/41/check-out", HttpResponse::json(200, R"({"invoice":{"id":6}})"));
    // Two loads: the first rack load and the reload after the first checkout, since requests were
    // not cleared.
    waitForLoads(2);
    ASSERT_TRUE(tab->triggerCardAction(4));
    click(modal<QDialog>("checkoutBookingDialog"), "checkoutConfirm");
    // Two bars counted: the dismissed one and the one from the second checkout.
    ASSERT_TRUE(waitUntil([&] { return MessageBar::shownTexts().size() == 2; }, 5000));
    delete tab; // the sub-tab moves on before the 150 ms are up
    tab = nullptr;
    // Waits well past the receipt delay; the deleted rack must not open a receipt.
    QTest::qWait(350);
    EXPECT_TRUE(receipts.empty());
}

TEST_F(RoomRack, AvailableCardOpensTheCreateDialogForThatRoom) {
    backend.onJson("GET", "/staff/rooms", 200, kRooms);
    openRack();
    ASSERT_TRUE(tab->triggerCardAction(1));
    auto* dialog = modal<CreateBookingDialog>("createBookingDialog");
    ASSERT_NE(dialog, nullptr);
    // The dialog loads its own rooms; the total is read only after that load ends.
    ASSERT_TRUE(waitUntil([&] { return !dialog->findChild<QWidget*>("createRoomsBusy")->isVisible(); }, 5000));
    // The total comes from room 1's price_usd of 1500.
    EXPECT_TRUE(dialog->findChild<QLabel*>("createTotal")->text().startsWith("الإجمالي: 1500 USD"));
}

TEST_F(RoomRack, FailedLoadKeepsTheListAndNewestLoadWins) {
    openRack();
    backend.once("GET", "/staff/rooms", HttpResponse{500, "text/html", "<h1>down</h1>", 0, false});
    // A failed reload keeps the 11 cards already shown.
    click(tab, "roomRackRefresh");
    waitForLoads(2);
    EXPECT_EQ(shown().size(), 11u);
    // A "data" that is not a list is a failed load too.
    backend.once("GET", "/staff/rooms", HttpResponse::json(200, R"({"data":{"id":1}})"));
    click(tab, "roomRackRefresh");
    waitForLoads(3);
    EXPECT_EQ(shown().size(), 11u);
    // Failed loads show no message bar.
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());

    // An older, slower load must not overwrite a newer one.
    backend.once("GET", "/staff/rooms", HttpResponse{200, "application/json", R"({"data":[{"id":1}]})", 400, false});
    backend.once("GET", "/staff/rooms", HttpResponse::json(200, R"({"data":[{"id":2},{"id":3}]})"));
    click(tab, "roomRackRefresh");
    // Lets the first refresh reach the back-end before the second one.
    QTest::qWait(30);
    click(tab, "roomRackRefresh");
    // Five: the first load, the two failed reloads and the two racing refreshes.
    ASSERT_TRUE(waitUntil([&] { return (backend.count("GET", "/staff/rooms")) == (5); }, 5000))
        << "backend.count(\"GET\", \"/staff/rooms\")";
    // Long enough for the slow reply to arrive; the rack must still show the newer list.
    QTest::qWait(600);
    EXPECT_EQ(shown(), (std::vector<int>{2, 3}));
}

} // namespace
