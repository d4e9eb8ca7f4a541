#pragma once

#include <QWidget>
#include <memory>

class DeletionLogsTabState;

// The deletion audit log: every deleted invoice and booking with its documented reason, who deleted
// it, the amount and the archived copy, with the totals of the log.
class DeletionLogsTab : public QWidget {
    Q_OBJECT
public:
    explicit DeletionLogsTab(QWidget* parent = nullptr);
    ~DeletionLogsTab() override;

signals:
    // A load of the log has ended (whatever its outcome) and the tab has been redrawn.
    void logsLoaded();

private:
    std::unique_ptr<DeletionLogsTabState> d;
    friend class DeletionLogsTabState;
};
