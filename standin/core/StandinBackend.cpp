/*
 * Entry point for every HTTP request. handle serves QR code images directly. For other paths it
 * splits the "/api/" path into segments and passes a Call to route. route decodes the body and
 * picks the first matching route in registration order. It then resolves the bearer token through
 * the shared state's sessions, checks rights and calls the handler. Every response, images
 * included, carries the configured delay. The four areas' routes are concatenated in the
 * constructor's order, so for overlapping patterns an earlier area wins.
 */
#include "StandinBackend.h"

#include "Areas.h"
#include "Rights.h"
#include "finance/QrCodeImage.h"

using namespace standin;

StandinBackend::StandinBackend(HotelStore store, int delayMs, int pageSize)
    : m_state(std::move(store), pageSize), m_delayMs(delayMs) {
    for (Routes area : {shellRoutes(), receptionRoutes(), financeRoutes(), operationsRoutes()})
        m_routes.insert(m_routes.end(), area.begin(), area.end());
}

HttpResponse StandinBackend::handle(const HttpRequest& request) {
    const QByteArray path = request.path;
    // Image paths are answered before the "/api/" check, so they go through no session or rights
    // check.
    if (finance::isQrCodeImagePath(path)) {
        HttpResponse image = finance::qrCodeImage(request);
        image.delayMs = m_delayMs;
        return image;
    }
    Reply reply;
    if (!path.startsWith("/api/")) {
        reply = failure(404, QStringLiteral("المسار غير موجود."));
    } else {
        Call call;
        call.request = &request;
        call.method = request.method.toUpper();
        // mid(5) drops "/api/", and removeAll discards the empty pieces from repeated or trailing
        // slashes. For example, "/api/rooms//12/" becomes ["rooms", "12"].
        call.segments = path.mid(5).split('/');
        call.segments.removeAll(QByteArray());
        // Only std::exception is caught. Any other thrown type still ends the program.
        try {
            reply = route(call);
        } catch (const std::exception&) {
            // A fault of the stand-in itself: answer it instead of ending the program.
            reply = failure(500, QStringLiteral("خطأ داخلي في الخادم."));
        }
    }
    HttpResponse response = httpResponse(reply);
    response.delayMs = m_delayMs;
    return response;
}

bool StandinBackend::matches(Call& call, const Route& route) {
    // The method was upper-cased in handle, so it matches the uppercase route methods. The segment
    // count must be equal, so a route never matches a prefix of the path.
    if (call.method != route.method || call.segments.size() != static_cast<qsizetype>(route.pattern.size()))
        return false;
    std::vector<qint64> ids;
    int i = 0;
    for (const char* part : route.pattern) {
        const QByteArray& segment = call.segments[i++];
        if (qstrcmp(part, "{id}") == 0) {
            bool ok = false;
            const qint64 id = segment.toLongLong(&ok);
            // toLongLong accepts a leading sign, so "+5" and "-5" are rejected explicitly. Text
            // that fails to convert, such as "abc" or a number too large, also fails the match.
            if (!ok || segment.startsWith('+') || segment.startsWith('-'))
                return false;
            ids.push_back(id);
        } else if (segment != part) {
            return false;
        }
    }
    // ids is written only on a full match, so a route that failed partway leaves call.ids as it
    // was.
    call.ids = std::move(ids);
    return true;
}

Reply StandinBackend::route(Call& call) {
    // A whitespace-only body counts as none. The body is decoded before any route is matched, so a
    // malformed body gets 400 even on an unknown path.
    const bool hasBody = !call.request->body.trimmed().isEmpty();
    if (hasBody) {
        call.body = Json::parse(call.request->body.constBegin(), call.request->body.constEnd(), nullptr, false);
        if (call.body.is_discarded() || !call.body.is_object())
            return failure(400, QStringLiteral("جسم الطلب ليس كائن JSON صالحاً."));
    } else {
        call.body = Json::object();
    }

    const Route* found = nullptr;
    for (const Route& r : m_routes) {
        if (matches(call, r)) {
            found = &r;
            break;
        }
    }
    // Without a session only the public routes are known: any other path is refused as unsigned.
    if (!found || found->access != Access::Public) {
        const QByteArray authorization = call.request->header("Authorization");
        // The "Bearer " prefix is matched case-sensitively, and the token after it is trimmed.
        const QByteArray token = authorization.startsWith("Bearer ") ? authorization.mid(7).trimmed() : QByteArray();
        auto session = token.isEmpty() ? m_state.sessions.constEnd() : m_state.sessions.constFind(token);
        // The session maps the token to a user id. A session whose user is no longer in the store
        // also gets 401.
        call.user =
            session == m_state.sessions.constEnd() ? nullptr : m_state.store.find(m_state.store.users, session.value());
        if (!call.user)
            return failure(401, QStringLiteral("غير مصرح بالدخول: يرجى تسجيل الدخول من جديد."));
    }
    if (!found)
        return failure(404, QStringLiteral("المسار غير موجود."));
    if (auto refused = refusal(call.user, found->access, found->write))
        return *refused;
    return found->handler(m_state, call);
}
