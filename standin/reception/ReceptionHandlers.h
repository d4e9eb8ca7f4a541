#pragma once

#include "Route.h"
#include "StandinState.h"

// Reception's requests: rooms, room types, bookings, guests and the rack's cleaning done.
// Each is listed in ReceptionRoutes.cpp with its path and rights.
namespace standin::reception {

// Rooms.cpp
Reply roomsList(StandinState& state, const Call& call);
Reply roomSave(StandinState& state, const Call& call); // POST creates, PUT changes
Reply roomDelete(StandinState& state, const Call& call);
Reply cleaningComplete(StandinState& state, const Call& call);

// RoomTypes.cpp
Reply roomTypesList(StandinState& state, const Call& call);
Reply roomTypeSave(StandinState& state, const Call& call);
Reply roomTypeDelete(StandinState& state, const Call& call);

// Bookings.cpp
Reply bookingsList(StandinState& state, const Call& call);
Reply bookingCreate(StandinState& state, const Call& call);
Reply bookingUpdate(StandinState& state, const Call& call);
Reply bookingStatus(StandinState& state, const Call& call);
Reply bookingCheckIn(StandinState& state, const Call& call);
Reply bookingCheckOut(StandinState& state, const Call& call);
Reply bookingCancel(StandinState& state, const Call& call);

// Guests.cpp
Reply guestsList(StandinState& state, const Call& call);
Reply guestSave(StandinState& state, const Call& call);
Reply guestDelete(StandinState& state, const Call& call);
Reply guestStays(StandinState& state, const Call& call);

} // namespace standin::reception
