#pragma once

#include "StandinProcess.h"

#include "core/Api.h"
#include "core/AppState.h"

#include <QObject>
#include <optional>

// Signs in to the running stand-in as a sample account the way the login screen does, and keeps
// the token and the user in AppState for the screens that follow. What went wrong, or nothing.
inline std::optional<QString> signInToStandin(const char* email, int timeoutMs) {
    Json body = Json::object();
    body["email"] = email;
    body["password"] = ss(StandinProcess::samplePassword(email));
    body["client_type"] = "desktop";
    Api::Request r = Api::post(QStringLiteral("/auth/login"), body);
    r.withAuth = false;
    r.test = Api::Test::StatusSuccess;
    std::optional<Api::Result> answer;
    // A reply after the wait has given up is dropped with the context, not written into this frame.
    QObject context;
    Api::send(&context, r, [&](const Api::Result& result) {
        answer = result;
        if (!result.succeeded())
            return;
        if (const Json& token = jsonAt(result.reply, "token"); token.is_string())
            AppState::authToken = qs(token.get<std::string>());
        else
            AppState::authToken.reset();
        AppState::currentUser = jsonAt(result.reply, "user");
    });
    if (!StandinProcess::waitFor([&] { return answer.has_value(); }, timeoutMs))
        return QStringLiteral("no answer to the sign-in");
    if (!answer->succeeded())
        return QStringLiteral("the sign-in failed with status %1 %2").arg(answer->status).arg(answer->error);
    if (!AppState::authToken)
        return QStringLiteral("the sign-in gave no token");
    return std::nullopt;
}
