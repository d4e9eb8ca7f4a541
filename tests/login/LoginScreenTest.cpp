/*
 * Drives the login screen end to end against the scripted back-end and the fake protected store.
 * One table walks every kind of reply through the exact request sent, the red message, the session
 * AppState keeps, and what becomes of the remembered login in auth_credentials.json and in the
 * store. The other tests cover tone properties, refusal of empty fields, the busy button, keyboard
 * focus, replies that outlive the screen, filling from the remembered login, accessible names,
 * restarts, and a keyring that answers late or never. The tests wait through the fixture's polling
 * helpers, except where a fixed wait must show that nothing arrives.
 */
#include "LoginFixture.h"

#include "core/AppState.h"
#include "shell/LoginScreen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTcpServer>
#include <QTest>

namespace {

// The file half of an older remembered login carries no password; that sits in the store under
// kKey.
const QByteArray kOldFile = R"({"email":"old@hotel.example","remember_me":true})";
const QString kOldPassword = QStringLiteral("old-secret");
const QString kKey = QStringLiteral("remembered-login");
// The guest refusal message, compared exactly as the screen shows it.
const QString kGuest = QStringLiteral("⛔ عذراً: حسابات الزوار لا يمكنها فتح تطبيق الكومبيوتر. التطبيق مخصص لطاقم وموظفي "
                                      "الفنادق فقط.");
const QString kEmpty = QStringLiteral("يرجى إدخال البريد الإلكتروني وكلمة المرور.");

// Built from the current AppState::apiUrl, so a "<conn>" case expects whichever base it used, the
// closed port included.
QString connectionMessage(const QString& base) {
    return QStringLiteral("تعذر الاتصال بخادم النظام (") + base + QStringLiteral("). تأكد من تشغيل السيرفر.");
}

// A port on 127.0.0.1 that nobody listens on.
quint16 closedPort() {
    // Port 0 lets the system pick a free port; once the probe closes, nothing is listening on it.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// A real click on the box's indicator (the middle of a wide check box may lie outside its text).
void clickCheckBox(QCheckBox* box) {
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    // The indicator's rectangle comes from the box's own style, so the click lands on the
    // indicator under any style or direction.
    const QRect target = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, target.center());
}

} // namespace

class LoginScreenTest : public LoginFixture {};

// Every outcome of the login request: what the red box says, what is kept of the session, and
// what becomes of the remembered login (an older record is on disk and in the store before each).
TEST_F(LoginScreenTest, LoginOutcomes) {
    // Untouched: file and store still hold the older record. Replaced: both hold the submitted
    // login. Removed: both are gone.
    enum class Kept { Untouched, Replaced, Removed };
    struct Case {
        const char* name;
        // Ignored when refused is set, since no reply is served.
        int status;
        QByteArray contentType;
        QByteArray body;
        bool refused; // connection refused: nothing listens
        bool remember;
        QString error; // empty: success
        Kept kept;
    } cases[] = {
        {"success, box ticked",
         200,
         "application/json",
         R"({"status":"success","token":"tok-1","user":{"role":"reception","name":"سارة"}})",
         false,
         true,
         {},
         Kept::Replaced},
        {"success, box unticked",
         200,
         "application/json",
         R"({"status":"success","token":"tok-1","user":{"role":"reception","name":"سارة"}})",
         false,
         false,
         {},
         Kept::Removed},
        {"guest", 200, "application/json", R"({"status":"success","token":"tok-g","user":{"role":"guest"}})", false,
         true, kGuest, Kept::Untouched},
        {"refusal with message", 401, "application/json", R"({"status":"error","message":"كلمة المرور غير صحيحة"})",
         false, true, QStringLiteral("كلمة المرور غير صحيحة"), Kept::Untouched},
        {"200 without success and without message", 200, "application/json", R"({"status":"ok","token":"t"})", false,
         true, QStringLiteral("فشل تسجيل الدخول، يرجى التأكد من البيانات المدخلة."), Kept::Untouched},
        {"message not a text", 422, "application/json", R"({"message":5})", false, true, QStringLiteral("<conn>"),
         Kept::Untouched},
        {"200 HTML body", 200, "text/html", "<html><body>Welcome</body></html>", false, true, QStringLiteral("<conn>"),
         Kept::Untouched},
        {"connection refused", 0, {}, {}, true, true, QStringLiteral("<conn>"), Kept::Untouched},
        {"token not a text", 200, "application/json", R"({"status":"success","token":123,"user":{"role":"admin"}})",
         false, true, QStringLiteral("<conn>"), Kept::Untouched},
        {"user not an object", 200, "application/json", R"({"status":"success","token":"t","user":"admin"})", false,
         true, QStringLiteral("<conn>"), Kept::Untouched},
    };

    // Each case starts over: the old record in the file and store, a fresh session, no success
    // calls and no recorded requests.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeCredentialsFile(kOldFile);
        m_store.entries = {{kKey, storedEntry("old@hotel.example", kOldPassword)}};
        // A previous case's token and user would otherwise show up in this case's session checks.
        AppState::resetForTests();
        m_successCalls = 0;
        m_backend->clearRequests();
        // A refused case moves apiUrl to a closed port; the others call install again, which puts
        // back the base an earlier refused case changed.
        if (c.refused)
            AppState::apiUrl = QStringLiteral("http://127.0.0.1:%1/api").arg(closedPort());
        else
            m_backend->install();
        HttpResponse response;
        response.status = c.status;
        response.contentType = c.contentType;
        response.body = c.body;
        m_backend->on("POST", "/auth/login", response);

        makeScreen();
        // The screen must start filled from the older record; the Untouched checks compare against
        // it.
        ASSERT_EQ(emailField()->text(), QStringLiteral("old@hotel.example"));
        ASSERT_EQ(passwordField()->text(), kOldPassword);
        if (!c.remember)
            rememberCheck()->setChecked(false);
        // The e-mail is trimmed, the password travels exactly as typed.
        submit(QStringLiteral("  staff@hotel.example "), QStringLiteral(" pw 1 "));
        // The refused case reaches idle through the re-enabled button, since no success comes.
        ASSERT_TRUE(waitForIdle());

        // A refused connection never reaches the back-end, so it records no request to inspect.
        if (!c.refused) {
            ASSERT_EQ(m_backend->requests().size(), 1u);
            const HttpRequest& r = m_backend->last();
            EXPECT_EQ(r.method, "POST");
            EXPECT_EQ(r.target, "/api/auth/login");
            // Compared byte for byte, so key order matters: the e-mail trimmed, the password kept
            // with its spaces, then client_type.
            EXPECT_EQ(r.body, R"({"email":"staff@hotel.example","password":" pw 1 ","client_type":"desktop"})");
            const QList<QByteArray> names = r.headerNames();
            EXPECT_FALSE(r.hasHeader("Authorization"));
            EXPECT_EQ(r.header("Content-Type"), "application/json");
            EXPECT_EQ(r.header("Accept"), "application/json");
            // The position of a header in the order sent, matched without regard to case; -1 when
            // absent.
            const auto at = [&](const char* name) {
                for (int i = 0; i < names.size(); ++i)
                    if (names[i].compare(name, Qt::CaseInsensitive) == 0)
                        return i;
                return -1;
            };
            EXPECT_LT(at("Content-Type"), at("Accept"));
            // An empty value here means no cookie was sent with the login.
            EXPECT_EQ(r.header("Cookie"), QByteArray());
        }

        // An empty expected error marks a success case.
        const bool success = c.error.isEmpty();
        EXPECT_EQ(m_successCalls, success ? 1 : 0);
        if (success) {
            EXPECT_EQ(AppState::authToken, std::optional<QString>(QStringLiteral("tok-1")));
            EXPECT_EQ(AppState::currentUser, Json::parse(R"({"role":"reception","name":"سارة"})"));
        } else {
            // "<conn>" stands for the connection message built from the base in use.
            const QString expected = c.error == QLatin1String("<conn>") ? connectionMessage(AppState::apiUrl) : c.error;
            EXPECT_EQ(errorText(), expected);
            EXPECT_TRUE(loginButton()->isEnabled());
            EXPECT_FALSE(AppState::authToken.has_value());
            EXPECT_TRUE(AppState::currentUser.is_null());
        }

        // Read before the store settles: the file is already in its final state when the login
        // ends.
        const auto file = readCredentialsFile();
        ASSERT_TRUE(settleStore());
        switch (c.kept) {
        case Kept::Untouched:
            EXPECT_EQ(file, std::optional<QByteArray>(kOldFile));
            EXPECT_EQ(m_store.entries.value(kKey), storedEntry("old@hotel.example", kOldPassword));
            break;
        case Kept::Replaced:
            // The new file keeps only the e-mail and remember_me; the password is kept in the
            // store alone.
            EXPECT_EQ(file, std::optional<QByteArray>(R"({"email":"staff@hotel.example","remember_me":true})"));
            EXPECT_EQ(m_store.entries.value(kKey), storedEntry("staff@hotel.example", " pw 1 "));
            break;
        case Kept::Removed:
            EXPECT_FALSE(file.has_value());
            EXPECT_FALSE(m_store.entries.contains(kKey));
            break;
        }
    }
}

// The start's style sheet carries the rules of the login screen's tones alone: each of its widgets,
// in each state of the screen, takes one of them (another would bring in the whole sheet at start).
TEST_F(LoginScreenTest, EveryWidgetTakesOneOfTheTonesTheStartSheetCarries) {
    // A 401 reply puts the screen in the failed-login state, the third state checked below.
    m_backend->onJson("POST", "/auth/login", 401, R"({"message":"no"})");
    LoginScreen* screen = makeScreen();
    QStringList declared;
    // The names of the tones the screen declares in kTones; every tone a widget takes must be
    // among them.
    for (Ui::Tone tone : LoginScreen::kTones)
        declared << QString::fromLatin1(Ui::toneName(tone));
    const auto expectDeclaredTones = [&](const char* state) {
        int toned = 0;
        for (QWidget* widget : screen->findChildren<QWidget*>()) {
            // Widgets without a tone property are skipped; toned must end above zero, so a screen
            // with no toned widgets cannot pass.
            const QVariant tone = widget->property("tone");
            if (!tone.isValid())
                continue;
            ++toned;
            EXPECT_TRUE(declared.contains(tone.toString()))
                << state << ": " << widget->metaObject()->className() << " " << widget->objectName().toStdString()
                << " takes " << tone.toString().toStdString();
        }
        EXPECT_GT(toned, 0) << state;
    };
    expectDeclaredTones("start");
    // An empty e-mail is refused on the screen, which gives the second state without a request.
    submit(QString(), QStringLiteral("pw"));
    expectDeclaredTones("refused fields");
    submit(QStringLiteral("a@b.c"), QStringLiteral("pw"));
    ASSERT_TRUE(waitForIdle());
    expectDeclaredTones("failed login");
}

TEST_F(LoginScreenTest, EmptyFieldsAreRefusedWithoutARequest) {
    m_backend->onJson("POST", "/auth/login", 401, R"({"message":"no"})");
    makeScreen();
    EXPECT_FALSE(errorBox()->isVisible());
    struct {
        QString email, password;
    } cases[] = {{QString(), QStringLiteral("pw")},
                 {QStringLiteral("   "), QStringLiteral("pw")},
                 {QStringLiteral("a@b.c"), QString()}};
    for (const auto& c : cases) {
        submit(c.email, c.password);
        EXPECT_EQ(errorText(), kEmpty);
        EXPECT_TRUE(loginButton()->isEnabled());
    }
    // A password of spaces is a password: it is sent as typed.
    submit(QStringLiteral("a@b.c"), QStringLiteral("   "));
    ASSERT_TRUE(waitForIdle());
    // One request in all proves the three refused submissions sent nothing.
    ASSERT_EQ(m_backend->requests().size(), 1u);
    EXPECT_EQ(m_backend->last().body, R"({"email":"a@b.c","password":"   ","client_type":"desktop"})");
    EXPECT_EQ(errorText(), QStringLiteral("no"));
}

TEST_F(LoginScreenTest, BusyButtonSendsOneRequestAndEnterDoesNotSubmit) {
    HttpResponse slow = HttpResponse::json(401, R"({"message":"later"})");
    // The delay keeps the button busy long enough to look at it and to click it again.
    slow.delayMs = 400;
    m_backend->on("POST", "/auth/login", slow);
    makeScreen();
    emailField()->setText(QStringLiteral("a@b.c"));
    passwordField()->setText(QStringLiteral("pw"));
    // Return in the e-mail field and Enter in the password field start nothing: the button is
    // still enabled afterwards.
    QTest::keyClick(emailField(), Qt::Key_Return);
    QTest::keyClick(passwordField(), Qt::Key_Enter);
    EXPECT_TRUE(loginButton()->isEnabled());

    QTest::mouseClick(loginButton(), Qt::LeftButton);
    // While busy the button is disabled, its text is cleared and the spinner shows in its place.
    EXPECT_FALSE(loginButton()->isEnabled());
    EXPECT_TRUE(loginButton()->text().isEmpty());
    EXPECT_TRUE(screen()->findChild<QWidget*>(QStringLiteral("loginSpinner"))->isVisible());
    EXPECT_TRUE(emailField()->isEnabled()); // the fields stay editable
    // This click lands on the disabled button and is ignored, so still only one request is
    // counted.
    QTest::mouseClick(loginButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(m_backend->requests().size(), 1u);
    EXPECT_EQ(errorText(), QStringLiteral("later"));
    // The label comes back once the reply is handled.
    EXPECT_EQ(loginButton()->text(), QStringLiteral("تسجيل الدخول للنظام"));
    EXPECT_FALSE(screen()->findChild<QWidget*>(QStringLiteral("loginSpinner"))->isVisible());

    // A new attempt clears the old message while it runs.
    QTest::mouseClick(loginButton(), Qt::LeftButton);
    EXPECT_TRUE(errorText().isEmpty());
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(m_backend->requests().size(), 2u);

    // Return on the focused button is a press, as Space is.
    loginButton()->setFocus(Qt::TabFocusReason);
    // The key goes to whatever holds focus, so the check also shows that focus really is on the
    // button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(m_backend->requests().size(), 3u);
}

// After a refused login the keyboard is still on the login button (Qt would hand it to the server
// gear while the button is busy, and Return would open the server dialog): Return tries again.
TEST_F(LoginScreenTest, TheKeyboardStaysOnTheLoginButtonThroughARefusedLogin) {
    HttpResponse refused = HttpResponse::json(401, R"({"message":"بيانات غير صحيحة"})");
    // The delay keeps the button busy while focus is checked.
    refused.delayMs = 200;
    m_backend->on("POST", "/auth/login", refused);
    makeScreen();
    emailField()->setText(QStringLiteral("a@b.c"));
    passwordField()->setText(QStringLiteral("pw"));
    loginButton()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), loginButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(loginButton()->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), loginButton()) << "while the login is out";
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(errorText(), QStringLiteral("بيانات غير صحيحة"));
    EXPECT_EQ(QApplication::focusWidget(), loginButton()) << "after the refusal";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(m_backend->requests().size(), 2u) << "Return tried again";
    // No server settings dialog was opened by either press.
    EXPECT_EQ(screen()->findChild<QDialog*>(QStringLiteral("serverSettingsDialog")), nullptr);
}

TEST_F(LoginScreenTest, ReplyAfterTheScreenHasGoneIsDropped) {
    HttpResponse slow = HttpResponse::json(200, R"({"status":"success","token":"late","user":{"role":"admin"}})");
    slow.delayMs = 200;
    m_backend->on("POST", "/auth/login", slow);
    makeScreen();
    submit(QStringLiteral("a@b.c"), QStringLiteral("pw"));
    // The screen is destroyed while its request is still out.
    delete m_screen;
    m_screen = nullptr;
    // The request reached the back-end, so a reply really is on its way.
    ASSERT_TRUE(m_backend->waitForRequests(1));
    QTest::qWait(400); // past the reply's delay: nothing may arrive
    EXPECT_EQ(m_successCalls, 0);
    EXPECT_FALSE(AppState::authToken.has_value());
    // The test began with no file, so any file here could only come from the dropped reply.
    EXPECT_FALSE(readCredentialsFile().has_value());
}

TEST_F(LoginScreenTest, StartFillsFromTheRememberedLogin) {
    // Nothing remembered: empty fields, box ticked, no message.
    makeScreen();
    EXPECT_TRUE(emailField()->text().isEmpty());
    EXPECT_TRUE(passwordField()->text().isEmpty());
    EXPECT_TRUE(rememberCheck()->isChecked());
    EXPECT_FALSE(errorBox()->isVisible());

    // A record without "remember_me" unticks the box; no stored password leaves the field empty.
    writeCredentialsFile(R"({"email":"a@b.c"})");
    makeScreen();
    EXPECT_EQ(emailField()->text(), QStringLiteral("a@b.c"));
    EXPECT_TRUE(passwordField()->text().isEmpty());
    EXPECT_FALSE(rememberCheck()->isChecked());

    // The stored password wins over an old file's clear one.
    writeCredentialsFile(R"({"email":"a@b.c","password":"from-file","remember_me":true})");
    // With no store entry yet, the password comes from the file's clear field.
    makeScreen();
    EXPECT_EQ(passwordField()->text(), QStringLiteral("from-file"));
    // The same file stays; only the store gains an entry, so the field now shows the stored
    // password.
    m_store.entries = {{kKey, storedEntry("a@b.c", "from-store")}};
    makeScreen();
    EXPECT_EQ(passwordField()->text(), QStringLiteral("from-store"));
    EXPECT_TRUE(rememberCheck()->isChecked());
}

// Typing goes where the user starts: the e-mail field, or the password once the e-mail is remembered;
// Tab then visits the card's controls only, each with its name.
TEST_F(LoginScreenTest, TheKeyboardStartsInTheEmailOrAfterARememberedEmailInThePassword) {
    struct Case {
        const char* name;
        QByteArray file; // auth_credentials.json, none when empty
        // The object name of the widget expected to have focus once the screen is ready.
        const char* focus;
        // The e-mail after an "x" is typed into the focused field: the "x" itself when the e-mail
        // has focus, unchanged when the password has.
        const char* typedEmail;
    } cases[] = {
        {"nothing remembered", "", "emailField", "x"},
        {"an e-mail remembered", R"({"email":"a@b.c","remember_me":true})", "passwordField", "a@b.c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's file is removed, so the first case really starts with nothing
        // remembered.
        QFile::remove(credentialsPath());
        if (!c.file.isEmpty())
            writeCredentialsFile(c.file);
        makeScreen();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; }, 2000));
        EXPECT_EQ(QApplication::focusWidget()->objectName(), c.focus);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
        EXPECT_EQ(emailField()->text(), c.typedEmail);

        QStringList stops;
        // Six Tab presses; each stop must carry an accessible name, and an unnamed stop is logged
        // by its class name.
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* w = QApplication::focusWidget();
            stops << (w->accessibleName().isEmpty() ? QStringLiteral("<unnamed %1>").arg(w->metaObject()->className())
                                                    : w->objectName());
        }
        EXPECT_FALSE(stops.join(' ').contains(QStringLiteral("unnamed"))) << stops.join(' ').toStdString();
    }
}

TEST_F(LoginScreenTest, PasswordIsHiddenWithDots) {
    makeScreen();
    EXPECT_EQ(passwordField()->echoMode(), QLineEdit::Password);
    // The style's password character must be U+2022, the bullet that draws the dots.
    EXPECT_EQ(passwordField()->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, passwordField()),
              0x2022);
    EXPECT_EQ(emailField()->placeholderText(), QStringLiteral("ادخل الايميل"));
    EXPECT_EQ(emailField()->accessibleName(), QStringLiteral("ادخل الايميل"));
    EXPECT_EQ(passwordField()->accessibleName(), QStringLiteral("كلمة المرور"));
    auto* settings = screen()->findChild<QAbstractButton*>(QStringLiteral("serverSettingsButton"));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->accessibleName(), QStringLiteral("إعدادات عنوان السيرفر"));
}

// The remembered login survives a restart (a fresh screen after the session is reset); an old
// file's clear password is read once and gone after the next save; an unticked box forgets all.
TEST_F(LoginScreenTest, RememberedLoginAcrossRestarts) {
    m_backend->onJson("POST", "/auth/login", 200, R"({"status":"success","token":"tok","user":{"role":"accountant"}})");
    // An old-style record that still holds a clear password and no store entry.
    writeCredentialsFile(R"({"email":"old@hotel.example","password":"clear-pw","remember_me":true})");
    makeScreen();
    EXPECT_EQ(passwordField()->text(), QStringLiteral("clear-pw"));
    QTest::mouseClick(loginButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForIdle());
    ASSERT_EQ(m_successCalls, 1);
    EXPECT_EQ(m_backend->last().body, R"({"email":"old@hotel.example","password":"clear-pw","client_type":"desktop"})");
    // After the save the clear password is gone from the file; it moves to the store.
    EXPECT_EQ(readCredentialsFile(), std::optional<QByteArray>(R"({"email":"old@hotel.example","remember_me":true})"));
    ASSERT_TRUE(settleStore());
    EXPECT_EQ(m_store.entries.value(kKey), storedEntry("old@hotel.example", "clear-pw"));

    // A reset session, the back-end installed again and a fresh screen stand in for a restart.
    AppState::resetForTests();
    m_backend->install();
    m_successCalls = 0;
    makeScreen();
    EXPECT_EQ(emailField()->text(), QStringLiteral("old@hotel.example"));
    EXPECT_EQ(passwordField()->text(), QStringLiteral("clear-pw"));
    EXPECT_TRUE(rememberCheck()->isChecked());

    // Unticking before a successful login removes both halves of the remembered login.
    rememberCheck()->setChecked(false);
    QTest::mouseClick(loginButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForIdle());
    ASSERT_EQ(m_successCalls, 1) << errorText().toStdString();
    EXPECT_FALSE(readCredentialsFile().has_value());
    ASSERT_TRUE(settleStore());
    EXPECT_TRUE(m_store.entries.isEmpty());

    AppState::resetForTests();
    m_backend->install();
    makeScreen();
    // After forgetting, a new start looks like a first start: empty fields, box ticked.
    EXPECT_TRUE(emailField()->text().isEmpty());
    EXPECT_TRUE(passwordField()->text().isEmpty());
    EXPECT_TRUE(rememberCheck()->isChecked());
}

// A keyring that never answers (its password prompt is waiting for nobody): the screen stays
// usable, the login reaches the shell on the reply, and the password follows whenever it can.
TEST_F(LoginScreenTest, KeyringThatNeverAnswersNeverHoldsUpTheLogin) {
    using Answers = platform::ProtectedStoreFake::Answers;
    m_backend->onJson("POST", "/auth/login", 200, R"({"status":"success","token":"tok","user":{"role":"admin"}})");
    writeCredentialsFile(kOldFile);
    m_store.entries = {{kKey, storedEntry("old@hotel.example", kOldPassword)}};
    // The store holds every call unanswered until releaseHeld.
    m_store.answers = Answers::Never;
    // makeScreen would wait for a read that never comes.
    makeScreenNow();
    // The single pending call is the screen's read of the remembered login.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_store.pendingCount() == 1; }, 5000)) << "the read is asked";
    EXPECT_FALSE(m_rememberedLoginRead);
    EXPECT_TRUE(emailField()->text().isEmpty());

    // Input is taken while the keyring is silent.
    clickCheckBox(rememberCheck());
    // Each real click toggles the box even though the read is still out.
    EXPECT_FALSE(rememberCheck()->isChecked());
    clickCheckBox(rememberCheck());
    EXPECT_TRUE(rememberCheck()->isChecked());
    QTest::keyClicks(emailField(), QStringLiteral("new@hotel.example"));
    QTest::keyClicks(passwordField(), QStringLiteral("new-pw"));
    QTest::mouseClick(loginButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_successCalls == 1; }, 5000));

    // The shell came while the read and the write were both still unanswered.
    EXPECT_EQ(m_store.pendingCount(), 2);
    // The file is written at once, without waiting for the store.
    EXPECT_EQ(readCredentialsFile(), std::optional<QByteArray>(R"({"email":"new@hotel.example","remember_me":true})"));
    // The write is held, so the store still has the older entry.
    EXPECT_EQ(m_store.entries.value(kKey), storedEntry("old@hotel.example", kOldPassword));

    // When the keyring does answer, the late read changes nothing and the password lands.
    m_store.releaseHeld();
    // The late read leaves what the user typed in the fields.
    EXPECT_EQ(emailField()->text(), QStringLiteral("new@hotel.example"));
    EXPECT_EQ(passwordField()->text(), QStringLiteral("new-pw"));
    EXPECT_EQ(m_store.entries.value(kKey), storedEntry("new@hotel.example", "new-pw"));
}

// The remembered login arrives after the user has started: what the user changed stays, and the
// remembered password is only put beside its own e-mail.
TEST_F(LoginScreenTest, LateRememberedLoginFillsOnlyWhatTheUserLeftAlone) {
    enum class Action { None, TypeOtherEmail, TypeSameEmail, TypePassword, ClickBox };
    struct Case {
        const char* name;
        Action action;
        QString email, password;
        bool ticked;
    } cases[] = {
        {"nothing touched", Action::None, "old@hotel.example", kOldPassword, false},
        {"another e-mail typed", Action::TypeOtherEmail, "me@hotel.example", "", false},
        {"the same e-mail typed", Action::TypeSameEmail, "old@hotel.example", kOldPassword, false},
        {"a password typed", Action::TypePassword, "old@hotel.example", "typed", false},
        {"the box clicked", Action::ClickBox, "old@hotel.example", kOldPassword, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A file without "remember_me": the remembered login unticks the box.
        writeCredentialsFile(R"({"email":"old@hotel.example"})");
        m_store.entries = {{kKey, storedEntry("old@hotel.example", kOldPassword)}};
        m_store.answers = platform::ProtectedStoreFake::Answers::Never;
        makeScreenNow();
        // The read is pending before the user acts, so each action happens before the remembered
        // login arrives.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_store.pendingCount() == 1; }, 5000));
        bool ticked = c.ticked;
        switch (c.action) {
        case Action::None:
            break;
        case Action::TypeOtherEmail:
            QTest::keyClicks(emailField(), QStringLiteral("me@hotel.example"));
            break;
        case Action::TypeSameEmail:
            // A trailing space after the same e-mail; the password is still filled, and the e-mail
            // is compared after trimming below.
            QTest::keyClicks(emailField(), QStringLiteral("old@hotel.example "));
            break;
        case Action::TypePassword:
            QTest::keyClicks(passwordField(), QStringLiteral("typed"));
            break;
        case Action::ClickBox:
            clickCheckBox(rememberCheck()); // unticked by hand
            clickCheckBox(rememberCheck()); // and ticked again: the user's choice
            ticked = true;
            break;
        }
        // The held read is answered now, after the user's action.
        m_store.releaseHeld();
        ASSERT_TRUE(waitForRememberedLogin());
        EXPECT_EQ(emailField()->text().trimmed(), c.email);
        EXPECT_EQ(passwordField()->text(), c.password);
        EXPECT_EQ(rememberCheck()->isChecked(), ticked);
    }
}

// With a keyring that answers late the login goes on at once and the password lands afterwards.
TEST_F(LoginScreenTest, PasswordIsStoredInTheBackgroundAfterTheLogin) {
    m_backend->onJson("POST", "/auth/login", 200, R"({"status":"success","token":"tok","user":{"role":"admin"}})");
    m_store.answers = platform::ProtectedStoreFake::Answers::Late;
    // The store answers each call 200 ms after it is made.
    m_store.lateMs = 200;
    makeScreen();
    submit(QStringLiteral("a@hotel.example"), QStringLiteral("pw"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_successCalls == 1; }, 5000));
    // At success the write is still out: the login did not wait for it.
    EXPECT_EQ(m_store.pendingCount(), 1) << "the write was not waited for";
    EXPECT_FALSE(m_store.entries.contains(kKey));
    ASSERT_TRUE(settleStore());
    EXPECT_EQ(m_store.entries.value(kKey), storedEntry("a@hotel.example", "pw"));
}
