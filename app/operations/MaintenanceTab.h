#pragma once

#include <QWidget>
#include <memory>

class MaintenanceTabState;

// Repair tickets for rooms: the list, a new ticket for a room and the mark that a ticket is repaired.
class MaintenanceTab : public QWidget {
    Q_OBJECT
public:
    explicit MaintenanceTab(QWidget* parent = nullptr);
    ~MaintenanceTab() override;

signals:
    // A load of the tickets has ended (whatever its outcome) and the tab has been redrawn.
    void ticketsLoaded();
    // A write's reply has been handled (whatever its outcome).
    void changeEnded();

private:
    std::unique_ptr<MaintenanceTabState> d;
    friend class MaintenanceTabState;
};
