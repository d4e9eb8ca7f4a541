#include "Browser.h"

#include "LinuxBrowser.h"

namespace platform {

namespace {
std::unique_ptr<Browser>& current() {
    static std::unique_ptr<Browser> b;
    return b;
}
} // namespace

std::unique_ptr<Browser> createBrowser() {
    return std::make_unique<LinuxBrowser>();
}

const Browser& browser() {
    if (!current())
        current() = createBrowser();
    return *current();
}

void setBrowserForTests(std::unique_ptr<Browser> b) {
    current() = std::move(b);
}

} // namespace platform
