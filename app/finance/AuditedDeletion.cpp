/*
 * Chains a reason prompt to an audited DELETE request and reports the result on the screen. Both
 * the reason callback and the reply callback hold the caller's ListLoad by reference, so the busy
 * flag set before sending is cleared when the reply arrives.
 */
#include "AuditedDeletion.h"

#include "core/Api.h"
#include "ui/MessageBar.h"
#include "ui/WriteAction.h"

#include <QPointer>
#include <QWidget>

namespace AuditedDeletion {

void askAndSend(QWidget* screen, const Ui::ReasonOptions& question, const QString& path, const Texts& texts,
                ListLoad& load, std::function<void()> reload, std::function<void()> redraw) {
    // A QPointer becomes null when the screen is destroyed; the raw screen pointer is still what
    // the later calls receive.
    QPointer<QWidget> alive(screen);
    Ui::askReason(screen, question,
                  [alive, screen, path, texts, &load, reload = std::move(reload), redraw](const QString& reason) {
                      if (!alive)
                          return; // the screen closed while the question was open
                      // load is held by reference across the prompt and the request, so the
                      // caller's ListLoad must outlive both.
                      load.setBusy(true);
                      redraw();
                      Json body = Json::object();
                      body["reason"] = ss(reason);
                      Api::send(screen, Api::del(path, body),
                                [screen, texts, &load, reload, redraw](const Api::Result& r) {
                                    if (r.succeeded()) {
                                        MessageBar::showSuccess(screen, r.messageOr(texts.deleted));
                                        reload();
                                    } else {
                                        WriteAction::showFailure(screen, r, texts.refused);
                                    }
                                    load.setBusy(false);
                                    redraw();
                                });
                  });
}

} // namespace AuditedDeletion
