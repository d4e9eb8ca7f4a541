/*
 * Captures the call stack as text lines, one per frame, up to 48 frames, demangling C++ names
 * where possible.
 */
#include "StackTrace.h"

#include <cstdlib>
#include <cxxabi.h>
#include <execinfo.h>

namespace platform {

QStringList stackFrames(int skip) {
    void* frames[48];
    const int n = backtrace(frames, 48);
    char** symbols = backtrace_symbols(frames, n);
    QStringList out;
    // Frame 0 is this function itself, so skip counts frames above it.
    for (int i = 1 + skip; i < n && symbols; ++i) {
        QString line = QString::fromLocal8Bit(symbols[i]);
        // Demangle "module(_Z...+0x12)" where possible.
        const qsizetype open = line.indexOf('('), plus = line.indexOf('+', open);
        // For "lib.so(_ZN1a1bEv+0x12)" the line becomes "lib.so(a::b()+0x12)"; an empty name such
        // as "lib.so(+0x1a)" is left as it is.
        if (open >= 0 && plus > open + 1) {
            const QByteArray mangled = line.mid(open + 1, plus - open - 1).toLatin1();
            int status = 0;
            char* name = abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status);
            if (status == 0 && name)
                line = line.left(open + 1) + QString::fromLatin1(name) + line.mid(plus);
            std::free(name);
        }
        out << line;
    }
    std::free(symbols);
    return out;
}

} // namespace platform
