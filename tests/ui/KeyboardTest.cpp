#include "ScreenActions.h"
#include "Wait.h"
#include "ui/ModalLayer.h"
#include "ui/Chips.h"
#include "ui/Confirm.h"
#include "ui/Dialog.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace {

// What a person's keyboard reaches: the widget with the focus, in the active window.
void keyToFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    ASSERT_NE(QApplication::focusWidget(), nullptr) << "the keyboard reaches nothing";
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

QString focusName() {
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QStringLiteral("<nothing>");
}

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        Ui::installStyle();
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        new QVBoxLayout(window.get());
    }
    void TearDown() override { closeScreenHost(window); }

    // A button of the main window that counts its presses.
    template <class Button> Button* add(Button* b) {
        window->layout()->addWidget(b);
        QObject::connect(b, &QAbstractButton::clicked, [this, b] { ++presses[b->objectName()]; });
        return b;
    }

    void showWindow() {
        window->show();
        window->activateWindow();
        WAIT_TRUE(QApplication::activeWindow() == window.get(), 2000);
    }

    std::unique_ptr<QWidget> window;
    std::map<QString, int> presses;
};

TEST_F(KeyboardTest, ReturnAndEnterPressTheFocusedButtonAndAFieldPressesNothing) {
    struct Case {
        const char* name;
        const char* focus; // the control with the keyboard
        Qt::Key key;
        bool enterButton;    // the dialog's save is its Enter button
        const char* pressed; // the button pressed, or "" for none
        bool closes;
    } cases[] = {
        {"Return on save", "formSave", Qt::Key_Return, false, "formSave", false},
        {"Enter on save", "formSave", Qt::Key_Enter, false, "formSave", false},
        {"Return on cancel", "formCancel", Qt::Key_Return, false, "formCancel", true},
        {"Return on a chip", "formChip", Qt::Key_Return, false, "formChip", false},
        {"Return on cancel while save is the Enter button", "formCancel", Qt::Key_Return, true, "formCancel", true},
        {"Return in a field", "formField", Qt::Key_Return, false, "", false},
        {"Enter in a field", "formField", Qt::Key_Enter, false, "", false},
        {"Return in a field with an Enter button", "formField", Qt::Key_Return, true, "formSave", false},
    };
    showWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* d = new Ui::Dialog(window.get(), QStringLiteral("form"), 420);
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->body()->addWidget(Ui::field(QStringLiteral("formField"), QStringLiteral("الاسم"), d->bodyWidget()));
        d->body()->addWidget(new Ui::Chip(QStringLiteral("USD"), QStringLiteral("formChip"), d->bodyWidget()));
        QPushButton* cancel = d->addCancel(QStringLiteral("formCancel"));
        QPushButton* save = d->addAction(QStringLiteral("حفظ"), QStringLiteral("formSave"), Ui::Button::Filled);
        if (c.enterButton)
            Ui::setEnterButton(save);
        std::map<QString, int> pressed;
        for (QAbstractButton* b : d->findChildren<QAbstractButton*>())
            QObject::connect(b, &QAbstractButton::clicked, [&pressed, b] { ++pressed[b->objectName()]; });
        QPointer<Ui::Dialog> open = d;
        d->open();
        WAIT_TRUE(QApplication::activeWindow() == d, 2000);
        d->findChild<QWidget*>(QString::fromLatin1(c.focus))->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(focusName(), c.focus);
        EXPECT_FALSE(cancel->autoDefault());

        keyToFocus(c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QApplication::processEvents();
        std::map<QString, int> expected;
        if (*c.pressed)
            expected[QString::fromLatin1(c.pressed)] = 1;
        EXPECT_EQ(pressed, expected);
        EXPECT_EQ(!open || !open->isVisible(), c.closes);
        if (open)
            open->reject();
        WAIT_TRUE(!open, 2000);
    }
}

TEST_F(KeyboardTest, ReturnAndEnterPressTheFocusedButtonOfAScreenOnce) {
    QPushButton* confirm = add(Ui::button(QStringLiteral("تأكيد"), QStringLiteral("screenConfirm"), window.get()));
    QToolButton* remove = add(
        Ui::iconButton(QStringLiteral("🗑️"), QStringLiteral("حذف"), QStringLiteral("screenDelete"), window.get()));
    auto* search = Ui::field(QStringLiteral("screenSearch"), QStringLiteral("بحث"), window.get());
    window->layout()->addWidget(search);
    showWindow();
    for (QWidget* w : {static_cast<QWidget*>(confirm), static_cast<QWidget*>(remove)})
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            SCOPED_TRACE(w->objectName().toStdString() + (key == Qt::Key_Return ? " Return" : " Enter"));
            presses.clear();
            w->setFocus(Qt::TabFocusReason);
            keyToFocus(key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            EXPECT_EQ(presses, (std::map<QString, int>{{w->objectName(), 1}}));
        }
    // A held key presses once; a key with Ctrl is not a press; Return in a field presses nothing.
    presses.clear();
    confirm->setFocus(Qt::TabFocusReason);
    QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(confirm, &held);
    keyToFocus(Qt::Key_Return, Qt::ControlModifier);
    search->setFocus(Qt::TabFocusReason);
    keyToFocus(Qt::Key_Return);
    EXPECT_TRUE(presses.empty());
}

TEST_F(KeyboardTest, NoButtonOfAnyDialogIsAnAutoDefault) {
    // A dialog that is not the kit's: Return in its field presses none of its buttons, and a focused
    // button does not become the one that Return in the field presses.
    showWindow();
    QPointer<QDialog> d = new QDialog(window.get());
    d->setAttribute(Qt::WA_DeleteOnClose);
    auto* col = new QVBoxLayout(d);
    auto* quit = new QPushButton(QStringLiteral("إغلاق البرنامج"), d);
    quit->setObjectName(QStringLiteral("quit"));
    auto* line = new QLineEdit(d);
    col->addWidget(quit);
    col->addWidget(line);
    int quits = 0;
    QObject::connect(quit, &QPushButton::clicked, [&] { ++quits; });
    d->open();
    WAIT_TRUE(QApplication::activeWindow() == d.data(), 2000);
    EXPECT_FALSE(quit->autoDefault());
    EXPECT_FALSE(quit->isDefault());
    quit->setFocus(Qt::TabFocusReason);
    line->setFocus(Qt::TabFocusReason);
    keyToFocus(Qt::Key_Return);
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(d && d->isVisible());
    delete d.data();
}

// A dialog without an input starts on its present choice or on the button it is there for, never on
// its close icon, which Space would press at once.
TEST_F(KeyboardTest, ADialogWithoutAnInputStartsOnItsChoiceOrItsMainButton) {
    showWindow();
    struct Case {
        const char* name;
        bool tiles; // two tiles, the second selected, in the body
        Ui::Tone confirmTone;
        const char* focus;
    } cases[] = {
        {"its selected tile", true, Ui::Tone::Primary, "tileEn"},
        {"its main button", false, Ui::Tone::Primary, "dialogYes"},
        {"a red answer stays one key away", false, Ui::Tone::Danger, "dialogNo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* d = new Ui::Dialog(window.get(), QStringLiteral("choice"), 420);
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->setTitle(QStringLiteral("⚙️ إعدادات"));
        d->addCloseButton(QStringLiteral("dialogClose"));
        if (c.tiles) {
            auto* ar = new Ui::SelectionTile(QStringLiteral("العربية"), QStringLiteral("tileAr"), d->bodyWidget());
            auto* en = new Ui::SelectionTile(QStringLiteral("English"), QStringLiteral("tileEn"), d->bodyWidget());
            en->setSelectedTile(true);
            d->body()->addWidget(ar);
            d->body()->addWidget(en);
        }
        d->addCancel(QStringLiteral("dialogNo"));
        d->addAction(QStringLiteral("نعم"), QStringLiteral("dialogYes"), Ui::Button::Filled, c.confirmTone);
        QPointer<Ui::Dialog> open = d;
        d->open();
        WAIT_TRUE(QApplication::activeWindow() == d, 2000);
        EXPECT_EQ(focusName(), c.focus);
        d->reject();
        WAIT_TRUE(!open, 2000);
    }
}

// A screen as the shell holds one: its page of rows, which a reload hides and shows again, and
// the side bar after it in the order Tab visits.
class OpenerTest : public KeyboardTest {
protected:
    void SetUp() override {
        KeyboardTest::SetUp();
        screen = new QWidget(window.get());
        screen->setObjectName(QStringLiteral("screen"));
        // The tab's page scrolls, as the shell's tabs do: the scroll area is a stop of its own.
        auto* scroll = new QScrollArea(screen);
        scroll->setWidgetResizable(true);
        (new QVBoxLayout(screen))->addWidget(scroll);
        auto* content = new QWidget(scroll);
        scroll->setWidget(content);
        auto* screenCol = new QVBoxLayout(content);
        search = Ui::field(QStringLiteral("screenSearch"), QStringLiteral("بحث"), content);
        screenCol->addWidget(search);
        page = new QWidget(content);
        auto* pageCol = new QVBoxLayout(page);
        opener = Ui::button(QStringLiteral("سداد"), QStringLiteral("rowPay"), page);
        pageCol->addWidget(opener);
        pageCol->addWidget(Ui::button(QStringLiteral("طباعة"), QStringLiteral("rowPrint"), page));
        screenCol->addWidget(page);
        window->layout()->addWidget(screen);
        window->layout()->addWidget(
            Ui::button(QStringLiteral("لوحة المؤشرات"), QStringLiteral("sidebarHome"), window.get()));
        showWindow();
    }

    // The dialog its opener's press opens (over the screen), closed with Escape.
    void openAndClose() {
        auto* d = new Ui::Dialog(screen, QStringLiteral("receipt"), 360);
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->addCancel(QStringLiteral("receiptClose"));
        QPointer<Ui::Dialog> open = d;
        d->open();
        WAIT_TRUE(QApplication::activeWindow() == d, 2000);
        keyToFocus(Qt::Key_Escape);
        WAIT_TRUE(!open, 2000);
        WAIT_TRUE(QApplication::activeWindow() == window.get(), 2000);
    }

    QWidget* screen = nullptr;
    QWidget* page = nullptr;
    QLineEdit* search = nullptr;
    QPushButton* opener = nullptr;
};

TEST_F(OpenerTest, AClosedDialogGivesTheKeyboardBackToItsOpenerOrItsScreen) {
    struct Case {
        const char* name;
        const char* start; // the control the user presses to open the dialog
        bool reload;       // the page is hidden and shown again before the dialog opens
        bool openerStays;  // the opener is in the page after the reload
        const char* focus; // where the keyboard is once the dialog has closed
    } cases[] = {
        {"nothing changed", "rowPay", false, true, "rowPay"},
        {"the page reloaded", "rowPay", true, true, "rowPay"},
        {"the opener has gone with the reload", "rowPay", true, false, "screenSearch"},
        {"the user was on the side bar", "sidebarHome", false, true, "sidebarHome"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opener->show();
        // The user's press gives it the keyboard.
        QTest::mouseClick(window->findChild<QWidget*>(QString::fromLatin1(c.start)), Qt::LeftButton);
        ASSERT_EQ(focusName(), c.start);
        if (c.reload) {
            page->hide(); // Qt moves the keyboard on at once, to the side bar
            ASSERT_EQ(focusName(), "sidebarHome");
            opener->setVisible(c.openerStays);
            page->show();
        }
        openAndClose();
        EXPECT_EQ(focusName(), c.focus);
    }
}

} // namespace
