#pragma once

#include "core/Json.h"

#include <QWidget>
#include <functional>

class QLabel;

// The dashboard category's page. Its data belongs to the shell (it outlives the page across
// category changes); the page only draws what the shell hands it.
class OverviewTab : public QWidget {
    Q_OBJECT
public:
    explicit OverviewTab(QWidget* parent = nullptr);

    // Redraws the page from the dashboard data: null means nothing has been loaded.
    void showData(const Json& dashboardData);

    // GET /staff/dashboard. done(true, data) after a 200 reply whose "data" is an object or null
    // (missing counts as null); done(false, null) after any other outcome. Dropped once context
    // has gone.
    static void fetchDashboard(QObject* context, std::function<void(bool ok, const Json& data)> done);

private:
    QWidget* figureCard(const QString& objectName, const QString& title, const QString& icon, const QString& accent);

    QLabel* m_empty = nullptr;
    QWidget* m_figures = nullptr;
    QLabel* m_availableValue = nullptr;
    QLabel* m_availableSubtitle = nullptr;
    QLabel* m_occupiedValue = nullptr;
    QLabel* m_occupiedSubtitle = nullptr;
    QLabel* m_bookingsValue = nullptr;
};
