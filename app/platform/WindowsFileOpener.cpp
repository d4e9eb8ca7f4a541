#include "WindowsFileOpener.h"

#include <QDir>
#include <windows.h>

#include <shellapi.h>

namespace platform {

bool WindowsFileOpener::open(const QString& path) {
    // The path is the file to open, never a command line: no shell parses it.
    const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&info) != FALSE;
}

} // namespace platform
