// Prints, for generated replies of 500 and 5,000 guests, the time from the reply leaving the local
// server to the guest cards painted and the process's peak memory, next to the room rack's figure
// for 2,000 rooms measured in the same run.
#include "platform/PlatformServices.h"
#include "BenchSupport.h"

#include "core/AppState.h"
#include "core/Guard.h"
#include "reception/GuestsTab.h"
#include "reception/RoomRackTab.h"

#include <cstdio>
#include <vector>

namespace {

// The reply is a single page: current_page 1, every guest in data.data, and total equal to count.
// Fields vary with i: father_name is null when i % 3 == 0, email is null on even i, id_type cycles
// through four kinds, and bookings_count is i % 9.
QByteArray generateGuests(int count) {
    static const char* names[] = {"محمد الأحمد", "Lina Haddad", "أحمد الحسن", "سارة العلي", "Omar Khatib"};
    static const char* types[] = {"national_id", "passport", "residence", "driver_license"};
    QByteArray out = "{\"status\":\"success\",\"data\":{\"current_page\":1,\"data\":[";
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ',';
        // id_number and national_id share one value, 5000000000 + i.
        out += QStringLiteral("{\"id\":%1,\"name\":\"%2 %1\",\"father_name\":%3,\"nationality\":\"سوري\","
                              "\"phone\":\"+9639%4\",\"email\":%5,\"id_type\":\"%6\",\"id_number\":\"%7\","
                              "\"national_id\":\"%7\",\"birth_date\":\"1980-01-01\",\"address\":\"دمشق - المزة\","
                              "\"notes\":null,\"bookings_count\":%8,\"created_at\":\"2024-05-01 10:00:00\"}")
                   .arg(i + 1)
                   .arg(QString::fromUtf8(names[i % 5]))
                   .arg(i % 3 ? QStringLiteral("\"عبد الله\"") : QStringLiteral("null"))
                   .arg(10000000 + i)
                   .arg(i % 2 ? QStringLiteral("\"guest%1@mail.test\"").arg(i) : QStringLiteral("null"))
                   .arg(QLatin1String(types[i % 4]))
                   .arg(5000000000LL + i)
                   .arg(i % 9)
                   .toUtf8();
    }
    out += QStringLiteral("],\"total\":%1}}").arg(count).toUtf8();
    return out;
}

// One server answers every run with the same body. Each run builds a new 1400 by 900 window with
// the screen filling it, so every run loads from scratch. The window owns the screen and deletes
// it at the end of the iteration.
template <class Screen, class Signal> double medianPainted(const QByteArray& body, Signal loaded, int runs) {
    Bench::ReplyServer server(body);
    std::vector<double> painted;
    for (int run = 0; run < runs; ++run) {
        QWidget window;
        window.resize(1400, 900);
        auto* screen = new Screen(&window);
        screen->resize(window.size());
        painted.push_back(server.replyToPainted(window, screen, loaded));
        // Only the first run is saved, and only when the variable holds a path.
        if (const QString shot = qEnvironmentVariable("GUESTS_BENCH_SNAPSHOT"); !shot.isEmpty() && run == 0)
            window.grab().save(shot);
    }
    return Bench::median(painted);
}

// VmHWM is the process's resident high-water mark in kB, so it only rises. Each printed figure is
// therefore the peak so far, counting every earlier screen.
double peakMb() {
    return double(Bench::memoryKb("VmHWM:")) / 1024.0;
}

} // namespace

int main(int argc, char** argv) {
    Bench::useOffscreenUnlessSet();
    GuardedApplication app(argc, argv);
    platform::setServicesEntry(&tarvelo_platform_services); // linked in, not loaded from a file
    Bench::signInAsReception();
    constexpr int runs = 5;

    // Warm-up: fonts, styles, the first connection.
    medianPainted<GuestsTab>(generateGuests(50), &GuestsTab::guestsLoaded, 1);
    medianPainted<RoomRackTab>(Bench::generateRooms(50), &RoomRackTab::roomsLoaded, 1);

    std::printf("screen              records  reply->painted(ms, median of %d)  peak RSS(MB)\n", runs);
    // The rack is measured first, so its peak excludes the guest screens, while both guest rows
    // include the rack's peak.
    const double rack = medianPainted<RoomRackTab>(Bench::generateRooms(2000), &RoomRackTab::roomsLoaded, runs);
    std::printf("room rack           %7d  %31.1f  %12.1f\n", 2000, rack, peakMb());
    const double small = medianPainted<GuestsTab>(generateGuests(500), &GuestsTab::guestsLoaded, runs);
    std::printf("guest registry      %7d  %31.1f  %12.1f\n", 500, small, peakMb());
    const double large = medianPainted<GuestsTab>(generateGuests(5000), &GuestsTab::guestsLoaded, runs);
    std::printf("guest registry      %7d  %31.1f  %12.1f\n", 5000, large, peakMb());
    // Ten times the guests with a ratio of at most x10 means growth no worse than linear; for
    // example, 12 ms and 90 ms give x7.5, which is met.
    const double growth = large / small;
    std::printf("growth 500 -> 5000 guests (10x): painted x%.1f\n", growth);
    std::printf("targets: 5000 guests painted <= 150 ms: %s; growth no faster than the guest count (<= x10): %s\n",
                large <= 150 ? "met" : "MISSED", growth <= 10 ? "met" : "MISSED");
    return 0;
}
