#include "ScreenActions.h"
#include "Wait.h"
#include "core/AppState.h"
#include "core/MessageBar.h"
#include "core/ModalLayer.h"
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
        field->setFocus();
        AppState::navigatorKey = window.get();
        MessageBar::resetForTests();
    }
    void TearDown() override { closeScreenHost(window); }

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

QAccessibleActionInterface* actionsOf(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->actionInterface() : nullptr;
}

TEST_F(ModalityTest, AClickOutsideClosesOnlyTheDialogsThatSaySoAndDoesNothingElse) {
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
        QWidget* opener = new QWidget(window.get());
        Ui::setDialogsCloseOnOutsideClick(opener, c.openerCloses);
        QPointer<Ui::Dialog> d = openDialog(opener);
        if (c.dialogCloses)
            d->setClosesOnOutsideClick(true);
        std::optional<int> result;
        QObject::connect(d, &QDialog::finished, [&](int r) { result = r; });
        ASSERT_EQ(ModalLayer::activeDialog(), d.data());

        clickOutside(d);
        QApplication::processEvents();
        EXPECT_EQ(pressedBeneath, 0) << "the window beneath takes no click";
        if (c.closes) {
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(*result, QDialog::Rejected); // as its cancel
            EXPECT_EQ(ModalLayer::activeDialog(), nullptr);
        } else {
            EXPECT_FALSE(result.has_value());
            EXPECT_TRUE(d->isVisible());
            d->reject();
        }
        delete opener;
        // Once it has gone, the window beneath works again.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, beneath->geometry().center());
        EXPECT_EQ(pressedBeneath, 1);
        pressedBeneath = 0;
    }
}

TEST_F(ModalityTest, TheWindowBeneathTakesNoKeysWhileADialogIsOpen) {
    QPointer<Ui::Dialog> d = openDialog(window.get());
    window->activateWindow(); // the user brings the main window forward
    for (Qt::Key key : {Qt::Key_A, Qt::Key_B, Qt::Key_C})
        QTest::keyClick(window->windowHandle(), key);
    QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
    EXPECT_TRUE(field->text().isEmpty());
    d->reject();
    QApplication::processEvents();
    EXPECT_EQ(window->focusWidget(), field) << "its focus comes back";
}

TEST_F(ModalityTest, AClickOutsideANestedDialogClosesTheTopmostOnly) {
    QPointer<Ui::Dialog> lower = openDialog(window.get(), 600);
    lower->setClosesOnOutsideClick(true);
    QPointer<Ui::Dialog> upper = openDialog(lower, 250);
    upper->setClosesOnOutsideClick(true);
    EXPECT_EQ(ModalLayer::activeDialog(), upper.data());

    clickOutside(upper); // on the lower dialog, beside the upper one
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
    Ui::setDialogsCloseOnOutsideClick(window.get());
    std::optional<bool> answer;
    QPointer<Ui::Dialog> d = Ui::confirm(window.get(), o, [&](bool yes) { answer = yes; });
    clickOutside(d);
    WAIT_TRUE(answer.has_value(), 2000);
    EXPECT_FALSE(*answer);
}

TEST_F(ModalityTest, TheErrorDialogStaysOnAClickOutside) {
    AppState::showGlobalErrorDialog(QStringLiteral("boom"), QStringLiteral("خطأ"));
    QPointer<QWidget> error = window->findChild<QDialog*>(QStringLiteral("globalErrorDialog"));
    ASSERT_TRUE(error);
    ASSERT_EQ(ModalLayer::activeDialog(), error.data());
    clickOutside(error);
    QTest::qWait(50);
    EXPECT_TRUE(error && error->isVisible());
    EXPECT_EQ(pressedBeneath, 0);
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
    MessageBar::show(field, QStringLiteral("✓ تم حفظ كشف الحساب بنجاح في:"), o);

    QWidget* bar = MessageBar::visibleBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->window(), d.data());
    EXPECT_TRUE(bar->isVisible());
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
    WAIT_TRUE(MessageBar::visibleBar() && MessageBar::visibleBar()->window() == window.get(), 2000);
    EXPECT_TRUE(MessageBar::visibleBar()->isVisible());
}

TEST_F(ModalityTest, ABarRaisedAsADialogClosesShowsOnTheMainWindow) {
    QPointer<Ui::Dialog> d = openDialog(window.get());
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
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    actions->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(chip->isChecked());
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(chip)->state().checked);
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
    actionsOf(chips[1])->doAction(QAccessibleActionInterface::toggleAction()); // the chosen one again
    EXPECT_EQ(checked(), QStringList{"maintenance"});
    chips[2]->toggle(); // flipped without a click
    QApplication::processEvents();
    EXPECT_EQ(checked(), QStringList{"maintenance"});
    EXPECT_EQ(group.value(), "maintenance");
}

TEST_F(ModalityTest, AnIconButtonsAssistivePressReturnsWhileTheQuestionItOpensStaysOpen) {
    QToolButton* remove =
        Ui::iconButton(QStringLiteral("🗑️"), QStringLiteral("حذف"), QStringLiteral("removeButton"), window.get());
    std::optional<bool> answer;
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
    clickButton(question, QStringLiteral("confirmYes"));
    EXPECT_EQ(answer, std::optional<bool>(true));
}

} // namespace
