/*
 * Builds the two question dialogs on a shared frame: a Dialog with its title that deletes itself
 * when it closes. confirm reports through the dialog's finished signal, so whatever closes it
 * reaches answer. askReason reports only from its confirm button, and only once the trimmed text
 * is not empty. Both open the dialog with open() and return before any answer.
 */
#include "Confirm.h"

#include "Dialog.h"
#include "Widgets.h"

#include "core/TextForm.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Ui {

namespace {

// A click outside closes the question where its opener says so (Ui::setDialogsCloseOnOutsideClick).
Dialog* frame(QWidget* parent, const QString& objectName, int width, const QString& title, Tone titleTone) {
    auto* dialog = new Dialog(parent, objectName, width);
    // Because of this the returned pointer is good only until the dialog closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setTitle(title, titleTone);
    return dialog;
}

} // namespace

Dialog* confirm(QWidget* parent, const ConfirmOptions& o, std::function<void(bool yes)> answer) {
    Dialog* dialog = frame(parent, o.objectName, o.width, o.title, o.titleTone);
    QLabel* text = paragraph(o.text, dialog->bodyWidget());
    text->setObjectName(o.textObjectName);
    dialog->body()->addWidget(text);
    dialog->addActionStretch();
    dialog->addCancel(o.cancelObjectName, o.cancelText);
    QPushButton* yes = dialog->addAction(o.confirmText, o.confirmObjectName, Button::Filled, o.confirmTone);
    // Only this button accepts. Any other close finishes with a result other than Accepted, which
    // answer receives as false.
    QObject::connect(yes, &QPushButton::clicked, dialog, &QDialog::accept);
    // The dialog is the context, so this connection ends with the dialog.
    QObject::connect(dialog, &QDialog::finished, dialog, [answer = std::move(answer)](int result) {
        if (answer)
            answer(result == QDialog::Accepted);
    });
    dialog->open();
    return dialog;
}

Dialog* askReason(QWidget* parent, const ReasonOptions& o, std::function<void(const QString& reason)> onReason) {
    Dialog* dialog = frame(parent, o.objectName, o.width, o.title, o.titleTone);
    if (!o.text.isEmpty()) {
        QLabel* text = paragraph(o.text, dialog->bodyWidget(), Text::ToneText, o.textTone);
        text->setObjectName(o.objectName + QStringLiteral("Text"));
        dialog->body()->addWidget(text);
    }
    QPlainTextEdit* field = textArea(o.fieldObjectName, QString(), dialog->bodyWidget(), o.lines);
    // The field starts with the prefill, which may be empty; the check below still applies to it.
    field->setPlainText(o.prefill);
    dialog->body()->addWidget(caption(o.fieldLabel, field, dialog->bodyWidget()));
    dialog->body()->addWidget(field);
    dialog->addActionStretch();
    dialog->addCancel(o.cancelObjectName, o.cancelText);
    QPushButton* yes = dialog->addAction(o.confirmText, o.confirmObjectName, Button::Filled, Tone::Danger);
    // The button does not accept on its own, as it does in confirm: a blank reason must leave the
    // dialog open.
    QObject::connect(yes, &QPushButton::clicked, dialog, [dialog, field, onReason = std::move(onReason)] {
        const QString trimmed = TextForm::trim(field->toPlainText());
        if (trimmed.isEmpty())
            return; // a reason is required: stay open
        // The dialog closes before onReason runs, so the handler sees it already finished.
        dialog->accept();
        if (onReason)
            onReason(trimmed);
    });
    dialog->open();
    return dialog;
}

} // namespace Ui
