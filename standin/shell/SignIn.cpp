// Sign-in: checks the password and opens a session.
#include "ShellHandlers.h"

#include "HandlerSupport.h"
#include "RecordViews.h"

#include <QRandomGenerator>

namespace standin::shell {

using JsonRead::at;
using JsonRead::qstr;

// The trimmed, lower-cased email is compared with each stored email treated the same way. The
// first match decides: a wrong password stops the search and gets the same 401 as an unknown
// email, and later users with that email are never tried.
Reply login(StandinState& state, const Call& call) {
    const QString email = trimmed(call.body, "email").toLower();
    const Json password = at(call.body, "password");
    // The password must be a non-empty JSON string. A number or a missing field is refused with
    // 422 before any user is looked at.
    if (email.isEmpty() || !password.is_string() || password.get<std::string>().empty())
        return failure(422, QStringLiteral("يرجى إدخال البريد الإلكتروني وكلمة المرور."));
    for (auto& [id, user] : state.store.users) {
        if (qstr(user, "email").trimmed().toLower() != email)
            continue;
        if (!HotelStore::passwordMatches(user, QString::fromStdString(password.get<std::string>())))
            break;
        // 32 random bytes from the system generator, filled as eight 32-bit words, become a
        // 64-character hex token. The session maps that token to the user id.
        QByteArray raw(32, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), raw.size() / 4);
        const QByteArray token = raw.toHex();
        state.sessions.insert(token, id);
        RecordViews views(state.store);
        return success(QStringLiteral("تم تسجيل الدخول بنجاح."),
                       Json{{"token", token.toStdString()}, {"user", views.currentUser(user)}});
    }
    return failure(401, QStringLiteral("البريد الإلكتروني أو كلمة المرور غير صحيحة."));
}

} // namespace standin::shell
