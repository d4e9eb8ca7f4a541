/*
 * Drives the main dashboard shell through ShellFixture: the busy state during the first overview
 * load, when content screens are kept or rebuilt, fallback navigation to hidden sections, sidebar
 * and top-bar text by role, refresh and the scanner hook, notification polling, logout, and Tab
 * order. Most tests log in, open the shell and wait for the first load to finish. They then click
 * buttons by object name and check the shown content, the labels and the requests the scripted
 * back-end recorded.
 */
#include "ShellFixture.h"
#include "ui/ModalLayer.h"

#include "core/Api.h"
#include "core/AppHooks.h"
#include "core/GlobalAppErrorView.h"
#include "core/TextForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

namespace {

// find returns null when no child has the name, so a missing widget fails the check rather than
// crashing.
bool shownTo(QWidget* w, QWidget* root) {
    return w && w->isVisibleTo(root);
}

} // namespace

// The 400 ms delay keeps the first overview load in flight while the test clicks, so it can check
// that the busy cover outlasts a change of selection.
TEST_F(ShellFixture, ContentIsBusyUntilTheFirstOverviewLoadEndsWhateverTheSelection) {
    HttpResponse slow = HttpResponse::json(200, R"({"data":{"rooms":{"available":7}}})");
    slow.delayMs = 400;
    m_backend->on("GET", "/staff/dashboard", slow);
    login(R"({"role":"reception","name":"Sara"})");
    auto* shell = openShell();

    auto* busy = find<QWidget>("contentBusy");
    EXPECT_TRUE(shownTo(busy, m_window.get()));
    EXPECT_EQ(shell->currentContent(), nullptr);
    EXPECT_TRUE(shell->isLoading());
    // The tab changes at once, yet no content is built while the load is still running.
    click("category_messenger");
    EXPECT_EQ(shell->currentTab(), "messenger");
    EXPECT_TRUE(shownTo(busy, m_window.get()));
    EXPECT_EQ(shell->currentContent(), nullptr);

    ASSERT_TRUE(waitFor([&] { return !shell->isLoading(); }));
    EXPECT_FALSE(shownTo(busy, m_window.get()));
    ASSERT_NE(shell->currentContent(), nullptr);
    EXPECT_EQ(shell->currentContent()->objectName(), "fake_messenger");
    // dashboardData holds the reply's "data" object, printed here in TextForm's compact form.
    EXPECT_EQ(TextForm::qOf(shell->dashboardData()), "{rooms: {available: 7}}");

    click("category_dashboard");
    ASSERT_NE(shell->currentContent(), nullptr);
    EXPECT_EQ(shell->currentContent()->objectName(), "overviewTab");
    EXPECT_EQ(find<QLabel>("figureValue_available")->text(), "7");
    // This reply carries no "total", and the subtitle shows 0 for it.
    EXPECT_EQ(find<QLabel>("figureSubtitle_available")->text(), "من إجمالي 0 غرفة");
}

TEST_F(ShellFixture, ContentScreenIsRebuiltOnlyWhenTheSelectionMoves) {
    login(R"({"role":"reception"})");
    auto* shell = openShell();
    ASSERT_TRUE(waitFor([&] { return !shell->isLoading(); }));

    click("category_reception");
    EXPECT_EQ(shell->selectedSubTab("reception"), "room_rack");
    auto* rack = qobject_cast<FakeContentScreen*>(shell->currentContent());
    ASSERT_NE(rack, nullptr);
    EXPECT_EQ(rack->key, "room_rack");
    // Marks this instance, so a rebuilt screen would show 0 instead of 12.
    rack->loadedRows = 12;

    // Redraws that keep the selection keep the screen: a poll, the refresh button, the same chip.
    m_backend->onJson("GET", "/staff/notifications", 200, R"({"unread_count":2,"data":[]})");
    // Waiting until loading ends lets the reload finish before the same-chip and same-category
    // clicks.
    click("refreshButton");
    ASSERT_TRUE(waitFor([&] { return !shell->isLoading(); }));
    click("subtab_room_rack");
    click("category_reception");
    // Same pointer, same 12 rows and one construction: none of the three redraws rebuilt the
    // screen.
    EXPECT_EQ(shell->currentContent(), rack);
    EXPECT_EQ(rack->loadedRows, 12);
    EXPECT_EQ(FakeContentScreen::built, 1);

    // bookings, away to finance... not shown for reception; away to the messenger and back.
    click("subtab_bookings");
    auto* bookings = qobject_cast<FakeContentScreen*>(shell->currentContent());
    ASSERT_NE(bookings, nullptr);
    EXPECT_EQ(bookings->key, "bookings");
    // The messenger screen is the third construction, and coming back builds bookings afresh as
    // the fourth. The sub-tab choice is kept for the category, but its screen is not.
    click("category_messenger");
    click("category_reception");
    auto* again = qobject_cast<FakeContentScreen*>(shell->currentContent());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->key, "bookings");
    EXPECT_EQ(again->loadedRows, 0);        // built afresh, so it loads again
    EXPECT_EQ(FakeContentScreen::built, 4); // rack, bookings, messenger, bookings
    EXPECT_TRUE(find<QAbstractButton>("subtab_bookings")->property("selected").toBool());

    // A sub-tab without a registered screen shows an empty area; one whose screen throws, the error card.
    click("subtab_guests");
    ASSERT_NE(shell->currentContent(), nullptr);
    // With no registered builder, the area is named "emptyContent_" plus the sub-tab id.
    EXPECT_EQ(shell->currentContent()->objectName(), "emptyContent_guests");
    click("subtab_rooms");
    auto* error = qobject_cast<GlobalAppErrorView*>(shell->currentContent());
    ASSERT_NE(error, nullptr);
    // The error view carries the text of the exception thrown by the "rooms" builder from SetUp.
    EXPECT_TRUE(error->details().exception.contains("rooms screen failed to build"));
    click("subtab_room_types"); // the rest of the shell keeps working
    EXPECT_EQ(shell->selectedSubTab("reception"), "room_types");
}

TEST_F(ShellFixture, SwitchingToAnUnseenSectionFallsBackToTheDashboardAndKeepsTheStoredSubTab) {
    login(R"({"role":"reception"})");
    auto* shell = openShell();
    ASSERT_TRUE(waitFor([&] { return !shell->isLoading(); }));

    // "invoices" belongs to finance, a category reception does not see.
    shell->_switchToTarget("invoices");
    EXPECT_EQ(shell->currentTab(), "dashboard");
    // The sub-tab is still stored for the hidden category, even though the shell shows the
    // dashboard.
    EXPECT_EQ(shell->selectedSubTab("finance"), "invoices");
    EXPECT_FALSE(find<QWidget>("category_finance")->isVisibleTo(m_window.get()));
    EXPECT_EQ(shell->currentContent()->objectName(), "overviewTab");

    shell->_switchToTarget("maintenance"); // shown category, sub-tab not shown: its first shown one
    EXPECT_EQ(shell->currentTab(), "operations");
    EXPECT_EQ(shell->selectedSubTab("operations"), "cleaning");
    EXPECT_FALSE(find<QWidget>("subtab_maintenance")->isVisibleTo(m_window.get()));
    EXPECT_TRUE(find<QWidget>("subtab_complaints")->isVisibleTo(m_window.get()));
    EXPECT_EQ(find<QLabel>("categoryBadge_operations")->text(), "2");

    // The second argument picks the sub-tab within the category.
    shell->_navigateToSection("reception", QStringLiteral("bookings"));
    EXPECT_EQ(shell->currentTab(), "reception");
    EXPECT_EQ(shell->currentContent()->objectName(), "fake_bookings");
    shell->_navigateToSection("messenger");
    EXPECT_EQ(shell->currentTab(), "messenger");
    // The messenger is shown without a sub-tab strip.
    EXPECT_FALSE(find<QWidget>("subTabStrip")->isVisibleTo(m_window.get()));
    // An unknown target also lands on the dashboard.
    shell->_switchToTarget("no-such-section");
    EXPECT_EQ(shell->currentTab(), "dashboard");
}

TEST_F(ShellFixture, SidebarAndTopBarShowTheUserAndTheOwnerMode) {
    // As owner, all six categories show. The avatar is the first letter of the user's "name"
    // field.
    login(R"({"role":"hotel_owner","name":"Ahmad","hotel_name":"فندق النخيل"})");
    openShell();
    EXPECT_EQ(find<QLabel>("sidebarHotelName")->text(), "فندق النخيل");
    EXPECT_EQ(find<QLabel>("sidebarSubtitle")->text(), "👑 مالك الفندق (معاينة فقط)");
    EXPECT_EQ(find<QLabel>("sidebarAvatar")->text(), "A");
    EXPECT_EQ(find<QLabel>("sidebarUserRole")->text(), "الدور: hotel_owner");
    EXPECT_TRUE(find<QWidget>("ownerBadge")->isVisibleTo(m_window.get()));
    EXPECT_EQ(find<QLabel>("ownerBadge")->text(),
              "👁️ وضع مالك الفندق: مخصص للاطلاع فقط");
    for (const char* id : {"dashboard", "reception", "finance", "operations", "settings", "messenger"})
        EXPECT_TRUE(find<QWidget>(QStringLiteral("category_") + id)->isVisibleTo(m_window.get())) << id;
    EXPECT_EQ(find<QLabel>("topBarTitle")->text(), "لوحة المؤشرات");
    EXPECT_EQ(find<QAbstractButton>("logoutButton")->accessibleName(), "تسجيل الخروج");
}

TEST_F(ShellFixture, SidebarFallsBackWithoutHotelNameOrName) {
    // With no hotel_name and no name, the sidebar shows its fallback title and subtitle, the
    // avatar "U" and an empty name.
    login(R"({"role":"cleaner"})");
    openShell();
    EXPECT_EQ(find<QLabel>("sidebarHotelName")->text(), "نظام الفندق");
    EXPECT_EQ(find<QLabel>("sidebarSubtitle")->text(), "محطة العمل والتشغيل");
    EXPECT_EQ(find<QLabel>("sidebarAvatar")->text(), "U");
    EXPECT_EQ(find<QLabel>("sidebarUserName")->text(), "");
    EXPECT_FALSE(find<QWidget>("ownerBadge")->isVisibleTo(m_window.get()));
}

TEST_F(ShellFixture, RefreshReloadsOnlyTheOverviewDataAndScannerUsesItsHook) {
    login(R"({"role":"reception"})");
    auto* shell = openShell();
    ASSERT_TRUE(waitFor([&] { return !shell->isLoading(); }));
    // Exactly one dashboard request comes from the first load. It carries the token that login
    // set, as a bearer header, and has an empty body.
    EXPECT_EQ(m_backend->count("GET", "/staff/dashboard"), 1);
    const HttpRequest first = m_backend->requestsTo("GET", "/staff/dashboard").front();
    EXPECT_EQ(first.header("Authorization"), "Bearer token-1");
    EXPECT_EQ(first.body, "");

    click("category_reception");
    QWidget* rack = shell->currentContent();
    // A failed reload keeps the data; a reload without "data" clears it.
    m_backend->onJson("GET", "/staff/dashboard", 500, "<html>oops</html>");
    click("refreshButton");
    // Waiting on the request count as well keeps the check from passing on the idle state from
    // before the click.
    ASSERT_TRUE(waitFor([&] { return m_backend->count("GET", "/staff/dashboard") == 2 && !shell->isLoading(); }));
    EXPECT_EQ(shell->currentContent(), rack);
    // After the failed reload, the earlier data is still an object.
    EXPECT_TRUE(shell->dashboardData().is_object());
    m_backend->onJson("GET", "/staff/dashboard", 200, R"({"status":"success"})");
    click("refreshButton");
    ASSERT_TRUE(waitFor([&] { return m_backend->count("GET", "/staff/dashboard") == 3 && !shell->isLoading(); }));
    // A successful reply without "data" leaves null, and the dashboard tab then shows its empty
    // view.
    EXPECT_TRUE(shell->dashboardData().is_null());
    // Neither reload rebuilt the reception screen.
    EXPECT_EQ(shell->currentContent(), rack);
    click("category_dashboard");
    EXPECT_TRUE(find<QWidget>("overviewEmpty")->isVisibleTo(m_window.get()));

    QWidget* scannerParent = nullptr;
    // openScannerLookup is null here, so the click must do nothing, not crash.
    click("scannerButton"); // no hook yet: nothing happens
    AppHooks::openScannerLookup = [&](QWidget* parent) { scannerParent = parent; };
    click("scannerButton");
    // The hook gets the shell as its parent, and the shell opens no dialog of its own.
    EXPECT_EQ(scannerParent, shell);
    EXPECT_EQ(ModalLayer::activeDialog(), nullptr);
}

TEST_F(ShellFixture, TheNotificationsPollRunsEveryFifteenSecondsUnlessATestSaysOtherwise) {
    login(R"({"role":"reception"})");
    auto* shell = openShell(); // no interval of a test's own
    // The first poll runs as soon as the shell opens.
    ASSERT_TRUE(waitFor([&] { return m_backend->count("GET", "/staff/notifications") == 1; }));
    ASSERT_TRUE(shell->isPolling());
    QList<int> repeating;
    // Progress rings run repeating frame timers too, so the test looks for 15000 among all active
    // repeating timers instead of expecting only one.
    for (QTimer* t : shell->findChildren<QTimer*>())
        if (t->isActive() && !t->isSingleShot())
            repeating << t->interval();
    EXPECT_TRUE(repeating.contains(15000)) << "the busy rings' frames aside";
    // 200 ms is far below 15 s, so a second poll here would mean a wrong interval.
    QTest::qWait(200);
    EXPECT_EQ(m_backend->count("GET", "/staff/notifications"), 1) << "only the first poll so far";
}

TEST_F(ShellFixture, SidebarLogoutCallsBackAtOnceAndSendsNothingMore) {
    // 60 ms lets the poll repeat within the wait: at least two notification requests.
    MainDashboardScreen::setPollIntervalForTests(60);
    login(R"({"role":"reception"})");
    auto* shell = openShell();
    ASSERT_TRUE(waitFor([&] { return m_backend->count("GET", "/staff/notifications") >= 2; }));
    EXPECT_TRUE(shell->isPolling());

    click("logoutButton");
    // The callback runs once, during the click itself.
    EXPECT_EQ(m_logouts, 1);
    EXPECT_FALSE(shell->isPolling());
    // What the back-end sees later can only be what was already on its way at logout.
    const size_t sent = m_backend->requests().size();
    // Requests already in flight at logout may still arrive, so the bound is the count at logout
    // plus those open; with 5 sent and 1 open, at most 6.
    const int open = Api::inFlightCount();
    ASSERT_TRUE(waitFor([] { return Api::inFlightCount() == 0; }));
    // 240 ms is four poll intervals; a poll still running would add requests.
    QTest::qWait(4 * 60); // several poll intervals
    EXPECT_EQ(Api::inFlightCount(), 0);
    EXPECT_LE(m_backend->requests().size(), sent + size_t(open));
    // Every request is a GET, so logout sent no request of its own.
    for (const auto& r : m_backend->requests())
        EXPECT_EQ(r.method, "GET");
}

TEST_F(ShellFixture, TabReachesTheSidebarsLogoutButton) {
    login(R"({"role":"reception"})");
    openShell();
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    find<QWidget>("category_dashboard")->setFocus(Qt::TabFocusReason);
    QStringList reached;
    // Up to 80 Tab presses, stopping once the logout button has focus. Each focused name, or
    // "(none)", is recorded and printed if the test fails.
    for (int i = 0; i < 80 && !reached.contains("logoutButton"); ++i) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, Qt::Key_Tab);
        // Processing events lets the focus move take effect before the focused widget is read.
        QApplication::processEvents();
        reached << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "(none)");
    }
    EXPECT_TRUE(reached.contains("logoutButton")) << reached.join(' ').toStdString();
}
