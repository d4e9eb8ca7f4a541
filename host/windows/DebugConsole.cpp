#include "DebugConsole.h"

#include <cstdio>
#include <io.h>
#include <iostream>
#include <windows.h>

namespace DebugConsole {

namespace {

// Whether the process was given a usable standard output (a redirection by its parent).
bool hasStandardOutput() {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    return output && output != INVALID_HANDLE_VALUE && GetFileType(output) != FILE_TYPE_UNKNOWN;
}

void reopenStandardStreams() {
    if (!std::freopen("CONOUT$", "w", stdout))
        _dup2(_fileno(stdout), 1);
    if (!std::freopen("CONOUT$", "w", stderr))
        _dup2(_fileno(stdout), 2);
    // The C++ streams follow the reopened C streams.
    std::ios::sync_with_stdio();
    std::cout.clear();
    std::cerr.clear();
    std::wcout.clear();
    std::wcerr.clear();
}

} // namespace

void AttachDebugConsole() {
    if (!AllocConsole())
        return;
    reopenStandardStreams();
}

void attach() {
    const bool redirected = hasStandardOutput();
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!redirected)
            reopenStandardStreams();
        return;
    }
    if (IsDebuggerPresent())
        AttachDebugConsole();
}

} // namespace DebugConsole
