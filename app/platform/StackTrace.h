#pragma once

#include <QStringList>

namespace platform {

// The calling thread's stack, innermost frame first, one text per frame (a function name where the
// platform can tell it, else its module and offset). The first skip frames are left out, this
// function's own frame always.
QStringList stackFrames(int skip = 0);

} // namespace platform
