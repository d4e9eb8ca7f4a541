/*
 * Builds the setting each login test runs in. SetUp points the executable folder at a fresh
 * temporary folder, swaps in the fake protected store unless a subclass declines it, and resets
 * the global app, locale and message-bar state. It then installs the scripted back-end and shows a
 * right-to-left host window that AppState receives as its navigatorKey. Screens are created inside
 * that window's layout, and the fixture records when each has read the remembered login and how
 * many times it reported success. The other helpers find widgets by object name, drive a login,
 * and poll the screen, the store or AppState with scaled timeouts; TearDown drops the window
 * before clearing the globals SetUp set.
 */
#include "LoginFixture.h"

#include "TestTime.h"
#include "ui/Bidi.h"

#include "core/AppLocale.h"
#include "core/AppState.h"
#include "ui/MessageBar.h"
#include "platform/ExecutableDir.h"
#include "shell/LoginScreen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

void LoginFixture::SetUp() {
    ASSERT_TRUE(m_dir.isValid());
    // credentialsPath names a file in this same folder, so the auth_credentials.json that the
    // tests write and read is the one the application uses.
    platform::setExecutableDirForTests(m_dir.path());
    // A subclass whose useFakeStore returns false keeps the platform's own store; otherwise the
    // store is m_store, which tests seed through entries and answers.
    if (useFakeStore())
        platform::setProtectedStoreForTests(&m_store);
    // These resets come after the folder and store are switched.
    AppState::resetForTests();
    AppLocale::resetForTests();
    MessageBar::resetForTests();
    m_backend = std::make_unique<ScriptedBackend>();
    // The tests call install again after each AppState::resetForTests, to aim the session at this
    // back-end again.
    m_backend->install();
    m_window = std::make_unique<QWidget>();
    m_window->setObjectName(QStringLiteral("testWindow"));
    m_window->setLayoutDirection(Qt::RightToLeft);
    m_window->resize(900, 800);
    // The layout is owned by the window; makeScreenNow adds each screen to it.
    new QVBoxLayout(m_window.get());
    AppState::navigatorKey = m_window.get();
    m_window->show();
}

void LoginFixture::TearDown() {
    // The screen is a child of the window and is deleted with it, so the pointer is cleared before
    // the window goes.
    m_screen = nullptr;
    m_window.reset();
    m_backend.reset();
    AppState::navigatorKey = nullptr;
    AppState::resetForTests();
    MessageBar::resetForTests();
    platform::setProtectedStoreForTests(nullptr);
    platform::setExecutableDirForTests(QString());
}

QString LoginFixture::credentialsPath() const {
    return m_dir.filePath(QStringLiteral("auth_credentials.json"));
}

void LoginFixture::writeCredentialsFile(const QByteArray& bytes) const {
    QFile file(credentialsPath());
    // A fatal assertion here returns only from this helper; the calling test carries on with the
    // failure recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

std::optional<QByteArray> LoginFixture::readCredentialsFile() const {
    QFile file(credentialsPath());
    // A missing file gives nullopt, which the tests read as a remembered login that was removed or
    // never written.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

LoginScreen* LoginFixture::makeScreen() {
    makeScreenNow();
    // EXPECT rather than ASSERT: on a timeout the failure is recorded and the screen is still
    // returned.
    EXPECT_TRUE(waitForRememberedLogin());
    return m_screen;
}

LoginScreen* LoginFixture::makeScreenNow() {
    // Only one screen stays in the window, so the findChild lookups below cannot reach a stale
    // one.
    delete m_screen;
    // Cleared before the new screen exists, so a true value can only come from this screen's
    // signal.
    m_rememberedLoginRead = false;
    m_screen = new LoginScreen([this] { ++m_successCalls; }, m_window.get());
    // The screen is the context object, so the connection ends with the screen and a deleted
    // screen cannot set the flag.
    QObject::connect(m_screen, &LoginScreen::rememberedLoginRead, m_screen, [this] { m_rememberedLoginRead = true; });
    m_window->layout()->addWidget(m_screen);
    m_screen->show();
    return m_screen;
}

bool LoginFixture::waitForRememberedLogin(int timeoutMs) {
    // qWaitFor runs the event loop while it waits, so queued store answers and network replies are
    // delivered meanwhile.
    return QTest::qWaitFor([this] { return m_rememberedLoginRead; }, scaledMs(timeoutMs));
}

template <class T> static T* child(QWidget* root, const char* name) {
    // A null root yields null and a failure that names the widget.
    T* w = root ? root->findChild<T*>(QLatin1String(name)) : nullptr;
    EXPECT_NE(w, nullptr) << name;
    return w;
}

QLineEdit* LoginFixture::emailField() const {
    return child<QLineEdit>(m_screen, "emailField");
}
QLineEdit* LoginFixture::passwordField() const {
    return child<QLineEdit>(m_screen, "passwordField");
}
QCheckBox* LoginFixture::rememberCheck() const {
    return child<QCheckBox>(m_screen, "rememberCheck");
}
QAbstractButton* LoginFixture::loginButton() const {
    return child<QAbstractButton>(m_screen, "loginButton");
}
QLabel* LoginFixture::errorBox() const {
    return child<QLabel>(m_screen, "loginError");
}

QString LoginFixture::errorText() const {
    QLabel* box = errorBox();
    // As read: without the mark that keeps the box right to left.
    return box && box->isVisible() ? Ui::plain(box->text()) : QString();
}

std::optional<SavedCredentialsRecord> LoginFixture::loadSaved() {
    // answered and record are captured by reference, and the callback fills them.
    bool answered = false;
    std::optional<SavedCredentialsRecord> record;
    // Passed as the call's context object; it lives until this function returns.
    QObject context;
    AppState::loadSavedCredentials(&context, [&](const std::optional<SavedCredentialsRecord>& r) {
        EXPECT_FALSE(answered) << "answered twice";
        answered = true;
        record = r;
    });
    // The answer must be asynchronous: a callback run inside loadSavedCredentials fails here.
    EXPECT_FALSE(answered) << "answered inside the call";
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, scaledMs(5000))) << "no answer";
    return record;
}

bool LoginFixture::settleStore(int timeoutMs) {
    return QTest::qWaitFor([this] { return m_store.pendingCount() == 0; }, scaledMs(timeoutMs));
}

QString LoginFixture::storedEntry(const QString& email, const QString& password) {
    Json entry = Json::object();
    entry["email"] = ss(email);
    entry["password"] = ss(password);
    return qs(entry.dump());
}

void LoginFixture::submit(const QString& email, const QString& password) {
    emailField()->setText(email);
    passwordField()->setText(password);
    // A click on a disabled button does nothing, which the busy-button test relies on.
    QTest::mouseClick(loginButton(), Qt::LeftButton);
}

// Polls every 5 ms. A success count ends the wait even if the button stays disabled; otherwise the
// wait ends when the button is enabled again.
bool LoginFixture::waitForIdle(int timeoutMs) const {
    QDeadlineTimer deadline(scaledMs(timeoutMs));
    while (!deadline.hasExpired()) {
        if (m_successCalls > 0 || loginButton()->isEnabled())
            return true;
        QTest::qWait(5);
    }
    return false;
}
