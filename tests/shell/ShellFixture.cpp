/*
 * Prepares each shell test: a temporary executable directory, reset global app, locale and
 * message-bar state, fake content screens registered with the screen factory, one builder that
 * throws, a scripted back-end with default dashboard and notification answers, and a right-to-left
 * 1280×800 window set as the navigator key. Each test calls login to put a token and user into
 * AppState, then openShell to build the shell inside the window. TearDown puts back the poll
 * interval and scanner hook, closes the window, drops the back-end and resets the global state.
 */
#include "ShellFixture.h"

#include "ScreenActions.h"
#include "TestTime.h"

#include "core/AppHooks.h"
#include "core/AppLocale.h"
#include "core/AppState.h"
#include "ui/MessageBar.h"
#include "core/ScreenFactory.h"
#include "platform/ExecutableDir.h"

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QTest>
#include <QVBoxLayout>
#include <stdexcept>

// Counts constructions over a whole test; SetUp sets it back to 0 so tests can check exact totals.
int FakeContentScreen::built = 0;

// The object name "fake_" plus the key, e.g. "fake_bookings", is how tests tell which screen the
// shell shows.
FakeContentScreen::FakeContentScreen(const QString& k, QWidget* parent) : QWidget(parent), key(k) {
    setObjectName(QStringLiteral("fake_") + k);
    ++built;
}

void ShellFixture::SetUp() {
    ASSERT_TRUE(m_dir.isValid());
    platform::setExecutableDirForTests(m_dir.path()); // no remembered login is read from the build tree
    AppState::resetForTests();
    AppLocale::resetForTests();
    MessageBar::resetForTests();
    FakeContentScreen::built = 0;
    // Each builder captures its own copy of k, so the "bookings" builder names its screen after
    // "bookings" and not after the loop's last key.
    for (const char* key : {"room_rack", "bookings", "messenger"}) {
        const QString k = QString::fromLatin1(key);
        ScreenFactory::registerScreen(k, [k](QWidget* parent) { return new FakeContentScreen(k, parent); });
    }
    ScreenFactory::registerScreen(QStringLiteral("rooms"), [](QWidget*) -> QWidget* {
        throw std::runtime_error("rooms screen failed to build");
    });

    m_backend = std::make_unique<ScriptedBackend>();
    m_backend->install();
    // Default answers; a test that registers the same method and path again expects the later
    // answer.
    m_backend->onJson("GET", "/staff/dashboard", 200, R"({"data":{"rooms":{"available":4,"total":10}}})");
    m_backend->onJson("GET", "/staff/notifications", 200, R"({"unread_count":0,"data":[]})");

    m_window = std::make_unique<QWidget>();
    m_window->setObjectName(QStringLiteral("testWindow"));
    m_window->setWindowTitle(QStringLiteral("tarvelo"));
    m_window->setLayoutDirection(Qt::RightToLeft);
    m_window->resize(1280, 800);
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    AppState::navigatorKey = m_window.get();
    m_window->show();
}

void ShellFixture::TearDown() {
    // Zero gives back the default interval for tests that set a short one, such as 60 ms.
    MainDashboardScreen::setPollIntervalForTests(0);
    AppHooks::openScannerLookup = nullptr;
    // The window, and the shell it owns, go before the back-end does.
    closeScreenHost(m_window);
    m_backend.reset();
    AppState::resetForTests();
    AppLocale::resetForTests();
    platform::setExecutableDirForTests(QString());
}

void ShellFixture::login(const char* userJson) {
    AppState::authToken = QStringLiteral("token-1");
    AppState::currentUser = Json::parse(userJson);
}

MainDashboardScreen* ShellFixture::openShell() {
    // The logout callback only counts calls. The window owns the shell as its Qt parent; m_shell
    // is a QPointer, so it turns null once the shell is deleted.
    m_shell = new MainDashboardScreen([this] { ++m_logouts; }, m_window.get());
    m_window->layout()->addWidget(m_shell);
    m_shell->show();
    return m_shell;
}

void ShellFixture::click(const QString& objectName) const {
    auto* button = find<QAbstractButton>(objectName);
    ASSERT_NE(button, nullptr) << objectName.toStdString();
    // A hidden button, such as a category the role does not see, fails here and is never clicked.
    ASSERT_TRUE(button->isVisibleTo(m_window.get())) << objectName.toStdString();
    button->click();
}

bool ShellFixture::waitFor(const std::function<bool()>& condition, int timeoutMs) {
    // qWaitFor keeps processing events while it polls the condition, and returns false once the
    // scaled timeout runs out.
    return QTest::qWaitFor(condition, scaledMs(timeoutMs));
}
