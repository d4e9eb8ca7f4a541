// The room types tab.
#include "ReceptionHandlers.h"

#include "HandlerSupport.h"
#include "RecordViews.h"

namespace standin::reception {

// Lists every type in the store's order, with no query filter and no state.page step.
Reply roomTypesList(StandinState& state, const Call&) {
    RecordViews views(state.store);
    Json items = Json::array();
    for (const auto& [id, type] : state.store.roomTypes)
        items.push_back(views.roomType(type));
    return listReply(std::move(items));
}

Reply roomTypeSave(StandinState& state, const Call& call) {
    const bool create = call.method == "POST"; // PUT changes an existing one
    Json* existing = create ? nullptr : state.store.find(state.store.roomTypes, call.ids[0]);
    if (!create && !existing)
        return notFound();
    const QString name = trimmed(call.body, "name");
    if (name.isEmpty())
        return failure(422, QStringLiteral("اسم نوع الغرفة مطلوب."));
    // A PUT keeps the path id, while a POST takes the next one from nextId.
    const qint64 id = create ? state.store.nextId(state.store.roomTypes) : call.ids[0];
    const QString description = trimmed(call.body, "description");
    // The record is rebuilt from only id, name and description, so a PUT drops any other key the
    // old type held. A blank or unsent description is stored as null.
    state.store.roomTypes[id] =
        Json{{"id", id}, {"name", s(name)}, {"description", description.isEmpty() ? Json() : Json(s(description))}};
    return success(create ? QStringLiteral("تمت إضافة نوع الغرفة بنجاح.")
                          : QStringLiteral("تم تحديث نوع الغرفة بنجاح."),
                   Json{{"data", state.store.roomTypes[id]}});
}

Reply roomTypeDelete(StandinState& state, const Call& call) {
    if (!state.store.find(state.store.roomTypes, call.ids[0]))
        return notFound();
    // A type still named by any room's room_type_id cannot be removed; rooms are the only link
    // checked.
    for (const auto& [id, room] : state.store.rooms)
        if (JsonRead::id(room, "room_type_id") == call.ids[0])
            return failure(422, QStringLiteral("لا يمكن حذف التصنيف لوجود غرف مرتبطة به."));
    state.store.roomTypes.erase(call.ids[0]);
    return success(QStringLiteral("تم حذف نوع الغرفة بنجاح."));
}

} // namespace standin::reception
