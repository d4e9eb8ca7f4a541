// Guest complaints and their answers.
#include "OperationsHandlers.h"

#include "HandlerSupport.h"
#include "RecordViews.h"

namespace standin::operations {

using JsonRead::str;

// Walks the complaints map from its highest key down, so the list comes out in descending key
// order. Each record is shaped by RecordViews before state.page cuts one page from the full list.
Reply complaintsList(StandinState& state, const Call&) {
    RecordViews views(state.store);
    Json items = Json::array();
    for (auto it = state.store.complaints.rbegin(); it != state.store.complaints.rend(); ++it)
        items.push_back(views.complaint(it->second));
    return listReply(state.page(std::move(items)));
}

// Title and message are trimmed first, so whitespace-only input counts as empty and gets a 422. A
// new complaint has no guest or room link, starts as "new" with a null response, and sends a
// notification to the reception audience.
Reply complaintCreate(StandinState& state, const Call& call) {
    const QString title = trimmed(call.body, "title");
    const QString message = trimmed(call.body, "message");
    if (title.isEmpty() || message.isEmpty())
        return failure(422, QStringLiteral("يرجى كتابة عنوان الشكوى وتفاصيلها."));
    const qint64 id = state.store.nextId(state.store.complaints);
    state.store.complaints[id] = Json{{"id", id},
                                      {"guest_id", nullptr},
                                      {"room_id", nullptr},
                                      {"title", s(title)},
                                      {"message", s(message)},
                                      {"status", "new"},
                                      {"response", nullptr},
                                      {"created_at", s(nowText())}};
    state.notify("complaint_new", QStringLiteral("شكوى جديدة"), title, "⚠️", "/complaints", "reception");
    return success(QStringLiteral("تم تسجيل الشكوى بنجاح."));
}

// Only the three listed statuses are accepted, and the status is checked before anything is
// written. Status and response are both overwritten on every call: a missing or blank response
// sets the stored answer to null rather than keeping the previous one.
Reply complaintUpdate(StandinState& state, const Call& call) {
    static const std::set<std::string> statuses = {"new", "in_progress", "closed"};
    Json* complaint = state.store.find(state.store.complaints, call.ids[0]);
    if (!complaint)
        return notFound();
    const std::string status = str(call.body, "status");
    if (!statuses.count(status))
        return failure(422, QStringLiteral("حالة الشكوى غير معروفة."));
    const QString response = trimmed(call.body, "response");
    (*complaint)["status"] = status;
    (*complaint)["response"] = response.isEmpty() ? Json() : Json(s(response));
    return success(QStringLiteral("تم تحديث الشكوى وحفظ الرد بنجاح."));
}

} // namespace standin::operations
