#pragma once

#include "SaveFileDialog.h"

namespace platform {

// The toolkit's own save dialog, opened window-modal and answered through its signals. It has no time
// limit (it never closes under the user), and it asks before it replaces a file without running a
// nested event loop.
class QtSaveFileDialog : public SaveFileDialog {
public:
    void ask(QWidget* parent, const QString& title, const QString& proposedName, const QString& filter, int timeoutMs,
             Done done) override;

    // "ملفات PDF (*.pdf)|*.pdf|…" → "ملفات PDF (*.pdf);;…"; a description without its pattern in
    // parentheses gets it appended, as the toolkit reads patterns from there.
    static QString toQtFilter(const QString& filter);
};

} // namespace platform
