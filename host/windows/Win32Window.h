#pragma once

#include <string>
#include <windows.h>

// The base of a top-level window of the host: registers the window class at its first window,
// creates the native window hidden and scaled to its monitor's DPI, follows the system's dark or
// light title bar, hosts one child content window fitted to its client area, and posts the quit
// message when it is destroyed if told to.
class Win32Window {
public:
    struct Point {
        int x;
        int y;
    };
    struct Size {
        int width;
        int height;
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the native window, not shown, with the title, at the origin (its outer frame's
    // top-left corner) and of the size (its outer frame's), both logical values at 96 DPI, scaled
    // for the monitor nearest to the origin. False when it cannot be made or OnWindowCreated fails
    // (the window is then destroyed again).
    bool CreateTopLevelWindow(const std::wstring& title, const Point& origin, const Size& size);
    // Destroys the native window, if any; the last object unregisters the window class.
    void DestroyNativeWindow();
    HWND GetHandle() const { return m_window; }
    RECT ClientArea() const;
    // The content becomes a child of this window, fitted to its client area, and takes the focus.
    void AttachChildContent(HWND content);
    void SetQuitWhenClosed(bool quitWhenClosed);
    // Shows the window in its normal state; true when it is visible.
    bool ShowNormal();

    // The window class's procedure: hands each message to the object that owns the window.
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

    // The number of live objects and whether the window class is registered (for tests).
    static int liveWindows();
    static bool classRegistered();

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    // After the native window exists (hidden); false ends the creation.
    virtual bool OnWindowCreated();
    // When the native window goes (WM_DESTROY, or its destruction by the object).
    virtual void OnWindowDestroyed();

private:
    static void _registerClass();
    static void _unregisterClass();

    bool m_quitWhenClosed = false;
    HWND m_window = nullptr;
    HWND m_childContent = nullptr;
};
