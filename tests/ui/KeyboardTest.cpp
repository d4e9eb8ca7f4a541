#include "KeyboardUse.h"
#include "ScreenActions.h"
#include "Wait.h"
#include "ui/ModalLayer.h"
#include "ui/Chips.h"
#include "ui/Bidi.h"
#include "ui/Confirm.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/KeyboardPlace.h"
#include "ui/ProgressRing.h"
#include "ui/RowTable.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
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
        {"the opener has gone with the reload: the control nearest its place", "rowPay", true, false, "rowPrint"},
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


// The place of a control in its window as a person sees it: some of it in view of every area that
// scrolls it.
bool inView(QWidget* w) {
    return w && w->isVisible() && !w->visibleRegion().isEmpty();
}

using KeyboardUse::focusInside;

// A busy button, a send button in flight, the login button after a refusal: disabled while it has the
// keyboard, it keeps it (never the close icon or the control after it), takes no key meanwhile, and
// takes keys again once enabled.
TEST_F(KeyboardTest, AControlDisabledWhileItHasTheKeyboardKeepsItAndTakesKeysAgainWhenEnabled) {
    showWindow();
    struct Case {
        const char* name;
        bool inDialog; // in a dialog with a close icon (Qt's next from its last control), else a screen
        std::function<QWidget*(QWidget* parent)> make;
        std::function<void(QWidget*, bool)> setBusy;
    };
    const Case cases[] = {
        {"a dialog's busy send button", true,
         [](QWidget* p) -> QWidget* {
             return new Ui::BusyButton(QStringLiteral("📨"), QStringLiteral("إرسال الرد"), QStringLiteral("control"), p);
         },
         [](QWidget* w, bool busy) { static_cast<Ui::BusyButton*>(w)->setBusy(busy); }},
        {"a screen's button", false,
         [](QWidget* p) -> QWidget* {
             return Ui::button(QStringLiteral("تسجيل الدخول للنظام"), QStringLiteral("control"), p);
         },
         [](QWidget* w, bool busy) { w->setEnabled(!busy); }},
        {"an icon button", false,
         [](QWidget* p) -> QWidget* {
             return Ui::iconButton(QStringLiteral("🔄"), QStringLiteral("تحديث"), QStringLiteral("control"), p);
         },
         [](QWidget* w, bool busy) { w->setEnabled(!busy); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> screen;
        QPointer<Ui::Dialog> dialog;
        QWidget* parent = nullptr;
        if (c.inDialog) {
            dialog = new Ui::Dialog(window.get(), QStringLiteral("thread"), 420);
            dialog->addCloseButton(QStringLiteral("threadClose"));
            parent = dialog->bodyWidget();
        } else {
            screen = std::make_unique<QWidget>(window.get());
            new QVBoxLayout(screen.get());
            window->layout()->addWidget(screen.get());
            parent = screen.get();
        }
        QWidget* control = c.make(parent);
        parent->layout()->addWidget(control);
        auto* after = new Ui::ComboBox(parent);
        after->setObjectName(QStringLiteral("after"));
        after->addItems({QStringLiteral("الجميع"), QStringLiteral("الموظفون")});
        parent->layout()->addWidget(after);
        int presses = 0;
        QObject::connect(static_cast<QAbstractButton*>(control), &QAbstractButton::clicked, [&] { ++presses; });
        if (dialog) {
            dialog->open();
            WAIT_TRUE(QApplication::activeWindow() == dialog, 2000);
        } else {
            screen->show();
            window->activateWindow();
            WAIT_TRUE(QApplication::activeWindow() == window.get(), 2000);
        }
        control->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(focusName(), "control");

        c.setBusy(control, true);
        EXPECT_EQ(focusName(), "control") << "the keyboard stays on it";
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Space})
            keyToFocus(key);
        QApplication::processEvents();
        EXPECT_EQ(presses, 0) << "keys do nothing while it is disabled";
        EXPECT_EQ(after->currentIndex(), 0);
        if (dialog) {
            EXPECT_TRUE(dialog->isVisible()) << "no key reached the close icon";
        }

        c.setBusy(control, false);
        EXPECT_EQ(focusName(), "control");
        keyToFocus(Qt::Key_Space);
        EXPECT_EQ(presses, 1) << "it takes keys again";

        // Tab still moves on from a disabled control, to the control after it.
        c.setBusy(control, true);
        keyToFocus(Qt::Key_Tab);
        EXPECT_EQ(focusName(), "after");
        c.setBusy(control, false);
        if (dialog) {
            dialog->reject();
            delete dialog.data();
        }
    }
}

// A screen whose page holds a table that scrolls sideways, as the complaints, employees and invoices
// tabs do: a field above it, the side bar's item after the screen.
class TablePageTest : public KeyboardTest {
protected:
    void SetUp() override {
        KeyboardTest::SetUp();
        window->setLayoutDirection(Qt::RightToLeft);
        window->resize(520, 420);
        screen = new QWidget(window.get());
        screen->setObjectName(QStringLiteral("screen"));
        auto* screenCol = new QVBoxLayout(screen);
        page = new QScrollArea(screen);
        page->setObjectName(QStringLiteral("page"));
        page->setWidgetResizable(true);
        screenCol->addWidget(page);
        auto* content = new QWidget(page);
        page->setWidget(content);
        auto* col = new QVBoxLayout(content);
        search = Ui::field(QStringLiteral("search"), QStringLiteral("بحث"), content);
        col->addWidget(search);
        table = new Ui::RowTable(content, {{QStringLiteral("# الرقم"), 200},
                                           {QStringLiteral("العنوان"), 300},
                                           {QStringLiteral("الرد الإداري"), 300},
                                           {QStringLiteral("الإجراء"), 160}});
        table->setObjectName(QStringLiteral("complaintsTable"));
        table->setPageViewport(page->viewport());
        table->dataCount = [this] { return int(records.size()); };
        table->bindRow = [this](Ui::TableRow& row, int i) {
            const QString id = QString::number(records[size_t(i)]);
            row.setText(0, QStringLiteral("#") + id);
            row.setText(1, QStringLiteral("ضجيج"));
            row.setText(2, QStringLiteral("—"));
            auto* actions = row.actions(3);
            if (!disabledRecords.contains(records[size_t(i)]))
                actions->button(QStringLiteral("reply"), QStringLiteral("معالجة / رد"), QStringLiteral("reply_") + id, [] {})
                    ->setEnabled(!disabledButtons.contains(QStringLiteral("reply_") + id));
            actions->button(QStringLiteral("view"), QStringLiteral("عرض"), QStringLiteral("view_") + id, [] {})
                ->setEnabled(!disabledButtons.contains(QStringLiteral("view_") + id));
        };
        col->addWidget(table);
        col->addStretch();
        window->layout()->addWidget(screen);
        window->layout()->addWidget(Ui::button(QStringLiteral("لوحة المؤشرات"), QStringLiteral("sidebarHome"), window.get()));
        setRecords({1, 2, 3, 4, 5, 6, 7, 8});
        showWindow();
        QApplication::processEvents();
    }

    void setRecords(std::vector<int> ids) {
        records = std::move(ids);
        table->setRowCount(int(records.size()), true, true);
    }

    QPushButton* buttonOf(const QString& name) const { return screen->findChild<QPushButton*>(name); }

    QWidget* screen = nullptr;
    QScrollArea* page = nullptr;
    QLineEdit* search = nullptr;
    Ui::RowTable* table = nullptr;
    std::vector<int> records;
    QList<int> disabledRecords;
    QStringList disabledButtons; // as a record's request in flight disables its button
};

TEST_F(TablePageTest, ATableShowsItsStartSideFirstAndTabBringsEachControlIntoViewInsideIt) {
    QPushButton* first = buttonOf(QStringLiteral("reply_1"));
    ASSERT_NE(first, nullptr);
    QLabel* number = nullptr;
    for (QLabel* l : table->rowAt(0)->findChildren<QLabel*>())
        if (Ui::plain(l->text()) == QLatin1String("#1"))
            number = l;
    ASSERT_NE(number, nullptr);
    EXPECT_TRUE(inView(number)) << "the start side (the right in Arabic) first";
    EXPECT_FALSE(inView(first)) << "the window is narrower than the table";

    // From the field above the table, Tab reaches the table (Left and Right scroll it) and each row's
    // buttons, each brought into view within the table as well as within the page.
    search->setFocus(Qt::TabFocusReason);
    QStringList reached;
    for (int i = 0; i < 17; ++i) {
        keyToFocus(Qt::Key_Tab);
        QApplication::processEvents();
        QWidget* w = QApplication::focusWidget();
        reached << focusName();
        EXPECT_TRUE(inView(w)) << focusName().toStdString() << " stands outside the window";
    }
    QStringList expected{QStringLiteral("complaintsTable")};
    for (int id = 1; id <= 8; ++id)
        expected << QStringLiteral("reply_%1").arg(id) << QStringLiteral("view_%1").arg(id);
    EXPECT_EQ(reached, expected);
}

// A row that a reload rebinds keeps its buttons in the order they are seen, whatever order they were
// made in: a status change that adds a button puts it where it stands.
TEST_F(TablePageTest, ARowsButtonsKeepTheirVisualOrderAfterARebindAddsOne) {
    disabledRecords = {1};
    setRecords({1, 2});
    QApplication::processEvents();
    disabledRecords.clear(); // the reload brings record 1's reply button, made after its view button
    setRecords({1, 2});
    QApplication::processEvents();
    search->setFocus(Qt::TabFocusReason);
    QStringList reached;
    for (int i = 0; i < 5; ++i) {
        keyToFocus(Qt::Key_Tab);
        reached << focusName();
    }
    EXPECT_EQ(reached, (QStringList{"complaintsTable", "reply_1", "view_1", "reply_2", "view_2"}));
}

// The list hides while it reloads; the control that had the keyboard takes it back once the list
// shows again, brought into view within its table (which the reload scrolled back to its start) as
// well as its page. Its record gone, the control of the record that took its place; never a control
// that is disabled now. Meanwhile the part that keeps it reads as the wait to assistive tools.
TEST_F(TablePageTest, AfterAReloadTheKeyboardGoesBackToItsRecordInViewElseToTheNearestUsableControl) {
    struct Case {
        const char* name;
        const char* start;
        std::vector<int> after;
        const char* disabled; // a control the reload disables, or ""
        const char* focus;
    } cases[] = {
        {"the same record", "reply_3", {1, 2, 3, 4}, "", "reply_3"},
        {"the record moved", "reply_3", {3, 1, 2, 4}, "", "reply_3"},
        {"the record has gone", "reply_3", {1, 2, 4, 5}, "", "reply_4"},
        {"the last record has gone", "reply_4", {1, 2, 3}, "", "reply_3"},
        {"its control is disabled now", "reply_2", {1, 2, 3}, "reply_2", "view_2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setRecords({1, 2, 3, 4});
        QApplication::processEvents();
        QPushButton* start = buttonOf(QString::fromLatin1(c.start));
        ASSERT_NE(start, nullptr);
        start->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(inView(start));
        // The reload: the list hides, its data changes and its table is back at its start.
        Ui::setShownKeepingFocus(table, false);
        EXPECT_TRUE(focusInside(screen)) << "the keyboard waits in the screen, not in the side bar";
        QWidget* waits = QApplication::focusWidget();
        ASSERT_NE(waits, nullptr);
        EXPECT_FALSE(waits->accessibleName().isEmpty()) << "assistive tools read where it waits";
        if (*c.disabled)
            disabledButtons = {QString::fromLatin1(c.disabled)};
        setRecords(c.after);
        table->horizontalScrollBar()->setValue(0);
        Ui::setShownKeepingFocus(table, true);
        QApplication::processEvents();
        EXPECT_EQ(focusName(), c.focus);
        EXPECT_TRUE(inView(QApplication::focusWidget())) << "in view within the table and the page";
        EXPECT_TRUE(waits->accessibleName().isEmpty()) << "the wait's name goes with the wait";
        disabledButtons.clear();
    }
}

// A dialog opened from a row's button gives the keyboard back when it closes: to the button while it
// stands for the same record, else to that record's button (a reload recycled the widget for another
// record meanwhile), else to the nearest usable control (the button is disabled now: its record's
// request is in flight).
TEST_F(TablePageTest, AClosedDialogGivesTheKeyboardToItsOpenersRecordNeverToARecycledOrDisabledWidget) {
    struct Case {
        const char* name;
        std::vector<int> reload; // what a reload meanwhile shows, or empty: none
        const char* disabled;    // the control disabled meanwhile, or ""
        const char* focus;
    } cases[] = {
        {"nothing changed", {}, "", "reply_3"},
        {"its widget now shows another record", {1, 2, 4, 3}, "", "reply_3"},
        {"its record has gone", {1, 2, 4}, "", "reply_4"},
        {"its button is disabled now", {}, "reply_3", "view_3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setRecords({1, 2, 3, 4});
        QApplication::processEvents();
        QPushButton* opener = buttonOf(QStringLiteral("reply_3"));
        ASSERT_NE(opener, nullptr);
        opener->setFocus(Qt::TabFocusReason);
        auto* d = new Ui::Dialog(screen, QStringLiteral("reply"), 360);
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->addCancel(QStringLiteral("replyCancel"));
        QPointer<Ui::Dialog> open = d;
        d->open();
        WAIT_TRUE(QApplication::activeWindow() == d, 2000);
        if (!c.reload.empty())
            setRecords(c.reload);
        if (*c.disabled)
            buttonOf(QString::fromLatin1(c.disabled))->setEnabled(false);
        QApplication::processEvents();
        keyToFocus(Qt::Key_Escape);
        WAIT_TRUE(!open, 2000);
        WAIT_TRUE(QApplication::activeWindow() == window.get(), 2000);
        EXPECT_EQ(focusName(), c.focus);
        EXPECT_TRUE(inView(QApplication::focusWidget()));
        if (*c.disabled)
            buttonOf(QString::fromLatin1(c.disabled))->setEnabled(true);
    }
}

// Two dialogs over the window: the second one closing leaves the keyboard in the first, which still
// covers the window; the window beneath takes no key even when it is brought forward.
TEST_F(TablePageTest, ADialogThatClosesUnderAnotherDialogLeavesTheWindowBeneathCovered) {
    search->setFocus(Qt::TabFocusReason);
    auto* lower = new Ui::Dialog(screen, QStringLiteral("lower"), 420);
    lower->setAttribute(Qt::WA_DeleteOnClose);
    auto* lowerField = Ui::field(QStringLiteral("lowerField"), QStringLiteral("الاسم"), lower->bodyWidget());
    lower->body()->addWidget(lowerField);
    lower->addCancel(QStringLiteral("lowerCancel"));
    QPointer<Ui::Dialog> lowerOpen = lower;
    lower->open();
    WAIT_TRUE(QApplication::activeWindow() == lower, 2000);
    // The second one is opened over the window, not over the first (a message of the window).
    auto* upper = new Ui::Dialog(window.get(), QStringLiteral("upper"), 300);
    upper->setAttribute(Qt::WA_DeleteOnClose);
    upper->addCancel(QStringLiteral("upperCancel"));
    QPointer<Ui::Dialog> upperOpen = upper;
    upper->open();
    WAIT_TRUE(QApplication::activeWindow() == upper, 2000);
    keyToFocus(Qt::Key_Escape);
    WAIT_TRUE(!upperOpen, 2000);
    WAIT_TRUE(QApplication::activeWindow() == lower, 2000);
    EXPECT_EQ(focusName(), "lowerField");

    window->activateWindow(); // the user brings the window beneath forward
    for (Qt::Key key : {Qt::Key_A, Qt::Key_B, Qt::Key_C})
        QTest::keyClick(window->windowHandle(), key);
    QApplication::processEvents();
    EXPECT_TRUE(search->text().isEmpty()) << "the window beneath took keys while a dialog covers it";
    WAIT_TRUE(QApplication::activeWindow() == lower, 2000);
    lower->reject();
    WAIT_TRUE(!lowerOpen, 2000);
    WAIT_TRUE(QApplication::activeWindow() == window.get(), 2000);
    EXPECT_EQ(focusName(), "search") << "the first dialog gives it back to its opener";
}

} // namespace
