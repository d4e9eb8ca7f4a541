#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace platform {

// The desktop's save-file dialog.
class SaveFileDialog {
public:
    virtual ~SaveFileDialog() = default;

    using Done = std::function<void(const std::optional<QString>& path)>;

    // Shows the dialog over parent without blocking the caller; done gets the chosen path, or none
    // on cancel. timeoutMs (0: none) bounds a dialog that runs in a child process: done gets none once
    // it has passed, and the child's later answer is ignored. A dialog of this process that the user
    // is working in never closes under them and takes no limit. filter is in the
    // "description|pattern|description|pattern" form.
    virtual void ask(QWidget* parent, const QString& title, const QString& proposedName, const QString& filter,
                     int timeoutMs, Done done) = 0;
};

std::unique_ptr<SaveFileDialog> createSaveFileDialog();

// The process-wide dialog (created on first use); tests put their own in place, nullptr restores.
SaveFileDialog& saveFileDialog();
void setSaveFileDialogForTests(std::unique_ptr<SaveFileDialog> dialog);

} // namespace platform
