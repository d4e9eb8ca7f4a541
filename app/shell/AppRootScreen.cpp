#include "AppRootScreen.h"

#include "LoginScreen.h"
#include "MainDashboardScreen.h"
#include "core/AppState.h"
#include "core/FocusChain.h"
#include "core/ScreenFactory.h"
#include "ui/MessageBar.h"

#include <QTimer>
#include <QVBoxLayout>

AppRootScreen::AppRootScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("appRootScreen"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    refreshView();
}

void AppRootScreen::_onLoginSuccess() {
    m_isLoggedIn = true;
    refreshView();
}

void AppRootScreen::_onLogout() {
    AppState::authToken.reset();
    AppState::currentUser = Json();
    m_isLoggedIn = false;
    // Nothing of the last user's work is said on the login card.
    MessageBar::clearAll();
    refreshView();
}

void AppRootScreen::refreshView() {
    if (m_current) {
        m_layout->removeWidget(m_current);
        // The old screen may be the caller (its button's handler is still running): delete later.
        m_current->hide();
        m_current->deleteLater();
    }
    if (m_isLoggedIn) {
        m_current = ScreenFactory::build(
            [this](QWidget* parent) { return new MainDashboardScreen([this] { _onLogout(); }, parent); }, this);
    } else {
        m_current =
            ScreenFactory::build([this](QWidget* parent) { return new LoginScreen([this] { _onLoginSuccess(); }, parent); },
                                 this);
    }
    m_layout->addWidget(m_current);
    // While the window is still hidden the new screen shows with it, laid out once at its final
    // size; shown now, it would be polished and laid out at a size it never has on screen.
    if (isVisible())
        m_current->show();
    // The keyboard left with the old screen: after a login it starts on the shell's first control
    // (the login screen puts it in its own first field itself).
    if (m_isLoggedIn && m_current->isVisible() && !m_current->isAncestorOf(window()->focusWidget()))
        if (QWidget* first = FocusChain::firstTabStopIn(m_current))
            first->setFocus(Qt::OtherFocusReason);
}
