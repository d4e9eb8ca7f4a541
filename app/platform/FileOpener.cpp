#include "FileOpener.h"

#include "DesktopFileOpener.h"

namespace platform {

namespace {
std::unique_ptr<FileOpener>& current() {
    static std::unique_ptr<FileOpener> opener;
    return opener;
}
} // namespace

std::unique_ptr<FileOpener> createFileOpener() {
    return std::make_unique<DesktopFileOpener>();
}

FileOpener& fileOpener() {
    if (!current())
        current() = createFileOpener();
    return *current();
}

void setFileOpenerForTests(std::unique_ptr<FileOpener> opener) {
    current() = std::move(opener);
}

} // namespace platform
