#pragma once

#include "DesktopNav.h"
#include "core/Json.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class MainDashboardScreenState;

// The workstation after login: the sidebar of categories on the start side, the top bar, the strip
// of sub-tabs and the content area; navigation follows the user's role and permissions. Polls the
// staff notifications while shown.
class MainDashboardScreen : public QWidget {
    Q_OBJECT
public:
    explicit MainDashboardScreen(std::function<void()> onLogout, QWidget* parent = nullptr);
    ~MainDashboardScreen() override;

    // Selects the section a key names (a sub-tab id, "messenger", anything else the dashboard).
    void _switchToTarget(const QString& key);
    void _navigateToSection(const QString& section, const std::optional<QString>& subTab = std::nullopt);

    // Read-only views for tests.
    QString currentTab() const;
    QString selectedSubTab(const QString& categoryId) const;
    int unreadCount() const;
    bool isLoading() const;
    const Json& dashboardData() const;
    QWidget* currentContent() const; // nullptr while the busy indicator stands in its place
    bool isPolling() const;

    // The poll's period; 0 or less restores the 15 seconds.
    static void setPollIntervalForTests(int ms);

signals:
    // A poll's reply has been handled (whatever its outcome).
    void notificationsPolled();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshView();
    void _refreshSidebar(const std::vector<DesktopNavCategory>& shown);
    void _refreshTopBar(const DesktopNavCategory& selected);
    void _refreshStrip(const DesktopNavCategory& selected, const QString& subTabId);
    void _refreshContent(const QString& categoryId, const QString& subTabId);
    QWidget* _buildTabContent(const QString& categoryId, const QString& subTabId);

    void _fetchDashboard();
    void _fetchNotifications(bool silent = false);

    void _openNotificationsCenter();
    void _openSettingsModal();
    void _openSupportCenter();
    void _openScannerLookupDialog();
    void _logout();

    void _buildSidebar();
    void _buildTopBar();

    std::function<void()> m_onLogout;
    std::unique_ptr<MainDashboardScreenState> d;
};
