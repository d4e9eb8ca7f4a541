// The rooms of the rack and the rooms tab, and the rack's cleaning done.
#include "ReceptionHandlers.h"

#include "HandlerSupport.h"
#include "RecordViews.h"

namespace standin::reception {

using JsonRead::flag;
using JsonRead::qstr;
using JsonRead::str;

namespace {

// Every status roomSave accepts; any other value is refused with 422.
const std::set<std::string> kRoomStatuses = {"available", "booked", "occupied", "cleaning", "maintenance"};

} // namespace

// Answers with every room and, beside listReply's list, every room type under room_types, so one
// call gives both.
Reply roomsList(StandinState& state, const Call&) {
    RecordViews views(state.store);
    Json rooms = Json::array();
    for (const auto& [id, room] : state.store.rooms)
        rooms.push_back(views.room(room));
    Json types = Json::array();
    for (const auto& [id, type] : state.store.roomTypes)
        types.push_back(views.roomType(type));
    Reply reply = listReply(std::move(rooms));
    reply.body["room_types"] = std::move(types);
    return reply;
}

Reply roomSave(StandinState& state, const Call& call) {
    const bool create = call.method == "POST"; // PUT changes an existing one
    Json* existing = create ? nullptr : state.store.find(state.store.rooms, call.ids[0]);
    if (!create && !existing)
        return notFound();
    // A new room takes its id from nextId and starts available, clean, priced 0 and without floor
    // or type. An update starts from a copy of the stored room, so only keys present in the body
    // change.
    Json room = existing ? *existing
                         : Json{{"id", state.store.nextId(state.store.rooms)},
                                {"floor", nullptr},
                                {"room_type_id", nullptr},
                                {"status", "available"},
                                {"needs_cleaning", false},
                                {"price_usd", 0.0},
                                {"price_syp", 0.0}};
    const Json& body = call.body;
    // A room number is required on create and checked whenever it is sent on update.
    if (body.contains("room_number") || create) {
        const QString number = trimmed(body, "room_number");
        if (number.isEmpty())
            return failure(422, QStringLiteral("رقم الغرفة مطلوب."));
        // Numbers must be unique regardless of case, so "a12" clashes with an existing "A12". The
        // room's own id is skipped so a PUT can resend its current number.
        for (const auto& [id, other] : state.store.rooms)
            if (id != JsonRead::id(room, "id") && qstr(other, "room_number").compare(number, Qt::CaseInsensitive) == 0)
                return failure(422, QStringLiteral("رقم الغرفة %1 مستخدم لغرفة أخرى.").arg(number));
        room["room_number"] = s(number);
    }
    if (body.contains("room_type_id")) {
        const Json type = body["room_type_id"];
        // Null clears the type. Otherwise it must be an integer naming an existing type, and the
        // short-circuit keeps get<qint64> from running on a non-integer.
        if (!type.is_null() &&
            (!type.is_number_integer() || !state.store.find(state.store.roomTypes, type.get<qint64>())))
            return failure(422, QStringLiteral("نوع الغرفة غير معروف."));
        room["room_type_id"] = type;
    }
    for (const char* key : {"price_usd", "price_syp"}) {
        if (!body.contains(key))
            continue;
        // Each price is checked on its own, and a non-number or negative value stops the whole
        // save.
        const auto price = numberIn(body, key);
        if (!price || *price < 0)
            return failure(422, QStringLiteral("السعر يجب أن يكون رقماً غير سالب."));
        room[key] = *price;
    }
    if (body.contains("status")) {
        const std::string status = str(body, "status");
        if (!kRoomStatuses.count(status))
            return failure(422, QStringLiteral("حالة الغرفة غير معروفة."));
        room["status"] = status;
        if (status == "cleaning")
            room["needs_cleaning"] = true;
    }
    // An explicit needs_cleaning is applied after status, so status cleaning with needs_cleaning
    // false ends with the flag false.
    if (body.contains("needs_cleaning")) {
        if (!body["needs_cleaning"].is_boolean())
            return failure(422, QStringLiteral("قيمة علامة التنظيف غير صالحة."));
        room["needs_cleaning"] = body["needs_cleaning"];
    }
    const qint64 id = JsonRead::id(room, "id");
    // Back in service: the open repair tickets of the room are done.
    if (!create && str(*existing, "status") == "maintenance" && str(room, "status") == "available") {
        // Every ticket of this room not already completed is closed with the current time. All
        // checks above have passed, so this runs only for a save that will be stored.
        for (auto& [tid, ticket] : state.store.maintenance) {
            if (JsonRead::id(ticket, "room_id") == id && str(ticket, "status") != "completed") {
                ticket["status"] = "completed";
                ticket["completed_at"] = s(nowText());
            }
        }
    }
    state.store.rooms[id] = room;
    // The view is built after the write, so the reply reflects the stored room.
    RecordViews views(state.store);
    return success(create ? QStringLiteral("تمت إضافة الغرفة %1 بنجاح.").arg(qstr(room, "room_number"))
                          : QStringLiteral("تم تحديث بيانات الغرفة %1 بنجاح.").arg(qstr(room, "room_number")),
                   Json{{"data", views.room(state.store.rooms[id])}});
}

Reply roomDelete(StandinState& state, const Call& call) {
    const Json* room = state.store.find(state.store.rooms, call.ids[0]);
    if (!room)
        return notFound();
    if (str(*room, "status") == "occupied")
        return failure(422, QStringLiteral("لا يمكن حذف غرفة مشغولة بنزيل."));
    // This loop only picks the more specific message for active bookings; the loop after it
    // refuses any booking of the room at all.
    for (const auto& [id, booking] : state.store.bookings) {
        const std::string status = str(booking, "status");
        if (JsonRead::id(booking, "room_id") == call.ids[0] &&
            (status == "pending" || status == "confirmed" || status == "checked_in"))
            return failure(422, QStringLiteral("لا يمكن حذف الغرفة لوجود حجوزات قائمة عليها."));
    }
    // Past bookings and invoices keep their room, so a room with history stays.
    for (const auto& [id, booking] : state.store.bookings)
        if (JsonRead::id(booking, "room_id") == call.ids[0])
            return failure(422, QStringLiteral("لا يمكن حذف الغرفة لارتباطها بسجل إقامات سابقة."));
    // The number is copied before erase, which invalidates the room pointer.
    const QString number = qstr(*room, "room_number");
    state.store.rooms.erase(call.ids[0]);
    // The room's maintenance tickets go with it, and erase returns the next iterator, which keeps
    // the walk valid.
    for (auto it = state.store.maintenance.begin(); it != state.store.maintenance.end();)
        it = JsonRead::id(it->second, "room_id") == call.ids[0] ? state.store.maintenance.erase(it) : std::next(it);
    return success(QStringLiteral("تم حذف الغرفة %1.").arg(number));
}

Reply cleaningComplete(StandinState& state, const Call& call) {
    Json* room = state.store.find(state.store.rooms, call.ids[0]);
    if (!room)
        return notFound();
    // Accepted when the room is in cleaning or merely flagged. The flag is always cleared, but
    // only a cleaning room becomes available, so a flagged occupied room stays occupied.
    if (str(*room, "status") != "cleaning" && !flag(*room, "needs_cleaning"))
        return failure(422, QStringLiteral("الغرفة %1 لا تحتاج إلى تنظيف.").arg(qstr(*room, "room_number")));
    (*room)["needs_cleaning"] = false;
    if (str(*room, "status") == "cleaning")
        (*room)["status"] = "available";
    return success(QStringLiteral("تم إتمام تنظيف الغرفة %1 وأصبحت جاهزة.").arg(qstr(*room, "room_number")));
}

} // namespace standin::reception
