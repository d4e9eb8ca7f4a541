#pragma once

#include "ScriptedBackend.h"
#include "shell/MainDashboardScreen.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// A content screen with some state of its own, to tell a kept screen from a rebuilt one.
class FakeContentScreen : public QWidget {
    Q_OBJECT
public:
    FakeContentScreen(const QString& key, QWidget* parent);
    QString key;
    int loadedRows = 0; // stands for data the screen loaded
    static int built;
};

// A shell on a test window against the scripted back-end, with fake screens registered for
// "room_rack", "bookings" and "messenger", and a builder for "rooms" that throws.
class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void login(const char* userJson);
    MainDashboardScreen* openShell();

    template <class T> T* find(const QString& name) const { return m_window->findChild<T*>(name); }
    void click(const QString& objectName) const;

    static bool waitFor(const std::function<bool()>& condition, int timeoutMs = 3000);

    std::unique_ptr<ScriptedBackend> m_backend;
    std::unique_ptr<QWidget> m_window;
    QPointer<MainDashboardScreen> m_shell;
    int m_logouts = 0;

private:
    QTemporaryDir m_dir;
};
