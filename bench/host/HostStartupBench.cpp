// Start-up of the host against a bare Qt window: time from process start to the first painted frame
// (the login screen, for the host) and peak resident memory, both on a private Xvfb.
// Run inside dbus-run-session, as the tests do.
#include "XvfbDisplay.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int kRuns = 7;

struct Sample {
    double firstFrameMs = -1;
    long peakKb = -1;
};

long long monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

long peakResidentKb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

Sample runOnce(const QString& program, const QString& display) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("TARVELO_BENCH_FIRST_FRAME"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    process.setStandardErrorFile(QProcess::nullDevice());
    Sample sample;
    const long long started = monotonicNs();
    process.start(program, {});
    QByteArray output;
    const QDeadlineTimer deadline(20000);
    while (!output.contains('\n') && !deadline.hasExpired() && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(50);
        output += process.readAllStandardOutput();
    }
    const QByteArray line = output.left(output.indexOf('\n'));
    if (line.startsWith("first-frame-monotonic-ns ")) {
        sample.firstFrameMs = (line.mid(25).toLongLong() - started) / 1e6;
        // Let the frame settle so the peak includes what the first seconds on screen cost.
        process.waitForFinished(300);
        sample.peakKb = peakResidentKb(process.processId());
    }
    process.kill();
    process.waitForFinished(3000);
    return sample;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString dir = QCoreApplication::applicationDirPath();
    const QString host = QStringLiteral(TARVELO_BIN_DIR) + QStringLiteral("/tarvelo");
    const QString bare = dir + QStringLiteral("/bench_bare_window");
    if (qgetenv("DBUS_SESSION_BUS_ADDRESS").isEmpty()) {
        std::fprintf(stderr, "run this inside dbus-run-session\n");
        return 2;
    }
    XvfbDisplay display;
    if (!display.start(QStringLiteral("1920x1080x24"))) {
        std::fprintf(stderr, "Xvfb could not be started\n");
        return 2;
    }

    std::vector<double> hostMs, bareMs, hostKb, bareKb;
    runOnce(bare, display.displayName()); // warm the file cache for both
    runOnce(host, display.displayName());
    for (int i = 0; i < kRuns; ++i) {
        for (auto [program, ms, kb] : {std::tuple{host, &hostMs, &hostKb}, std::tuple{bare, &bareMs, &bareKb}}) {
            const Sample s = runOnce(program, display.displayName());
            if (s.firstFrameMs < 0) {
                std::fprintf(stderr, "%s printed no first frame\n", qPrintable(program));
                return 1;
            }
            ms->push_back(s.firstFrameMs);
            kb->push_back(static_cast<double>(s.peakKb));
        }
    }
    const double hMs = median(hostMs), bMs = median(bareMs), hKb = median(hostKb), bKb = median(bareKb);
    std::printf("median of %d runs on Xvfb %s          tarvelo   bare Qt window   ratio (target <= 1.5)\n", kRuns,
                qPrintable(display.displayName()));
    std::printf("start to first painted frame (ms)  %9.1f   %14.1f   %5.2f\n", hMs, bMs, hMs / bMs);
    std::printf("peak resident memory (MiB)         %9.1f   %14.1f   %5.2f\n", hKb / 1024, bKb / 1024, hKb / bKb);
    return 0;
}
