// The notifications centre and the manager's broadcast.
#include "ShellHandlers.h"

#include "HandlerSupport.h"
#include "Rights.h"

#include <algorithm>

namespace standin::shell {

using JsonRead::at;
using JsonRead::qstr;
using JsonRead::str;

namespace {

// Turns a created_at stamp into a relative age, rounding down, so 150 minutes gives 2 hours and
// 3000 minutes gives 2 days. Only the first 19 characters are parsed. An unparsable stamp comes
// back unchanged, and a future one counts as now.
QString timeAgo(const QString& created) {
    const QDateTime then = QDateTime::fromString(created.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!then.isValid())
        return created;
    const qint64 minutes = then.secsTo(QDateTime::currentDateTime()) / 60;
    if (minutes < 1)
        return QStringLiteral("الآن");
    if (minutes < 60)
        return QStringLiteral("منذ %1 دقيقة").arg(minutes);
    if (minutes < 24 * 60)
        return QStringLiteral("منذ %1 ساعة").arg(minutes / 60);
    return QStringLiteral("منذ %1 يوم").arg(minutes / (24 * 60));
}

// The order of checks matters. An empty or everyone target reaches all, guest reaches only guests,
// and guests see nothing else. Any other target reaches non-guest admins and owners, and otherwise
// needs a matching role or permission.
bool sees(const Json& notification, const Json& user) {
    const std::string target = str(notification, "target");
    const std::string role = str(user, "role");
    if (target.empty() || target == "everyone")
        return true;
    if (target == "guest")
        return role == "guest";
    if (role == "guest")
        return false;
    if (target == "staff" || isAdmin(user) || isOwner(user))
        return true;
    // Target cleaner maps to the cleaning permission, so a reception user holding cleaning sees
    // it.
    return target == role || hasPermission(user, target == "cleaner" ? "cleaning" : target.c_str());
}

void markRead(Json& notification, qint64 reader) {
    Json& readers = notification["read_by"];
    // A missing or non-array read_by is reset to an empty array. The reader is added once, so
    // repeated reads do not duplicate.
    if (!readers.is_array())
        readers = Json::array();
    if (std::find(readers.begin(), readers.end(), Json(reader)) == readers.end())
        readers.push_back(reader);
}

} // namespace

Reply notificationsList(StandinState& state, const Call& call) {
    const qint64 me = JsonRead::id(*call.user, "id");
    Json items = Json::array();
    int unread = 0;
    // Newest first by reverse key order; unread_count counts only notifications the caller can see
    // and has not read.
    for (auto it = state.store.notifications.rbegin(); it != state.store.notifications.rend(); ++it) {
        const Json& n = it->second;
        if (!sees(n, *call.user))
            continue;
        bool read = false;
        // Read means read_by holds the caller's id as an integer.
        for (const Json& reader : at(n, "read_by"))
            read = read || (reader.is_number_integer() && reader.get<qint64>() == me);
        unread += !read;
        items.push_back(Json{{"id", n["id"]},
                             {"type", at(n, "type")},
                             {"title", at(n, "title")},
                             {"message", at(n, "message")},
                             {"icon", at(n, "icon")},
                             {"link", at(n, "link")},
                             {"is_read", read},
                             {"time_ago", s(timeAgo(qstr(n, "created_at")))},
                             {"created_at", at(n, "created_at")}});
    }
    return ok(Json{{"status", "success"}, {"unread_count", unread}, {"data", items}});
}

Reply notificationRead(StandinState& state, const Call& call) {
    Json* n = state.store.find(state.store.notifications, call.ids[0]);
    // A notification the caller cannot see gets the same reply as a missing one.
    if (!n || !sees(*n, *call.user))
        return notFound();
    markRead(*n, JsonRead::id(*call.user, "id"));
    return success(QStringLiteral("تم تعليم الإشعار كمقروء."));
}

Reply notificationsReadAll(StandinState& state, const Call& call) {
    const qint64 me = JsonRead::id(*call.user, "id");
    // Only notifications visible to the caller are marked.
    for (auto& [id, n] : state.store.notifications) {
        if (sees(n, *call.user))
            markRead(n, me);
    }
    return success(QStringLiteral("تم تعليم جميع الإشعارات كمقروءة."));
}

Reply broadcast(StandinState& state, const Call& call) {
    static const std::set<std::string> targets = {"everyone", "staff", "reception", "cleaner", "maintenance", "guest"};
    const QString title = trimmed(call.body, "title");
    const QString message = trimmed(call.body, "message");
    const std::string target = str(call.body, "target");
    std::string icon = str(call.body, "icon");
    // Title and message are required after trimming, and the target must be one of the six. An
    // empty icon falls back to the default, and the link passed to notify is empty.
    if (title.isEmpty() || message.isEmpty())
        return failure(422, QStringLiteral("يرجى كتابة عنوان الإشعار ونصه."));
    if (!targets.count(target))
        return failure(422, QStringLiteral("الفئة المستهدفة غير معروفة."));
    if (icon.empty())
        icon = "📢";
    state.notify("broadcast", title, message, icon, "", target);
    return success(QStringLiteral("تم إرسال الإشعار وتعميمه بنجاح."));
}

} // namespace standin::shell
