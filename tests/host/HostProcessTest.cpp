// The built host as a process on a private X server: failure exits, the window it maps, its theme
// property following the desktop portal, its DPI scaling, the exit code on close or on a
// termination signal, no child left behind, and the installed tree (cmake --install) with its
// desktop entry and icon.
#include "FakePortal.h"
#include "TestTime.h"
#include "XvfbDisplay.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>

namespace {

const QByteArray kFailure = "Failed to create view controller.\n";

QString binDir() {
    return QString::fromLocal8Bit(qgetenv("TARVELO_BIN_DIR"));
}

// Waits with the event loop running: the host asks our fake portal while it starts. The limit
// only guards against a hang, scaled for slow builds.
bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    return QTest::qWaitFor(done, scaledMs(timeoutMs));
}

// Not one colour all over: something has been drawn.
bool showsSomething(const QImage& shot) {
    for (int y = 0; y < shot.height(); y += 8)
        for (int x = 0; x < shot.width(); x += 8)
            if (shot.pixel(x, y) != shot.pixel(0, 0))
                return true;
    return false;
}

// ICCCM's win_gravity of the window's WM_NORMAL_HINTS, or -1 when the hints do not give one.
constexpr int kNorthWestGravity = 1; // the position is that of the frame's top-left corner
int windowGravity(XvfbDisplay& display, uint32_t window) {
    const QByteArray hints = display.textProperty(window, "WM_NORMAL_HINTS").value_or(QByteArray());
    if (hints.size() < 18 * 4)
        return -1;
    const auto* fields = reinterpret_cast<const quint32*>(hints.constData());
    constexpr quint32 kGravityGiven = 1u << 9;
    return fields[0] & kGravityGiven ? int(fields[17]) : -1;
}

class HostProcessTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        display = new XvfbDisplay;
        if (!display->start()) {
            delete display;
            display = nullptr;
        }
        portal = new FakePortal;
        if (!portal->registerOnSessionBus()) {
            delete portal;
            portal = nullptr;
        }
    }

    static void TearDownTestSuite() {
        delete portal;
        portal = nullptr;
        delete display;
        display = nullptr;
    }

    void SetUp() override {
        if (!display)
            GTEST_SKIP() << "Xvfb could not be started";
        if (!portal)
            GTEST_SKIP() << "no session bus (run under dbus-run-session)";
        ASSERT_FALSE(binDir().isEmpty());
        display->takeMappedWindows();
    }

    void TearDown() override {
        if (host.state() != QProcess::NotRunning) {
            host.kill();
            host.waitForFinished(3000);
        }
        if (display)
            display->setResources({});
        if (portal)
            portal->setKnowsColorScheme(true);
    }

    void startHost(const QString& program, XvfbDisplay* on = nullptr) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), (on ? on : display)->displayName());
        env.remove(QStringLiteral("QT_SCALE_FACTOR"));
        env.remove(QStringLiteral("GTK_THEME"));
        for (const QString& name : extraEnv.keys())
            env.insert(name, extraEnv.value(name));
        host.setProcessEnvironment(env);
        host.start(program, {QStringLiteral("an-argument")});
        ASSERT_TRUE(host.waitForStarted(scaledMs(5000)));
    }

    bool waitForExit(int timeoutMs) {
        return waitUntil([this] { return host.state() == QProcess::NotRunning; }, timeoutMs);
    }

    uint32_t waitForWindow() {
        std::optional<uint32_t> window;
        waitUntil([&] { return (window = display->findViewableWindow("tarvelo")).has_value(); }, 15000);
        return window.value_or(0);
    }

    // Closes the window as a window manager would and expects a clean exit.
    void closeAndExpectZero(uint32_t window, XvfbDisplay* on = nullptr) {
        (on ? on : display)->sendDeleteWindow(window);
        ASSERT_TRUE(waitForExit(10000)) << "the host did not end after its window was closed";
        EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(host.exitCode(), 0);
        EXPECT_FALSE(host.readAllStandardError().contains(kFailure));
    }

    static inline XvfbDisplay* display = nullptr;
    static inline FakePortal* portal = nullptr;
    QProcessEnvironment extraEnv; // added to the host's environment
    QProcess host;
};

} // namespace

TEST_F(HostProcessTest, MissingDataEndsWithOneBeforeAnyWindowIsShown) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::function<void(const fs::path& data)> breakData;
    } cases[] = {
        {"app.so missing", [](const fs::path& data) { fs::remove(data / "app.so"); }},
        {"icudtl.dat missing", [](const fs::path& data) { fs::remove(data / "icudtl.dat"); }},
        {"assets missing", [](const fs::path& data) { fs::remove_all(data / "assets"); }},
        {"data folder missing", [](const fs::path& data) { fs::remove_all(data); }},
        {"app.so not a library",
         [](const fs::path& data) {
             fs::remove(data / "app.so");
             fs::copy_file(data / "icudtl.dat", data / "app.so");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir copy;
        ASSERT_TRUE(copy.isValid());
        const fs::path bin = fs::path(copy.path().toStdString()) / "bin";
        fs::copy(binDir().toStdString(), bin, fs::copy_options::recursive);
        c.breakData(bin / "data");

        display->takeMappedWindows();
        startHost(QString::fromStdString((bin / "tarvelo").string()));
        ASSERT_TRUE(waitForExit(10000));
        EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(host.exitCode(), 1);
        EXPECT_EQ(host.readAllStandardError(), kFailure);
        EXPECT_TRUE(display->takeMappedWindows().empty()) << "a window was mapped";
    }
}

TEST_F(HostProcessTest, WindowTitleGeometryThemeFollowsThePortalAndCloseEndsWithZero) {
    portal->setColorScheme(1);
    startHost(binDir() + QStringLiteral("/tarvelo"));
    const uint32_t window = waitForWindow();
    ASSERT_NE(window, 0u) << host.readAllStandardError().toStdString();

    EXPECT_EQ(display->textProperty(window, "WM_NAME"), QByteArray("tarvelo"));
    EXPECT_EQ(display->textProperty(window, "_NET_WM_NAME"), QByteArray("tarvelo"));
    EXPECT_EQ(display->geometry(window), QRect(10, 10, 1280, 720));
    // With no window manager the frame is the window itself; the hints say that the position is the
    // frame's, so that a window manager keeps the title bar at the origin, on the screen.
    EXPECT_EQ(windowGravity(*display, window), kNorthWestGravity);
    // The preference is read once the window is up, so the first frame does not wait for it.
    EXPECT_TRUE(waitUntil([&] { return display->textProperty(window, "_GTK_THEME_VARIANT") == "dark"; }, 5000));
    // Read from the desktop portal, which the host asked.
    EXPECT_GE(portal->reads(), 1);

    portal->setColorScheme(2);
    EXPECT_TRUE(waitUntil([&] { return display->textProperty(window, "_GTK_THEME_VARIANT") == "light"; }, 5000));

    // One picture of the window for people to look at; it must not be blank.
    QImage shot;
    EXPECT_TRUE(waitUntil([&] { return showsSomething(shot = display->grab(display->geometry(window))); }, 10000))
        << "the window shows nothing";
    ASSERT_FALSE(shot.isNull());
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("host-window.png"));
    shot.save(path);
    std::cout << "screenshot: " << path.toStdString() << std::endl;

    closeAndExpectZero(window);
}

TEST_F(HostProcessTest, ScaledOnceForTheScreenDpiAndNoPreferenceSetsNoVariant) {
    display->setResources("Xft.dpi:\t144\n");
    portal->setColorScheme(0);
    startHost(binDir() + QStringLiteral("/tarvelo"));
    const uint32_t window = waitForWindow();
    ASSERT_NE(window, 0u) << host.readAllStandardError().toStdString();

    display->watchProperties(window);
    // 1.5 times the logical (10, 10) and 1280 by 720; scaled twice it would be 2880 wide.
    EXPECT_EQ(display->geometry(window), QRect(15, 15, 1920, 1080));
    ASSERT_TRUE(waitUntil([&] { return portal->reads() >= 1; }, 5000));
    EXPECT_EQ(display->textProperty(window, "_GTK_THEME_VARIANT"), std::nullopt);
    // The host takes the portal's messages in their order: once a later change has shown, the
    // answer "no preference" has been taken, and it changed nothing.
    portal->setColorScheme(2);
    EXPECT_TRUE(waitUntil([&] { return display->textProperty(window, "_GTK_THEME_VARIANT") == "light"; }, 5000));
    EXPECT_EQ(display->propertyChanges(window, "_GTK_THEME_VARIANT"), 1) << "no preference set a variant";

    closeAndExpectZero(window);
}

TEST_F(HostProcessTest, UnderAWindowManagerTheFrameStandsAtTheOriginWithItsTitleBarOnScreen) {
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (openbox.isEmpty())
        GTEST_SKIP() << "openbox is not installed";
    // A display of its own: the other tests see the window with no window manager.
    XvfbDisplay managed;
    ASSERT_TRUE(managed.start(QStringLiteral("1600x900x24")));
    QProcess manager;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), managed.displayName());
    manager.setProcessEnvironment(env);
    manager.setStandardOutputFile(QProcess::nullDevice());
    manager.setStandardErrorFile(QProcess::nullDevice());
    manager.start(openbox, {QStringLiteral("--sm-disable")});
    struct Stop {
        QProcess& process;
        ~Stop() {
            process.terminate();
            if (!process.waitForFinished(3000))
                process.kill();
            process.waitForFinished(3000);
        }
    } stop{manager};
    ASSERT_TRUE(waitUntil([&] { return managed.hasWindowManager(); }, 10000)) << "openbox did not start";

    startHost(binDir() + QStringLiteral("/tarvelo"), &managed);
    std::optional<uint32_t> window;
    waitUntil([&] { return (window = managed.findClientWindow("tarvelo")).has_value(); }, 15000);
    ASSERT_TRUE(window) << host.readAllStandardError().toStdString();

    // The frame's corner at the origin, the title bar between it and the client area.
    QRect frame;
    waitUntil([&] { return (frame = managed.frameGeometry(*window)).topLeft() == QPoint(10, 10); }, 5000);
    const QRect client = managed.geometry(*window);
    EXPECT_EQ(frame.topLeft(), QPoint(10, 10));
    EXPECT_EQ(client.size(), QSize(1280, 720));
    EXPECT_GT(client.top(), frame.top() + 10) << "no title bar above the client area";
    EXPECT_TRUE(frame.contains(client));

    // The whole screen, title bar included, for people to look at, once the view is on it.
    EXPECT_TRUE(waitUntil(
        [&] {
            const QImage middle = managed.grab(QRect(client.center(), QSize(1, 1)));
            return !middle.isNull() && middle.pixel(0, 0) != qRgb(0, 0, 0);
        },
        10000))
        << "nothing drawn in the client area";
    const QImage shot = managed.grab(QRect(0, 0, 1600, 900));
    ASSERT_FALSE(shot.isNull());
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("host-window-managed.png"));
    shot.save(path);
    std::cout << "screenshot: " << path.toStdString() << std::endl;

    closeAndExpectZero(*window, &managed);
}

namespace {

QByteArray readProcFile(qint64 pid, const char* name) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Running processes (zombies aside) whose parent is `parent` (when above 0) or whose environment
// holds `marker` ("NAME=value"); `parent` itself is not one of them.
std::vector<qint64> processesOf(qint64 parent, const QByteArray& marker) {
    std::vector<qint64> found;
    if (marker.isEmpty())
        return found; // every environment would match
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = name.toLongLong(&number);
        if (!number || pid == parent)
            continue;
        const QByteArray stat = readProcFile(pid, "stat");
        const qsizetype end = stat.lastIndexOf(')'); // the command's name may hold spaces
        if (end < 0)
            continue;
        const QList<QByteArray> fields = stat.mid(end + 2).split(' '); // state, parent, ...
        if (fields.size() < 2 || fields[0] == "Z")
            continue;
        if ((parent > 0 && fields[1].toLongLong() == parent) ||
            readProcFile(pid, "environ").split('\0').contains(marker))
            found.push_back(pid);
    }
    return found;
}

// The host on a desktop whose portal lacks the colour scheme: it asks GSettings (a stand-in on
// PATH that answers "prefer-dark" and whose monitor waits for ever) and keeps the monitor
// running. Everything the host starts carries the marker in its environment.
class HostChildrenTest : public HostProcessTest {
protected:
    void SetUp() override {
        HostProcessTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(bin.isValid());
        log = bin.filePath(QStringLiteral("gsettings.log"));
        QFile script(bin.filePath(QStringLiteral("gsettings")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "echo \"$$ $1\" >> '" +
                     log.toUtf8() +
                     "'\n"
                     "case \"$1\" in\n"
                     "get) echo \"'prefer-dark'\" ;;\n"
                     "monitor) exec sleep 600 ;;\n"
                     "esac\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        marker = QStringLiteral("TARVELO_TEST_CHILD_OF=%1").arg(QCoreApplication::applicationPid()).toUtf8();
        extraEnv.insert(QStringLiteral("PATH"), bin.path() + QLatin1Char(':') + qEnvironmentVariable("PATH"));
        extraEnv.insert(QString::fromUtf8(marker.split('=')[0]), QString::fromUtf8(marker.split('=')[1]));
        portal->setKnowsColorScheme(false);
    }

    void TearDown() override {
        HostProcessTest::TearDown();
        for (qint64 pid : processesOf(0, marker))
            ::kill(pid_t(pid), SIGKILL);
    }

    // Starts the host and waits for its window and its running monitor; the monitor's process id.
    qint64 startWithMonitor() {
        QFile::remove(log);
        startHost(binDir() + QStringLiteral("/tarvelo"));
        const uint32_t window = waitForWindow();
        EXPECT_NE(window, 0u) << host.readAllStandardError().toStdString();
        // The answer came from GSettings: the window follows it.
        EXPECT_TRUE(waitUntil([&] { return display->textProperty(window, "_GTK_THEME_VARIANT") == "dark"; }, 5000));
        qint64 monitor = 0;
        waitUntil(
            [&] {
                QFile file(log);
                if (file.open(QIODevice::ReadOnly))
                    for (const QByteArray& line : file.readAll().split('\n'))
                        if (line.endsWith(" monitor"))
                            monitor = line.split(' ')[0].toLongLong();
                return monitor > 0 && readProcFile(monitor, "cmdline").startsWith("sleep");
            },
            5000);
        const std::vector<qint64> children = processesOf(host.processId(), marker);
        EXPECT_NE(std::find(children.begin(), children.end(), monitor), children.end())
            << "the monitor is not running as the host's child";
        return monitor;
    }

    // Nothing the host started is left running once it has ended.
    void expectNoChildLeft() {
        if (waitUntil([&] { return processesOf(0, marker).empty(); }, 5000))
            return;
        for (qint64 pid : processesOf(0, marker)) {
            ADD_FAILURE() << "left running: " << pid << " "
                          << readProcFile(pid, "cmdline").replace('\0', ' ').toStdString();
            ::kill(pid_t(pid), SIGKILL);
        }
    }

    QTemporaryDir bin;
    QString log;
    QByteArray marker;
};

} // namespace

TEST_F(HostChildrenTest, TerminationSignalsEndLikeACloseWithNoChildLeft) {
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signalNumber));
        ASSERT_GT(startWithMonitor(), 0) << "no monitor";
        ASSERT_EQ(::kill(pid_t(host.processId()), signalNumber), 0);
        ASSERT_TRUE(waitForExit(10000)) << "the host did not end";
        EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(host.exitCode(), 0);
        EXPECT_FALSE(host.readAllStandardError().contains(kFailure));
        expectNoChildLeft();
    }
}

TEST_F(HostChildrenTest, AKilledHostLeavesNoMonitorBehind) {
    ASSERT_GT(startWithMonitor(), 0) << "no monitor";
    host.kill(); // SIGKILL: the host runs no code of its own any more
    ASSERT_TRUE(waitForExit(10000));
    EXPECT_EQ(host.exitStatus(), QProcess::CrashExit);
    expectNoChildLeft();
}

namespace {

// The text of a desktop entry key ("Exec", ...), or an empty text.
QString desktopEntryValue(const QString& path, const QString& key) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(key.toUtf8() + '='))
            return QString::fromUtf8(line.mid(key.size() + 1)).trimmed();
    return {};
}

} // namespace

TEST_F(HostProcessTest, InstalledTreeStartsThroughItsLinkInBinAndCarriesTheIcon) {
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    QProcess install;
    install.start(qEnvironmentVariable("TARVELO_CMAKE"),
                  {QStringLiteral("--install"), qEnvironmentVariable("TARVELO_BUILD_DIR"), QStringLiteral("--prefix"),
                   prefix.path()});
    ASSERT_TRUE(install.waitForFinished(scaledMs(60000)));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    const QDir root(prefix.path());
    const QFileInfo link(root.filePath(QStringLiteral("bin/tarvelo")));
    EXPECT_TRUE(link.isSymLink());
    EXPECT_EQ(link.canonicalFilePath(),
              QFileInfo(root.filePath(QStringLiteral("lib/tarvelo/tarvelo"))).canonicalFilePath());
    for (const char* file : {"lib/tarvelo/data/app.so", "lib/tarvelo/data/icudtl.dat", "lib/tarvelo/data/assets",
                             "share/icons/hicolor/scalable/apps/tarvelo.svg"})
        EXPECT_TRUE(QFileInfo::exists(root.filePath(QString::fromUtf8(file)))) << file;
    // The entry starts the program in bin/ and names the installed icon and the window's class.
    const QString entry = root.filePath(QStringLiteral("share/applications/tarvelo.desktop"));
    EXPECT_EQ(desktopEntryValue(entry, QStringLiteral("Exec")), QStringLiteral("tarvelo"));
    EXPECT_EQ(desktopEntryValue(entry, QStringLiteral("Icon")), QStringLiteral("tarvelo"));
    EXPECT_EQ(desktopEntryValue(entry, QStringLiteral("StartupWMClass")), QStringLiteral("tarvelo"));

    // Started through the link, the host finds its data folder and shows the window with the icon.
    startHost(link.filePath());
    const uint32_t window = waitForWindow();
    ASSERT_NE(window, 0u) << host.readAllStandardError().toStdString();
    EXPECT_EQ(display->textProperty(window, "WM_CLASS"), QByteArray("tarvelo\0tarvelo\0", 16));
    // The icon is set once the first frame is on screen.
    QByteArray icon;
    waitUntil(
        [&] {
            icon = display->textProperty(window, "_NET_WM_ICON").value_or(QByteArray());
            return icon.size() >= 8;
        },
        15000);
    ASSERT_GE(icon.size(), 8) << "the window has no icon";
    const auto* cardinals = reinterpret_cast<const quint32*>(icon.constData());
    const quint32 width = cardinals[0], height = cardinals[1];
    ASSERT_GT(width, 0u);
    ASSERT_GE(quint64(icon.size()), (2 + quint64(width) * height) * 4);
    int opaque = 0;
    for (quint32 i = 0; i < width * height; ++i)
        opaque += (cardinals[2 + i] >> 24) == 0xff;
    EXPECT_GT(opaque, int(width * height / 2)) << "the icon is mostly transparent";

    closeAndExpectZero(window);
}
