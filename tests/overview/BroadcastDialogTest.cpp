/*
 * Tests BroadcastNotificationDialog, the form that sends a titled message with an icon to a chosen
 * audience. Each test opens a fresh dialog on DialogTest's host, passing a callback that counts
 * successful sends and connecting a counter to finished. It fills the two fields by object name
 * and presses send. The cases check the initial choices, that blank fields send nothing, the exact
 * JSON body, how each reply maps to a bar's text and tone and to closing or staying open, and that
 * a request in flight blocks a second press and keeps keyboard focus on the send button.
 */
#include "OverviewTestSupport.h"

#include "shell/BroadcastNotificationDialog.h"
#include "ui/WriteAction.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

namespace {

class BroadcastTest : public DialogTest {
protected:
    BroadcastNotificationDialog* open() {
        // dialog is a QPointer, so it reads as null once a closed dialog is deleted. The callback
        // passed here raises sent only on a successful send.
        dialog = new BroadcastNotificationDialog([this] { ++sent; }, host.get());
        // finished fires for accept and reject alike, so this counts any close.
        QObject::connect(dialog.data(), &QDialog::finished, [this] { ++finished; });
        dialog->open();
        return dialog;
    }
    void type(const QString& title, const QString& message) {
        dialog->findChild<QLineEdit*>("broadcastTitleField")->setText(title);
        dialog->findChild<QPlainTextEdit*>("broadcastMessageField")->setPlainText(message);
    }
    QAbstractButton* sendButton() const { return dialog->findChild<QAbstractButton*>("broadcastSend"); }

    QPointer<BroadcastNotificationDialog> dialog;
    int sent = 0;
    int finished = 0;
};

} // namespace

TEST_F(BroadcastTest, StartsWithEveryoneAndTheMegaphoneAndEveryChoice) {
    open();
    EXPECT_EQ(read(dialog, "broadcastTitle"), "📢 إرسال إشعار / تعميم للجميع");
    auto* targets = dialog->findChild<QComboBox*>("broadcastTarget");
    ASSERT_NE(targets, nullptr);
    // The six targets carry ids in itemData and Arabic labels in itemText. The first choice is
    // everyone, and of the nine icon tiles only index 0 has the selected property set.
    const QStringList ids = {"everyone", "staff", "reception", "cleaner", "maintenance", "guest"};
    const QStringList labels = {"👥 الجميع (كافة الموظفين، المدراء، والنزلاء)",
                                "👔 جميع موظفي الفندق والإدارة",
                                "🛎️ قسم الاستقبال والتسكين فقط",
                                "🧹 قسم النظافة والتدبير الفندقي فقط",
                                "🔧 قسم الصيانة والدعم الفني فقط",
                                "🧳 النزلاء المقيمون فقط"};
    ASSERT_EQ(targets->count(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(targets->itemData(i).toString(), ids[i]);
        EXPECT_EQ(targets->itemText(i), labels[i]);
    }
    EXPECT_EQ(targets->currentData().toString(), "everyone");
    EXPECT_EQ(targets->accessibleName(), "الفئة المستهدفة بالإشعار:");
    const QStringList icons = {"📢", "⚠️", "🏨", "🛎️", "🧹", "🔧", "💵", "🎉", "ℹ️"};
    for (int i = 0; i < icons.size(); ++i) {
        auto* tile = dialog->findChild<QAbstractButton*>(QStringLiteral("broadcastIcon_%1").arg(i));
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->text(), icons[i]);
        EXPECT_EQ(tile->property("selected").toBool(), i == 0) << i;
    }
    auto* title = dialog->findChild<QLineEdit*>("broadcastTitleField");
    EXPECT_EQ(title->placeholderText(), "مثال: تنبيه هام لجميع موظفي الاستقبال / موعد الصيانة...");
    EXPECT_EQ(title->accessibleName(), "عنوان الإشعار:");
    auto* message = dialog->findChild<QPlainTextEdit*>("broadcastMessageField");
    EXPECT_EQ(message->placeholderText(), "اكتب تفاصيل التنبيه أو التعليمات هنا...");
    EXPECT_EQ(message->accessibleName(), "نص الإشعار والتفاصيل:");
    EXPECT_EQ(dialog->layoutDirection(), Qt::RightToLeft);
}

TEST_F(BroadcastTest, BlankTitleOrMessageSendsNothing) {
    open();
    // Whitespace-only texts count as blank. Spaces alone, a newline and tab, and two empty fields
    // all give the same neutral bar, with the dialog still open and not sending.
    const std::pair<const char*, const char*> blanks[] = {{"   ", "نص"}, {"عنوان", " \n\t "}, {"", ""}};
    for (const auto& [t, m] : blanks) {
        MessageBar::resetForTests();
        type(QString::fromUtf8(t), QString::fromUtf8(m));
        click(dialog, "broadcastSend");
        EXPECT_EQ(lastShownBar(), (ShownBar{"يرجى ملء عنوان ونص الإشعار.", Ui::Tone::Neutral}));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(dialog->isSending());
    }
    // A short wait then shows that none of the three presses reached the backend.
    QTest::qWait(50);
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(BroadcastTest, TheBodyCarriesTheTrimmedTextsAndTheChoicesInOrder) {
    backend.onJson("POST", "/staff/notifications/broadcast", 200, R"({"status":"success"})");
    open();
    // Both fields are trimmed at both ends, while inner quotes and newlines survive in the JSON.
    // The target and icon stay at their defaults, everyone and the first tile.
    type(" \n تنبيه \"هام\" \t", "\n  السطر الأول\nالسطر الثاني  \n");
    click(dialog, "broadcastSend");
    ASSERT_TRUE(backend.waitForRequests(1));
    const HttpRequest& r = backend.last();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/api/staff/notifications/broadcast");
    expectHeaders(r, true);
    EXPECT_EQ(QString::fromUtf8(r.body),
              R"({"title":"تنبيه \"هام\"","message":"السطر الأول\nالسطر الثاني","target":"everyone","icon":"📢"})");

    // Another target and icon, chosen by the user.
    ASSERT_TRUE(waitUntil([&] { return dialog == nullptr || !dialog->isVisible(); }));
    open();
    auto* targets = dialog->findChild<QComboBox*>("broadcastTarget");
    // activated is emitted by hand because setCurrentIndex does not emit it. Index 3 is the
    // cleaner target and tile 8 is the last icon.
    targets->setCurrentIndex(3);
    emit targets->activated(3);
    click(dialog, "broadcastIcon_8");
    EXPECT_TRUE(dialog->findChild<QAbstractButton*>("broadcastIcon_8")->property("selected").toBool());
    EXPECT_FALSE(dialog->findChild<QAbstractButton*>("broadcastIcon_0")->property("selected").toBool());
    type("t", "m");
    click(dialog, "broadcastSend");
    ASSERT_TRUE(backend.waitForRequests(2));
    EXPECT_EQ(QString::fromUtf8(backend.last().body),
              R"({"title":"t","message":"m","target":"cleaner","icon":"ℹ️"})");
}

TEST_F(BroadcastTest, Outcomes) {
    struct Case {
        const char* name;
        HttpResponse reply;
        QString bar;   // the start of the bar's text
        Ui::Tone tone; // green for a success, red for any failure
        bool closes;
    };
    constexpr Ui::Tone green = Ui::Tone::Success, red = Ui::Tone::Danger;
    // A send counts only when the reply is HTTP 200 with status success: 201, a missing status and
    // ok all fail. A non-text message on success falls back to the default text. Unreadable bodies
    // and a refusal whose message is not a text give the connection-error prefix plus the
    // Unreadable kind text.
    const Case cases[] = {
        {"success without a message", HttpResponse::json(200, R"({"status":"success"})"), "تم إرسال الإشعار بنجاح.",
         green, true},
        {"success with a message", HttpResponse::json(200, R"({"status":"success","message":"أُرسل"})"), "أُرسل", green,
         true},
        // Sent is sent: a message of another kind does not turn it into an error and a resend.
        {"success with a number as message", HttpResponse::json(200, R"({"status":"success","message":5})"),
         "تم إرسال الإشعار بنجاح.", green, true},
        {"refused with a message", HttpResponse::json(403, R"({"message":"غير مسموح"})"), "غير مسموح", red, false},
        {"200 without status", HttpResponse::json(200, R"({"message":null})"), "تعذر إرسال الإشعار.", red, false},
        {"201 with success", HttpResponse::json(201, R"({"status":"success"})"), "تعذر إرسال الإشعار.", red, false},
        {"status ok", HttpResponse::json(200, R"({"status":"ok","message":"لا"})"), "لا", red, false},
        // An error is red too, and after "خطأ بالاتصال: " reads the Arabic text of its kind.
        {"an error page", HttpResponse::json(500, "<html>oops</html>"),
         "خطأ بالاتصال: " + WriteAction::kindText(Api::ErrorKind::Unreadable), red, false},
        {"an empty 200", HttpResponse::json(200, ""),
         "خطأ بالاتصال: " + WriteAction::kindText(Api::ErrorKind::Unreadable), red, false},
        {"a refusal whose message is not a text", HttpResponse::json(422, R"({"message":["a"]})"),
         "خطأ بالاتصال: " + WriteAction::kindText(Api::ErrorKind::Unreadable), red, false},
    };
    for (const Case& c : cases) {
        MessageBar::resetForTests();
        sent = 0;
        finished = 0;
        backend.once("POST", "/staff/notifications/broadcast", c.reply);
        open();
        type("عنوان", "نص");
        click(dialog, "broadcastSend");
        // Waits for the first bar, then 20 ms more, so that a second bar would be counted if one
        // appeared.
        ASSERT_TRUE(waitUntil([&] { return !MessageBar::shownTexts().isEmpty(); })) << c.name;
        QTest::qWait(20);
        ASSERT_EQ(MessageBar::shownTexts().size(), 1) << c.name;
        EXPECT_TRUE(lastBar().startsWith(c.bar)) << c.name << ": " << lastBar().toStdString();
        EXPECT_EQ(lastShownBar().tone, c.tone) << c.name;
        // sent and finished both move only in the cases that close the dialog.
        EXPECT_EQ(sent, c.closes ? 1 : 0) << c.name;
        EXPECT_EQ(finished, c.closes ? 1 : 0) << c.name;
        if (!c.closes) {
            // The form stays for a correction or a retry, the button enabled again.
            EXPECT_TRUE(dialog->isVisible()) << c.name;
            EXPECT_TRUE(sendButton()->isEnabled()) << c.name;
            EXPECT_EQ(dialog->findChild<QLineEdit*>("broadcastTitleField")->text(), "عنوان");
            // A dialog left open is deleted here so the next case opens onto an empty ModalLayer.
            delete dialog.data();
        }
    }
}

TEST_F(BroadcastTest, OnePressSendsOneBroadcastAndAClosedDialogDropsItsReply) {
    // The 300 ms delay keeps the dialog sending while it is pressed again and then rejected.
    HttpResponse slow = HttpResponse::json(200, R"({"status":"success"})");
    slow.delayMs = 300;
    backend.on("POST", "/staff/notifications/broadcast", slow);
    open();
    type("t", "m");
    click(dialog, "broadcastSend");
    EXPECT_TRUE(dialog->isSending());
    EXPECT_FALSE(sendButton()->isEnabled());
    sendButton()->click(); // disabled: nothing
    ASSERT_TRUE(backend.waitForRequests(1));
    dialog->reject(); // "إلغاء" or Escape while the request is out
    // 500 ms outlasts the 300 ms delay. The reply arrives after reject() and must show no bar and
    // must not call the callback.
    QTest::qWait(500);
    EXPECT_EQ(backend.count("POST", "/staff/notifications/broadcast"), 1);
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
    EXPECT_EQ(sent, 0);

    // A retry after a failure sends again.
    backend.once("POST", "/staff/notifications/broadcast", HttpResponse::json(500, "{}"));
    open();
    type("t", "m");
    click(dialog, "broadcastSend");
    ASSERT_TRUE(waitUntil([&] { return !dialog->isSending(); }));
    click(dialog, "broadcastSend");
    ASSERT_TRUE(waitUntil([&] { return sent == 1; }));
    EXPECT_EQ(backend.count("POST", "/staff/notifications/broadcast"), 3);
}

// Space on the send button while the broadcast is out: the keyboard stays on it (Qt would hand it to
// the target drop-down, where the arrows would change the target), and after a refusal it sends again.
TEST_F(BroadcastTest, TheKeyboardStaysOnTheSendButtonWhileTheBroadcastIsOut) {
    HttpResponse refused = HttpResponse::json(403, R"({"message":"غير مسموح"})");
    // The refusal is delayed so the dialog is still sending when the Down key arrives.
    refused.delayMs = 300;
    backend.on("POST", "/staff/notifications/broadcast", refused);
    open();
    type("t", "m");
    // Focus can only be checked once the dialog is the active window.
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == dialog.data(); }));
    sendButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(dialog->isSending());
    EXPECT_EQ(QApplication::focusWidget(), sendButton());
    auto* target = dialog->findChild<QComboBox*>();
    ASSERT_NE(target, nullptr);
    const int targetBefore = target->currentIndex();
    // Down would change the target if focus had moved to the drop-down, so the index must stay as
    // it was.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return !dialog->isSending(); }));
    EXPECT_EQ(target->currentIndex(), targetBefore);
    EXPECT_EQ(QApplication::focusWidget(), sendButton());
    // After the refusal the button is enabled again, so a second Space sends. The count of 2
    // covers both presses.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(dialog->isSending()) << "it takes keys again";
    ASSERT_TRUE(waitUntil([&] { return !dialog->isSending(); }));
    EXPECT_EQ(backend.count("POST", "/staff/notifications/broadcast"), 2);
}
