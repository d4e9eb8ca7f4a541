/*
 * Flushes stdout and ends the process with _Exit, skipping destructors and atexit handlers, unless
 * a test handler is set, which receives the code instead.
 */
#include "ProcessExit.h"

#include <cstdio>
#include <cstdlib>

namespace ProcessExit {

namespace {
Handler testHandler = nullptr;
}

void exitNow(int code) {
    if (testHandler) {
        testHandler(code);
        return;
    }
    std::fflush(stdout);
    std::_Exit(code);
}

void setHandlerForTests(Handler handler) {
    testHandler = handler;
}

} // namespace ProcessExit
