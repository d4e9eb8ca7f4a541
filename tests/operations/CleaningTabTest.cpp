/*
 * Tests the cleaning tab, which lists rooms awaiting cleaning from GET /staff/cleaning and marks
 * one done with a bodiless POST to /staff/cleaning/{id}/complete. The Cleaning fixture logs in as
 * a cleaner and serves kQueue by default. It opens the tab by waiting for queueLoaded and finds
 * widgets by object names built from each item's id. The tests cover card text with its fallback
 * room type, the empty queue, each completion outcome (a green bar and a reload, or a red bar with
 * the card kept), view-only clicks by the owner, failed loads that keep the old queue, and a reply
 * that arrives after the tab is gone.
 */
#include "OperationsTabsFixture.h"

#include "operations/CleaningTab.h"
#include "ui/WriteAction.h"

#include <QLabel>
#include <QPushButton>

namespace {

// The queue item's "id" is the room's id; its room number is something else again.
const char* kQueue = R"({"data":[
 {"id":41,"room_number":"305","room_type":{"id":2,"name":"جناح ملكي"}},
 {"id":42,"room_number":112},
 {"id":43,"room_number":"208","room_type":{"id":3}},
 {"id":44,"room_number":"209","room_type":"Suite"}
]})";

class Cleaning : public OperationsTest {
protected:
    // Every test starts as a cleaner with kQueue served. A test may re-register the GET route
    // before open() to change the reply.
    void SetUp() override {
        OperationsTest::SetUp();
        AppState::currentUser = Json{{"role", "cleaner"}};
        backend.onJson("GET", "/staff/cleaning", 200, kQueue);
    }

    // Opens the tab, waits for its first queueLoaded, and keeps the tab in the field for the
    // helpers.
    CleaningTab* open() { return tab = openTab<CleaningTab>(&CleaningTab::queueLoaded); }

    QString text(const QString& name) { return child<QLabel>(tab, name)->text(); }

    // The spy is made before the click so that a quick changeEnded is not missed. That signal
    // marks the reply as fully handled.
    void completeAndWait(const QString& button) {
        QSignalSpy ended(tab, &CleaningTab::changeEnded);
        click(tab, button);
        ASSERT_TRUE(ended.wait(5000));
    }

    // Null until open() is called. The late-reply test deletes the tab and sets this back to null.
    CleaningTab* tab = nullptr;
};

TEST_F(Cleaning, ShowsOneCardPerRoomInTheOrderReceived) {
    open();
    // Opening sends exactly one request, the bodiless GET of the queue.
    ASSERT_EQ(backend.requests().size(), 1u);
    EXPECT_EQ(backend.last().method, "GET");
    EXPECT_EQ(backend.last().target, "/api/staff/cleaning");
    EXPECT_TRUE(backend.last().body.isEmpty());
    expectHeaders(backend.last(), false);

    // The card shows the room number, not the item's id.
    EXPECT_EQ(text("cleaningRoom_41"), "غرفة رقم 305");
    EXPECT_EQ(text("cleaningType_41"), "نوع الغرفة: جناح ملكي - الحالة: تحتاج تنظيف وتجهيز");
    EXPECT_EQ(text("cleaningRoom_42"), "غرفة رقم 112");
    // No type, a type without a name, or a type given as bare text: a standard room.
    for (const char* id : {"42", "43", "44"})
        EXPECT_EQ(text(QStringLiteral("cleaningType_") + id), "نوع الغرفة: قياسي - الحالة: تحتاج تنظيف وتجهيز") << id;
    auto* button = child<QPushButton>(tab, "cleaningComplete_41");
    EXPECT_EQ(button->text(), "تأكيد إتمام التنظيف والتعقيم");
    // Cards follow the order of the reply: card 41 sits above card 42.
    EXPECT_LT(child<QWidget>(tab, "cleaningCard_41")->y(), child<QWidget>(tab, "cleaningCard_42")->y());
    EXPECT_FALSE(child<QWidget>(tab, "cleaningEmpty")->isVisible());
    EXPECT_EQ(child<QScrollArea>(tab, "cleaningScroll")->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(Cleaning, AnEmptyQueueShowsTheHeadingAndTheAllCleanBox) {
    backend.onJson("GET", "/staff/cleaning", 200, R"({"data":[]})");
    open();
    EXPECT_TRUE(child<QLabel>(tab, "cleaningTitle")->isVisible());
    auto* empty = child<QLabel>(tab, "cleaningEmpty");
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), "جميع الغرف نظيفة ومعقمة وجاهزة لاستقبال النزلاء!");
    EXPECT_FALSE(child<QWidget>(tab, "cleaningScroll")->isVisible());
    EXPECT_EQ(tab->findChild<QWidget*>("cleaningCard_41"), nullptr);
}

TEST_F(Cleaning, CompletionPostsTheRoomsIdWithoutABodyAndReloadsOnlyOnSuccess) {
    using WriteAction::kindText;
    struct Case {
        const char* name;
        HttpResponse reply;
        ShownBar bar; // red: nothing reloaded, the card stays
    };
    // Short names for the two tones a completion can end in.
    constexpr Ui::Tone green = Ui::Tone::Success, red = Ui::Tone::Danger;
    // Only a 200 with a JSON body counts as done. A 201, an HTML page or an empty body is red even
    // when the status looks fine. A missing message, or one that is not text, falls back to the
    // fixed success text.
    const Case cases[] = {
        {"message", HttpResponse::json(200, R"({"message":"تمت المهمة"})"), {"تمت المهمة", green}},
        {"no message", HttpResponse::json(200, R"({"status":"success"})"), {"تم تأكيد التنظيف بنجاح.", green}},
        {"refused", HttpResponse::json(409, R"({"message":"الغرفة مشغولة"})"), {"الغرفة مشغولة", red}},
        {"refused without a message", HttpResponse::json(409, "{}"), {kindText(Api::ErrorKind::Server), red}},
        {"201", HttpResponse::json(201, R"({"message":"x"})"), {"x", red}},
        {"html page",
         HttpResponse{200, "text/html", "<html>ok</html>", 0, false},
         {kindText(Api::ErrorKind::Unreadable), red}},
        {"empty body",
         HttpResponse{200, "application/json", "", 0, false},
         {kindText(Api::ErrorKind::Unreadable), red}},
        // Done whatever the shape of its "message": the fixed text, and the queue reloads.
        {"done, message not a text",
         HttpResponse::json(200, R"({"message":{"ar":"x"}})"),
         {"تم تأكيد التنظيف بنجاح.", green}},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBar::resetForTests();
        // Each case registers a one-shot reply for the POST and clears the request log, so front()
        // below is that POST.
        backend.once("POST", "/staff/cleaning/41/complete", c.reply);
        backend.clearRequests();
        QSignalSpy loaded(tab, &CleaningTab::queueLoaded);
        completeAndWait("cleaningComplete_41");
        const HttpRequest r = backend.requests().front();
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.target, "/api/staff/cleaning/41/complete");
        EXPECT_TRUE(r.body.isEmpty());
        expectHeaders(r, false);
        // Red means no reload is sent and card 41 stays. Green means the reload sends exactly one
        // GET.
        if (c.bar.tone == red) {
            EXPECT_TRUE(sendsNothing());
            EXPECT_NE(tab->findChild<QWidget*>("cleaningCard_41"), nullptr);
        } else {
            ASSERT_TRUE(loaded.wait(5000));
            EXPECT_EQ(backend.count("GET", "/staff/cleaning"), 1);
        }
        // Each case shows exactly one bar, with the expected text and tone.
        EXPECT_EQ(shownBars(), QList<ShownBar>{c.bar});
    }
}

TEST_F(Cleaning, TheReloadAfterACompletionReplacesTheQueue) {
    open();
    backend.onJson("POST", "/staff/cleaning/42/complete", 200, R"({"message":"ok"})");
    // Registering the GET again replaces the queue reply, so the reload returns only room 41 and
    // card 42 must go.
    backend.onJson("GET", "/staff/cleaning", 200, R"({"data":[{"id":41,"room_number":"305"}]})");
    QSignalSpy loaded(tab, &CleaningTab::queueLoaded);
    click(tab, "cleaningComplete_42");
    ASSERT_TRUE(loaded.wait(5000));
    EXPECT_EQ(tab->findChild<QWidget*>("cleaningCard_42"), nullptr);
    EXPECT_NE(tab->findChild<QWidget*>("cleaningCard_41"), nullptr);
}

TEST_F(Cleaning, TheOwnerSeesEveryButtonEnabledAndPressingOneSendsNothing) {
    loginAsOwner();
    open();
    backend.clearRequests();
    for (const char* id : {"41", "42", "43", "44"}) {
        auto* b = child<QPushButton>(tab, QStringLiteral("cleaningComplete_") + id);
        // The owner sees every button visible and enabled, yet clicking one sends no request and
        // shows no bar.
        EXPECT_TRUE(b->isVisible() && b->isEnabled()) << id;
        b->click();
    }
    EXPECT_TRUE(sendsNothing());
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
}

TEST_F(Cleaning, AFailedLoadKeepsTheQueueAndClearsTheBusyState) {
    open();
    // Failures cover a server error page, a paged object where a list belongs, a string, truncated
    // JSON, and a bare array instead of an object.
    const HttpResponse failures[] = {
        HttpResponse{500, "text/html", "<h1>Server Error</h1>", 0, false},
        HttpResponse::json(200, R"({"data":{"data":[]}})"), // a page where a list belongs
        HttpResponse::json(200, R"({"data":"none"})"),
        HttpResponse{200, "application/json", "{\"data\":[{\"id\":1", 0, false},
        HttpResponse::json(200, "[]"),
    };
    for (const HttpResponse& failure : failures) {
        SCOPED_TRACE(failure.body.constData());
        backend.once("GET", "/staff/cleaning", failure);
        QSignalSpy loaded(tab, &CleaningTab::queueLoaded);
        click(tab, "cleaningRefresh");
        // The busy indicator shows as soon as the refresh starts and hides once the load ends,
        // even when the load fails.
        EXPECT_TRUE(child<QWidget>(tab, "cleaningBusy")->isVisible());
        ASSERT_TRUE(loaded.wait(5000));
        EXPECT_FALSE(child<QWidget>(tab, "cleaningBusy")->isVisible());
        // Card 44 comes from the first load. Its survival shows that the failed reply did not
        // clear the queue.
        EXPECT_NE(tab->findChild<QWidget*>("cleaningCard_44"), nullptr);
    }
    // A reply without "data" is an empty queue.
    backend.once("GET", "/staff/cleaning", HttpResponse::json(200, R"({"status":"success"})"));
    QSignalSpy loaded(tab, &CleaningTab::queueLoaded);
    click(tab, "cleaningRefresh");
    ASSERT_TRUE(loaded.wait(5000));
    EXPECT_TRUE(child<QWidget>(tab, "cleaningEmpty")->isVisible());
}

TEST_F(Cleaning, ACompletionAnsweredAfterTheTabClosedShowsNothing) {
    open();
    // The reply is held back by 300 ms, so the tab can be deleted while it is still pending.
    backend.once("POST", "/staff/cleaning/41/complete",
                 HttpResponse{200, "application/json", R"({"message":"late"})", 300, false});
    backend.clearRequests();
    click(tab, "cleaningComplete_41");
    ASSERT_TRUE(backend.waitForRequests(1));
    delete tab;
    tab = nullptr;
    // No second request, meaning no reload GET, appears within 600 ms, and no bar is shown for the
    // late reply.
    EXPECT_FALSE(backend.waitForRequests(2, 600));
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
}

} // namespace
