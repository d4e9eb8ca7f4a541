// Maintenance tickets; an open ticket takes a free room out of service.
#include "OperationsHandlers.h"

#include "HandlerSupport.h"
#include "RecordViews.h"

namespace standin::operations {

using JsonRead::flag;
using JsonRead::qstr;
using JsonRead::str;

// Lists tickets from the highest key down, each shaped by RecordViews, then pages the result.
Reply maintenanceList(StandinState& state, const Call&) {
    RecordViews views(state.store);
    Json items = Json::array();
    for (auto it = state.store.maintenance.rbegin(); it != state.store.maintenance.rend(); ++it)
        items.push_back(views.maintenanceTicket(it->second));
    return listReply(state.page(std::move(items)));
}

// The room must exist before anything else is checked. A missing or empty priority becomes
// "normal", while any other value outside low/normal/urgent fails with the same message as an
// empty issue type. Tickets start as "pending", and blank notes are stored as null.
Reply maintenanceCreate(StandinState& state, const Call& call) {
    static const std::set<std::string> priorities = {"low", "normal", "urgent"};
    const qint64 roomId = JsonRead::id(call.body, "room_id");
    Json* room = state.store.find(state.store.rooms, roomId);
    if (!room)
        return failure(422, QStringLiteral("يرجى اختيار غرفة موجودة."));
    const QString issue = trimmed(call.body, "issue_type");
    const std::string priority = str(call.body, "priority").empty() ? "normal" : str(call.body, "priority");
    if (issue.isEmpty() || !priorities.count(priority))
        return failure(422, QStringLiteral("نوع العطل والأولوية مطلوبان."));
    const QString notes = trimmed(call.body, "notes");
    const qint64 id = state.store.nextId(state.store.maintenance);
    state.store.maintenance[id] = Json{{"id", id},
                                       {"room_id", roomId},
                                       {"issue_type", s(issue)},
                                       {"priority", priority},
                                       {"status", "pending"},
                                       {"notes", notes.isEmpty() ? Json() : Json(s(notes))},
                                       {"created_at", s(nowText())}};
    // A free room leaves service until the repair; a guest's room keeps its stay.
    if (str(*room, "status") == "available" || str(*room, "status") == "cleaning")
        (*room)["status"] = "maintenance";
    // The notification goes to the maintenance audience and names the issue and the room number.
    state.notify("maintenance_ticket", QStringLiteral("بلاغ صيانة جديد"),
                 QStringLiteral("%1 - الغرفة %2.").arg(issue, qstr(*room, "room_number")), "🔧", "/maintenance",
                 "maintenance");
    // The reply carries the stored ticket record itself under data, not a RecordViews view.
    return success(QStringLiteral("تم تسجيل بلاغ الصيانة #%1 للغرفة %2.").arg(id).arg(qstr(*room, "room_number")),
                   Json{{"data", state.store.maintenance[id]}});
}

// Any of the three statuses may replace any other. Only "completed" stamps completed_at and may
// return the room to service.
Reply maintenanceStatus(StandinState& state, const Call& call) {
    static const std::set<std::string> statuses = {"pending", "in_progress", "completed"};
    Json* ticket = state.store.find(state.store.maintenance, call.ids[0]);
    if (!ticket)
        return notFound();
    const std::string status = str(call.body, "status");
    if (!statuses.count(status))
        return failure(422, QStringLiteral("حالة البلاغ غير معروفة."));
    (*ticket)["status"] = status;
    if (status == "completed") {
        (*ticket)["completed_at"] = s(nowText());
        // This ticket already reads "completed", so the scan finds only other open tickets for the
        // same room. For example, with two open tickets on one room, closing the first leaves the
        // room in maintenance and closing the second frees it.
        const qint64 roomId = JsonRead::id(*ticket, "room_id");
        bool stillOpen = false;
        for (const auto& [id, other] : state.store.maintenance)
            stillOpen = stillOpen || (JsonRead::id(other, "room_id") == roomId && str(other, "status") != "completed");
        Json* room = state.store.find(state.store.rooms, roomId);
        // Only a room still marked "maintenance" is changed, so a room holding a guest keeps its
        // status. A room flagged needs_cleaning goes to cleaning; otherwise it becomes available.
        if (room && !stillOpen && str(*room, "status") == "maintenance")
            (*room)["status"] = flag(*room, "needs_cleaning") ? "cleaning" : "available";
    }
    return success(status == "completed" ? QStringLiteral("تم إغلاق البلاغ #%1 واستعادة الغرفة.").arg(call.ids[0])
                                         : QStringLiteral("تم تحديث حالة البلاغ #%1.").arg(call.ids[0]));
}

} // namespace standin::operations
