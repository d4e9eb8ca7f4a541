/*
 * Drives the settings-and-language dialog and the login and logout flow through the real
 * TarveloApp root, on top of ShellFixture's window and fake backend. SettingsFixture builds the
 * app inside the fixture window and moves it to the shell by calling the root's _onLoginSuccess
 * directly. This relies on a user already written by login(). openSettings then opens the dialog
 * through the shell's button and takes it from ModalLayer. The tests check a language switch that
 * relabels everything in place without a request, the ways the dialog closes, where the keyboard
 * focus starts, what a logout clears, that the starting style sheet changes no pixels, how a
 * remembered login is stored, and how message bars end with their screens.
 */
#include "ScreenActions.h"
#include "ShellFixture.h"
#include "ui/MessageBar.h"
#include "ui/ModalLayer.h"

#include "core/AppLocale.h"
#include "core/AppState.h"
#include "platform/ProtectedStore.h"
#include "platform/ProtectedStoreFake.h"
#include "shell/AppRootScreen.h"
#include "shell/LoginScreen.h"
#include "shell/SettingsAndLanguageDialog.h"
#include "shell/TarveloApp.h"
#include "ui/Style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

// Adds the real root screen to the fixture; m_app is set only by the tests that build it.
class SettingsFixture : public ShellFixture {
protected:
    // The real root: TarveloApp with its root screen, logged in.
    MainDashboardScreen* loginThroughRoot() {
        // Parented to the fixture window, so the app goes away with that window.
        m_app = new TarveloApp(m_window.get());
        m_window->layout()->addWidget(m_app);
        m_app->show();
        // Skips the login request: the shell is built from the user that login() stored
        // beforehand.
        m_app->rootScreen()->_onLoginSuccess();
        // Null when the root did not switch to the shell; every caller asserts on the result.
        auto* shell = qobject_cast<MainDashboardScreen*>(m_app->rootScreen()->currentScreen());
        if (shell)
            waitFor([&] { return !shell->isLoading(); });
        return shell;
    }

    SettingsAndLanguageDialog* openSettings() {
        click("settingsButton");
        // The dialog is looked up through the modal layer; the result is null if the active dialog
        // is of another type.
        auto* dialog = qobject_cast<SettingsAndLanguageDialog*>(ModalLayer::activeDialog());
        // Waits until the dialog is shown, so its focus and visibility can be checked.
        if (dialog)
            waitFor([&] { return dialog->isVisible(); });
        return dialog;
    }

    // Returns null when no button has that name; callers dereference it at once, so a renamed
    // button shows up as a crash.
    static QAbstractButton* child(QWidget* w, const char* name) { return w->findChild<QAbstractButton*>(name); }

    TarveloApp* m_app = nullptr;
};

} // namespace

// Language changes apply live: the open dialog, the shell and the current sub-tab's screen all
// stay in place while their texts and direction change.
TEST_F(SettingsFixture, LanguageSwitchRelabelsAtOnceAndKeepsSubTabDataAndTheDialog) {
    login(R"({"role":"reception","name":"Sara","hotel_name":"Palm"})");
    auto* shell = loginThroughRoot();
    ASSERT_NE(shell, nullptr);
    click("category_reception");
    click("subtab_bookings");
    auto* bookings = qobject_cast<FakeContentScreen*>(shell->currentContent());
    ASSERT_NE(bookings, nullptr);
    // A marker on the content screen: if the shell rebuilt the screen, the later check at 447
    // would read a fresh value instead of 3.
    bookings->loadedRows = 3;
    const Json dataBefore = shell->dashboardData();
    // A snapshot of the request count, so the check at 453 proves the switch fetched nothing.
    const size_t requestsBefore = m_backend->requests().size();

    auto* dialog = openSettings();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(dialog->selectedLocale(), "ar");
    EXPECT_TRUE(child(dialog, "langTile_ar")->property("selected").toBool());
    // The role line joins the role and the hotel name with " · ".
    EXPECT_EQ(dialog->findChild<QLabel*>("settingsUserRole")->text(), "الدور: reception · Palm");

    child(dialog, "langTile_en")->click();
    EXPECT_EQ(AppLocale::current(), "en");
    // The dialog stays open and stays the active modal after the switch.
    EXPECT_EQ(ModalLayer::activeDialog(), dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->layoutDirection(), Qt::LeftToRight);
    EXPECT_TRUE(child(dialog, "langTile_en")->property("selected").toBool());
    EXPECT_TRUE(child(dialog, "langTile_en")->text().contains(QStringLiteral("✓")));
    EXPECT_FALSE(child(dialog, "langTile_ar")->text().contains(QStringLiteral("✓")));
    EXPECT_EQ(dialog->findChild<QLabel*>("settingsUserRole")->text(), "Role: reception · Palm");
    EXPECT_EQ(child(dialog, "dialogLogoutButton")->text(), "🚪 Logout from System");

    // The shell, relabelled, on the same sub-tab with the same screen and data.
    EXPECT_EQ(find<QLabel>("categoryTitle_reception")->text(), "Reception & Rooms");
    EXPECT_EQ(find<QLabel>("topBarTitle")->text(), "Reception & Rooms");
    EXPECT_EQ(find<QLabel>("sidebarSubtitle")->text(), "Workstation & Operations");
    EXPECT_EQ(find<QLabel>("sidebarUserRole")->text(), "Role: reception");
    EXPECT_EQ(find<QAbstractButton>("subtab_bookings")->accessibleName(), "Bookings");
    EXPECT_EQ(find<QAbstractButton>("notificationsChip")->property("chipText").toString(), "Notifications Center");
    // The support chip's text is expected to stay in Arabic after the switch to English.
    EXPECT_EQ(find<QAbstractButton>("supportChip")->text(), "الدعم الفني 🎧");
    EXPECT_EQ(find<QAbstractButton>("settingsButton")->toolTip(), "Settings & Language");
    EXPECT_EQ(shell->currentTab(), "reception");
    EXPECT_EQ(shell->selectedSubTab("reception"), "bookings");
    EXPECT_EQ(shell->currentContent(), bookings);
    EXPECT_EQ(bookings->loadedRows, 3);
    EXPECT_EQ(shell->dashboardData(), dataBefore);
    // The home screen turns; the caption stays the host's.
    EXPECT_EQ(m_app->rootScreen()->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(shell->layoutDirection(), Qt::LeftToRight);
    // The host window's title is not relabelled.
    EXPECT_EQ(m_window->windowTitle(), "tarvelo");
    EXPECT_EQ(m_backend->requests().size(), requestsBefore);

    // Switching back restores right-to-left on both the dialog and the root.
    child(dialog, "langTile_ar")->click();
    EXPECT_EQ(dialog->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(m_app->rootScreen()->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(find<QLabel>("topBarTitle")->text(), "الاستقبال والتسكين");

    // Closing deletes the dialog, so a QPointer is used to see it become null instead of touching
    // a dangling pointer.
    QPointer<QWidget> guard(dialog);
    child(dialog, "settingsCloseButton")->click();
    ASSERT_TRUE(waitFor([&] { return guard.isNull(); }));
    EXPECT_EQ(ModalLayer::activeDialog(), nullptr);
    EXPECT_EQ(shell->currentContent(), bookings);
}

TEST_F(SettingsFixture, AClickOutsideOrEscapeClosesTheDialogAndChangesNothing) {
    login(R"({"role":"reception","name":"Sara"})");
    auto* shell = loginThroughRoot();
    ASSERT_NE(shell, nullptr);
    const size_t requestsBefore = m_backend->requests().size();
    // The same checks run for both ways of closing, with SCOPED_TRACE naming the way that failed.
    for (const char* way : {"click outside", "escape"}) {
        SCOPED_TRACE(way);
        QPointer<QWidget> dialog = openSettings();
        ASSERT_TRUE(dialog);
        if (QLatin1String(way) == QLatin1String("escape"))
            pressKeyIn(dialog, Qt::Key_Escape);
        else
            clickOutside(dialog);
        // Accepts either a deleted or a hidden dialog, since either counts as closed here.
        ASSERT_TRUE(waitFor([&] { return dialog.isNull() || !dialog->isVisible(); }));
        EXPECT_EQ(ModalLayer::activeDialog(), nullptr);
        EXPECT_TRUE(m_app->rootScreen()->isLoggedIn());
        // Arabic is the starting locale, and closing does not change it.
        EXPECT_EQ(AppLocale::current(), "ar");
        EXPECT_EQ(m_backend->requests().size(), requestsBefore);
    }
}

// The dialog has no input: it starts on the selected language, so a key right after opening neither
// closes it nor changes anything.
TEST_F(SettingsFixture, TheKeyboardStartsOnTheSelectedLanguage) {
    login(R"({"role":"reception","name":"Sara"})");
    auto* shell = loginThroughRoot();
    ASSERT_NE(shell, nullptr);
    for (const char* lang : {"ar", "en"}) {
        SCOPED_TRACE(lang);
        // The locale is set before opening, so the dialog is built in that language.
        AppLocale::setLocale(QString::fromLatin1(lang));
        QPointer<QWidget> dialog = openSettings();
        ASSERT_TRUE(dialog);
        // Focus is only meaningful once the dialog is the active window.
        ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == dialog.data(); }));
        // The selected language's tile has the initial focus.
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("langTile_") + QLatin1String(lang));
        // Space activates the focused tile; it is already selected, so neither the locale nor the
        // dialog changes.
        pressKeyIn(dialog, Qt::Key_Space);
        // Gives a deferred close or locale change time to happen before the checks below.
        QTest::qWait(50);
        EXPECT_TRUE(dialog && dialog->isVisible());
        EXPECT_EQ(AppLocale::current(), QLatin1String(lang));
        // Closes this round's dialog before the next language opens a new one.
        pressKeyIn(dialog, Qt::Key_Escape);
        ASSERT_TRUE(waitFor([&] { return dialog.isNull() || !dialog->isVisible(); }));
    }
}

TEST_F(SettingsFixture, LogoutFromTheDialogReturnsToAFreshLoginScreenWithoutARequest) {
    login(R"({"role":"reception","name":"Sara"})");
    auto* shell = loginThroughRoot();
    ASSERT_NE(shell, nullptr);
    QPointer<MainDashboardScreen> shellGuard(shell);
    auto* dialog = openSettings();
    ASSERT_NE(dialog, nullptr);
    // Switches to English first, so the test can check the language survives the logout.
    child(dialog, "langTile_en")->click();
    QPointer<QWidget> dialogGuard(dialog);
    const size_t requestsBefore = m_backend->requests().size();

    // The user state is cleared at once; the screens are deleted later, hence the wait at 525.
    child(dialog, "dialogLogoutButton")->click();
    EXPECT_FALSE(m_app->rootScreen()->isLoggedIn());
    EXPECT_FALSE(AppState::authToken.has_value());
    EXPECT_TRUE(AppState::currentUser.is_null());
    // Both the dialog and the old shell are deleted, so neither can keep the old user's view.
    ASSERT_TRUE(waitFor([&] { return dialogGuard.isNull() && shellGuard.isNull(); }));
    EXPECT_NE(qobject_cast<LoginScreen*>(m_app->rootScreen()->currentScreen()), nullptr);
    EXPECT_EQ(ModalLayer::activeDialog(), nullptr);
    EXPECT_EQ(AppLocale::current(), "en"); // the chosen language stays for the run
    EXPECT_EQ(m_backend->requests().size(), requestsBefore);
}

TEST_F(SettingsFixture, DialogOpenedInEnglishWithAnIncompleteUser) {
    login(R"({"role":"reception"})");
    AppLocale::setLocale("en");
    int logoutRequests = 0;
    // Built directly, outside the shell; the callback only counts logout requests.
    SettingsAndLanguageDialog dialog([&] { ++logoutRequests; }, m_window.get());
    EXPECT_EQ(dialog.objectName(), "settingsDialog");
    EXPECT_EQ(dialog.width(), 440);
    EXPECT_EQ(dialog.layoutDirection(), Qt::LeftToRight);
    EXPECT_TRUE(child(&dialog, "langTile_en")->property("selected").toBool());
    EXPECT_FALSE(child(&dialog, "langTile_ar")->property("selected").toBool());
    // With no name in the user, the avatar shows "U" and the name label is empty.
    EXPECT_EQ(dialog.findChild<QLabel*>("settingsAvatar")->text(), "U");
    EXPECT_EQ(dialog.findChild<QLabel*>("settingsUserName")->text(), "");
    // With no hotel_name, the text after " · " is empty.
    EXPECT_EQ(dialog.findChild<QLabel*>("settingsUserRole")->text(), "Role: reception · ");
    EXPECT_EQ(dialog.findChild<QLabel*>("settingsLanguageLabel")->text(), "System Language");

    // Clicking the tile that is already selected leaves the locale as it is.
    child(&dialog, "langTile_en")->click(); // already selected: nothing changes
    EXPECT_EQ(AppLocale::current(), "en");
    child(&dialog, "langTile_ar")->click();
    EXPECT_EQ(AppLocale::current(), "ar");
    EXPECT_EQ(dialog.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(dialog.findChild<QLabel*>("settingsUserRole")->text(), "الدور: reception · ");
    EXPECT_EQ(child(&dialog, "settingsCloseButton")->accessibleName(), "إغلاق");
    child(&dialog, "dialogLogoutButton")->click();
    // The logout button calls the given callback exactly once.
    EXPECT_EQ(logoutRequests, 1);
}

// The start's style sheet carries the login screen's tones alone: the login screen and, after a
// login, the shell with its overview look pixel for pixel as they do under the whole sheet.
TEST_F(SettingsFixture, TheStartsStyleSheetChangesNoLook) {
    login(R"({"role":"manager","name":"Sara","hotel_name":"Palm"})");
    // Indexed as [pass][screen]: pass 0 starts with the app's own sheet, pass 1 installs the whole
    // sheet first; screen 0 is the login screen, screen 1 the shell.
    QImage pictures[2][2]; // [whole sheet from the start][login screen, shell]
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "whole sheet" : "the login screen's tones");
        // Each pass starts from a reset style, so the first pass's sheet does not leak into the
        // second.
        Ui::resetStyleForTests();
        if (whole)
            Ui::installStyle();
        auto* app = new TarveloApp(m_window.get());
        m_window->layout()->addWidget(app);
        app->show();
        QApplication::processEvents();
        // The login screen took no tone the start's sheet lacks.
        EXPECT_EQ(qApp->styleSheet() == Ui::applicationStyleSheet(), whole);
        pictures[whole][0] = m_window->grab().toImage();
        app->rootScreen()->_onLoginSuccess();
        auto* shell = qobject_cast<MainDashboardScreen*>(app->rootScreen()->currentScreen());
        ASSERT_NE(shell, nullptr);
        ASSERT_TRUE(waitFor([&] { return !shell->isLoading(); }));
        QApplication::processEvents();
        // After login both passes run under the whole sheet, so the shell pictures compare the
        // same final styling.
        EXPECT_EQ(qApp->styleSheet(), Ui::applicationStyleSheet());
        pictures[whole][1] = m_window->grab().toImage();
        // Deletes the app so the next pass builds its own in an empty layout.
        delete app;
    }
    // Equal images mean the smaller starting sheet paints the login screen exactly as the whole
    // sheet does.
    EXPECT_EQ(pictures[0][0], pictures[1][0]) << "the login screen";
    EXPECT_EQ(pictures[0][1], pictures[1][1]) << "the shell";
}

// Through the real root: each login builds a shell that starts at the overview, each logout a login
// screen that reads the remembered login again and never keeps a password that was not remembered.
TEST_F(SettingsFixture, LoginAndLogoutThroughTheRootBuildFreshScreens) {
    // The fake store stands in for the protected store that keeps a remembered login.
    platform::ProtectedStoreFake store;
    platform::setProtectedStoreForTests(&store);
    struct RestoreStore {
        // Puts the real store back even when an ASSERT leaves the test early.
        ~RestoreStore() { platform::setProtectedStoreForTests(nullptr); }
    } restoreStore;
    m_backend->onJson("POST", "/auth/login", 200, R"({"status":"success","token":"tok","user":{"role":"reception"}})");
    m_app = new TarveloApp(m_window.get());
    m_window->layout()->addWidget(m_app);
    m_app->show();
    AppRootScreen* root = m_app->rootScreen();

    // Each round logs in and out once; nextEmail and nextPassword are what the following login
    // screen is expected to show.
    struct Round {
        QString password;
        bool remember;
        QString nextEmail, nextPassword; // what the next login screen starts with
    } rounds[] = {
        {QStringLiteral("first pw"), true, QStringLiteral("staff@hotel.example"), QStringLiteral("first pw")},
        {QStringLiteral("second pw"), false, QString(), QString()},
    };
    for (const Round& r : rounds) {
        SCOPED_TRACE(r.password.toStdString());
        QPointer<LoginScreen> login = qobject_cast<LoginScreen*>(root->currentScreen());
        ASSERT_NE(login, nullptr);
        // The spaces around the email are expected to be trimmed in what is remembered.
        login->findChild<QLineEdit*>("emailField")->setText(QStringLiteral(" staff@hotel.example "));
        login->findChild<QLineEdit*>("passwordField")->setText(r.password);
        login->findChild<QCheckBox*>("rememberCheck")->setChecked(r.remember);
        login->findChild<QAbstractButton*>("loginButton")->click();
        ASSERT_TRUE(waitFor([&] { return root->isLoggedIn(); }));
        // The login screen is deleted once the shell takes over.
        ASSERT_TRUE(waitFor([&] { return login.isNull(); }));
        EXPECT_EQ(AppState::authToken, std::optional<QString>(QStringLiteral("tok")));

        auto* shell = qobject_cast<MainDashboardScreen*>(root->currentScreen());
        ASSERT_NE(shell, nullptr);
        EXPECT_EQ(shell->currentTab(), "dashboard");
        // The shell starts on the overview with room_rack selected, even after the last round
        // moved to bookings, so each login gets a new shell.
        EXPECT_EQ(shell->selectedSubTab("reception"), "room_rack");
        ASSERT_TRUE(waitFor([&] { return !shell->isLoading(); }));
        click("category_reception");
        click("subtab_bookings");

        const size_t sent = m_backend->requests().size();
        QPointer<MainDashboardScreen> shellGuard(shell);
        click("logoutButton");
        EXPECT_FALSE(root->isLoggedIn());
        EXPECT_FALSE(AppState::authToken.has_value());
        EXPECT_TRUE(AppState::currentUser.is_null());
        ASSERT_TRUE(waitFor([&] { return shellGuard.isNull(); }));
        // Logout sends nothing to the backend.
        EXPECT_EQ(m_backend->requests().size(), sent);

        auto* next = qobject_cast<LoginScreen*>(root->currentScreen());
        ASSERT_NE(next, nullptr);
        QSignalSpy read(next, &LoginScreen::rememberedLoginRead);
        // The remembered login is read after the screen is up, so the fields are checked only once
        // this signal arrives.
        ASSERT_TRUE(read.wait(5000)) << "the remembered login is read once the screen is up";
        EXPECT_EQ(next->findChild<QLineEdit*>("emailField")->text(), r.nextEmail);
        EXPECT_EQ(next->findChild<QLineEdit*>("passwordField")->text(), r.nextPassword);
        // The remember box is expected checked in both rounds, even after a round that unchecked
        // it.
        EXPECT_TRUE(next->findChild<QCheckBox*>("rememberCheck")->isChecked());
        EXPECT_FALSE(next->findChild<QLabel*>("loginError")->isVisibleTo(m_window.get()));
    }
    // Waits for the store's pending writes, so the emptiness check sees the final state.
    ASSERT_TRUE(waitFor([&] { return store.pendingCount() == 0; }));
    // Round two did not remember, so nothing remains stored.
    EXPECT_TRUE(store.entries.isEmpty());
}

// A bar belongs to what it reports: a content screen's bar goes when the user moves to another
// section, and at logout every bar goes, the shell's new-notification bar included: the login card
// shows nothing of the last user's work, and the next login brings none of it back.
TEST_F(SettingsFixture, BarsGoWithTheirScreenAndAllOfThemAtLogout) {
    MainDashboardScreen::setPollIntervalForTests(150);
    // A first reply of 0 followed by 1 with an item gives a rise with items, which shows the
    // shell's notification bar.
    m_backend->once("GET", "/staff/notifications", HttpResponse::json(200, R"({"unread_count":0,"data":[]})"));
    m_backend->onJson("GET", "/staff/notifications", 200,
                      R"({"unread_count":1,"data":[{"title":"حجز جديد","message":"غرفة 12"}]})");
    login(R"({"role":"reception","name":"Sara"})");
    auto* shell = loginThroughRoot();
    ASSERT_NE(shell, nullptr);
    const QString bell = QStringLiteral("إشعار جديد: حجز جديد - غرفة 12");
    ASSERT_TRUE(waitFor([&] { return MessageBar::visibleText() == bell; }));

    click("category_reception");
    click("subtab_bookings");
    QPointer<QWidget> bookings = shell->currentContent();
    ASSERT_NE(bookings, nullptr);
    MessageBarOptions saved;
    saved.actionText = QStringLiteral("📂 فتح الملف");
    saved.action = [] {};
    // A bar owned by the bookings screen, shown over the bell bar.
    MessageBar::show(bookings, QStringLiteral("✓ تم حفظ الفاتورة بنجاح في:\n/tmp/a.pdf"), saved);
    EXPECT_EQ(MessageBar::visibleText(), QStringLiteral("✓ تم حفظ الفاتورة بنجاح في:\n/tmp/a.pdf"));
    click("subtab_room_rack");
    // Moving to another sub-tab deletes the bookings screen.
    ASSERT_TRUE(waitFor([&] { return bookings.isNull(); }));
    // With the owner gone, its bar is dropped and the shell's own bar shows again.
    ASSERT_TRUE(waitFor([&] { return MessageBar::visibleText() == bell; })) << "the shell's own bar comes back";
    EXPECT_EQ(MessageBar::queuedCount(), 0) << "the closed screen's bar is gone for good";

    // A last bar on the current screen, to check that logout clears it too.
    MessageBar::show(shell->currentContent(), QStringLiteral("تم تسجيل الدخول بنجاح."));
    QPointer<MainDashboardScreen> shellGuard(shell);
    click("logoutButton");
    ASSERT_TRUE(waitFor([&] { return shellGuard.isNull(); }));
    // Lets the deferred deletions and hiding run before checking.
    QApplication::processEvents();
    EXPECT_EQ(MessageBar::visibleText(), QString());
    EXPECT_EQ(MessageBar::queuedCount(), 0);
    // No bar widget may remain visible on the login card.
    for (QWidget* bar : m_window->findChildren<QWidget*>(QStringLiteral("messageBar")))
        EXPECT_FALSE(bar->isVisible()) << "a bar on the login card";

    // Logs in again directly, to check that none of the old bars come back.
    m_app->rootScreen()->_onLoginSuccess();
    ASSERT_NE(qobject_cast<MainDashboardScreen*>(m_app->rootScreen()->currentScreen()), nullptr);
    QApplication::processEvents();
    EXPECT_NE(MessageBar::visibleText(), QStringLiteral("تم تسجيل الدخول بنجاح."));
    EXPECT_NE(MessageBar::visibleText(), QStringLiteral("✓ تم حفظ الفاتورة بنجاح في:\n/tmp/a.pdf"));
}
