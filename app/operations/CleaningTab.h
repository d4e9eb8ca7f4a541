#pragma once

#include <QWidget>
#include <memory>

class CleaningTabState;

// The housekeeping queue: the rooms waiting to be cleaned, each confirmed clean with one press.
class CleaningTab : public QWidget {
    Q_OBJECT
public:
    explicit CleaningTab(QWidget* parent = nullptr);
    ~CleaningTab() override;

signals:
    // A load of the queue has ended (whatever its outcome) and the tab has been redrawn.
    void queueLoaded();
    // A write's reply has been handled (whatever its outcome).
    void changeEnded();

private:
    std::unique_ptr<CleaningTabState> d;
    friend class CleaningTabState;
};
