/*
 * Keeps the process-wide opener in a function-local unique_ptr that createFileOpener fills on
 * first use. Replacing it destroys the previous opener, and nullptr lets the next call create a
 * fresh one.
 */
#include "FileOpener.h"

namespace platform {

namespace {
std::unique_ptr<FileOpener>& currentFileOpener() {
    static std::unique_ptr<FileOpener> opener;
    return opener;
}
} // namespace

FileOpener& fileOpener() {
    if (!currentFileOpener())
        currentFileOpener() = createFileOpener();
    return *currentFileOpener();
}

void setFileOpenerForTests(std::unique_ptr<FileOpener> opener) {
    currentFileOpener() = std::move(opener);
}

} // namespace platform
