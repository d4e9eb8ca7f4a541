#pragma once

#include "ScriptedBackend.h"
#include "core/AppState.h"
#include "platform/ProtectedStoreFake.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

class LoginScreen;
class QAbstractButton;
class QCheckBox;
class QDialog;
class QLabel;
class QLineEdit;

// A login screen in its own window, its executable folder in a fresh temporary folder, the fake
// protected store (unless a test asks for the real one) and a scripted back-end on 127.0.0.1.
class LoginFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual bool useFakeStore() const { return true; }

    QString credentialsPath() const;
    void writeCredentialsFile(const QByteArray& bytes) const;
    std::optional<QByteArray> readCredentialsFile() const;

    // A fresh screen in place of the current one (the root screen builds one per login), once it
    // has read the remembered login.
    LoginScreen* makeScreen();
    // The same, without waiting for the remembered login.
    LoginScreen* makeScreenNow();
    // Waits until the screen has read the remembered login.
    bool waitForRememberedLogin(int timeoutMs = 5000);
    LoginScreen* screen() const { return m_screen; }

    QLineEdit* emailField() const;
    QLineEdit* passwordField() const;
    QCheckBox* rememberCheck() const;
    QAbstractButton* loginButton() const;
    QLabel* errorBox() const;
    QString errorText() const; // the red box's text, empty while it is hidden

    // AppState::loadSavedCredentials, waited for.
    std::optional<SavedCredentialsRecord> loadSaved();
    // Waits until the fake store has answered every call.
    bool settleStore(int timeoutMs = 5000);
    // The fake store's entry for a remembered login, as the application writes it.
    static QString storedEntry(const QString& email, const QString& password);

    // Types into the fields and presses the login button.
    void submit(const QString& email, const QString& password);
    // Waits for the login to end: success called, or the button enabled again.
    bool waitForIdle(int timeoutMs = 5000) const;

    QTemporaryDir m_dir;
    platform::ProtectedStoreFake m_store;
    std::unique_ptr<ScriptedBackend> m_backend;
    std::unique_ptr<QWidget> m_window;
    LoginScreen* m_screen = nullptr;
    int m_successCalls = 0;
    bool m_rememberedLoginRead = false;
};
