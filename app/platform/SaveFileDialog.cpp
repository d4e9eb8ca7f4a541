/*
 * Keeps one process-wide save dialog in a function-local static; saveFileDialog builds it through
 * the platform factory whenever it is empty, so a test's nullptr makes the next call build a new
 * one.
 */
#include "SaveFileDialog.h"

namespace platform {

namespace {
std::unique_ptr<SaveFileDialog>& currentSaveFileDialog() {
    static std::unique_ptr<SaveFileDialog> dialog;
    return dialog;
}
} // namespace

SaveFileDialog& saveFileDialog() {
    if (!currentSaveFileDialog())
        currentSaveFileDialog() = createSaveFileDialog();
    return *currentSaveFileDialog();
}

void setSaveFileDialogForTests(std::unique_ptr<SaveFileDialog> dialog) {
    currentSaveFileDialog() = std::move(dialog);
}

} // namespace platform
