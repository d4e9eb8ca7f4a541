#pragma once

#include <QWidget>
#include <memory>

class RoomTypesTabState;

// The hotel's room categories (a name and a description each) in a table, with the add and edit
// dialog and a confirmed delete; the read-only owner sees the table without any action.
class RoomTypesTab : public QWidget {
    Q_OBJECT
public:
    explicit RoomTypesTab(QWidget* parent = nullptr);
    ~RoomTypesTab() override;

signals:
    // A load of the types has ended (whatever its outcome) and the table has been redrawn.
    void roomTypesLoaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<RoomTypesTabState> d;
    friend class RoomTypesTabState;
};
