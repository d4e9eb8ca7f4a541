#pragma once

#include "core/Json.h"

#include <QWidget>
#include <functional>
#include <memory>

class OverviewTabState;
class QScrollArea;

// The dashboard category's page: quick links, figure cards, the three charts, the latest
// deletions with their archived copies, the wallets, and the latest invoices, complaints and
// bookings. Its data belongs to the shell (it outlives the page across category changes); the
// page only draws what the shell hands it. All its texts are Arabic in both languages.
class OverviewTab : public QWidget {
    Q_OBJECT
public:
    // switchToTarget opens a section by its key (the shell's navigation); scrollPosition, when
    // given, is where the shell keeps the page's scroll position between visits.
    explicit OverviewTab(std::function<void(const QString& key)> switchToTarget, int* scrollPosition = nullptr,
                         QWidget* parent = nullptr);
    ~OverviewTab() override;

    // Redraws the page from the dashboard data: anything but an object means nothing has been loaded.
    void showData(const Json& dashboardData);

    QScrollArea* scrollArea() const;

    // GET /staff/dashboard. done(true, data) after a 200 reply whose "data" is an object or null
    // (missing counts as null); done(false, null) after any other outcome. Dropped once context
    // has gone.
    static void fetchDashboard(QObject* context, std::function<void(bool ok, const Json& data)> done);

private:
    std::unique_ptr<OverviewTabState> d;
};
