/*
 * Checks, on a bare X server with no window manager, that the application's dialogs take the
 * keyboard when opened and hand it back on closing. It also checks that they stack above what they
 * cover and carry the modal state and owner hints a window manager reads. The helpers query the
 * server directly over Qt's own xcb connection, wrapping each reply in a Reply that frees it with
 * std::free. The fixture shows a main window with one line edit and waits until the server maps it
 * and gives it the input focus. Each test then opens forms over it with openForm and waits for
 * focus and stacking to change.
 */
#include "ScreenActions.h"
#include "Wait.h"
#include "core/AppState.h"
#include "ui/ModalLayer.h"
#include "platform/QtSaveFileDialog.h"
#include "ui/Dialog.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/xcb.h>

namespace {

// xcb returns malloc'd reply structs that the caller must free; the deleter does this even when a
// test returns early.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> Reply<T> reply(T* raw) {
    return Reply<T>(raw, &std::free);
}

xcb_connection_t* x11() {
    auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Null when Qt runs on another platform, which SetUp turns into a failed assertion.
    return native ? native->connection() : nullptr;
}

xcb_atom_t atom(const char* name) {
    // Passing 0 for only_if_exists makes the server create the atom if it is new; a failed request
    // gives XCB_ATOM_NONE.
    auto r = reply(xcb_intern_atom_reply(x11(), xcb_intern_atom(x11(), 0, std::strlen(name), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The window that typed keys go to, as the X server sees it.
xcb_window_t inputFocus() {
    auto r = reply(xcb_get_input_focus_reply(x11(), xcb_get_input_focus(x11()), nullptr));
    return r ? r->focus : xcb_window_t(XCB_WINDOW_NONE);
}

xcb_window_t idOf(QWidget* w) {
    // winId creates the native window if the widget has none yet.
    return static_cast<xcb_window_t>(w->winId());
}

std::vector<xcb_atom_t> atomsOf(QWidget* w, const char* property, xcb_atom_t type) {
    // Reads from offset 0 up to 64 32-bit units without deleting the property, and accepts only
    // format-32 data.
    auto r =
        reply(xcb_get_property_reply(x11(), xcb_get_property(x11(), 0, idOf(w), atom(property), type, 0, 64), nullptr));
    std::vector<xcb_atom_t> out;
    if (r && r->format == 32) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(r.get()));
        // The value length is in bytes, so two atoms (8 bytes) give a vector of two.
        out.assign(data, data + xcb_get_property_value_length(r.get()) / 4);
    }
    return out;
}

// Where a window stands among the screen's windows, bottom first.
int stackingIndex(QWidget* w) {
    xcb_connection_t* c = x11();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The root's children come back in stacking order, bottom to top; -1 means the window is not a
    // direct child of the root.
    auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        if (children[i] == idOf(w))
            return i;
    return -1;
}

bool mapped(QWidget* w) {
    auto r = reply(xcb_get_window_attributes_reply(x11(), xcb_get_window_attributes(x11(), idOf(w)), nullptr));
    // Viewable means mapped with all ancestors mapped, which is the state that focus and stacking
    // checks need.
    return r && r->map_state == XCB_MAP_STATE_VIEWABLE;
}

class NoWindowManager : public ::testing::Test {
protected:
    void SetUp() override {
        // An assertion in SetUp ends the test before its body runs.
        ASSERT_NE(x11(), nullptr) << "these tests run on an X server (xvfb-run, QT_QPA_PLATFORM=xcb)";
        // Installed before any widget is built, so every widget of the test gets the style.
        Ui::installStyle(); // the kit's rules, as at the workstation's start
        window = std::make_unique<QWidget>();
        window->setWindowTitle(QStringLiteral("tarvelo"));
        window->resize(900, 640);
        auto* col = new QVBoxLayout(window.get());
        field = new QLineEdit(window.get());
        col->addWidget(field);
        window->show();
        // The error dialog test later finds its dialog among this window's children.
        AppState::navigatorKey = window.get();
        // The X server refuses the input focus to a window that is not viewable, so the test waits
        // for mapping before activating.
        WAIT_TRUE(mapped(window.get()), 3000);
        window->activateWindow();
        field->setFocus();
        WAIT_TRUE(inputFocus() == idOf(window.get()), 3000);
    }
    void TearDown() override { closeScreenHost(window); }

    Ui::Dialog* openForm(QWidget* parent, const QString& name) {
        auto* d = new Ui::Dialog(parent, name, 420);
        // The dialog deletes itself when closed, which the null checks on the QPointers rely on.
        d->setAttribute(Qt::WA_DeleteOnClose);
        // Object names derive from name, so a test finds the field as name + "Field".
        d->body()->addWidget(Ui::field(name + QStringLiteral("Field"), QStringLiteral("الاسم"), d->bodyWidget()));
        d->addCancel(name + QStringLiteral("Cancel"));
        d->open();
        return d;
    }

    std::unique_ptr<QWidget> window;
    QLineEdit* field = nullptr;
};

TEST_F(NoWindowManager, ADialogTakesTheKeyboardOnOpeningAndGivesItBackOnClosing) {
    QPointer<Ui::Dialog> lower = openForm(window.get(), QStringLiteral("lower"));
    WAIT_TRUE(inputFocus() == idOf(lower), 3000);
    // Typing goes through Qt, so Qt's active window must match the server's focus before keys are
    // sent.
    WAIT_TRUE(QApplication::activeWindow() == lower.data(), 3000);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Rana"));
    EXPECT_EQ(lower->findChild<QLineEdit*>(QStringLiteral("lowerField"))->text(), "Rana");

    QPointer<Ui::Dialog> upper = openForm(lower, QStringLiteral("upper"));
    WAIT_TRUE(inputFocus() == idOf(upper), 3000);
    // A dialog opened over another must sit higher in the root's stacking order.
    EXPECT_GT(stackingIndex(upper), stackingIndex(lower));
    pressKeyIn(upper, Qt::Key_Escape); // once Qt too has seen the keyboard move
    WAIT_TRUE(!upper, 3000);
    // Escape closes the top dialog, and the keyboard must return to the dialog beneath rather than
    // jump to the main window.
    WAIT_TRUE(inputFocus() == idOf(lower), 3000) << "the dialog beneath takes the keyboard back";

    pressKeyIn(lower, Qt::Key_Escape);
    WAIT_TRUE(!lower, 3000);
    WAIT_TRUE(inputFocus() == idOf(window.get()), 3000) << "and the main window once the last one has gone";
    // Focus returns to the line edit that had it before any dialog opened.
    WAIT_TRUE(QApplication::focusWidget() == field, 3000);
}

TEST_F(NoWindowManager, TheWindowManagerIsToldADialogIsModalAndWhoseItIs) {
    QPointer<Ui::Dialog> d = openForm(window.get(), QStringLiteral("form"));
    WAIT_TRUE(mapped(d), 3000);
    const std::vector<xcb_atom_t> state = atomsOf(d, "_NET_WM_STATE", XCB_ATOM_ATOM);
    // With no window manager, nothing else writes _NET_WM_STATE, so the modal atom there comes
    // from the application.
    EXPECT_NE(std::find(state.begin(), state.end(), atom("_NET_WM_STATE_MODAL")), state.end());
    const std::vector<xcb_atom_t> owner = atomsOf(d, "WM_TRANSIENT_FOR", XCB_ATOM_WINDOW);
    ASSERT_EQ(owner.size(), 1u);
    // WM_TRANSIENT_FOR must name exactly one window: the main window that opened the form.
    EXPECT_EQ(owner[0], idOf(window.get()));

    // Shown again after it was hidden (a window manager drops the state of a withdrawn window).
    d->hide();
    WAIT_TRUE(!mapped(d), 3000);
    // Deleting the property by hand while the dialog is unmapped mimics a window manager that
    // clears a withdrawn window's state; showing it again must write the state back.
    xcb_delete_property(x11(), idOf(d), atom("_NET_WM_STATE"));
    d->show();
    WAIT_TRUE(mapped(d), 3000);
    const std::vector<xcb_atom_t> again = atomsOf(d, "_NET_WM_STATE", XCB_ATOM_ATOM);
    EXPECT_NE(std::find(again.begin(), again.end(), atom("_NET_WM_STATE_MODAL")), again.end());
    d->reject();
}

TEST_F(NoWindowManager, TheErrorDialogOpensAboveADialogAndTakesTheKeyboardAndItsClick) {
    QPointer<Ui::Dialog> checkout = openForm(window.get(), QStringLiteral("checkout"));
    WAIT_TRUE(inputFocus() == idOf(checkout), 3000);
    AppState::showGlobalErrorDialog(QStringLiteral("Operation timed out"), QStringLiteral("خطأ في تسجيل الخروج"));
    QPointer<QDialog> error = window->findChild<QDialog*>(QStringLiteral("globalErrorDialog"));
    ASSERT_TRUE(error);
    WAIT_TRUE(mapped(error), 3000);
    WAIT_TRUE(inputFocus() == idOf(error), 3000);
    // Lets pending events run before stacking is compared, so a late raise of the form beneath
    // would show up.
    QTest::qWait(100); // whatever would raise the dialog beneath has run
    EXPECT_GT(stackingIndex(error), stackingIndex(checkout)) << "the error is not hidden beneath the dialog";
    EXPECT_EQ(inputFocus(), idOf(error));

    auto* ok = error->findChild<QPushButton*>(QStringLiteral("globalErrorOk"));
    ASSERT_NE(ok, nullptr);
    // Clicks through the dialog's window handle at the centre of OK, mapped into the dialog's
    // coordinates.
    QTest::mouseClick(error->windowHandle(), Qt::LeftButton, {}, ok->mapTo(error, ok->rect().center()));
    WAIT_TRUE(!error || !error->isVisible(), 3000);
    // Once the error is gone, the keyboard returns to the form beneath, not to the main window.
    WAIT_TRUE(inputFocus() == idOf(checkout), 3000);
    checkout->reject();
}

TEST_F(NoWindowManager, TheWindowBeneathQtsSaveDialogTakesTheKeyboardBackWhenItCloses) {
    struct Case {
        const char* name;
        bool overADialog; // opened from a dialog of the layer, else from the main window
        Qt::Key closeWith;
    } cases[] = {
        {"from the main window, cancelled", false, Qt::Key_Escape},
        {"from a dialog, cancelled", true, Qt::Key_Escape},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With overADialog false, the form pointer stays null, and the main window with its line
        // edit is the window beneath.
        QPointer<Ui::Dialog> form = c.overADialog ? openForm(window.get(), QStringLiteral("statement")) : nullptr;
        QWidget* beneath = form ? static_cast<QWidget*>(form) : window.get();
        QWidget* focus = form ? static_cast<QWidget*>(form->findChild<QLineEdit*>(QStringLiteral("statementField")))
                              : static_cast<QWidget*>(field);
        WAIT_TRUE(inputFocus() == idOf(beneath), 3000);
        WAIT_TRUE(QApplication::focusWidget() == focus, 3000);

        // Set by the callback, so the wait below shows that the save dialog has answered.
        bool answered = false;
        platform::QtSaveFileDialog().ask(beneath, QStringLiteral("حفظ"), QStringLiteral("كشف.pdf"),
                                         QStringLiteral("ملفات PDF (*.pdf)|*.pdf"), 45000,
                                         [&](const std::optional<QString>&) { answered = true; });
        QPointer<QFileDialog> save = beneath->findChild<QFileDialog*>(QStringLiteral("saveFileDialog"));
        ASSERT_TRUE(save);
        WAIT_TRUE(inputFocus() == idOf(save), 3000);
        // Escape cancels the save dialog.
        pressKeyIn(save, c.closeWith);
        WAIT_TRUE(answered, 3000);
        WAIT_TRUE(inputFocus() == idOf(beneath), 3000) << "the keys go to the window beneath again";
        WAIT_TRUE(QApplication::activeWindow() == beneath, 3000);
        WAIT_TRUE(QApplication::focusWidget() == focus, 3000) << "on the control that had them";
        // Typing reaches the control that had focus before the save dialog opened, so the handback
        // takes effect and is not just reported.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ok"));
        EXPECT_EQ(static_cast<QLineEdit*>(focus)->text(), "ok");
        // Clearing the text and closing the form leaves the main window as it was for the next
        // case.
        static_cast<QLineEdit*>(focus)->clear();
        if (form) {
            form->reject();
            WAIT_TRUE(!form, 3000);
        }
    }
}

} // namespace
