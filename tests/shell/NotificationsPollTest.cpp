#include "ShellFixture.h"

#include "MessageBars.h"
#include "ui/MessageBar.h"

#include <QAbstractButton>
#include <QTimer>

namespace {

QString chipText(QWidget* window) {
    return window->findChild<QAbstractButton*>("notificationsChip")->property("chipText").toString();
}

} // namespace

// The polls come quickly; each answer of a sequence stands until the test has seen it land (a slow
// machine would otherwise let the next poll supersede it).
constexpr int kSequencePollMs = 200;
// A period no test reaches: the first poll stays alone until its answer has landed.
constexpr int kHeldPollMs = 24 * 3600 * 1000;

// From now on the shell polls every ms (its poll timer is the one running at the held period).
void pollEvery(MainDashboardScreen* shell, int ms) {
    for (QTimer* timer : shell->findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
        if (timer->isActive() && timer->interval() == kHeldPollMs) {
            timer->start(ms);
            return;
        }
    ADD_FAILURE() << "no poll timer running";
}

TEST_F(ShellFixture, PollSetsTheCountSilentlyFirstAndShowsABarOnlyOnARiseWithItems) {
    MainDashboardScreen::setPollIntervalForTests(kHeldPollMs);
    // Longer than any bar line: only its head is read into the bar.
    const std::string longMessage(20000, 'Y');
    const auto polls = [this] { return m_backend->count("GET", "/staff/notifications"); };
    m_backend->onJson("GET", "/staff/notifications", 200, R"({"unread_count":2,"data":[{"title":"A","message":"B"}]})");
    login(R"({"role":"reception"})");
    auto* shell = openShell();
    EXPECT_EQ(chipText(m_window.get()), "مركز الإشعارات");

    // First poll at once, silent: the count without a bar.
    ASSERT_TRUE(waitFor([&] { return shell->unreadCount() == 2; }));
    EXPECT_EQ(chipText(m_window.get()), "2 إشعار جديد");
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
    pollEvery(shell, kSequencePollMs);
    // An equal count, then a rise with an empty list: still no bar.
    const int seen = polls();
    ASSERT_TRUE(waitFor([&] { return polls() >= seen + 2; }));
    m_backend->onJson("GET", "/staff/notifications", 200, R"({"unread_count":3,"data":[]})");
    ASSERT_TRUE(waitFor([&] { return shell->unreadCount() == 3; }));
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
    // A rise with items: the bar with its action; the count drops the fraction.
    m_backend->onJson("GET", "/staff/notifications", 200,
                      R"({"unread_count":4.9,"data":[{"title":"طلب","message":"غرفة 12"}]})");
    ASSERT_TRUE(waitFor([&] { return shell->unreadCount() == 4; }));
    ASSERT_EQ(MessageBar::shownTexts().size(), 1);
    EXPECT_EQ(shownBars().front(), (ShownBar{"إشعار جديد: طلب - غرفة 12", Ui::Tone::Accent})) << "a blue bar";
    EXPECT_EQ(MessageBar::visibleText(), "إشعار جديد: طلب - غرفة 12");
    auto* action = m_window->findChild<QAbstractButton*>("messageBarAction");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), "عرض");
    m_backend->onJson("GET", "/staff/notifications", 200,
                      QByteArray(R"({"unread_count":6,"data":[{"title":"X","message":")") +
                          QByteArray::fromStdString(longMessage) + R"("}]})");

    // The next rise takes the bar's place for good: the older notification is not news any more.
    ASSERT_TRUE(waitFor([&] { return shell->unreadCount() == 6; }));
    const int risen = polls();
    ASSERT_TRUE(waitFor([&] { return polls() >= risen + 2; }, 6000));
    const QString second = MessageBar::visibleText();
    EXPECT_EQ(MessageBar::queuedCount(), 0);
    EXPECT_TRUE(second.startsWith("إشعار جديد: X - YYY"));
    // One line, cut with an ellipsis (three dots where the font has no ellipsis character).
    EXPECT_TRUE(second.endsWith(QChar(0x2026)) || second.endsWith(QStringLiteral("..."))) << second.toStdString();
    EXPECT_LT(second.size(), 300);
    EXPECT_EQ(MessageBar::shownTexts().size(), 2); // equal counts after the rise show nothing more
    MessageBar::dismissVisible();
    EXPECT_EQ(MessageBar::visibleText(), QString());
    EXPECT_EQ(MessageBar::queuedCount(), 0);
    EXPECT_EQ(chipText(m_window.get()), "6 إشعار جديد");
}

TEST_F(ShellFixture, FailedPollsChangeNothingAndShowNothing) {
    MainDashboardScreen::setPollIntervalForTests(kSequencePollMs);
    // The count of 1 until the test has seen it (a slow start would otherwise miss it), then the
    // faulty replies in turn.
    m_backend->onJson("GET", "/staff/notifications", 200, R"({"unread_count":1,"data":[]})");
    login(R"({"role":"reception"})");
    auto* shell = openShell();
    ASSERT_TRUE(waitFor([&] { return shell->unreadCount() == 1; }));

    for (const char* body :
         {R"({"unread_count":9,"data":{"items":[]}})", R"({"unread_count":9,"data":[{"title":5,"message":"m"}]})",
          R"({"unread_count":9,"data":[{"title":"t","message":["m"]}]})", R"({"unread_count":9,"data":[7]})",
          "not json"})
        m_backend->once("GET", "/staff/notifications", HttpResponse::json(200, body));
    m_backend->once("GET", "/staff/notifications", HttpResponse::json(500, R"({"unread_count":9,"data":[]})"));
    // A count that is not a number counts as 0; a none title counts as empty.
    m_backend->onJson("GET", "/staff/notifications", 200, R"({"unread_count":"5","data":[{"title":null}]})");
    const int before = m_backend->count("GET", "/staff/notifications");
    bool strayValue = false;
    ASSERT_TRUE(waitFor(
        [&] {
            strayValue |= shell->unreadCount() != 1 && shell->unreadCount() != 0;
            return shell->unreadCount() == 0;
        },
        6000));
    EXPECT_FALSE(strayValue);
    EXPECT_GE(m_backend->count("GET", "/staff/notifications"), before + 7);
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
    EXPECT_EQ(chipText(m_window.get()), "مركز الإشعارات");
}

TEST_F(ShellFixture, TheNewerPollWinsOverALateOlderReply) {
    MainDashboardScreen::setPollIntervalForTests(60);
    HttpResponse late = HttpResponse::json(200, R"({"unread_count":5,"data":[{"title":"t","message":"m"}]})");
    late.delayMs = 400;
    m_backend->once("GET", "/staff/notifications", late);
    m_backend->onJson("GET", "/staff/notifications", 200, R"({"unread_count":1,"data":[{"title":"t","message":"m"}]})");
    login(R"({"role":"reception"})");
    auto* shell = openShell();
    ASSERT_TRUE(waitFor([&] { return shell->unreadCount() == 1; }));
    ASSERT_TRUE(waitFor([&] { return m_backend->count("GET", "/staff/notifications") >= 10; }));
    EXPECT_EQ(shell->unreadCount(), 1);
    // The rise from 0 to 1 came from a silent poll, so it shows its bar once; the late 5 never lands.
    EXPECT_EQ(shownBars(), (QList<ShownBar>{{"إشعار جديد: t - m", Ui::Tone::Accent}}));
}
