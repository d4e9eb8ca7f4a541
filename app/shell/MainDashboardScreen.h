#pragma once

#include <QWidget>
#include <functional>

// The workstation shell after login (placeholder until the shell lands).
class MainDashboardScreen : public QWidget {
    Q_OBJECT
public:
    explicit MainDashboardScreen(std::function<void()> onLogout, QWidget* parent = nullptr);

private:
    std::function<void()> m_onLogout;
};
