#pragma once

#include "HttpServer.h"

#include <QByteArray>
#include <QString>
#include <deque>
#include <functional>
#include <map>
#include <vector>

// A reply cut off on its way: its head (announcing the whole body) and the first bodyBytes of its
// body, then a reset, or a close.
HttpResponse cutOff(HttpResponse whole, int bodyBytes = 0, bool reset = true);

// The scripted back-end of request-level tests: an HTTP server on 127.0.0.1 (ephemeral port) that
// records every request exactly as it arrived and answers from the test's script.
class ScriptedBackend {
public:
    ScriptedBackend();

    QString baseUrl() const; // "http://127.0.0.1:<port>"
    QString apiUrl() const;  // baseUrl() + "/api"
    // Points AppState::apiUrl at this server.
    void install() const;

    // Answers every request with this method and path (query ignored; path after "/api").
    void on(const QByteArray& method, const QByteArray& path, HttpResponse response);
    void onJson(const QByteArray& method, const QByteArray& path, int status, const QByteArray& body);
    // One-shot answers, used in order before the standing answer of the same route.
    void once(const QByteArray& method, const QByteArray& path, HttpResponse response);
    // Answers every request that no script names (instead of 404 "not scripted").
    void otherwise(std::function<HttpResponse(const HttpRequest&)> handler) { m_otherwise = std::move(handler); }

    const std::vector<HttpRequest>& requests() const { return m_requests; }
    std::vector<HttpRequest> requestsTo(const QByteArray& method, const QByteArray& path) const;
    int count(const QByteArray& method, const QByteArray& path) const;
    const HttpRequest& last() const { return m_requests.back(); }
    void clearRequests() { m_requests.clear(); }

    // Waits (spinning the event loop) until n requests have arrived; false on time-out.
    bool waitForRequests(size_t n, int timeoutMs = 5000) const;

    quint16 port() const { return m_server.port(); }

private:
    HttpResponse answer(const HttpRequest& request);
    static QByteArray key(const QByteArray& method, const QByteArray& path);

    std::vector<HttpRequest> m_requests;
    std::map<QByteArray, HttpResponse> m_standing;
    std::map<QByteArray, std::deque<HttpResponse>> m_once;
    std::function<HttpResponse(const HttpRequest&)> m_otherwise;
    HttpServer m_server;
};
