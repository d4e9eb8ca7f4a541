#pragma once

#include "WindowHints.h"

namespace platform {

// X11: _NET_WM_STATE_MODAL in the window's _NET_WM_STATE, as Qt writes it for its own modal
// windows. Qt merges what it finds there when it maps the window. Elsewhere (offscreen, Wayland) it
// does nothing.
class X11WindowHints : public WindowHints {
public:
    void markModal(QWidget* window) override;
};

} // namespace platform
