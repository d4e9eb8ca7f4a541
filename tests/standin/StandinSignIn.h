#pragma once

#include "StandinProcess.h"

#include "core/Api.h"
#include "core/AppState.h"

#include <gtest/gtest.h>

// Signs in to the running stand-in as a sample account the way the login screen does, and keeps
// the token and the user in AppState for the screens under test.
inline void signInAs(const char* email) {
    Json body = Json::object();
    body["email"] = email;
    body["password"] = ss(StandinProcess::samplePassword(email));
    body["client_type"] = "desktop";
    Api::Request r = Api::post(QStringLiteral("/auth/login"), body);
    r.withAuth = false;
    r.test = Api::Test::StatusSuccess;
    bool done = false;
    Api::send(nullptr, r, [&](const Api::Result& result) {
        done = true;
        ASSERT_TRUE(result.succeeded()) << result.status;
        AppState::authToken = qs(result.reply["token"].get<std::string>());
        AppState::currentUser = result.reply["user"];
    });
    ASSERT_TRUE(StandinProcess::waitFor([&] { return done; }, 5000));
    ASSERT_TRUE(AppState::authToken.has_value());
}
