/*
 * Tests the notifications centre dialog in two layers. First come its static rules: the section a
 * clicked item opens, the category chips that keep an item, and how the unread counter is read
 * from a reply. Then the dialog runs end to end against a scripted backend. CentreTest::open
 * registers the list reply, builds the dialog with a callback that records each navigation, counts
 * finished signals, opens it and waits for the load. Tests then click cards, chips and buttons,
 * and answer mark-read, read-all, broadcast and reload requests with success, refusal, delay,
 * cut-off or hanging replies. They check the requests sent, the counters, the widgets shown and
 * the message bars.
 */
#include "OverviewTestSupport.h"
#include "ui/ModalLayer.h"
#include "ui/WriteAction.h"

#include "shell/BroadcastNotificationDialog.h"
#include "shell/NotificationsCenterDialog.h"
#include "ui/Badges.h"

#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>

namespace {

// Five items, two read; "unread_count" says 3.
const char* const kFive = R"({"unread_count":3,"data":[
    {"id":1,"type":"booking_created","title":"حجز جديد","message":"الغرفة 103","icon":"🏨","link":"/bookings","is_read":false,"time_ago":"منذ ساعة"},
    {"id":2,"type":"check_out","title":"مغادرة","is_read":true,"created_at":"2026-12-16 10:31:00"},
    {"id":3,"type":"maintenance_ticket","title":"بلاغ صيانة","is_read":false},
    {"id":4,"type":"invoice_paid","is_read":true,"link":"/invoices"},
    {"id":5,"type":"broadcast","title":"اجتماع","message":"يوم الخميس"}]})";

// One call of the navigation callback: the section it was handed and the sub-tab, which every test
// here expects to be absent.
struct Navigation {
    QString section;
    std::optional<QString> subTab;
};

// Builds centres over the host window and inspects them purely through object names, so a renamed
// widget breaks these helpers rather than the dialog.
class CentreTest : public DialogTest {
protected:
    // The list reply is registered before the dialog exists because opening starts the load at
    // once. The wait is an EXPECT, so a load that never ends still returns the dialog and lets the
    // test report its own failures.
    NotificationsCenterDialog* open(const char* reply = kFive) {
        backend.onJson("GET", "/staff/notifications", 200, reply);
        centre = new NotificationsCenterDialog(
            [this](const QString& section, const std::optional<QString>& subTab) {
                // navigatedWhileOpen is overwritten on every call, so it describes only the latest
                // navigation. A false value means the dialog had already been hidden before it
                // handed over the section.
                navigations.push_back({section, subTab});
                navigatedWhileOpen = centre && centre->isVisible();
            },
            host.get());
        // Counting finished emissions shows both that a click closed the centre and that a later
        // reply or click did not close it a second time.
        QObject::connect(centre.data(), &QDialog::finished, [this] { ++finished; });
        centre->open();
        EXPECT_TRUE(waitUntil([&] { return !centre->isLoading(); }));
        return centre;
    }
    // Cards are named by the item's id. An item without an id gets "at" plus its index, as with
    // "at1" and "at0" below. The result is null when no card carries that name.
    QWidget* card(const char* id) const {
        return centre->findChild<QWidget*>(QStringLiteral("notificationCard_") + id);
    }
    // Only cards visible within the centre count, so a card that a filter leaves hidden is not
    // counted even though it still exists as a child.
    int cards() const {
        int n = 0;
        for (QWidget* w : centre->findChildren<QWidget*>())
            if (w->objectName().startsWith("notificationCard_") && w->isVisibleTo(centre))
                ++n;
        return n;
    }
    // One unread dot per unread card. For kFive this gives 3: items 1 and 3, and item 5, which has
    // no "is_read" and therefore counts as unread.
    int unreadCards() const {
        int n = 0;
        for (QWidget* w : centre->findChildren<QWidget*>("notificationUnreadDot"))
            if (w->isVisibleTo(centre))
                ++n;
        return n;
    }
    // The button is dereferenced without a check, so asking for a chip key that does not exist
    // crashes the test instead of failing an expectation.
    QString chip(const char* key) const {
        return centre->findChild<QAbstractButton*>(QStringLiteral("notificationsFilter_") + key)->text();
    }
    // False both when no such widget exists and when it exists but is hidden.
    bool shown(const char* name) const {
        auto* w = centre->findChild<QWidget*>(QString::fromLatin1(name));
        return w && w->isVisibleTo(centre);
    }

    // Becomes null once the dialog is deleted, which the navigation callback and the wait
    // conditions rely on when they read through it.
    QPointer<NotificationsCenterDialog> centre;
    std::vector<Navigation> navigations;
    bool navigatedWhileOpen = false;
    int finished = 0;
};

} // namespace

// Each case pairs an item with the section it should open, where an empty string means the click
// opens nothing. Type rules come before link rules. So {"type":"booking_x","link":"/cleaning"}
// gives bookings: the booking type matches before the cleaning link is ever tried.
TEST(NotificationRules, SectionOfAClick) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"type":"booking_created"})", "bookings"},
        {R"({"type":"new_booking"})", "bookings"},
        {R"({"type":"x_booking_y"})", "bookings"},
        {R"({"type":"check_in"})", "bookings"},
        {R"({"type":"check_out"})", "bookings"},
        {R"({"link":"/bookings"})", "bookings"},
        {R"({"type":"cleaning_required"})", "cleaning"},
        {R"({"type":"x","link":"/cleaning"})", "cleaning"},
        {R"({"type":"maintenance_ticket"})", "maintenance"},
        {R"({"link":"/maintenance"})", "maintenance"},
        {R"({"type":"invoice_paid"})", "invoices"},
        {R"({"link":"/invoices"})", "invoices"},
        {R"({"type":"complaint_new"})", "complaints"},
        {R"({"type":"broadcast","link":"/complaints"})", "complaints"},
        // The first matching rule wins: a booking type beats a cleaning link.
        {R"({"type":"booking_x","link":"/cleaning"})", "bookings"},
        {R"({"type":"clean_maint"})", "cleaning"},
        // Link tests are exact and case-sensitive; a further path segment opens nothing.
        {R"({"type":"broadcast","link":"/complaints/7"})", ""},
        {R"({"link":"/Bookings"})", ""},
        {R"({"type":"BOOKING"})", ""},
        {R"({"type":"check_in_late"})", ""},
        {R"({"type":"account_entry"})", ""}, // passes the finance filter, routes nowhere
        {R"({"type":"broadcast"})", ""},
        {R"({})", ""},
        {R"({"type":7,"link":null})", ""},
    };
    // The JSON is streamed into the failure message so the failing case can be told apart.
    for (const auto& [json, section] : cases)
        EXPECT_EQ(NotificationsCenterDialog::sectionFor(Json::parse(json)), QString::fromLatin1(section)) << json;
}

// The columns give the result of each chip key. "all" keeps everything. "unread" keeps an item
// unless "is_read" is exactly JSON true, so 1, "true" and null all stay unread. Category matches
// are case-sensitive substrings of the type: "bookingX" and "x_booking" count as bookings, "maint"
// counts as operations, and "Cleaning" matches no category.
TEST(NotificationRules, CategoryFilters) {
    struct Case {
        const char* json;
        bool all, unread, booking, operations, finance;
    };
    const Case cases[] = {
        {R"({"type":"check_in","is_read":true})", true, false, true, false, false},
        {R"({"type":"bookingX"})", true, true, true, false, false},
        {R"({"type":"x_booking"})", true, true, true, false, false},
        {R"({"type":"a_booking_b","is_read":1})", true, true, true, false, false},   // only true is read
        {R"({"type":"cleaning","is_read":"true"})", true, true, false, true, false}, // a text is not true
        {R"({"type":"maint"})", true, true, false, true, false},
        {R"({"type":"complaint_new","is_read":false})", true, true, false, true, false},
        {R"({"type":"invoice_paid","is_read":true})", true, false, false, false, true},
        {R"({"type":"account_entry"})", true, true, false, false, true},
        {R"({"type":"broadcast","is_read":null})", true, true, false, false, false},
        {R"({"type":"Cleaning"})", true, true, false, false, false}, // case-sensitive
        {R"({})", true, true, false, false, false},
    };
    for (const Case& c : cases) {
        const Json item = Json::parse(c.json);
        EXPECT_EQ(NotificationsCenterDialog::passesFilter(item, "all"), c.all) << c.json;
        EXPECT_EQ(NotificationsCenterDialog::passesFilter(item, "unread"), c.unread) << c.json;
        EXPECT_EQ(NotificationsCenterDialog::passesFilter(item, "booking"), c.booking) << c.json;
        EXPECT_EQ(NotificationsCenterDialog::passesFilter(item, "operations"), c.operations) << c.json;
        EXPECT_EQ(NotificationsCenterDialog::passesFilter(item, "finance"), c.finance) << c.json;
    }
    // The counter is truncated toward zero, so 4.9 gives 4 and -2.5 gives -2. A string, null or
    // missing counter gives 0, and 1e300 is clamped to the largest int.
    const std::pair<const char*, int> counts[] = {
        {R"({"unread_count":3})", 3},
        {R"({"unread_count":4.9})", 4},
        {R"({"unread_count":-2.5})", -2},
        {R"({"unread_count":"5"})", 0},
        {R"({"unread_count":null})", 0},
        {R"({})", 0},
        {R"({"unread_count":1e300})", 2147483647},
    };
    for (const auto& [json, n] : counts)
        EXPECT_EQ(NotificationsCenterDialog::unreadCountOf(Json::parse(json)), n) << json;
}

// One GET is sent, with the /api prefix on its target and an empty body. The chips, cards and dots
// all come from kFive's five items, three of them unread.
TEST_F(CentreTest, LoadShowsCountsCardsAndTheMarkAllButton) {
    open();
    const auto loads = backend.requestsTo("GET", "/staff/notifications");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].target, "/api/staff/notifications");
    EXPECT_EQ(loads[0].body, "");
    expectHeaders(loads[0], false);

    EXPECT_EQ(centre->unreadCount(), 3);
    EXPECT_TRUE(shown("notificationsUnreadBadge"));
    EXPECT_EQ(read(centre, "notificationsUnreadBadge"), "3 جديد");
    EXPECT_EQ(read(centre, "notificationsTitle"), "مركز الإشعارات والتنبيهات الفندقية");
    EXPECT_EQ(chip("all"), "الكل (5)");
    EXPECT_EQ(chip("unread"), "غير مقروءة (3)");
    EXPECT_EQ(chip("booking"), "🏨 الحجوزات");
    EXPECT_EQ(chip("operations"), "🛠️ النظافة والصيانة");
    EXPECT_EQ(chip("finance"), "💵 المالية");
    EXPECT_TRUE(centre->findChild<QAbstractButton*>("notificationsFilter_all")->isChecked());
    EXPECT_EQ(cards(), 5);
    EXPECT_EQ(unreadCards(), 3);
    EXPECT_TRUE(shown("notificationsMarkAll"));
    EXPECT_TRUE(shown("notificationsBroadcast"));
    EXPECT_EQ(centre->findChild<QAbstractButton*>("notificationsBroadcast")->accessibleName(), "إرسال إشعار للجميع");
    // The width is fixed; the height is only bounded, because it also depends on the window
    // beneath.
    EXPECT_EQ(centre->width(), 780);
    EXPECT_LE(centre->height(), 740);

    // The card of the first item: its icon, title, age, text and the hint of its link.
    QWidget* first = card("1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(read(first, "notificationIcon"), "🏨");
    EXPECT_EQ(read(first, "notificationTitle"), "حجز جديد");
    EXPECT_EQ(read(first, "notificationTime"), "منذ ساعة");
    EXPECT_EQ(read(first, "notificationMessage"), "الغرفة 103");
    EXPECT_EQ(read(first, "notificationLinkHint"), "انقر هنا للمعاينة والانتقال للقسم مباشرة ←");
    // Fallbacks: the age from "created_at", the bell, the title; no hint without a link.
    EXPECT_EQ(read(card("2"), "notificationTime"), "2026-12-16 10:31:00");
    EXPECT_EQ(card("2")->findChild<QWidget*>("notificationLinkHint"), nullptr);
    EXPECT_EQ(read(card("4"), "notificationTitle"), "إشعار فندقي");
    EXPECT_EQ(read(card("4"), "notificationIcon"), "🔔");
    EXPECT_EQ(card("3")->findChild<QWidget*>("notificationMessage"), nullptr);
}

// For each host size the centre's global rectangle must lie inside the host's. Its height follows
// min(740, window height − 40): 720 gives 680, 900 gives 740 and 600 gives 560.
TEST_F(CentreTest, StandsWithinTheWindowBeneath) {
    // 780 wide and at most 740 high; a 720 high main window (the start size) holds it whole.
    for (const QSize window : {QSize(1280, 720), QSize(1280, 900), QSize(1000, 600)}) {
        // Events are processed after the resize so the host's new size is in effect before the
        // centre is placed over it.
        host->resize(window);
        QApplication::processEvents();
        open();
        const QRect beneath(host->mapToGlobal(QPoint(0, 0)), host->size());
        const QRect shown(centre->mapToGlobal(QPoint(0, 0)), centre->size());
        EXPECT_TRUE(beneath.contains(shown)) << window.width() << "x" << window.height() << ": " << shown.x() << ","
                                             << shown.y() << " " << shown.width() << "x" << shown.height();
        EXPECT_EQ(centre->width(), 780);
        EXPECT_LE(centre->height(), 740);
        EXPECT_EQ(centre->height(), qMin(740, window.height() - 40));
        // The centre is rejected and events are run before the next pass replaces the pointer with
        // a new dialog.
        centre->reject();
        QApplication::processEvents();
    }
}

// Expected counts from kFive: unread keeps 3 (ids 1, 3, 5); booking keeps 2 (booking_created and
// check_out); operations keeps 1 (maintenance_ticket); finance keeps 1 (invoice_paid); all keeps
// 5.
TEST_F(CentreTest, FiltersRedrawWithoutARequest) {
    open();
    const struct {
        const char* key;
        int cards;
    } filters[] = {{"unread", 3}, {"booking", 2}, {"operations", 1}, {"finance", 1}, {"all", 5}};
    for (const auto& f : filters) {
        click(centre, QStringLiteral("notificationsFilter_") + f.key);
        EXPECT_EQ(centre->categoryFilter(), f.key);
        EXPECT_EQ(cards(), f.cards) << f.key;
        EXPECT_FALSE(shown("notificationsEmpty")) << f.key;
    }
    centre.clear();
    // The first centre is reached through the modal layer and deleted. A second one then opens
    // holding a single read broadcast, which the booking chip does not keep.
    delete ModalLayer::activeDialog();
    open(R"({"unread_count":0,"data":[{"id":9,"type":"broadcast","is_read":true}]})");
    click(centre, "notificationsFilter_booking");
    EXPECT_EQ(cards(), 0);
    EXPECT_TRUE(shown("notificationsEmpty"));
    EXPECT_EQ(read(centre, "notificationsEmptyText"), "لا توجد إشعارات مسجلة ضمن هذا التصنيف");
    // Over it a bell drawn in grey only, named for screen readers.
    auto* bell = centre->findChild<QLabel*>("notificationsEmptyTextIcon");
    ASSERT_NE(bell, nullptr);
    EXPECT_TRUE(bell->isVisibleTo(centre));
    EXPECT_TRUE(bell->text().isEmpty());
    EXPECT_EQ(bell->accessibleName(), "🔔");
    // Every pixel with any alpha counts as drawn, and a drawn pixel whose red, green and blue
    // differ counts as coloured. The bell must have more than 100 drawn pixels, none of them
    // coloured.
    const QImage picture = bell->pixmap().toImage();
    int drawn = 0, coloured = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (const QColor c = picture.pixelColor(x, y); c.alpha() > 0) {
                ++drawn;
                coloured += c.red() == c.green() && c.green() == c.blue() ? 0 : 1;
            }
    EXPECT_GT(drawn, 100) << "the bell is drawn";
    EXPECT_EQ(coloured, 0);
    // No unread: neither the badge nor the mark-all button.
    EXPECT_FALSE(shown("notificationsUnreadBadge"));
    EXPECT_FALSE(shown("notificationsMarkAll"));
    // Exactly one GET per open, so none of the chip clicks sent a request.
    EXPECT_EQ(backend.count("GET", "/staff/notifications"), 2);
}

// Item 3 is an unread maintenance_ticket. Clicking it posts its read and closes the centre as
// accepted before the section is handed over. It also updates the stored item in place and lowers
// the counter from 3 to 2.
TEST_F(CentreTest, ClickOnAnUnreadItemMarksItReadClosesAndOpensItsSection) {
    open();
    backend.on("POST", "/staff/notifications/3/read", HttpResponse::json(200, R"({"status":"success"})"));
    click(centre, "notificationCard_3");
    ASSERT_TRUE(waitUntil([&] { return finished == 1; }));
    const auto reads = backend.requestsTo("POST", "/staff/notifications/3/read");
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].target, "/api/staff/notifications/3/read");
    EXPECT_EQ(reads[0].body, "");
    expectHeaders(reads[0], false);
    ASSERT_EQ(navigations.size(), 1u);
    EXPECT_EQ(navigations[0].section, "maintenance");
    EXPECT_FALSE(navigations[0].subTab.has_value());
    EXPECT_FALSE(navigatedWhileOpen); // the centre has closed first
    EXPECT_EQ(centre->result(), QDialog::Accepted);
    EXPECT_EQ(centre->unreadCount(), 2);
    EXPECT_EQ(centre->notifications()[2]["is_read"], true);
}

// A filtered card opens its own item's section; a notice too long for a card shows its head.
TEST_F(CentreTest, AFilteredCardOpensItsItemAndALongNoticeShowsItsHead) {
    // The sentence is 40 characters, so 400 repeats make 16,000. The card shows the first 2000
    // characters followed by an ellipsis.
    const QString sentence = QStringLiteral("يرجى الالتزام بتعليمات السلامة الجديدة. ");
    const QString notice = sentence.repeated(400); // 16,000 characters
    Json reply = Json::parse(kFive);
    reply["data"][4]["message"] = notice.toStdString();
    const std::string body = reply.dump();
    open(body.c_str());
    const QString shownText = read(card("5"), "notificationMessage");
    EXPECT_EQ(shownText, notice.left(2000) + QStringLiteral("…"));
    EXPECT_EQ(centre->notifications()[4]["message"], notice.toStdString()) << "the item itself is whole";

    // With the finance chip only item 4's card stays visible. Clicking it must open that item's
    // own section, invoices from its link, rather than whatever sits at the card's visible
    // position. The item is already read, so no POST route is needed.
    click(centre, "notificationsFilter_finance");
    ASSERT_EQ(cards(), 1);
    click(centre, "notificationCard_4");
    ASSERT_TRUE(waitUntil([&] { return finished == 1; }));
    ASSERT_EQ(navigations.size(), 1u);
    EXPECT_EQ(navigations[0].section, NotificationsCenterDialog::sectionFor(reply["data"][3]));
    EXPECT_FALSE(navigations[0].section.isEmpty());
}

// Each pass reopens the same four items: id 2 read with a check_out type, one item without an id
// (card "at1"), id 4 read with an invoice link, and id 5 an unread broadcast. Only card 5 sends a
// POST. A broadcast type or a missing type routes nowhere, so those cards just close the centre.
TEST_F(CentreTest, ReadItemsAndItemsWithoutIdSendNothing) {
    const struct {
        const char* card;
        const char* section;
    } cases[] = {{"2", "bookings"}, {"at1", ""}, {"4", "invoices"}, {"5", ""}};
    for (const auto& c : cases) {
        navigations.clear();
        finished = 0;
        backend.clearRequests();
        // Item 5 is unread without "is_read" and has an id: it does send, answered here.
        backend.on("POST", "/staff/notifications/5/read", HttpResponse::json(204, ""));
        open(R"({"unread_count":1,"data":[{"id":2,"type":"check_out","is_read":true},{"type":"broadcast"},
                 {"id":4,"is_read":true,"link":"/invoices"},{"id":5,"type":"broadcast"}]})");
        click(centre, QStringLiteral("notificationCard_") + c.card);
        ASSERT_TRUE(waitUntil([&] { return finished == 1; })) << c.card;
        EXPECT_EQ(backend.count("POST", "/staff/notifications/5/read"), QString(c.card) == "5" ? 1 : 0) << c.card;
        for (const auto& r : backend.requests())
            EXPECT_TRUE(r.method == "GET" || QString(c.card) == "5") << c.card << " " << r.target.constData();
        if (*c.section) {
            ASSERT_EQ(navigations.size(), 1u) << c.card;
            EXPECT_EQ(navigations[0].section, c.section);
        } else {
            EXPECT_TRUE(navigations.empty()) << c.card; // the centre only closes
        }
        // Deleting the dialog nulls the pointer so the next pass starts from a fresh centre.
        delete centre.data();
    }
}

// Whatever the read reply, the centre closes and item 1's booking section still opens. Only a
// reply below 400 marks the item read and lowers the counter from 3 to 2. backend.once answers a
// single request only, so each pass sets its own reply.
TEST_F(CentreTest, AFailedMarkReadLeavesTheItemUnreadButTheClickGoesOn) {
    struct Case {
        HttpResponse reply;
        bool marked;
    };
    const Case cases[] = {
        {HttpResponse::json(500, "<html>oops</html>"), false},
        {HttpResponse::json(403, R"({"message":"no"})"), false},
        {HttpResponse::json(201, ""), true}, // no test: any completed reply below 400
    };
    for (const Case& c : cases) {
        navigations.clear();
        finished = 0;
        backend.once("POST", "/staff/notifications/1/read", c.reply);
        open();
        click(centre, "notificationCard_1");
        ASSERT_TRUE(waitUntil([&] { return finished == 1; })) << c.reply.status;
        EXPECT_EQ(centre->notifications()[0]["is_read"] == Json(true), c.marked) << c.reply.status;
        EXPECT_EQ(centre->unreadCount(), c.marked ? 2 : 3) << c.reply.status;
        ASSERT_EQ(navigations.size(), 1u) << c.reply.status;
        EXPECT_EQ(navigations[0].section, "bookings");
        delete centre.data();
    }
}

// The read reply is held for 300 ms. The second click, made while the first waits, sends nothing,
// and the centre stays open. Closing it rejects the dialog. Once the late reply has come back,
// waiting 500 ms past it, no section opens and the centre does not finish a second time.
TEST_F(CentreTest, ClosingWhileTheReadRequestIsOutOpensNothing) {
    HttpResponse slow = HttpResponse::json(200, "{}");
    slow.delayMs = 300;
    backend.on("POST", "/staff/notifications/3/read", slow);
    open();
    click(centre, "notificationCard_3");
    click(centre, "notificationCard_1"); // a further click while the first waits is ignored
    EXPECT_EQ(finished, 0);              // the centre stays open while the request takes
    click(centre, "notificationsClose");
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(centre->result(), QDialog::Rejected);
    ASSERT_TRUE(waitUntil([&] { return backend.count("POST", "/staff/notifications/3/read") == 1; }));
    QTest::qWait(500);
    EXPECT_TRUE(navigations.empty());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(backend.count("POST", "/staff/notifications/1/read"), 0);
}

// Both reads are delayed, but the second click is ignored, so only card 3's maintenance section
// arrives. The extra 400 ms wait outlasts the 200 ms delay, so a late second navigation would
// still be caught.
TEST_F(CentreTest, TwoClicksHandOneSection) {
    HttpResponse slow = HttpResponse::json(200, "{}");
    slow.delayMs = 200;
    backend.on("POST", "/staff/notifications/3/read", slow);
    backend.on("POST", "/staff/notifications/1/read", slow);
    open();
    click(centre, "notificationCard_3");
    click(centre, "notificationCard_1");
    ASSERT_TRUE(waitUntil([&] { return finished == 1; }));
    QTest::qWait(400);
    ASSERT_EQ(navigations.size(), 1u);
    EXPECT_EQ(navigations[0].section, "maintenance");
    EXPECT_EQ(finished, 1);
}

TEST_F(CentreTest, MarkAllRead) {
    open();
    // A refusal, or a 200 whose transfer fails (reset after its head, a body shorter than announced),
    // changes nothing and says so in red; the button is not disabled meanwhile.
    const std::pair<HttpResponse, QString> failures[] = {
        {HttpResponse::json(500, R"({"message":"x"})"), QStringLiteral("x")},
        {cutOff(HttpResponse::json(200, "{}")), WriteAction::kindText(Api::ErrorKind::NoConnection)},
        {cutOff(HttpResponse::json(200, R"({"status":"success"})"), 3, false),
         WriteAction::kindText(Api::ErrorKind::NoConnection)},
    };
    // sent counts the POSTs so far; each wait targets the nth one, because once-replies from
    // earlier passes have already been used up.
    size_t sent = 0;
    for (const auto& [failure, said] : failures) {
        SCOPED_TRACE(sent);
        // The bar log is cleared on each pass so the expectation sees only this failure's single
        // red bar: the server's message "x", or the no-connection text for a cut-off transfer.
        MessageBar::resetForTests();
        backend.once("POST", "/staff/notifications/read-all", failure);
        click(centre, "notificationsMarkAll");
        ++sent;
        ASSERT_TRUE(waitUntil([&] { return backend.count("POST", "/staff/notifications/read-all") == int(sent); }));
        ASSERT_TRUE(waitUntil([&] { return !MessageBar::shownTexts().isEmpty(); }));
        EXPECT_EQ(centre->unreadCount(), 3);
        EXPECT_EQ(unreadCards(), 3);
        EXPECT_EQ(shownBars(), (QList<ShownBar>{{said, Ui::Tone::Danger}}));
    }
    MessageBar::resetForTests();

    // Success is judged by status and a complete transfer, not by the body. A 200 whose body is
    // not JSON still marks all items read and drops the counter to 0.
    backend.on("POST", "/staff/notifications/read-all", HttpResponse::json(200, "not even json"));
    click(centre, "notificationsMarkAll");
    ASSERT_TRUE(waitUntil([&] { return centre->unreadCount() == 0; }));
    const auto posts = backend.requestsTo("POST", "/staff/notifications/read-all");
    // Three failed POSTs plus this one make four.
    ASSERT_EQ(posts.size(), sent + 1);
    EXPECT_EQ(posts.back().target, "/api/staff/notifications/read-all");
    EXPECT_EQ(posts.back().body, "");
    expectHeaders(posts.back(), false);
    for (const Json& item : centre->notifications())
        EXPECT_EQ(item["is_read"], true);
    EXPECT_EQ(unreadCards(), 0);
    // The cards all stay, now without dots, while the mark-all button and the badge disappear.
    EXPECT_EQ(cards(), 5);
    EXPECT_FALSE(shown("notificationsMarkAll"));
    EXPECT_FALSE(shown("notificationsUnreadBadge"));
    EXPECT_EQ(chip("unread"), "غير مقروءة (0)");
    EXPECT_EQ(MessageBar::shownTexts(), QStringList{"تم تحديد كافة الإشعارات كمقروءة."});
    // Seen: the bar stands in the centre, which covers the window's height.
    ASSERT_NE(MessageBar::visibleBar(), nullptr);
    EXPECT_EQ(MessageBar::visibleBar()->window(), centre.data());
    EXPECT_TRUE(MessageBar::visibleBar()->isVisible());
    EXPECT_EQ(finished, 0);                                     // the centre stays open
    EXPECT_EQ(backend.count("GET", "/staff/notifications"), 1); // no reload
}

TEST_F(CentreTest, OnlyASuccessfulBroadcastReloadsAndAFailedReloadKeepsTheList) {
    open();
    // Opens the broadcast dialog as a child of the centre, fills both fields and sends. It waits
    // until sending ends or the dialog is gone, rejects it if it remains, and then flushes
    // deferred deletes so the dialog must be destroyed. A fatal assertion here returns only from
    // the lambda.
    auto broadcast = [&](const HttpResponse& reply) {
        backend.once("POST", "/staff/notifications/broadcast", reply);
        click(centre, "notificationsBroadcast");
        QPointer<BroadcastNotificationDialog> dialog = centre->findChild<BroadcastNotificationDialog*>();
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>("broadcastTitleField")->setText("t");
        dialog->findChild<QPlainTextEdit*>("broadcastMessageField")->setPlainText("m");
        click(dialog, "broadcastSend");
        ASSERT_TRUE(waitUntil([&] { return !dialog || !dialog->isSending(); }));
        if (dialog)
            dialog->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(dialog, nullptr);
    };
    // A refused broadcast triggers no reload, so the GET count stays at the single one from open.
    broadcast(HttpResponse::json(403, R"({"message":"ممنوع"})"));
    EXPECT_EQ(backend.count("GET", "/staff/notifications"), 1);

    // The reload answers 500: the list and the counter stay.
    backend.once("GET", "/staff/notifications", HttpResponse::json(500, "<html/>"));
    broadcast(HttpResponse::json(200, R"({"status":"success"})"));
    ASSERT_TRUE(waitUntil([&] { return backend.count("GET", "/staff/notifications") == 2 && !centre->isLoading(); }));
    EXPECT_EQ(centre->notifications().size(), 5u);
    EXPECT_EQ(centre->unreadCount(), 3);
    EXPECT_EQ(cards(), 5);

    // A 200 whose "data" is not a list takes the count and keeps the list.
    backend.once("GET", "/staff/notifications", HttpResponse::json(200, R"({"unread_count":7,"data":{"a":1}})"));
    broadcast(HttpResponse::json(200, R"({"status":"success"})"));
    ASSERT_TRUE(waitUntil([&] { return backend.count("GET", "/staff/notifications") == 3 && !centre->isLoading(); }));
    EXPECT_EQ(centre->unreadCount(), 7);
    EXPECT_EQ(centre->notifications().size(), 5u);

    // A list that is missing counts as empty.
    backend.once("GET", "/staff/notifications", HttpResponse::json(200, R"({"unread_count":0})"));
    broadcast(HttpResponse::json(200, R"({"status":"success"})"));
    ASSERT_TRUE(waitUntil([&] { return backend.count("GET", "/staff/notifications") == 4 && !centre->isLoading(); }));
    EXPECT_TRUE(centre->notifications().empty());
    EXPECT_TRUE(shown("notificationsEmpty"));
}

// The load is held for 300 ms and the centre gets no callback. Right after open, only the busy
// ring is visible. Once loaded, the scroll area replaces it with its vertical bar always shown.
TEST_F(CentreTest, WhileLoadingOnlyTheBusyRingShows) {
    HttpResponse slow = HttpResponse::json(200, kFive);
    slow.delayMs = 300;
    backend.on("GET", "/staff/notifications", slow);
    centre = new NotificationsCenterDialog({}, host.get());
    centre->open();
    EXPECT_TRUE(centre->isLoading());
    EXPECT_TRUE(shown("notificationsBusy"));
    EXPECT_FALSE(shown("notificationsEmpty"));
    EXPECT_FALSE(shown("notificationsScroll"));
    ASSERT_TRUE(waitUntil([&] { return !centre->isLoading(); }));
    EXPECT_FALSE(shown("notificationsBusy"));
    EXPECT_TRUE(shown("notificationsScroll"));
    EXPECT_EQ(centre->findChild<QScrollArea*>("notificationsScroll")->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(CentreTest, TheOwnerSeesNoBroadcastButton) {
    // The current user is set before each open, and the previous centre is deleted first. The role
    // hotel_owner, or is_owner true on any other role, hides the broadcast button; a cleaner sees
    // it.
    AppState::currentUser = Json{{"role", "hotel_owner"}};
    open();
    EXPECT_FALSE(shown("notificationsBroadcast"));
    AppState::currentUser = Json{{"role", "reception"}, {"is_owner", true}};
    delete centre.data();
    open();
    EXPECT_FALSE(shown("notificationsBroadcast"));
    AppState::currentUser = Json{{"role", "cleaner"}};
    delete centre.data();
    open();
    EXPECT_TRUE(shown("notificationsBroadcast"));
}

TEST_F(CentreTest, EnglishPairs) {
    // Only the badge, subtitle, broadcast button and chips switch to English. The title keeps its
    // Arabic text, and the layout stays right to left.
    AppLocale::setLocale("en");
    open();
    EXPECT_EQ(read(centre, "notificationsUnreadBadge"), "3 new");
    EXPECT_EQ(read(centre, "notificationsSubtitle"),
              "Follow up on bookings, cleaning, maintenance, invoices, and notices");
    EXPECT_EQ(centre->findChild<QAbstractButton*>("notificationsBroadcast")->text(), "📢 Broadcast to All");
    EXPECT_EQ(chip("all"), "All (5)");
    EXPECT_EQ(chip("unread"), "Unread (3)");
    EXPECT_EQ(chip("booking"), "🏨 Bookings");
    EXPECT_EQ(chip("operations"), "🛠️ Operations");
    EXPECT_EQ(chip("finance"), "💵 Finance");
    // The rest stays Arabic, right to left.
    EXPECT_EQ(read(centre, "notificationsTitle"), "مركز الإشعارات والتنبيهات الفندقية");
    EXPECT_EQ(centre->layoutDirection(), Qt::RightToLeft);
}

TEST_F(CentreTest, BadRepliesLeaveAnEmptyCentreWithoutAMessage) {
    // Replies tried: an HTML 500, an empty body, truncated JSON, a top-level array, a data object
    // with a string count, and a 404 with an otherwise valid body. Each leaves no items, a zero
    // count and the empty state, and shows no message bar.
    const std::pair<int, const char*> replies[] = {
        {500, "<html><body>Internal Server Error</body></html>"},
        {200, ""},
        {200, R"({"unread_count":2,"data":[{"id":1)"},
        {200, R"([{"id":1}])"},
        {200, R"({"unread_count":"2","data":{"id":1}})"},
        {404, R"({"unread_count":2,"data":[{"id":1}]})"},
    };
    for (const auto& [status, body] : replies) {
        MessageBar::resetForTests();
        // The once-reply is registered before open's standing reply, and, as the comment at the
        // open call says, it is the one that answers this load.
        backend.once("GET", "/staff/notifications", HttpResponse::json(status, body));
        open(R"({"unread_count":9,"data":[{"id":3}]})"); // the standing answer comes after the once
        EXPECT_EQ(centre->notifications().size(), 0u) << body;
        EXPECT_EQ(centre->unreadCount(), 0) << body;
        EXPECT_TRUE(shown("notificationsEmpty")) << body;
        EXPECT_TRUE(MessageBar::shownTexts().isEmpty()) << body;
        delete centre.data();
    }
    // Items that are not objects still make cards that only close the centre.
    open(R"({"unread_count":1,"data":[1,"x",null,{"id":"7","title":5,"icon":["?"]}]})");
    EXPECT_EQ(cards(), 4);
    EXPECT_EQ(read(card("7"), "notificationTitle"), "5");
    click(centre, "notificationCard_at0");
    ASSERT_TRUE(waitUntil([&] { return finished == 1; }));
    EXPECT_TRUE(navigations.empty());

    // A load that never answers keeps the ring; closing drops the reply.
    HttpResponse hang = HttpResponse::json(200, kFive);
    hang.hang = true;
    backend.on("GET", "/staff/notifications", hang);
    centre = new NotificationsCenterDialog({}, host.get());
    centre->open();
    QTest::qWait(100);
    EXPECT_TRUE(shown("notificationsBusy"));
    centre->reject();
    delete centre.data();
    QTest::qWait(50);
}
