#pragma once

#include <QWidget>
#include <memory>

class EmployeesManagementTabState;

// The hotel's staff accounts: the list with each account's role and additional permissions, a
// dialog that creates an account and one that grants or withdraws an account's permissions. The
// roles and permissions offered, with their labels, come from the back-end with the list.
class EmployeesManagementTab : public QWidget {
    Q_OBJECT
public:
    explicit EmployeesManagementTab(QWidget* parent = nullptr);
    ~EmployeesManagementTab() override;

signals:
    // A load of the list has ended (whatever its outcome) and the tab has been redrawn.
    void employeesLoaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<EmployeesManagementTabState> d;
    friend class EmployeesManagementTabState;
};
