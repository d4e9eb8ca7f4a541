#include "MainDashboardScreen.h"

#include <QLabel>
#include <QVBoxLayout>

MainDashboardScreen::MainDashboardScreen(std::function<void()> onLogout, QWidget* parent)
    : QWidget(parent), m_onLogout(std::move(onLogout)) {
    setObjectName(QStringLiteral("mainDashboardScreen"));
    auto* col = new QVBoxLayout(this);
    col->addWidget(new QLabel(QStringLiteral("لوحة المؤشرات"), this));
}
