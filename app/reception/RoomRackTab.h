#pragma once

#include "core/Json.h"

#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

class RoomRackTabState;

// The front desk's live board of every room: six counters, status chips, a local search and one card
// per room whose look and single action follow the room's state.
class RoomRackTab : public QWidget {
    Q_OBJECT
public:
    explicit RoomRackTab(QWidget* parent = nullptr);
    ~RoomRackTab() override;

    // The card state of a loaded room ("available", "booked", "occupied", "cleaning", "maintenance"),
    // empty when no room has this id.
    QString cardStateOf(const Json& roomId) const;
    // The ids of the rooms that pass the chip and the search, in the order received.
    std::vector<Json> shownRoomIds() const;
    // Presses the card's action button or print icon, as a click on the card would (the grid only
    // keeps widgets for the cards in view). False when no shown room has this id.
    bool triggerCardAction(const Json& roomId);
    bool triggerCardPrint(const Json& roomId);

signals:
    // A load of the rooms has ended (whatever its outcome) and the rack has been redrawn.
    void roomsLoaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<RoomRackTabState> d;
    friend class RoomRackTabState;
};
