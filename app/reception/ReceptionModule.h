#pragma once

namespace ReceptionModule {
// Registers the reception sub-tabs ("room_rack", "bookings", ...) with the shell's screen factory.
void registerScreens();
} // namespace ReceptionModule
