#pragma once

#include <windows.h>

// The console's Ctrl+C, Ctrl+Break and close, and the user's logoff or the system's shutdown as the
// console reports them, end the workstation as a close of its main window does: the view released,
// the children ended, exit code 0. (The session's end reaches the window itself as
// WM_QUERYENDSESSION and WM_ENDSESSION.)
namespace QuitRequests {

void install(HWND mainWindow);
void uninstall();

} // namespace QuitRequests
