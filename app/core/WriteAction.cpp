/*
 * Sends a write request and turns its result into a message bar. On success it shows the success
 * bar and then runs onSuccess. On failure it shows the reply's message or the fallback text. Any
 * other outcome shows no bar, and ended runs last in every case this callback sees.
 */
#include "WriteAction.h"

#include "MessageBar.h"

namespace WriteAction {

namespace {

void show(QWidget* screen, Bar bar, const QString& text) {
    switch (bar) {
    case Bar::Plain:
        MessageBar::show(screen, text);
        break;
    case Bar::Success:
        MessageBar::showSuccess(screen, text);
        break;
    case Bar::Error:
        MessageBar::showError(screen, text);
        break;
    }
}

} // namespace

void send(QWidget* screen, Api::Request request, Outcomes o, std::function<void()> onSuccess,
          std::function<void()> ended) {
    Api::send(screen, std::move(request), [screen, o, onSuccess, ended](const Api::Result& r) {
        if (r.outcome == Api::Outcome::Success) {
            // With successFromReply false, the fixed success text shows even when the reply
            // carries its own message.
            show(screen, o.successBar, o.successFromReply ? r.message(o.success) : o.success);
            if (onSuccess)
                onSuccess();
        } else if (r.outcome == Api::Outcome::Failure) {
            show(screen, o.failureBar, r.message(o.failure));
        }
        if (ended)
            ended();
    });
}

} // namespace WriteAction
