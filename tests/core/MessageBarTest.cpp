#include "ui/MessageBar.h"
#include "core/AppState.h"

#include "MessageBars.h"
#include "Wait.h"
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>
#include <vector>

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

// A bar with an action stays until used, yet never hides what comes after it: a later bar shows at
// once, and the staying bar comes back with its own action when the later ones have gone.
TEST_F(MessageBarTest, ALaterBarShowsAtOnceAndAStayingBarComesBackWithItsAction) {
    enum class Do { Stays, Timed, Expire, Dismiss, Press };
    struct Step {
        Do what;
        QString text;        // the bar raised (Stays, Timed)
        QString visibleThen; // the bar on screen after the step
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        QStringList actionsRun; // the actions run, in order, by the presses of the case
    };
    const Case cases[] = {
        {"a failure over a saved file's bar",
         {{Do::Stays, "saved a", "saved a"},
          {Do::Timed, "failed", "failed"},
          {Do::Expire, {}, "saved a"},
          {Do::Press, {}, {}}},
         {"saved a"}},
        {"a newer staying bar in front of an older one",
         {{Do::Stays, "bell 1", "bell 1"},
          {Do::Stays, "bell 2", "bell 2"},
          {Do::Dismiss, {}, "bell 1"},
          {Do::Press, {}, {}}},
         {"bell 1"}},
        {"timed bars still follow one another; a staying bar among them comes after them",
         {{Do::Timed, "one", "one"},
          {Do::Stays, "saved", "one"},
          {Do::Timed, "two", "one"},
          {Do::Expire, {}, "two"},
          {Do::Expire, {}, "saved"},
          {Do::Press, {}, {}}},
         {"saved"}},
        {"a staying bar raised behind a timed one comes before the one it covered",
         {{Do::Stays, "saved a", "saved a"},
          {Do::Timed, "failed", "failed"},
          {Do::Stays, "saved b", "failed"},
          {Do::Expire, {}, "saved b"},
          {Do::Press, {}, "saved a"},
          {Do::Press, {}, {}}},
         {"saved b", "saved a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBar::resetForTests();
        QWidget screen(&window);
        QStringList ran;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.text.toStdString() + " -> " + step.visibleThen.toStdString());
            switch (step.what) {
            case Do::Stays: {
                MessageBarOptions o;
                o.actionText = QStringLiteral("📂 فتح الملف");
                o.action = [&ran, text = step.text] { ran << text; };
                MessageBar::show(&screen, step.text, o);
                break;
            }
            case Do::Timed:
                MessageBar::show(&screen, step.text, lasting(60));
                break;
            case Do::Expire:
                break; // the timed bar on screen runs out
            case Do::Dismiss:
                MessageBar::dismissVisible();
                break;
            case Do::Press: {
                // A person's click on the action of the bar on screen.
                QWidget* bar = MessageBar::visibleBar();
                ASSERT_NE(bar, nullptr);
                auto* action = bar->findChild<QPushButton*>(QStringLiteral("messageBarAction"));
                ASSERT_NE(action, nullptr);
                ASSERT_TRUE(action->isVisible());
                QTest::mouseClick(action, Qt::LeftButton);
                break;
            }
            }
            WAIT_EQ(MessageBar::visibleText(), step.visibleThen);
            if (!step.visibleThen.isEmpty()) {
                ASSERT_NE(MessageBar::visibleBar(), nullptr);
                EXPECT_TRUE(MessageBar::visibleBar()->isVisible());
            }
        }
        EXPECT_EQ(ran, c.actionsRun);
        EXPECT_EQ(MessageBar::queuedCount(), 0);
        // Each bar counts once among those shown, also when it came back.
        QStringList once = MessageBar::shownTexts();
        once.removeDuplicates();
        EXPECT_EQ(once, MessageBar::shownTexts());
    }
}

// A staying bar that gave way comes back even when the screen that raised it has closed meanwhile
// (it was seen already); a bar still waiting for its first showing is dropped with its screen.
TEST_F(MessageBarTest, ASetAsideBarOutlivesItsScreenAndAWaitingOneDoesNot) {
    auto* dialog = new QWidget(&window, Qt::Dialog);
    dialog->show();
    MessageBarOptions o;
    o.actionText = QStringLiteral("📂 فتح الملف");
    o.action = [] {};
    MessageBar::show(dialog, "saved", o);
    QWidget screen(&window);
    MessageBar::show(&screen, "failed", lasting(60000));
    MessageBar::show(dialog, "deleted", lasting(60000));
    delete dialog;
    MessageBar::dismissVisible();
    EXPECT_EQ(MessageBar::visibleText(), "saved");
    EXPECT_EQ(MessageBar::shownTexts(), (QStringList{"saved", "failed"}));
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
