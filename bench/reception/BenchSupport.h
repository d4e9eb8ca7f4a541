#pragma once

// What the reception benchmarks share: generated replies, a local server that notes when its reply
// leaves, the time from there to the screen painted, and the process's memory.
#include "BenchFigures.h"
#include "HttpServer.h"

#include "core/AppState.h"
#include "core/AppTheme.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace Bench {

// Before the application: the offscreen platform unless QT_QPA_PLATFORM names another.
inline void useOffscreenUnlessSet() {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// After it: the workstation's theme and a logged-in reception account.
inline void signInAsReception() {
    AppTheme::applyProcessTheme();
    AppState::authToken = QStringLiteral("bench");
    AppState::currentUser = Json{{"role", "reception"}};
}

inline QByteArray generateRooms(int count) {
    static const char* statuses[] = {"available", "booked", "occupied", "cleaning", "maintenance"};
    QByteArray out = "{\"data\":[";
    for (int i = 0; i < count; ++i) {
        const char* status = statuses[i % 5];
        if (i)
            out += ',';
        out += QStringLiteral("{\"id\":%1,\"room_number\":\"%2\",\"status\":\"%3\",\"needs_cleaning\":%4,"
                              "\"room_type\":\"Deluxe\",\"room_type_id\":2,\"price_usd\":%5,\"price_syp\":%6,"
                              "\"maintenance_notes\":null")
                   .arg(i + 1)
                   .arg(100 + i)
                   .arg(QLatin1String(status))
                   .arg(i % 7 == 0 ? "true" : "false")
                   .arg(40 + i % 60)
                   .arg((40 + i % 60) * 15000)
                   .toUtf8();
        if (i % 5 == 1 || i % 5 == 2)
            out += QStringLiteral(",\"active_booking\":{\"id\":%1,\"guest_name\":\"Guest %1 الضيف\",\"guest_phone\":"
                                  "\"0999%1\",\"check_in\":\"2024-05-01\",\"check_out\":\"2024-05-04\","
                                  "\"total_price\":%2,\"currency\":\"USD\",\"status\":\"checked_in\","
                                  "\"invoice\":{\"id\":%1,\"status\":\"%3\",\"total\":%2,\"currency\":\"USD\"}}")
                       .arg(5000 + i)
                       .arg(120.5 + i)
                       .arg(i % 2 ? "paid" : "unpaid")
                       .toUtf8();
        out += '}';
    }
    out += "]}";
    return out;
}

using BenchFigures::median;
using BenchFigures::memoryKb;

// Answers every request with body and notes when the reply leaves; AppState::apiUrl points at it.
class ReplyServer {
public:
    explicit ReplyServer(QByteArray body)
        : m_body(std::move(body)), m_server([this](const HttpRequest&) {
              m_sentAt = m_clock.nsecsElapsed();
              return HttpResponse::json(200, m_body);
          }) {
        m_clock.start();
        m_server.listen();
        AppState::apiUrl = m_server.baseUrl() + QStringLiteral("/api");
    }

    // Shows the screen in window and returns the milliseconds from the reply leaving the server to
    // the screen laid out and painted after its load signal, as the next frame would paint it.
    template <class Screen, class Signal> double replyToPainted(QWidget& window, Screen* screen, Signal loaded) {
        qint64 paintedAt = 0;
        QObject::connect(screen, loaded, screen, [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            window.repaint();
            paintedAt = m_clock.nsecsElapsed();
        });
        QSignalSpy spy(screen, loaded);
        window.show();
        spy.wait(10000);
        return double(paintedAt - m_sentAt) / 1e6;
    }

private:
    QByteArray m_body;
    QElapsedTimer m_clock;
    qint64 m_sentAt = 0;
    HttpServer m_server;
};

} // namespace Bench
