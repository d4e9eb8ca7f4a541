#include "core/AppState.h"
#include "core/MessageBar.h"

#include "MessageBars.h"
#include "Wait.h"
#include <QApplication>
#include <QPointer>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>

namespace {
class MessageBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(800, 600);
        window.show();
        AppState::navigatorKey = &window;
        MessageBar::resetForTests();
    }
    void TearDown() override {
        MessageBar::resetForTests();
        AppState::navigatorKey = nullptr;
    }
    QWidget window;
};

MessageBarOptions lasting(int ms) {
    MessageBarOptions o;
    o.durationMs = ms;
    return o;
}
} // namespace

TEST_F(MessageBarTest, BarsQueueAndExpire) {
    QWidget screen(&window);
    MessageBar::show(&screen, "first", lasting(80));
    MessageBar::show(&screen, "second", lasting(80));
    EXPECT_EQ(MessageBar::visibleText(), "first");
    EXPECT_EQ(MessageBar::queuedCount(), 1);
    WAIT_EQ(MessageBar::visibleText(), QString("second"));
    WAIT_EQ(MessageBar::visibleText(), QString());
    EXPECT_EQ(MessageBar::shownTexts(), (QStringList{"first", "second"}));
}

TEST_F(MessageBarTest, ActionBarStaysAndHoldsLaterBarsUntilUsed) {
    QWidget screen(&window);
    int opened = 0;
    MessageBarOptions withAction;
    withAction.durationMs = 50; // ignored: a bar with an action stays
    withAction.actionText = QStringLiteral("عرض");
    withAction.action = [&] { ++opened; };
    MessageBar::show(&screen, "new notification", withAction);
    MessageBar::show(&screen, "later", lasting(50));
    QTest::qWait(200);
    EXPECT_EQ(MessageBar::visibleText(), "new notification");
    MessageBar::triggerVisibleAction();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(MessageBar::visibleText(), "later");
    WAIT_EQ(MessageBar::visibleText(), QString());
}

TEST_F(MessageBarTest, ClosedScreenShowsNothingAndDialogBarsLandOnTheMainWindow) {
    QPointer<QWidget> closed;
    MessageBar::show(closed, "ghost");
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());

    auto* dialog = new QWidget(&window, Qt::Dialog);
    dialog->show();
    MessageBar::show(dialog, "saved", lasting(2000));
    delete dialog; // the dialog closes right after asking
    EXPECT_EQ(MessageBar::visibleText(), "saved");
    EXPECT_NE(window.findChild<QWidget*>("messageBar"), nullptr);
}

// Each kind of bar is filled with its tone's colour: a failure must not look like a success.
TEST_F(MessageBarTest, BarsTakeTheColourOfTheirTone) {
    QWidget screen(&window);
    const std::pair<std::function<void()>, Ui::Tone> kinds[] = {
        {[&] { MessageBar::showSuccess(&screen, "ok"); }, Ui::Tone::Success},
        {[&] { MessageBar::showError(&screen, "failed"); }, Ui::Tone::Danger},
        {[&] { MessageBar::showWarning(&screen, "careful"); }, Ui::Tone::Warning},
        {[&] { MessageBar::show(&screen, "plain"); }, Ui::Tone::Neutral},
    };
    QStringList fills;
    for (const auto& [show, tone] : kinds) {
        show();
        QWidget* bar = nullptr;
        for (QWidget* w : window.findChildren<QWidget*>("messageBar"))
            if (w->isVisible())
                bar = w; // the one on screen (a dismissed one waits for deletion, hidden)
        ASSERT_NE(bar, nullptr);
        const QString fill = Ui::css(Ui::messageBarColour(tone));
        EXPECT_TRUE(bar->styleSheet().contains("background:" + fill)) << bar->styleSheet().toStdString();
        fills << fill;
        MessageBar::dismissVisible();
        QApplication::processEvents();
    }
    fills.removeDuplicates();
    EXPECT_EQ(fills.size(), 4);
}

// What the screen tests read: the bars that reached the screen, each with the kind it was shown in,
// also when the same text came twice in different kinds; a bar still waiting is not among them.
TEST_F(MessageBarTest, ShownBarsPairEachTextWithItsOwnKindInTheOrderShown) {
    QWidget screen(&window);
    MessageBar::showError(&screen, "same");
    EXPECT_EQ(shownBars(), (QList<ShownBar>{{"same", Ui::Tone::Danger}}));
    MessageBar::showSuccess(&screen, "same");
    MessageBar::show(&screen, "plain");
    EXPECT_EQ(shownBars().size(), 1) << "the others wait behind the first";
    MessageBar::dismissVisible();
    MessageBar::dismissVisible();
    EXPECT_EQ(shownBars(),
              (QList<ShownBar>{{"same", Ui::Tone::Danger}, {"same", Ui::Tone::Success}, {"plain", Ui::Tone::Neutral}}));
    EXPECT_EQ(lastShownBar(), (ShownBar{"plain", Ui::Tone::Neutral}));
    MessageBar::resetForTests();
    EXPECT_EQ(lastShownBar(), ShownBar{});
}
