#pragma once

#include "core/Json.h"
#include "ui/Tokens.h"

#include <QString>
#include <QWidget>
#include <memory>

class RoomsTabState;

// Rooms management: every room as a card with its status label, type and two rates, the room dialog
// that creates or edits a room (number, type, rates, status) and the delete icon.
class RoomsTab : public QWidget {
    Q_OBJECT
public:
    explicit RoomsTab(QWidget* parent = nullptr);
    ~RoomsTab() override;

    struct StatusLabel {
        QString text;
        Ui::Tone tone;
    };
    // A card's status label, from the room's "status" and "needs_cleaning".
    static StatusLabel statusLabel(const Json& room);

signals:
    // A load of the rooms has ended (whatever its outcome) and the cards have been redrawn.
    void roomsLoaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<RoomsTabState> d;
    friend class RoomsTabState;
};
