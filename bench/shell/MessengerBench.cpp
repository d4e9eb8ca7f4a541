// Prints, for generated conversations of 500 and 5,000 messages, the time from the reply leaving the
// local server to the conversation painted, the time to jump to its end and back, the bubble widgets
// alive, the heap the open conversation holds and the process's peak memory.
#include "platform/PlatformServices.h"
#include "BenchFigures.h"
#include "HttpServer.h"

#include "core/AppState.h"
#include "core/AppTheme.h"
#include "core/Guard.h"
#include "shell/MessengerChatTab.h"
#include "ui/Style.h"
#include "ui/VirtualList.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <vector>

namespace {

const char* const kWords[] = {"صباح", "الخير",  "هل",      "وصل",    "نزلاء",  "الغرفة",  "103",
                              "نعم",  "شكراً",   "التنظيف", "جاهزة",  "الآن",   "invoice", "check-in",
                              "موعد", "الوصول", "ظهراً",    "بطاقات", "الترحيب"};

// Builds a {"data":[...]} body of count messages. Message i has 2 + (i * 7) % 40 words, so i = 5
// gives 37 words and i = 6 gives 4. Each word is chosen by (i + w * 3) % 19 from the 19 entries of
// kWords. Bodies go into the JSON unescaped, which works only because no entry holds a quote or a
// backslash.
QByteArray generateMessages(int count) {
    QByteArray out = "{\"data\":[";
    for (int i = 0; i < count; ++i) {
        QString body;
        const int words = 2 + (i * 7) % 40; // one line to several
        for (int w = 0; w < words; ++w)
            body += QString::fromUtf8(kWords[(i + w * 3) % 19]) + QLatin1Char(' ');
        if (i)
            out += ',';
        // The hour is 8 + i % 12 and the minute is i % 60, both zero-padded to two digits: i = 3
        // gives "11:03". Every third message (i % 3 == 0) is marked as sent by the user.
        out += QStringLiteral(R"({"id":%1,"body":"%2","formatted_time":"2026-12-%3 %4:%5","is_sender":%6,)"
                              R"("created_at":"2026-12-%3 %4:%5:00"})")
                   .arg(i + 1)
                   .arg(body.trimmed())
                   .arg(10 + i % 9)
                   .arg(8 + i % 12, 2, 10, QLatin1Char('0'))
                   .arg(i % 60, 2, 10, QLatin1Char('0'))
                   .arg(i % 3 == 0 ? "true" : "false")
                   .toUtf8();
    }
    out += "]}";
    return out;
}

using BenchFigures::memoryKb;

// Bytes the heap holds in use now.
double heapMb() {
    // Gives the bytes glibc reports as allocated (uordblks), converted to MiB.
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

// Sorts a copy and takes the upper middle value, so for five runs it returns the third smallest.
// It needs at least one value, which every call to measure provides.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The three time and memory figures are medians over the runs; bubbles comes from the last run
// only.
struct Figures {
    double paintedMs = 0;
    double jumpMs = 0;
    int bubbles = 0;
    double heldMb = 0;
};

Figures measure(int messages, int runs) {
    const QByteArray contacts =
        R"({"data":[{"id":7,"name":"مازن الشامي","role_label":"مدير الفندق","email":"m@h.test"}]})";
    const QByteArray body = generateMessages(messages);
    QElapsedTimer clock;
    clock.start();
    qint64 sentAt = 0;
    // Any request other than contacts gets the generated messages. Each such request overwrites
    // sentAt, so the painted time counts from the last messages reply sent before the slot fired.
    HttpServer server([&](const HttpRequest& r) {
        if (r.path.endsWith("/chat/contacts"))
            return HttpResponse::json(200, contacts);
        sentAt = clock.nsecsElapsed();
        return HttpResponse::json(200, body);
    });
    server.listen();
    // Must be set before the tab is built so its requests reach this server, which lives only as
    // long as this call.
    AppState::apiUrl = server.baseUrl() + QStringLiteral("/api");

    std::vector<double> painted, jumps, held;
    Figures f;
    for (int run = 0; run < runs; ++run) {
        const double before = heapMb();
        // Each run builds a fresh window and tab and destroys them at the end of the iteration, so
        // no run starts with a conversation already loaded.
        QWidget window;
        window.resize(1400, 900);
        auto* tab = new MessengerChatTab(&window);
        tab->resize(window.size());
        qint64 paintedAt = 0;
        // Connected before show() so the slot sees the first load. Flushing the pending
        // LayoutRequest events and calling repaint() does synchronously the work the next frame
        // would do.
        QObject::connect(tab, &MessengerChatTab::messagesLoaded, tab, [&] {
            // Lays out and paints the conversation now, as the next frame would.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            window.repaint();
            paintedAt = clock.nsecsElapsed();
        });
        QSignalSpy loaded(tab, &MessengerChatTab::messagesLoaded);
        window.show();
        loaded.wait(20000);
        // The interval is converted from ns to ms: 45,300,000 ns gives 45.3 ms.
        painted.push_back(double(paintedAt - sentAt) / 1e6);
        // Taken right after the load, while the window still holds the conversation; the baseline
        // was read before the window existed.
        held.push_back(heapMb() - before);

        auto* list = tab->findChild<Ui::VirtualList*>(QStringLiteral("messengerMessages"));
        QElapsedTimer jump;
        jump.start();
        // The jump figure covers both scrolls and both synchronous repaints.
        list->scrollToEnd();
        window.repaint();
        list->scrollToStart();
        window.repaint();
        jumps.push_back(double(jump.nsecsElapsed()) / 1e6);
        f.bubbles = list->boundCount();
        // The screenshot is saved only on the first run, and only when the variable names a file.
        if (const QString shot = qEnvironmentVariable("MESSENGER_BENCH_SNAPSHOT"); !shot.isEmpty() && run == 0)
            window.grab().save(shot);
    }
    f.paintedMs = median(painted);
    f.jumpMs = median(jumps);
    f.heldMb = median(held);
    return f;
}

} // namespace

int main(int argc, char** argv) {
    // Keeps the caller's platform plugin when one is set and otherwise uses offscreen. This must
    // happen before the application object is built.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    GuardedApplication app(argc, argv);
    platform::setServicesEntry(&tarvelo_platform_services); // linked in, not loaded from a file
    AppTheme::applyProcessTheme();
    Ui::installStyle();
    AppState::authToken = QStringLiteral("bench");
    AppState::currentUser = Json{{"role", "reception"}};

    // Loads 200 messages once and discards the result, so one-time set-up costs stay out of the
    // measured runs.
    measure(200, 1); // warm-up: fonts, styles, the first connection
    std::printf("messages  reply->painted(ms, median)  end and back(ms)  bubbles alive  held(MB)  peak RSS(MB)\n");
    Figures small, large;
    for (int messages : {500, 5000}) {
        const Figures f = measure(messages, 5);
        (messages == 500 ? small : large) = f;
        // VmHWM is the peak for the whole process, in KiB, shown here in MiB; the 5,000 row
        // therefore also includes everything the earlier runs used.
        std::printf("%8d  %26.1f  %16.1f  %13d  %8.1f  %12.1f\n", messages, f.paintedMs, f.jumpMs, f.bubbles, f.heldMb,
                    double(memoryKb("VmHWM:")) / 1024.0);
    }
    // qMax(0.1, ...) keeps the ratio finite when the small run holds almost nothing: 0.05 MB is
    // divided as 0.1.
    std::printf("growth 500 -> 5000 (10x messages): painted x%.1f, held memory x%.1f, bubbles %d -> %d\n",
                large.paintedMs / small.paintedMs, large.heldMb / qMax(0.1, small.heldMb), small.bubbles,
                large.bubbles);
    // Cost counts as linear when paint time grows at most tenfold and held memory stays within ten
    // times the small figure plus 1 MB. With 2 MB held at 500 messages, 5,000 messages may hold up
    // to 21 MB.
    const bool linear =
        large.paintedMs / small.paintedMs <= 10.0 && large.heldMb <= 10.0 * qMax(0.1, small.heldMb) + 1.0;
    std::printf("targets: 5000 messages painted <= 200 ms: %s; cost no faster than the message count: %s\n",
                large.paintedMs <= 200 ? "met" : "MISSED", linear ? "met" : "MISSED");
    return 0;
}
