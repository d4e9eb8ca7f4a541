// The messenger between accounts.
#include "ShellHandlers.h"

#include "HandlerSupport.h"
#include "RecordViews.h"

#include <algorithm>
#include <unordered_map>

namespace standin::shell {

using JsonRead::at;
using JsonRead::flag;
using JsonRead::qstr;
using JsonRead::str;

// Lists every user except the caller, each with a count of unread incoming messages and the last
// message body, ordered latest first by that message's time.
Reply chatContacts(StandinState& state, const Call& call) {
    const qint64 me = JsonRead::id(*call.user, "id");
    // lastAt is only the sort key and stays out of the reply.
    struct Contact {
        Json record;
        std::string lastAt;
    };
    // One pass over the messages for every contact's unread count and last message.
    struct Thread {
        int unread = 0;
        std::string last;
        std::string lastAt;
    };
    // Keyed by the other party's id. A message from the caller to the caller lands under the
    // caller's own id, which the user loop skips.
    std::unordered_map<qint64, Thread> threads;
    for (const auto& [mid, m] : state.store.chatMessages) {
        const qint64 from = JsonRead::id(m, "sender_id");
        const qint64 to = JsonRead::id(m, "receiver_id");
        if (from != me && to != me)
            continue;
        Thread& t = threads[from == me ? to : from];
        // Only incoming messages not flagged read add to unread.
        if (from != me && !flag(m, "read"))
            ++t.unread;
        // Each later message overwrites the last one, so last is whichever came last in the
        // store's iteration order.
        t.last = str(m, "body");
        t.lastAt = str(m, "created_at");
    }
    std::vector<Contact> contacts;
    for (const auto& [id, user] : state.store.users) {
        if (id == me)
            continue;
        const auto found = threads.find(id);
        // A user with no thread gets zero unread, a null last_message and an empty lastAt.
        const Thread none;
        const Thread& t = found == threads.end() ? none : found->second;
        contacts.push_back({Json{{"id", id},
                                 {"name", at(user, "name")},
                                 {"role", at(user, "role")},
                                 {"role_label", s(RecordViews::roleLabel(qstr(user, "role")))},
                                 {"email", at(user, "email")},
                                 {"unread_count", t.unread},
                                 {"last_message", t.last.empty() ? Json() : Json(t.last)}},
                            t.lastAt});
    }
    // Compares created_at as text, which follows time for fixed-width stamps like the yyyy-MM-dd
    // HH:mm:ss form parsed in chatMessages. An empty lastAt sorts last, and stable_sort keeps the
    // users order among ties.
    std::stable_sort(contacts.begin(), contacts.end(),
                     [](const Contact& a, const Contact& b) { return a.lastAt > b.lastAt; });
    Json items = Json::array();
    for (Contact& c : contacts)
        items.push_back(std::move(c.record));
    return listReply(std::move(items));
}

Reply chatMessages(StandinState& state, const Call& call) {
    bool okId = false;
    const qint64 other = call.request->queryValue(QStringLiteral("contact_id")).toLongLong(&okId);
    const qint64 me = JsonRead::id(*call.user, "id");
    // contact_id must parse as an integer, name an existing user and not be the caller.
    if (!okId || other == me || !state.store.find(state.store.users, other))
        return failure(422, QStringLiteral("جهة الاتصال غير معروفة."));
    Json items = Json::array();
    // Opening a thread marks the caller's incoming messages in it as read, which lowers
    // chatContacts' unread_count afterwards.
    for (auto& [id, m] : state.store.chatMessages) {
        const qint64 from = JsonRead::id(m, "sender_id");
        const qint64 to = JsonRead::id(m, "receiver_id");
        if (!((from == me && to == other) || (from == other && to == me)))
            continue;
        if (to == me)
            m["read"] = true;
        const QDateTime sentAt = QDateTime::fromString(qstr(m, "created_at"), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // Today's messages show only HH:mm, older ones the full date and time, and a stamp that
        // does not parse is shown as stored.
        const QString formatted = !sentAt.isValid() ? qstr(m, "created_at")
                                  : sentAt.date() == QDate::currentDate()
                                      ? sentAt.toString(QStringLiteral("HH:mm"))
                                      : sentAt.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        items.push_back(Json{{"id", id},
                             {"body", JsonRead::at(m, "body")},
                             {"is_sender", from == me},
                             {"formatted_time", s(formatted)},
                             {"created_at", JsonRead::at(m, "created_at")}});
    }
    return listReply(std::move(items));
}

Reply chatSend(StandinState& state, const Call& call) {
    const qint64 me = JsonRead::id(*call.user, "id");
    const qint64 to = JsonRead::id(call.body, "receiver_id");
    const QString body = trimmed(call.body, "body");
    // The receiver must be another existing user and the trimmed body must not be empty; a new
    // message starts unread.
    if (to == me || !state.store.find(state.store.users, to))
        return failure(422, QStringLiteral("جهة الاتصال غير معروفة."));
    if (body.isEmpty())
        return failure(422, QStringLiteral("لا يمكن إرسال رسالة فارغة."));
    const qint64 id = state.store.nextId(state.store.chatMessages);
    state.store.chatMessages[id] =
        Json{{"id", id},     {"sender_id", me}, {"receiver_id", to}, {"body", s(body)}, {"created_at", s(nowText())},
             {"read", false}};
    return success(QStringLiteral("تم إرسال الرسالة."), Json{{"data", Json{{"id", id}}}});
}

} // namespace standin::shell
