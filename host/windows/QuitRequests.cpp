#include "QuitRequests.h"

#include <atomic>

namespace QuitRequests {

namespace {

std::atomic<HWND> g_window{nullptr};

bool waitsForClose(DWORD event) {
    return event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
}

// On a thread of its own, which Windows starts for each event.
BOOL WINAPI onConsoleEvent(DWORD event) {
    HWND window = g_window.load();
    if (!window)
        return FALSE;
    PostMessageW(window, WM_CLOSE, 0, 0);
    // A closed console, a logoff or a shutdown give the process a few seconds from here, and end
    // it when this returns: it does not, while the close runs and the process ends with its code.
    if (waitsForClose(event))
        Sleep(4500);
    return TRUE;
}

} // namespace

void install(HWND mainWindow) {
    g_window = mainWindow;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

void uninstall() {
    g_window = nullptr;
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
}

} // namespace QuitRequests
