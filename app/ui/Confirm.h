#pragma once

#include "Tokens.h"

#include <QString>
#include <optional>

class QWidget;

namespace Ui {

// A yes-or-no question: a title (icon included), the text, the cancel button and the confirm
// button in the confirm tone (red unless said otherwise). Answers true only when the confirm
// button was pressed; closing it any other way, or its parent going away meanwhile, answers false.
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
bool confirm(QWidget* parent, const ConfirmOptions& options);

// Asks for a reason that must not be empty (a deletion that is audited): a title, an optional
// warning or question, the labelled field (prefilled or empty), the cancel and the red confirm
// button. Confirming with a blank reason does nothing (the dialog stays open). Answers the trimmed
// reason, or nothing when the dialog was closed otherwise.
struct ReasonOptions {
    QString objectName = QStringLiteral("reasonDialog");
    QString title;
    Tone titleTone = Tone::Danger;
    QString text;            // shown above the field; may be empty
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
std::optional<QString> askReason(QWidget* parent, const ReasonOptions& options);

} // namespace Ui
