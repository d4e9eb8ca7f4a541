#pragma once

#include <QWidget>
#include <memory>

class InvoicesTabState;

// The finance section's invoices: the first page for a payment status and a search text, the key
// figures of what was loaded, and issuing, paying, printing, saving and deleting invoices.
class InvoicesTab : public QWidget {
    Q_OBJECT
public:
    explicit InvoicesTab(QWidget* parent = nullptr);
    ~InvoicesTab() override;

signals:
    // A load of the invoices has ended (whatever its outcome) and the tab has been redrawn.
    void invoicesLoaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<InvoicesTabState> d;
    friend class InvoicesTabState;
};
