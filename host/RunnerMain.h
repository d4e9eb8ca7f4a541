#pragma once

// The host program: window, application module, message loop. Returns the process exit code.
int RunnerMain(int argc, char** argv);
