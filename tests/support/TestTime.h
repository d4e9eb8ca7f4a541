#pragma once

#include <QtGlobal>

// How long a test waits for something at the most, scaled for slow builds: the sanitizer build
// sets TARVELO_TEST_TIME_SCALE (its code runs several times slower). Only upper bounds of waits are
// scaled; no test asserts how long anything took.
inline int scaledMs(int ms) {
    static const int scale = qMax(1, qEnvironmentVariableIntValue("TARVELO_TEST_TIME_SCALE"));
    return ms * scale;
}
