#pragma once

#include <QString>
#include <memory>

namespace platform {

// Opens a file with the desktop's default program for it.
class FileOpener {
public:
    virtual ~FileOpener() = default;
    // false when the desktop could not hand the file to any program.
    virtual bool open(const QString& path) = 0;
};

std::unique_ptr<FileOpener> createFileOpener();

// The process-wide opener (created on first use); tests put their own in place, nullptr restores.
FileOpener& fileOpener();
void setFileOpenerForTests(std::unique_ptr<FileOpener> opener);

} // namespace platform
