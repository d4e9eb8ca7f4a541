#pragma once

#include "Api.h"

#include <QString>
#include <functional>

class QWidget;

// The write-action pattern of the screens whose form closes before it sends: a success shows a bar
// and runs what follows (a reload), a refusal shows a bar, an error shows nothing. The reply's
// "message" stands in each bar unless it is missing (the fallback) or not a text (nothing is shown
// and nothing follows, as on an error).
namespace WriteAction {

enum class Bar { Plain, Success, Error };

struct Outcomes {
    QString success; // the success bar's fallback text
    Bar successBar = Bar::Success;
    bool successFromReply = true; // false: the success text always, whatever the reply says
    QString failure;              // the refusal bar's fallback text
    Bar failureBar = Bar::Error;
};

// Sends request from screen (a reply after it has closed is dropped). onSuccess runs after the
// success bar; ended after every outcome that reached the screen.
void send(QWidget* screen, Api::Request request, Outcomes outcomes, std::function<void()> onSuccess,
          std::function<void()> ended = {});

} // namespace WriteAction
