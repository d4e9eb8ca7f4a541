#pragma once

#include "TestTime.h"

#include <QTest>
#include <gtest/gtest.h>

// Waits on the event loop until the condition holds; a gtest failure when it never does.
// (QTRY_* report through QTest and do not fail a GoogleTest test.)
#define WAIT_TRUE(cond, ms) ASSERT_TRUE(QTest::qWaitFor([&] { return bool(cond); }, scaledMs(ms))) << #cond
#define WAIT_EQ(a, b)                                                                                                  \
    do {                                                                                                               \
        (void)QTest::qWaitFor([&] { return (a) == (b); }, scaledMs(5000));                                             \
        ASSERT_EQ(a, b);                                                                                               \
    } while (0)
