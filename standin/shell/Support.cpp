// The support centre: tickets and their threads.
#include "ShellHandlers.h"

#include "HandlerSupport.h"
#include "RecordViews.h"

#include <algorithm>

namespace standin::shell {

using JsonRead::at;
using JsonRead::str;

// Sorting pointers avoids copying tickets. The sort compares updated_at as strings, newest first,
// which matches time order only while all timestamps share one fixed-width format. stable_sort
// keeps ties in store order.
Reply supportTickets(StandinState& state, const Call&) {
    RecordViews views(state.store);
    std::vector<const Json*> tickets;
    for (const auto& [id, ticket] : state.store.supportTickets)
        tickets.push_back(&ticket);
    std::stable_sort(tickets.begin(), tickets.end(),
                     [](const Json* a, const Json* b) { return str(*a, "updated_at") > str(*b, "updated_at"); });
    Json items = Json::array();
    for (const Json* ticket : tickets)
        items.push_back(views.supportTicket(*ticket, false));
    return listReply(std::move(items));
}

// Subject and message must be non-empty after trimming. Department and priority must match one of
// the fixed codes exactly; any other value gets 422.
Reply supportCreate(StandinState& state, const Call& call) {
    static const std::set<std::string> departments = {"technical", "billing", "sales", "feature_request", "general"};
    static const std::set<std::string> priorities = {"low", "medium", "high", "urgent"};
    const QString subject = trimmed(call.body, "subject");
    const QString message = trimmed(call.body, "message");
    if (subject.isEmpty() || message.isEmpty())
        return failure(422, QStringLiteral("يرجى كتابة عنوان التذكرة وتفاصيلها."));
    if (!departments.count(str(call.body, "department")) || !priorities.count(str(call.body, "priority")))
        return failure(422, QStringLiteral("القسم أو الأولوية غير معروفة."));
    // The visible number is 1000 plus the new id, so id 7 becomes TCK-1007.
    const qint64 id = state.store.nextId(state.store.supportTickets);
    const std::string now = s(nowText());
    const std::string number = "TCK-" + std::to_string(1000 + id);
    // The opening message always gets id 1. Its created_at uses Qt's ISO date-time form, while the
    // ticket's created_at and updated_at come from nowText. This assumes call.user is set.
    state.store.supportTickets[id] =
        Json{{"id", id},
             {"ticket_number", number},
             {"subject", s(subject)},
             {"department", str(call.body, "department")},
             {"priority", str(call.body, "priority")},
             {"status", "open"},
             {"created_at", now},
             {"updated_at", now},
             {"messages", Json::array({Json{{"id", 1},
                                            {"is_staff_reply", false},
                                            {"sender_id", (*call.user)["id"]},
                                            {"sender_name", at(*call.user, "name")},
                                            {"created_at", s(QDateTime::currentDateTime().toString(Qt::ISODate))},
                                            {"message", s(message)}}})}};
    RecordViews views(state.store);
    return success(QStringLiteral("تم إرسال التذكرة بنجاح، رقم التذكرة %1.").arg(QString::fromStdString(number)),
                   Json{{"ticket", views.supportTicket(state.store.supportTickets[id], true)}});
}

Reply supportTicket(StandinState& state, const Call& call) {
    // call.ids[0] is the {id} segment of the route's path.
    const Json* ticket = state.store.find(state.store.supportTickets, call.ids[0]);
    if (!ticket)
        return notFound();
    RecordViews views(state.store);
    return ok(Json{{"status", "success"}, {"ticket", views.supportTicket(*ticket, true)}});
}

Reply supportReply(StandinState& state, const Call& call) {
    Json* ticket = state.store.find(state.store.supportTickets, call.ids[0]);
    if (!ticket)
        return notFound();
    const QString message = trimmed(call.body, "message");
    if (message.isEmpty())
        return failure(422, QStringLiteral("يرجى كتابة نص الرد."));
    // Only "closed" refuses replies. Any other status accepts one, and the reply sets the status
    // back to "open".
    if (str(*ticket, "status") == "closed")
        return failure(422, QStringLiteral("التذكرة مغلقة ولا تقبل ردوداً جديدة."));
    Json& messages = (*ticket)["messages"];
    if (!messages.is_array())
        messages = Json::array();
    // The new id is one more than the highest existing id, and at least 1. Ids 1, 2 and 5 give 6,
    // and an empty thread gives 1.
    qint64 next = 1;
    for (const Json& m : messages)
        next = std::max(next, JsonRead::id(m, "id") + 1);
    messages.push_back(Json{{"id", next},
                            {"is_staff_reply", false},
                            {"sender_id", (*call.user)["id"]},
                            {"sender_name", at(*call.user, "name")},
                            {"created_at", s(QDateTime::currentDateTime().toString(Qt::ISODate))},
                            {"message", s(message)}});
    (*ticket)["status"] = "open";
    (*ticket)["updated_at"] = s(nowText());
    // The reply carries only the message, with no ticket data.
    return success(QStringLiteral("تم إرسال الرد بنجاح."));
}

} // namespace standin::shell
