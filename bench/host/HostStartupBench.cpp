// Start-up of the host next to two yardsticks, all on one private Xvfb and run in turns: the card
// floor (a plain Qt window drawing the login card's texts and emoji with the application's fonts)
// and a bare Qt window. Figures: process start to the first painted frame, peak resident memory,
// and where the host's time goes, from the start-up marks it prints when the benchmark asks.
// Run inside dbus-run-session, as the tests do.
#include "XvfbDisplay.h"

#include "StartupMarks.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kDefaultRuns = 15; // TARVELO_BENCH_RUNS=N for another number
constexpr double kFrameGoal = 1.2;  // the host's first frame against the card floor's
constexpr double kMemoryGoal = 1.4; // the host's peak memory against the bare window's

struct Sample {
    double firstFrameMs = -1;
    long peakKb = -1;
    std::map<std::string, double> marksMs; // start-up mark -> ms from process start
    std::map<std::string, double> marksKb; // start-up mark -> peak resident KiB so far
};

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

// A program of the benchmark on the private display, printing its start-up marks.
void prepare(QProcess& process, XvfbDisplay& display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display.displayName());
    env.insert(QStringLiteral("TARVELO_BENCH_FIRST_FRAME"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    process.setStandardErrorFile(QProcess::nullDevice());
}

// What the program printed up to its first-frame line (or the time limit, or its end).
QByteArray untilFirstFrame(QProcess& process, int limitMs, int pollMs) {
    QByteArray output;
    const QDeadlineTimer deadline(limitMs);
    while (!output.contains("first-frame-monotonic-ns ") && !deadline.hasExpired() &&
           process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(pollMs);
        output += process.readAllStandardOutput();
    }
    return output;
}

Sample runOnce(const QString& program, XvfbDisplay& display, const QString& shot = QString()) {
    QProcess process;
    prepare(process, display);
    Sample sample;
    const long long started = StartupMarks::monotonicNs();
    process.start(program, {});
    const QByteArray output = untilFirstFrame(process, 20000, 50);
    for (const QByteArray& line : output.split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 4 && words[0] == "startup-mark") {
            sample.marksMs[words[1].toStdString()] = (words[2].toLongLong() - started) / 1e6;
            sample.marksKb[words[1].toStdString()] = words[3].toDouble();
        }
        else if (words.size() == 2 && words[0] == "first-frame-monotonic-ns")
            sample.firstFrameMs = (words[1].toLongLong() - started) / 1e6;
    }
    if (sample.firstFrameMs >= 0 && !shot.isEmpty())
        display.grab(QRect(10, 10, 1280, 720)).save(shot); // the first frame as it is on screen
    if (sample.firstFrameMs >= 0) {
        // Let the frame settle so the peak includes what the first moments on screen cost.
        process.waitForFinished(300);
        sample.peakKb = peakResidentKb(process.processId());
    }
    process.kill();
    process.waitForFinished(3000);
    return sample;
}

// Instructions from the start to the first frame, counted by callgrind (the programs write their
// counts out at the first-frame line): the same on every run, where the times vary with the
// machine. -1 when valgrind is missing or the program printed no first frame.
double instructionsToFirstFrame(const QString& program, XvfbDisplay& display) {
    const QString valgrind = QStandardPaths::findExecutable(QStringLiteral("valgrind"));
    if (valgrind.isEmpty())
        return -1;
    QTemporaryDir dir;
    QProcess process;
    prepare(process, display);
    const QString out = dir.filePath(QStringLiteral("callgrind.out"));
    process.start(valgrind, {QStringLiteral("--tool=callgrind"), QStringLiteral("--callgrind-out-file=") + out,
                             QStringLiteral("--dump-instr=no"), program});
    const QByteArray output = untilFirstFrame(process, 180000, 100);
    double total = -1;
    const QDeadlineTimer written(20000);
    while (total < 0 && output.contains("first-frame-monotonic-ns ") && !written.hasExpired()) {
        QFile dump(out + QStringLiteral(".1"));
        if (dump.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : dump.readAll().split('\n'))
                if (line.startsWith("summary:") || line.startsWith("totals:"))
                    total = line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toDouble();
        }
        if (total < 0)
            QThread::msleep(100);
    }
    process.kill();
    process.waitForFinished(5000);
    return total;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

const char* verdict(bool met) {
    return met ? "met" : "MISSED";
}

// The host's phases, each from the previous mark (or the process start) to its own.
struct Phase {
    const char* mark;
    const char* what;
};
const Phase kPhases[] = {
    {"main", "process start to main: loading the host and Qt"},
    {"application", "Qt application, display connection"},
    {"native-window", "main window (native, hidden)"},
    {"module-loaded", "module load (data/app.so)"},
    {"process-state", "process state: hooks, screens, server address"},
    {"theme-fonts", "theme and fonts: locale, substitutions, palette"},
    {"style-sheet", "the application style sheet"},
    {"login-built", "building the login screen"},
    {"polish", "style sheets applied to each widget"},
    {"layout", "layout"},
    {"offscreen-frame", "the view's frame drawn before showing"},
    {"show", "to the window shown"},
    {"paint", "mapped to painted"},
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString dir = QCoreApplication::applicationDirPath();
    const QString host = QStringLiteral(TARVELO_BIN_DIR) + QStringLiteral("/tarvelo");
    const QString floor = dir + QStringLiteral("/bench_card_floor");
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

    struct Program {
        QString path;
        std::vector<double> ms, kb;
        std::map<std::string, std::vector<double>> phases, phaseKb;
    };
    std::vector<Program> programs = {{host, {}, {}, {}, {}}, {floor, {}, {}, {}, {}}, {bare, {}, {}, {}, {}}};
    // TARVELO_BENCH_SHOT=file.png: the host's first frame, grabbed as soon as it is done.
    const QString shot = qEnvironmentVariable("TARVELO_BENCH_SHOT");
    for (const Program& p : programs)
        runOnce(p.path, display, p.path == host ? shot : QString()); // also warms the file cache for each
    const int runs = qEnvironmentVariableIsSet("TARVELO_BENCH_RUNS")
                         ? std::max(1, qEnvironmentVariableIntValue("TARVELO_BENCH_RUNS"))
                         : kDefaultRuns;
    // A remembered login makes the host read the keyring at start: a different start from the one
    // the goals speak of.
    if (QFile::exists(QFileInfo(host).absolutePath() + QStringLiteral("/auth_credentials.json")))
        std::printf("note: a remembered login (auth_credentials.json) sits beside the host: its start reads "
                    "the keyring\n\n");
    std::vector<double> roundRatios;
    for (int i = 0; i < runs; ++i) {
        for (Program& p : programs) {
            const Sample s = runOnce(p.path, display);
            if (s.firstFrameMs < 0) {
                std::fprintf(stderr, "%s printed no first frame\n", qPrintable(p.path));
                return 1;
            }
            p.ms.push_back(s.firstFrameMs);
            p.kb.push_back(static_cast<double>(s.peakKb));
            double previous = 0, previousKb = 0;
            for (const Phase& phase : kPhases) {
                const auto it = s.marksMs.find(phase.mark);
                if (it == s.marksMs.end())
                    continue;
                p.phases[phase.mark].push_back(it->second - previous);
                previous = it->second;
                const double kb = s.marksKb.at(phase.mark);
                p.phaseKb[phase.mark].push_back(kb - previousKb);
                previousKb = kb;
            }
            if (!s.marksKb.empty())
                p.phaseKb["frame-done"].push_back(s.peakKb - previousKb);
            if (!s.marksMs.empty())
                p.phases["frame-done"].push_back(s.firstFrameMs - previous);
        }
        // The host against the floor of the same round: slow spells of the machine touch both.
        roundRatios.push_back(programs[0].ms.back() / programs[1].ms.back());
    }
    const double hMs = median(programs[0].ms), fMs = median(programs[1].ms), bMs = median(programs[2].ms);
    const double hKb = median(programs[0].kb), fKb = median(programs[1].kb), bKb = median(programs[2].kb);
    std::printf("medians of %d runs in turns on Xvfb %s\n\n", runs, qPrintable(display.displayName()));
    std::printf("                                  tarvelo   card floor   bare window\n");
    std::printf("start to first painted frame (ms) %7.1f   %10.1f   %11.1f\n", hMs, fMs, bMs);
    std::printf("peak resident memory (MiB)        %7.1f   %10.1f   %11.1f\n\n", hKb / 1024, fKb / 1024, bKb / 1024);
    std::printf("first frame, tarvelo / card floor   %5.2f   goal <= %.2f   %s\n", hMs / fMs, kFrameGoal,
                verdict(hMs / fMs <= kFrameGoal));
    const double roundRatio = median(roundRatios);
    std::sort(roundRatios.begin(), roundRatios.end());
    std::printf("  the same, median of each round's   %5.2f   (rounds from %.2f to %.2f)\n", roundRatio,
                roundRatios.front(), roundRatios.back());
    std::printf("peak memory, tarvelo / bare window  %5.2f   goal <= %.2f   %s\n\n", hKb / bKb, kMemoryGoal,
                verdict(hKb / bKb <= kMemoryGoal));
    // TARVELO_BENCH_INSTRUCTIONS=0 leaves the callgrind count out (about a minute).
    if (qEnvironmentVariable("TARVELO_BENCH_INSTRUCTIONS") != QLatin1String("0")) {
        const double hI = instructionsToFirstFrame(host, display);
        const double fI = instructionsToFirstFrame(floor, display);
        if (hI > 0 && fI > 0)
            std::printf("instructions to the first frame (callgrind, millions): tarvelo %.1f, card floor %.1f: "
                        "%.2f\n\n",
                        hI / 1e6, fI / 1e6, hI / fI);
        else
            std::printf("instructions to the first frame: not counted (no valgrind, or no first frame)\n\n");
    }
    std::printf("where the time goes (ms, median of each phase) and the peak memory it adds (MiB)\n");
    std::printf("  tarvelo  floor   bare   tarvelo MiB\n");
    double sum = 0;
    for (const Phase& phase : kPhases) {
        const double ms = median(programs[0].phases[phase.mark]);
        sum += ms;
        std::printf("  %7.1f", ms);
        // The yardsticks mark only the first two phases; the rest of theirs is in "the rest".
        for (size_t k = 1; k < programs.size(); ++k) {
            const auto it = programs[k].phases.find(phase.mark);
            if (it != programs[k].phases.end())
                std::printf("  %5.1f", median(it->second));
            else
                std::printf("       ");
        }
        std::printf("  %11.2f  %s\n", median(programs[0].phaseKb[phase.mark]) / 1024, phase.what);
    }
    const double done = median(programs[0].phases["frame-done"]);
    std::printf("  %7.1f  %5.1f  %5.1f  %11.2f  painted to the frame done, and settling (the yardsticks: "
                "all the rest)\n",
                done, median(programs[1].phases["frame-done"]), median(programs[2].phases["frame-done"]),
                median(programs[0].phaseKb["frame-done"]) / 1024);
    std::printf("  %7.1f                sum of tarvelo's phase medians\n", sum + done);
    return 0;
}
