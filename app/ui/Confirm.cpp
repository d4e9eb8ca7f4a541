#include "Confirm.h"

#include "Dialog.h"
#include "Widgets.h"

#include "core/TextForm.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace Ui {

namespace {

// Runs the dialog and deletes it; a dialog whose parent closed while it was open answers Rejected.
int runAndDelete(QPointer<Dialog> dialog) {
    const int answer = dialog->exec();
    if (!dialog)
        return QDialog::Rejected;
    delete dialog.data();
    return answer;
}

} // namespace

bool confirm(QWidget* parent, const ConfirmOptions& o) {
    QPointer<Dialog> dialog = new Dialog(parent, o.objectName, o.width);
    dialog->setTitle(o.title, o.titleTone);
    QLabel* text = paragraph(o.text, dialog->bodyWidget());
    text->setObjectName(o.textObjectName);
    dialog->body()->addWidget(text);
    dialog->addActionStretch();
    dialog->addCancel(o.cancelObjectName, o.cancelText);
    QPushButton* yes = dialog->addAction(o.confirmText, o.confirmObjectName, Button::Filled, o.confirmTone);
    QObject::connect(yes, &QPushButton::clicked, dialog, &QDialog::accept);
    return runAndDelete(dialog) == QDialog::Accepted;
}

std::optional<QString> askReason(QWidget* parent, const ReasonOptions& o) {
    QPointer<Dialog> dialog = new Dialog(parent, o.objectName, o.width);
    dialog->setTitle(o.title, o.titleTone);
    if (!o.text.isEmpty()) {
        QLabel* text = paragraph(o.text, dialog->bodyWidget(), Text::ToneText, o.textTone);
        text->setObjectName(o.objectName + QStringLiteral("Text"));
        dialog->body()->addWidget(text);
    }
    QPlainTextEdit* field = textArea(o.fieldObjectName, QString(), dialog->bodyWidget(), o.lines);
    field->setPlainText(o.prefill);
    dialog->body()->addWidget(caption(o.fieldLabel, field, dialog->bodyWidget()));
    dialog->body()->addWidget(field);
    dialog->addActionStretch();
    dialog->addCancel(o.cancelObjectName, o.cancelText);
    QPushButton* yes = dialog->addAction(o.confirmText, o.confirmObjectName, Button::Filled, Tone::Danger);
    QString reason;
    QObject::connect(yes, &QPushButton::clicked, dialog, [&reason, field, d = dialog.data()] {
        const QString trimmed = TextForm::trim(field->toPlainText());
        if (trimmed.isEmpty())
            return; // a reason is required: stay open
        reason = trimmed;
        d->accept();
    });
    if (runAndDelete(dialog) != QDialog::Accepted)
        return std::nullopt;
    return reason;
}

} // namespace Ui
