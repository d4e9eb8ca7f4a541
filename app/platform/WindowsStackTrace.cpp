#include "StackTrace.h"

#include <QFileInfo>
#include <windows.h>

namespace platform {

// MinGW's code has no debug symbols that Windows can read: each frame is its module and the offset
// in it ("app.dll+0x1a2b3"), which addr2line turns into a function and a line on the build machine.
QStringList stackFrames(int skip) {
    void* frames[48];
    const USHORT n = CaptureStackBackTrace(static_cast<DWORD>(1 + skip), 48, frames, nullptr);
    QStringList out;
    for (USHORT i = 0; i < n; ++i) {
        HMODULE module = nullptr;
        wchar_t path[MAX_PATH] = {};
        const auto address = reinterpret_cast<quintptr>(frames[i]);
        if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               static_cast<LPCWSTR>(frames[i]), &module) &&
            GetModuleFileNameW(module, path, MAX_PATH) > 0) {
            const QString name = QFileInfo(QString::fromWCharArray(path)).fileName();
            out << QStringLiteral("%1+0x%2").arg(name).arg(address - reinterpret_cast<quintptr>(module), 0, 16);
        } else {
            out << QStringLiteral("0x%1").arg(address, 0, 16);
        }
    }
    return out;
}

} // namespace platform
