#pragma once

#include "PrintingTestSupport.h"
#include "RequestChecks.h"
#include "ScreenActions.h"
#include "ScriptedBackend.h"
#include "TestTime.h"
#include "ui/ModalLayer.h"

#include "core/Api.h"
#include "core/AppLocale.h"
#include "core/AppState.h"
#include "core/Json.h"
#include "ui/MessageBar.h"
#include "ui/Bidi.h"
#include "ui/Dialog.h"
#include "ui/RowTable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// A text typed into an amount field and what the request then carries (a part of its body), or
// nullptr where the form must refuse the text in place.
struct TypedAmount {
    const char* field;
    const char* typed;
    const char* sent;
};

// What every amount field refuses: a comma typed as a decimal mark, slips in the groups, a blank
// inside, Arabic-Indic digits.
inline std::vector<TypedAmount> refusedIn(std::initializer_list<const char*> fields) {
    std::vector<TypedAmount> cases;
    for (const char* field : fields)
        for (const char* typed : {"1,5", "10,00", "1,50,0", "1 500", "١٥٠٠"})
            cases.push_back({field, typed, nullptr});
    return cases;
}

// A logged-in accountant against the scripted back-end, a main window for message bars and the
// global error dialog, and the desktop (save dialog, file opener, no browser) replaced by fakes.
class FinanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        backend.install();
        AppState::authToken = QStringLiteral("tok-9");
        AppState::currentUser = Json{{"role", "accountant"}, {"name", "Yusuf"}};
        host = std::make_unique<QWidget>();
        host->resize(1300, 900);
        host->show();
        AppState::navigatorKey = host.get();
        MessageBar::resetForTests();
        desktop = std::make_unique<DesktopFakes>(dir.path());
        saveDialog = desktop->saveDialog;
        files = desktop->files;
    }

    void TearDown() override {
        closeScreenHost(host);
        AppLocale::resetForTests();
        Api::setDefaultTimeoutMs(30000);
        desktop.reset();
        AppState::resetForTests();
    }

    // Builds a screen over the main window, shows it and waits for its first load to end.
    template <class Screen, class Signal> Screen* openScreen(Signal loaded) {
        auto* screen = new Screen(host.get());
        screen->resize(1250, 850);
        QSignalSpy spy(screen, loaded);
        screen->show();
        EXPECT_TRUE(spy.wait(5000));
        return screen;
    }

    static bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
        return QTest::qWaitFor(condition, scaledMs(timeoutMs));
    }

    void loginAsOwner() { AppState::currentUser = Json{{"role", "hotel_owner"}, {"is_owner", true}}; }

    // A base address on which nothing listens: the connection is refused.
    static QString refusedApiUrl() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const quint16 port = probe.serverPort();
        probe.close();
        return QStringLiteral("http://127.0.0.1:%1/api").arg(port);
    }

    // Authorization and Accept always, Content-Type only with a body, in this order.
    static void expectHeaders(const HttpRequest& r, bool withBody) { expectApiHeaders(r, "Bearer tok-9", withBody); }

    // The modal dialog with this object name, if it is the active one.
    template <class T = QWidget> static T* modal(const char* objectName) {
        auto* w = ModalLayer::activeDialog();
        if (!w || w->objectName() != QLatin1String(objectName))
            return nullptr;
        return qobject_cast<T*>(w);
    }

    static void click(QWidget* root, const QString& objectName) { clickButton(root, objectName); }
    static QString lastBar() { return lastMessageBar(); }

    // Presses each button; a question that opens is closed again and counted.
    static int dialogsOpenedBy(QWidget* root, std::initializer_list<const char*> buttons) {
        int dialogs = 0;
        for (const char* name : buttons) {
            click(root, QString::fromLatin1(name));
            {
                if (QWidget* m = ModalLayer::activeDialog()) {
                    ++dialogs;
                    static_cast<QDialog*>(m)->reject();
                }
            }
        }
        QTest::qWait(100);
        return dialogs;
    }

    // The colour of the visible label in row that shows this text (without its bidi marks).
    static QColor textColour(QWidget* row, const QString& shown) {
        for (QLabel* l : row->findChildren<QLabel*>())
            if (l->isVisibleTo(row) && Ui::plain(l->text()) == shown)
                return l->palette().color(QPalette::WindowText);
        return QColor();
    }

    // Types c.typed into the form's field c.field, leaves its other amount fields as they are and
    // submits. A text that reads travels in one POST to path, whose body then holds c.sent. One
    // that does not (c.sent nullptr) sends nothing and keeps the form open with that field alone
    // marked, until it is typed in again.
    void submitTypedAmount(Ui::Dialog* form, const TypedAmount& c, const char* submit, const QByteArray& path,
                           const QStringList& amountFields) {
        SCOPED_TRACE(std::string(c.field) + ": " + c.typed);
        const int posts = backend.count("POST", path);
        auto* field = form->findChild<QLineEdit*>(QString::fromLatin1(c.field));
        ASSERT_NE(field, nullptr);
        field->setText(QString::fromUtf8(c.typed));
        const QPointer<Ui::Dialog> open(form); // a form that sends closes and goes
        click(form, QString::fromLatin1(submit));
        if (c.sent) {
            ASSERT_TRUE(waitUntil([&] { return backend.count("POST", path) == posts + 1; }));
            const QByteArray body = backend.requestsTo("POST", path).back().body;
            EXPECT_TRUE(body.contains(c.sent)) << body.constData();
            return;
        }
        QTest::qWait(50);
        ASSERT_TRUE(open && open->isVisible()) << "stays open";
        for (const QString& name : amountFields)
            EXPECT_EQ(form->findChild<QLineEdit*>(name)->property("invalid").toBool(), name == c.field)
                << name.toStdString();
        QTest::keyClick(field, Qt::Key_Backspace);
        EXPECT_FALSE(field->property("invalid").toBool());
        form->reject();
        QTest::qWait(50);
        EXPECT_EQ(backend.count("POST", path), posts);
    }

    // The global error dialog's message and title, once it is open.
    std::pair<QString, QString> errorDialog() {
        QWidget* d = nullptr;
        waitUntil([&] { return (d = host->findChild<QWidget*>(QStringLiteral("globalErrorDialog"))) != nullptr; });
        if (!d)
            return {};
        return {d->findChild<QLabel*>(QStringLiteral("globalErrorMessage"))->text(), d->windowTitle()};
    }
    bool hasErrorDialog() const { return host->findChild<QWidget*>(QStringLiteral("globalErrorDialog")) != nullptr; }

    QTemporaryDir dir;
    ScriptedBackend backend;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<DesktopFakes> desktop;
    FakeSaveFileDialog* saveDialog = nullptr;
    FakeFileOpener* files = nullptr;
};

// Failure replies that a list load must survive without changing what it shows.
struct LoadFault {
    const char* name;
    HttpResponse reply;
};

inline std::vector<LoadFault> loadFaults() {
    return {
        {"500 html", HttpResponse{500, "text/html", "<html><body>Server Error</body></html>", 0, false}},
        {"200 html", HttpResponse{200, "text/html", "<html></html>", 0, false}},
        {"empty body", HttpResponse{200, "application/json", "", 0, false}},
        {"truncated", HttpResponse::json(200, R"({"data":{"data":[{"id":1)")},
        {"a list", HttpResponse::json(200, R"([1,2])")},
        {"data a list", HttpResponse::json(200, R"({"data":[{"id":1}]})")},
        {"data a text", HttpResponse::json(200, R"({"data":"x"})")},
        {"data null", HttpResponse::json(200, R"({"data":null})")},
        {"no data", HttpResponse::json(200, R"({"message":"ok"})")},
        {"page list an object", HttpResponse::json(200, R"({"data":{"data":{"id":1}}})")},
        {"201", HttpResponse::json(201, R"({"data":{"data":[]}})")},
        {"hang", HttpResponse{200, "application/json", "", 0, true}},
    };
}

// An audited deletion's reply and what the tab then shows.
struct DeleteCase {
    const char* name;
    HttpResponse reply;
    QString bar;   // empty: none
    Ui::Tone tone; // green for a deletion, red for a refusal
    bool reloads;
};

// The names of a deletion's reason dialog: the dialog, its field and its confirm button.
struct ReasonDialog {
    const char* dialog;
    const char* field;
    const char* confirm;
};

// A finance list tab under test: built over the main window, shown, and found by the names of its
// parts (the table, the busy state, the list's request).
template <class Tab> class FinanceTabTest : public FinanceTest {
protected:
    FinanceTabTest(QByteArray listPath, QString tableName, QString busyName)
        : m_listPath(std::move(listPath)), m_tableName(std::move(tableName)), m_busyName(std::move(busyName)) {}

    // Builds and shows the tab and waits for its first load to end.
    template <class Signal> Tab* open(Signal loaded) { return tab = FinanceTest::openScreen<Tab>(loaded); }

    Ui::RowTable* table() const { return tab->template findChild<Ui::RowTable*>(m_tableName); }
    QString cell(int row, int column) const { return table()->cellText(row, column); }
    // A label's text without its bidi marks.
    QString text(const char* name) const {
        auto* l = tab->template findChild<QLabel*>(QString::fromLatin1(name));
        return l ? Ui::plain(l->text()) : QStringLiteral("<none>");
    }
    bool busy() const { return tab->template findChild<QWidget*>(m_busyName)->isVisible(); }
    int loads() const { return backend.count("GET", m_listPath); }
    void waitForLoads(int n) {
        ASSERT_TRUE(waitUntil([&] { return loads() == n && !busy(); })) << loads();
    }

    // Refreshes once for every load fault and once without a connection. Each shows the busy state
    // in place of hiddenWhileBusy, ends it, shows no message and leaves what unchanged checks.
    void refreshThroughFaults(const char* refresh, const QString& hiddenWhileBusy,
                              const std::function<void()>& unchanged) {
        Api::setDefaultTimeoutMs(scaledMs(1000)); // a hang ends soon, a loaded machine still answers in time
        for (const LoadFault& f : loadFaults()) {
            SCOPED_TRACE(f.name);
            backend.once("GET", m_listPath, f.reply);
            const int before = loads();
            click(tab, QString::fromLatin1(refresh));
            EXPECT_TRUE(busy());
            EXPECT_FALSE(tab->template findChild<QWidget*>(hiddenWhileBusy)->isVisible());
            waitForLoads(before + 1);
            unchanged();
        }
        SCOPED_TRACE("no connection");
        const QString api = AppState::apiUrl;
        AppState::apiUrl = refusedApiUrl();
        click(tab, QString::fromLatin1(refresh));
        ASSERT_TRUE(waitUntil([&] { return !busy(); }));
        unchanged();
        AppState::apiUrl = api;
        EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
        EXPECT_FALSE(hasErrorDialog());
    }

    // Presses deleteButton and confirms the reason dialog it opens with reason.
    void deleteWithReason(const QString& deleteButton, const ReasonDialog& names, const QString& reason) {
        click(tab, deleteButton);
        {
            auto* d = modal<QDialog>(names.dialog);
            ASSERT_NE(d, nullptr);
            d->findChild<QPlainTextEdit*>(QString::fromLatin1(names.field))->setPlainText(reason);
            click(d, QString::fromLatin1(names.confirm));
        }
    }

    // Deletes once per case: the busy state in place of hiddenWhileBusy from the confirmation to
    // the end of the request, then the case's message bar, a reload only after a success, and the
    // rows shown before still there.
    void deleteThroughCases(const std::vector<DeleteCase>& cases, const QString& deleteButton, const QByteArray& path,
                            const ReasonDialog& names, const QString& hiddenWhileBusy, int rows) {
        for (const DeleteCase& c : cases) {
            SCOPED_TRACE(c.name);
            MessageBar::resetForTests();
            HttpResponse reply = c.reply;
            reply.delayMs = 150;
            backend.once("DELETE", path, reply);
            const int before = loads();
            deleteWithReason(deleteButton, names, QStringLiteral("سبب"));
            EXPECT_TRUE(busy());
            EXPECT_FALSE(tab->template findChild<QWidget*>(hiddenWhileBusy)->isVisible());
            ASSERT_TRUE(waitUntil([&] { return backend.count("DELETE", path) > 0 && !busy(); }));
            if (c.reloads)
                waitForLoads(before + 1);
            else
                QTest::qWait(100);
            EXPECT_EQ(loads(), before + (c.reloads ? 1 : 0));
            // A bar may come up a moment after the busy state ends (one bar queued behind another).
            if (!c.bar.isEmpty())
                waitUntil([&] { return lastBar() == c.bar; }, 1000);
            EXPECT_EQ(lastShownBar(), (ShownBar{c.bar, c.tone}));
            EXPECT_EQ(table()->rowCount(), rows);
            backend.clearRequests();
        }
    }

    // After a deletion the reload (answered late) starts; meanwhile the old rows stay, without
    // the busy state.
    void expectOldRowsUntilTheReloadAnswers(const QString& deleteButton, const QByteArray& path,
                                            const ReasonDialog& names, const QByteArray& reloaded, int rows) {
        backend.onJson("DELETE", path, 200, R"({})");
        HttpResponse slow = HttpResponse::json(200, reloaded);
        slow.delayMs = 500;
        backend.once("GET", m_listPath, slow);
        const int before = loads();
        deleteWithReason(deleteButton, names, QStringLiteral("سبب"));
        ASSERT_TRUE(waitUntil([&] { return loads() == before + 1; }));
        ASSERT_TRUE(waitUntil([&] { return !busy(); }));
        EXPECT_TRUE(table()->isVisible());
        EXPECT_EQ(table()->rowCount(), rows);
        ASSERT_TRUE(waitUntil([&] { return table()->rowCount() == 1; }));
    }

    Tab* tab = nullptr;

private:
    QByteArray m_listPath;
    QString m_tableName;
    QString m_busyName;
};
