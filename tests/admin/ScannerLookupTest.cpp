/*
 * Drives the scanner look-up dialog against a scripted backend. Each test opens the dialog on the
 * host window, feeds codes through its field the way a scanner does (text, then Enter), and waits
 * on the lookupFinished signal before checking what was sent and what is shown. The fixture keeps
 * the open dialog and a signal spy on it, so openDialog must run before field, scan,
 * waitForLookups, errorText or resultShown, which all read one or the other. The cases cover how
 * codes travel in the query, how each reply maps to the result panel or the error line, sizing
 * against the window beneath, stale replies after a newer scan or after closing, and the shell
 * wiring that opens the dialog from its scanner button.
 */
#include "AdminTestSupport.h"

#include "AppModule.h"
#include "core/AppHooks.h"
#include "core/ScreenFactory.h"
#include "operations/EmployeesManagementTab.h"
#include "operations/JsonBlock.h"
#include "operations/PrinterScannerTab.h"
#include "operations/ScannerLookupDialog.h"
#include "shell/MainDashboardScreen.h"
#include "ui/Badges.h"
#include "ui/Bidi.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

class ScannerLookupTest : public AdminTest {
protected:
    // Replaces the dialog pointer and restarts the spy, so waitForLookups counts only this
    // dialog's finished look-ups. A second call destroys the first spy through the unique_ptr.
    ScannerLookupDialog* openDialog() {
        dialog = ScannerLookupDialog::open(host.get());
        finished = std::make_unique<QSignalSpy>(dialog, &ScannerLookupDialog::lookupFinished);
        return dialog;
    }

    // Looked up by object name on each call rather than cached.
    QLineEdit* field() const { return child<QLineEdit>(dialog, "scannerLookupCode"); }

    // Types the code and presses Enter in the field, as a scanner does.
    void scan(const QString& code) {
        field()->setText(code);
        QTest::keyClick(field(), Qt::Key_Return);
    }

    // Waits for the spy's total count to reach n, not for n more. Callers therefore pass a running
    // tally such as ++n. ASSERT_TRUE inside a void helper returns only from the helper on a
    // timeout, so the calling test carries on after the failure is recorded.
    void waitForLookups(int n) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished->count() == n; }, 5000));
    }

    // Empty both when the error label is absent and when it is hidden, so an empty string means no
    // error is shown. The text is compared through Ui::plain, like the other label reads.
    QString errorText() const {
        auto* box = child<QLabel>(dialog, "scannerLookupError");
        return box && box->isVisible() ? Ui::plain(box->text()) : QString();
    }
    // The lookup is dereferenced unguarded, so the result widget must exist whenever this is
    // called.
    bool resultShown() const { return child<QWidget>(dialog, "scannerLookupResult")->isVisible(); }

    ScannerLookupDialog* dialog = nullptr;
    std::unique_ptr<QSignalSpy> finished;
};

// One reply is scripted for every look-up. The expected targets show blanks removed at both ends,
// inner blanks sent as %20, reserved characters and non-ASCII bytes percent-encoded, and the marks
// -_.!~*'() passed through unchanged.
TEST_F(ScannerLookupTest, CodesTravelTrimmedAndPercentEncoded) {
    backend.onJson("GET", "/staff/scanner/lookup", 200, R"({"status":"success","title":"x"})");
    openDialog();
    // The field is expected to hold focus once the dialog is open.
    WAIT_TRUE(field()->hasFocus(), 2000);
    const struct {
        QString typed;
        QByteArray target;
    } cases[] = {
        {"  INV 2026 0001 ", "/api/staff/scanner/lookup?code=INV%202026%200001"},
        {"A&B#1", "/api/staff/scanner/lookup?code=A%26B%231"},
        {"فاتورة", "/api/staff/scanner/lookup?code=%D9%81%D8%A7%D8%AA%D9%88%D8%B1%D8%A9"},
        {"50%+=?/", "/api/staff/scanner/lookup?code=50%25%2B%3D%3F%2F"},
        {"-_.!~*'()", "/api/staff/scanner/lookup?code=-_.!~*'()"},
    };
    int n = 0;
    for (const auto& c : cases) {
        scan(c.typed);
        // After k scans exactly k look-ups must have finished, e.g. 3 after the third case.
        waitForLookups(++n);
        const HttpRequest& r = backend.last();
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.target, c.target);
        expectHeaders(r, false);
        EXPECT_EQ(field()->text(), c.typed) << "the field keeps its text";
    }
    // Blanks only: nothing is sent and the last result stays.
    scan("   ");
    // The blank field is tried with both Enter and the search button. The short wait lets any
    // request reach the backend before the requests are counted.
    click(dialog, "scannerLookupSearch");
    QTest::qWait(50);
    // The count still equals the five case look-ups.
    EXPECT_EQ(backend.requests().size(), size_t(n));
    EXPECT_TRUE(resultShown());
}

// Each reply is queued with once for a single look-up of code X. The cases pin down the mapping
// from reply to display. Only status success with HTTP 200 shows a result. A 200 with another
// status shows the reply's message. A 404 shows its message or a fixed not-found text. A 201
// success also gets that not-found text. A non-JSON, empty or non-object body, or a message that
// is not text, gives the fixed connection-failure text.
TEST_F(ScannerLookupTest, WhatTheBackEndAnsweredIsShownInTheResultArea) {
    openDialog();
    const struct {
        const char* name;
        HttpResponse reply;
        QString error; // empty: the result panel is shown
        QString title = {};
        QString type = {};
        QString data = {};
    } cases[] = {
        {"found",
         HttpResponse::json(200, R"({"status":"success","type":"invoice","title":"فاتورة INV-7",)"
                                 R"("data":{"id":7,"total":150.0,"guest":{"name":"سامر"}}})"),
         {},
         "فاتورة INV-7",
         "invoice",
         "{\n  \"id\": 7,\n  \"total\": 150.0,\n  \"guest\": {\n    \"name\": \"سامر\"\n  }\n}"},
        {"found without title or data",
         HttpResponse::json(200, R"({"status":"success"})"),
         {},
         "نتيجة البحث",
         "",
         "null"},
        {"200 that is not a success", HttpResponse::json(200, R"({"status":"ok","message":"الرمز غير مفعل."})"),
         "الرمز غير مفعل."},
        {"404 without a message", HttpResponse::json(404, R"({"status":"error"})"), "لم يتم العثور على أي نتيجة."},
        {"404 with a message", HttpResponse::json(404, R"({"message":"لا يوجد سجل للرمز: X"})"),
         "لا يوجد سجل للرمز: X"},
        {"success with 201", HttpResponse::json(201, R"({"status":"success","title":"x"})"),
         "لم يتم العثور على أي نتيجة."},
        {"html error page", {500, "text/html", "<html><body>Bad Gateway</body></html>"}, "تعذر الاتصال بالخادم للبحث."},
        {"empty body", {200, "application/json", ""}, "تعذر الاتصال بالخادم للبحث."},
        {"a list for an object", HttpResponse::json(200, "[1,2]"), "تعذر الاتصال بالخادم للبحث."},
        {"message not a text", HttpResponse::json(404, R"({"message":42})"), "تعذر الاتصال بالخادم للبحث."},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend.once("GET", "/staff/scanner/lookup", c.reply);
        scan(QStringLiteral("X"));
        waitForLookups(++n);
        EXPECT_EQ(errorText(), c.error);
        // The panel and the error line are exclusive in every case.
        EXPECT_EQ(resultShown(), c.error.isEmpty());
        if (c.error.isEmpty()) {
            EXPECT_EQ(Ui::plain(child<QLabel>(dialog, "scannerLookupResultTitle")->text()), c.title);
            EXPECT_EQ(child<Ui::StatusBadge>(dialog, "scannerLookupResultType")->text(), c.type);
            auto* data = child<JsonBlock>(dialog, "scannerLookupResultData");
            // Data is expected as JSON indented by two spaces with key order kept, e.g. the nested
            // guest object on its own lines. A reply without data prints null.
            EXPECT_EQ(data->toPlainText(), c.data);
            EXPECT_TRUE(data->isReadOnly());
            // The JSON block is expected to lay out left to right.
            EXPECT_EQ(data->layoutDirection(), Qt::LeftToRight);
        }
    }
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty()) << "failures stay in the result area";
}

// A long result over a low window: the dialog stays within the window, its height and its place, and
// its body scrolls to the end of the result; a short one over a tall window takes only the height it needs.
TEST_F(ScannerLookupTest, TheDialogStaysWithinTheWindowBeneath) {
    // A 480-pixel-high host and forty data rows set up a result that cannot fit without scrolling.
    host->resize(900, 480);
    QApplication::processEvents();
    Json rows = Json::array();
    for (int i = 0; i < 40; ++i)
        rows.push_back(Json{{"id", i}, {"guest", "نزيل"}, {"total", 150.0}});
    const std::string longReply = Json{{"status", "success"}, {"title", "حجوزات"}, {"data", rows}}.dump();
    backend.once("GET", "/staff/scanner/lookup", HttpResponse::json(200, QByteArray::fromStdString(longReply)));
    openDialog();
    WAIT_TRUE(dialog->isVisible(), 2000);
    scan(QStringLiteral("G-1"));
    waitForLookups(1);
    QApplication::processEvents();
    // At least 40 pixels of the host's height must stay free.
    EXPECT_LE(dialog->height(), host->height() - 40);
    EXPECT_LE(dialog->width(), host->width());
    // It opened small in the middle and grew: it moved up rather than past the window's bottom.
    EXPECT_TRUE(host->geometry().contains(dialog->frameGeometry()))
        << "window " << host->geometry().y() << "+" << host->height() << ", dialog " << dialog->frameGeometry().y()
        << "+" << dialog->frameGeometry().height();
    QScrollArea* body = dialog->scrollArea();
    ASSERT_NE(body, nullptr);
    EXPECT_GT(body->verticalScrollBar()->maximum(), 0) << "the body scrolls instead";
    auto* data = child<JsonBlock>(dialog, "scannerLookupResultData");
    // ensureWidgetVisible with zero margins scrolls the body until the data block is reached; the
    // block must then be shown.
    body->ensureWidgetVisible(data, 0, 0);
    EXPECT_TRUE(data->isVisible());

    // The same dialog and body are reused with a larger host and a one-line reply, so the scroll
    // range must shrink back to zero.
    host->resize(1300, 900);
    QApplication::processEvents();
    backend.once("GET", "/staff/scanner/lookup", HttpResponse::json(200, R"({"status":"success","title":"x"})"));
    scan(QStringLiteral("G-2"));
    waitForLookups(2);
    QApplication::processEvents();
    EXPECT_EQ(body->verticalScrollBar()->maximum(), 0) << "a short result needs no scrolling";
    EXPECT_LT(dialog->height(), 600) << "no empty band under it";
}

// Two replies are queued in order: the first, delayed 400 ms, answers the old code, and the second
// answers the new one at once. Only one lookupFinished is expected. The superseded look-up must
// therefore neither emit nor overwrite the title when its reply lands during the 600 ms wait.
TEST_F(ScannerLookupTest, EnterStartsANewerLookupWhoseAnswerWins) {
    openDialog();
    HttpResponse slow = HttpResponse::json(200, R"({"status":"success","title":"قديم"})");
    slow.delayMs = 400;
    backend.once("GET", "/staff/scanner/lookup", slow);
    backend.once("GET", "/staff/scanner/lookup", HttpResponse::json(200, R"({"status":"success","title":"جديد"})"));
    scan(QStringLiteral("old"));
    // Waiting for the request to reach the backend makes sure the first look-up is in flight
    // before the busy state is checked.
    ASSERT_TRUE(backend.waitForRequests(1));
    auto* search = child<QPushButton>(dialog, "scannerLookupSearch");
    EXPECT_FALSE(search->isEnabled()) << "the button waits for the look-up";
    EXPECT_TRUE(child<QWidget>(dialog, "scannerLookupBusy")->isVisible());
    // Enter still starts a look-up while the button is disabled.
    scan(QStringLiteral("new"));
    waitForLookups(1);
    EXPECT_EQ(Ui::plain(child<QLabel>(dialog, "scannerLookupResultTitle")->text()), "جديد");
    QTest::qWait(600); // the older answer arrives and is dropped
    EXPECT_EQ(Ui::plain(child<QLabel>(dialog, "scannerLookupResultTitle")->text()), "جديد");
    EXPECT_TRUE(search->isEnabled());
    EXPECT_EQ(finished->count(), 1);
}

// The reply is delayed 200 ms and the dialog is closed meanwhile. The QPointer turns null once the
// dialog is deleted. The 400 ms wait covers the reply's arrival, so any message-bar text it
// produced would be caught.
TEST_F(ScannerLookupTest, AReplyAfterTheDialogClosedIsDropped) {
    openDialog();
    HttpResponse slow = HttpResponse::json(200, R"({"status":"success"})");
    slow.delayMs = 200;
    backend.on("GET", "/staff/scanner/lookup", slow);
    scan(QStringLiteral("X"));
    ASSERT_TRUE(backend.waitForRequests(1));
    QPointer<ScannerLookupDialog> gone(dialog);
    click(dialog, "scannerLookupClose");
    WAIT_TRUE(gone.isNull(), 2000);
    QTest::qWait(400);
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
}

// The module wires the screens into the shell: the sub-tabs and the top bar's scanner button.
TEST_F(ScannerLookupTest, TheShellOpensTheScreensAndTheLookupThroughTheModule) {
    AppModule::registerScreens();
    // Replies are scripted for the dashboard, the notifications and the routes of the two sub-tabs
    // the test switches to.
    backend.onJson("GET", "/staff/dashboard", 200, R"({"data":{}})");
    backend.onJson("GET", "/staff/notifications", 200, R"({"data":[],"unread_count":0})");
    backend.onJson("GET", "/staff/employees", 200, R"({"data":[]})");
    backend.onJson("GET", "/staff/printer-settings", 200, R"({"data":{}})");
    auto* layout = new QVBoxLayout(host.get());
    auto* shell = new MainDashboardScreen([] {}, host.get());
    layout->addWidget(shell);
    shell->show();

    // Each switch is followed by waiting up to 5 seconds for the content to become the expected
    // tab type, rather than reading it at once.
    shell->_switchToTarget(QStringLiteral("employees"));
    WAIT_TRUE(qobject_cast<EmployeesManagementTab*>(shell->currentContent()) != nullptr, 5000);
    shell->_switchToTarget(QStringLiteral("printer_scanner"));
    WAIT_TRUE(qobject_cast<PrinterScannerTab*>(shell->currentContent()) != nullptr, 5000);

    auto* scanner = child<QAbstractButton>(shell, "scannerButton");
    ASSERT_NE(scanner, nullptr);
    scanner->click();
    // The button is expected to open the dialog as a modal child of the shell, laid out right to
    // left and at most 550 pixels wide.
    auto* d = modal<ScannerLookupDialog>("scannerLookupDialog");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->parentWidget(), shell);
    EXPECT_EQ(d->layoutDirection(), Qt::RightToLeft);
    EXPECT_LE(d->width(), 550);
    d->close();
    // The global hooks are cleared by hand so no later test calls into hooks left set during this
    // one.
    AppHooks::openScannerLookup = nullptr;
    AppHooks::openInvoiceReceipt = nullptr;
    AppHooks::openSnapshotPreview = nullptr;
}

} // namespace
