/*
 * Tests the server-address dialog opened from the login screen's settings button. Preset chips
 * only fill the URL field. Save trims the text, applies it to AppState::apiUrl, writes
 * server_config.txt in the fixture directory and shows a message bar. Cancel and Escape change
 * none of these. inDialog clicks the button, takes the active modal dialog, runs a body in it and
 * waits for it to close, so every body must end by closing the dialog. Later tests check that
 * keyboard focus returns to the login form and that the next login uses the saved address, an
 * empty one included.
 */
#include "LoginFixture.h"
#include "ScreenActions.h"

#include "Wait.h"
#include "core/AppState.h"
#include "ui/MessageBar.h"
#include "ui/ModalLayer.h"
#include "shell/LoginScreen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace {
// The saved message is this prefix followed by the address. An empty address leaves the prefix
// alone, as the empty-address test expects.
const QString kSaved = QStringLiteral("تم حفظ وتحديث عنوان الخادم إلى: ");
}

class ServerDialogTest : public LoginFixture {
protected:
    // Opens the dialog from the settings button, runs fn in it and waits until it has closed.
    void inDialog(std::function<void(QDialog*)> fn) {
        QTest::mouseClick(screen()->findChild<QAbstractButton*>(QStringLiteral("serverSettingsButton")),
                          Qt::LeftButton);
        // A QPointer becomes null if the dialog is deleted when it closes, so the wait below never
        // reads a dangling pointer.
        QPointer<QDialog> dialog = qobject_cast<QDialog*>(ModalLayer::activeDialog());
        ASSERT_NE(dialog, nullptr);
        fn(dialog);
        // Either deletion or hiding counts as closed, within three seconds. Otherwise the test
        // fails here.
        WAIT_TRUE(!dialog || !dialog->isVisible(), 3000);
    }
    static void press(QDialog* dialog, const char* name) {
        auto* button = dialog->findChild<QAbstractButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static QLineEdit* urlField(QDialog* dialog) {
        return dialog->findChild<QLineEdit*>(QStringLiteral("serverUrlField"));
    }

    QByteArray configFile() const {
        QFile file(m_dir.filePath(QStringLiteral("server_config.txt")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
};

TEST_F(ServerDialogTest, PresetsFillTheFieldAndSaveAppliesTheAddress) {
    makeScreen();
    const QString before = AppState::apiUrl;
    inDialog([&](QDialog* dialog) {
        // The dialog is laid out right to left.
        EXPECT_EQ(dialog->layoutDirection(), Qt::RightToLeft);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("إعدادات عنوان السيرفر (API URL)"));
        ASSERT_NE(urlField(dialog), nullptr);
        EXPECT_EQ(urlField(dialog)->text(), before);
        EXPECT_EQ(urlField(dialog)->accessibleName(), QStringLiteral("رابط الخادم"));
        press(dialog, "presetLocalChip");
        EXPECT_EQ(urlField(dialog)->text(), QStringLiteral("http://127.0.0.1:8000/api"));
        press(dialog, "presetCloudChip");
        EXPECT_EQ(urlField(dialog)->text(), AppState::defaultApiUrl);
        // Pressing a chip changed only the field. The address in use is applied on save.
        EXPECT_EQ(AppState::apiUrl, before) << "a chip only fills the field";
        press(dialog, "presetLocalChip");
        press(dialog, "serverSaveButton");
    });
    EXPECT_EQ(AppState::apiUrl, QStringLiteral("http://127.0.0.1:8000/api"));
    // The file holds the bare address, with no trailing newline.
    EXPECT_EQ(configFile(), "http://127.0.0.1:8000/api");
    EXPECT_EQ(MessageBar::shownTexts(), QStringList{kSaved + QStringLiteral("http://127.0.0.1:8000/api")});

    // Opened again, the field shows the address now in use.
    inDialog([&](QDialog* dialog) {
        EXPECT_EQ(urlField(dialog)->text(), QStringLiteral("http://127.0.0.1:8000/api"));
        press(dialog, "serverCancelButton");
    });
}

TEST_F(ServerDialogTest, CancelAndEscapeSaveNothing) {
    makeScreen();
    const QString before = AppState::apiUrl;
    inDialog([&](QDialog* dialog) {
        urlField(dialog)->setText(QStringLiteral("http://10.0.0.1/api"));
        press(dialog, "serverCancelButton");
    });
    inDialog([&](QDialog* dialog) {
        urlField(dialog)->setText(QStringLiteral("http://10.0.0.1/api"));
        pressKeyIn(dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(AppState::apiUrl, before);
    // Neither cancel path creates the config file.
    EXPECT_EQ(configFile(), "<none>");
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
}

TEST_F(ServerDialogTest, TheKeyboardComesBackToTheFieldAfterTheDialog) {
    makeScreen();
    // Waits until the screen has given some widget focus. Per the end of this test, that is the
    // e-mail field.
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, 2000));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("rana@"));
    inDialog([&](QDialog* dialog) { pressKeyIn(dialog, Qt::Key_Escape); });
    // The login window must be active again before typing, or the keys would not reach the field.
    WAIT_TRUE(QApplication::activeWindow() == m_window.get(), 2000);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("hotel.example"));
    // Text typed before and after the dialog joins up, which shows that the same field kept its
    // content and got focus back.
    EXPECT_EQ(emailField()->text(), QStringLiteral("rana@hotel.example"));
}

TEST_F(ServerDialogTest, SavedAddressIsTrimmedAndUsedByTheNextLogin) {
    // The test backend answers a login with 401 and a message. Seeing that message proves the
    // request reached this backend.
    m_backend->onJson("POST", "/auth/login", 401, R"({"message":"وصل"})");
    AppState::apiUrl = AppState::defaultApiUrl;
    makeScreen();
    inDialog([&](QDialog* dialog) {
        // Leading spaces and the trailing space and newline are trimmed before the address is
        // stored.
        urlField(dialog)->setText(QStringLiteral("  ") + m_backend->apiUrl() + QStringLiteral(" \n"));
        press(dialog, "serverSaveButton");
    });
    EXPECT_EQ(AppState::apiUrl, m_backend->apiUrl());
    EXPECT_EQ(MessageBar::shownTexts().value(0), kSaved + m_backend->apiUrl());
    submit(QStringLiteral("a@b.c"), QStringLiteral("pw"));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(m_backend->count("POST", "/auth/login"), 1);
    EXPECT_EQ(errorText(), QStringLiteral("وصل"));
}

TEST_F(ServerDialogTest, EmptyAddressIsSavedAndTheLoginFailsToConnect) {
    makeScreen();
    inDialog([&](QDialog* dialog) {
        urlField(dialog)->clear();
        press(dialog, "serverSaveButton");
    });
    EXPECT_EQ(AppState::apiUrl, QString());
    EXPECT_EQ(configFile(), "");
    EXPECT_EQ(MessageBar::shownTexts(), QStringList{kSaved});
    submit(QStringLiteral("a@b.c"), QStringLiteral("pw"));
    ASSERT_TRUE(waitForIdle());
    // The connection error names the empty address between its parentheses, and no request reaches
    // the backend at all.
    EXPECT_EQ(errorText(), QStringLiteral("تعذر الاتصال بخادم النظام (). تأكد من تشغيل السيرفر."));
    EXPECT_TRUE(m_backend->requests().empty());
}
