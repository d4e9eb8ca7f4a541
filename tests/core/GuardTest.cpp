/*
 * Tests for the exception guard and the error screens. An exception from a reply handler, a timer
 * callback or an event handler is expected to be logged to standard output as one "Global Zone
 * Unhandled Error: " line while the event loop keeps running. A screen whose builder throws is
 * replaced by a GlobalAppErrorView card, and the global error dialog opens only when
 * AppState::navigatorKey is set. Keyboard tests check that Return and Enter act as the highlighted
 * OK button. ProcessExit's handler is swapped for fakeExit, so a quit is observed without ending
 * the test process, and the tests restore it with nullptr.
 */
#include "core/Guard.h"
#include "CaptureStdout.h"
#include "ScriptedBackend.h"
#include "core/Api.h"
#include "core/AppState.h"
#include "core/GlobalAppErrorView.h"
#include "ui/ModalLayer.h"
#include "core/ProcessExit.h"
#include "core/ScreenFactory.h"

#include "ScreenActions.h"
#include "Wait.h"
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <stdexcept>

TEST(Guard, ThrowingReplyHandlerPrintsOneLineAndTheProgramGoesOn) {
    ScriptedBackend backend;
    backend.install();
    backend.onJson("GET", "/staff/rooms", 200, R"({"data":[]})");
    CaptureStdout out;
    int calls = 0;
    QObject screen;
    // Throws on the success path and again on the error path it is handed to.
    Api::send(&screen, Api::get("/staff/rooms"), [&](const Api::Result&) {
        ++calls;
        throw std::runtime_error("boom in handler");
    });
    // Waiting for both calls means both throws have happened before the output is counted.
    // Expecting one line means the second throw adds no second report.
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls == 2; }, 5000));
    const QByteArray text = out.text();
    EXPECT_EQ(text.count("Global Zone Unhandled Error: "), 1);
    EXPECT_TRUE(text.startsWith("Global Zone Unhandled Error: boom in handler\n")) << text.constData();

    // A timer callback that throws is caught by the same guard; the loop keeps running.
    bool later = false;
    // Guard::wrap makes the throw be logged instead of leaving the event loop. The 20 ms timer
    // that fires afterwards shows that the loop survived.
    QTimer::singleShot(0, Guard::wrap([] { throw std::logic_error("timer boom"); }));
    QTimer::singleShot(20, [&] { later = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return later; }, 2000));
    EXPECT_TRUE(out.text().contains("Global Zone Unhandled Error: timer boom\n"));
    AppState::resetForTests();
}

TEST(Guard, EventDispatchIsGuarded) {
    // The test main's application is a GuardedApplication: an exception out of an event handler is logged.
    class Thrower : public QObject {
    public:
        bool event(QEvent* e) override {
            if (e->type() == QEvent::User)
                throw std::runtime_error("event boom");
            return QObject::event(e);
        }
    } thrower;
    CaptureStdout out;
    QEvent event(QEvent::User); // sendEvent does not take the event
    // sendEvent delivers synchronously, so the log line is already present when it returns.
    QCoreApplication::sendEvent(&thrower, &event);
    EXPECT_TRUE(out.text().startsWith("Global Zone Unhandled Error: event boom\n"));
}

namespace {
// -1 means no exit was requested; tests set it back before each run they check.
int exitCode = -1;
// Only records the code, so a quit button can be tested inside the test process.
void fakeExit(int code) {
    exitCode = code;
}
} // namespace

TEST(GlobalAppErrorViewTest, ThrowingScreenIsReplacedByTheErrorCard) {
    QWidget host;
    // The builder always throws, so the expected result is an error card parented to the host,
    // right-to-left, with the exception text. The stack-trace toggle flips both the box's
    // visibility and its own label.
    QWidget* part = ScreenFactory::build([](QWidget*) -> QWidget* { throw std::runtime_error("build failed"); }, &host);
    auto* view = qobject_cast<GlobalAppErrorView*>(part);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parent(), &host);
    EXPECT_EQ(view->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(view->findChild<QLabel*>("errorException")->text(), "build failed");
    // The host must be shown, because an unshown window's children all report invisible and the
    // box checks would prove nothing.
    host.show();

    auto* toggle = view->findChild<QPushButton*>("stackTraceToggle");
    auto* box = view->findChild<QWidget*>("stackTraceBox");
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(toggle->text().startsWith(QStringLiteral("عرض السجل التفصيلي (Stack Trace)")));
    toggle->click();
    EXPECT_TRUE(view->showStackTrace());
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(toggle->text().startsWith(QStringLiteral("إخفاء السجل التفصيلي (Stack Trace)")));
    toggle->click();
    EXPECT_FALSE(box->isVisible());

    // "OK" with no dialog open only redraws; "close" ends the process with 0.
    const int redraws = view->redrawCount();
    view->findChild<QPushButton*>("errorOkButton")->click();
    EXPECT_EQ(view->redrawCount(), redraws + 1);
    // Retry is expected to redraw too, which makes a second redraw.
    view->findChild<QPushButton*>("errorRetryButton")->click();
    EXPECT_EQ(view->redrawCount(), redraws + 2);
    ProcessExit::setHandlerForTests(fakeExit);
    view->findChild<QPushButton*>("errorQuitButton")->click();
    EXPECT_EQ(exitCode, 0);
    ProcessExit::setHandlerForTests(nullptr);
}

TEST(GlobalAppErrorViewTest, EmptyTraceShowsNoBoxAndOkClosesTheDialogAbove) {
    QWidget root;
    root.show();
    QDialog dialog(&root);
    // The second element, empty here, is the trace; with no trace the toggle must not reveal a
    // box.
    auto* view = new GlobalAppErrorView({QStringLiteral("inside dialog"), QString()}, &dialog);
    dialog.open();
    // OK is clicked only once ModalLayer reports this dialog as active, so the click is expected
    // to close it.
    WAIT_TRUE(ModalLayer::activeDialog() == &dialog, 5000);
    view->findChild<QPushButton*>("stackTraceToggle")->click();
    EXPECT_FALSE(view->findChild<QWidget*>("stackTraceBox")->isVisible());
    view->findChild<QPushButton*>("errorOkButton")->click();
    WAIT_TRUE(!dialog.isVisible(), 5000);
}

TEST(GlobalErrorDialogTest, OpensOnlyWithANavigatorAndIsRightToLeft) {
    // With no navigator the call is expected to open nothing. Once it points at a shown window,
    // the dialog opens right-to-left with the given message, and its OK closes it.
    AppState::navigatorKey = nullptr;
    AppState::showGlobalErrorDialog("msg", "title");
    EXPECT_EQ(ModalLayer::activeDialog(), nullptr);

    QWidget root;
    root.show();
    AppState::navigatorKey = &root;
    AppState::showGlobalErrorDialog(QStringLiteral("حدث خطأ أثناء الطباعة: x"), QStringLiteral("خطأ"));
    WAIT_TRUE(ModalLayer::activeDialog() != nullptr, 5000);
    QWidget* dialog = ModalLayer::activeDialog();
    EXPECT_EQ(dialog->objectName(), "globalErrorDialog");
    EXPECT_EQ(dialog->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(dialog->findChild<QLabel*>("globalErrorMessage")->text(), QStringLiteral("حدث خطأ أثناء الطباعة: x"));
    dialog->findChild<QPushButton*>("globalErrorOk")->click();
    WAIT_TRUE(ModalLayer::activeDialog() == nullptr, 5000);
    AppState::navigatorKey = nullptr;
}

// Return and Enter go on, as the highlighted button does: the first button ends the process, and
// in a dialog a push button would take Return as soon as it had the focus.
TEST(GlobalErrorDialogTest, ReturnAndEnterGoOnAndNeverQuit) {
    QWidget root;
    root.show();
    AppState::navigatorKey = &root;
    ProcessExit::setHandlerForTests(fakeExit);
    // dialog is a QPointer, so it becomes null once the dialog is deleted, which the wait on
    // !dialog detects for each key.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Enter");
        exitCode = -1;
        AppState::showGlobalErrorDialog(QStringLiteral("Operation timed out"), QStringLiteral("خطأ في تسجيل الخروج"));
        QPointer<QWidget> dialog = root.findChild<QDialog*>(QStringLiteral("globalErrorDialog"));
        ASSERT_TRUE(dialog);
        auto* ok = dialog->findChild<QPushButton*>("globalErrorOk");
        for (auto* b :
             {dialog->findChild<QPushButton*>("globalErrorQuit"), dialog->findChild<QPushButton*>("globalErrorWait")}) {
            // Quit and Wait must be neither default nor autoDefault, otherwise one of them could
            // take Return.
            EXPECT_FALSE(b->isDefault()) << b->objectName().toStdString();
            EXPECT_FALSE(b->autoDefault()) << b->objectName().toStdString();
        }
        EXPECT_TRUE(ok->isDefault());
        // Key presses reach the active window, so focus is checked and the key is pressed only
        // after the dialog is activated.
        WAIT_TRUE(QApplication::activeWindow() == dialog.data(), 5000);
        EXPECT_EQ(QApplication::focusWidget(), ok) << "the highlighted button has the keyboard";
        pressKeyIn(dialog, key);
        WAIT_TRUE(!dialog, 5000);
        EXPECT_EQ(exitCode, -1) << "the program goes on";
    }
    ProcessExit::setHandlerForTests(nullptr);
    AppState::navigatorKey = nullptr;
}

TEST(GlobalAppErrorViewTest, ReturnOnTheCardInADialogClosesTheDialogAndNeverQuits) {
    QWidget root;
    root.show();
    ProcessExit::setHandlerForTests(fakeExit);
    exitCode = -1;
    QDialog dialog(&root);
    // The same rule for the card placed inside a dialog: OK holds the focus, the other buttons
    // take no Return, and Return closes the dialog with no exit code recorded.
    auto* view = new GlobalAppErrorView({QStringLiteral("inside dialog"), QStringLiteral("#0 main")}, &dialog);
    (new QVBoxLayout(&dialog))->addWidget(view);
    dialog.open();
    WAIT_TRUE(QApplication::activeWindow() == &dialog, 5000);
    EXPECT_EQ(QApplication::focusWidget(), view->findChild<QPushButton*>("errorOkButton"));
    for (const char* name : {"errorQuitButton", "errorRetryButton", "stackTraceToggle"}) {
        auto* b = view->findChild<QPushButton*>(name);
        EXPECT_FALSE(b->isDefault()) << name;
        EXPECT_FALSE(b->autoDefault()) << name;
    }
    pressKeyIn(&dialog, Qt::Key_Return);
    WAIT_TRUE(!dialog.isVisible(), 5000);
    EXPECT_EQ(exitCode, -1);
    ProcessExit::setHandlerForTests(nullptr);
}

// Labels are expected to show their text as plain text, whether it is given at construction or set
// after showing. This test never sets the format itself, so markup in record values appears
// literally.
TEST(PlainTextLabelsTest, RecordValuesThatLookLikeMarkupStayText) {
    QWidget window;
    auto* label = new QLabel(QStringLiteral("<b>نزيل</b> <img src=\"file:///etc/passwd\">"), &window);
    window.show();
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    auto* later = new QLabel(&window);
    later->show();
    later->setText(QStringLiteral("<a href=\"x\">y</a>"));
    EXPECT_EQ(later->textFormat(), Qt::PlainText);
}
