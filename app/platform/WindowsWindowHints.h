#pragma once

#include "WindowHints.h"

namespace platform {

// Windows: nothing to add. A dialog that the toolkit creates with a transient parent is a window
// owned by it, which Windows keeps above its owner and out of the task bar.
class WindowsWindowHints : public WindowHints {
public:
    void markModal(QWidget*) override {}
};

} // namespace platform
