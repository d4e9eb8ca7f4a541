#pragma once

#include "Tokens.h"

#include <QString>
#include <functional>

class QWidget;

namespace Ui {

class Dialog;

// A yes-or-no question: a title (icon included), the text, the cancel button and the confirm
// button in the confirm tone (red unless said otherwise). It opens and returns at once; answer runs
// with true only when the confirm button was pressed and with false when it was closed any other
// way (a click outside it too, where its parent's dialogs all close so:
// Ui::setDialogsCloseOnOutsideClick). When its parent goes away
// meanwhile, answer does not run.
struct ConfirmOptions {
    QString objectName = QStringLiteral("confirmDialog");
    QString title;
    Tone titleTone = Tone::Neutral;
    QString text;
    QString textObjectName;
    QString cancelText = QStringLiteral("إلغاء");
    QString cancelObjectName = QStringLiteral("confirmCancel");
    QString confirmText;
    QString confirmObjectName = QStringLiteral("confirmYes");
    Tone confirmTone = Tone::Danger;
    int width = 440;
};
Dialog* confirm(QWidget* parent, const ConfirmOptions& options, std::function<void(bool yes)> answer);

// Asks for a reason that must not be empty (a deletion that is audited): a title, an optional
// warning or question, the labelled field (prefilled or empty), the cancel and the red confirm
// button. Confirming with a blank reason does nothing (the dialog stays open). It opens and
// returns at once; onReason runs with the trimmed reason once one is confirmed, and not at all when
// the dialog is closed otherwise.
struct ReasonOptions {
    QString objectName = QStringLiteral("reasonDialog");
    QString title;
    Tone titleTone = Tone::Danger;
    QString text; // shown above the field; may be empty
    Tone textTone = Tone::Danger;
    QString fieldLabel;
    QString prefill;
    QString fieldObjectName = QStringLiteral("reasonField");
    QString cancelText = QStringLiteral("إلغاء");
    QString cancelObjectName = QStringLiteral("reasonCancel");
    QString confirmText = QStringLiteral("تأكيد الحذف والتوثيق");
    QString confirmObjectName = QStringLiteral("reasonConfirm");
    int lines = 2;
    int width = 480;
};
Dialog* askReason(QWidget* parent, const ReasonOptions& options, std::function<void(const QString& reason)> onReason);

} // namespace Ui
