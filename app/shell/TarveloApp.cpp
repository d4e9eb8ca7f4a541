#include "TarveloApp.h"

#include "AppRootScreen.h"
#include "LoginScreen.h"
#include "core/AppLocale.h"
#include "core/AppState.h"
#include "ui/Style.h"

#include "StartupMarks.h"

#include <QApplication>
#include <QVBoxLayout>

TarveloApp::TarveloApp(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tarveloApp"));
    // One application style sheet for every screen and dialog, set before the first of them is built:
    // the login screen, whose tones it starts with.
    Ui::installStyle(LoginScreen::kTones);
    StartupMarks::mark("style-sheet");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_root = new AppRootScreen(this);
    layout->addWidget(m_root);
    AppState::navigatorKey = this;
    connect(AppLocale::notifier(), &AppLocale::changed, this, [this] { refreshView(); });
    refreshView();
}

QString TarveloApp::applicationTitle() {
    return AppLocale::tr(QStringLiteral("منظومة إدارة الفنادق الذكية - محطة العمل المتكاملة"),
                         QStringLiteral("Smart Hotel Management System - Workstation"));
}

void TarveloApp::refreshView() {
    // Only the home screen follows the language's direction; dialogs set their own.
    m_root->setLayoutDirection(AppLocale::direction());
    setProperty("applicationTitle", applicationTitle());
    setProperty("locale", AppLocale::current());
}
