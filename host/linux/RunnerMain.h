#pragma once

// The host program: the application, the main window with the application module in it, and the
// event loop until the window is closed. Returns the process exit code.
int RunnerMain(int argc, char** argv);
