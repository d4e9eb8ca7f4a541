/*
 * Wraps one Win32 top-level window per object. CreateTopLevelWindow registers the shared window
 * class, creates the window at a DPI-scaled place with this object as its creation parameter,
 * applies the title bar theme and calls OnWindowCreated. WindowProcedure finds the object through
 * the window's user data and passes messages to HandleMessage, which keeps one child window
 * filling the client area and focused. A file-wide count of live objects and a registration flag
 * are shared by every instance, so the class is unregistered only when the last object goes. A
 * false from OnWindowCreated destroys the new window again.
 */
#include "Win32Window.h"

#include "DpiScale.h"
#include "SystemTheme.h"

#include <shellscalingapi.h>

namespace {

constexpr const wchar_t kWindowClassName[] = L"TARVELO_HOST_WINDOW";
// The application icon's group in the executable's resources.
constexpr int kAppIconResource = 101;

// Objects constructed and not yet destroyed; DestroyNativeWindow unregisters the class only when
// this is zero.
int g_liveWindows = 0;
bool g_classRegistered = false;

// The DPI of the monitor nearest to the point (GetDpiForMonitor, Windows 8.1 and later).
unsigned monitorDpi(POINT point) {
    HMONITOR monitor = MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
    UINT dpiX = DpiScale::kBaseDpi;
    UINT dpiY = DpiScale::kBaseDpi;
    // No monitor or a failed query falls back to 96 DPI, a scale of 1; only the horizontal DPI is
    // used.
    if (!monitor || GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY) != S_OK)
        return DpiScale::kBaseDpi;
    return dpiX;
}

// The caption and the borders scale with the monitor's DPI where User32.dll offers it (Windows 10
// 1607 and later; a per-monitor v2 process has it without asking).
void enableNonClientDpiScaling(HWND window) {
    // Looked up by name at run time, so the program still starts where User32.dll lacks the
    // function.
    HMODULE user32 = LoadLibraryW(L"User32.dll");
    if (!user32)
        return;
    using EnableNonClientDpiScalingFn = BOOL(WINAPI*)(HWND);
    if (auto enable = reinterpret_cast<EnableNonClientDpiScalingFn>(
            reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling"))))
        enable(window);
    FreeLibrary(user32);
}

} // namespace

Win32Window::Win32Window() {
    ++g_liveWindows;
}

Win32Window::~Win32Window() {
    // Decremented before DestroyNativeWindow, so the last object's destruction sees zero and
    // unregisters the class.
    --g_liveWindows;
    DestroyNativeWindow();
}

int Win32Window::liveWindows() {
    return g_liveWindows;
}

bool Win32Window::classRegistered() {
    return g_classRegistered;
}

void Win32Window::_registerClass() {
    if (g_classRegistered)
        return;
    WNDCLASSW windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(kAppIconResource));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = kWindowClassName;
    // A failed registration shows as a failed creation.
    RegisterClassW(&windowClass);
    // Set even when registration fails, so it is not tried again until _unregisterClass clears it.
    g_classRegistered = true;
}

void Win32Window::_unregisterClass() {
    UnregisterClassW(kWindowClassName, GetModuleHandleW(nullptr));
    g_classRegistered = false;
}

bool Win32Window::CreateTopLevelWindow(const std::wstring& title, const Point& origin, const Size& size) {
    DestroyNativeWindow();
    _registerClass();

    // The scale comes from the monitor nearest the logical origin: at 192 DPI, origin 10,10 and
    // size 1280,720 become 20,20 and 2560,1440.
    const double scale = DpiScale::factor(monitorDpi(POINT{origin.x, origin.y}));
    HWND window =
        CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW, DpiScale::scaled(origin.x, scale),
                        DpiScale::scaled(origin.y, scale), DpiScale::scaled(size.width, scale),
                        DpiScale::scaled(size.height, scale), nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window)
        return false;
    ApplySystemTheme(window);
    // When the subclass refuses, its native window is torn down again and the call returns false.
    if (OnWindowCreated())
        return true;
    DestroyNativeWindow();
    return false;
}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        // Stores the object passed to CreateWindowExW; messages that arrive before this find no
        // pointer and go to DefWindowProcW.
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        enableNonClientDpiScaling(window);
        if (auto* self = static_cast<Win32Window*>(create->lpCreateParams))
            self->m_window = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        return self->HandleMessage(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    switch (message) {
    case WM_DESTROY:
        m_window = nullptr;
        // Cleared so that later messages to this window go to DefWindowProcW and not to this
        // object.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        OnWindowDestroyed();
        if (m_quitWhenClosed)
            PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        // lparam holds the rectangle Windows suggests for the new DPI, applied as it stands.
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        if (m_childContent) {
            const RECT area = ClientArea();
            // Keeps the child content filling the client area whenever the window is resized.
            MoveWindow(m_childContent, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
        }
        return 0;
    case WM_ACTIVATE:
        // Only on activation: taking the focus back while another window (a dialog) is being
        // activated would take the activation back from it.
        if (m_childContent && LOWORD(wparam) != WA_INACTIVE)
            SetFocus(m_childContent);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplySystemTheme(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

void Win32Window::DestroyNativeWindow() {
    if (m_window) {
        HWND window = m_window;
        m_window = nullptr;
        OnWindowDestroyed();
        // Destroyed without this object's handling: it is going, or making a new window.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        // With the user data cleared, the WM_DESTROY this sends skips HandleMessage: no second
        // OnWindowDestroyed and no quit message.
        DestroyWindow(window);
    }
    m_childContent = nullptr;
    // Making a new window in a living object keeps the class, since the count is still above zero.
    if (g_liveWindows == 0 && g_classRegistered)
        _unregisterClass();
}

RECT Win32Window::ClientArea() const {
    RECT area = {};
    // Without a native window the area is all zeros; with one, client coordinates put left and top
    // at 0.
    if (m_window)
        GetClientRect(m_window, &area);
    return area;
}

void Win32Window::AttachChildContent(HWND content) {
    m_childContent = content;
    if (!content)
        return;
    // Turned from a pop-up into a child before reparenting, so it sits inside the client area and
    // moves with it.
    SetWindowLongPtrW(content, GWL_STYLE, (GetWindowLongPtrW(content, GWL_STYLE) & ~WS_POPUP) | WS_CHILD);
    SetParent(content, m_window);
    const RECT area = ClientArea();
    MoveWindow(content, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    SetFocus(content);
}

void Win32Window::SetQuitWhenClosed(bool quitWhenClosed) {
    m_quitWhenClosed = quitWhenClosed;
}

bool Win32Window::ShowNormal() {
    ShowWindow(m_window, SW_SHOWNORMAL);
    // True only if Windows reports the window visible after the call.
    return IsWindowVisible(m_window) != FALSE;
}

bool Win32Window::OnWindowCreated() {
    return true;
}

void Win32Window::OnWindowDestroyed() {}
