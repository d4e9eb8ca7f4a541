#include "ui/MessageBar.h"
#include "core/AppState.h"
#include "ui/Dialog.h"

#include "MessageBars.h"
#include "Wait.h"
#include <QAccessible>
#include <QApplication>
#include <QLabel>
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

// The texts assistive tools find under an accessible object.
void accessibleTexts(QAccessibleInterface* node, QStringList& out, int depth = 0) {
    if (!node || depth > 30)
        return;
    if (!node->state().invisible)
        out << node->text(QAccessible::Name);
    for (int i = 0; i < node->childCount(); ++i)
        accessibleTexts(node->child(i), out, depth + 1);
}

bool onTheBus(QWidget* window, const QString& text) {
    QStringList texts;
    accessibleTexts(QAccessible::queryAccessibleInterface(window), texts);
    return texts.contains(text);
}
} // namespace

// Bars of different screens follow one another.
TEST_F(MessageBarTest, BarsQueueAndExpire) {
    QWidget screen(&window);
    QWidget other(&window);
    MessageBar::show(&screen, "first", lasting(80));
    MessageBar::show(&other, "second", lasting(80));
    EXPECT_EQ(MessageBar::visibleText(), "first");
    EXPECT_EQ(MessageBar::queuedCount(), 1);
    WAIT_EQ(MessageBar::visibleText(), QString("second"));
    WAIT_EQ(MessageBar::visibleText(), QString());
    EXPECT_EQ(MessageBar::shownTexts(), (QStringList{"first", "second"}));
}

// A bar with an action stays until used, yet never hides what comes after it: a later bar of another
// screen shows at once, and the staying bar comes back with its own action when the later ones have
// gone. A newer bar of the same screen ends the older ones for good: an old result that came back
// would read as the result of what the user did next.
TEST_F(MessageBarTest, ALaterBarShowsAtOnceAndAStayingBarComesBackWithItsAction) {
    enum class Do { Stays, Timed, Expire, Dismiss, Press };
    struct Step {
        Do what;
        QString text;        // the bar raised (Stays, Timed)
        QString visibleThen; // the bar on screen after the step
        int screen = 0;      // which screen raises it
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        QStringList actionsRun; // the actions run, in order, by the presses of the case
    };
    const Case cases[] = {
        {"another screen's failure over a saved file's bar",
         {{Do::Stays, "saved a", "saved a", 0},
          {Do::Timed, "failed", "failed", 1},
          {Do::Expire, {}, "saved a"},
          {Do::Press, {}, {}}},
         {"saved a"}},
        {"a failed save ends the previous save's bar of its screen for good",
         {{Do::Stays, "saved a", "saved a", 0}, {Do::Timed, "failed", "failed", 0}, {Do::Expire, {}, {}}},
         {}},
        {"a newer bar of the same screen shows at once, in place of a timed one",
         {{Do::Timed, "one", "one", 0}, {Do::Timed, "two", "two", 0}, {Do::Expire, {}, {}}},
         {}},
        {"a newer staying bar of another screen in front of an older one",
         {{Do::Stays, "bell 1", "bell 1", 0},
          {Do::Stays, "bell 2", "bell 2", 1},
          {Do::Dismiss, {}, "bell 1"},
          {Do::Press, {}, {}}},
         {"bell 1"}},
        {"a staying bar set aside gives way for good to a newer one of its screen",
         {{Do::Stays, "saved 1", "saved 1", 0},
          {Do::Timed, "other", "other", 1},
          {Do::Stays, "saved 2", "other", 0},
          {Do::Expire, {}, "saved 2"},
          {Do::Press, {}, {}}},
         {"saved 2"}},
        {"timed bars still follow one another; a staying bar among them comes after them",
         {{Do::Timed, "one", "one", 0},
          {Do::Stays, "saved", "one", 1},
          {Do::Timed, "two", "one", 2},
          {Do::Expire, {}, "two"},
          {Do::Expire, {}, "saved"},
          {Do::Press, {}, {}}},
         {"saved"}},
        {"a staying bar raised behind a timed one comes before the one it covered",
         {{Do::Stays, "saved a", "saved a", 0},
          {Do::Timed, "failed", "failed", 1},
          {Do::Stays, "saved b", "failed", 2},
          {Do::Expire, {}, "saved b"},
          {Do::Press, {}, "saved a"},
          {Do::Press, {}, {}}},
         {"saved b", "saved a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBar::resetForTests();
        QWidget screens[3];
        for (QWidget& screen : screens)
            screen.setParent(&window);
        QStringList ran;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.text.toStdString() + " -> " + step.visibleThen.toStdString());
            QWidget* screen = &screens[step.screen];
            switch (step.what) {
            case Do::Stays: {
                MessageBarOptions o;
                o.actionText = QStringLiteral("📂 فتح الملف");
                o.action = [&ran, text = step.text] { ran << text; };
                MessageBar::show(screen, step.text, o);
                break;
            }
            case Do::Timed:
                MessageBar::show(screen, step.text, lasting(60));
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

// A bar goes with the screen it reports on: on screen, waiting, or set aside, it is not seen once that
// screen has closed, and the bars of other screens go on as before. A dialog's bar passes to the
// screen it was opened over, and goes with that one.
TEST_F(MessageBarTest, ABarGoesWithItsScreen) {
    MessageBarOptions staying;
    staying.actionText = QStringLiteral("📂 فتح الملف");
    staying.action = [] {};
    enum class Where { Shown, Waiting, SetAside, FromItsDialog };
    const std::pair<const char*, Where> cases[] = {
        {"on screen", Where::Shown},
        {"waiting behind another screen's bar", Where::Waiting},
        {"set aside for another screen's bar", Where::SetAside},
        {"raised by a dialog of the screen", Where::FromItsDialog},
    };
    for (const auto& [name, where] : cases) {
        SCOPED_TRACE(name);
        MessageBar::resetForTests();
        auto* closing = new QWidget(&window);
        QWidget other(&window);
        switch (where) {
        case Where::Shown:
            MessageBar::show(closing, "saved", staying);
            break;
        case Where::Waiting:
            MessageBar::show(&other, "other", lasting(60000));
            MessageBar::show(closing, "saved", staying);
            break;
        case Where::SetAside:
            MessageBar::show(closing, "saved", staying);
            MessageBar::show(&other, "other", lasting(60000));
            break;
        case Where::FromItsDialog: {
            auto* dialog = new QWidget(closing, Qt::Dialog);
            dialog->show();
            MessageBar::show(dialog, "saved", staying);
            delete dialog; // the result stays with the screen beneath
            WAIT_EQ(MessageBar::visibleText(), QString("saved"));
            break;
        }
        }
        delete closing;
        WAIT_TRUE(MessageBar::visibleText() != QLatin1String("saved"), 2000);
        if (where == Where::Waiting || where == Where::SetAside) {
            EXPECT_EQ(MessageBar::visibleText(), "other");
            MessageBar::dismissVisible();
        }
        QApplication::processEvents();
        EXPECT_EQ(MessageBar::visibleText(), QString()) << "nothing of the closed screen comes back";
        EXPECT_EQ(MessageBar::queuedCount(), 0);
        for (QWidget* bar : window.findChildren<QWidget*>("messageBar"))
            EXPECT_FALSE(bar->isVisible());
    }
}

// At logout every bar goes, whichever screen raised it and wherever it waits.
TEST_F(MessageBarTest, ClearAllEndsEveryBar) {
    QWidget shell(&window);
    QWidget screen(&window);
    MessageBarOptions bell;
    bell.actionText = QStringLiteral("عرض");
    bell.action = [] {};
    MessageBar::show(&shell, QStringLiteral("إشعار جديد: وصول"), bell);
    MessageBar::show(&screen, "saved", lasting(60000));
    MessageBar::show(&window, "queued", lasting(60000));
    MessageBar::clearAll();
    EXPECT_EQ(MessageBar::visibleText(), QString());
    EXPECT_EQ(MessageBar::queuedCount(), 0);
    MessageBar::dismissVisible();
    QApplication::processEvents();
    EXPECT_EQ(MessageBar::visibleText(), QString());
    // Bars raised afterwards show as usual.
    MessageBar::show(&screen, "next");
    EXPECT_EQ(MessageBar::visibleText(), "next");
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
    QWidget second(&window);
    QWidget third(&window);
    MessageBar::showError(&screen, "same");
    EXPECT_EQ(shownBars(), (QList<ShownBar>{{"same", Ui::Tone::Danger}}));
    MessageBar::showSuccess(&second, "same");
    MessageBar::show(&third, "plain");
    EXPECT_EQ(shownBars().size(), 1) << "the others wait behind the first";
    MessageBar::dismissVisible();
    MessageBar::dismissVisible();
    EXPECT_EQ(shownBars(),
              (QList<ShownBar>{{"same", Ui::Tone::Danger}, {"same", Ui::Tone::Success}, {"plain", Ui::Tone::Neutral}}));
    EXPECT_EQ(lastShownBar(), (ShownBar{"plain", Ui::Tone::Neutral}));
    MessageBar::resetForTests();
    EXPECT_EQ(lastShownBar(), ShownBar{});
}

// Over the main window a bar stands at its bottom, centred, and follows the window's size; in a
// dialog it takes its row between the body and the actions. Either way assistive tools find it.
TEST_F(MessageBarTest, ABarStandsAtTheBottomOfTheMainWindowOrInItsDialogsRow) {
    QWidget screen(&window);
    const QString text = QStringLiteral("تم حفظ الإعدادات");
    MessageBar::show(&screen, text, lasting(60000));
    QWidget* bar = MessageBar::visibleBar();
    ASSERT_NE(bar, nullptr);
    for (const QSize size : {QSize(800, 600), QSize(1100, 720)}) {
        SCOPED_TRACE(size.width());
        window.resize(size);
        WAIT_EQ(bar->parentWidget()->size(), size);
        QApplication::processEvents();
        const QRect at = bar->geometry();
        EXPECT_EQ(bar->parentWidget(), &window);
        EXPECT_GT(at.top(), size.height() / 2) << "it stands in the lower half";
        EXPECT_EQ(size.height() - 1 - at.bottom(), 20) << "20 above the bottom edge";
        EXPECT_LE(std::abs(at.left() - (size.width() - 1 - at.right())), 1) << "centred";
    }
    EXPECT_TRUE(onTheBus(&window, text));
    MessageBar::dismissVisible();

    auto* dialog = new Ui::Dialog(&window, QStringLiteral("barDialog"), 420);
    dialog->setTitle(QStringLiteral("نموذج"));
    dialog->body()->addWidget(new QLabel(QStringLiteral("نص النموذج"), dialog->bodyWidget()));
    QPushButton* cancel = dialog->addCancel(QStringLiteral("barDialogCancel"));
    dialog->open();
    WAIT_TRUE(dialog->isVisible(), 2000);
    const QString refused = QStringLiteral("تعذر الحفظ");
    MessageBar::showError(dialog, refused);
    bar = MessageBar::visibleBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->window(), dialog);
    QWidget* row = dialog->findChild<QWidget*>(QStringLiteral("messageBarRow"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(bar->parentWidget(), row);
    QApplication::processEvents();
    const QRect rowAt(row->mapTo(dialog, QPoint()), row->size());
    const QRect bodyAt(dialog->bodyWidget()->mapTo(dialog, QPoint()), dialog->bodyWidget()->size());
    const QRect cancelAt(cancel->mapTo(dialog, QPoint()), cancel->size());
    EXPECT_GE(rowAt.top(), bodyAt.bottom()) << "below the body";
    EXPECT_LE(rowAt.bottom(), cancelAt.top()) << "above the actions";
    EXPECT_TRUE(onTheBus(dialog, refused));
    delete dialog;
}
