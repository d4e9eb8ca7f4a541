/*
 * Tests the support ticket thread dialog. It covers drawing a ticket's messages with sender, date,
 * side and icon, opening at the last message, keeping what is shown when a reply is malformed, and
 * sending replies with their busy state, keyboard focus and failures. The fixture stubs ticket
 * 12's thread and its reply endpoint. openThread builds the dialog for ticket 12 in the given
 * layout direction, waits for threadLoaded, then settles so that geometry and scroll position can
 * be read. A reply that succeeds reloads the thread.
 */
#include "ConversationFixture.h"

#include "shell/SupportTicketThreadDialog.h"
#include "ui/Bubble.h"
#include "ui/ProgressRing.h"
#include "ui/VirtualList.h"

#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>

namespace {

// Two full messages, then a staff reply with no sender and a null date, a message whose staff flag
// is the string "true" with an empty sender, and one with a null flag, a null sender and no text.
// The expectations below show that only a boolean true counts as staff, that ISO timestamps show
// as their date, and that other dates show as given.
const QByteArray kThread =
    R"({"status":"success","ticket":{"id":12,"ticket_number":"TCK-1012","subject":"مشكلة في الطباعة","messages":[
  {"is_staff_reply":false,"sender":{"name":"لمى الخطيب"},"created_at":"2026-12-10T10:00:00","message":"الطابعة تقص الفاتورة."},
  {"is_staff_reply":true,"sender":{"name":"م. ناصر"},"created_at":"2026-12-11 15:30","message":"جرّبوا ورق 80 ملم."},
  {"is_staff_reply":true,"created_at":null,"message":"ردّ آلي"},
  {"is_staff_reply":"true","sender":{},"message":"Thanks"},
  {"is_staff_reply":null,"sender":null,"created_at":"2026-12-12T09:00:00Z"}
]}})";

// A ticket of n messages, alternating between the hotel and the support team.
QByteArray longThread(int n) {
    Json messages = Json::array();
    for (int i = 0; i < n; ++i)
        messages.push_back(Json{{"is_staff_reply", i % 2 == 1},
                                {"sender", Json{{"name", i % 2 ? "الدعم" : "الفندق"}}},
                                {"created_at", "2026-12-10T10:00:00"},
                                {"message", ss(QStringLiteral("رسالة رقم %1 ").repeated(1 + i % 4).arg(i))}});
    // The built reply has no status field, so the dialog still loads a ticket without one.
    return QByteArray::fromStdString(
        Json{{"ticket", Json{{"id", 12}, {"ticket_number", "TCK-1012"}, {"messages", messages}}}}.dump());
}

class SupportThreadTest : public ConversationTest {
protected:
    void SetUp() override {
        ConversationTest::SetUp();
        backend.onJson("GET", "/staff/support/tickets/12", 200, kThread);
        backend.onJson("POST", "/staff/support/tickets/12/reply", 200, R"({"status":"success","message":"تم"})");
    }

    SupportTicketThreadDialog* openThread(Qt::LayoutDirection dir = Qt::RightToLeft) {
        thread = new SupportTicketThreadDialog(Json(12), host.get());
        thread->setLayoutDirection(dir);
        QSignalSpy loaded(thread, &SupportTicketThreadDialog::threadLoaded);
        thread->open();
        // EXPECT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(loaded.wait(5000));
        settle();
        return thread;
    }

    // The frame after a load: layouts, then the jump to the end.
    static void settle() {
        // Flushes the queued layout requests, and the 20 ms wait lets the events that follow them
        // run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QTest::qWait(20);
    }

    template <class T = QWidget> T* w(const QString& name) const { return thread->findChild<T*>(name); }
    Ui::VirtualList* list() const { return w<Ui::VirtualList>(QStringLiteral("supportThreadMessages")); }
    // Rows are found by object name with their index, and a row that is not in view may not exist.
    Ui::BubbleRow* row(int i) const { return w<Ui::BubbleRow>(QStringLiteral("supportThreadMessage_%1").arg(i)); }
    QLineEdit* field() const { return w<QLineEdit>(QStringLiteral("supportReplyInput")); }
    Ui::BusyButton* send() const { return w<Ui::BusyButton>(QStringLiteral("supportReplySend")); }

    // The last bubble's bottom at the bottom of the conversation.
    void expectAtEnd() const {
        QScrollBar* bar = list()->verticalScrollBar();
        EXPECT_EQ(bar->value(), bar->maximum());
        Ui::BubbleRow* last = row(list()->count() - 1);
        ASSERT_NE(last, nullptr);
        // QRect::bottom() is top + height - 1, hence the + 1: the last bubble ends 8 pixels above
        // the viewport's bottom edge.
        EXPECT_EQ(rectIn(last, list()->viewport()).bottom() + 1, list()->viewport()->height() - 8);
    }

    QPointer<SupportTicketThreadDialog> thread;
};

TEST_F(SupportThreadTest, ShowsTheTicketsConversationWithItsWritersAndDates) {
    openThread();
    // Opening sends exactly one GET for ticket 12, with no body.
    ASSERT_EQ(backend.requests().size(), 1u);
    const HttpRequest& r = backend.requests()[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.target, "/api/staff/support/tickets/12");
    EXPECT_TRUE(r.body.isEmpty());
    expectHeaders(r, false);

    EXPECT_EQ(textOf(thread.data(), "supportThreadNumber"), QStringLiteral("TCK-1012"));
    EXPECT_EQ(textOf(thread.data(), "supportThreadSubject"), QStringLiteral("مشكلة في الطباعة"));
    ASSERT_EQ(list()->count(), 5);
    struct Expect {
        const char* sender;
        const char* date;
        const char* text;
        bool staff;
    } expect[] = {
        {"لمى الخطيب", "2026-12-10", "الطابعة تقص الفاتورة.", false},
        {"م. ناصر", "2026-12-11 15:30", "جرّبوا ورق 80 ملم.", true},
        {"فريق الدعم الفني", "", "ردّ آلي", true},
        {"موظف الفندق", "", "Thanks", false},
        {"موظف الفندق", "2026-12-12", "", false},
    };
    // Scrolls to the top so that the first five rows exist before they are looked up.
    list()->scrollToStart();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        Ui::BubbleRow* line = row(i);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(textOf(line, "threadSender"), QString::fromUtf8(expect[i].sender));
        EXPECT_EQ(textOf(line, "threadDate"), QString::fromUtf8(expect[i].date));
        EXPECT_EQ(textOf(line, "threadText"), QString::fromUtf8(expect[i].text));
        // Staff replies are Primary and everything else is Neutral, including the string "true";
        // all bubbles use the tinted look.
        EXPECT_EQ(line->bubble()->tone(), expect[i].staff ? Ui::Tone::Primary : Ui::Tone::Neutral);
        EXPECT_EQ(line->bubble()->look(), Ui::Bubble::Look::Tinted);
    }
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
}

// The hotel's writers carry a grey person icon (the emoji's own is blue), the support team its blue mark.
TEST_F(SupportThreadTest, TheHotelsMessagesCarryAGreyPersonIcon) {
    openThread();
    list()->scrollToStart();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        Ui::BubbleRow* line = row(i);
        ASSERT_NE(line, nullptr);
        auto* icon = line->findChild<QLabel*>(QStringLiteral("threadIcon"));
        ASSERT_NE(icon, nullptr);
        // Row 1 is a staff reply and shows a check mark as text, while row 0 is the hotel's and
        // shows a picture.
        if (i == 1) {
            EXPECT_EQ(icon->text(), QStringLiteral("✓"));
            continue;
        }
        const QImage picture = icon->pixmap().toImage();
        ASSERT_FALSE(picture.isNull()) << "a picture of the person";
        int drawn = 0, coloured = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                // Pixels with an alpha below 60 are treated as background. Any drawn pixel with an
                // HSV saturation above 40 counts as coloured, so a grey icon must have over 20
                // drawn pixels and none coloured.
                if (c.alpha() < 60)
                    continue;
                ++drawn;
                coloured += c.hsvSaturation() > 40 ? 1 : 0;
            }
        EXPECT_GT(drawn, 20);
        EXPECT_EQ(coloured, 0) << "grey";
        // The picture replaces the emoji on screen, and the emoji stays as the accessible name.
        EXPECT_EQ(icon->accessibleName(), QStringLiteral("👤"));
    }
}

TEST_F(SupportThreadTest, TheSupportTeamWritesAtTheRightAndTheHotelAtTheLeftInBothDirections) {
    // In both directions the staff bubbles (odd rows) end 8 pixels from the viewport's right edge,
    // the hotel bubbles start 8 pixels from its left, and none is wider than 550.
    for (Qt::LayoutDirection dir : {Qt::RightToLeft, Qt::LeftToRight}) {
        SCOPED_TRACE(dir == Qt::RightToLeft ? "right to left" : "left to right");
        backend.onJson("GET", "/staff/support/tickets/12", 200, longThread(6));
        openThread(dir);
        list()->scrollToStart();
        QWidget* view = list()->viewport();
        for (int i = 0; i < 6; ++i) {
            Ui::BubbleRow* line = row(i);
            ASSERT_NE(line, nullptr) << i;
            const QRect bubble = rectIn(line->bubble(), view);
            EXPECT_LE(bubble.width(), 550);
            if (i % 2 == 1)
                EXPECT_EQ(bubble.left() + bubble.width(), view->width() - 8) << i;
            else
                EXPECT_EQ(bubble.left(), 8) << i;
        }
        // Deleting the dialog nulls the QPointer so the next pass builds a fresh one.
        delete thread;
    }
}

TEST_F(SupportThreadTest, TheConversationOpensAtItsLastMessage) {
    backend.onJson("GET", "/staff/support/tickets/12", 200, longThread(80));
    openThread();
    EXPECT_GT(list()->verticalScrollBar()->maximum(), 0);
    expectAtEnd();
    // With 80 messages, fewer than 30 rows are bound at the end, so the list builds only the rows
    // near the view.
    EXPECT_LT(list()->boundCount(), 30);
}

TEST_F(SupportThreadTest, AReplyWithoutATicketShowsTheDefaultHeaderAndWrongShapesKeepWhatWasShown) {
    openThread();
    // A ticket that is an array, messages that are an object, HTML, and cut-off JSON: each arrives
    // as the reload after a successful reply and must leave the five rows and the number in place.
    for (const QByteArray& wrong : {QByteArray(R"({"ticket":[1]})"), QByteArray(R"({"ticket":{"messages":{"a":1}}})"),
                                    QByteArray("<html>"), QByteArray(R"({"ticket":)")}) {
        // Registered with once, for the reload that follows the reply.
        backend.once("GET", "/staff/support/tickets/12", HttpResponse{200, "application/json", wrong});
        QSignalSpy loaded(thread.data(), &SupportTicketThreadDialog::threadLoaded);
        field()->setText(QStringLiteral("رد"));
        click(thread, QStringLiteral("supportReplySend")); // a success reloads the thread
        ASSERT_TRUE(loaded.wait(5000));
        EXPECT_EQ(list()->count(), 5) << wrong.constData();
        EXPECT_EQ(textOf(thread.data(), "supportThreadNumber"), QStringLiteral("TCK-1012"));
    }
    delete thread;

    // A success with no ticket clears the view: the ticket is null, the number falls back to
    // "#TICKET", the subject is empty and there are no rows.
    backend.onJson("GET", "/staff/support/tickets/12", 200, R"({"status":"success"})");
    openThread();
    EXPECT_TRUE(thread->ticket().is_null());
    EXPECT_EQ(textOf(thread.data(), "supportThreadNumber"), QStringLiteral("#TICKET"));
    EXPECT_EQ(textOf(thread.data(), "supportThreadSubject"), QString());
    EXPECT_EQ(list()->count(), 0);
}

TEST_F(SupportThreadTest, SendsTheTrimmedReplyAndReloadsBeforeTheButtonComesBack) {
    backend.onJson("GET", "/staff/support/tickets/12", 200, longThread(40));
    openThread();
    // Scrolling to the top first means the final expectAtEnd shows that the reload jumps back to
    // the end.
    list()->verticalScrollBar()->setValue(0);
    backend.on("POST", "/staff/support/tickets/12/reply",
               HttpResponse{200, "application/json", R"({"status":"success"})", 100});
    backend.once("GET", "/staff/support/tickets/12", HttpResponse{200, "application/json", longThread(41), 300});
    field()->setText(QStringLiteral("  شكراً لكم، تم الحل \"أخيراً\"  "));
    QSignalSpy ended(thread.data(), &SupportTicketThreadDialog::replyEnded);
    click(thread, QStringLiteral("supportReplySend"));
    EXPECT_TRUE(send()->isBusy());
    EXPECT_FALSE(send()->isEnabled());
    ASSERT_TRUE(backend.waitForRequests(3));
    // Requests in order: the opening GET, the reply POST, then the reload GET.
    const HttpRequest& post = backend.requests()[1];
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.target, "/api/staff/support/tickets/12/reply");
    // The reply is trimmed at both ends, and its inner quotes are JSON-escaped.
    EXPECT_EQ(post.body, QStringLiteral(R"({"message":"شكراً لكم، تم الحل \"أخيراً\""})").toUtf8());
    expectHeaders(post, true);
    EXPECT_EQ(backend.requests()[2].target, "/api/staff/support/tickets/12");
    // The field is cleared once the POST succeeds, while the button stays busy until the reload
    // that returns 41 messages has ended.
    EXPECT_TRUE(field()->text().isEmpty());
    EXPECT_TRUE(send()->isBusy()) << "busy until the reload has ended";
    ASSERT_TRUE(ended.wait(5000));
    EXPECT_FALSE(send()->isBusy());
    EXPECT_EQ(list()->count(), 41);
    settle();
    expectAtEnd();
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
}

// Space on the send button while its reply is in flight: the keyboard stays on it (Qt would hand it
// to the close icon, and a second Space would close the thread and drop the reply's result), and it
// sends again once the reply has ended.
TEST_F(SupportThreadTest, TheKeyboardStaysOnTheSendButtonWhileItsReplyIsInFlight) {
    openThread();
    backend.on("POST", "/staff/support/tickets/12/reply",
               HttpResponse{200, "application/json", R"({"status":"success"})", 300});
    field()->setText(QStringLiteral("تمت التجربة"));
    // Focus is set only once the thread is the active window, so the keys below go to the send
    // button.
    WAIT_TRUE(QApplication::activeWindow() == thread.data(), 2000);
    send()->setFocus(Qt::TabFocusReason);
    QSignalSpy ended(thread.data(), &SupportTicketThreadDialog::replyEnded);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(send()->isBusy());
    EXPECT_EQ(QApplication::focusWidget(), send());
    // Space and Return pressed while the reply is in flight must neither close the dialog nor send
    // a second reply.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(thread && thread->isVisible()) << "the second key closed nothing";
    ASSERT_TRUE(ended.wait(5000));
    ASSERT_TRUE(thread && thread->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), send());
    // One POST after three keys: the keys pressed while busy did nothing.
    EXPECT_EQ(backend.count("POST", "/staff/support/tickets/12/reply"), 1);
    field()->setText(QStringLiteral("ومرة أخرى"));
    // After replyEnded the button takes keys again, and Space sends the second reply.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(send()->isBusy()) << "it takes keys again";
    ASSERT_TRUE(ended.wait(5000));
    EXPECT_EQ(backend.count("POST", "/staff/support/tickets/12/reply"), 2);
}

TEST_F(SupportThreadTest, BlanksAndEnterSendNothing) {
    openThread();
    // Whitespace-only text sends nothing when clicked.
    field()->setText(QStringLiteral("  \t "));
    click(thread, QStringLiteral("supportReplySend"));
    field()->setText(QStringLiteral("رد بالإدخال"));
    // Return and Enter in the field neither send nor close: the only request is the opening GET,
    // and the typed text stays.
    QTest::keyClick(field(), Qt::Key_Return);
    QTest::keyClick(field(), Qt::Key_Enter);
    QTest::qWait(50);
    EXPECT_EQ(backend.requests().size(), 1u);
    EXPECT_TRUE(thread->isVisible()) << "Enter closes nothing either";
    EXPECT_EQ(field()->text(), QStringLiteral("رد بالإدخال"));
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
}

TEST_F(SupportThreadTest, ARefusedOrLostReplyKeepsItsText) {
    struct Case {
        const char* name;
        HttpResponse reply;
        // A status other than "success" shows the server's message when it is text, and otherwise
        // the default failure text; a 422 message is shown, while an error page or a numeric
        // message gives the default.
        const char* bar; // always on a red bar
    } cases[] = {
        {"closed ticket", HttpResponse{200, "application/json", R"({"status":"error","message":"التذكرة مغلقة"})"},
         "التذكرة مغلقة"},
        {"no message", HttpResponse{200, "application/json", R"({"status":"failed"})"}, "فشل إرسال الرد."},
        {"refused", HttpResponse{422, "application/json", R"({"message":"يرجى كتابة نص الرد."})"},
         "يرجى كتابة نص الرد."},
        {"error page", HttpResponse{502, "text/html", "<h1>Bad gateway</h1>"}, "فشل إرسال الرد."},
        {"message not a text", HttpResponse{200, "application/json", R"({"status":"no","message":7})"},
         "فشل إرسال الرد."},
    };
    openThread();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBar::resetForTests();
        backend.on("POST", "/staff/support/tickets/12/reply", c.reply);
        field()->setText(QStringLiteral("ردي"));
        QSignalSpy ended(thread.data(), &SupportTicketThreadDialog::replyEnded);
        click(thread, QStringLiteral("supportReplySend"));
        ASSERT_TRUE(ended.wait(5000));
        EXPECT_EQ(shownBars(), (QList<ShownBar>{{QString::fromUtf8(c.bar), Ui::Tone::Danger}}));
        // The typed reply stays in the field, and the button is enabled again for a retry.
        EXPECT_EQ(field()->text(), QStringLiteral("ردي"));
        EXPECT_TRUE(send()->isEnabled());
    }
    MessageBar::resetForTests();
    serverDown();
    QSignalSpy ended(thread.data(), &SupportTicketThreadDialog::replyEnded);
    click(thread, QStringLiteral("supportReplySend"));
    ASSERT_TRUE(ended.wait(5000));
    EXPECT_EQ(field()->text(), QStringLiteral("ردي"));
    // With the server down, the same default failure text shows and the text is kept.
    EXPECT_EQ(shownBars(), (QList<ShownBar>{{QStringLiteral("فشل إرسال الرد."), Ui::Tone::Danger}}));
    backend.install();
    // Only the opening fetch was made, because failed replies never reload the thread.
    EXPECT_EQ(backend.count("GET", "/staff/support/tickets/12"), 1) << "no reload after a refusal";
}

} // namespace
