/*
 * Tests the maintenance tab: its ticket table, the new-ticket dialog, the repair action, and how
 * each behaves on odd or failing replies. The fixture logs in a maintenance-role user and scripts
 * the ticket and room lists. open() waits for ticketsLoaded; openDialog() presses create and waits
 * for the dialog that follows the room fetch; submit() waits for changeEnded, which both the
 * create and repair paths emit once their reply is handled. The tests then read the requests the
 * backend recorded and the red message bars.
 */
#include "MessageBars.h"
#include "OperationsTabsFixture.h"
#include "ui/ModalLayer.h"

#include "operations/MaintenanceTab.h"

#include "ui/Dialog.h"
#include "ui/WriteAction.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace {

// Room numbers appear as text, as an integer, missing, and with a null room. Priorities appear as
// words and as the number 3. Statuses appear as pending, completed, in_progress, missing and
// upper-case COMPLETED.
const char* kTickets = R"({"data":{"current_page":1,"data":[
 {"id":7,"room":{"id":3,"room_number":"101"},"issue_type":"سباكة ومياه","priority":"urgent","status":"pending","notes":"تسريب"},
 {"id":8,"room":{"id":4,"room_number":205},"issue_type":"كهرباء وإنارة","priority":"normal","status":"completed"},
 {"id":9,"priority":"low","status":"in_progress"},
 {"id":10,"room":{"id":5},"priority":"high"},
 {"id":11,"room":null,"priority":3,"status":"COMPLETED"}
]}})";

// Three rooms with ids 11 to 13; room 12's number is an integer.
const char* kRooms = R"({"data":[{"id":11,"room_number":"101","status":"available"},
 {"id":12,"room_number":102},{"id":13,"room_number":"103"}]})";

class Maintenance : public OperationsTest {
protected:
    void SetUp() override {
        OperationsTest::SetUp();
        // Every write below runs as this role. The owner test logs in as owner instead, and then
        // nothing is sent.
        AppState::currentUser = Json{{"role", "maintenance"}};
        backend.onJson("GET", "/staff/maintenance", 200, kTickets);
        backend.onJson("GET", "/staff/rooms", 200, kRooms);
    }

    MaintenanceTab* open() { return tab = openTab<MaintenanceTab>(&MaintenanceTab::ticketsLoaded); }
    Ui::RowTable* table() { return child<Ui::RowTable>(tab, "maintenanceTable"); }
    QString cell(int row, int column) { return table()->cellText(row, column); }

    // Presses the create button and waits for the dialog (nullptr when none opens).
    Ui::Dialog* openDialog() {
        click(tab, "maintenanceCreate");
        (void)QTest::qWaitFor([] { return modal("maintenanceTicketDialog") != nullptr; }, 3000);
        // Looked up again after the wait, so a dialog that never opened yields nullptr.
        return modal<Ui::Dialog>("maintenanceTicketDialog");
    }

    // Sends the dialog's ticket and waits until its reply has been handled.
    void submit(Ui::Dialog* dialog) {
        // The spy is created before the click so the wait covers the reply to this submission.
        QSignalSpy ended(tab, &MaintenanceTab::changeEnded);
        click(dialog, "ticketSubmit");
        ASSERT_TRUE(ended.wait(5000));
    }

    MaintenanceTab* tab = nullptr;
};

TEST_F(Maintenance, TheTableShowsEveryTicketWithItsLabelsAndAction) {
    open();
    EXPECT_EQ(backend.last().target, "/api/staff/maintenance");
    expectHeaders(backend.last(), false);
    ASSERT_EQ(table()->columnCount(), 7);
    const char* headers[] = {"رقم البلاغ", "الغرفة", "نوع العطل", "الأولوية", "الحالة", "ملاحظات", "الإجراء"};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(table()->headerText(c), headers[c]);
    ASSERT_EQ(table()->rowCount(), 5);

    struct Row {
        const char* id;
        const char* room;
        const char* issue;
        const char* priority;
        const char* badge;
        const char* notes;
        bool open;
    };
    // Priorities other than urgent and normal, including high and the number 3, show the low
    // label. Only the exact status completed counts as done, so COMPLETED and a missing status
    // keep the pending badge and the repair button. A missing room number shows "غرفة —", and
    // empty notes show "—".
    const Row rows[] = {
        {"#7", "غرفة 101", "سباكة ومياه", "🔴 عاجل", "قيد المتابعة", "تسريب", true},
        {"#8", "غرفة 205", "كهرباء وإنارة", "عادي", "تم الإصلاح ✓", "—", false},
        {"#9", "غرفة —", "", "منخفض", "قيد المتابعة", "—", true},
        {"#10", "غرفة —", "", "منخفض", "قيد المتابعة", "—", true},
        {"#11", "غرفة —", "", "منخفض", "قيد المتابعة", "—", true},
    };
    for (int i = 0; i < 5; ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.id);
        EXPECT_EQ(cell(i, 0), r.id);
        EXPECT_EQ(cell(i, 1), r.room);
        EXPECT_EQ(cell(i, 2), r.issue);
        EXPECT_EQ(cell(i, 3), r.priority);
        EXPECT_EQ(cell(i, 4), r.badge);
        EXPECT_EQ(cell(i, 5), r.notes);
        // Skipping the first character drops the '#' and leaves the bare id used in object names.
        const QString id = QString::fromLatin1(r.id + 1);
        auto* repair = tab->findChild<QPushButton*>("maintenanceRepair_" + id);
        auto* done = tab->findChild<QLabel*>("maintenanceDone_" + id);
        // Per row, exactly one of the repair button and the done label is visible; either widget
        // may be absent.
        EXPECT_EQ(repair != nullptr && repair->isVisible(), r.open);
        EXPECT_EQ(done != nullptr && done->isVisible(), !r.open);
        if (repair) {
            EXPECT_EQ(repair->text(), "تم الإصلاح واستعادة الغرفة");
        }
        if (done) {
            EXPECT_EQ(done->text(), "مكتمل");
        }
    }
}

TEST_F(Maintenance, NoTicketsLeaveTheColumnTitlesAlone) {
    backend.onJson("GET", "/staff/maintenance", 200, R"({"data":{"data":[]}})");
    open();
    // With no tickets the table stays visible with its seven columns and no rows.
    EXPECT_TRUE(table()->isVisible());
    EXPECT_EQ(table()->rowCount(), 0);
    EXPECT_EQ(table()->columnCount(), 7);
}

TEST_F(Maintenance, ANewTicketSendsItsBodyInOrderAfterTheDialogHasClosed) {
    open();
    backend.clearRequests();
    Ui::Dialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // Pressing create first fetches the room list; the dialog's room choices come from that reply.
    EXPECT_EQ(backend.requests().front().target, "/api/staff/rooms");
    expectHeaders(backend.requests().front(), false);

    auto* room = child<QComboBox>(dialog, "ticketRoom");
    auto* issue = child<QComboBox>(dialog, "ticketIssueType");
    auto* priority = child<QComboBox>(dialog, "ticketPriority");
    ASSERT_EQ(room->count(), 3);
    // The integer room number 102 is shown as text; the first room is preselected.
    EXPECT_EQ(room->itemText(1), "غرفة 102");
    EXPECT_EQ(room->currentIndex(), 0);
    const QStringList issues = {"تكييف وتبريد", "كهرباء وإنارة", "سباكة ومياه", "أثاث وأبواب", "أجهزة وشاشات"};
    ASSERT_EQ(issue->count(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(issue->itemText(i), issues[i]);
    EXPECT_EQ(issue->currentText(), "تكييف وتبريد");
    ASSERT_EQ(priority->count(), 3);
    EXPECT_EQ(priority->itemText(0), "منخفضة");
    EXPECT_EQ(priority->itemText(2), "🔴 عاجلة");
    // The default priority is the middle item.
    EXPECT_EQ(priority->currentText(), "عادية");
    EXPECT_EQ(room->accessibleName(), "الغرفة");
    EXPECT_EQ(child<QPlainTextEdit>(dialog, "ticketNotes")->accessibleName(), "تفاصيل العطل وملاحظات الفني");

    room->setCurrentIndex(1);
    issue->setCurrentIndex(2);
    priority->setCurrentIndex(2);
    child<QPlainTextEdit>(dialog, "ticketNotes")->setPlainText("  تسريب تحت المغسلة \n");
    // A 200 reply that is not JSON still counts as done: no bar is shown and a reload follows.
    backend.once("POST", "/staff/maintenance", HttpResponse::json(200, "not json at all"));
    backend.clearRequests();
    QPointer<QWidget> watched(dialog);
    submit(dialog);
    // The dialog is closed or deleted by the time the reply is handled; QPointer covers both
    // cases.
    EXPECT_TRUE(watched.isNull() || !watched->isVisible());
    const HttpRequest r = backend.requests().front();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/api/staff/maintenance");
    // Keys go in the order room_id, issue_type, priority, notes. Room index 1 sends id 12, the
    // issue type goes as its shown text, priority index 2 goes as urgent, and the notes are
    // trimmed.
    EXPECT_EQ(QString::fromUtf8(r.body),
              R"({"room_id":12,"issue_type":"سباكة ومياه","priority":"urgent","notes":"تسريب تحت المغسلة"})");
    expectHeaders(r, true);
    // Exactly one list reload follows the create.
    WAIT_EQ(backend.count("GET", "/staff/maintenance"), 1);
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
}

TEST_F(Maintenance, TheNewTicketDialogsContentIs440Wide) {
    open();
    Ui::Dialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(dialog->layoutDirection(), Qt::RightToLeft);
    // The fields span the content from edge to edge.
    for (const char* field : {"ticketRoom", "ticketIssueType", "ticketPriority", "ticketNotes"})
        EXPECT_EQ(child<QWidget>(dialog, field)->width(), 440) << field;
}

TEST_F(Maintenance, UntouchedDialogSendsTheFirstRoomAndTheDefaults) {
    open();
    Ui::Dialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    backend.clearRequests();
    submit(dialog);
    // Untouched, the dialog sends room 11, the first issue type, normal priority and empty notes.
    EXPECT_EQ(QString::fromUtf8(backend.requests().front().body),
              R"({"room_id":11,"issue_type":"تكييف وتبريد","priority":"normal","notes":""})");
}

// The dialog is gone by the time a ticket is sent: what does not go through is said in red.
TEST_F(Maintenance, WritesReloadWhateverTheStatusButNotWithoutAReplyAndSayWhatDidNotGoThrough) {
    Api::setDefaultTimeoutMs(scaledMs(1000)); // a hang ends soon, a loaded machine still answers in time
    struct Case {
        const char* name;
        HttpResponse reply;
        bool reloads;
        QString bar; // the red bar's text; empty: none
    };
    using WriteAction::kindText;
    // A 200, a 422 and a 500 page all got a reply and so reload. The no-reply case and the two
    // cut-off 200s do not reload. The 422 bar shows the server's message; the others show
    // WriteAction's text for the error kind.
    const Case cases[] = {
        {"done", HttpResponse::json(200, R"({"message":"ok"})"), true, ""},
        {"refused", HttpResponse::json(422, R"({"message":"حالة غير معروفة"})"), true, "حالة غير معروفة"},
        {"server error page", HttpResponse{500, "text/html", "<b>500</b>", 0, false}, true,
         kindText(Api::ErrorKind::Server)},
        {"no reply", HttpResponse{200, "application/json", "", 0, true}, false, kindText(Api::ErrorKind::Timeout)},
        {"200 cut off after its head", cutOff(HttpResponse::json(200, R"({"message":"ok"})")), false,
         kindText(Api::ErrorKind::NoConnection)},
        {"200 with a short body", cutOff(HttpResponse::json(200, R"({"message":"ok"})"), 4, false), false,
         kindText(Api::ErrorKind::NoConnection)},
    };
    // Expects either no bar at all or exactly one Danger bar with the given text.
    auto expectBar = [](const QString& bar) {
        if (bar.isEmpty())
            EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
        else
            EXPECT_EQ(shownBars(), (QList<ShownBar>{{bar, Ui::Tone::Danger}}));
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBar::resetForTests();
        // The repair button of an open ticket.
        backend.once("PUT", "/staff/maintenance/7/status", c.reply);
        backend.clearRequests();
        QSignalSpy ended(tab, &MaintenanceTab::changeEnded);
        QSignalSpy loaded(tab, &MaintenanceTab::ticketsLoaded);
        click(tab, "maintenanceRepair_7");
        ASSERT_TRUE(ended.wait(5000));
        const HttpRequest r = backend.requests().front();
        EXPECT_EQ(r.method, "PUT");
        EXPECT_EQ(r.target, "/api/staff/maintenance/7/status");
        // The repair button always sends the fixed status completed.
        EXPECT_EQ(r.body, R"({"status":"completed"})");
        expectHeaders(r, true);
        if (c.reloads) {
            // The reload may already have finished by the time changeEnded arrived, so an earlier
            // emission counts.
            ASSERT_TRUE(loaded.count() > 0 || loaded.wait(5000));
            EXPECT_EQ(backend.count("GET", "/staff/maintenance"), 1);
        } else {
            EXPECT_TRUE(sendsNothing());
        }
        expectBar(c.bar);

        // The new ticket follows the same rule.
        MessageBar::resetForTests();
        backend.once("POST", "/staff/maintenance", c.reply);
        // The dialog opens from the fixture's room list; the POST reply was scripted just before.
        Ui::Dialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        backend.clearRequests();
        // The spy is cleared so only a reload caused by this submit is counted.
        loaded.clear();
        submit(dialog);
        if (c.reloads) {
            ASSERT_TRUE(loaded.count() > 0 || loaded.wait(5000));
            EXPECT_EQ(backend.count("GET", "/staff/maintenance"), 1);
        } else
            EXPECT_TRUE(sendsNothing());
        expectBar(c.bar);
    }
}

TEST_F(Maintenance, NoRoomsMeansNoDialog) {
    // An empty list, no data, a paged object instead of an array, and a server error page all open
    // no dialog and show no bar.
    const HttpResponse replies[] = {
        HttpResponse::json(200, R"({"data":[]})"),
        HttpResponse::json(200, R"({"status":"success"})"),
        HttpResponse::json(200, R"({"data":{"data":[{"id":1}]}})"),
        HttpResponse{500, "text/html", "<b>x</b>", 0, false},
    };
    open();
    for (const HttpResponse& reply : replies) {
        SCOPED_TRACE(reply.body.constData());
        backend.once("GET", "/staff/rooms", reply);
        backend.clearRequests();
        click(tab, "maintenanceCreate");
        ASSERT_TRUE(backend.waitForRequests(1));
        // The room request was sent, but no dialog appears within 300 ms.
        EXPECT_FALSE(QTest::qWaitFor([] { return ModalLayer::activeDialog() != nullptr; }, 300));
        EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
    }
}

TEST_F(Maintenance, CancelSendsNothing) {
    open();
    Ui::Dialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    backend.clearRequests();
    click(dialog, "ticketCancel");
    // Cancel closes the dialog at once.
    EXPECT_EQ(ModalLayer::activeDialog(), nullptr);
    EXPECT_TRUE(sendsNothing());
}

TEST_F(Maintenance, TheOwnerPressesBothButtonsAndNothingIsSent) {
    // As owner, both presses send nothing, open no dialog and show no bar.
    loginAsOwner();
    open();
    backend.clearRequests();
    click(tab, "maintenanceCreate");
    click(tab, "maintenanceRepair_7");
    EXPECT_TRUE(sendsNothing());
    EXPECT_EQ(ModalLayer::activeDialog(), nullptr);
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
}

TEST_F(Maintenance, AFailedLoadKeepsTheTickets) {
    open();
    // Rejected replies: no data page, data as a plain array, a 404 even with a valid page, and an
    // empty body. After each, the busy state ends and the five tickets stay.
    const HttpResponse failures[] = {
        HttpResponse::json(200, R"({"status":"success"})"), // no "data" page at all
        HttpResponse::json(200, R"({"data":[{"id":1}]})"),
        HttpResponse::json(404, R"({"data":{"data":[]}})"),
        HttpResponse{200, "application/json", "", 0, false},
    };
    for (const HttpResponse& failure : failures) {
        SCOPED_TRACE(failure.body.constData());
        backend.once("GET", "/staff/maintenance", failure);
        QSignalSpy loaded(tab, &MaintenanceTab::ticketsLoaded);
        click(tab, "maintenanceRefresh");
        ASSERT_TRUE(loaded.wait(5000));
        EXPECT_FALSE(child<QWidget>(tab, "maintenanceBusy")->isVisible());
        EXPECT_EQ(table()->rowCount(), 5);
    }
    // A page without its list is an empty one.
    backend.once("GET", "/staff/maintenance", HttpResponse::json(200, R"({"data":{"current_page":1}})"));
    QSignalSpy loaded(tab, &MaintenanceTab::ticketsLoaded);
    click(tab, "maintenanceRefresh");
    ASSERT_TRUE(loaded.wait(5000));
    // A page whose list is missing clears the table to zero rows instead of keeping the old
    // tickets.
    EXPECT_EQ(table()->rowCount(), 0);
}

} // namespace
