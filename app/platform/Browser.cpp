/*
 * Keeps one Browser for the process, created by createBrowser() on the first browser() call unless
 * a test has installed its own.
 */
#include "Browser.h"

namespace platform {

namespace {
std::unique_ptr<Browser>& currentBrowser() {
    static std::unique_ptr<Browser> b;
    return b;
}
} // namespace

const Browser& browser() {
    if (!currentBrowser())
        currentBrowser() = createBrowser();
    return *currentBrowser();
}

void setBrowserForTests(std::unique_ptr<Browser> b) {
    currentBrowser() = std::move(b);
}

} // namespace platform
