#pragma once

#include <QDate>
#include <QString>
#include <functional>

class QWidget;

// A modal right-to-left calendar. It opens and returns at once; onPicked runs with the picked day,
// and not at all when it was closed without one (or its parent went away meanwhile).
namespace DatePickerDialog {

struct Options {
    QDate current;
    QDate first;
    QDate last;
    QString helpText;
    QString confirmText = QStringLiteral("تحديد");
    QString cancelText = QStringLiteral("إلغاء");
};

void pick(QWidget* parent, const Options& options, std::function<void(const QDate& day)> onPicked);

} // namespace DatePickerDialog
