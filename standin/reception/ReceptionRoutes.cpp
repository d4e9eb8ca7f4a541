/*
 * Builds the reception route table. Each entry pairs a method and path segments, where {id} is the
 * number the handlers read as call.ids[0], with an access level, a flag and the handler. The flag
 * is true on every POST, PUT and DELETE and false on every GET. Each save handler appears twice,
 * once for POST and once for PUT, and tells them apart by call.method.
 */
#include "Areas.h"
#include "ReceptionHandlers.h"

namespace standin {

Routes receptionRoutes() {
    using namespace reception;
    return {
        {"GET", {"staff", "rooms"}, Access::Staff, false, &roomsList},
        {"POST", {"staff", "rooms"}, Access::Reception, true, &roomSave},
        {"PUT", {"staff", "rooms", "{id}"}, Access::Reception, true, &roomSave},
        {"DELETE", {"staff", "rooms", "{id}"}, Access::Reception, true, &roomDelete},
        {"POST", {"staff", "cleaning", "{id}", "complete"}, Access::Cleaning, true, &cleaningComplete},
        {"GET", {"staff", "room-types"}, Access::Reception, false, &roomTypesList},
        {"POST", {"staff", "room-types"}, Access::Reception, true, &roomTypeSave},
        {"PUT", {"staff", "room-types", "{id}"}, Access::Reception, true, &roomTypeSave},
        {"DELETE", {"staff", "room-types", "{id}"}, Access::Reception, true, &roomTypeDelete},
        {"GET", {"staff", "bookings"}, Access::Reception, false, &bookingsList},
        {"POST", {"staff", "bookings"}, Access::Reception, true, &bookingCreate},
        {"PUT", {"staff", "bookings", "{id}"}, Access::Reception, true, &bookingUpdate},
        {"PUT", {"staff", "bookings", "{id}", "status"}, Access::Reception, true, &bookingStatus},
        {"POST", {"staff", "bookings", "{id}", "check-in"}, Access::Reception, true, &bookingCheckIn},
        {"POST", {"staff", "bookings", "{id}", "check-out"}, Access::Reception, true, &bookingCheckOut},
        {"POST", {"staff", "bookings", "{id}", "cancel"}, Access::Reception, true, &bookingCancel},
        {"GET", {"staff", "guests"}, Access::Reception, false, &guestsList},
        {"POST", {"staff", "guests"}, Access::Reception, true, &guestSave},
        {"PUT", {"staff", "guests", "{id}"}, Access::Reception, true, &guestSave},
        {"DELETE", {"staff", "guests", "{id}"}, Access::Reception, true, &guestDelete},
        {"GET", {"staff", "guests", "{id}", "stays"}, Access::Reception, false, &guestStays},
    };
}

} // namespace standin
