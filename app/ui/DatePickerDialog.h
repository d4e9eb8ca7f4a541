#pragma once

#include <QDate>
#include <QString>
#include <optional>

class QWidget;

// A modal right-to-left calendar that answers the picked day, or none when it was closed without one.
namespace DatePickerDialog {

struct Options {
    QDate current;
    QDate first;
    QDate last;
    QString helpText;
    QString confirmText = QStringLiteral("تحديد");
    QString cancelText = QStringLiteral("إلغاء");
};

std::optional<QDate> pick(QWidget* parent, const Options& options);

} // namespace DatePickerDialog
