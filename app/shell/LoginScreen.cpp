#include "LoginScreen.h"

#include <QLabel>
#include <QVBoxLayout>

LoginScreen::LoginScreen(std::function<void()> onLoginSuccess, QWidget* parent)
    : QWidget(parent), m_onLoginSuccess(std::move(onLoginSuccess)) {
    setObjectName(QStringLiteral("loginScreen"));
    auto* col = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("نظام إدارة وتشغيل الفنادق الذكي"), this);
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
}
