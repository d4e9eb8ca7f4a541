// The Windows host under Wine: the DPI arithmetic, the UTF-16 command line, the theme value, the
// native window and its class, and the application's view embedded in it (on the toolkit's
// Windows platform, so that the view is a real child window).
#include "DpiScale.h"
#include "HostWindow.h"
#include "SystemTheme.h"
#include "Wait.h"
#include "Win32Window.h"
#include "WindowsCommandLine.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <windows.h>

namespace {

using WindowsCommandLine::CollectCommandLineArguments;
using WindowsCommandLine::WideToUtf8;

// Builds a string from raw UTF-16 code units so tests can place lone or paired surrogates; where a
// list ends in 0, c_str stops there.
std::wstring units(std::initializer_list<wchar_t> list) {
    return std::wstring(list);
}

} // namespace

// ---------------------------------------------------------------- DPI

TEST(DpiScaleTest, OriginAndSizeScaleWithTheMonitorAndTruncate) {
    // The cases fit a factor of dpi / 96 with truncation: at 120 the factor is 1.25 and 10 becomes
    // 12.5, kept as 12; at 168, 10 × 1.75 = 17.5 gives 17; at 72, 10 × 0.75 = 7.5 gives 7.
    struct Case {
        unsigned dpi;
        int x, y, width, height;
    };
    for (const Case& c : {Case{96, 10, 10, 1280, 720}, Case{120, 12, 12, 1600, 900}, Case{144, 15, 15, 1920, 1080},
                          Case{168, 17, 17, 2240, 1260}, Case{72, 7, 7, 960, 540}}) {
        const double factor = DpiScale::factor(c.dpi);
        EXPECT_EQ(DpiScale::scaled(10, factor), c.x) << c.dpi;
        // x and y share the source value 10, so both are compared with the same scaled result.
        EXPECT_EQ(DpiScale::scaled(10, factor), c.y) << c.dpi;
        EXPECT_EQ(DpiScale::scaled(1280, factor), c.width) << c.dpi;
        EXPECT_EQ(DpiScale::scaled(720, factor), c.height) << c.dpi;
    }
}

// ---------------------------------------------------------------- the command line

TEST(WideToUtf8Test, StrictConversionOfAtMostTheWindowsLimit) {
    // A null pointer converts like an empty string.
    EXPECT_EQ(WideToUtf8(nullptr), "");
    EXPECT_EQ(WideToUtf8(L""), "");
    EXPECT_EQ(WideToUtf8(L"abc"), "abc");
    EXPECT_EQ(WideToUtf8(L"غرفة 101"), "غرفة 101");
    // The pair 0xD83C 0xDFE8 combines into one code point, written as four UTF-8 bytes.
    EXPECT_EQ(WideToUtf8(units({0xD83C, 0xDFE8, 0}).c_str()), "\xF0\x9F\x8F\xA8"); // 🏨, a pair
    // A lone surrogate is no text: the argument becomes empty.
    EXPECT_EQ(WideToUtf8(units({L'a', 0xD800, L'b', 0}).c_str()), "");
    // A trailing surrogate with no leading one, and a leading one cut off by the end, are rejected
    // the same way.
    EXPECT_EQ(WideToUtf8(units({0xDC00, 0}).c_str()), "");
    EXPECT_EQ(WideToUtf8(units({L'a', 0xD83C, 0}).c_str()), "");

    const std::wstring longest(32767, L'x');
    // Input past 32767 units is cut there: the two extra characters are dropped and the rest
    // converts.
    EXPECT_EQ(WideToUtf8((longest + L"yz").c_str()), std::string(32767, 'x'));
    // The limit falls inside a pair: what is left of it is a lone surrogate.
    std::wstring split(32766, L'x');
    split += units({0xD83C, 0xDFE8});
    // 32766 units plus the pair make 32768, so the cut at 32767 falls between the pair's halves
    // and the argument comes out empty.
    EXPECT_EQ(WideToUtf8(split.c_str()), "");
}

TEST(CommandLineTest, ArgumentsAfterTheProgramSplitByTheShellsRules) {
    struct Case {
        std::wstring line;
        std::vector<std::string> arguments;
    };
    // The second argument is a lone surrogate; only that argument becomes empty, and its
    // neighbours survive.
    const std::wstring lone = std::wstring(L"tarvelo.exe a ") + units({0xD800}) + L" c";
    for (const Case& c : {
             // The program name is dropped whether it is bare or quoted with spaces in its path;
             // "" gives an empty argument, and a backslash before a quote keeps the quote as text.
             Case{L"tarvelo.exe", {}},
             Case{L"\"C:\\Program Files\\tarvelo\\tarvelo.exe\" --flag", {"--flag"}},
             Case{L"tarvelo.exe a \"b c\" \"\" d\\\"e", {"a", "b c", "", "d\"e"}},
             Case{L"tarvelo.exe الفندق \"غرفة 5\"", {"الفندق", "غرفة 5"}},
             Case{lone, {"a", "", "c"}},
         })
        EXPECT_EQ(CollectCommandLineArguments(c.line.c_str()), c.arguments);
    // A null command line gives no arguments.
    EXPECT_TRUE(CollectCommandLineArguments(nullptr).empty());
}

// ---------------------------------------------------------------- the theme

TEST(SystemThemeTest, TheLightThemeValueChoosesTheTitleBar) {
    // No reading means no preference; a value of 0 asks for a dark title bar, and the other values
    // shown ask for a light one.
    EXPECT_EQ(SystemTheme::DarkTitleBar(std::nullopt), std::nullopt);
    EXPECT_EQ(SystemTheme::DarkTitleBar(0), true);
    EXPECT_EQ(SystemTheme::DarkTitleBar(1), false);
    EXPECT_EQ(SystemTheme::DarkTitleBar(2), false);

    // Read as the per-user 32-bit value; another type or no value reads as none.
    const wchar_t* key = L"Software\\tarvelo-tests\\Personalize";
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr),
              ERROR_SUCCESS);
    const DWORD zero = 0;
    RegSetValueExW(handle, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero), sizeof zero);
    // The byte size covers the character and its terminating zero.
    RegSetValueExW(handle, L"Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"0"), 2 * sizeof(wchar_t));
    EXPECT_EQ(SystemTheme::ReadThemeValue(key, L"AppsUseLightTheme"), DWORD(0));
    // A string value "0" is not read as a number, and an absent value also reads as none.
    EXPECT_EQ(SystemTheme::ReadThemeValue(key, L"Text"), std::nullopt);
    EXPECT_EQ(SystemTheme::ReadThemeValue(key, L"Missing"), std::nullopt);
    RegCloseKey(handle);
    // Removes the whole test key tree so that a rerun finds no leftovers.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\tarvelo-tests");
}

// ---------------------------------------------------------------- the native window

namespace {

class ProbeWindow : public Win32Window {
public:
    // Returned from OnWindowCreated; false makes creation fail after the native window exists,
    // which is why destroyed still counts once.
    bool created = true;
    // Counts the calls to OnWindowDestroyed.
    int destroyed = 0;

protected:
    bool OnWindowCreated() override { return created; }
    void OnWindowDestroyed() override { ++destroyed; }
};

RECT windowRect(HWND window) {
    RECT r = {};
    GetWindowRect(window, &r);
    return r;
}

bool classExists() {
    WNDCLASSW info;
    // Looks the class up in this executable's module, which tells whether its registration is
    // still in force.
    return GetClassInfoW(GetModuleHandleW(nullptr), L"TARVELO_HOST_WINDOW", &info) != FALSE;
}

bool quitPosted() {
    MSG msg;
    // PM_REMOVE takes the quit message out of the queue, so each check consumes it.
    return PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

} // namespace

TEST(Win32WindowTest, CreatedHiddenAtTheScaledOriginAndSizeWithItsTitle) {
    ProbeWindow window;
    ASSERT_TRUE(window.CreateTopLevelWindow(L"tarvelo", {10, 10}, {1280, 720}));
    HWND handle = window.GetHandle();
    ASSERT_NE(handle, nullptr);
    // The window stays hidden until ShowNormal.
    EXPECT_FALSE(IsWindowVisible(handle));
    wchar_t title[32] = {};
    GetWindowTextW(handle, title, 32);
    EXPECT_EQ(std::wstring(title), L"tarvelo");
    // The expected rectangle uses the window's own DPI, so the test holds at any monitor setting.
    const double factor = DpiScale::factor(GetDpiForWindow(handle));
    const RECT r = windowRect(handle);
    EXPECT_EQ(r.left, DpiScale::scaled(10, factor));
    EXPECT_EQ(r.top, DpiScale::scaled(10, factor));
    EXPECT_EQ(r.right - r.left, DpiScale::scaled(1280, factor));
    EXPECT_EQ(r.bottom - r.top, DpiScale::scaled(720, factor));
    // All bits of the overlapped style must be set, not just some of them.
    EXPECT_EQ(GetWindowLongPtrW(handle, GWL_STYLE) & WS_OVERLAPPEDWINDOW, LONG_PTR(WS_OVERLAPPEDWINDOW));

    EXPECT_TRUE(window.ShowNormal());
    EXPECT_TRUE(IsWindowVisible(handle));
}

TEST(Win32WindowTest, TheClassGoesWithTheLastWindowAndAFailedCreationReportsFalse) {
    // liveWindows counts Win32Window objects, and none may be left over from earlier tests.
    ASSERT_EQ(Win32Window::liveWindows(), 0);
    {
        ProbeWindow first;
        ProbeWindow second;
        second.created = false;
        ASSERT_TRUE(first.CreateTopLevelWindow(L"a", {10, 10}, {300, 200}));
        EXPECT_TRUE(classExists());
        // With created false, the failed creation leaves no handle but still runs
        // OnWindowDestroyed once.
        EXPECT_FALSE(second.CreateTopLevelWindow(L"b", {10, 10}, {300, 200}));
        EXPECT_EQ(second.GetHandle(), nullptr);
        EXPECT_EQ(second.destroyed, 1);
        // The failed object counts as live until it is destructed.
        EXPECT_EQ(Win32Window::liveWindows(), 2);
        EXPECT_TRUE(classExists()) << "a window of the class is still alive";
    }
    EXPECT_EQ(Win32Window::liveWindows(), 0);
    // Destructing the last object unregisters the class.
    EXPECT_FALSE(classExists());
    EXPECT_FALSE(Win32Window::classRegistered());
}

TEST(Win32WindowTest, MessagesMoveFitFocusAndEndTheLoop) {
    ProbeWindow window;
    ASSERT_TRUE(window.CreateTopLevelWindow(L"tarvelo", {10, 10}, {800, 600}));
    HWND handle = window.GetHandle();

    // Another monitor's DPI: the rectangle that the system suggests.
    RECT suggested{40, 50, 40 + 1200, 50 + 900};
    // Both the x and y DPI are 144; the window must take the suggested rectangle exactly.
    SendMessageW(handle, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    const RECT moved = windowRect(handle);
    EXPECT_EQ(moved.left, 40);
    EXPECT_EQ(moved.top, 50);
    EXPECT_EQ(moved.right - moved.left, 1200);
    EXPECT_EQ(moved.bottom - moved.top, 900);

    // The child content fills the client area, also after a resize.
    HWND content = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    window.AttachChildContent(content);
    EXPECT_EQ(GetParent(content), handle);
    auto fits = [&] {
        RECT client = window.ClientArea();
        RECT child = {};
        GetClientRect(content, &child);
        // Client rectangles start at 0,0, so matching right and bottom edges means equal size.
        return child.right == client.right && child.bottom == client.bottom;
    };
    EXPECT_TRUE(fits());
    // Resizes without moving, reordering or activating; the child must follow the new size.
    SetWindowPos(handle, nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(fits());

    // Destroyed without the flag: no quit; with it: the quit message with code 0.
    EXPECT_FALSE(quitPosted());
    window.SetQuitWhenClosed(true);
    DestroyWindow(handle);
    // Destruction clears the stored handle and calls OnWindowDestroyed.
    EXPECT_EQ(window.GetHandle(), nullptr);
    EXPECT_EQ(window.destroyed, 1);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, WPARAM(0));
}

// ---------------------------------------------------------------- the view in the window

namespace {

// An entry that gives the view an opaque child named content and returns 0; it ignores the count
// and argument list it is handed.
int fillView(QWidget* view, int, const char* const*) {
    auto* layout = new QVBoxLayout(view);
    auto* content = new QWidget(view);
    content->setObjectName(QStringLiteral("content"));
    content->setAutoFillBackground(true); // opaque: the view itself gets no paint event
    layout->addWidget(content);
    return 0;
}

// Adapts an entry function into the factory that HostWindow uses to build its view controller, so
// the test controls what the view shows.
HostWindow::ControllerFactory withEntry(ViewController::StartFn entry) {
    return [entry](int width, int height, const HostProject& project, const ViewController::ViewMaker& makeView) {
        return ViewController::createWithEntry(width, height, project, entry, makeView);
    };
}

} // namespace

TEST(HostWindowTest, TheViewIsEmbeddedAndTheWindowShownAfterItsFirstFrame) {
    HostProject project;
    HostWindow window(project, withEntry(&fillView));
    ASSERT_TRUE(window.CreateTopLevelWindow(L"tarvelo", {10, 10}, {1280, 720}));
    ASSERT_NE(window.viewController(), nullptr);
    QPointer<QWidget> view = window.viewController()->view();
    // The view's native handle; its parent and style show the embedding.
    HWND viewHandle = reinterpret_cast<HWND>(view->winId());
    EXPECT_EQ(GetParent(viewHandle), window.GetHandle()) << "the view is a child of the native window";
    EXPECT_TRUE(GetWindowLongPtrW(viewHandle, GWL_STYLE) & WS_CHILD);
    // Still hidden right after creation.
    EXPECT_FALSE(IsWindowVisible(window.GetHandle())) << "shown before its first frame";

    // Waits for the first frame to reveal the window, then checks that the view fills the client
    // area.
    WAIT_TRUE(IsWindowVisible(window.GetHandle()), 10000);
    RECT client = window.ClientArea();
    RECT viewRect = {};
    GetClientRect(viewHandle, &viewRect);
    EXPECT_EQ(viewRect.right, client.right);
    EXPECT_EQ(viewRect.bottom, client.bottom);

    // A close releases the view (and the engine with it) and ends the loop with code 0.
    window.SetQuitWhenClosed(true);
    // SendMessage handles the close synchronously, so the view is gone when it returns.
    SendMessageW(window.GetHandle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(view.isNull());
    EXPECT_EQ(window.viewController(), nullptr);
    MSG msg;
    // The quit message may arrive later, so the test waits for it.
    WAIT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE), 2000);
    EXPECT_EQ(msg.wParam, WPARAM(0));
}

TEST(HostWindowTest, TheSessionsEndClosesTheWindow) {
    HostProject project;
    HostWindow window(project, withEntry(&fillView));
    ASSERT_TRUE(window.CreateTopLevelWindow(L"tarvelo", {10, 10}, {640, 480}));
    QPointer<QWidget> view = window.viewController()->view();
    // Answering TRUE lets the session end, while the window itself stays.
    EXPECT_EQ(SendMessageW(window.GetHandle(), WM_QUERYENDSESSION, 0, 0), TRUE);
    EXPECT_FALSE(view.isNull()) << "asking is not ending";
    // A wParam of TRUE means the session is ending, and the window is destroyed during the call.
    SendMessageW(window.GetHandle(), WM_ENDSESSION, TRUE, 0);
    EXPECT_EQ(window.GetHandle(), nullptr);
    EXPECT_TRUE(view.isNull());
}

// A data folder without the module, the assets or the ICU file: no window is ever shown.
TEST(HostWindowTest, AnIncompleteDataFolderFailsBeforeAnyWindowIsShown) {
    QTemporaryDir dir;
    HostProject project;
    project.dataDir = dir.path();
    // The assets folder and an empty ICU file exist but the module does not, so creation must
    // fail.
    QDir().mkpath(project.assetsDir());
    QFile(project.icuDataFile()).open(QIODevice::WriteOnly);
    // Built without a controller factory, unlike the tests above.
    HostWindow window(project);
    EXPECT_FALSE(window.CreateTopLevelWindow(L"tarvelo", {10, 10}, {1280, 720}));
    EXPECT_EQ(window.viewController(), nullptr);
    EXPECT_EQ(window.GetHandle(), nullptr) << "the failed window is destroyed";
}
