#pragma once

#include <windows.h>

// The Windows host program: the console for diagnostics, the COM apartment, the main window with
// the application module in it, and the message loop until the window is closed. Returns the
// process exit code.
int RunnerMain(HINSTANCE instance);
