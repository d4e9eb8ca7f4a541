/*
 * Keeps one process-wide WindowHints in a function-local static, built by the platform factory on
 * first call or after a test has reset it to nullptr.
 */
#include "WindowHints.h"

namespace platform {

namespace {
std::unique_ptr<WindowHints>& currentWindowHints() {
    static std::unique_ptr<WindowHints> hints;
    return hints;
}
} // namespace

WindowHints& windowHints() {
    if (!currentWindowHints())
        currentWindowHints() = createWindowHints();
    return *currentWindowHints();
}

void setWindowHintsForTests(std::unique_ptr<WindowHints> hints) {
    currentWindowHints() = std::move(hints);
}

} // namespace platform
