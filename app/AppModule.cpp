#include "AppModule.h"

#include "core/AppHooks.h"
#include "core/ScreenFactory.h"

namespace AppModule {

void registerScreens() {
    // Each subsystem adds its screens here as they land, e.g.
    // ScreenFactory::registerScreen("room_rack", [](QWidget* p) { return new RoomRackTab(p); });
}

} // namespace AppModule
