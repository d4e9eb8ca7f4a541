// Prints, for generated replies of 200 and 2,000 rooms, the time from the reply leaving the local
// server to the whole rack painted, the time of one search keystroke (filter, relayout and the
// repaint of what changed) and the process's peak memory.
#include "HttpServer.h"

#include "core/AppState.h"
#include "core/AppTheme.h"
#include "core/Guard.h"
#include "reception/RoomRackTab.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QByteArray generateRooms(int count) {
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

long peakMemoryKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figures {
    double paintedMs;
    double keystrokeMs;
    double keystrokeMaxMs;
};

Figures measure(int rooms, int runs) {
    const QByteArray body = generateRooms(rooms);
    QElapsedTimer clock;
    clock.start();
    qint64 sentAt = 0;
    HttpServer server([&](const HttpRequest&) {
        sentAt = clock.nsecsElapsed();
        return HttpResponse::json(200, body);
    });
    server.listen();
    AppState::apiUrl = server.baseUrl() + QStringLiteral("/api");

    std::vector<double> painted, keys;
    for (int run = 0; run < runs; ++run) {
        QWidget window;
        window.resize(1400, 900);
        auto* tab = new RoomRackTab(&window);
        tab->resize(window.size());
        qint64 paintedAt = 0;
        QObject::connect(tab, &RoomRackTab::roomsLoaded, tab, [&] {
            // Lays out and paints the whole rack now, as the next frame would.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            window.repaint();
            paintedAt = clock.nsecsElapsed();
        });
        QSignalSpy loaded(tab, &RoomRackTab::roomsLoaded);
        window.show();
        loaded.wait(10000);
        painted.push_back(double(paintedAt - sentAt) / 1e6);
        if (const QString shot = qEnvironmentVariable("RACK_BENCH_SNAPSHOT"); !shot.isEmpty() && run == 0)
            window.grab().save(shot); // a look at the painted rack

        auto* search = tab->findChild<QLineEdit*>(QStringLiteral("roomRackSearch"));
        for (const char* text : {"1", "10", "105", "10", "1", "", "guest", "guest 5", ""}) {
            QElapsedTimer key;
            key.start();
            search->setText(QString::fromUtf8(text));
            // The posted update request paints what changed, as after a real key press.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            keys.push_back(double(key.nsecsElapsed()) / 1e6);
            if (qEnvironmentVariableIsSet("RACK_BENCH_VERBOSE"))
                std::printf("  %d rooms, \"%s\": %.2f ms\n", rooms, text, keys.back());
        }
    }
    return {median(painted), median(keys), *std::max_element(keys.begin(), keys.end())};
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    GuardedApplication app(argc, argv);
    AppTheme::applyProcessTheme();
    AppState::authToken = QStringLiteral("bench");
    AppState::currentUser = Json{{"role", "reception"}};

    measure(200, 1); // warm-up: fonts, styles, the first connection
    std::printf("rooms  reply->painted(ms, median)  keystroke(ms, median / max)  peak RSS(MB)\n");
    Figures small{}, large{};
    for (int rooms : {200, 2000}) {
        const Figures f = measure(rooms, 5);
        (rooms == 200 ? small : large) = f;
        std::printf("%5d  %26.1f  %17.2f / %6.2f  %12.1f\n", rooms, f.paintedMs, f.keystrokeMs, f.keystrokeMaxMs,
                    double(peakMemoryKb()) / 1024.0);
    }
    std::printf("growth 200 -> 2000 (10x rooms): painted x%.1f, keystroke x%.1f\n", large.paintedMs / small.paintedMs,
                large.keystrokeMs / small.keystrokeMs);
    std::printf("targets: 2000 rooms painted <= 150 ms: %s; keystroke <= 30 ms: %s\n",
                large.paintedMs <= 150 ? "met" : "MISSED", large.keystrokeMaxMs <= 30 ? "met" : "MISSED");
    return 0;
}
