// Prints, for generated replies of 200 and 2,000 rooms, the time from the reply leaving the local
// server to the whole rack painted, the time of one search keystroke (filter, relayout and the
// repaint of what changed) and the process's peak memory.
#include "platform/PlatformServices.h"
#include "BenchSupport.h"

#include "core/AppState.h"
#include "core/Guard.h"
#include "reception/RoomRackTab.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using Bench::median;

struct Figures {
    double paintedMs;
    double keystrokeMs;
    double keystrokeMaxMs;
};

Figures measure(int rooms, int runs) {
    Bench::ReplyServer server(Bench::generateRooms(rooms));
    std::vector<double> painted, keys;
    for (int run = 0; run < runs; ++run) {
        QWidget window;
        window.resize(1400, 900);
        auto* tab = new RoomRackTab(&window);
        tab->resize(window.size());
        painted.push_back(server.replyToPainted(window, tab, &RoomRackTab::roomsLoaded));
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
    Bench::useOffscreenUnlessSet();
    GuardedApplication app(argc, argv);
    platform::setServicesEntry(&tarvelo_platform_services); // linked in, not loaded from a file
    Bench::signInAsReception();

    measure(200, 1); // warm-up: fonts, styles, the first connection
    std::printf("rooms  reply->painted(ms, median)  keystroke(ms, median / max)  peak RSS(MB)\n");
    Figures small{}, large{};
    for (int rooms : {200, 2000}) {
        const Figures f = measure(rooms, 5);
        (rooms == 200 ? small : large) = f;
        std::printf("%5d  %26.1f  %17.2f / %6.2f  %12.1f\n", rooms, f.paintedMs, f.keystrokeMs, f.keystrokeMaxMs,
                    double(Bench::memoryKb("VmHWM:")) / 1024.0);
    }
    std::printf("growth 200 -> 2000 (10x rooms): painted x%.1f, keystroke x%.1f\n", large.paintedMs / small.paintedMs,
                large.keystrokeMs / small.keystrokeMs);
    std::printf("goals, 2000 rooms:\n");
    BenchFigures::printFigure("reply to painted (median)", large.paintedMs, "ms", 150);
    BenchFigures::printFigure("search keystroke (median)", large.keystrokeMs, "ms", 16);
    BenchFigures::printFigure("search keystroke (max)", large.keystrokeMaxMs, "ms", 33);
    return 0;
}
