/*
 * Turns the result of a write request into what the user sees. send hands the request to
 * Api::send, and in its callback picks a bar by outcome through show, then runs the screen's
 * follow-ups. failureText chooses a failure's words from the reply's message, the screen's
 * fallback or kindText, and showFailure puts them on a red bar. The callback runs onSuccess after
 * the bar, and ended last for every outcome.
 */
#include "WriteAction.h"

#include "MessageBar.h"
#include "core/Guard.h"

namespace WriteAction {

namespace {

// Maps a Bar choice to its MessageBar call; Bar::None shows nothing, so a success can stay silent
// while its follow-up still runs.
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

} // namespace

// Each known kind has its own text; ErrorKind::None ends up at the general text after the switch.
QString kindText(Api::ErrorKind kind) {
    switch (kind) {
    case Api::ErrorKind::NoConnection:
        return QStringLiteral("تعذر الاتصال بالخادم، تحقق من الشبكة وعنوان الخادم ثم حاول مجدداً.");
    case Api::ErrorKind::Timeout:
        return QStringLiteral("انتهت مهلة انتظار رد الخادم، حاول مجدداً.");
    case Api::ErrorKind::Server:
        return QStringLiteral("تعذر على الخادم تنفيذ الطلب، حاول مجدداً.");
    case Api::ErrorKind::Unreadable:
        return QStringLiteral("وصل من الخادم رد غير مفهوم، حاول مجدداً.");
    case Api::ErrorKind::None:
        break;
    }
    return QStringLiteral("تعذر إتمام العملية، حاول مجدداً.");
}

// A string "message" in the reply wins and nothing is logged; only when it is absent or not a
// string is r.error logged, and the fallback used, or kindText when the fallback is empty.
QString failureText(const Api::Result& r, const QString& fallback) {
    const Json& message = jsonAt(r.reply, "message");
    if (message.is_string())
        return qs(message.get<std::string>());
    if (!r.error.isEmpty())
        Guard::logLine(QStringLiteral("Request failed: ") + r.error);
    return fallback.isEmpty() ? kindText(r.kind) : fallback;
}

void showFailure(QWidget* screen, const Api::Result& r, const QString& fallback) {
    MessageBar::showError(screen, failureText(r, fallback));
}

void send(QWidget* screen, Api::Request request, Outcomes o, std::function<void()> onSuccess,
          std::function<void()> ended) {
    // The lambda holds its own copies of the outcomes and both callbacks, since it runs after send
    // has returned.
    Api::send(screen, std::move(request), [screen, o, onSuccess, ended](const Api::Result& r) {
        switch (r.outcome) {
        case Api::Outcome::Success:
            // The write is done whatever the shape of its message.
            show(screen, o.successBar, o.successFromReply ? r.messageOr(o.success) : o.success);
            if (onSuccess)
                onSuccess();
            break;
        case Api::Outcome::Failure:
            showFailure(screen, r, o.failure);
            // With followsRefusal set, a refusal also runs the follow-up, after its red bar.
            if (o.followsRefusal && onSuccess)
                onSuccess();
            break;
        case Api::Outcome::Error:
            // An error never runs onSuccess, whatever followsRefusal says.
            showFailure(screen, r, o.failure);
            break;
        }
        // Runs after whichever branch was taken, so it runs once for each result this callback
        // handles.
        if (ended)
            ended();
    });
}

} // namespace WriteAction
