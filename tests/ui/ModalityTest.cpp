/*
 * Exercises how the kit's dialogs, message bars and chips behave while something is modal. It
 * drives a real main window, built by the ModalityTest fixture, with a button whose clicks are
 * counted and a line edit that holds the focus. Tests open Ui::Dialog instances with open(), so
 * control comes back at once, and track them with QPointer because WA_DeleteOnClose frees them
 * when they close. ModalLayer::activeDialog reports which dialog owns input, and MessageBar keeps
 * a queue of bars whose host window the tests check. Because window activation is asynchronous,
 * most checks after a close or an activation wait with WAIT_TRUE or WAIT_EQ instead of asserting
 * at once.
 */
#include "ScreenActions.h"
#include "Wait.h"
#include "core/AppState.h"
#include "ui/MessageBar.h"
#include "ui/ModalLayer.h"
#include "ui/Chips.h"
#include "ui/Confirm.h"
#include "ui/Dialog.h"
#include "ui/Widgets.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The main window of these tests, with a button and a field where a click or a key would land.
class ModalityTest : public ::testing::Test {
protected:
    // Builds a fresh 900×700 window for each test. The stretch keeps the button and field at the
    // top, and pressedBeneath counts every click that gets through to the button beneath any
    // dialog.
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        auto* col = new QVBoxLayout(window.get());
        beneath = new QPushButton(QStringLiteral("beneath"), window.get());
        field = new QLineEdit(window.get());
        col->addWidget(beneath);
        col->addWidget(field);
        col->addStretch();
        QObject::connect(beneath, &QPushButton::clicked, [this] { ++pressedBeneath; });
        window->show();
        // The field takes the focus before any dialog opens, so tests can check that the same
        // widget gets it back after the dialogs close.
        field->setFocus();
        AppState::navigatorKey = window.get();
        // Clears bars left queued or shown by an earlier test, so counts such as queuedCount start
        // from nothing.
        MessageBar::resetForTests();
    }
    void TearDown() override { closeScreenHost(window); }

    // Opens a cancellable dialog and the test goes on as soon as open returns. Because
    // WA_DeleteOnClose frees the dialog when it closes, callers hold the result in a QPointer,
    // which turns null once the dialog is gone.
    Ui::Dialog* openDialog(QWidget* parent, int width = 300) {
        auto* d = new Ui::Dialog(parent, QStringLiteral("testDialog"), width);
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->addCancel(QStringLiteral("testCancel"));
        d->open();
        return d;
    }

    std::unique_ptr<QWidget> window;
    QPushButton* beneath = nullptr;
    QLineEdit* field = nullptr;
    int pressedBeneath = 0;
};

// Gives the accessibility action interface that assistive tools use on a widget. It is null when
// the widget has no accessible interface or that interface offers no actions.
QAccessibleActionInterface* actionsOf(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->actionInterface() : nullptr;
}

TEST_F(ModalityTest, AClickOutsideClosesOnlyTheDialogsThatSaySoAndDoesNothingElse) {
    // Each case sets the close-on-outside-click flag on the dialog, on its opener, or on neither;
    // closes is true exactly when either flag is set.
    struct Case {
        const char* name;
        bool dialogCloses;
        bool openerCloses;
        bool closes;
    } cases[] = {
        {"the dialog says so", true, false, true},
        {"its opener says so for all its dialogs", false, true, true},
        {"neither says so", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh opener for each case keeps one case's setting from reaching the next. Deleting
        // it at the end of the loop also deletes any dialog still parented to it.
        QWidget* opener = new QWidget(window.get());
        Ui::setDialogsCloseOnOutsideClick(opener, c.openerCloses);
        QPointer<Ui::Dialog> d = openDialog(opener);
        if (c.dialogCloses)
            d->setClosesOnOutsideClick(true);
        std::optional<int> result;
        // result is set only if the dialog finishes, so an empty optional tells "stayed open"
        // apart from any result code.
        QObject::connect(d, &QDialog::finished, [&](int r) { result = r; });
        ASSERT_EQ(ModalLayer::activeDialog(), d.data());

        clickOutside(d);
        // processEvents lets a close queued by the click run before the checks.
        QApplication::processEvents();
        EXPECT_EQ(pressedBeneath, 0) << "the window beneath takes no click";
        if (c.closes) {
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(*result, QDialog::Rejected); // as its cancel
            EXPECT_EQ(ModalLayer::activeDialog(), nullptr);
        } else {
            EXPECT_FALSE(result.has_value());
            EXPECT_TRUE(d->isVisible());
            // A dialog that stayed open is rejected here, so that the click on the button beneath,
            // below, is not blocked by it.
            d->reject();
        }
        delete opener;
        // Once it has gone, the window beneath works again.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, beneath->geometry().center());
        EXPECT_EQ(pressedBeneath, 1);
        // Reset so each case counts only its own click.
        pressedBeneath = 0;
    }
}

TEST_F(ModalityTest, TheWindowBeneathTakesNoKeysWhileADialogIsOpen) {
    QPointer<Ui::Dialog> d = openDialog(window.get());
    // Even with the main window active, typed letters and a Tab sent to it must leave the field
    // untouched while the dialog is up.
    window->activateWindow(); // the user brings the main window forward
    for (Qt::Key key : {Qt::Key_A, Qt::Key_B, Qt::Key_C})
        QTest::keyClick(window->windowHandle(), key);
    QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
    EXPECT_TRUE(field->text().isEmpty());
    d->reject();
    QApplication::processEvents();
    // SetUp focused the field; closing the dialog must restore that focus.
    EXPECT_EQ(window->focusWidget(), field) << "its focus comes back";
}

TEST_F(ModalityTest, AClickOutsideANestedDialogClosesTheTopmostOnly) {
    QPointer<Ui::Dialog> lower = openDialog(window.get(), 600);
    lower->setClosesOnOutsideClick(true);
    // The upper dialog is parented to the lower one, so a click beside it lands on the lower
    // dialog rather than on the main window.
    QPointer<Ui::Dialog> upper = openDialog(lower, 250);
    upper->setClosesOnOutsideClick(true);
    EXPECT_EQ(ModalLayer::activeDialog(), upper.data());

    clickOutside(upper); // on the lower dialog, beside the upper one
    // Either deletion (the QPointer turns null) or hiding counts as closed. The wait allows for a
    // close that happens after the click returns.
    WAIT_TRUE(!upper || !upper->isVisible(), 2000);
    EXPECT_TRUE(lower->isVisible());
    EXPECT_EQ(ModalLayer::activeDialog(), lower.data());
    clickOutside(lower);
    WAIT_TRUE(!lower || !lower->isVisible(), 2000);
    EXPECT_EQ(pressedBeneath, 0);
}

TEST_F(ModalityTest, AConfirmationClosedByAClickOutsideAnswersNo) {
    Ui::ConfirmOptions o;
    o.title = QStringLiteral("⚠️ إلغاء الحجز");
    o.confirmText = QStringLiteral("نعم");
    // With only the widget given, the flag is switched on for its dialogs, as the expected close
    // below shows.
    Ui::setDialogsCloseOnOutsideClick(window.get());
    std::optional<bool> answer;
    QPointer<Ui::Dialog> d = Ui::confirm(window.get(), o, [&](bool yes) { answer = yes; });
    clickOutside(d);
    // The answer may come after the click returns, so the test waits for it; a click outside
    // answers No.
    WAIT_TRUE(answer.has_value(), 2000);
    EXPECT_FALSE(*answer);
}

TEST_F(ModalityTest, TheErrorDialogStaysOnAClickOutside) {
    AppState::showGlobalErrorDialog(QStringLiteral("boom"), QStringLiteral("خطأ"));
    // The error dialog is a child of the main window and is found by its object name; the QPointer
    // guards against its deletion.
    QPointer<QWidget> error = window->findChild<QDialog*>(QStringLiteral("globalErrorDialog"));
    ASSERT_TRUE(error);
    ASSERT_EQ(ModalLayer::activeDialog(), error.data());
    clickOutside(error);
    // Nothing is expected to happen, so there is no condition to wait for. A short fixed wait
    // gives a wrong close the chance to show.
    QTest::qWait(50);
    EXPECT_TRUE(error && error->isVisible());
    EXPECT_EQ(pressedBeneath, 0);
    // The dialog stays open on its own, so the test deletes it itself before TearDown.
    delete error.data();
}

TEST_F(ModalityTest, ABarRaisedUnderAnOpenDialogShowsInItAboveItsActionsAndItsActionRuns) {
    QPointer<Ui::Dialog> d = openDialog(window.get(), 700);
    d->resize(700, 650); // covers most of the window, as the notifications centre does
    QApplication::processEvents();
    int opened = 0;
    MessageBarOptions o;
    o.actionText = QStringLiteral("📂 فتح الملف");
    o.action = [&] { ++opened; };
    // The bar is raised for the field in the main window, yet it must land in the open dialog, the
    // window that takes input.
    MessageBar::show(field, QStringLiteral("✓ تم حفظ كشف الحساب بنجاح في:"), o);

    QWidget* bar = MessageBar::visibleBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->window(), d.data());
    EXPECT_TRUE(bar->isVisible());
    // The cancel button's rectangle in dialog coordinates, to compare with the bar's geometry.
    const QRect cancel(d->findChild<QPushButton*>(QStringLiteral("testCancel"))->mapTo(d, QPoint()),
                       d->findChild<QPushButton*>(QStringLiteral("testCancel"))->size());
    EXPECT_LE(bar->geometry().bottom(), cancel.top()) << "the action row stays usable";
    EXPECT_TRUE(d->rect().contains(bar->geometry()));
    auto* action = bar->findChild<QPushButton*>(QStringLiteral("messageBarAction"));
    ASSERT_NE(action, nullptr);
    QTest::mouseClick(action, Qt::LeftButton);
    EXPECT_EQ(opened, 1);

    // A bar still up when the dialog closes moves to the main window.
    MessageBar::show(field, QStringLiteral("تم"), MessageBarOptions{});
    d->reject();
    // The move happens after the dialog has closed, so the test waits until the visible bar's
    // window is the main window.
    WAIT_TRUE(MessageBar::visibleBar() && MessageBar::visibleBar()->window() == window.get(), 2000);
    EXPECT_TRUE(MessageBar::visibleBar()->isVisible());
}

TEST_F(ModalityTest, ABarRaisedAsADialogClosesShowsOnTheMainWindow) {
    QPointer<Ui::Dialog> d = openDialog(window.get());
    // The bar is shown from the finished handler, while the dialog is closing. It is checked right
    // after reject, without processing events, so it must already be on the main window rather
    // than on the closing dialog.
    QObject::connect(d, &QDialog::finished, [this] { MessageBar::showSuccess(field, QStringLiteral("تم الحفظ")); });
    d->reject();
    ASSERT_NE(MessageBar::visibleBar(), nullptr);
    EXPECT_EQ(MessageBar::visibleBar()->window(), window.get());
}

TEST_F(ModalityTest, ACheckableChipsAssistiveActionsAreItsClick) {
    int clicks = 0;
    auto* chip = new Ui::Chip(QStringLiteral("الحجوزات"), QStringLiteral("chip"), window.get());
    QObject::connect(chip, &QPushButton::clicked, [&] { ++clicks; });
    QAccessibleActionInterface* actions = actionsOf(chip);
    ASSERT_NE(actions, nullptr);
    // The chip offers the toggle action, and triggering it must act as a click: clicked fires
    // once, and the chip is checked both as a widget and in its accessible state.
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    actions->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(chip->isChecked());
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(chip)->state().checked);
    // The press action is a click too, so the counter reaches two.
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks, 2);
}

TEST_F(ModalityTest, AChoiceGroupKeepsExactlyOneChipCheckedWhateverTogglesIt) {
    Ui::ChoiceGroup group(window.get());
    QStringList chosen;
    group.onChosen = [&](const QString& v) { chosen << v; };
    std::vector<Ui::Chip*> chips;
    for (const char* v : {"all", "maintenance", "cleaning"}) {
        chips.push_back(new Ui::Chip(QLatin1String(v), QLatin1String(v), window.get()));
        group.add(QLatin1String(v), chips.back());
    }
    // setValue picks the starting chip. The later steps check that, whatever flips a chip, only
    // one stays checked and value() agrees.
    group.setValue(QStringLiteral("all"));
    auto checked = [&] {
        QStringList on;
        for (Ui::Chip* c : chips)
            if (c->isChecked())
                on << c->objectName();
        return on;
    };
    actionsOf(chips[1])->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(checked(), QStringList{"maintenance"});
    EXPECT_EQ(chosen, QStringList{"maintenance"});
    // Toggling the chosen chip again must not uncheck it and leave no choice.
    actionsOf(chips[1])->doAction(QAccessibleActionInterface::toggleAction()); // the chosen one again
    EXPECT_EQ(checked(), QStringList{"maintenance"});
    chips[2]->toggle(); // flipped without a click
    // processEvents lets the group react to the programmatic flip, which is undone: maintenance
    // stays the only checked chip.
    QApplication::processEvents();
    EXPECT_EQ(checked(), QStringList{"maintenance"});
    EXPECT_EQ(group.value(), "maintenance");
}

TEST_F(ModalityTest, AnIconButtonsAssistivePressReturnsWhileTheQuestionItOpensStaysOpen) {
    QToolButton* remove =
        Ui::iconButton(QStringLiteral("🗑️"), QStringLiteral("حذف"), QStringLiteral("removeButton"), window.get());
    std::optional<bool> answer;
    // The click handler opens a confirm question. The test checks that the press action returns
    // while that question is still waiting, so confirm must not run a loop of its own.
    QObject::connect(remove, &QToolButton::clicked, [&] {
        Ui::ConfirmOptions o;
        o.confirmText = QStringLiteral("نعم، حذف");
        Ui::confirm(window.get(), o, [&](bool yes) { answer = yes; });
    });
    actionsOf(remove)->doAction(QAccessibleActionInterface::pressAction());
    // The call has returned, and the question is up, unanswered.
    QWidget* question = ModalLayer::activeDialog();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->objectName(), "confirmDialog");
    EXPECT_TRUE(question->isVisible());
    EXPECT_FALSE(answer.has_value());
    // After the yes button is clicked, the callback has already run with true.
    clickButton(question, QStringLiteral("confirmYes"));
    EXPECT_EQ(answer, std::optional<bool>(true));
}

} // namespace

namespace {

// A form dialog as screens build them: a caption, a field, a second field, cancel and save.
Ui::Dialog* openForm(QWidget* parent, const QString& name, int width = 360) {
    // Child fields and buttons are named from the dialog's name, so two forms open at once, lower
    // and upper, can be told apart by findChild.
    auto* d = new Ui::Dialog(parent, name, width);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setTitle(QStringLiteral("➕ إضافة"));
    auto* first = Ui::field(name + QStringLiteral("First"), QStringLiteral("الاسم"), d->bodyWidget());
    auto* second = Ui::field(name + QStringLiteral("Second"), QStringLiteral("الهاتف"), d->bodyWidget());
    d->body()->addWidget(first);
    d->body()->addWidget(second);
    d->addCancel(name + QStringLiteral("Cancel"));
    d->addAction(QStringLiteral("حفظ"), name + QStringLiteral("Save"));
    d->open();
    return d;
}

// What a person's keyboard reaches: the widget with the focus, in the active window.
void type(const QString& text) {
    // A fatal assertion inside a void helper only returns from the helper, so the test goes on
    // with the failure recorded.
    ASSERT_NE(QApplication::focusWidget(), nullptr) << "the keyboard reaches nothing";
    QTest::keyClicks(QApplication::focusWidget(), text);
}

void press(Qt::Key key) {
    ASSERT_NE(QApplication::focusWidget(), nullptr) << "the keyboard reaches nothing";
    QTest::keyClick(QApplication::focusWidget(), key);
}

} // namespace

TEST_F(ModalityTest, ADialogTakesTheKeyboardWhenItOpensAndGivesItBackWhenItGoes) {
    // Activation is asynchronous under a window manager, so each change of active window is waited
    // for rather than asserted.
    window->activateWindow();
    WAIT_TRUE(QApplication::activeWindow() == window.get(), 2000);
    QPointer<Ui::Dialog> lower = openForm(window.get(), QStringLiteral("lower"), 600);
    WAIT_TRUE(QApplication::activeWindow() == lower.data(), 2000);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "lowerFirst") << "the focus is on its first input";
    type(QStringLiteral("Rana"));
    EXPECT_EQ(lower->findChild<QLineEdit*>(QStringLiteral("lowerFirst"))->text(), "Rana");
    // Tab moves the focus from the first field to the second, where the next text must land.
    press(Qt::Key_Tab);
    type(QStringLiteral("0944"));
    EXPECT_EQ(lower->findChild<QLineEdit*>(QStringLiteral("lowerSecond"))->text(), "0944");

    // A dialog over a dialog takes it in turn, and gives it back to the one beneath, whose focus stays.
    QPointer<Ui::Dialog> upper = openForm(lower, QStringLiteral("upper"));
    WAIT_TRUE(QApplication::activeWindow() == upper.data(), 2000);
    type(QStringLiteral("x"));
    EXPECT_EQ(upper->findChild<QLineEdit*>(QStringLiteral("upperFirst"))->text(), "x");
    // Escape closes the upper form; with WA_DeleteOnClose its QPointer turns null.
    press(Qt::Key_Escape);
    WAIT_TRUE(!upper, 2000);
    WAIT_TRUE(QApplication::activeWindow() == lower.data(), 2000);
    // The lower form kept its focus on its second field while the upper one was open.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "lowerSecond");

    press(Qt::Key_Escape);
    WAIT_TRUE(!lower, 2000);
    WAIT_TRUE(QApplication::activeWindow() == window.get(), 2000);
    EXPECT_EQ(QApplication::focusWidget(), field) << "the main window's focus comes back";
    EXPECT_TRUE(field->text().isEmpty());
}

TEST_F(ModalityTest, ADialogFocusesTheControlItsScreenNamesOrFocusedBeforeOpening) {
    auto* d = new Ui::Dialog(window.get(), QStringLiteral("named"), 360);
    d->setAttribute(Qt::WA_DeleteOnClose);
    auto* first = Ui::field(QStringLiteral("first"), QStringLiteral("الاسم"), d->bodyWidget());
    auto* amount = Ui::field(QStringLiteral("amount"), QStringLiteral("المبلغ"), d->bodyWidget());
    d->body()->addWidget(first);
    d->body()->addWidget(amount);
    amount->setFocus(); // the control its screen names
    // open must keep the focus that was set on the dialog's control before the dialog was shown,
    // rather than moving it to the first field.
    d->open();
    WAIT_TRUE(QApplication::activeWindow() == d, 2000);
    EXPECT_EQ(QApplication::focusWidget(), amount);
    // Rejecting frees the dialog through WA_DeleteOnClose; the raw pointer is not used after this.
    d->reject();

    // A dialog with no input: the keyboard is still its own, so Escape closes it.
    Ui::ConfirmOptions o;
    o.confirmText = QStringLiteral("نعم");
    std::optional<bool> answer;
    QPointer<Ui::Dialog> question = Ui::confirm(window.get(), o, [&](bool yes) { answer = yes; });
    WAIT_TRUE(QApplication::activeWindow() == question.data(), 2000);
    // The confirm question has no text field, yet Escape reaches it and is answered as No.
    press(Qt::Key_Escape);
    WAIT_TRUE(answer.has_value(), 2000);
    EXPECT_FALSE(*answer);
}

TEST_F(ModalityTest, AClickBesideAMinimisedDialogRestoresAndActivatesIt) {
    QPointer<Ui::Dialog> d = openForm(window.get(), QStringLiteral("form"));
    WAIT_TRUE(QApplication::activeWindow() == d.data(), 2000);
    // Minimising the dialog and then activating the main window must bring the dialog back and
    // make it active. The second round does the same through a click beside it.
    d->setWindowState(Qt::WindowMinimized);
    window->activateWindow();
    WAIT_TRUE(!(d->windowState() & Qt::WindowMinimized) && QApplication::activeWindow() == d.data(), 2000)
        << "the window beneath taking the activation brings the dialog back";
    d->setWindowState(Qt::WindowMinimized);
    clickOutside(d);
    WAIT_TRUE(!(d->windowState() & Qt::WindowMinimized) && QApplication::activeWindow() == d.data(), 2000);
    EXPECT_EQ(pressedBeneath, 0);
}

TEST_F(ModalityTest, QtsErrorDialogStaysAboveAnOpenDialogAndTakesItsClick) {
    QPointer<Ui::Dialog> form = openForm(window.get(), QStringLiteral("checkout"), 600);
    WAIT_TRUE(QApplication::activeWindow() == form.data(), 2000);
    // The error dialog opens over the form and becomes the active dialog, even though the form was
    // opened first.
    AppState::showGlobalErrorDialog(QStringLiteral("timeout"), QStringLiteral("خطأ"));
    QPointer<QDialog> error = window->findChild<QDialog*>(QStringLiteral("globalErrorDialog"));
    ASSERT_TRUE(error);
    EXPECT_EQ(ModalLayer::activeDialog(), error.data());
    WAIT_TRUE(QApplication::activeWindow() == error.data(), 2000);

    // Whatever tries to bring the dialog beneath forward gives the error dialog the activation.
    window->activateWindow();
    // The short wait lets the requested activation happen first. The wait that follows then checks
    // that the error dialog takes the activation back, instead of passing before any change.
    QTest::qWait(20);
    WAIT_TRUE(QApplication::activeWindow() == error.data(), 2000);
    form->activateWindow();
    QTest::qWait(20);
    WAIT_TRUE(QApplication::activeWindow() == error.data(), 2000);
    EXPECT_TRUE(form->isVisible()) << "its dialog beneath neither closes nor answers";

    // Its button takes the click, as a person gives it.
    auto* ok = error->findChild<QPushButton*>(QStringLiteral("globalErrorOk"));
    ASSERT_NE(ok, nullptr);
    // A click through the window handle at the OK button's centre, mapped into the error dialog's
    // coordinates, takes the route a real click takes.
    QTest::mouseClick(error->windowHandle(), Qt::LeftButton, {}, ok->mapTo(error, ok->rect().center()));
    WAIT_TRUE(!error || !error->isVisible(), 2000);
    WAIT_TRUE(QApplication::activeWindow() == form.data(), 2000) << "the dialog beneath takes the keyboard back";
    form->reject();
}

// Everything beneath Qt's error dialog takes no click, and a bar put there is neither read nor usable:
// the bar waits, its time not running, and shows on the window that takes input once the error has
// gone; a staying bar of another screen that gave way to it comes back after it.
TEST_F(ModalityTest, ABarRaisedUnderQtsErrorDialogShowsOnceTheErrorHasGone) {
    // Runs once with a form open beneath the error and once with only the main window, since the
    // bars must end up on whichever window takes input.
    for (const bool overDialog : {true, false}) {
        SCOPED_TRACE(overDialog ? "a form open beneath the error" : "the main window alone");
        // Each round starts with an empty bar queue; otherwise the first round's bars would still
        // be waiting.
        MessageBar::resetForTests();
        QPointer<Ui::Dialog> form = overDialog ? openForm(window.get(), QStringLiteral("form"), 600) : nullptr;
        // host is the window the bars are expected on once the error has gone.
        QWidget* host = overDialog ? static_cast<QWidget*>(form.data()) : window.get();
        QStringList opened;
        MessageBarOptions saved;
        saved.tone = Ui::Tone::Success;
        saved.actionText = QStringLiteral("📂 فتح الملف");
        saved.action = [&] { opened << QStringLiteral("a.pdf"); };
        // A bar already up when the error dialog opens; it has to give way and come back later.
        MessageBar::show(field, QStringLiteral("✓ تم حفظ المستند بنجاح في:\na.pdf"), saved);

        AppState::showGlobalErrorDialog(QStringLiteral("boom"), QStringLiteral("تنبيه أثناء حفظ الملف"));
        QPointer<QDialog> error = window->findChild<QDialog*>(QStringLiteral("globalErrorDialog"));
        ASSERT_TRUE(error);
        WAIT_TRUE(error->isVisible() && QApplication::activeModalWidget() == error, 2000);
        MessageBarOptions failed;
        failed.tone = Ui::Tone::Danger;
        failed.durationMs = 150;
        // A widget standing for another screen, alive for this round only.
        QWidget otherScreen(window.get());
        MessageBar::show(&otherScreen, QStringLiteral("تعذر حفظ الملف"), failed);
        // 300 ms is longer than the failed bar's 150 ms, so if its time were running it would
        // already have ended.
        QTest::qWait(300); // longer than the bar's own time
        EXPECT_EQ(MessageBar::visibleBar(), nullptr) << "no bar stands beneath the error dialog";
        for (QWidget* bar : host->findChildren<QWidget*>(QStringLiteral("messageBar")))
            EXPECT_FALSE(bar->isVisible());
        EXPECT_FALSE(MessageBar::shownTexts().contains(QStringLiteral("تعذر حفظ الملف")));
        // Two bars wait: the saved-file bar that gave way and the failed-save bar raised under the
        // error.
        EXPECT_EQ(MessageBar::queuedCount(), 2);

        auto* ok = error->findChild<QPushButton*>(QStringLiteral("globalErrorOk"));
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(error->windowHandle(), Qt::LeftButton, {}, ok->mapTo(error, ok->rect().center()));
        // The failed bar comes first, shown on host. Its 150 ms then runs, after which the
        // saved-file bar returns.
        WAIT_EQ(MessageBar::visibleText(), QStringLiteral("تعذر حفظ الملف"));
        ASSERT_NE(MessageBar::visibleBar(), nullptr);
        EXPECT_EQ(MessageBar::visibleBar()->window(), host);
        EXPECT_TRUE(MessageBar::visibleBar()->isVisible());
        // Its time runs now; then the saved file's bar is back, its action working.
        WAIT_EQ(MessageBar::visibleText(), QStringLiteral("✓ تم حفظ المستند بنجاح في:\na.pdf"));
        ASSERT_NE(MessageBar::visibleBar(), nullptr);
        EXPECT_EQ(MessageBar::visibleBar()->window(), host);
        auto* action = MessageBar::visibleBar()->findChild<QPushButton*>(QStringLiteral("messageBarAction"));
        ASSERT_NE(action, nullptr);
        QTest::mouseClick(action, Qt::LeftButton);
        EXPECT_EQ(opened, QStringList{QStringLiteral("a.pdf")});
        if (form)
            form->reject();
        // The form must be gone before the next round opens one with the same name.
        WAIT_TRUE(!form, 2000);
    }
}

namespace {

// The dialog's own parts (labels, buttons, fields) that the bar would hide: any of them under it.
QStringList partsUnder(QWidget* bar, QWidget* dialog) {
    // The bar's rectangle in the dialog's coordinates.
    const QRect area(bar->mapTo(dialog, QPoint()), bar->size());
    QStringList hidden;
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        // Skips hidden widgets, the bar, the bar's own children, and widgets that contain the bar,
        // which would always overlap it.
        if (!w->isVisible() || w == bar || bar->isAncestorOf(w) || w->isAncestorOf(bar))
            continue;
        // Only labels, buttons and line edits count as parts a person reads or uses.
        if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLineEdit*>(w))
            continue;
        // What the dialog shows of it: a field scrolled out of a body's view is not hidden by the bar.
        const QRect shown = w->visibleRegion().boundingRect().translated(w->mapTo(dialog, QPoint()));
        if (shown.intersects(area))
            hidden << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    }
    return hidden;
}

} // namespace

TEST_F(ModalityTest, ABarInADialogTakesARowOfItsOwnAndTheDialogGrowsForIt) {
    // A small question whose only buttons a bar laid over its body would cover.
    Ui::ConfirmOptions o;
    o.title = QStringLiteral("⚠️ إلغاء الحجز");
    o.text = QStringLiteral("هل أنت متأكد من إلغاء هذا الحجز؟ لا يمكن التراجع عن هذه العملية.");
    o.confirmText = QStringLiteral("نعم، إلغاء");
    std::optional<bool> answer;
    QPointer<Ui::Dialog> question = Ui::confirm(window.get(), o, [&](bool yes) { answer = yes; });
    QApplication::processEvents();
    // The height before the bar, to check that the dialog grows by the bar's row.
    const int before = question->height();

    // The shell's new-notification bar: it stays until used.
    int viewed = 0;
    MessageBarOptions bell;
    bell.tone = Ui::Tone::Accent;
    bell.actionText = QStringLiteral("عرض");
    bell.action = [&] { ++viewed; };
    // Although it is raised for the main window's field, the bar goes into the question, the
    // window that takes input.
    MessageBar::show(field, QStringLiteral("إشعار جديد: صيانة - تسرب مياه في الغرفة 204"), bell);
    QApplication::processEvents();
    QWidget* bar = MessageBar::visibleBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->window(), question.data());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(partsUnder(bar, question), QStringList()) << "nothing of the question is under the bar";
    // The dialog grows by at least the bar's height instead of laying the bar over its body, and
    // its frame stays within the screen's available area.
    EXPECT_GE(question->height(), before + bar->height()) << "the dialog grew by the bar's row";
    EXPECT_TRUE(question->rect().contains(QRect(bar->mapTo(question, QPoint()), bar->size())));
    EXPECT_LE(question->frameGeometry().bottom(), question->screen()->availableGeometry().bottom());

    // Both the bar's action and the question's buttons take a person's click.
    auto* view = bar->findChild<QPushButton*>(QStringLiteral("messageBarAction"));
    ASSERT_NE(view, nullptr);
    auto* yes = question->findChild<QPushButton*>(QStringLiteral("confirmYes"));
    // Answering Yes closes the question. The bar, which stays until used, must then move to the
    // main window.
    QTest::mouseClick(question->windowHandle(), Qt::LeftButton, {}, yes->mapTo(question, yes->rect().center()));
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(*answer);
    ASSERT_NE(MessageBar::visibleBar(), nullptr);
    WAIT_TRUE(MessageBar::visibleBar()->window() == window.get(), 2000); // it moves to the main window
    MessageBar::triggerVisibleAction();
    EXPECT_EQ(viewed, 1);
}

TEST_F(ModalityTest, ADialogGivesUpTheHeightOfItsBarAgainAndAScrollingBodyMakesRoomForIt) {
    QPointer<Ui::Dialog> form = openForm(window.get(), QStringLiteral("form"));
    QApplication::processEvents();
    // Height before the error bar. It must grow while the bar shows and come back to exactly this
    // value after dismissVisible.
    const int before = form->height();
    MessageBar::showError(field, QStringLiteral("فشل تسجيل النزيل."));
    QApplication::processEvents();
    ASSERT_NE(MessageBar::visibleBar(), nullptr);
    EXPECT_GT(form->height(), before);
    EXPECT_EQ(partsUnder(MessageBar::visibleBar(), form), QStringList());
    MessageBar::dismissVisible();
    QApplication::processEvents();
    EXPECT_EQ(form->height(), before);

    // A long scrolling form keeps its height: its body scrolls in a smaller view instead.
    auto* tall = new Ui::Dialog(window.get(), QStringLiteral("tall"), 420, Ui::Dialog::BodyKind::Scrolling);
    tall->setAttribute(Qt::WA_DeleteOnClose);
    for (int i = 0; i < 12; ++i)
        tall->body()->addWidget(Ui::field(QStringLiteral("f%1").arg(i), QStringLiteral("حقل"), tall->bodyWidget()));
    tall->addCancel(QStringLiteral("tallCancel"));
    tall->resize(420, 360);
    tall->open();
    QApplication::processEvents();
    // Viewport height before the bar, to show that the scroll view gives up the room.
    const int viewBefore = tall->scrollArea()->viewport()->height();
    MessageBar::showSuccess(field, QStringLiteral("تم الحفظ"));
    QApplication::processEvents();
    ASSERT_NE(MessageBar::visibleBar(), nullptr);
    EXPECT_EQ(MessageBar::visibleBar()->window(), tall);
    EXPECT_EQ(tall->height(), 360);
    EXPECT_LT(tall->scrollArea()->viewport()->height(), viewBefore);
    EXPECT_EQ(partsUnder(MessageBar::visibleBar(), tall), QStringList());
}

TEST_F(ModalityTest, ABarQueuedByAScreenThatHasClosedIsNotShown) {
    MessageBarOptions lasting;
    // A 60-second bar stays visible, so the next two bars wait in the queue.
    lasting.durationMs = 60000;
    MessageBar::show(field, QStringLiteral("تم تسجيل المغادرة"), lasting);
    auto* screen = new QWidget(window.get());
    QWidget third(window.get());
    MessageBar::showSuccess(screen, QStringLiteral("تم حذف النزيل"));
    MessageBar::showSuccess(&third, QStringLiteral("تم الحفظ"));
    EXPECT_EQ(MessageBar::queuedCount(), 2);
    delete screen; // the screen is left while its bar waits
    // Deleting screen drops its waiting bar. Dismissing the visible bar then shows the bar of
    // third, and the deleted screen's text is never shown.
    MessageBar::dismissVisible();
    EXPECT_EQ(MessageBar::visibleText(), "تم الحفظ");
    EXPECT_FALSE(MessageBar::shownTexts().contains(QStringLiteral("تم حذف النزيل")));
}
