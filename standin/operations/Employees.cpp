// Employees and their permissions.
#include "OperationsHandlers.h"

#include "HandlerSupport.h"
#include "RecordViews.h"

#include <algorithm>

namespace standin::operations {

using JsonRead::at;
using JsonRead::qstr;
using JsonRead::str;

// Lists every user whose role is not "guest". The permission and role catalogues are returned
// alongside, so one response holds everything a staff editor needs.
Reply employeesList(StandinState& state, const Call&) {
    RecordViews views(state.store);
    Json items = Json::array();
    for (const auto& [id, user] : state.store.users)
        if (str(user, "role") != "guest")
            items.push_back(views.employee(user));
    return ok(Json{{"status", "success"},
                   {"data", items},
                   {"available_permissions", state.store.availablePermissions},
                   {"available_roles", state.store.availableRoles}});
}

Reply employeeCreate(StandinState& state, const Call& call) {
    const QString name = trimmed(call.body, "name");
    const QString email = trimmed(call.body, "email").toLower();
    const Json password = at(call.body, "password");
    const std::string role = str(call.body, "role");
    if (name.isEmpty() || email.isEmpty())
        return failure(422, QStringLiteral("اسم الموظف وبريده الإلكتروني مطلوبان."));
    // Only the first '@' is examined, and it needs at least one character on each side. A missing
    // '@' gives -1 and fails, as do "@x" (index 0) and "a@" (last index). Any space also fails.
    const int atSign = email.indexOf('@');
    if (atSign <= 0 || atSign == email.size() - 1 || email.contains(' '))
        return failure(422, QStringLiteral("البريد الإلكتروني غير صالح."));
    for (const auto& [id, user] : state.store.users)
        if (qstr(user, "email").trimmed().toLower() == email)
            return failure(422, QStringLiteral("البريد الإلكتروني مستخدم لحساب آخر."));
    // The password must be a JSON string of at least 8 QString characters. A number or a missing
    // field is rejected.
    if (!password.is_string() || QString::fromStdString(password.get<std::string>()).size() < 8)
        return failure(422, QStringLiteral("كلمة المرور يجب أن تتكون من 8 أحرف على الأقل."));
    // The role must equal one of the availableRoles entries exactly, so an empty or missing role
    // fails here.
    if (std::find(state.store.availableRoles.begin(), state.store.availableRoles.end(), Json(role)) ==
        state.store.availableRoles.end())
        return failure(422, QStringLiteral("الدور الوظيفي غير متاح."));
    Json permissions = Json::array();
    // One unknown or non-string entry rejects the whole request. Unlike employeePermissions,
    // duplicate entries are kept as sent.
    for (const Json& p : at(call.body, "permissions")) {
        if (!p.is_string() || !state.store.availablePermissions.contains(p.get<std::string>()))
            return failure(422, QStringLiteral("صلاحية غير معروفة."));
        permissions.push_back(p);
    }
    const qint64 id = state.store.nextId(state.store.users);
    // New staff are never owners. The password_digest field holds the result of passwordRecord,
    // not the password text.
    state.store.users[id] =
        Json{{"id", id},
             {"name", s(name)},
             {"email", s(email)},
             {"role", role},
             {"permissions", permissions},
             {"is_owner", false},
             {"password_digest", HotelStore::passwordRecord(QString::fromStdString(password.get<std::string>()))}};
    return success(QStringLiteral("تم إنشاء حساب الموظف %1 بنجاح.").arg(name));
}

// Guest accounts answer as not found, so only staff records can be edited. The sent list replaces
// the old permissions entirely, and duplicates are dropped in first-seen order, so ["a","b","a"]
// saves ["a","b"]. Every entry is validated before the write, so a bad entry leaves the user
// unchanged.
Reply employeePermissions(StandinState& state, const Call& call) {
    Json* user = state.store.find(state.store.users, call.ids[0]);
    if (!user || str(*user, "role") == "guest")
        return notFound();
    const Json list = at(call.body, "permissions");
    if (!list.is_array())
        return failure(422, QStringLiteral("قائمة الصلاحيات مطلوبة."));
    Json permissions = Json::array();
    for (const Json& p : list) {
        if (!p.is_string() || !state.store.availablePermissions.contains(p.get<std::string>()))
            return failure(422, QStringLiteral("صلاحية غير معروفة."));
        if (std::find(permissions.begin(), permissions.end(), p) == permissions.end())
            permissions.push_back(p);
    }
    (*user)["permissions"] = permissions;
    return success(QStringLiteral("تم حفظ صلاحيات %1 بنجاح.").arg(qstr(*user, "name")));
}

} // namespace standin::operations
