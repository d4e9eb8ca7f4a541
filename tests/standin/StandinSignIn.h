#pragma once

#include "StandinLogin.h"

#include <gtest/gtest.h>

// Signs in to the running stand-in as a sample account (see signInToStandin); a failure fails the
// test.
inline void signInAs(const char* email) {
    const std::optional<QString> failed = signInToStandin(email, 5000);
    ASSERT_FALSE(failed.has_value()) << failed->toStdString();
}
