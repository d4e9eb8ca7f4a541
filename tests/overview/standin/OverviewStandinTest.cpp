// The overview, the notifications centre and the broadcast against the running stand-in: an admin
// reads the dashboard, marks notifications read one by one and all at once, follows one to its
// section, and sends a notice that a reception account then finds in its own centre.
#include "StandinProcess.h"
#include "StandinScreenFixture.h"

#include "core/Api.h"
#include "core/AppState.h"
#include "ui/MessageBar.h"
#include "shell/BroadcastNotificationDialog.h"
#include "shell/NotificationsCenterDialog.h"
#include "shell/OverviewTab.h"
#include "ui/Bidi.h"
#include "ui/RowTable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

class OverviewStandin : public StandinScreenTest {
protected:
    void SetUp() override {
        StandinScreenTest::SetUp();
        m_host->setLayoutDirection(Qt::RightToLeft);
        m_host->resize(1300, 2400);
    }

    // The notifications as the back-end has them now.
    Json notificationsNow() {
        // Sends its own GET through Api and spins until the callback runs, so it reads the
        // back-end's state apart from any open centre. On timeout the test fails and a
        // default-constructed Json is returned.
        Json reply;
        bool done = false;
        Api::send(nullptr, Api::get(QStringLiteral("/staff/notifications")), [&](const Api::Result& r) {
            done = true;
            reply = r.reply;
        });
        EXPECT_TRUE(StandinProcess::waitFor([&] { return done; }, 5000));
        return reply;
    }

    NotificationsCenterDialog* openCentre() {
        // Navigations from an earlier centre are cleared first. The callback only records the
        // section and ignores the second argument, so a card click never changes the host.
        m_navigations.clear();
        // m_centre is a QPointer that nulls itself if the dialog is destroyed; tests delete the
        // dialog through data() before reopening.
        m_centre = new NotificationsCenterDialog(
            [this](const QString& section, const std::optional<QString>&) { m_navigations << section; }, m_host.get());
        m_centre->open();
        EXPECT_TRUE(StandinProcess::waitFor([&] { return !m_centre->isLoading(); }, 5000));
        return m_centre;
    }

    // Unlike DialogTest::click, this helper checks only that the button exists, not that it is
    // visible or enabled.
    static void click(QWidget* root, const QString& name) {
        auto* b = root->findChild<QAbstractButton*>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        b->click();
    }

    QPointer<NotificationsCenterDialog> m_centre;
    QStringList m_navigations;
};

} // namespace

TEST_F(OverviewStandin, TheDashboardFillsThePage) {
    logIn("admin@yasmin-hotel.test");
    std::optional<Json> data;
    // fetchDashboard hands back the raw reply, so each label can be compared with the very figures
    // the page is filled from.
    OverviewTab::fetchDashboard(m_host.get(), [&](bool ok, const Json& d) {
        EXPECT_TRUE(ok);
        data = d;
    });
    ASSERT_TRUE(StandinProcess::waitFor([&] { return data.has_value(); }, 5000));
    ASSERT_TRUE(data->is_object());

    auto* tab = new OverviewTab([](const QString&) {}, nullptr, m_host.get());
    m_host->setLayout(new QVBoxLayout);
    m_host->layout()->addWidget(tab);
    // The tab is filled with showData directly, without fetching again, so its labels must match
    // data exactly.
    tab->showData(*data);
    auto text = [&](const char* name) { return Ui::plain(tab->findChild<QLabel*>(name)->text()); };
    const Json& rooms = (*data)["rooms"];
    EXPECT_EQ(text("figureValue_available"), QString::number(rooms["available"].get<int>()));
    EXPECT_EQ(text("figureSubtitle_available"), "من إجمالي " + QString::number(rooms["total"].get<int>()) + " غرفة");
    EXPECT_TRUE(text("overviewRevenueSyp").startsWith("🇸🇾 "));
    EXPECT_TRUE(text("overviewRevenueUsd").endsWith(" USD"));
    // At least one recent deletion is required; otherwise the row-count check below would pass on
    // an empty table.
    const size_t recent = (*data)["deletion_logs_summary"]["recent"].size();
    ASSERT_GT(recent, 0u);
    EXPECT_EQ(tab->findChild<Ui::RowTable*>("overviewDeletionTable")->rowCount(), int(recent));
    EXPECT_EQ(tab->findChild<Ui::RowTable*>("overviewBookingsTable")->rowCount(),
              int((*data)["recent_bookings"].size()));
    EXPECT_FALSE(tab->findChild<QWidget*>("overviewInvoicesEmpty")->isVisibleTo(tab));
}

TEST_F(OverviewStandin, MarkReadFollowAndBroadcast) {
    logIn("admin@yasmin-hotel.test");
    // At least two unread notices are needed: the card click consumes one, and mark-all must still
    // have some left to clear.
    const int unread = NotificationsCenterDialog::unreadCountOf(notificationsNow());
    ASSERT_GE(unread, 2);

    // A click on an unread maintenance notice marks it read and opens maintenance.
    openCentre();
    EXPECT_EQ(m_centre->unreadCount(), unread);
    qint64 id = -1;
    // This keeps the last unread maintenance notice in the list. id stays -1 if there is none,
    // which the ASSERT catches.
    for (const Json& n : m_centre->notifications())
        if (n["type"] == "maintenance_ticket" && n["is_read"] == false)
            id = n["id"].get<qint64>();
    ASSERT_GE(id, 0);
    click(m_centre, QStringLiteral("notificationCard_%1").arg(id));
    // Waits for the navigation callback, then checks that the centre hid itself and that the
    // back-end now counts one fewer unread, with this id read.
    ASSERT_TRUE(StandinProcess::waitFor([&] { return !m_navigations.isEmpty(); }, 5000));
    EXPECT_EQ(m_navigations, QStringList{"maintenance"});
    EXPECT_FALSE(m_centre->isVisible());
    const Json after = notificationsNow();
    EXPECT_EQ(NotificationsCenterDialog::unreadCountOf(after), unread - 1);
    for (const Json& n : after["data"]) {
        if (n["id"] == id) {
            EXPECT_EQ(n["is_read"], true);
        }
    }
    // Deleting through data() destroys the dialog, so the next openCentre starts fresh with its
    // own load.
    delete m_centre.data();

    // Mark all.
    openCentre();
    click(m_centre, "notificationsMarkAll");
    ASSERT_TRUE(StandinProcess::waitFor([&] { return m_centre->unreadCount() == 0; }, 5000));
    // shownTexts keeps every bar that was shown, so last() is the mark-all confirmation.
    EXPECT_EQ(MessageBar::shownTexts().last(), "تم تحديد كافة الإشعارات كمقروءة.");
    EXPECT_EQ(NotificationsCenterDialog::unreadCountOf(notificationsNow()), 0);

    // A broadcast to everyone: the centre reloads and shows it first, with its icon.
    MessageBar::dismissVisible(); // the next bar waits behind a visible one
    // The size is taken after mark-all, and the reload must add exactly one notification.
    const size_t before = m_centre->notifications().size();
    click(m_centre, "notificationsBroadcast");
    QPointer<BroadcastNotificationDialog> dialog = m_centre->findChild<BroadcastNotificationDialog*>();
    ASSERT_NE(dialog, nullptr);
    // The spaces around the title check trimming: the stored title is expected without them, while
    // the message keeps its line break.
    dialog->findChild<QLineEdit*>("broadcastTitleField")->setText("  تعميم الصيانة ");
    dialog->findChild<QPlainTextEdit*>("broadcastMessageField")->setPlainText("انقطاع المياه\nمن العاشرة");
    click(dialog, "broadcastIcon_5");
    click(dialog, "broadcastSend");
    // The QPointer may already be null if the dialog deleted itself on send, so either null or
    // hidden counts as closed.
    ASSERT_TRUE(StandinProcess::waitFor([&] { return dialog == nullptr || !dialog->isVisible(); }, 5000));
    // Two texts are expected: the mark-all confirmation and then the send confirmation.
    ASSERT_TRUE(StandinProcess::waitFor([&] { return MessageBar::shownTexts().size() == 2; }, 2000));
    EXPECT_EQ(lastShownBar(), (ShownBar{"تم إرسال الإشعار وتعميمه بنجاح.", Ui::Tone::Success})) << "a green bar";
    ASSERT_TRUE(StandinProcess::waitFor(
        [&] { return !m_centre->isLoading() && m_centre->notifications().size() == before + 1; }, 5000));
    const Json& first = m_centre->notifications().front();
    EXPECT_EQ(first["title"], "تعميم الصيانة");
    EXPECT_EQ(first["message"], "انقطاع المياه\nمن العاشرة");
    EXPECT_EQ(first["icon"], "🔧");
    // Mark-all left nothing unread, so the new broadcast is the only unread notice.
    EXPECT_EQ(m_centre->unreadCount(), 1);

    // Reception finds it unread in its own centre.
    delete m_centre.data();
    // Logging in as reception switches the account, so the next centre loads reception's own list.
    logIn("reception@yasmin-hotel.test");
    openCentre();
    ASSERT_FALSE(m_centre->notifications().empty());
    EXPECT_EQ(m_centre->notifications().front()["title"], "تعميم الصيانة");
    // EXPECT_NE against true, rather than EXPECT_EQ against false, also accepts an is_read that is
    // missing or null.
    EXPECT_NE(m_centre->notifications().front()["is_read"], true);
}
