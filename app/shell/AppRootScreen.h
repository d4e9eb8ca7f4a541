#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

// Shows the login screen until a login succeeds and the shell from then on; each switch builds a
// fresh screen.
class AppRootScreen : public QWidget {
    Q_OBJECT
public:
    explicit AppRootScreen(QWidget* parent = nullptr);

    bool isLoggedIn() const { return m_isLoggedIn; }
    QWidget* currentScreen() const { return m_current; }

    void _onLoginSuccess();
    void _onLogout();

private:
    void refreshView();

    bool m_isLoggedIn = false;
    QVBoxLayout* m_layout = nullptr;
    QPointer<QWidget> m_current;
};
