#pragma once

#include "core/ListLoad.h"
#include "ui/Confirm.h"

#include <QString>
#include <functional>

class QWidget;

// The deletion of a finance record that the back-end keeps in its deletion audit log.
namespace AuditedDeletion {

struct Texts {
    QString deleted; // the green bar when the reply has no "message"
    QString refused; // the red bar when the reply has no "message"
};

// Asks for the reason with question; once one is given, marks the screen's list busy, redraws and
// sends DELETE path with {"reason": the trimmed reason}, decoded before its status is tested. A
// success shows the reply's "message" (or texts.deleted) in a green bar and runs reload; a refusal
// or an error (no connection, a body that is not JSON, a message that is not a text) shows the reply's
// "message" (or texts.refused) in a red bar. Whatever the outcome, the busy
// state ends then (also the one of the reload just started, so the old rows stay until it
// answers) and the screen redraws. Nothing runs once screen has closed.
void askAndSend(QWidget* screen, const Ui::ReasonOptions& question, const QString& path, const Texts& texts,
                ListLoad& load, std::function<void()> reload, std::function<void()> redraw);

} // namespace AuditedDeletion
