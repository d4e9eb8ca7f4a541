#pragma once

#include <QWidget>
#include <functional>

// The first screen of every run (placeholder until the login lands).
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(std::function<void()> onLoginSuccess, QWidget* parent = nullptr);

private:
    std::function<void()> m_onLoginSuccess;
};
