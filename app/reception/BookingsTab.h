#pragma once

#include <QWidget>
#include <memory>

class BookingsTabState;

// The reception's bookings list: the first page of bookings for one status filter, with the row
// actions that each booking's status allows.
class BookingsTab : public QWidget {
    Q_OBJECT
public:
    explicit BookingsTab(QWidget* parent = nullptr);
    ~BookingsTab() override;

signals:
    // A load of the bookings has ended (whatever its outcome) and the list has been redrawn.
    void bookingsLoaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<BookingsTabState> d;
    friend class BookingsTabState;
};
