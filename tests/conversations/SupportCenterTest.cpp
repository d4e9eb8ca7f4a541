/*
 * Tests the support centre dialog against a fake backend. It covers loading and drawing the ticket
 * list, switching between the list and the new-ticket form, checking and sending a ticket,
 * refusals, reloading after a ticket's thread closes, and dropping replies that arrive after the
 * dialog has gone. The fixture stubs the list, the create call and ticket 1's thread. openCentre
 * opens a dialog that deletes itself on close and waits for ticketsLoaded. The helpers find the
 * dialog's children by object name, and a test that registers a route again replaces the stub from
 * SetUp, as the null-data test relies on.
 */
#include "ConversationFixture.h"
#include "ui/ModalLayer.h"

#include "shell/SupportCenterDialog.h"
#include "shell/SupportTicketThreadDialog.h"
#include "ui/Badges.h"
#include "ui/ProgressRing.h"
#include "ui/VirtualList.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>

namespace {

// Seven tickets: the first is complete, and each of the others has a missing, unknown, null or
// non-string field, which tests the fallbacks for status, priority, department, number and date.
// Ticket 7's number is the integer 42 and must still show as "42".
const QByteArray kTickets = R"({"data":[
  {"id":1,"ticket_number":"TCK-1001","subject":"مشكلة في طباعة الفواتير","status":"answered","priority":"high","department":"technical","updated_at":"2026-12-11 15:30:00"},
  {"id":2,"subject":"تذكرة بلا حالة"},
  {"id":3,"ticket_number":"TCK-1003","subject":"قيم غير معروفة","status":"escalated","priority":"extreme","department":"marketing","updated_at":null},
  {"id":4,"ticket_number":"TCK-1004","subject":"s4","status":"in_progress","priority":"urgent","department":"feature_request"},
  {"id":5,"ticket_number":"TCK-1005","subject":"s5","status":"closed","priority":"low","department":"general"},
  {"id":6,"ticket_number":"TCK-1006","subject":"s6","status":"open","priority":"medium","department":"billing"},
  {"id":7,"ticket_number":42,"subject":"s7","status":"open","priority":null,"department":"sales"}
]})";

class SupportCenterTest : public ConversationTest {
protected:
    void SetUp() override {
        ConversationTest::SetUp();
        backend.onJson("GET", "/staff/support/tickets", 200, kTickets);
        backend.onJson("POST", "/staff/support/tickets", 200, R"({"status":"success","message":"تم إرسال التذكرة."})");
        // Ticket 1's thread is stubbed for the tests that open its thread dialog from the first
        // card.
        backend.onJson("GET", "/staff/support/tickets/1", 200,
                       R"({"status":"success","ticket":{"id":1,"ticket_number":"TCK-1001","messages":[]}})");
    }

    SupportCenterDialog* openCentre() {
        // centre is a QPointer, so it turns null once the dialog deletes itself on close.
        centre = new SupportCenterDialog(host.get());
        centre->setAttribute(Qt::WA_DeleteOnClose);
        // The spy exists before open() so that a ticketsLoaded emitted by a fast reply is not
        // missed.
        QSignalSpy loaded(centre.data(), &SupportCenterDialog::ticketsLoaded);
        centre->open();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return void and this function
        // returns a pointer.
        EXPECT_TRUE(loaded.wait(5000));
        return centre;
    }

    // Finds a descendant of the centre by object name, with T defaulting to QWidget; it returns
    // null when no child of that type and name exists.
    template <class T = QWidget> T* w(const QString& name) const { return centre->findChild<T*>(name); }
    Ui::VirtualList* list() const { return w<Ui::VirtualList>(QStringLiteral("supportTickets")); }
    QLineEdit* subject() const { return w<QLineEdit>(QStringLiteral("supportSubject")); }
    QPlainTextEdit* details() const { return w<QPlainTextEdit>(QStringLiteral("supportDetails")); }
    QPushButton* toggle() const { return w<QPushButton>(QStringLiteral("supportToggle")); }

    // The card of a ticket, scrolled into view.
    QWidget* card(int index) const {
        // Setting the scroll bar to the row's top brings the row into view before its card is
        // fetched from the virtual list.
        list()->verticalScrollBar()->setValue(list()->itemTop(index));
        return list()->itemAt(index);
    }

    void fillForm(const QString& s, const QString& text) {
        // The toggle flips between the list and the form, so it is pressed only when the form is
        // hidden; pressing it again would return to the list.
        if (!centre->showsCreateForm())
            click(centre, QStringLiteral("supportToggle"));
        subject()->setText(s);
        details()->setPlainText(text);
    }

    void submitAndWait() {
        // Spying before the click keeps a quick submitEnded from slipping past; ASSERT stops the
        // test when no reply ends the submission within 5 seconds.
        QSignalSpy ended(centre.data(), &SupportCenterDialog::submitEnded);
        click(centre, QStringLiteral("supportSubmit"));
        ASSERT_TRUE(ended.wait(5000));
    }

    QPointer<SupportCenterDialog> centre;
};

TEST_F(SupportCenterTest, ListsTheTicketsWithTheirLabelsAndFallBacks) {
    openCentre();
    // Opening sends exactly one request, the list fetch, with no body; the path goes out under an
    // /api prefix.
    ASSERT_EQ(backend.requests().size(), 1u);
    const HttpRequest& r = backend.requests()[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.target, "/api/staff/support/tickets");
    EXPECT_TRUE(r.body.isEmpty());
    expectHeaders(r, false);
    EXPECT_FALSE(centre->showsCreateForm());
    EXPECT_EQ(toggle()->text(), QStringLiteral("➕ فتح تذكرة جديدة"));
    ASSERT_EQ(list()->count(), 7);

    // For each card, the expected badge text and tone, number, meta line and, when not null,
    // last-update line.
    struct Expect {
        const char* status;
        Ui::Tone tone;
        const char* number;
        const char* meta;
        const char* updated;
    } expect[] = {
        {"تم الرد من الدعم", Ui::Tone::Success, "TCK-1001",
         "• الأولوية: 🟠 عاجل   • القسم: الدعم الفني والتقني",
         "آخر تحديث: 2026-12-11 15:30:00"},
        {"مفتوحة", Ui::Tone::Primary, "#TICKET",
         "• الأولوية: 🟡 متوسط   • القسم: الدعم الفني والتقني", "آخر تحديث: "},
        {"مفتوحة", Ui::Tone::Primary, "TCK-1003",
         "• الأولوية: 🟢 عادي   • القسم: الدعم الفني والتقني", "آخر تحديث: "},
        {"جاري المعالجة", Ui::Tone::Warning, "TCK-1004", "• الأولوية: 🔴 حرج   • القسم: اقتراحات ومميزات", nullptr},
        {"مغلقة", Ui::Tone::Neutral, "TCK-1005", "• الأولوية: 🟢 عادي   • القسم: عام",
         nullptr},
        {"مفتوحة", Ui::Tone::Primary, "TCK-1006",
         "• الأولوية: 🟡 متوسط   • القسم: الاشتراكات والفوترة", nullptr},
        {"مفتوحة", Ui::Tone::Primary, "42", "• الأولوية: 🟡 متوسط   • القسم: المبيعات",
         nullptr},
    };
    // Each card also carries a thread button named after its ticket id; the ids here run from 1 to
    // 7, hence i + 1.
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        QWidget* c = card(i);
        ASSERT_NE(c, nullptr);
        auto* badge = c->findChild<Ui::StatusBadge*>(QStringLiteral("ticketStatus"));
        EXPECT_EQ(badge->text(), QString::fromUtf8(expect[i].status));
        EXPECT_EQ(badge->tone(), expect[i].tone);
        EXPECT_EQ(textOf(c, "ticketNumber"), QString::fromUtf8(expect[i].number));
        EXPECT_EQ(textOf(c, "ticketMeta"), QString::fromUtf8(expect[i].meta));
        // A null updated_at and a missing one both leave the prefix with nothing after it; cards 4
        // to 7 are not checked.
        if (expect[i].updated) {
            EXPECT_EQ(textOf(c, "ticketUpdated"), QString::fromUtf8(expect[i].updated));
        }
        EXPECT_NE(c->findChild<QPushButton*>(QStringLiteral("supportTicketThread_%1").arg(i + 1)), nullptr);
    }
    EXPECT_EQ(textOf(card(0), "ticketSubject"), QStringLiteral("مشكلة في طباعة الفواتير"));
    // Ten apart.
    EXPECT_EQ(list()->itemTop(1) - list()->itemTop(0), card(0)->height() + 10);
}

TEST_F(SupportCenterTest, AnEmptyListOffersTheFormAndTheFormKeepsItsTextsAcrossViews) {
    // A null data field counts as an empty list, and the centre shows its empty notice instead of
    // cards.
    backend.onJson("GET", "/staff/support/tickets", 200, R"({"data":null})");
    openCentre();
    EXPECT_TRUE(w(QStringLiteral("supportTicketsEmpty"))->isVisible());
    EXPECT_EQ(textOf(centre.data(), "supportTicketsEmptyText"),
              QStringLiteral("لا توجد تذاكر دعم فني مسجلة حتى الآن."));
    // The empty notice's own button opens the form directly, without the toggle.
    click(centre, QStringLiteral("supportOpenNow"));
    EXPECT_TRUE(centre->showsCreateForm());
    EXPECT_TRUE(w(QStringLiteral("supportForm"))->isVisible());
    // The note's information sign is the colour emoji at its start, not the text font's letter.
    EXPECT_EQ(textOf(centre.data(), "supportFormNote"),
              QStringLiteral("قم بتعبئة النموذج وسيقوم فريق الدعم الفني بالرد المباشر عليك عبر النظام."));
    auto* infoIcon = w(QStringLiteral("supportFormNote"))->findChild<QLabel*>(QStringLiteral("noteIcon"));
    ASSERT_NE(infoIcon, nullptr);
    EXPECT_TRUE(infoIcon->isVisible());
    // The emoji is kept as the icon label's accessible name, while the note's text itself holds
    // only the sentence.
    EXPECT_EQ(infoIcon->accessibleName(), QStringLiteral("ℹ️"));
    EXPECT_EQ(toggle()->text(), QStringLiteral("📋 عرض التذاكر السابقة"));
    EXPECT_EQ(w<QComboBox>(QStringLiteral("supportDepartment"))->currentText(),
              QStringLiteral("🛠️ الدعم الفني والتقني"));
    EXPECT_EQ(w<QComboBox>(QStringLiteral("supportPriority"))->currentText(), QStringLiteral("🟡 متوسط"));
    // Five departments; the fourth priority item, at index 3, is the most severe choice.
    EXPECT_EQ(w<QComboBox>(QStringLiteral("supportDepartment"))->count(), 5);
    EXPECT_EQ(w<QComboBox>(QStringLiteral("supportPriority"))->itemText(3), QStringLiteral("🔴 حرج جداً (توقف عمل)"));

    subject()->setText(QStringLiteral("عنوان"));
    // activated is emitted as a user's pick would be; index 2 maps to "high", as checked after the
    // round trip below.
    w<QComboBox>(QStringLiteral("supportPriority"))->activated(2);
    // Going to the list and back must keep the typed subject and the chosen priority, and with one
    // request counted it must send nothing.
    click(centre, QStringLiteral("supportToggle"));
    EXPECT_FALSE(centre->showsCreateForm());
    click(centre, QStringLiteral("supportToggle"));
    EXPECT_EQ(subject()->text(), QStringLiteral("عنوان"));
    EXPECT_EQ(centre->priority(), QStringLiteral("high"));
    EXPECT_EQ(backend.requests().size(), 1u) << "switching views sends nothing";
}

TEST_F(SupportCenterTest, ANewTicketNeedsASubjectAndDetails) {
    openCentre();
    // Blank subject, empty details and whitespace-only details; the whitespace cases show that
    // both fields are trimmed before the check.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("   "), QStringLiteral("تفاصيل")},
        {QStringLiteral("عنوان"), QString()},
        {QStringLiteral("عنوان"), QStringLiteral(" \n\t ")},
    };
    for (const auto& [s, text] : cases) {
        // The first case opens the form and the later ones reuse it, so each case overwrites both
        // fields.
        fillForm(s, text);
        click(centre, QStringLiteral("supportSubmit"));
        EXPECT_EQ(lastBar(), QStringLiteral("يرجى كتابة عنوان التذكرة وتفاصيل الرسالة."));
    }
    QTest::qWait(50);
    // Three presses give three bars in all, counting those shown and those still queued after the
    // 50 ms wait.
    EXPECT_EQ(MessageBar::shownTexts().size() + MessageBar::queuedCount(), 3) << "one bar per press";
    EXPECT_EQ(backend.count("POST", "/staff/support/tickets"), 0);
    // The last case's subject stays in the field after the refusal.
    EXPECT_EQ(subject()->text(), QStringLiteral("عنوان")) << "the form keeps what was typed";
}

TEST_F(SupportCenterTest, SendsTheTicketAndReturnsToTheReloadedList) {
    // The success message names a ticket number, and that whole message becomes the green bar's
    // text.
    backend.on("POST", "/staff/support/tickets",
               HttpResponse{200, "application/json",
                            R"({"status":"success","message":"تم إرسال التذكرة بنجاح، رقم التذكرة TCK-1008."})", 200});
    openCentre();
    // The subject is padded at both ends, and the details hold padding, a newline and quotes, so
    // the body below shows trimming at the ends only, with the inner newline and quotes
    // JSON-escaped.
    fillForm(QStringLiteral("  مشكلة في الطباعة  "), QStringLiteral(" الطابعة لا تعمل\nمنذ الصباح \"اليوم\" "));
    // Department index 1 becomes "billing" and priority index 3 becomes "urgent" in the body
    // below.
    w<QComboBox>(QStringLiteral("supportDepartment"))->activated(1);
    w<QComboBox>(QStringLiteral("supportPriority"))->activated(3);
    EXPECT_EQ(w<QComboBox>(QStringLiteral("supportDepartment"))->currentText(),
              QStringLiteral("💳 الاشتراكات والفوترة"));

    QSignalSpy ended(centre.data(), &SupportCenterDialog::submitEnded);
    click(centre, QStringLiteral("supportSubmit"));
    // Right after the click, before any reply, the button is busy and disabled, so a second press
    // cannot send a second ticket.
    auto* submit = w<Ui::BusyButton>(QStringLiteral("supportSubmit"));
    EXPECT_TRUE(submit->isBusy());
    EXPECT_FALSE(submit->isEnabled()) << "one press, one ticket";
    ASSERT_TRUE(ended.wait(5000));

    const std::vector<HttpRequest> posts = backend.requestsTo("POST", "/staff/support/tickets");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].target, "/api/staff/support/tickets");
    // The body carries subject, department, priority and message, in that order.
    EXPECT_EQ(posts[0].body,
              QStringLiteral(R"({"subject":"مشكلة في الطباعة","department":"billing","priority":"urgent",)"
                             R"("message":"الطابعة لا تعمل\nمنذ الصباح \"اليوم\""})")
                  .toUtf8());
    expectHeaders(posts[0], true);

    EXPECT_EQ(lastShownBar(),
              (ShownBar{QStringLiteral("تم إرسال التذكرة بنجاح، رقم التذكرة TCK-1008."), Ui::Tone::Success}))
        << "a green bar";
    // A success returns to the list with both text fields cleared and the button idle, then loads
    // the list a second time.
    EXPECT_FALSE(centre->showsCreateForm());
    EXPECT_TRUE(subject()->text().isEmpty());
    EXPECT_TRUE(details()->toPlainText().isEmpty());
    EXPECT_FALSE(submit->isBusy());
    WAIT_EQ(backend.count("GET", "/staff/support/tickets"), 2);

    // The next ticket starts with the choices of the first; a success without a text message still
    // reads as a success.
    backend.onJson("POST", "/staff/support/tickets", 200, R"({"status":"success","message":{"id":9}})");
    // Clearing the recorded bars lets lastShownBar refer only to the second submission.
    MessageBar::resetForTests();
    fillForm(QStringLiteral("ثانية"), QStringLiteral("تفاصيل"));
    // The text fields were cleared, but the department and priority picked for the first ticket
    // stay selected for the next one.
    EXPECT_EQ(w<QComboBox>(QStringLiteral("supportDepartment"))->currentText(),
              QStringLiteral("💳 الاشتراكات والفوترة"));
    submitAndWait();
    EXPECT_EQ(backend.requestsTo("POST", "/staff/support/tickets").back().body,
              QStringLiteral(R"({"subject":"ثانية","department":"billing","priority":"urgent","message":"تفاصيل"})")
                  .toUtf8());
    // Because the message is an object and not text, the default success text is shown.
    EXPECT_EQ(lastShownBar(), (ShownBar{QStringLiteral("تم إرسال التذكرة بنجاح!"), Ui::Tone::Success}));
    EXPECT_FALSE(centre->showsCreateForm());
}

TEST_F(SupportCenterTest, ARefusedTicketKeepsTheFormAndSaysWhy) {
    // Success needs both HTTP 200 and the status "success": a 201 with "success" fails, and a 200
    // with another status shows the server's message or the default failure. A body that is not
    // JSON or is empty, or a message that is not text, gives the connection-error text instead.
    struct Case {
        const char* name;
        HttpResponse reply;
        const char* bar;
        Ui::Tone tone; // a refusal and a connection error alike on a red bar
    } cases[] = {
        {"200 but not success", HttpResponse{200, "application/json", R"({"status":"ok","message":"مرفوض"})"}, "مرفوض",
         Ui::Tone::Danger},
        {"refused with a message", HttpResponse{422, "application/json", R"({"message":"القسم غير معروف"})"},
         "القسم غير معروف", Ui::Tone::Danger},
        {"refused without one", HttpResponse{200, "application/json", R"({"status":"error"})"}, "فشل إرسال التذكرة.",
         Ui::Tone::Danger},
        {"created is not 200", HttpResponse{201, "application/json", R"({"status":"success"})"}, "فشل إرسال التذكرة.",
         Ui::Tone::Danger},
        {"an error page", HttpResponse{500, "text/html", "<h1>Server Error</h1>"}, "خطأ في الاتصال بالخادم.",
         Ui::Tone::Danger},
        {"an empty 200", HttpResponse{200, "application/json", ""}, "خطأ في الاتصال بالخادم.", Ui::Tone::Danger},
        {"a message that is no text", HttpResponse{422, "application/json", R"({"message":["x"]})"},
         "خطأ في الاتصال بالخادم.", Ui::Tone::Danger},
    };
    openCentre();
    // After each refusal the form stays open with both texts and an enabled button, so the next
    // case can submit again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBar::resetForTests();
        backend.on("POST", "/staff/support/tickets", c.reply);
        fillForm(QStringLiteral("عنوان"), QStringLiteral("تفاصيل"));
        submitAndWait();
        EXPECT_EQ(lastShownBar(), (ShownBar{QString::fromUtf8(c.bar), c.tone}));
        EXPECT_TRUE(centre->showsCreateForm());
        EXPECT_EQ(subject()->text(), QStringLiteral("عنوان"));
        EXPECT_EQ(details()->toPlainText(), QStringLiteral("تفاصيل"));
        EXPECT_TRUE(w<QPushButton>(QStringLiteral("supportSubmit"))->isEnabled());
    }
    MessageBar::resetForTests();
    // With the server down, the submission still ends, and its bar is the connection-error text.
    serverDown();
    submitAndWait();
    EXPECT_EQ(lastShownBar(), (ShownBar{QStringLiteral("خطأ في الاتصال بالخادم."), Ui::Tone::Danger}));
    backend.install();
    // The list was fetched only when the centre opened, so none of the eight failed submissions
    // reloaded it.
    EXPECT_EQ(backend.count("GET", "/staff/support/tickets"), 1) << "no reload after a refusal";
}

TEST_F(SupportCenterTest, ClosingAThreadReloadsTheListHoweverItCloses) {
    openCentre();
    // Each way of closing the thread must cause exactly one more list fetch and give the modal
    // layer back to the centre.
    for (const char* how : {"close icon", "escape", "click outside"}) {
        SCOPED_TRACE(how);
        const int loadsBefore = backend.count("GET", "/staff/support/tickets");
        // Scrolls the first ticket into view so that its thread button exists to click.
        card(0);
        click(centre, QStringLiteral("supportTicketThread_1"));
        auto* thread = modal<SupportTicketThreadDialog>("supportThreadDialog");
        ASSERT_NE(thread, nullptr);
        QSignalSpy loaded(thread, &SupportTicketThreadDialog::threadLoaded);
        ASSERT_TRUE(loaded.wait(5000));
        // The thread dialog asked for ticket 1, the id on the clicked button.
        EXPECT_EQ(backend.last().target, "/api/staff/support/tickets/1");
        if (QLatin1String(how) == QLatin1String("escape"))
            pressKeyIn(thread, Qt::Key_Escape);
        else if (QLatin1String(how) == QLatin1String("click outside"))
            clickOutside(thread); // on the centre beside it
        else
            click(thread, QStringLiteral("supportThreadClose"));
        WAIT_EQ(backend.count("GET", "/staff/support/tickets"), loadsBefore + 1);
        EXPECT_EQ(ModalLayer::activeDialog(), centre.data());
    }
}

TEST_F(SupportCenterTest, RepliesAfterTheCentreClosedChangeNothingAndShowNothing) {
    backend.on("GET", "/staff/support/tickets", HttpResponse{200, "application/json", kTickets, 200});
    // Unlike openCentre, this dialog does not delete itself on close, so the test deletes it after
    // the checks.
    auto* dialog = new SupportCenterDialog(host.get());
    QPointer<SupportCenterDialog> guard(dialog);
    QSignalSpy loaded(dialog, &SupportCenterDialog::ticketsLoaded);
    dialog->open();
    ASSERT_TRUE(backend.waitForRequests(1));
    // The dialog is rejected after its list request reaches the backend but before the reply
    // reaches the dialog.
    dialog->reject();
    QTest::qWait(400);
    EXPECT_EQ(loaded.count(), 0);
    // The late reply neither emits ticketsLoaded nor fills the tickets.
    EXPECT_TRUE(dialog->tickets().empty());
    delete dialog;

    backend.onJson("GET", "/staff/support/tickets", 200, kTickets);
    backend.on("POST", "/staff/support/tickets",
               HttpResponse{200, "application/json", R"({"status":"success","message":"تم"})", 200});
    openCentre();
    fillForm(QStringLiteral("عنوان"), QStringLiteral("تفاصيل"));
    click(centre, QStringLiteral("supportSubmit"));
    // Three requests in all: the first dialog's fetch, this centre's fetch and the ticket POST;
    // the centre closes before the POST's reply arrives.
    ASSERT_TRUE(backend.waitForRequests(3));
    centre->close();
    QTest::qWait(400);
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
    // Two GETs, one from each dialog's opening: the success that arrived after closing started no
    // reload and showed no bar.
    EXPECT_EQ(backend.count("GET", "/staff/support/tickets"), 2) << "no reload once closed";
}

TEST_F(SupportCenterTest, FailedLoadsKeepTheListWithoutAWord) {
    openCentre();
    ASSERT_EQ(list()->count(), 7);
    // An HTML error page, data that is an object, cut-off JSON, and a top-level array.
    for (const HttpResponse& fault :
         {HttpResponse{500, "text/html", "<h1>500</h1>"}, HttpResponse{200, "application/json", R"({"data":{"id":1}})"},
          HttpResponse{200, "application/json", R"({"data":[)"}, HttpResponse{200, "application/json", "[]"}}) {
        backend.on("GET", "/staff/support/tickets", fault);
        card(0);
        click(centre, QStringLiteral("supportTicketThread_1"));
        auto* thread = modal<SupportTicketThreadDialog>("supportThreadDialog");
        ASSERT_NE(thread, nullptr);
        QSignalSpy reloaded(centre.data(), &SupportCenterDialog::ticketsLoaded);
        // Closing the thread starts the reload, which still emits ticketsLoaded even though its
        // reply is unusable.
        thread->reject();
        ASSERT_TRUE(reloaded.wait(5000));
        // The seven tickets of the first load survive each faulty reload, and the list stays
        // visible.
        EXPECT_EQ(centre->tickets().size(), 7u);
        EXPECT_TRUE(list()->isVisible());
    }
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
}

} // namespace
