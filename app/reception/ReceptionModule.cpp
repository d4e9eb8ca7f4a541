#include "ReceptionModule.h"

#include "BookingsTab.h"
#include "RoomRackTab.h"

#include "core/ScreenFactory.h"

namespace ReceptionModule {

void registerScreens() {
    ScreenFactory::registerScreen(QStringLiteral("room_rack"), [](QWidget* parent) { return new RoomRackTab(parent); });
    ScreenFactory::registerScreen(QStringLiteral("bookings"), [](QWidget* parent) { return new BookingsTab(parent); });
}

} // namespace ReceptionModule
