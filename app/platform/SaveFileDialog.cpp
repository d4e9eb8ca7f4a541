#include "SaveFileDialog.h"

#include "QtSaveFileDialog.h"

namespace platform {

namespace {
std::unique_ptr<SaveFileDialog>& current() {
    static std::unique_ptr<SaveFileDialog> dialog;
    return dialog;
}
} // namespace

std::unique_ptr<SaveFileDialog> createSaveFileDialog() {
    return std::make_unique<QtSaveFileDialog>();
}

SaveFileDialog& saveFileDialog() {
    if (!current())
        current() = createSaveFileDialog();
    return *current();
}

void setSaveFileDialogForTests(std::unique_ptr<SaveFileDialog> dialog) {
    current() = std::move(dialog);
}

} // namespace platform
