// The housekeeping queue.
#include "OperationsHandlers.h"

#include "HandlerSupport.h"

namespace standin::operations {

using JsonRead::at;
using JsonRead::flag;
using JsonRead::str;

// Lists each room whose status is cleaning or whose needs_cleaning flag is set, with its type's id
// and name, or null when room_type_id matches no type; unlike the finance lists, it is not cut to
// a page.
Reply cleaningList(StandinState& state, const Call&) {
    Json items = Json::array();
    for (const auto& [id, room] : state.store.rooms) {
        if (str(room, "status") != "cleaning" && !flag(room, "needs_cleaning"))
            continue;
        const Json* type = state.store.find(state.store.roomTypes, JsonRead::id(room, "room_type_id"));
        items.push_back(
            Json{{"id", id},
                 {"room_number", at(room, "room_number")},
                 {"status", at(room, "status")},
                 {"needs_cleaning", flag(room, "needs_cleaning")},
                 {"room_type", type ? Json{{"id", at(*type, "id")}, {"name", at(*type, "name")}} : Json()}});
    }
    return listReply(std::move(items));
}

} // namespace standin::operations
