#pragma once

// How long the UI thread works in one step, seen from inside: a heartbeat timer notes when each of
// its beats runs, so the gap between two beats is the step (or steps) that ran between them; and an
// HTTP client around the platform's that notes when each reply's last byte has come in.
#include "platform/HttpClient.h"
#include "platform/PlatformServices.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace UiSteps {

// One clock for everything the benchmarks compare, in nanoseconds.
inline qint64 now() {
    static QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return clock.nsecsElapsed();
}

class Heartbeat {
public:
    Heartbeat() {
        m_beats.reserve(1 << 20);
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_beats.push_back(now()); });
        m_timer.start();
    }

    // The longest stretch without a beat in the span [from, to] (nanoseconds of now()), counted from
    // `from` and up to the first beat after `to` (the step that painted), in ms.
    double longestStepMs(qint64 from, qint64 to) const {
        qint64 longest = 0;
        // The span starts inside the step that started it (a press, a reply's arrival): what the
        // bench did before is not counted.
        const auto first = std::lower_bound(m_beats.begin(), m_beats.end(), from);
        qint64 previous = from;
        for (auto it = first; it != m_beats.end(); ++it) {
            longest = std::max(longest, *it - previous);
            previous = *it;
            if (*it > to)
                return double(longest) / 1e6;
        }
        return double(std::max(longest, now() - previous)) / 1e6;
    }

private:
    QTimer m_timer;
    std::vector<qint64> m_beats;
};

// The platform's client, noting when each answer reaches the UI loop and how large its body is.
class TimedClient : public platform::HttpClient {
public:
    struct Arrival {
        QByteArray target; // path and query
        qint64 at = 0;
        qsizetype bytes = 0;
    };

    explicit TimedClient(platform::HttpClient& inner) : m_inner(inner) {}

    void send(const platform::HttpRequest& request, Done done) override {
        const QByteArray target =
            request.url.path(QUrl::FullyEncoded).toLatin1() +
            (request.url.hasQuery() ? "?" + request.url.query(QUrl::FullyEncoded).toLatin1() : QByteArray());
        m_inner.send(request, [this, target, done = std::move(done)](const platform::HttpAnswer& answer) {
            m_arrivals.push_back({target, now(), answer.body.size()});
            if (done)
                done(answer);
        });
    }

    // The last answer since `since` whose target contains part.
    const Arrival* lastArrival(const QByteArray& part, qint64 since) const {
        for (auto it = m_arrivals.rbegin(); it != m_arrivals.rend() && it->at >= since; ++it)
            if (it->target.contains(part))
                return &*it;
        return nullptr;
    }

private:
    platform::HttpClient& m_inner;
    std::vector<Arrival> m_arrivals;
};

// The linked-in platform services with the client above in place of theirs.
inline TimedClient& timedClient() {
    static TimedClient client(*tarvelo_platform_services()->http);
    return client;
}

inline const platform::Services* timedServices() {
    static platform::Services services = [] {
        platform::Services s = *tarvelo_platform_services();
        s.http = &timedClient();
        return s;
    }();
    return &services;
}

} // namespace UiSteps
