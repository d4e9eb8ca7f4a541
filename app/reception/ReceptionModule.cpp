/*
 * Registers the five reception screens with the shell's screen factory, each under a key, with a
 * function that builds the tab and a set of actions the shell can run on it. An action set can
 * tell whether the screen shows any data, prepare the screen and perform its main write. The rack
 * and bookings screens get their own action sets. Guests, rooms and room types share rowActions,
 * which is given two object-name prefixes and a step that presses the save button of the opened
 * dialog.
 */
#include "ReceptionModule.h"

#include "BookingsTab.h"
#include "GuestsTab.h"
#include "RoomRackTab.h"
#include "RoomTypesTab.h"
#include "RoomsTab.h"

#include "core/ScreenFactory.h"

namespace ReceptionModule {

namespace {

// The rack's main write: checking in the guest of the first booked room.
ScreenFactory::ScreenActions rackActions() {
    ScreenFactory::ScreenActions a;
    // Counts as showing data only when at least one room is shown. shownRoomIds is empty while a
    // load runs, so a rack that is still loading shows nothing.
    a.showsData = [](QWidget* screen) { return !static_cast<RoomRackTab*>(screen)->shownRoomIds().empty(); };
    a.mainWrite = [](QWidget* screen) {
        auto* rack = static_cast<RoomRackTab*>(screen);
        // Rooms are tried in grid order. The first one whose state key is "booked" gets its card
        // action, which checks the guest in when the room has an active booking.
        for (const Json& id : rack->shownRoomIds())
            if (rack->cardStateOf(id) == QLatin1String("booked"))
                return rack->triggerCardAction(id);
        // No shown room is booked, or the rack is still loading.
        return false;
    };
    return a;
}

// The bookings list's main write: checking in the first confirmed booking.
ScreenFactory::ScreenActions bookingsActions() {
    ScreenFactory::ScreenActions a;
    // Any widget named with the bookingStatus_ prefix counts as data shown.
    a.showsData = [](QWidget* screen) { return ScreenFactory::showsNamed(screen, QStringLiteral("bookingStatus_")); };
    a.prepare = [](QWidget* screen) {
        // Before the write, the status filter is set to "confirmed", so the first check-in button
        // pressed belongs to that filter's rows.
        ScreenFactory::choose(screen, QStringLiteral("bookingsStatusFilter"), QStringLiteral("confirmed"));
    };
    a.mainWrite = [](QWidget* screen) { return ScreenFactory::pressFirst(screen, QStringLiteral("bookingCheckIn_")); };
    return a;
}

} // namespace

void registerScreens() {
    ScreenFactory::registerScreen(
        QStringLiteral("room_rack"), [](QWidget* parent) { return new RoomRackTab(parent); }, rackActions());
    ScreenFactory::registerScreen(
        QStringLiteral("bookings"), [](QWidget* parent) { return new BookingsTab(parent); }, bookingsActions());
    // Guests, rooms and room types: the first record edited and saved as it is.
    using ScreenFactory::pressFirst;
    using ScreenFactory::rowActions;
    ScreenFactory::registerScreen(
        QStringLiteral("guests"), [](QWidget* parent) { return new GuestsTab(parent); },
        rowActions(QStringLiteral("guestCard_"), QStringLiteral("guestEdit_"),
                   [](QWidget* dialog) { pressFirst(dialog, QStringLiteral("guestFormSave")); }));
    ScreenFactory::registerScreen(
        QStringLiteral("rooms"), [](QWidget* parent) { return new RoomsTab(parent); },
        rowActions(QStringLiteral("roomsCard_"), QStringLiteral("roomsEdit_"),
                   [](QWidget* dialog) { pressFirst(dialog, QStringLiteral("roomSave")); }));
    ScreenFactory::registerScreen(
        QStringLiteral("room_types"), [](QWidget* parent) { return new RoomTypesTab(parent); },
        rowActions(QStringLiteral("roomTypeEdit_"), QStringLiteral("roomTypeEdit_"),
                   [](QWidget* dialog) { pressFirst(dialog, QStringLiteral("roomTypeSave")); }));
}

} // namespace ReceptionModule
