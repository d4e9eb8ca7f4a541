/*
 * Tests the reception bookings tab against a scripted backend. Each test opens the tab, which
 * loads a fixed page of seven bookings, then clicks row buttons by object name and checks the
 * request sent, the listing reload that follows, and the message bar shown. Tests call openTab
 * before looking up any widget, because it waits for bookingsLoaded. waitForReload counts listing
 * GETs since the last clearRequests, so tests clear the recorded requests right before the click
 * they measure. The last test checks that ReceptionModule registers the rack and bookings screens
 * with ScreenFactory.
 */
#include "ReceptionTestSupport.h"
#include "Wait.h"

#include "reception/BookingsTab.h"
#include "reception/CheckoutBookingDialog.h"
#include "reception/EditBookingDialog.h"

#include "core/ScreenFactory.h"
#include "reception/ReceptionModule.h"

#include "ui/Bidi.h"
#include "ui/RowTable.h"
#include "ui/WriteAction.h"
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

namespace {

// The seven rows are shaped so each one reaches a different branch. Row 1 is complete, and row 2
// has a numeric room_number and no room type. Rows 3 to 5 carry different invoices lists, row 6
// has a status the tab does not translate, and row 7 has only an id. Row 3's invoice names booking
// 999 and room 998, which the invoice preview must replace with the row's own booking 3 and room
// 30.
const char* kBookings = R"({"data":{"current_page":1,"data":[
 {"id":1,"status":"pending","guest":{"name":"Omar","phone":"0999"},"room":{"room_number":"101","room_type":{"name":"Suite"}},
  "check_in":"2024-05-01","check_out":"2024-05-03","total_price":"150.5","currency":"USD"},
 {"id":2,"status":"confirmed","guest":{"name":"Lina"},"room":{"room_number":102}},
 {"id":3,"status":"checked_in","guest":{"name":"Sami"},"room":{"id":30,"room_number":"103"},"total_price":300,"currency":"SYP",
  "invoices":[{"id":70,"total":300,"booking":{"id":999},"room":{"id":998}}]},
 {"id":4,"status":"checked_out","invoices":[]},
 {"id":5,"status":"cancelled","invoices":[{"id":71}]},
 {"id":6,"status":"on_hold"},
 {"id":7}
]}})";

class Bookings : public ReceptionTest {
protected:
    // The listing reply stays registered for the whole test. A test that needs a different answer
    // for one load queues it with backend.once.
    void SetUp() override {
        ReceptionTest::SetUp();
        backend.onJson("GET", "/staff/bookings", 200, kBookings);
    }

    // The spy exists before show(), so a bookingsLoaded emitted while the tab is shown is not
    // missed. EXPECT rather than ASSERT lets a timed-out load record a failure and still hand back
    // the tab.
    BookingsTab* openTab() {
        tab = new BookingsTab(host.get());
        tab->resize(1100, 800);
        QSignalSpy loaded(tab, &BookingsTab::bookingsLoaded);
        tab->show();
        EXPECT_TRUE(loaded.wait(5000));
        return tab;
    }

    // loadsBefore is the number of listing GETs already recorded since the last clearRequests, and
    // the wait is for exactly one more. Waiting for the table to be visible again lets the reload
    // finish before the test reads cells. An ASSERT failing here only leaves this helper, not the
    // calling test.
    void waitForReload(int loadsBefore) {
        ASSERT_TRUE(waitUntil([&] { return (backend.count("GET", "/staff/bookings")) == (loadsBefore + 1); }, 5000))
            << "backend.count(\"GET\", \"/staff/bookings\")";
        ASSERT_TRUE(waitUntil([&] { return tab->findChild<Ui::RowTable*>("bookingsTable")->isVisible(); }, 5000));
    }

    // Returns the action names of one row in creation order, for example "bookingEdit" from
    // "bookingEdit_3". endsWith("_3") does not match "_13", and tab-level buttons such as
    // bookingsCreate carry no "_id" suffix.
    QStringList actionsOf(int id) {
        QStringList names;
        const QString suffix = QStringLiteral("_%1").arg(id);
        for (auto* b : tab->findChildren<QAbstractButton*>())
            if (b->objectName().startsWith("booking") && b->objectName().endsWith(suffix))
                names << b->objectName().chopped(suffix.size());
        return names;
    }

    QString cell(int row, int column) { return tab->findChild<Ui::RowTable*>("bookingsTable")->cellText(row, column); }

    BookingsTab* tab = nullptr;
};

// Checks the first load's query, the table layout, how missing fields fall back, and how the
// status filter triggers a reload.
TEST_F(Bookings, LoadsWithTheStatusFilterAndShowsNineColumnsThatScrollSideways) {
    openTab();
    EXPECT_EQ(backend.last().target, "/api/staff/bookings?status=all");
    // false: a GET carries no body, so the body-related headers are not expected.
    expectHeaders(backend.last(), false);
    auto* table = tab->findChild<Ui::RowTable*>("bookingsTable");
    ASSERT_EQ(table->columnCount(), 9);
    EXPECT_EQ(table->headerText(8), "الإجراءات");
    EXPECT_EQ(table->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    ASSERT_EQ(table->rowCount(), 7);
    // Row 0 (id 1) shows "#1", its room as number plus type name, and its price string "150.5"
    // followed by its currency. Row 1 has no room type, so its parentheses stay empty. Row 6 (id
    // 7) has no guest or room and shows dashes.
    EXPECT_EQ(cell(0, 0), "#1");
    EXPECT_EQ(cell(0, 3), "غرفة 101 (Suite)");
    EXPECT_EQ(cell(0, 6), "150.5 USD");
    EXPECT_EQ(cell(1, 3), "غرفة 102 ()");
    EXPECT_EQ(cell(6, 1), "—");
    EXPECT_EQ(cell(6, 2), "—");
    EXPECT_EQ(cell(6, 3), "غرفة — ()");
    // Statuses without a translation ("pending", "on_hold") are shown raw, checked_in is
    // translated, and a missing status gives an empty label.
    EXPECT_EQ(tab->findChild<QLabel*>("bookingStatus_1")->text(), "pending");
    EXPECT_EQ(tab->findChild<QLabel*>("bookingStatus_3")->text(), "مقيم حالياً");
    EXPECT_EQ(tab->findChild<QLabel*>("bookingStatus_6")->text(), "on_hold");
    EXPECT_EQ(tab->findChild<QLabel*>("bookingStatus_7")->text(), "");

    auto* filter = tab->findChild<QComboBox*>("bookingsStatusFilter");
    ASSERT_EQ(filter->count(), 5);
    const int index = filter->findData("checked_in");
    EXPECT_EQ(filter->itemText(index), "المسكنة حالياً (Checked-in)");
    // setCurrentIndex alone does not emit activated, which Qt emits only on user interaction, so
    // the test emits it by hand. waitForReload(1) counts the first load already made by openTab.
    filter->setCurrentIndex(index);
    emit filter->activated(index);
    waitForReload(1);
    EXPECT_EQ(backend.last().target, "/api/staff/bookings?status=checked_in");
    EXPECT_EQ(tab->findChild<QComboBox*>("bookingsStatusFilter")->currentData().toString(), "checked_in");
}

TEST_F(Bookings, RowActionsFollowTheStatus) {
    openTab();
    // Order matters because actionsOf keeps creation order. Rows 4 (checked_out) and 5 (cancelled)
    // get no cancel button. Row 4, whose invoices list is empty, gets no invoice button, while row
    // 5, with one invoice, does.
    const std::pair<int, QStringList> expected[] = {
        {1, {"bookingConfirm", "bookingEdit", "bookingCancel"}},
        {2, {"bookingEdit", "bookingCheckIn", "bookingCancel"}},
        {3, {"bookingEdit", "bookingCheckOut", "bookingInvoice", "bookingCancel"}},
        {4, {"bookingEdit"}},
        {5, {"bookingEdit", "bookingInvoice"}},
        {6, {"bookingEdit", "bookingCancel"}},
        {7, {"bookingEdit", "bookingCancel"}},
    };
    for (const auto& [id, names] : expected)
        EXPECT_EQ(actionsOf(id), names) << id;
}

// One row-button scenario: the button clicked, the exact request expected, the canned reply, the
// bar text and tone that should follow, and whether the listing reloads.
struct RowCase {
    const char* name;
    const char* button;
    QByteArray method;
    QByteArray path;
    QByteArray body;
    HttpResponse reply;
    QString bar;   // empty: none
    Ui::Tone tone; // its kind
    bool reloads;
};

TEST_F(Bookings, ConfirmAndCheckInRequestsAndOutcomes) {
    constexpr Ui::Tone green = Ui::Tone::Success, plain = Ui::Tone::Neutral, red = Ui::Tone::Danger;
    // A reply with drop set is never answered, and this case expects that to be reported as
    // NoConnection.
    HttpResponse dropped;
    dropped.drop = true;
    const RowCase cases[] = {
        {"confirm", "bookingConfirm_1", "PUT", "/staff/bookings/1/status", R"({"status":"confirmed"})",
         HttpResponse::json(200, "{}"), "تم تأكيد الحجز بنجاح.", green, true},
        // A failure is said, in red: the reply's message, else the kind of what went wrong.
        {"confirm refused", "bookingConfirm_1", "PUT", "/staff/bookings/1/status", R"({"status":"confirmed"})",
         HttpResponse::json(409, R"({"message":"الحجز مؤكد مسبقاً"})"), "الحجز مؤكد مسبقاً", red, false},
        {"confirm without an answer", "bookingConfirm_1", "PUT", "/staff/bookings/1/status",
         R"({"status":"confirmed"})", dropped, WriteAction::kindText(Api::ErrorKind::NoConnection), red, false},
        // A check-in's bar has the default colour.
        {"check-in", "bookingCheckIn_2", "POST", "/staff/bookings/2/check-in", "",
         HttpResponse::json(200, R"({"message":"دخل"})"), "دخل", plain, true},
        {"check-in html", "bookingCheckIn_2", "POST", "/staff/bookings/2/check-in", "",
         HttpResponse{200, "text/html", "<html/>", 0, false}, WriteAction::kindText(Api::ErrorKind::Unreadable), red,
         false},
        {"check-in refused without a message", "bookingCheckIn_2", "POST", "/staff/bookings/2/check-in", "",
         HttpResponse::json(500, "{}"), WriteAction::kindText(Api::ErrorKind::Server), red, false},
    };
    openTab();
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the bar history makes lastShownBar reflect only this case. The reply is queued
        // before clearRequests, so the count used by waitForReload(0) starts at zero.
        MessageBar::resetForTests();
        backend.once(c.method, c.path, c.reply);
        backend.clearRequests();
        click(tab, c.button);
        ASSERT_TRUE(backend.waitForRequests(1));
        const HttpRequest r = backend.requests().front();
        EXPECT_EQ(r.method, c.method);
        EXPECT_EQ(r.target, "/api" + c.path);
        EXPECT_EQ(r.body, c.body);
        // Only the confirm body is non-empty, so only confirm expects the headers that go with a
        // body.
        expectHeaders(r, !c.body.isEmpty());
        if (c.reloads) {
            waitForReload(0);
            EXPECT_EQ(backend.last().target, "/api/staff/bookings?status=all");
        } else {
            // A missing reload can only be shown by waiting a little and then finding no listing
            // GET.
            QTest::qWait(150);
            EXPECT_EQ(backend.count("GET", "/staff/bookings"), 0);
        }
        EXPECT_EQ(lastShownBar(), (ShownBar{c.bar, c.tone}));
    }
}

// Each way of declining (the No button, reject, a click outside) must send nothing.
TEST_F(Bookings, CancelAsksFirstAndSendsOnlyOnYes) {
    openTab();
    click(tab, "bookingCancel_2");
    auto* d = modal<QDialog>("bookingCancelConfirm");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Ui::plain(d->findChild<QLabel*>("bookingCancelText")->text()),
              "هل أنت متأكد من رغبتك في إلغاء الحجز رقم #2؟\nسيتم إرجاع الغرفة لحالة المتاحة.");
    click(d, "bookingCancelNo");
    click(tab, "bookingCancel_2");
    modal<QDialog>("bookingCancelConfirm")->reject(); // dismissed
    click(tab, "bookingCancel_2");
    clickOutside(modal<QDialog>("bookingCancelConfirm")); // a click outside answers no
    WAIT_TRUE(modal<QDialog>("bookingCancelConfirm") == nullptr, 2000);
    QTest::qWait(100);
    // The single recorded request is the load made by openTab, since nothing cleared the requests
    // before this point.
    EXPECT_EQ(backend.requests().size(), 1u);

    // A success whose body is not JSON still reloads and shows the fixed success text.
    backend.once("POST", "/staff/bookings/2/cancel", HttpResponse{200, "text/plain", "not json", 0, false});
    backend.clearRequests();
    click(tab, "bookingCancel_2");
    click(modal<QDialog>("bookingCancelConfirm"), "bookingCancelYes");
    ASSERT_TRUE(backend.waitForRequests(1));
    EXPECT_EQ(backend.requests().front().target, "/api/staff/bookings/2/cancel");
    EXPECT_TRUE(backend.requests().front().body.isEmpty());
    expectHeaders(backend.requests().front(), false);
    waitForReload(0);
    EXPECT_EQ(lastBar(), "تم إلغاء الحجز بنجاح.");

    // A refused cancel says so in red, its reply's message read although a success's is not.
    for (const auto& [reply, said] : {std::pair{HttpResponse::json(409, R"({"message":"لا يمكن إلغاء حجز مقيم"})"),
                                                QStringLiteral("لا يمكن إلغاء حجز مقيم")},
                                      std::pair{HttpResponse{500, "text/html", "<h1>500</h1>", 0, false},
                                                WriteAction::kindText(Api::ErrorKind::Server)}}) {
        MessageBar::resetForTests();
        backend.once("POST", "/staff/bookings/2/cancel", reply);
        backend.clearRequests();
        click(tab, "bookingCancel_2");
        click(modal<QDialog>("bookingCancelConfirm"), "bookingCancelYes");
        ASSERT_TRUE(backend.waitForRequests(1));
        WAIT_EQ(lastShownBar(), (ShownBar{said, Ui::Tone::Danger}));
        EXPECT_EQ(backend.count("GET", "/staff/bookings"), 0) << "nothing reloads";
    }
}

// After loginAsOwner, every write button shows the read-only warning and opens no dialog. The
// invoice preview still works.
TEST_F(Bookings, TheOwnerGetsTheWarningForEveryWriteButMayPreview) {
    openTab();
    loginAsOwner();
    backend.clearRequests();
    const char* writes[] = {"bookingsCreate",   "bookingConfirm_1",  "bookingEdit_1",
                            "bookingCheckIn_2", "bookingCheckOut_3", "bookingCancel_2"};
    for (const char* name : writes) {
        MessageBar::resetForTests();
        click(tab, name);
        EXPECT_EQ(lastBar(), "عذراً: حساب مالك الفندق مخصص للاطلاع والمعاينة فقط دون صلاحية الكتابة والتعديل.") << name;
        EXPECT_EQ(ModalLayer::activeDialog(), nullptr) << name;
    }
    QTest::qWait(100);
    // No request is recorded at all, and the invoice preview below sends none either.
    EXPECT_TRUE(backend.requests().empty());
    click(tab, "bookingInvoice_3");
    ASSERT_EQ(receipts.size(), 1u);
}

// The preview takes row 3's invoice 70 but overwrites its booking and room ids with the row's 3
// and 30. The single request is the initial load.
TEST_F(Bookings, InvoicePreviewAlwaysPutsTheRowsBookingAndRoomIn) {
    openTab();
    click(tab, "bookingInvoice_3");
    ASSERT_EQ(receipts.size(), 1u);
    EXPECT_EQ(receipts[0]["id"], 70);
    EXPECT_EQ(receipts[0]["booking"]["id"], 3);
    EXPECT_EQ(receipts[0]["room"]["id"], 30);
    EXPECT_EQ(backend.requests().size(), 1u);
}

// After the check-out reply, the listing reloads and a green bar appears. The receipt is built
// from the reply's invoice 80 plus the row's booking 3 and room 30.
TEST_F(Bookings, RowCheckoutReloadsThenOpensTheReceiptWithTheRowAdded) {
    openTab();
    click(tab, "bookingCheckOut_3");
    auto* dialog = modal<CheckoutBookingDialog>("checkoutBookingDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->findChild<QLabel*>("checkoutRoom")->text().contains("103"));
    backend.once("POST", "/staff/bookings/3/check-out", HttpResponse::json(200, R"({"invoice":{"id":80}})"));
    backend.clearRequests();
    click(dialog, "checkoutConfirm");
    waitForReload(0);
    ASSERT_TRUE(waitUntil(
        [&] { return (lastBar()) == (QString("تم تسجيل المغادرة، سداد الفاتورة، وترحيل الإيراد بنجاح.")); }, 3000))
        << "lastBar()";
    EXPECT_EQ(lastShownBar().tone, Ui::Tone::Success) << "a green bar";
    ASSERT_TRUE(waitUntil([&] { return (receipts.size()) == (1u); }, 3000)) << "receipts.size()";
    EXPECT_EQ(receipts[0]["id"], 80);
    EXPECT_EQ(receipts[0]["booking"]["id"], 3);
    EXPECT_EQ(receipts[0]["room"]["id"], 30);
}

TEST_F(Bookings, EditIconOpensTheEditDialogForTheRow) {
    openTab();
    click(tab, "bookingEdit_1");
    auto* dialog = modal<EditBookingDialog>("editBookingDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>("editTitle")->text(), "🗓️ تعديل الحجز #1 (غرفة 101)");
}

// The first reply lacks the "data" page and the second is an HTML 500. Both still end a reload,
// counting GETs 2 and 3, and the seven rows from the first load remain.
TEST_F(Bookings, FailedLoadKeepsTheTable) {
    openTab();
    backend.once("GET", "/staff/bookings", HttpResponse::json(200, R"({"status":"success"})")); // no "data" page
    click(tab, "bookingsRefresh");
    waitForReload(1);
    backend.once("GET", "/staff/bookings", HttpResponse{500, "text/html", "<b>x</b>", 0, false});
    click(tab, "bookingsRefresh");
    waitForReload(2);
    EXPECT_EQ(tab->findChild<Ui::RowTable*>("bookingsTable")->rowCount(), 7);
}

// The screens are declared after parent, so their unique_ptrs delete them first and parent never
// deletes them a second time.
TEST(ReceptionModuleScreens, RackAndBookingsAreTheShellsSubTabs) {
    ReceptionModule::registerScreens();
    QWidget parent;
    std::unique_ptr<QWidget> rack(ScreenFactory::buildRegistered("room_rack", &parent));
    std::unique_ptr<QWidget> bookings(ScreenFactory::buildRegistered("bookings", &parent));
    EXPECT_NE(dynamic_cast<QWidget*>(rack.get()), nullptr);
    EXPECT_EQ(rack->objectName(), "roomRackTab");
    EXPECT_EQ(bookings->objectName(), "bookingsTab");
}

} // namespace
