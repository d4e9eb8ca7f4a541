#include "WriteAction.h"

#include "MessageBar.h"

namespace WriteAction {

namespace {

void show(QWidget* screen, Bar bar, const QString& text) {
    switch (bar) {
    case Bar::None:
        break;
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

bool messageUnreadable(const Api::Result& r) {
    const Json& m = jsonAt(r.reply, "message");
    return !m.is_null() && !m.is_string();
}

} // namespace

void send(QWidget* screen, Api::Request request, Outcomes o, std::function<void()> onSuccess,
          std::function<void()> ended) {
    Api::send(screen, std::move(request), [screen, o, onSuccess, ended](const Api::Result& r) {
        const QString failure = r.messageOr(o.failure.isEmpty() ? r.error : o.failure);
        switch (r.outcome) {
        case Api::Outcome::Success:
            // The write is done whatever the shape of its message.
            show(screen, o.successBar, o.successFromReply ? r.messageOr(o.success) : o.success);
            if (onSuccess)
                onSuccess();
            break;
        case Api::Outcome::Failure:
            show(screen, messageUnreadable(r) ? Bar::Error : o.failureBar, failure);
            if (o.followsRefusal && onSuccess)
                onSuccess();
            break;
        case Api::Outcome::Error:
            MessageBar::showError(screen, failure);
            break;
        }
        if (ended)
            ended();
    });
}

} // namespace WriteAction
