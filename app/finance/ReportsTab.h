#pragma once

#include <QWidget>
#include <memory>

class ReportsTabState;

// The accounting report of the finance category: the statement of a chosen period, currency and
// movement type exactly as the back-end computes it, and the preview of its printed form.
class ReportsTab : public QWidget {
    Q_OBJECT
public:
    explicit ReportsTab(QWidget* parent = nullptr);
    ~ReportsTab() override;

signals:
    // A load of the report has ended (whatever its outcome) and the tab has been redrawn.
    void reportLoaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<ReportsTabState> d;
    friend class ReportsTabState;
};
