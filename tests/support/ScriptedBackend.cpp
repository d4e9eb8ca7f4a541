/*
 * Runs the back-end that request-level tests script. The server hands each arriving request to
 * answer, which records it and then picks a reply: the oldest queued one-shot reply for the route,
 * else the route's standing reply, else the otherwise handler, else a 404 JSON error. Routes are
 * keyed by method and by the path with its "/api" prefix stripped, so scripts name paths after
 * "/api", while requestsTo adds the prefix back to match the recorded paths. A test installs the
 * server's URL, scripts routes, and then waits with waitForRequests, which keeps the event loop
 * turning so requests can arrive.
 */
#include "ScriptedBackend.h"

#include "TestTime.h"
#include "core/AppState.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

HttpResponse cutOff(HttpResponse whole, int bodyBytes, bool reset) {
    whole.cutBodyAt = bodyBytes;
    whole.resetAtCut = reset;
    return whole;
}

// The handler captures this, and m_server is the last member declared, so the maps that answer
// reads are built before the server and are destroyed after it. Port 0 lets the system choose a
// free port, and a failure to listen ends the whole run.
ScriptedBackend::ScriptedBackend() : m_server([this](const HttpRequest& r) { return answer(r); }) {
    if (!m_server.listen(0))
        qFatal("scripted back-end: cannot listen on 127.0.0.1");
}

QString ScriptedBackend::baseUrl() const {
    return m_server.baseUrl();
}

QString ScriptedBackend::apiUrl() const {
    return baseUrl() + QStringLiteral("/api");
}

void ScriptedBackend::install() const {
    AppState::apiUrl = apiUrl();
}

// For example, ("GET", "/list") gives "GET /list", the same key for on, once and answer.
QByteArray ScriptedBackend::key(const QByteArray& method, const QByteArray& path) {
    return method + ' ' + path;
}

void ScriptedBackend::on(const QByteArray& method, const QByteArray& path, HttpResponse response) {
    // A second on for the same route replaces the first.
    m_standing[key(method, path)] = std::move(response);
}

void ScriptedBackend::onJson(const QByteArray& method, const QByteArray& path, int status, const QByteArray& body) {
    on(method, path, HttpResponse::json(status, body));
}

void ScriptedBackend::once(const QByteArray& method, const QByteArray& path, HttpResponse response) {
    // Queued at the back, so one-shot replies are used first-in, first-out.
    m_once[key(method, path)].push_back(std::move(response));
}

std::vector<HttpRequest> ScriptedBackend::requestsTo(const QByteArray& method, const QByteArray& path) const {
    std::vector<HttpRequest> out;
    for (const auto& r : m_requests)
        if (r.method == method && r.path == "/api" + path)
            out.push_back(r);
    return out;
}

int ScriptedBackend::count(const QByteArray& method, const QByteArray& path) const {
    return int(requestsTo(method, path).size());
}

bool ScriptedBackend::waitForRequests(size_t n, int timeoutMs) const {
    QDeadlineTimer deadline(scaledMs(timeoutMs));
    // qWait processes events while it waits, so the server can accept connections during the poll.
    // It checks every 5 ms until the scaled deadline.
    while (m_requests.size() < n && !deadline.hasExpired())
        QTest::qWait(5);
    return m_requests.size() >= n;
}

HttpResponse ScriptedBackend::answer(const HttpRequest& request) {
    // The request is recorded before routing, so unscripted requests are counted too.
    m_requests.push_back(request);
    QByteArray path = request.path;
    if (path.startsWith("/api"))
        path = path.mid(4);
    const QByteArray k = key(request.method, path);
    // An emptied queue falls through to the standing reply.
    if (auto it = m_once.find(k); it != m_once.end() && !it->second.empty()) {
        HttpResponse r = it->second.front();
        it->second.pop_front();
        return r;
    }
    if (auto it = m_standing.find(k); it != m_standing.end())
        return it->second;
    if (m_otherwise)
        return m_otherwise(request);
    return HttpResponse::json(404, R"({"status":"error","message":"not scripted"})");
}
