#pragma once

#include <memory>

class QWidget;

namespace platform {

// What the window manager is told about the application's own dialogs. The kit's dialogs are
// modal through the application's layer, not through Qt, so Qt does not say it for them: without
// it task bars list each dialog as a task of its own and some window managers do not attach it to
// the window it belongs to.
class WindowHints {
public:
    virtual ~WindowHints() = default;
    // Before the window is shown (each time): it is a modal dialog of its transient parent.
    virtual void markModal(QWidget* window) = 0;
};

std::unique_ptr<WindowHints> createWindowHints();

// The process-wide hints (created on first use); tests put their own in place, nullptr restores.
WindowHints& windowHints();
void setWindowHintsForTests(std::unique_ptr<WindowHints> hints);

} // namespace platform
