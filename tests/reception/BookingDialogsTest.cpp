/*
 * Tests the create- and edit-booking dialogs against a scripted backend that records each request.
 * Every dialog is built over the test host, opened and then driven by typed text, clicks, key
 * presses and picked dates; the tests read labels, button states and tone properties, the exact
 * JSON bodies sent, and the message bars shown. CreateBooking pins the dialog's today and serves a
 * fixed room list, which must finish loading before any check, while EditBooking builds its dialog
 * straight from a booking object. Each fixture counts its success callback, which stands for the
 * opener reloading after a save.
 */
#include "ReceptionTestSupport.h"
#include "Wait.h"
#include "ui/ModalLayer.h"

#include "ui/Bidi.h"

#include "reception/CreateBookingDialog.h"
#include "reception/EditBookingDialog.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// Four rooms: only 105 and 106 are available, 106 despite its cleaning flag; 104 is occupied and
// is offered only when the opener names it, and 107 is never offered. The rate 33.3 drives the
// rounding checks.
const char* kRooms = R"({"data":[
 {"id":4,"room_number":"104","status":"occupied","room_type":"Suite","price_usd":90,"price_syp":900000},
 {"id":5,"room_number":"105","status":"available","room_type":"Twin","price_usd":33.3,"price_syp":750000},
 {"id":6,"room_number":"106","status":"available","needs_cleaning":true,"price_usd":40,"price_syp":500000},
 {"id":7,"room_number":"107","status":"cleaning","price_usd":10,"price_syp":1}
]})";

class CreateBooking : public ReceptionTest {
protected:
    // The room list is registered before any dialog opens, so every open finds it; single tests
    // override it with a one-off reply.
    void SetUp() override {
        ReceptionTest::SetUp();
        // Fixing today makes the default arrival and one-night departure predictable, so nights
        // can be checked as calendar days across a day that is not 24 hours long.
        CreateBookingDialog::setTodayForTests(QDate(2024, 3, 30)); // the clocks change on the 31st in Berlin
        backend.onJson("GET", "/staff/rooms", 200, kRooms);
    }
    void TearDown() override {
        // A null date hands today back to the real clock for tests that follow.
        CreateBookingDialog::setTodayForTests({});
        ReceptionTest::TearDown();
    }

    // A null room id means no room is preselected; the name and phone are optional prefills. The
    // returned dialog is parented to the host and replaces the previous pointer, so tests delete a
    // dialog before opening the next.
    CreateBookingDialog* open(const Json& roomId = Json(), std::optional<QString> name = std::nullopt,
                              std::optional<QString> phone = std::nullopt) {
        dialog = new CreateBookingDialog(
            roomId, name, phone, [this] { ++successes; }, host.get());
        dialog->open();
        waitForRooms();
        return dialog;
    }

    // Waits up to five seconds for the busy indicator to hide, that is for the room load to end in
    // success or failure.
    void waitForRooms() {
        ASSERT_TRUE(waitUntil([&] { return !dialog->findChild<QWidget*>("createRoomsBusy")->isVisible(); }, 5000));
    }

    QLineEdit* edit(const char* name) { return dialog->findChild<QLineEdit*>(name); }
    QString text(const char* name) { return dialog->findChild<QLabel*>(name)->text(); }
    QPushButton* confirm() { return dialog->findChild<QPushButton*>("createConfirm"); }

    // Points at the dialog last opened; the tests delete it themselves when they reopen.
    CreateBookingDialog* dialog = nullptr;
    // Raised by the success callback, so a value of 1 means exactly one successful save.
    int successes = 0;
};

TEST_F(CreateBooking, OffersAvailableRoomsPlusTheGivenOneAndPreselects) {
    open();
    auto* rooms = dialog->findChild<QComboBox*>("createRoom");
    ASSERT_EQ(rooms->count(), 2); // 105 and 106: the cleaning flag does not exclude
    EXPECT_EQ(Ui::plain(rooms->itemText(0)), "غرفة 105 (Twin) - $33.3 / 750000 ل.س");
    EXPECT_EQ(rooms->currentIndex(), 0);
    // The client adds the "/api" prefix to the path the backend script registers.
    EXPECT_EQ(backend.last().target, "/api/staff/rooms");
    // Removes the first dialog so that only the reopened one is on the host.
    delete dialog;

    // Naming room 4 adds the occupied 104 to the list and selects it; one night at 90 gives a
    // total of 90 USD.
    open(Json(4));
    rooms = dialog->findChild<QComboBox*>("createRoom");
    ASSERT_EQ(rooms->count(), 3);
    EXPECT_EQ(rooms->currentIndex(), 0); // room 104, listed in the order received
    EXPECT_EQ(text("createTotal"), "الإجمالي: 90 USD");
}

// Checks that at the default size the nights and total lines are visible without scrolling on a
// 1280×720 host.
TEST_F(CreateBooking, AtTheStartSizeTheSummaryIsInSightWithoutScrolling) {
    host->resize(1280, 720);
    QApplication::processEvents();
    open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QApplication::processEvents();
    // The dialog leaves at least 40 pixels of the host's height free.
    EXPECT_LE(dialog->height(), 720 - 40) << "within the window beneath";
    QScrollArea* scroll = dialog->scrollArea();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
    for (const char* name : {"createNights", "createTotal"}) {
        auto* line = dialog->findChild<QLabel*>(name);
        ASSERT_NE(line, nullptr);
        // Maps the label's top-left corner into the viewport's coordinates; both its top and its
        // bottom must lie inside the viewport.
        const QRect inView(line->mapTo(scroll->viewport(), QPoint(0, 0)), line->size());
        EXPECT_GE(inView.top(), 0) << name;
        EXPECT_LE(inView.bottom(), scroll->viewport()->height() - 1) << name << ": below the fold";
    }
}

TEST_F(CreateBooking, BodyKeyOrderNightsAcrossTheClockChangeAndCentRounding) {
    // Name and phone are prefilled with blanks around them, which the request body is expected to
    // trim.
    open(Json(), QStringLiteral("  Omar  "), QStringLiteral(" 0999 "));
    EXPECT_EQ(text("createNights"), "عدد الليالي: 1 ليلة");
    EXPECT_EQ(text("createTotal"), "الإجمالي: 33.3 USD");
    // Three nights from today; at 33.3 a night that is 99.9 after rounding to cents.
    dialog->pickCheckOutDate(QDate(2024, 4, 2));
    EXPECT_EQ(text("createNights"), "عدد الليالي: 3 ليلة");
    EXPECT_EQ(text("createTotal"), "الإجمالي: 99.9 USD"); // not 99.89999999999999
    backend.once("POST", "/staff/bookings", HttpResponse::json(200, R"({"message":"تم"})"));
    click(dialog, "createConfirm");
    // Two requests: the room list fetched on opening, then the booking.
    ASSERT_TRUE(backend.waitForRequests(2));
    const HttpRequest& r = backend.last();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/api/staff/bookings");
    expectHeaders(r, true);
    // The key order is fixed: untouched fields go as empty texts or the default nationality,
    // immediate check-in sends status "checked_in", and the total travels as the number 99.9.
    EXPECT_EQ(
        QString::fromUtf8(r.body),
        QString::fromUtf8(R"({"room_id":5,"guest_name":"Omar","guest_father_name":"","guest_phone":"0999",)"
                          R"("guest_nationality":"سوري","guest_national_id":"","check_in":"2024-03-30",)"
                          R"("check_out":"2024-04-02","currency":"USD","status":"checked_in","total_price":99.9})"));
    // On success the dialog closes, the server's message shows in a success bar, and the opener's
    // callback runs once.
    ASSERT_TRUE(waitUntil([&] { return !dialog->isVisible(); }, 5000));
    EXPECT_EQ(lastShownBar(), (ShownBar{"تم", Ui::Tone::Success})) << "a green bar";
    EXPECT_EQ(successes, 1);
}

TEST_F(CreateBooking, IntegerRatesStayIntegersAndPreBookingIsConfirmed) {
    open();
    edit("createGuestName")->setText("Lina");
    // Switches the currency before dates are picked, so the total is in the SYP rate.
    click(dialog, "createCurrency_SYP");
    // Choosing pre-booking changes the confirm label and later the status sent.
    dialog->findChild<QRadioButton*>("createModePreBooking")->click();
    EXPECT_EQ(confirm()->text(), "تأكيد الحجز المسبق 🔵");
    // An arrival on or after the current departure pushes the departure to the day after it.
    dialog->pickCheckInDate(QDate(2024, 4, 1));
    EXPECT_EQ(Ui::plain(dialog->findChild<QPushButton*>("createCheckOut")->text()),
              "📅 2024-04-02"); // moved past the arrival
    dialog->pickCheckOutDate(QDate(2024, 4, 4));
    // 750000 for each of three nights is 2250000, printed as an integer with no decimals.
    EXPECT_EQ(text("createTotal"), "الإجمالي: 2250000 SYP");
    backend.once("POST", "/staff/bookings", HttpResponse::json(200, "{}"));
    click(dialog, "createConfirm");
    ASSERT_TRUE(backend.waitForRequests(2));
    EXPECT_TRUE(backend.last().body.endsWith(
        R"("check_in":"2024-04-01","check_out":"2024-04-04","currency":"SYP","status":"confirmed","total_price":2250000})"))
        << backend.last().body.constData();
    // The reply carries no message, so the dialog's own success text is shown.
    ASSERT_TRUE(waitUntil([&] { return (lastBar()) == (QString("تم الحجز بنجاح.")); }, 5000)) << "lastBar()";
}

// Keyboard alone: Return on the focused confirm button books, as Space does; on "إلغاء" it closes.
TEST_F(CreateBooking, ReturnOnAFocusedButtonPressesIt) {
    // Runs once for the main Return key and once for the keypad Enter.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Enter");
        // The count before this round lets the wait below look for exactly one new booking.
        const int before = backend.count("POST", "/staff/bookings");
        // A guarded pointer turns null if the dialog is deleted after closing, so the final wait
        // holds whether it is hidden or gone.
        QPointer<CreateBookingDialog> d = open();
        edit("createGuestName")->setText("Lina");
        dialog->findChild<QRadioButton*>("createModePreBooking")->click();
        ASSERT_EQ(confirm()->text(), "تأكيد الحجز المسبق 🔵");
        backend.once("POST", "/staff/bookings", HttpResponse::json(200, "{}"));
        // A focus reason from tabbing gives the button keyboard focus, as a user moving through
        // the form would.
        confirm()->setFocus(Qt::TabFocusReason);
        pressKeyIn(dialog, key);
        ASSERT_TRUE(waitUntil([&] { return backend.count("POST", "/staff/bookings") == before + 1; }, 5000));
        EXPECT_TRUE(backend.last().body.contains(R"("status":"confirmed")")) << backend.last().body.constData();
        ASSERT_TRUE(waitUntil([&] { return !d || !d->isVisible(); }, 5000));
    }
    // Last round: Return on the focused cancel button closes the dialog.
    QPointer<CreateBookingDialog> d = open();
    dialog->findChild<QPushButton*>("createCancel")->setFocus(Qt::TabFocusReason);
    pressKeyIn(dialog, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !d || !d->isVisible(); }, 5000));
}

// A screen reader's "Toggle" checks a radio without a click: the choice is the dialog's all the same.
TEST_F(CreateBooking, TheStayKindChosenThroughAnAssistiveToolIsTheOneShownAndSent) {
    open();
    edit("createGuestName")->setText("Lina");
    auto* modeBox = dialog->findChild<QWidget*>("createModeBox");
    // Confirm text and the tone properties of the button and the mode box, joined so one
    // comparison covers all three.
    auto look = [&] {
        return Ui::plain(confirm()->text()) + " | " + confirm()->property("tone").toString() + " | " +
               modeBox->property("tone").toString();
    };
    // The default immediate mode shows the danger tone everywhere.
    EXPECT_EQ(look(), "تأكيد وتسكين فوري 🔴 | danger | danger");
    // Changes the check without a click, so only the dialog's reaction to the toggled state can
    // update label, tones and body.
    toggleAsAssistiveTool(dialog, "createModePreBooking");
    EXPECT_TRUE(dialog->findChild<QRadioButton*>("createModePreBooking")->isChecked());
    EXPECT_FALSE(dialog->findChild<QRadioButton*>("createModeImmediate")->isChecked());
    EXPECT_EQ(look(), "تأكيد الحجز المسبق 🔵 | primary | primary");
    // A refusal keeps the dialog open, so a second booking can follow in the same dialog.
    backend.once("POST", "/staff/bookings", HttpResponse::json(422, R"({"message":"لا"})"));
    click(dialog, "createConfirm");
    ASSERT_TRUE(backend.waitForRequests(2));
    EXPECT_TRUE(backend.last().body.contains(R"("status":"confirmed")")) << backend.last().body.constData();
    // The confirm button comes back only once the refusal is handled; clicking before that would
    // send nothing.
    ASSERT_TRUE(waitUntil([&] { return confirm()->isEnabled(); }));

    // And back to checking in at once.
    toggleAsAssistiveTool(dialog, "createModeImmediate");
    EXPECT_EQ(look(), "تأكيد وتسكين فوري 🔴 | danger | danger");
    backend.once("POST", "/staff/bookings", HttpResponse::json(200, "{}"));
    click(dialog, "createConfirm");
    // Three requests: the room list and two bookings.
    ASSERT_TRUE(backend.waitForRequests(3));
    EXPECT_TRUE(backend.last().body.contains(R"("status":"checked_in")")) << backend.last().body.constData();
}

// Return in a text field must neither open the date picker over the dialog nor submit the booking.
TEST_F(CreateBooking, EnterInAFieldOpensNoPickerAndSendsNothing) {
    open();
    dialog->show();
    QLineEdit* name = edit("createGuestName");
    name->setFocus();
    name->setText("Sami");
    QTest::keyClick(name, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(ModalLayer::activeDialog(), dialog) << "no date picker opened over the dialog";
    EXPECT_EQ(backend.count("POST", "/staff/bookings"), 0);
}

TEST_F(CreateBooking, ASuccessIsASuccessWhateverTheShapeOfItsMessage) {
    // The message is an object, a number and null: none is text, yet each 200 reply counts as
    // success.
    for (const char* reply : {R"({"message":{"ar":"تم"}})", R"({"message":42})", R"({"message":null})"}) {
        open();
        edit("createGuestName")->setText("Sami");
        backend.once("POST", "/staff/bookings", HttpResponse::json(200, reply));
        const int before = successes;
        click(dialog, "createConfirm");
        ASSERT_TRUE(waitUntil([&] { return !dialog->isVisible(); }, 5000)) << reply;
        EXPECT_EQ(successes, before + 1) << "the opener reloads";
        // A message that is not text is replaced by the dialog's own success text.
        ASSERT_TRUE(waitUntil([&] { return (lastBar()) == (QString("تم الحجز بنجاح.")); }, 5000)) << reply;
        EXPECT_EQ(lastShownBar().tone, Ui::Tone::Success) << reply;
        // Deleted before the next round reopens.
        delete dialog;
    }
}

TEST(CreateBookingTotal, RoundsToCentsAndKeepsIntegers) {
    EXPECT_EQ(CreateBookingDialog::stayTotal(Json(33.3), 3), Json(99.9));
    EXPECT_TRUE(CreateBookingDialog::stayTotal(Json(120), 3).is_number_integer());
    EXPECT_EQ(CreateBookingDialog::stayTotal(Json(120), 3), Json(360));
    EXPECT_EQ(CreateBookingDialog::stayTotal(Json(0.1), 3), Json(0.3));
    EXPECT_EQ(CreateBookingDialog::stayTotal(Json(), 3), Json(0));
}

TEST_F(CreateBooking, ConfirmFollowsTheNameAndIsDisabledWhileSending) {
    open();
    // No name at opening, so confirm starts disabled.
    EXPECT_FALSE(confirm()->isEnabled());
    // A name made only of blanks counts as no name.
    edit("createGuestName")->setText("   ");
    EXPECT_FALSE(confirm()->isEnabled());
    edit("createGuestName")->setText("Sami");
    EXPECT_TRUE(confirm()->isEnabled());
    backend.once("POST", "/staff/bookings", HttpResponse{200, "application/json", "{}", 0, true});
    click(dialog, "createConfirm");
    // Disabled right after the click, before any answer, so a double press cannot send twice.
    EXPECT_FALSE(confirm()->isEnabled());
    confirm()->click();
    // The first press sends its request, however busy the machine; the second sends nothing.
    ASSERT_TRUE(waitUntil([&] { return backend.count("POST", "/staff/bookings") >= 1; }));
    // A short wait gives a second request time to appear, so the count of one below is meaningful.
    QTest::qWait(100);
    EXPECT_EQ(backend.count("POST", "/staff/bookings"), 1);
}

TEST_F(CreateBooking, RefusalKeepsTheInputAndNoRoomsDisablesConfirm) {
    open();
    edit("createGuestName")->setText("Sami");
    // A 422 refusal whose message the form is expected to show as given.
    backend.once("POST", "/staff/bookings", HttpResponse::json(422, R"({"message":"بيانات ناقصة"})"));
    click(dialog, "createConfirm");
    ASSERT_TRUE(waitUntil([&] { return (lastBar()) == (QString("بيانات ناقصة")); }, 5000)) << "lastBar()";
    EXPECT_EQ(lastShownBar().tone, Ui::Tone::Danger) << "a red bar";
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(edit("createGuestName")->text(), "Sami");
    // After a refusal the typed name stays and confirm is enabled again for a retry.
    EXPECT_TRUE(confirm()->isEnabled());
    EXPECT_EQ(successes, 0);

    // Without an answer the booking is not lost silently: the form says so and waits.
    HttpResponse dropped;
    // The backend closes the request without answering; the dialog must report failure and keep
    // the form.
    dropped.drop = true;
    backend.once("POST", "/staff/bookings", dropped);
    click(dialog, "createConfirm");
    WAIT_EQ(lastShownBar(), (ShownBar{QStringLiteral("فشل إنشاء الحجز."), Ui::Tone::Danger}));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(edit("createGuestName")->text(), "Sami");
    EXPECT_TRUE(confirm()->isEnabled());
    EXPECT_EQ(successes, 0);
    delete dialog;

    // No room in this list is available, so the no-rooms label shows and confirm stays disabled
    // even with a name.
    backend.onJson("GET", "/staff/rooms", 200, R"({"data":[{"id":1,"status":"booked"}]})");
    open();
    EXPECT_TRUE(dialog->findChild<QLabel*>("createNoRooms")->isVisible());
    edit("createGuestName")->setText("Sami");
    EXPECT_FALSE(confirm()->isEnabled());
    delete dialog;

    // A failed load selects nothing, not even the room the opener named.
    backend.once("GET", "/staff/rooms", HttpResponse{500, "text/html", "<h1>down</h1>", 0, false});
    // The load fails, so the named room 5 is not selected either and the total stays 0.
    open(Json(5));
    EXPECT_TRUE(dialog->findChild<QLabel*>("createNoRooms")->isVisible());
    edit("createGuestName")->setText("Sami");
    EXPECT_FALSE(confirm()->isEnabled());
    EXPECT_EQ(text("createTotal"), "الإجمالي: 0 USD");
}

TEST_F(CreateBooking, TheDeparturePickerStartsAfterTheArrival) {
    open();
    click(dialog, "createCheckOut");
    // The picker opens as the active modal over the booking dialog.
    QWidget* picker = ModalLayer::activeDialog();
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(picker, dialog);
    auto* calendar = picker->findChild<QCalendarWidget*>("datePickerCalendar");
    // The earliest departure offered is the day after the arrival.
    EXPECT_EQ(calendar->minimumDate(), QDate(2024, 3, 31));
    calendar->setSelectedDate(QDate(2024, 4, 5));
    click(picker, "datePickerOk");
    // Six nights from today to the picked day.
    EXPECT_EQ(text("createNights"), "عدد الليالي: 6 ليلة");
}

class EditBooking : public ReceptionTest {
protected:
    // Builds the dialog from a booking object; no room list is fetched, so the save is the first
    // request the backend sees.
    EditBookingDialog* open(const char* booking) {
        dialog = new EditBookingDialog(
            Json::parse(booking), [this] { ++saves; }, host.get());
        dialog->open();
        return dialog;
    }
    QLineEdit* edit(const char* name) { return dialog->findChild<QLineEdit*>(name); }
    QString text(const char* name) { return dialog->findChild<QLabel*>(name)->text(); }
    // Text of a date tile after Ui::plain, keeping only its second line, the date.
    QString tile(const char* name) { return Ui::plain(dialog->findChild<QPushButton*>(name)->text()).section('\n', 1); }

    EditBookingDialog* dialog = nullptr;
    int saves = 0;
};

TEST_F(EditBooking, BodyKeyOrderTrimmedValuesAndPriceAsNumber) {
    open(R"({"id":12,"status":"checked_in","guest":{"name":"  Omar ","phone":"0999"},"room":{"room_number":"101"},
             "check_in":"2024-10-26","check_out":"2024-10-28","total_price":1500,"currency":"SYP","notes":" late "})");
    // The title holds the booking id and the room number read from the nested room object.
    EXPECT_EQ(dialog->findChild<QLabel*>("editTitle")->text(), "🗓️ تعديل الحجز #12 (غرفة 101)");
    // The integer price is shown with two decimals.
    EXPECT_EQ(edit("editPrice")->text(), "1500.00");
    EXPECT_EQ(dialog->findChild<QComboBox*>("editCurrency")->currentText(), "SYP (ل.س)");
    EXPECT_EQ(text("editNights"), "إجمالي فترة الإقامة: 2 ليالٍ"); // the clocks go back on the 27th
    backend.once("PUT", "/staff/bookings/12", HttpResponse::json(200, "{}"));
    click(dialog, "editSave");
    // One request: the save itself.
    ASSERT_TRUE(backend.waitForRequests(1));
    const HttpRequest& r = backend.last();
    EXPECT_EQ(r.method, "PUT");
    EXPECT_EQ(r.target, "/api/staff/bookings/12");
    expectHeaders(r, true);
    // Fixed key order; name and notes are trimmed, and the price travels as a floating-point
    // number, 1500.0 though it arrived as 1500.
    EXPECT_EQ(r.body, R"({"check_in":"2024-10-26","check_out":"2024-10-28","guest_name":"Omar","guest_phone":"0999",)"
                      R"("currency":"SYP","total_price":1500.0,"status":"checked_in","notes":"late"})");
    ASSERT_TRUE(waitUntil([&] { return !dialog->isVisible(); }, 5000));
    EXPECT_EQ(lastShownBar(), (ShownBar{"تم تحديث بيانات الحجز بنجاح.", Ui::Tone::Success})) << "a green bar";
    EXPECT_EQ(saves, 1);
}

// The price is read as a decimal number with blanks around it (a non-number is refused: see below).
TEST_F(EditBooking, TypedPriceTravelsAsAFloatingPointNumber) {
    struct Case {
        QString typed;
        const char* sent;
    } cases[] = {
        {" 120.5 ", R"("total_price":120.5,)"}, {"\t99.90\n", R"("total_price":99.9,)"},
        {"120", R"("total_price":120.0,)"},     {"  7  ", R"("total_price":7.0,)"},
        {"1,250", R"("total_price":1250.0,)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Each round opens a fresh dialog over the same booking id.
        open(R"({"id":5,"total_price":10})");
        edit("editPrice")->setText(c.typed);
        backend.once("PUT", "/staff/bookings/5", HttpResponse::json(200, "{}"));
        // Cleared after opening so that waiting for one request counts only this round's save.
        backend.clearRequests();
        click(dialog, "editSave");
        ASSERT_TRUE(backend.waitForRequests(1));
        EXPECT_TRUE(backend.last().body.contains(c.sent)) << backend.last().body.constData();
        ASSERT_TRUE(waitUntil([&] { return !dialog->isVisible(); }, 5000));
        delete dialog;
    }
}

// The departure is derived from calendar days: a departure before the arrival, or none, becomes
// the day after the arrival, and timestamps keep only their date part.
TEST_F(EditBooking, DepartureIsTheNextCalendarDayEvenOnAClockChange) {
    struct Case {
        const char* booking;
        const char* in;
        const char* out;
    } cases[] = {
        {R"({"id":1,"check_in":"2024-10-27","check_out":"2024-10-26"})", "2024-10-27", "2024-10-28"},
        {R"({"id":1,"check_in":"2024-03-31"})", "2024-03-31", "2024-04-01"},
        {R"({"id":1,"check_in":"2024-03-30T00:00:00","check_out":"2024-04-01T00:00:00"})", "2024-03-30", "2024-04-01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.booking);
        open(c.booking);
        EXPECT_EQ(tile("editCheckIn"), c.in);
        EXPECT_EQ(tile("editCheckOut"), c.out);
        // The dialog's night count equals the calendar-day gap between the shown dates.
        EXPECT_EQ(dialog->_nights(),
                  QDate::fromString(c.in, Qt::ISODate).daysTo(QDate::fromString(c.out, Qt::ISODate)));
        delete dialog;
    }
    // Picking an arrival past the departure moves the departure to the next day; the night count
    // then reads 1.
    open(R"({"id":1,"check_in":"2024-10-20","check_out":"2024-10-22"})");
    dialog->pickCheckInDate(QDate(2024, 10, 27));
    EXPECT_EQ(tile("editCheckOut"), "2024-10-28");
    EXPECT_EQ(text("editNights"), "إجمالي فترة الإقامة: 1 ليالٍ");
    dialog->pickCheckInDate(QDate(2024, 10, 25)); // earlier: the departure stays
    EXPECT_EQ(tile("editCheckOut"), "2024-10-28");
    delete dialog;

    // Without an arrival the dialog falls back to today's date.
    open(R"({"id":1})");
    EXPECT_EQ(tile("editCheckIn"), QDate::currentDate().toString(Qt::ISODate));
}

TEST_F(EditBooking, ThePriceReadsAsTypedWithCommasAndBlanksAndANonNumberIsRefusedInPlace) {
    // Accepted prices use commas only in groups of three digits, with whitespace, non-breaking
    // space included, trimmed; empty text, letters, a unit, other comma groups, Arabic-Indic
    // digits, a minus sign and a 20-digit value are refused, while 15 digits still go through.
    struct Case {
        const char* typed;
        const char* sent; // nullptr: refused, nothing sent
    } cases[] = {
        {"1,500", "1500.0"},
        {" 1500 ", "1500.0"},
        {"1,250.75", "1250.75"},
        {"\t2,000.5\u00a0", "2000.5"},
        {"150", "150.0"},
        {"abc", nullptr},
        {"", nullptr},
        {"12 USD", nullptr},
        {"1,5", nullptr},
        {"10,00", nullptr},
        {"١٥٠٠", nullptr},
        {"-150", nullptr},
        // More digits than a double holds would travel as another number.
        {"99999999999999999999", nullptr},
        {"999999999999999", "999999999999999.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        open(R"({"id":5,"total_price":100})");
        backend.clearRequests();
        edit("editPrice")->setText(QString::fromUtf8(c.typed));
        backend.once("PUT", "/staff/bookings/5", HttpResponse::json(200, "{}"));
        click(dialog, "editSave");
        // An accepted price is sent as a number with the given decimal form and the dialog closes.
        if (c.sent) {
            ASSERT_TRUE(backend.waitForRequests(1));
            EXPECT_TRUE(backend.last().body.contains(QByteArray("\"total_price\":") + c.sent + ","))
                << backend.last().body.constData();
            ASSERT_TRUE(waitUntil([&] { return !dialog->isVisible(); }, 5000));
        } else {
            // For a refusal nothing is sent within the wait, the dialog stays, the field is
            // flagged invalid and save remains enabled.
            QTest::qWait(100);
            EXPECT_TRUE(backend.requests().empty());
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_TRUE(edit("editPrice")->property("invalid").toBool());
            EXPECT_TRUE(dialog->findChild<QPushButton*>("editSave")->isEnabled());
        }
        delete dialog;
    }
}

TEST_F(EditBooking, ASuccessIsASuccessWhateverTheShapeOfItsMessage) {
    for (const char* reply : {R"({"message":{"ar":"تم"}})", R"({"message":42})", R"({"message":[]})"}) {
        SCOPED_TRACE(reply);
        // Clears the recorded bars so the wait below sees only this round's bar.
        MessageBar::resetForTests();
        open(R"({"id":5,"total_price":100})");
        backend.once("PUT", "/staff/bookings/5", HttpResponse::json(200, reply));
        const int before = saves;
        click(dialog, "editSave");
        ASSERT_TRUE(waitUntil([&] { return !dialog->isVisible(); }, 5000));
        EXPECT_EQ(saves, before + 1) << "the list reloads";
        ASSERT_TRUE(waitUntil([&] { return !MessageBar::shownTexts().isEmpty(); }, 5000));
        EXPECT_EQ(lastShownBar(), (ShownBar{"تم تحديث بيانات الحجز بنجاح.", Ui::Tone::Success}));
        delete dialog;
    }
}

TEST_F(EditBooking, DefaultsUnknownValuesRefusalAndSavingState) {
    // An unknown status, no currency and no price: the combo selects nothing, currency defaults to
    // USD and the price to 0.00.
    open(R"({"id":3,"status":"on_hold","guest":{"name":"A"}})");
    EXPECT_EQ(dialog->findChild<QComboBox*>("editCurrency")->currentText(), "USD ($)");
    EXPECT_EQ(dialog->findChild<QComboBox*>("editStatus")->currentIndex(), -1);
    EXPECT_EQ(edit("editPrice")->text(), "0.00");
    backend.once("PUT", "/staff/bookings/3",
                 HttpResponse{422, "application/json", R"({"message":"مرفوض"})", 200, false});
    click(dialog, "editSave");
    // Save is disabled right after the click, while the refusal is still pending.
    EXPECT_FALSE(dialog->findChild<QPushButton*>("editSave")->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return (lastBar()) == (QString("مرفوض")); }, 5000)) << "lastBar()";
    EXPECT_EQ(lastShownBar().tone, Ui::Tone::Danger) << "a red bar";
    // The unknown status is sent back as received although no combo entry shows it.
    EXPECT_TRUE(backend.last().body.contains(R"("status":"on_hold")"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->findChild<QPushButton*>("editSave")->isEnabled());
    EXPECT_EQ(saves, 0);

    // An answer that does not read is said as well, and the dialog waits with the input.
    backend.once("PUT", "/staff/bookings/3", HttpResponse{200, "text/html", "<html/>", 0, false});
    click(dialog, "editSave");
    WAIT_EQ(lastShownBar(), (ShownBar{QStringLiteral("فشل تحديث الحجز."), Ui::Tone::Danger}));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->findChild<QPushButton*>("editSave")->isEnabled());
    EXPECT_EQ(saves, 0);
}

} // namespace
