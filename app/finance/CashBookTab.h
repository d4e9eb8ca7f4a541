#pragma once

#include <QWidget>
#include <memory>

class CashBookTabState;

// The cash book: the money movements of the hotel's two cash boxes (Syrian pounds and US dollars),
// filtered on the workstation, with receipt and payment vouchers, their details and audited
// deletion.
class CashBookTab : public QWidget {
    Q_OBJECT
public:
    explicit CashBookTab(QWidget* parent = nullptr);
    ~CashBookTab() override;

signals:
    // A load of the entries has ended (whatever its outcome) and the tab has been redrawn.
    void entriesLoaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<CashBookTabState> d;
    friend class CashBookTabState;
};
