#pragma once

#include "FileOpener.h"

namespace platform {

// The shell's open call (ShellExecuteEx with the "open" verb): the file's default program.
class WindowsFileOpener : public FileOpener {
public:
    bool open(const QString& path) override;
};

} // namespace platform
