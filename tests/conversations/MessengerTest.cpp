/*
 * Tests the messenger chat tab against a scripted backend. The fixture answers the contacts,
 * messages and send routes with default replies. openTab builds the tab on the host window and
 * waits for the contacts and, when a contact is selected, for its first conversation. Contact
 * lines are named messengerContact_<id> and bubbles messengerMessage_<index>, names that
 * shownContactIds and the cases rely on. The tests cover exact requests, search, contact lines,
 * sending and how failures hand text back, bubble sides, scroll position, stale replies when
 * contacts change fast, silent load failures and malformed values. A second fixture adds a side
 * bar button and forty contacts to check keyboard focus and Tab order.
 */
#include "ConversationFixture.h"
#include "KeyboardUse.h"
#include "TextPlaces.h"

#include "core/ScreenFactory.h"
#include "shell/MessengerChatTab.h"
#include "shell/ShellModule.h"
#include "ui/Avatar.h"
#include "ui/Bubble.h"
#include "ui/ElidedLabel.h"
#include "ui/VirtualList.h"
#include "ui/WriteAction.h"

#include <QAbstractButton>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

// The four contacts carry the shapes the cases need. Id 9 has an empty name and neither an unread
// count nor a last message. Id 8 has an unread count of 0 and a null last message. Id 10 has a
// name with a double blank and an unread count written as 1.0.
const QByteArray kContacts = R"({"data":[
  {"id":7,"name":"مازن الشامي","role_label":"مدير الفندق","email":"manager@yasmin.test","unread_count":2,"last_message":"أرسلت لك الكشف"},
  {"id":8,"name":"Rana Attar","role_label":"Accountant","email":"rana@yasmin.test","unread_count":0,"last_message":null},
  {"id":9,"name":"","role_label":"نزيل VIP","email":"guest@yasmin.test"},
  {"id":10,"name":"Two  Spaces","role_label":"موظف استقبال","email":"x@yasmin.test","unread_count":1.0}
]})";

// A conversation of n messages, the user's own on every third.
QByteArray conversation(int n, const QString& tag = QStringLiteral("رسالة")) {
    // Message i gets id i+1, body "<tag> i", a time whose last digit is i % 10, and is_sender true
    // when i % 3 == 0. For n = 3, only message 0 is the user's.
    Json data = Json::array();
    for (int i = 0; i < n; ++i)
        data.push_back(Json{{"id", i + 1},
                            {"body", ss(QStringLiteral("%1 %2").arg(tag).arg(i))},
                            {"formatted_time", "2026-12-16 08:1" + std::to_string(i % 10)},
                            {"is_sender", i % 3 == 0}});
    return QByteArray::fromStdString(Json{{"data", data}}.dump());
}

class MessengerTest : public ConversationTest {
protected:
    // These defaults serve every test. A test replaces one by installing another reply for the
    // same route before openTab.
    void SetUp() override {
        ConversationTest::SetUp();
        backend.onJson("GET", "/chat/contacts", 200, kContacts);
        backend.onJson("GET", "/chat/messages", 200, conversation(3));
        backend.onJson("POST", "/chat/send", 200, R"({"status":"success"})");
    }

    // The tab on the main window, its contacts and the first conversation loaded.
    MessengerChatTab* openTab(Qt::LayoutDirection dir = Qt::RightToLeft, bool waitForMessages = true) {
        // The host's layout is reused when a test opens a new tab after deleting the previous one
        // inside a loop.
        auto* layout = host->layout() ? host->layout() : new QVBoxLayout(host.get());
        tab = new MessengerChatTab(host.get());
        tab->setLayoutDirection(dir);
        // The spies are attached before show. count() > 0 is checked before wait so a signal
        // emitted before waiting still counts.
        QSignalSpy contacts(tab, &MessengerChatTab::contactsLoaded);
        QSignalSpy messages(tab, &MessengerChatTab::messagesLoaded);
        layout->addWidget(tab);
        tab->show();
        EXPECT_TRUE(contacts.count() > 0 || contacts.wait(5000));
        // No messages load is awaited when no contact got selected, e.g. with an empty contact
        // list.
        if (waitForMessages && !tab->selectedContact().is_null()) {
            EXPECT_TRUE(messages.count() > 0 || messages.wait(5000));
        }
        // Pending layout requests are flushed so geometry read right after openTab is up to date.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return tab;
    }

    template <class T = QWidget> T* w(const QString& name) const { return tab->findChild<T*>(name); }
    QLineEdit* input() const { return w<QLineEdit>(QStringLiteral("messengerInput")); }
    Ui::VirtualList* messageList() const { return w<Ui::VirtualList>(QStringLiteral("messengerMessages")); }
    Ui::VirtualList* contactList() const { return w<Ui::VirtualList>(QStringLiteral("messengerContacts")); }

    // Ids of the contact lines in view, in order.
    std::vector<int> shownContactIds() const {
        // Returns nothing while the list widget is hidden. The id is the text after the first
        // underscore of each line's object name, e.g. messengerContact_7 gives 7. Null slots from
        // itemAt are skipped.
        std::vector<int> ids;
        if (!contactList()->isVisible())
            return ids;
        for (int i = 0; i < contactList()->count(); ++i)
            if (QWidget* line = contactList()->itemAt(i))
                ids.push_back(line->objectName().section(QLatin1Char('_'), 1).toInt());
        return ids;
    }

    void waitForMessages(int count) {
        // Both conditions are required so a count left over from the previous load cannot pass
        // while a new load is still running.
        WAIT_TRUE(!tab->isLoadingMessages() && int(tab->messages().size()) == count, 5000);
    }

    void clickContact(int id) { click(tab, QStringLiteral("messengerContact_%1").arg(id)); }

    MessengerChatTab* tab = nullptr;
};

// Exactly two requests are expected at start: the contacts, then the messages of the first
// contact, id 7, as a query parameter.
TEST_F(MessengerTest, LoadsTheContactsThenTheFirstContactsConversationWithExactRequests) {
    openTab();
    ASSERT_EQ(backend.requests().size(), 2u);
    const HttpRequest& contacts = backend.requests()[0];
    EXPECT_EQ(contacts.method, "GET");
    EXPECT_EQ(contacts.target, "/api/chat/contacts");
    EXPECT_TRUE(contacts.body.isEmpty());
    expectHeaders(contacts, false);
    const HttpRequest& messages = backend.requests()[1];
    EXPECT_EQ(messages.method, "GET");
    EXPECT_EQ(messages.target, "/api/chat/messages?contact_id=7");
    EXPECT_TRUE(messages.body.isEmpty());
    expectHeaders(messages, false);

    EXPECT_EQ(jsonAt(tab->selectedContact(), "id"), Json(7));
    EXPECT_EQ(textOf(tab, "messengerHeaderName"), QStringLiteral("مازن الشامي"));
    EXPECT_EQ(textOf(tab, "messengerHeaderDetails"), QStringLiteral("مدير الفندق • manager@yasmin.test"));
    EXPECT_EQ(input()->placeholderText(), QStringLiteral("اكتب رسالتك لـ مازن الشامي..."));
    EXPECT_EQ(shownContactIds(), (std::vector<int>{7, 8, 9, 10}));
    EXPECT_EQ(messageList()->count(), 3);
    auto* first = w<Ui::BubbleRow>(QStringLiteral("messengerMessage_0"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(textOf(first, "messageBody"), QStringLiteral("رسالة 0"));
    EXPECT_EQ(textOf(first, "messageTime"), QStringLiteral("2026-12-16 08:10"));
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());

    // The contacts panel stands at the start side of the reading direction.
    const QRect contactsPanel = rectIn(w(QStringLiteral("messengerContactsPanel")), tab);
    const QRect conversationPanel = rectIn(w(QStringLiteral("messengerConversationPanel")), tab);
    // The contacts panel is 320 pixels wide. In the default right-to-left tab its left edge lies
    // right of the conversation panel's.
    EXPECT_EQ(contactsPanel.width(), 320);
    EXPECT_GT(contactsPanel.left(), conversationPanel.left());
}

// A time is shown as received: "10:00 ص" reads in its own order (its first letter's direction), not
// as a left-to-right value that would put "ص" after the digits.
TEST_F(MessengerTest, ATimeReadsInItsOwnOrder) {
    backend.onJson("GET", "/chat/messages", 200,
                   R"({"data":[{"body":"صباح الخير","formatted_time":"10:00 ص"},
                               {"body":"Hi","formatted_time":"09:30 AM","is_sender":true}]})");
    openTab();
    ASSERT_EQ(messageList()->count(), 2);
    const QString times[] = {QStringLiteral("10:00 ص"), QStringLiteral("09:30 AM")};
    for (int i = 0; i < 2; ++i) {
        auto* line = w<Ui::BubbleRow>(QStringLiteral("messengerMessage_%1").arg(i));
        ASSERT_NE(line, nullptr);
        auto* time = line->findChild<QLabel*>(QStringLiteral("messageTime"));
        ASSERT_NE(time, nullptr);
        // U+2068 and U+2069 are the Unicode first-strong isolate and pop directional isolate marks
        // wrapped around the time.
        EXPECT_EQ(time->text(), QChar(0x2068) + times[i] + QChar(0x2069)) << "an isolate of its own direction";
    }
    // Laid out in the right-to-left bubble, "ص" stands at the left of the digits, as it reads.
    auto* time = w<Ui::BubbleRow>(QStringLiteral("messengerMessage_0"))->findChild<QLabel*>("messageTime");
    const QString shown = time->text();
    // The x positions of the letter and of the first digit '1' are compared under right-to-left
    // layout in the label's font; the letter must come first from the left.
    EXPECT_LT(xOf(shown, int(shown.indexOf(QStringLiteral("ص"))), Qt::RightToLeft, time->font()),
              xOf(shown, int(shown.indexOf(QLatin1Char('1'))), Qt::RightToLeft, time->font()));
}

TEST_F(MessengerTest, TheFirstContactIsSelectedEvenWhenTheSearchHidesIt) {
    // The contacts reply is delayed 200 ms, so the busy marker can be seen and the search typed
    // before the list arrives.
    backend.on("GET", "/chat/contacts", HttpResponse{200, "application/json", kContacts, 200});
    auto* layout = new QVBoxLayout(host.get());
    tab = new MessengerChatTab(host.get());
    layout->addWidget(tab);
    QSignalSpy contacts(tab, &MessengerChatTab::contactsLoaded);
    tab->show();
    ASSERT_NE(w(QStringLiteral("messengerContactsBusy")), nullptr);
    EXPECT_TRUE(w(QStringLiteral("messengerContactsBusy"))->isVisible());
    // The filter is set before the list exists. Once the list loads only id 8 shows, yet id 7, the
    // first contact, is the one selected and loaded.
    w<QLineEdit>(QStringLiteral("messengerSearch"))->setText(QStringLiteral("rana"));
    ASSERT_TRUE(contacts.wait(5000));
    waitForMessages(3);
    EXPECT_EQ(jsonAt(tab->selectedContact(), "id"), Json(7));
    EXPECT_EQ(backend.requestsTo("GET", "/chat/messages").at(0).target, "/api/chat/messages?contact_id=7");
    EXPECT_EQ(shownContactIds(), (std::vector<int>{8}));
    EXPECT_TRUE(w(QStringLiteral("messengerConversation"))->isVisible()) << "its conversation stays shown";
}

TEST_F(MessengerTest, SearchFindsNamesAndRoleLabelsInAnyCaseButNotEmails) {
    openTab();
    auto* search = w<QLineEdit>(QStringLiteral("messengerSearch"));
    struct Case {
        QString query;
        std::vector<int> ids;
    } cases[] = {
        {QStringLiteral("RANA"), {8}},       {QStringLiteral("rana"), {8}},    {QStringLiteral("accOUNTant"), {8}},
        {QStringLiteral("مازن"), {7}},       {QStringLiteral("vip"), {9}},     {QStringLiteral("استقبال"), {10}},
        {QStringLiteral("  "), {10}}, // untrimmed: the blanks must match
        {QStringLiteral("yasmin.test"), {}}, {QStringLiteral("manager@"), {}}, {QString(), {7, 8, 9, 10}},
    };
    // Matching ignores case on names and role labels. The two-blank query finds only id 10 through
    // its double blank. The two email fragments find nothing. An empty query restores all four in
    // server order.
    for (const Case& c : cases) {
        search->setText(c.query);
        EXPECT_EQ(shownContactIds(), c.ids) << c.query.toStdString();
        EXPECT_EQ(w(QStringLiteral("messengerContactsEmpty"))->isVisible(), c.ids.empty()) << c.query.toStdString();
    }
    search->setText(QStringLiteral("nobody"));
    EXPECT_EQ(textOf(tab, "messengerContactsEmpty"), QStringLiteral("لا توجد جهات اتصال مطابقة."));
    EXPECT_EQ(jsonAt(tab->selectedContact(), "id"), Json(7)) << "the filter only hides lines";
    EXPECT_TRUE(w(QStringLiteral("messengerConversation"))->isVisible());
    EXPECT_EQ(backend.requests().size(), 2u) << "searching sends nothing";
}

// The avatar letter is the name's first character, with U for the empty name of id 9. The unread
// badge hides for 0 and for a missing count, but shows for 1.0.
TEST_F(MessengerTest, ContactLinesShowInitialsUnreadBadgesAndTheSelection) {
    openTab();
    auto line = [&](int id) { return w<QAbstractButton>(QStringLiteral("messengerContact_%1").arg(id)); };
    auto avatar = [&](int id) { return line(id)->findChild<Ui::Avatar*>(); };
    auto badge = [&](int id) { return line(id)->findChild<QLabel*>(QStringLiteral("contactUnread")); };
    EXPECT_EQ(avatar(7)->letter(), QStringLiteral("م"));
    EXPECT_EQ(avatar(8)->letter(), QStringLiteral("R"));
    EXPECT_EQ(avatar(9)->letter(), QStringLiteral("U")) << "an empty name";
    EXPECT_TRUE(badge(7)->isVisible());
    EXPECT_EQ(badge(7)->text(), QStringLiteral("2"));
    EXPECT_FALSE(badge(8)->isVisible()) << "0 unread";
    EXPECT_FALSE(badge(9)->isVisible()) << "no unread count";
    EXPECT_TRUE(badge(10)->isVisible());
    EXPECT_TRUE(avatar(7)->isHighlighted());
    EXPECT_FALSE(avatar(8)->isHighlighted());
    EXPECT_EQ(line(7)->findChild<Ui::ElidedLabel*>(QStringLiteral("contactLastMessage"))->fullText(),
              QStringLiteral("أرسلت لك الكشف"));

    // Selecting id 8 moves the highlight and makes the second messages request.
    clickContact(8);
    waitForMessages(3);
    EXPECT_TRUE(avatar(8)->isHighlighted());
    EXPECT_FALSE(avatar(7)->isHighlighted());
    EXPECT_EQ(badge(7)->text(), QStringLiteral("2")) << "counts are not refreshed while the tab is open";
    EXPECT_EQ(backend.count("GET", "/chat/contacts"), 1);

    // Clicking the selected contact again reloads its conversation.
    clickContact(8);
    // A third messages request, now for id 8.
    WAIT_EQ(backend.count("GET", "/chat/messages"), 3);
    EXPECT_EQ(backend.last().target, "/api/chat/messages?contact_id=8");
}

// The role and last message are both far wider than the line. Both labels must be elided, share
// one row and fit together in the parent. Contact 8, which has no last message, gives its role
// label at least 60 more pixels.
TEST_F(MessengerTest, ALongRoleLabelAndTheLastMessageShareTheirLineBothCut) {
    const QString role = QStringLiteral("مدير الحسابات والشؤون المالية والإدارية للفندق وفروعه الثلاثة");
    const QString last = QStringLiteral("أرسلت لك الكشف الشهري مع الفواتير المعلقة وأرجو المراجعة قبل الخميس");
    backend.onJson(
        "GET", "/chat/contacts", 200,
        QByteArray::fromStdString(
            Json{{"data",
                  Json::array({Json{{"id", 7}, {"name", "مازن"}, {"role_label", ss(role)}, {"last_message", ss(last)}},
                               Json{{"id", 8}, {"name", "رنا"}, {"role_label", ss(role)}}})}}
                .dump()));
    openTab();
    auto labels = [&](int id) {
        auto* line = w<QAbstractButton>(QStringLiteral("messengerContact_%1").arg(id));
        return std::pair{line->findChild<Ui::ElidedLabel*>(QStringLiteral("contactRole")),
                         line->findChild<Ui::ElidedLabel*>(QStringLiteral("contactLastMessage"))};
    };
    const auto [roleLabel, lastLabel] = labels(7);
    ASSERT_TRUE(roleLabel && lastLabel);
    EXPECT_EQ(roleLabel->fullText(), role);
    EXPECT_EQ(lastLabel->fullText(), last);
    for (Ui::ElidedLabel* l : {roleLabel, lastLabel}) {
        // Cut: what is drawn is a shorter text that fits, ending in an ellipsis ("…", or "..." in a
        // font without it).
        EXPECT_GT(l->fontMetrics().horizontalAdvance(l->fullText()), l->contentsRect().width());
        EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width());
        EXPECT_TRUE(l->text().endsWith(QChar(0x2026)) || l->text().endsWith(QLatin1String("...")))
            << l->text().toStdString();
        EXPECT_GT(l->width(), 60) << "both show part of their text";
    }
    EXPECT_EQ(roleLabel->y(), lastLabel->y()) << "one line";
    EXPECT_LE(roleLabel->geometry().united(lastLabel->geometry()).width(), roleLabel->parentWidget()->width());
    // Without a last message the role label has the line to itself.
    EXPECT_GT(labels(8).first->width(), roleLabel->width() + 60);
}

// Each case sends a message for contact 7 whose reply is a 500 delayed 300 ms, and clicks contacts
// while it is in flight. The text comes back into the input only if contact 7's conversation
// stayed open and was never left in between. Afterwards Enter may send only for contact 7, which
// every recorded send body is checked for.
TEST_F(MessengerTest, AFailedSendGoesBackOnlyIntoTheConversationItWasWrittenFor) {
    const struct {
        const char* name;
        std::vector<int> clicks; // contacts clicked while the send is on its way
        bool givenBack;
    } cases[] = {
        {"the same contact stays open", {}, true},
        {"the same contact clicked again", {7}, true},
        {"another contact opened", {8}, false},
        {"another contact, then back", {8, 7}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend.on("POST", "/chat/send", HttpResponse{500, "text/html", "<h1>500</h1>", 300});
        openTab();
        input()->setText(QStringLiteral("رسالة لمازن"));
        QTest::keyClick(input(), Qt::Key_Return);
        for (int id : c.clicks)
            clickContact(id);
        // The in-flight count reaching 0 marks the end of the failed send and of any conversation
        // loads the clicks started.
        WAIT_TRUE(Api::inFlightCount() == 0, 5000);
        EXPECT_EQ(input()->text(), c.givenBack ? QStringLiteral("رسالة لمازن") : QString());
        // Enter in the conversation now open sends nothing that was written for another contact.
        QTest::keyClick(input(), Qt::Key_Return);
        QTest::qWait(50);
        const std::vector<HttpRequest> sends = backend.requestsTo("POST", "/chat/send");
        // Two sends when the text was handed back and sent again; one otherwise, because the input
        // is then empty.
        ASSERT_EQ(int(sends.size()), c.givenBack ? 2 : 1);
        for (const HttpRequest& r : sends)
            EXPECT_TRUE(r.body.startsWith(R"({"receiver_id":7,)")) << r.body.toStdString();
        WAIT_TRUE(Api::inFlightCount() == 0, 5000);
        // Deleting the tab and clearing the log lets each case count only its own requests.
        delete tab;
        backend.clearRequests();
    }
}

// Runs in both directions. Placement is checked in physical viewport pixels and must not mirror.
// The user's own message 0 sits 16 pixels from the left and messages 1 and 2 sit 16 from the
// right, each at most 480 wide.
TEST_F(MessengerTest, BubblesStandAtTheirPhysicalSidesInBothDirections) {
    for (Qt::LayoutDirection dir : {Qt::RightToLeft, Qt::LeftToRight}) {
        SCOPED_TRACE(dir == Qt::RightToLeft ? "right to left" : "left to right");
        openTab(dir);
        QWidget* view = messageList()->viewport();
        for (int i = 0; i < 3; ++i) {
            auto* row = w<Ui::BubbleRow>(QStringLiteral("messengerMessage_%1").arg(i));
            ASSERT_NE(row, nullptr);
            const QRect bubble = rectIn(row->bubble(), view);
            EXPECT_LE(bubble.width(), 480);
            if (i % 3 == 0) { // the user's own: at the left edge, blue, lower left corner squared
                EXPECT_EQ(bubble.left(), 16) << i;
                EXPECT_EQ(row->bubble()->look(), Ui::Bubble::Look::Filled);
                EXPECT_EQ(row->bubble()->squaredCorner(), Qt::BottomLeftCorner);
            } else { // the contact's: at the right edge
                EXPECT_EQ(bubble.left() + bubble.width(), view->width() - 16) << i;
                EXPECT_EQ(row->bubble()->look(), Ui::Bubble::Look::Soft);
                EXPECT_EQ(row->bubble()->squaredCorner(), Qt::BottomRightCorner);
            }
        }
        // The selected contact's bar runs along the right edge of its line.
        const QImage line = w(QStringLiteral("messengerContact_7"))->grab().toImage();
        const QColor bar = Ui::strong(Ui::Tone::Primary);
        EXPECT_EQ(line.pixelColor(line.width() - 2, line.height() / 2), bar);
        EXPECT_NE(line.pixelColor(1, line.height() / 2), bar);
        delete tab;
        backend.clearRequests();
    }
}

// With 400 messages the list scrolls. The bar is moved away from the top before a refresh and
// before a send. Each reload, the second and third messages requests, must return it to 0.
TEST_F(MessengerTest, AConversationOpensAtItsFirstMessageAfterEveryLoad) {
    backend.onJson("GET", "/chat/messages", 200, conversation(400));
    openTab();
    QScrollBar* bar = messageList()->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);
    ASSERT_NE(w(QStringLiteral("messengerMessage_0")), nullptr);
    EXPECT_LT(messageList()->boundCount(), 40) << "bubbles only for the messages in view";

    bar->setValue(bar->maximum());
    click(tab, QStringLiteral("messengerRefresh"));
    EXPECT_TRUE(w(QStringLiteral("messengerMessagesBusy"))->isVisible());
    WAIT_EQ(backend.count("GET", "/chat/messages"), 2);
    waitForMessages(400);
    EXPECT_EQ(bar->value(), 0);

    bar->setValue(bar->maximum() / 2);
    input()->setText(QStringLiteral("مرحبا"));
    click(tab, QStringLiteral("messengerSend"));
    WAIT_EQ(backend.count("GET", "/chat/messages"), 3);
    waitForMessages(400);
    EXPECT_EQ(bar->value(), 0) << "also after the user's own send";
}

TEST_F(MessengerTest, SendsTheTrimmedTextOnEnterOrTheButtonAndReloads) {
    // A 200 with an HTML body, delayed 200 ms, still counts as a successful send here: the
    // conversation is reloaded afterwards.
    backend.on("POST", "/chat/send", HttpResponse{200, "text/html", "<p>not decoded</p>", 200});
    openTab();
    QLineEdit* field = input();
    // Blanks only send nothing and leave the input as it was.
    field->setText(QStringLiteral("   "));
    QTest::keyClick(field, Qt::Key_Return);
    click(tab, QStringLiteral("messengerSend"));
    EXPECT_EQ(field->text(), QStringLiteral("   "));

    field->setText(QStringLiteral("  أهلاً، هل الغرفة 103 جاهزة؟ \t"));
    QTest::keyClick(field, Qt::Key_Return);
    // The input is cleared at Enter, so the button click right after finds it empty and adds no
    // second send. The body carries the text with its blanks and tab trimmed.
    EXPECT_TRUE(field->text().isEmpty()) << "cleared before anything is sent";
    EXPECT_TRUE(w<QPushButton>(QStringLiteral("messengerSend"))->isEnabled()) << "never disabled";
    click(tab, QStringLiteral("messengerSend")); // right after: finds the input empty
    // Three requests: the contacts, the first messages load, then the one send.
    ASSERT_TRUE(backend.waitForRequests(3));
    const HttpRequest& send = backend.requests()[2];
    EXPECT_EQ(send.method, "POST");
    EXPECT_EQ(send.target, "/api/chat/send");
    EXPECT_EQ(send.body, QStringLiteral(R"({"receiver_id":7,"body":"أهلاً، هل الغرفة 103 جاهزة؟"})").toUtf8());
    expectHeaders(send, true);
    WAIT_EQ(backend.count("GET", "/chat/messages"), 2);
    EXPECT_EQ(backend.last().target, "/api/chat/messages?contact_id=7");
    EXPECT_EQ(backend.count("POST", "/chat/send"), 1);

    // The receiver travels as received; the button sends like Enter.
    backend.onJson("GET", "/chat/contacts", 200, R"({"data":[{"id":"c-7","name":"Text id"}]})");
    delete tab;
    backend.clearRequests();
    openTab();
    input()->setText(QStringLiteral("x"));
    click(tab, QStringLiteral("messengerSend"));
    ASSERT_TRUE(backend.waitForRequests(3));
    EXPECT_EQ(backend.requests()[2].body, R"({"receiver_id":"c-7","body":"x"})");
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
}

// With an empty contact list neither Enter nor the button sends. The only request is the contacts
// load, and the text stays in the input.
TEST_F(MessengerTest, NothingIsSentWithoutAContact) {
    backend.onJson("GET", "/chat/contacts", 200, R"({"data":[]})");
    openTab();
    EXPECT_TRUE(tab->selectedContact().is_null());
    EXPECT_TRUE(w(QStringLiteral("messengerNoContact"))->isVisible());
    EXPECT_TRUE(w(QStringLiteral("messengerContactsEmpty"))->isVisible());
    input()->setText(QStringLiteral("hello"));
    QTest::keyClick(input(), Qt::Key_Return);
    w<QPushButton>(QStringLiteral("messengerSend"))->click();
    QTest::qWait(50);
    EXPECT_EQ(backend.requests().size(), 1u);
    EXPECT_EQ(input()->text(), QStringLiteral("hello"));
}

// Each failing reply is tried twice. First, the input is cleared at Enter and must get the
// original text back, blanks kept, with one red bar naming the error and no reload. Then, with the
// reply delayed 150 ms, text typed after Enter must survive when the failure lands. A 201 counts
// as a server error and a body cut short as no connection.
TEST_F(MessengerTest, AFailedSendGivesTheTextBackUnlessSomethingNewWasTyped) {
    using WriteAction::kindText;
    struct Case {
        const char* name;
        HttpResponse reply;
        bool down;
        QString bar; // said in red
    } cases[] = {
        {"refused", HttpResponse{422, "application/json", R"({"status":"error","message":"no"})"}, false, "no"},
        {"server error", HttpResponse{500, "text/html", "<h1>500</h1>"}, false, kindText(Api::ErrorKind::Server)},
        {"created, not 200", HttpResponse{201, "application/json", R"({"status":"success"})"}, false,
         kindText(Api::ErrorKind::Server)},
        {"no connection", HttpResponse{}, true, kindText(Api::ErrorKind::NoConnection)},
        {"200 cut off after its head", cutOff(HttpResponse::json(200, R"({"status":"success"})")), false,
         kindText(Api::ErrorKind::NoConnection)},
        {"200 with a short body", cutOff(HttpResponse::json(200, R"({"status":"success"})"), 4, false), false,
         kindText(Api::ErrorKind::NoConnection)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBar::resetForTests();
        backend.on("POST", "/chat/send", c.reply);
        openTab();
        // serverDown is applied after the tab has loaded, so only the send fails to connect.
        // backend.install is called after each failure is checked.
        if (c.down)
            serverDown();
        input()->setText(QStringLiteral(" رسالة مهمة "));
        QTest::keyClick(input(), Qt::Key_Return);
        EXPECT_TRUE(input()->text().isEmpty());
        WAIT_EQ(input()->text(), QStringLiteral(" رسالة مهمة "));
        backend.install();
        EXPECT_EQ(backend.count("GET", "/chat/messages"), 1) << "nothing reloaded";
        EXPECT_EQ(shownBars(), (QList<ShownBar>{{c.bar, Ui::Tone::Danger}}));
        MessageBar::resetForTests();

        // What the user typed meanwhile stays.
        HttpResponse late = c.reply;
        late.delayMs = 150;
        backend.on("POST", "/chat/send", late);
        if (c.down)
            serverDown();
        input()->setText(QStringLiteral("الأولى"));
        QTest::keyClick(input(), Qt::Key_Return);
        input()->setText(QStringLiteral("الثانية"));
        // The connection failure comes quickly, so 100 ms is enough; the other replies are waited
        // on past their 150 ms delay.
        QTest::qWait(c.down ? 100 : 400);
        EXPECT_EQ(input()->text(), QStringLiteral("الثانية"));
        backend.install();
        delete tab;
        backend.clearRequests();
    }
}

// Contact 8's reply of five messages is delayed 400 ms, while contact 10's reply of two comes at
// once. After 600 ms the late reply must not have replaced the two messages shown. The once
// replies are served in request order.
TEST_F(MessengerTest, TheNewestConversationLoadWinsWhenContactsAreSwitchedQuickly) {
    openTab();
    backend.once("GET", "/chat/messages", HttpResponse{200, "application/json", conversation(5, "قديمة"), 400});
    backend.once("GET", "/chat/messages", HttpResponse{200, "application/json", conversation(2, "Rana"), 0});
    clickContact(8);
    clickContact(10);
    ASSERT_TRUE(backend.waitForRequests(4));
    EXPECT_EQ(backend.requests()[2].target, "/api/chat/messages?contact_id=8");
    EXPECT_EQ(backend.requests()[3].target, "/api/chat/messages?contact_id=10");
    waitForMessages(2);
    QTest::qWait(600); // the earlier contact's late reply arrives and is dropped
    EXPECT_EQ(tab->messages().size(), 2u);
    EXPECT_EQ(jsonAt(tab->selectedContact(), "id"), Json(10));
    EXPECT_EQ(textOf(w(QStringLiteral("messengerMessage_0")), "messageBody"), QStringLiteral("Rana 0"));

    // The busy state lasts until the newest load ends, whatever order the replies come in.
    backend.once("GET", "/chat/messages", HttpResponse{200, "application/json", conversation(1), 0});
    backend.once("GET", "/chat/messages", HttpResponse{200, "application/json", conversation(4, "Newest"), 300});
    clickContact(7);
    clickContact(8);
    QTest::qWait(150);
    EXPECT_TRUE(tab->isLoadingMessages());
    EXPECT_TRUE(w(QStringLiteral("messengerMessagesBusy"))->isVisible());
    waitForMessages(4);
    EXPECT_EQ(textOf(w(QStringLiteral("messengerMessage_0")), "messageBody"), QStringLiteral("Newest 0"));

    // A failed load for another contact never leaves the earlier contact's conversation under its name.
    backend.once("GET", "/chat/messages", HttpResponse{500, "text/html", "<h1>down</h1>"});
    clickContact(7);
    WAIT_TRUE(!tab->isLoadingMessages(), 5000);
    EXPECT_TRUE(tab->messages().empty());
    EXPECT_EQ(textOf(tab, "messengerMessagesEmptyText"),
              QStringLiteral("لا توجد رسائل سابقة مع مازن الشامي. ابدأ المحادثة الآن!"));
}

// Every fault is tried first as a refresh of an open conversation, which must keep its three
// messages. It is then tried as the contacts reply, which must leave no selection and show both
// empty states. No case shows a message bar.
TEST_F(MessengerTest, FailedLoadsAreSilentAndKeepWhatWasShown) {
    struct Fault {
        const char* name;
        HttpResponse reply;
    } faults[] = {
        {"500 page", HttpResponse{500, "text/html", "<html><body>Internal Server Error</body></html>"}},
        {"empty body", HttpResponse{200, "application/json", ""}},
        {"truncated", HttpResponse{200, "application/json", R"({"data":[{"id":1,)"}},
        {"object for a list", HttpResponse{200, "application/json", R"({"data":{"id":1}})"}},
        {"a list for the reply", HttpResponse{200, "application/json", "[1,2]"}},
        {"text for a list", HttpResponse{200, "application/json", R"({"data":"none"})"}},
    };
    openTab();
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        backend.once("GET", "/chat/messages", f.reply);
        click(tab, QStringLiteral("messengerRefresh"));
        WAIT_TRUE(!tab->isLoadingMessages(), 5000);
        EXPECT_EQ(tab->messages().size(), 3u);
        EXPECT_EQ(messageList()->count(), 3);
        EXPECT_TRUE(messageList()->isVisible());
    }
    // A missing or null list is an empty conversation.
    backend.once("GET", "/chat/messages", HttpResponse{200, "application/json", R"({"data":null})"});
    // Unlike the faults, a null data value is accepted and empties the conversation.
    click(tab, QStringLiteral("messengerRefresh"));
    waitForMessages(0);
    EXPECT_TRUE(w(QStringLiteral("messengerMessagesEmpty"))->isVisible());
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
    delete tab;

    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        backend.on("GET", "/chat/contacts", f.reply);
        openTab();
        EXPECT_TRUE(tab->selectedContact().is_null());
        EXPECT_TRUE(w(QStringLiteral("messengerContactsEmpty"))->isVisible());
        EXPECT_TRUE(w(QStringLiteral("messengerNoContact"))->isVisible());
        EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
        delete tab;
    }
}

// Contact 3 has only an id. Its name reads empty in the header but as null where it is composed
// into the details, placeholder and empty-state texts, and its avatar falls back to U. A numeric
// body shows as text, a non-boolean is_sender puts the bubble on the contact's side, and a null
// body shows empty.
TEST_F(MessengerTest, MissingValuesReadNullInComposedTextsAndWrongShapesDoNoHarm) {
    backend.onJson("GET", "/chat/contacts", 200, R"({"data":[{"id":3}]})");
    backend.onJson("GET", "/chat/messages", 200,
                   R"({"data":[{"body":null},{"body":12,"formatted_time":["x"],"is_sender":"true"},{}]})");
    openTab();
    EXPECT_EQ(textOf(tab, "messengerHeaderName"), QString());
    EXPECT_EQ(textOf(tab, "messengerHeaderDetails"), QStringLiteral("null • null"));
    EXPECT_EQ(input()->placeholderText(), QStringLiteral("اكتب رسالتك لـ null..."));
    EXPECT_EQ(w<Ui::Avatar>(QStringLiteral("messengerHeaderAvatar"))->letter(), QStringLiteral("U"));
    auto* second = w<Ui::BubbleRow>(QStringLiteral("messengerMessage_1"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(textOf(second, "messageBody"), QStringLiteral("12"));
    EXPECT_EQ(second->side(), Qt::AlignRight) << "anything but true is the contact's";
    EXPECT_EQ(textOf(w(QStringLiteral("messengerMessage_0")), "messageBody"), QString());

    backend.onJson("GET", "/chat/messages", 200, R"({"data":[]})");
    click(tab, QStringLiteral("messengerRefresh"));
    waitForMessages(0);
    EXPECT_EQ(textOf(tab, "messengerMessagesEmptyText"),
              QStringLiteral("لا توجد رسائل سابقة مع null. ابدأ المحادثة الآن!"));
}

TEST_F(MessengerTest, TheShellBuildsTheMessengerFromItsRegistry) {
    ShellModule::registerScreens();
    ASSERT_TRUE(ScreenFactory::hasScreen(QStringLiteral("messenger")));
    // The built widget is owned by the unique_ptr and deleted at the end of the test.
    std::unique_ptr<QWidget> screen(ScreenFactory::buildRegistered(QStringLiteral("messenger"), host.get()));
    EXPECT_NE(qobject_cast<MessengerChatTab*>(screen.get()), nullptr);
}

} // namespace

namespace {

// Forty contacts: more than the panel shows at once.
QByteArray manyContacts(int n) {
    Json data = Json::array();
    // Ids run from 1 to n, the order the Tab walk expects.
    for (int i = 1; i <= n; ++i)
        data.push_back(Json{{"id", i}, {"name", ss(QStringLiteral("جهة %1").arg(i))}, {"role_label", "موظف"}});
    return QByteArray::fromStdString(Json{{"data", data}}.dump());
}

// Adds a side bar button on the host that counts its presses, and forty contacts so the list
// scrolls.
class MessengerKeyboardTest : public MessengerTest {
protected:
    void SetUp() override {
        MessengerTest::SetUp();
        // Runs after MessengerTest::SetUp, so the contacts reply below replaces the four-contact
        // default.
        sidebar = KeyboardUse::addSidebar(host.get());
        QObject::connect(sidebar, &QPushButton::clicked, [this] { ++sidebarPresses; });
        backend.onJson("GET", "/chat/contacts", 200, manyContacts(40));
    }

    QPushButton* sidebar = nullptr;
    int sidebarPresses = 0;
};

} // namespace

// PageDown over a focused contact scrolls the list and leaves the keyboard on that contact (never in
// the side bar, where the next Space would leave the messenger and its typed draft); Space then opens
// that contact's conversation, and Down goes on to the next contact, brought into view.
TEST_F(MessengerKeyboardTest, PageDownOverAFocusedContactKeepsTheKeyboardOnIt) {
    // A draft is typed first so that leaving the messenger would show as a lost draft. Focus is
    // then placed on contact 3 as Tab would place it.
    openTab();
    input()->setText(QStringLiteral("مسودة لم تُرسل"));
    QWidget* third = w(QStringLiteral("messengerContact_3"));
    ASSERT_NE(third, nullptr);
    KeyboardUse::focusAsByTab(third);
    for (int i = 0; i < 3; ++i)
        KeyboardUse::press(Qt::Key_PageDown);
    EXPECT_GT(contactList()->verticalScrollBar()->value(), 0) << "the list scrolled";
    EXPECT_EQ(KeyboardUse::focusName(), "messengerContact_3");
    KeyboardUse::press(Qt::Key_Space);
    // Space must act on contact 3, not on the side bar button.
    EXPECT_EQ(sidebarPresses, 0);
    WAIT_TRUE(jsonAt(tab->selectedContact(), "id") == Json(3), 5000);
    EXPECT_TRUE(tab->isVisible());
    EXPECT_EQ(input()->text(), QStringLiteral("مسودة لم تُرسل"));
    EXPECT_EQ(KeyboardUse::focusName(), "messengerContact_3") << "the redrawn selection keeps its line";
    KeyboardUse::press(Qt::Key_Down);
    EXPECT_EQ(KeyboardUse::focusName(), "messengerContact_4");
    EXPECT_FALSE(w(QStringLiteral("messengerContact_4"))->visibleRegion().isEmpty());
}

// Tab visits the contacts panel before the conversation: the search, the list, every contact to the
// last (each scrolled into view), then the conversation's controls.
TEST_F(MessengerKeyboardTest, TabWalksEveryContactBeforeTheConversation) {
    // Starts from the search field. The 45 presses reach the list, its 40 contacts, then the four
    // conversation controls. Each focused widget must have some visible area, which requires the
    // list to scroll each contact into view.
    openTab();
    KeyboardUse::focusAsByTab(w(QStringLiteral("messengerSearch")));
    QStringList reached;
    for (int i = 0; i < 45; ++i) {
        KeyboardUse::press(Qt::Key_Tab);
        reached << KeyboardUse::focusName();
        QWidget* now = QApplication::focusWidget();
        EXPECT_TRUE(now && !now->visibleRegion().isEmpty()) << reached.back().toStdString() << " out of view";
    }
    QStringList expected{QStringLiteral("messengerContacts")};
    for (int id = 1; id <= 40; ++id)
        expected << QStringLiteral("messengerContact_%1").arg(id);
    expected << QStringLiteral("messengerRefresh") << QStringLiteral("messengerMessages")
             << QStringLiteral("messengerInput") << QStringLiteral("messengerSend");
    EXPECT_EQ(reached, expected);
}
