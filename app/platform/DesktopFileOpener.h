#pragma once

#include "FileOpener.h"

namespace platform {

// QDesktopServices: the desktop's open call (xdg-open on Linux).
class DesktopFileOpener : public FileOpener {
public:
    bool open(const QString& path) override;
};

} // namespace platform
