/*
 * Tests the shell's notifications against a scripted back-end: opening the centre from the chip or
 * from a bar's action, closing it three ways, following a card to its section, and the overview's
 * quick links switching tabs and sub-tabs. The tests rely on each close of the centre causing a
 * fresh GET of /staff/notifications, whose higher unread count raises a new-notification bar. They
 * also rely on a later onJson reply for a route answering in place of an earlier one.
 */
#include "ShellFixture.h"
#include "ui/ModalLayer.h"

#include "MessageBars.h"
#include "ui/MessageBar.h"
#include "shell/NotificationsCenterDialog.h"
#include "shell/OverviewTab.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTest>

namespace {

// Polls ModalLayer for up to 3 s until the active dialog is a centre that has finished loading. It
// returns the last centre seen, which may still be loading, or null if none appeared, so callers
// must check the result.
NotificationsCenterDialog* openCentre() {
    NotificationsCenterDialog* centre = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            centre = qobject_cast<NotificationsCenterDialog*>(ModalLayer::activeDialog());
            return centre && !centre->isLoading();
        },
        3000);
    return centre;
}

} // namespace

// The centre closes by its close icon, by Escape, or by a click on a card; each time the shell
// polls silently, so a rise shows its bar.
TEST_F(ShellFixture, EveryWayOfClosingTheCentrePollsSilently) {
    // %1 is filled for each step by QByteArray::replace: 0 for the shell's first load and 4 for
    // the poll after closing, so the count rises.
    const QByteArray list =
        R"({"unread_count":%1,"data":[{"id":1,"type":"broadcast","title":"اجتماع","message":"الخميس"}]})";
    enum Way { CloseIcon, Escape, Card };
    for (Way way : {CloseIcon, Escape, Card}) {
        // Each pass resets bars and recorded requests and logs in afresh, so the GET counts of 1,
        // 2 and 3 below are per pass.
        MessageBar::resetForTests();
        m_backend->clearRequests();
        m_backend->onJson("GET", "/staff/notifications", 200, QByteArray(list).replace("%1", "0"));
        m_backend->onJson("POST", "/staff/notifications/1/read", 200, "{}");
        login(R"({"role":"reception"})");
        auto* shell = openShell();
        ASSERT_TRUE(
            waitFor([&] { return !shell->isLoading() && m_backend->count("GET", "/staff/notifications") == 1; }));
        EXPECT_EQ(shell->unreadCount(), 0);

        click("notificationsChip");
        QPointer<NotificationsCenterDialog> centre = openCentre();
        ASSERT_NE(centre, nullptr) << way;
        EXPECT_EQ(m_backend->count("GET", "/staff/notifications"), 2); // the centre's own load
        // This reply is registered only after the centre has loaded, so the centre saw 0 and only
        // the shell's poll after closing sees 4.
        m_backend->onJson("GET", "/staff/notifications", 200, QByteArray(list).replace("%1", "4"));
        if (way == CloseIcon) {
            centre->findChild<QAbstractButton*>("notificationsClose")->click();
        } else if (way == Escape) {
            pressKeyIn(centre, Qt::Key_Escape);
        } else {
            centre->findChild<QAbstractButton*>("notificationCard_1")->click();
        }
        // A QPointer turns null once the dialog object is destroyed, so this waits for deletion,
        // not merely hiding.
        ASSERT_TRUE(waitFor([&] { return centre == nullptr; })) << way; // closed and released
        ASSERT_TRUE(waitFor([&] { return shell->unreadCount() == 4; })) << way;
        // The third GET is the poll caused by closing; any extra request would make the count
        // differ.
        EXPECT_EQ(m_backend->count("GET", "/staff/notifications"), 3) << way;
        // Silent: the rise from 0 shows the new-notification bar.
        EXPECT_EQ(shownBars(), (QList<ShownBar>{{"إشعار جديد: اجتماع - الخميس", Ui::Tone::Accent}}))
            << way << " (a blue bar)";
        EXPECT_EQ(shell->currentTab(), "dashboard") << way; // a broadcast opens no section
        // Each pass builds its own shell with openShell, so the previous one is deleted before the
        // loop repeats.
        delete shell;
    }
}

TEST_F(ShellFixture, TheBarsActionOpensTheCentreAndACardOpensItsSection) {
    // A 150 ms poll interval makes the unread reply arrive quickly. once() serves the empty list
    // to the first GET only, and the onJson reply with one unread answers later polls. The count
    // therefore rises from 0 to 1 and the bar appears.
    MainDashboardScreen::setPollIntervalForTests(150);
    m_backend->once("GET", "/staff/notifications", HttpResponse::json(200, R"({"unread_count":0,"data":[]})"));
    m_backend->onJson(
        "GET", "/staff/notifications", 200,
        R"({"unread_count":1,"data":[{"id":8,"type":"booking_created","title":"حجز","message":"103","link":"/bookings"}]})");
    m_backend->onJson("POST", "/staff/notifications/8/read", 200, "{}");
    login(R"({"role":"reception"})");
    auto* shell = openShell();
    ASSERT_TRUE(waitFor([&] { return MessageBar::visibleText() == "إشعار جديد: حجز - 103"; }));
    // Here the bar's action is what opens the centre; the chip is never clicked.
    MessageBar::triggerVisibleAction(); // "عرض"
    NotificationsCenterDialog* centre = openCentre();
    ASSERT_NE(centre, nullptr);
    // The card's link /bookings must lead to the reception tab's bookings sub-tab. The click also
    // posts a read for id 8 and closes the centre, which the last three checks confirm.
    centre->findChild<QAbstractButton*>("notificationCard_8")->click();
    ASSERT_TRUE(waitFor([&] { return shell->currentTab() == "reception"; }));
    EXPECT_EQ(shell->selectedSubTab("reception"), "bookings");
    EXPECT_EQ(shell->currentContent()->objectName(), "fake_bookings");
    EXPECT_EQ(m_backend->count("POST", "/staff/notifications/8/read"), 1);
    EXPECT_EQ(ModalLayer::activeDialog(), nullptr);
}

// An admin's shell opens on the overview tab. Each quick link switches the tab and sub-tab, and
// category_dashboard goes back to the overview before the next link is clicked.
TEST_F(ShellFixture, TheOverviewsLinksSwitchTheShell) {
    login(R"({"role":"admin"})");
    auto* shell = openShell();
    ASSERT_TRUE(waitFor([&] { return !shell->isLoading(); }));
    ASSERT_EQ(shell->currentContent()->objectName(), "overviewTab");
    EXPECT_EQ(find<QLabel>("figureValue_available")->text(), "4");
    click("overviewQuick_room_rack");
    EXPECT_EQ(shell->currentTab(), "reception");
    EXPECT_EQ(shell->currentContent()->objectName(), "fake_room_rack");
    // The page left behind goes once its click has been handled.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    click("category_dashboard");
    click("overviewQuick_bookings");
    EXPECT_EQ(shell->selectedSubTab("reception"), "bookings");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    click("category_dashboard");
    click("overviewDeletionLogs");
    EXPECT_EQ(shell->currentTab(), "settings");
    EXPECT_EQ(shell->selectedSubTab("settings"), "deletion_logs");
}
