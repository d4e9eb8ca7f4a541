/*
 * Tests the complaints tab. It lists complaints from the paged reply of GET /staff/complaints,
 * whose rows sit under data.data. New complaints go through a create dialog as POST
 * /staff/complaints, and replies go through a reply dialog as PUT /staff/complaints/{id}. Both
 * kinds of change close their dialog at once, then show one bar and reload the list only on
 * success, which kOutcomes and expectOutcome check for both. The Complaints fixture logs in as
 * reception and serves kComplaints. Its helpers open the dialogs through their buttons and take
 * them from the modal layer, and sendAndWait waits for changeEnded. The owner sees the list with
 * view-only labels in place of buttons.
 */
#include "OperationsTabsFixture.h"
#include "ui/ModalLayer.h"

#include "operations/ComplaintsTab.h"

#include "ui/Badges.h"
#include "ui/Dialog.h"
#include "ui/WriteAction.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Each row tests a fallback: a guest with a name, a guest without one but with a numeric room
// number, no guest or room, no title, an unknown status, and no status at all.
const char* kComplaints = R"({"data":{"current_page":1,"data":[
 {"id":1,"title":"ضجيج","message":"ضجيج بعد منتصف الليل","status":"new","guest":{"id":4,"name":"رهف"},"room":{"room_number":"204"}},
 {"id":2,"title":"إنترنت","message":"بطيء","status":"in_progress","response":"تم إبلاغ الصيانة","guest":{"id":5},"room":{"room_number":12}},
 {"id":3,"title":"فطور","status":"closed","response":"أضيفت أطباق"},
 {"id":4,"message":"بلا عنوان","status":"escalated"},
 {"id":5,"title":"مكيف"}
]}})";

// What a create shows and whether the list is loaded again. The dialog is gone by then, so what
// does not go through is said in red.
struct Outcome {
    const char* name;
    HttpResponse reply;
    // An empty bar means the caller's default success text is expected, as expectOutcome resolves
    // it.
    QString bar; // the bar's text; empty: the action's own success text
    // The bar tone expected. Success uses Neutral, the default look.
    Ui::Tone tone;
    // Whether a successful change must be followed by one reload GET.
    bool reloads;
};

// Success needs HTTP 200 with status "success". A non-text message then falls back to the default
// text. Status "ok" fails and still shows its message. A 201 gives the server error text. HTML is
// unreadable, and a connection cut after the headers counts as no connection.
const Outcome kOutcomes[] = {
    {"success with message", HttpResponse::json(200, R"({"status":"success","message":"سُجّل"})"), "سُجّل",
     Ui::Tone::Neutral, true},
    {"message not a text: still recorded", HttpResponse::json(200, R"({"status":"success","message":7})"), "",
     Ui::Tone::Neutral, true},
    {"ok is not success", HttpResponse::json(200, R"({"status":"ok","message":"x"})"), "x", Ui::Tone::Danger, false},
    {"201 is not success", HttpResponse::json(201, R"({"status":"success"})"),
     WriteAction::kindText(Api::ErrorKind::Server), Ui::Tone::Danger, false},
    {"refused", HttpResponse::json(422, R"({"status":"error","message":"مرفوض"})"), "مرفوض", Ui::Tone::Danger, false},
    {"html", HttpResponse{200, "text/html", "<html/>", 0, false}, WriteAction::kindText(Api::ErrorKind::Unreadable),
     Ui::Tone::Danger, false},
    {"reset after the head", cutOff(HttpResponse::json(200, R"({"status":"success","message":"سُجّل"})")),
     WriteAction::kindText(Api::ErrorKind::NoConnection), Ui::Tone::Danger, false},
};

class Complaints : public OperationsTest {
protected:
    void SetUp() override {
        OperationsTest::SetUp();
        // Reception staff may create and reply, unlike the owner in a later test.
        AppState::currentUser = Json{{"role", "reception"}};
        backend.onJson("GET", "/staff/complaints", 200, kComplaints);
    }

    ComplaintsTab* open() { return tab = openTab<ComplaintsTab>(&ComplaintsTab::complaintsLoaded); }
    // The table's object name is fixed. cell reads text by row and column.
    Ui::RowTable* table() { return child<Ui::RowTable>(tab, "complaintsTable"); }
    QString cell(int row, int column) { return table()->cellText(row, column); }

    // Returns the modal dialog found by its object name. Callers assert that it is non-null before
    // using it.
    Ui::Dialog* openCreate() {
        click(tab, "complaintsCreate");
        return modal<Ui::Dialog>("complaintCreateDialog");
    }
    Ui::Dialog* openReply(int id) {
        click(tab, QStringLiteral("complaintReply_%1").arg(id));
        return modal<Ui::Dialog>("complaintReplyDialog");
    }

    // Presses the dialog's send button and waits until the change's reply has been handled.
    void sendAndWait(Ui::Dialog* dialog, const char* button) {
        // The spy is made before the click so that a quick changeEnded is not missed.
        QSignalSpy ended(tab, &ComplaintsTab::changeEnded);
        click(dialog, button);
        // The dialog closes as soon as the send button is pressed, before any reply. That is why
        // failures are reported in a bar.
        EXPECT_EQ(ModalLayer::activeDialog(), nullptr);
        ASSERT_TRUE(ended.wait(5000));
    }

    // A success shows its bar and loads the list again; anything else says so in red and loads nothing.
    void expectOutcome(const Outcome& c, QSignalSpy& loaded, const QString& successText);

    ComplaintsTab* tab = nullptr;
};

TEST_F(Complaints, TheListShowsEachComplaintWithItsGuestStatusAndReply) {
    open();
    EXPECT_EQ(backend.last().target, "/api/staff/complaints");
    expectHeaders(backend.last(), false);
    const char* headers[] = {"# الرقم", "العنوان", "النزيل / الغرفة", "الحالة", "الرد الإداري", "الإجراء"};
    // Six columns, the last for the action button.
    ASSERT_EQ(table()->columnCount(), 6);
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(table()->headerText(c), headers[c]);
    ASSERT_EQ(table()->rowCount(), 5);

    struct Row {
        const char* id;
        const char* title;
        const char* who;
        const char* status;
        const char* response;
    };
    // The title cell joins title and message with a newline, so a missing title leaves a leading
    // newline. A guest name comes before the room, and without a name the room number is shown
    // with its prefix. A dash fills each missing value, and missing or unknown statuses read as
    // new.
    const Row rows[] = {
        {"#1", "ضجيج\nضجيج بعد منتصف الليل", "رهف", "جديدة", "—"},
        {"#2", "إنترنت\nبطيء", "غرفة 12", "قيد المعالجة", "تم إبلاغ الصيانة"},
        {"#3", "فطور", "—", "مغلقة ومحلولة", "أضيفت أطباق"},
        {"#4", "\nبلا عنوان", "—", "جديدة", "—"}, // an unknown status reads as new
        {"#5", "مكيف", "—", "جديدة", "—"},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(rows[i].id);
        EXPECT_EQ(cell(i, 0), rows[i].id);
        EXPECT_EQ(cell(i, 1), rows[i].title);
        EXPECT_EQ(cell(i, 2), rows[i].who);
        EXPECT_EQ(cell(i, 3), rows[i].status);
        EXPECT_EQ(cell(i, 4), rows[i].response);
    }
    // Each known status has its own badge tone: new, in progress and closed.
    EXPECT_EQ(child<Ui::StatusBadge>(tab, "complaintStatus_1")->tone(), Ui::Tone::Warning);
    EXPECT_EQ(child<Ui::StatusBadge>(tab, "complaintStatus_2")->tone(), Ui::Tone::Primary);
    EXPECT_EQ(child<Ui::StatusBadge>(tab, "complaintStatus_3")->tone(), Ui::Tone::Emerald);
    EXPECT_EQ(child<QPushButton>(tab, "complaintReply_1")->text(), "معالجة / رد");
    EXPECT_TRUE(child<QPushButton>(tab, "complaintsCreate")->isVisible());
}

TEST_F(Complaints, TheOwnerSeesTheListButNoWayToChangeIt) {
    loginAsOwner();
    open();
    EXPECT_FALSE(child<QPushButton>(tab, "complaintsCreate")->isVisible());
    for (int id = 1; id <= 5; ++id) {
        // For the owner there is no reply button at all, only a view-only label per row.
        EXPECT_EQ(tab->findChild<QPushButton*>(QStringLiteral("complaintReply_%1").arg(id)), nullptr);
        EXPECT_EQ(child<QLabel>(tab, QStringLiteral("complaintViewOnly_%1").arg(id))->text(), "معاينة فقط");
    }
}

TEST_F(Complaints, AnEmptyListSaysSo) {
    // An empty page shows the empty label and hides the table.
    backend.onJson("GET", "/staff/complaints", 200, R"({"data":{"data":[]}})");
    open();
    auto* empty = child<QLabel>(tab, "complaintsEmpty");
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), "لا توجد شكاوى أو مقترحات مسجلة.");
    EXPECT_FALSE(table()->isVisible());
}

TEST_F(Complaints, ANewComplaintNeedsBothTextsAndSendsThemTrimmed) {
    open();
    backend.clearRequests();
    Ui::Dialog* dialog = openCreate();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->titleLabel()->text(), "📢 تسجيل شكوى أو مقترح نزيل جديد");
    auto* title = child<QLineEdit>(dialog, "complaintTitle");
    auto* details = child<QPlainTextEdit>(dialog, "complaintDetails");
    EXPECT_EQ(title->accessibleName(), "عنوان الشكوى / المقترح");
    EXPECT_EQ(details->accessibleName(), "تفاصيل الشكوى أو طلب النزيل");

    // A title of spaces, empty details, and whitespace-only details each keep the dialog open,
    // since both texts must be non-blank after trimming.
    const std::pair<const char*, const char*> blanks[] = {{"   ", "تفاصيل"}, {"عنوان", ""}, {"عنوان", " \n "}};
    for (const auto& [t, m] : blanks) {
        title->setText(t);
        details->setPlainText(m);
        click(dialog, "complaintCreateSubmit");
        EXPECT_EQ(ModalLayer::activeDialog(), dialog);
    }
    // None of the blank attempts sent a request.
    EXPECT_TRUE(sendsNothing());

    title->setText("  ضجيج في الممر ");
    details->setPlainText("\n صوت عالٍ \"ليلاً\"  ");
    backend.once("POST", "/staff/complaints", HttpResponse::json(200, R"({"status":"success"})"));
    sendAndWait(dialog, "complaintCreateSubmit");
    const HttpRequest r = backend.requests().front();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/api/staff/complaints");
    // Both fields are trimmed, and inner quotes are escaped in the JSON body.
    EXPECT_EQ(QString::fromUtf8(r.body), R"({"title":"ضجيج في الممر","message":"صوت عالٍ \"ليلاً\""})");
    expectHeaders(r, true);
    EXPECT_EQ(lastShownBar(), (ShownBar{"تم تسجيل الشكوى بنجاح", Ui::Tone::Neutral})) << "the default look";
    // The reload comes after the bar, so the test polls for its GET.
    WAIT_EQ(backend.count("GET", "/staff/complaints"), 1);
}

// Checks the last bar's text and tone, then that exactly one bar was shown. A reload case must
// emit complaintsLoaded and send one GET. Any other case must send nothing further.
void Complaints::expectOutcome(const Outcome& c, QSignalSpy& loaded, const QString& successText) {
    const ShownBar bar = lastShownBar();
    EXPECT_EQ(bar.text, c.bar.isEmpty() ? successText : c.bar);
    EXPECT_EQ(bar.tone, c.tone);
    EXPECT_EQ(MessageBar::shownTexts().size(), 1);
    if (c.reloads) {
        ASSERT_TRUE(loaded.wait(5000));
        EXPECT_EQ(backend.count("GET", "/staff/complaints"), 1);
    } else {
        EXPECT_TRUE(sendsNothing());
    }
}

TEST_F(Complaints, CreateOutcomes) {
    open();
    // The dialog is reopened for each case because every send closes it.
    for (const Outcome& c : kOutcomes) {
        SCOPED_TRACE(c.name);
        MessageBar::resetForTests();
        Ui::Dialog* dialog = openCreate();
        ASSERT_NE(dialog, nullptr);
        child<QLineEdit>(dialog, "complaintTitle")->setText("a");
        child<QPlainTextEdit>(dialog, "complaintDetails")->setPlainText("b");
        backend.once("POST", "/staff/complaints", c.reply);
        backend.clearRequests();
        QSignalSpy loaded(tab, &ComplaintsTab::complaintsLoaded);
        sendAndWait(dialog, "complaintCreateSubmit");
        // The busy indicator has cleared by the time changeEnded fires, whatever the outcome.
        EXPECT_FALSE(child<QWidget>(tab, "complaintsBusy")->isVisible());
        expectOutcome(c, loaded, QStringLiteral("تم تسجيل الشكوى بنجاح"));
    }
}

TEST_F(Complaints, TheBusyIndicatorReplacesTheTableWhileAChangeIsSent) {
    open();
    Ui::Dialog* dialog = openCreate();
    ASSERT_NE(dialog, nullptr);
    child<QLineEdit>(dialog, "complaintTitle")->setText("a");
    child<QPlainTextEdit>(dialog, "complaintDetails")->setPlainText("b");
    // The POST answers after 300 ms, so the busy state can be observed while it is pending.
    backend.once("POST", "/staff/complaints",
                 HttpResponse{200, "application/json", R"({"status":"success"})", 300, false});
    // The reload answers late, so the rows shown meanwhile are the old ones.
    backend.once("GET", "/staff/complaints",
                 HttpResponse{200, "application/json", R"({"data":{"data":[]}})", 400, false});
    QSignalSpy ended(tab, &ComplaintsTab::changeEnded);
    QSignalSpy loaded(tab, &ComplaintsTab::complaintsLoaded);
    click(dialog, "complaintCreateSubmit");
    // While the change is in flight, the busy indicator replaces the table.
    EXPECT_TRUE(child<QWidget>(tab, "complaintsBusy")->isVisible());
    EXPECT_FALSE(table()->isVisible());
    ASSERT_TRUE(ended.wait(5000));
    EXPECT_FALSE(child<QWidget>(tab, "complaintsBusy")->isVisible());
    EXPECT_TRUE(table()->isVisible());
    // Between the change's end and the late reload, the old five rows are still shown.
    EXPECT_EQ(table()->rowCount(), 5);
    ASSERT_TRUE(loaded.wait(5000));
    // Once the empty reload lands, the table gives way to the empty label.
    EXPECT_TRUE(child<QLabel>(tab, "complaintsEmpty")->isVisible());
}

TEST_F(Complaints, TheReplyDialogStartsInProgressForAComplaintWithoutStatus) {
    open();
    Ui::Dialog* dialog = openReply(5);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Ui::plain(dialog->titleLabel()->text()), "الرد ومعالجة الشكوى #5");
    EXPECT_EQ(Ui::plain(child<QLabel>(dialog, "complaintReplyTitle")->text()), "مكيف");
    EXPECT_EQ(Ui::plain(child<QLabel>(dialog, "complaintReplyMessage")->text()), "");
    auto* status = child<QComboBox>(dialog, "complaintReplyStatus");
    ASSERT_EQ(status->count(), 3);
    EXPECT_EQ(status->itemText(0), "جديدة");
    EXPECT_EQ(status->itemText(2), "تم الحل وإغلاق الشكوى");
    // Complaint 5 has no status, so the combo starts at the in-progress item, the second of three.
    EXPECT_EQ(status->currentText(), "قيد المعالجة والمتابعة");
    EXPECT_EQ(status->accessibleName(), "حالة الشكوى:");
    auto* response = child<QPlainTextEdit>(dialog, "complaintReplyResponse");
    EXPECT_EQ(response->toPlainText(), "");
    response->setPlainText("   \n  ");
    backend.once("PUT", "/staff/complaints/5", HttpResponse::json(200, R"({"status":"success"})"));
    backend.clearRequests();
    sendAndWait(dialog, "complaintReplySave");
    const HttpRequest r = backend.requests().front();
    EXPECT_EQ(r.method, "PUT");
    EXPECT_EQ(r.target, "/api/staff/complaints/5");
    // The whitespace-only response is sent trimmed to an empty string. An empty response is
    // allowed here, unlike when creating.
    EXPECT_EQ(r.body, R"({"status":"in_progress","response":""})");
    expectHeaders(r, true);
    EXPECT_EQ(lastShownBar(), (ShownBar{"تم تحديث الشكوى بنجاح", Ui::Tone::Neutral})) << "the default look";
    WAIT_EQ(backend.count("GET", "/staff/complaints"), 1);
}

TEST_F(Complaints, TheReplyDialogKeepsWhatTheComplaintHolds) {
    open();
    Ui::Dialog* dialog = openReply(3);
    ASSERT_NE(dialog, nullptr);
    auto* status = child<QComboBox>(dialog, "complaintReplyStatus");
    // The closed complaint starts at the last item, with its existing response already filled in.
    EXPECT_EQ(status->currentText(), "تم الحل وإغلاق الشكوى");
    auto* response = child<QPlainTextEdit>(dialog, "complaintReplyResponse");
    EXPECT_EQ(response->toPlainText(), "أضيفت أطباق");
    status->setCurrentIndex(0);
    response->setPlainText(" أعيد فتحها ");
    backend.once("PUT", "/staff/complaints/3", HttpResponse::json(200, R"({"status":"success"})"));
    backend.clearRequests();
    QSignalSpy loaded(tab, &ComplaintsTab::complaintsLoaded);
    sendAndWait(dialog, "complaintReplySave");
    // Index 0 maps back to "new", and the response is trimmed.
    EXPECT_EQ(QString::fromUtf8(backend.requests().front().body), R"({"status":"new","response":"أعيد فتحها"})");
    ASSERT_TRUE(loaded.wait(5000));

    // A status the workstation does not know goes back as it came.
    dialog = openReply(4);
    ASSERT_NE(dialog, nullptr);
    // An unknown status is shown in the combo as its raw value and sent back unchanged.
    EXPECT_EQ(child<QComboBox>(dialog, "complaintReplyStatus")->currentText(), "escalated");
    backend.once("PUT", "/staff/complaints/4", HttpResponse::json(200, R"({"status":"success"})"));
    backend.clearRequests();
    sendAndWait(dialog, "complaintReplySave");
    EXPECT_EQ(backend.requests().front().body, R"({"status":"escalated","response":""})");
}

TEST_F(Complaints, ReplyOutcomesAndCancel) {
    open();
    Ui::Dialog* dialog = openReply(1);
    ASSERT_NE(dialog, nullptr);
    backend.clearRequests();
    // Cancel closes the dialog and sends nothing.
    click(dialog, "complaintReplyCancel");
    EXPECT_EQ(ModalLayer::activeDialog(), nullptr);
    EXPECT_TRUE(sendsNothing());

    for (const Outcome& c : kOutcomes) {
        SCOPED_TRACE(c.name);
        MessageBar::resetForTests();
        dialog = openReply(2);
        ASSERT_NE(dialog, nullptr);
        backend.once("PUT", "/staff/complaints/2", c.reply);
        backend.clearRequests();
        QSignalSpy loaded(tab, &ComplaintsTab::complaintsLoaded);
        sendAndWait(dialog, "complaintReplySave");
        // Complaint 2's in-progress status and existing response are sent back untouched in every
        // case.
        EXPECT_EQ(backend.requests().front().body, R"({"status":"in_progress","response":"تم إبلاغ الصيانة"})");
        expectOutcome(c, loaded, QStringLiteral("تم تحديث الشكوى بنجاح"));
    }
}

TEST_F(Complaints, AFailedLoadKeepsTheList) {
    open();
    // Unlike the cleaning queue, a reply without the page, or with a list where the page belongs,
    // fails here. So does an object where the rows belong, or a server error page.
    const HttpResponse failures[] = {
        HttpResponse::json(200, R"({"data":[{"id":9}]})"), // a list where the page belongs
        HttpResponse::json(200, R"({"message":"no data"})"),
        HttpResponse{500, "text/html", "<h1>x</h1>", 0, false},
        HttpResponse::json(200, R"({"data":{"data":{"id":9}}})"),
    };
    for (const HttpResponse& failure : failures) {
        SCOPED_TRACE(failure.body.constData());
        backend.once("GET", "/staff/complaints", failure);
        QSignalSpy loaded(tab, &ComplaintsTab::complaintsLoaded);
        // The tab has no refresh of its own: a change's reload is the way in.
        Ui::Dialog* dialog = openReply(1);
        ASSERT_NE(dialog, nullptr);
        backend.once("PUT", "/staff/complaints/1", HttpResponse::json(200, R"({"status":"success"})"));
        click(dialog, "complaintReplySave");
        ASSERT_TRUE(loaded.wait(5000));
        // The five rows from the first load remain after each failed reload.
        EXPECT_EQ(table()->rowCount(), 5);
    }
}

} // namespace
