#pragma once

#include "core/Api.h"

#include <QString>
#include <functional>

class QWidget;

// The write-action pattern of the screens whose form closes before it sends: a success shows a bar
// and runs what follows (a reload), a refusal shows a bar. The form is gone by then, so an error (no
// reply, a time-out, a reply that cannot be read) is never silent either: a red bar says what was
// lost. The reply's "message" stands in each bar when it is a text; otherwise the fallback.
namespace WriteAction {

enum class Bar { None, Plain, Success, Error };

struct Outcomes {
    QString success; // the success bar's fallback text
    Bar successBar = Bar::Success;
    bool successFromReply = true; // false: the success text always, whatever the reply says
    // The refusal's and the error's fallback text (always on a red bar); when empty, the text of
    // the error's kind.
    QString failure;
    bool followsRefusal = false; // what follows a success follows a refusal too
};

// Sends request from screen (a reply after it has closed is dropped). onSuccess runs after the
// success bar; ended after every outcome that reached the screen.
void send(QWidget* screen, Api::Request request, Outcomes outcomes, std::function<void()> onSuccess,
          std::function<void()> ended = {});

// The one rule for what a failed request tells the user, in Arabic: the reply's "message" where it is
// a text, else the screen's own text for the failure (fallback), else the text of the error's kind.
// The error's own words ("HTTP status 422", "ClientException: …") go to standard output instead.
QString failureText(const Api::Result& result, const QString& fallback = {});
// The Arabic text of a kind of error.
QString kindText(Api::ErrorKind kind);
// A red bar from screen with failureText.
void showFailure(QWidget* screen, const Api::Result& result, const QString& fallback = {});

} // namespace WriteAction
