// The host's pieces in-process: argument decoding, the desktop preference sources, and the main
// window's life (hidden creation, themed before it is shown, shown after the first frame, close).
#include "CommandLine.h"
#include "HostIcon.h"
#include "HostWindow.h"
#include "LinuxSystemTheme.h"
#include "QuitSignals.h"
#include "SystemTheme.h"
#include "ViewController.h"
#include "Wait.h"

#include <QAccessible>
#include <QDBusVariant>
#include <QEventLoop>
#include <QFile>
#include <QImageReader>
#include <QPaintEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>

using Scheme = SystemTheme::Scheme;

TEST(CommandLine, StrictUtf8) {
    // kMaxUtf16Units ASCII characters take one UTF-16 unit each, so this string sits exactly at
    // the cap. overCap adds two more, and the case "over the cap is cut" expects those two to be
    // dropped rather than the whole argument rejected.
    const std::string maxBmp(CommandLine::kMaxUtf16Units, 'a');
    // Built before the table: GCC 12 misreads the bounds of a concatenation inside the initialiser.
    std::string overCap = maxBmp;
    overCap += "bc";
    // There are kMaxUtf16Units - 1 units of 'a', then the sequence named by the case "pair split
    // by the cap". The expected empty result shows that a character straddling the cap rejects the
    // argument instead of being cut in half.
    std::string splitPair(CommandLine::kMaxUtf16Units - 1, 'a');
    splitPair += "\xF0\x9F\x8F\xA8";
    struct Case {
        const char* name;
        std::string input;
        std::string expected;
    } cases[] = {
        {"ascii", "--flag", "--flag"},
        {"arabic", "فندق", "فندق"},
        {"emoji", "\xF0\x9F\x8F\xA8", "\xF0\x9F\x8F\xA8"},
        {"empty", "", ""},
        {"lone continuation", "a\x80z", ""},
        {"latin-1 byte", "caf\xE9", ""},
        {"overlong slash", "\xC0\xAF", ""},
        {"overlong three bytes", "\xE0\x80\xAF", ""},
        {"encoded surrogate", "\xED\xA0\x80", ""},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", ""},
        {"truncated sequence", "ok\xE2\x82", ""},
        {"exactly at the cap", maxBmp, maxBmp},
        {"over the cap is cut", overCap, maxBmp},
        {"pair split by the cap", splitPair, ""},
    };
    // Every malformed case expects the empty string, so a bad byte anywhere discards the whole
    // argument rather than just the bad part.
    for (const auto& c : cases)
        EXPECT_EQ(CommandLine::toStrictUtf8(c.input), c.expected) << c.name;
}

TEST(CommandLine, InvalidArgumentKeepsItsPlace) {
    // The entry at index 0 is not in the expected output, so the first argv entry is skipped. The
    // invalid "bad\xFF" stays in its slot as an empty string, and the genuinely empty argument
    // stays empty, keeping the count at 4.
    const char* argv[] = {"/opt/tarvelo/tarvelo", "first", "bad\xFF", "", "آخر", nullptr};
    const std::vector<std::string> expected = {"first", "", "", "آخر"};
    EXPECT_EQ(CommandLine::CollectCommandLineArguments(5, argv), expected);
    // With argc 1 only the first entry exists, so nothing is collected. With argc 0 the null argv
    // must be tolerated without being read.
    EXPECT_TRUE(CommandLine::CollectCommandLineArguments(1, argv).empty());
    EXPECT_TRUE(CommandLine::CollectCommandLineArguments(0, nullptr).empty());
}

// The window's painted icon is the desktop entry's SVG: the two are compared pixel by pixel at the
// sizes the window offers (edges may differ by their antialiasing).
TEST(HostIcon, PaintsTheDesktopEntrysSvg) {
    // The SVG is located through TARVELO_SOURCE_DIR, so the test needs that variable set.
    const QString svg = qEnvironmentVariable("TARVELO_SOURCE_DIR") + QStringLiteral("/host/desktop/tarvelo.svg");
    ASSERT_TRUE(QFile::exists(svg)) << svg.toStdString();
    for (const QSize& size : HostIcon::sizes()) {
        // Large fills would start the raster engine's thread pool.
        EXPECT_LE(size.height(), 64);
        QImageReader reader(svg);
        reader.setScaledSize(size);
        QImage drawn = reader.read();
        // A null image means no SVG reader plugin is available, so the whole test is skipped
        // instead of comparing against nothing.
        if (drawn.isNull())
            GTEST_SKIP() << "no SVG image reader (libqt6svg6): " << reader.errorString().toStdString();
        drawn = drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage painted =
            HostIcon::icon().pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(painted.size(), size);
        double total = 0;
        int far = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const QRgb a = painted.pixel(x, y);
                const QRgb b = drawn.pixel(x, y);
                // Each pixel's difference is the largest of its four channel differences, on a 0
                // to 255 scale.
                const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                        std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                total += d;
                far += d > 64;
            }
        }
        const int pixels = size.width() * size.height();
        // Two limits apply. The mean difference must stay under 4, and pixels differing by more
        // than 64 must be fewer than pixels/50 + 1. At 32×32 that is 1024/50 + 1 = 21, so at most
        // 20 far pixels; antialiased edges fit within that.
        EXPECT_LT(total / pixels, 4.0) << size.width();
        EXPECT_LT(far, pixels / 50 + 1) << size.width();
    }
    // The middle of the tile's top edge is the tile's teal; the bow's ring is brass.
    const QImage big = HostIcon::icon().pixmap(QSize(64, 64)).toImage();
    // Pixel (1,1) sits in the corner outside the tile and must be fully transparent. Pixel (32,5)
    // is checked for a low red and high green value.
    EXPECT_EQ(qAlpha(big.pixel(1, 1)), 0);
    const QColor top = big.pixelColor(32, 5);
    EXPECT_LT(top.red(), 60);
    EXPECT_GT(top.green(), 100);
}

TEST(LinuxSystemTheme, PreferenceSources) {
    // The value is wrapped in QDBusVariant twice, and still maps to Dark, so nested wrappers are
    // unwrapped. Values 1 and 2 map to Dark and Light, while other numbers such as 0 and 7 give
    // Unknown.
    const QVariant nested = QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(1u)))));
    EXPECT_EQ(LinuxSystemTheme::fromPortalValue(nested), Scheme::Dark);
    EXPECT_EQ(LinuxSystemTheme::fromPortalValue(QVariant::fromValue(QDBusVariant(QVariant(2u)))), Scheme::Light);
    EXPECT_EQ(LinuxSystemTheme::fromPortalValue(QVariant(0u)), Scheme::Unknown);
    EXPECT_EQ(LinuxSystemTheme::fromPortalValue(QVariant(7u)), Scheme::Unknown);
    // Unknown and nullopt are kept apart here. A number gives Unknown, but a value of the wrong
    // type, or no value at all, gives nullopt.
    EXPECT_EQ(LinuxSystemTheme::fromPortalValue(QVariant(QStringLiteral("dark"))), std::nullopt);
    EXPECT_EQ(LinuxSystemTheme::fromPortalValue(QVariant()), std::nullopt);

    // gsettings output is passed in raw, quotes and trailing newline included. A blank line gives
    // nullopt, while an unrecognised value such as 'default' gives Unknown.
    EXPECT_EQ(LinuxSystemTheme::fromGSettingsOutput("'prefer-dark'\n"), Scheme::Dark);
    EXPECT_EQ(LinuxSystemTheme::fromGSettingsOutput("'prefer-light'\n"), Scheme::Light);
    EXPECT_EQ(LinuxSystemTheme::fromGSettingsOutput("'default'\n"), Scheme::Unknown);
    EXPECT_EQ(LinuxSystemTheme::fromGSettingsOutput("\n"), std::nullopt);

    // Only the ":dark" suffix makes a GTK theme name Dark. Any other non-empty name counts as
    // Light, and the empty name gives nullopt.
    EXPECT_EQ(LinuxSystemTheme::fromGtkTheme("Adwaita:dark"), Scheme::Dark);
    EXPECT_EQ(LinuxSystemTheme::fromGtkTheme("Adwaita"), Scheme::Light);
    EXPECT_EQ(LinuxSystemTheme::fromGtkTheme(""), std::nullopt);
}

// Each termination signal reaches the event loop in its order instead of ending the process; the
// default actions are back once the object is gone.
TEST(QuitSignals, EachSignalReachesTheLoopAndTheDefaultsReturn) {
    // SIGTERM is sent twice, so repeated signals must each be delivered rather than merged, and in
    // the order they were raised.
    const std::vector<int> sent = {SIGTERM, SIGHUP, SIGINT, SIGTERM};
    std::vector<int> received;
    {
        QuitSignals quitSignals;
        QObject::connect(&quitSignals, &QuitSignals::received,
                         [&](int signalNumber) { received.push_back(signalNumber); });
        for (int signalNumber : sent)
            ASSERT_EQ(std::raise(signalNumber), 0);
        // std::raise runs the handler synchronously, but received only grows when the signals
        // reach the event loop.
        WAIT_TRUE(received.size() == sent.size(), 5000);
    }
    EXPECT_EQ(received, sent);
    // Passing nullptr as the new action only reads the current disposition. After the block above
    // has destroyed quitSignals, each of the three signals must be back to SIG_DFL.
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction action = {};
        ASSERT_EQ(sigaction(signalNumber, nullptr, &action), 0);
        EXPECT_EQ(action.sa_handler, SIG_DFL) << signalNumber;
    }
}

namespace {

// It records every applyToWindow call, together with whether the window was already visible at
// that moment, so tests can check that theming happened before showing. change() updates the
// answer of preference() and then emits preferenceChanged. watch() counts its calls and runs
// onWatch if set.
class FakeSystemTheme : public SystemTheme {
public:
    struct Applied {
        QWindow* window;
        Scheme scheme;
        bool windowVisible;
    };

    Scheme preference() override { return current; }
    void applyToWindow(QWindow* window, Scheme scheme) override {
        applied.push_back({window, scheme, window->isVisible()});
    }
    void watch() override {
        ++watchCalls;
        if (onWatch)
            onWatch();
    }
    void change(Scheme scheme) {
        current = scheme;
        emit preferenceChanged();
    }

    Scheme current = Scheme::Dark;
    std::vector<Applied> applied;
    int watchCalls = 0;
    std::function<void()> onWatch;
};

// Stands in for the application module: one child that counts its paints and what it saw.
class PaintProbe : public QWidget {
public:
    using QWidget::QWidget;
    // Every paint is counted, and separately those painted while the top-level window is visible.
    // A paint done before the window shows therefore counts only in paints.
    void paintEvent(QPaintEvent*) override {
        ++paints;
        if (window()->isVisible())
            ++paintsWhileShown;
    }
    int paints = 0;
    int paintsWhileShown = 0;
};

// QPointer becomes null if the probe is destroyed along with the view.
QPointer<PaintProbe> g_probe;
std::vector<std::string> g_entryArguments;

// It records argv, checks that argv is null-terminated at argc, and fills the given view with a
// single PaintProbe through a layout. Returning 0 is the success case, in contrast to
// failingEntry.
int fakeEntry(QWidget* view, int argc, const char* const* argv) {
    g_entryArguments.assign(argv, argv + argc);
    EXPECT_EQ(argv[argc], nullptr);
    auto* layout = new QVBoxLayout(view);
    g_probe = new PaintProbe(view);
    g_probe->setObjectName(QStringLiteral("paintProbe"));
    layout->addWidget(g_probe);
    return 0;
}

int failingEntry(QWidget*, int, const char* const*) {
    return 1;
}

// It wraps a plain entry function into the factory HostWindow expects, so tests can swap in
// fakeEntry or failingEntry in place of the module.
HostWindow::ControllerFactory factoryFor(ViewController::StartFn entry) {
    return [entry](int width, int height, const HostProject& project, QWidget* parent) {
        return ViewController::createWithEntry(width, height, project, entry, parent);
    };
}

class HostWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The globals outlive each test, so they are reset here. The arguments include an empty
        // and a non-ASCII entry to check that they pass through unchanged.
        g_probe = nullptr;
        g_entryArguments.clear();
        project.dataDir = QStringLiteral("/nonexistent/data");
        project.arguments = {"one", "", "ثلاثة"};
    }

    HostProject project;
    FakeSystemTheme theme;
};

} // namespace

TEST_F(HostWindowTest, CreatedHiddenThemedThenShownAfterFirstFrame) {
    // The desktop's preference is first asked for once the first frame is on screen.
    int paintsShownAtWatch = -1;
    // The hook records how many paints had happened while the window was visible at the moment
    // watch() is first called. It stays -1 if no probe exists by then.
    theme.onWatch = [&] { paintsShownAtWatch = g_probe ? g_probe->paintsWhileShown : -1; };
    HostWindow window(project, theme, factoryFor(&fakeEntry));
    ASSERT_TRUE(window.CreateTopLevelWindow(QStringLiteral("tarvelo"), QPoint(10, 10), QSize(1280, 720)));

    EXPECT_EQ(window.windowTitle(), QStringLiteral("tarvelo"));
    // The origin is the outer frame's (the offscreen platform frames its windows too), the size the
    // client area's.
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(10, 10));
    EXPECT_EQ(window.size(), QSize(1280, 720));
    EXPECT_FALSE(window.isVisible());
    // Exactly one theme application happens during creation: with the fake's initial Dark
    // preference, and while the window is still hidden.
    ASSERT_EQ(theme.applied.size(), 1u);
    EXPECT_EQ(theme.applied[0].window, window.windowHandle());
    EXPECT_EQ(theme.applied[0].scheme, Scheme::Dark);
    EXPECT_FALSE(theme.applied[0].windowVisible);

    // The module ran with the arguments and its view has been drawn once, before the window shows.
    EXPECT_EQ(g_entryArguments, project.arguments);
    ASSERT_TRUE(g_probe);
    // One paint and none while shown means the view was rendered off screen before the window
    // appeared.
    EXPECT_EQ(g_probe->paints, 1);
    EXPECT_EQ(g_probe->paintsWhileShown, 0);
    EXPECT_EQ(g_probe->parentWidget()->size(), QSize(1280, 720)); // the view fills the client area

    EXPECT_EQ(theme.watchCalls, 0);

    WAIT_TRUE(window.isVisible(), 5000);
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(10, 10));
    EXPECT_EQ(window.size(), QSize(1280, 720));
    EXPECT_TRUE(window.childContent()->isAncestorOf(g_probe));
    // watch() runs exactly once, and only after the window is visible with at least one frame
    // painted while shown.
    WAIT_TRUE(theme.watchCalls == 1, 5000);
    EXPECT_GE(paintsShownAtWatch, 1);
}

TEST_F(HostWindowTest, ReadsToAssistiveToolsAsAWindowNamedByItsTitle) {
    HostWindow window(project, theme, factoryFor(&fakeEntry));
    ASSERT_TRUE(window.CreateTopLevelWindow(QStringLiteral("tarvelo"), QPoint(10, 10), QSize(1280, 720)));
    WAIT_TRUE(window.isVisible(), 5000);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&window);
    ASSERT_NE(iface, nullptr);
    // A window is what the bus calls a frame (a plain widget is a "filler").
    EXPECT_EQ(iface->role(), QAccessible::Window);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("tarvelo"));
    // Its content is still reached through it.
    ASSERT_GE(iface->childCount(), 1);
    EXPECT_EQ(iface->child(0)->object(), window.childContent());
}

TEST_F(HostWindowTest, PreferenceChangeIsAppliedAgainButNoPreferenceChangesNothing) {
    HostWindow window(project, theme, factoryFor(&fakeEntry));
    ASSERT_TRUE(window.CreateTopLevelWindow(QStringLiteral("tarvelo"), QPoint(10, 10), QSize(1280, 720)));
    WAIT_TRUE(window.isVisible(), 5000);

    // change() emits synchronously, so the second application is recorded before this returns,
    // this time with the window visible.
    theme.change(Scheme::Light);
    ASSERT_EQ(theme.applied.size(), 2u);
    EXPECT_EQ(theme.applied[1].scheme, Scheme::Light);
    EXPECT_TRUE(theme.applied[1].windowVisible);

    // Unknown is not applied at all, so the count stays at 2 and the window keeps the Light
    // scheme.
    theme.change(Scheme::Unknown);
    EXPECT_EQ(theme.applied.size(), 2u);
}

TEST_F(HostWindowTest, FailedStartNeverShowsTheWindow) {
    HostWindow window(project, theme, factoryFor(&failingEntry));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(window.CreateTopLevelWindow(QStringLiteral("tarvelo"), QPoint(10, 10), QSize(1280, 720)));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to create view controller.\n");
    // The 50 ms wait gives any queued show a chance to run, so the hidden state below is really
    // final.
    QTest::qWait(50);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.childContent(), nullptr);
}

TEST_F(HostWindowTest, MissingModuleFilesFailWithTheMessage) {
    // The real factory with a data folder that does not exist.
    HostWindow window(project, theme);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(window.CreateTopLevelWindow(QStringLiteral("tarvelo"), QPoint(10, 10), QSize(1280, 720)));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to create view controller.\n");
    EXPECT_FALSE(window.isVisible());
}

TEST_F(HostWindowTest, ClosingReleasesTheViewAndEndsTheLoopWithZero) {
    auto window = std::make_unique<HostWindow>(project, theme, factoryFor(&fakeEntry));
    ASSERT_TRUE(window->CreateTopLevelWindow(QStringLiteral("tarvelo"), QPoint(10, 10), QSize(1280, 720)));
    window->SetQuitWhenClosed(true);
    WAIT_TRUE(window->isVisible(), 5000);
    QPointer<QWidget> view = window->childContent();
    ASSERT_TRUE(view);

    QEventLoop loop;
    // The timer is given window as its context object, so close() runs only once loop.exec() is
    // running and is dropped if the window is gone.
    QTimer::singleShot(0, window.get(), [&] { window->close(); });
    // The 99 exit code turns a loop that never ends into a visible test failure after 5 s instead
    // of a hang.
    QTimer::singleShot(5000, &loop, [&] { loop.exit(99); });
    EXPECT_EQ(loop.exec(), 0);
    // The QPointer turning null shows that closing the window deleted the view.
    EXPECT_FALSE(view);
    EXPECT_FALSE(window->isVisible());
    window.reset();
}
