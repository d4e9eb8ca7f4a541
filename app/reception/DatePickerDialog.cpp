/*
 * Shows a modal calendar dialog, blocks until it closes, and returns the chosen day or nothing.
 * The dialog is built anew on each call from the options: the help text serves as title, label and
 * accessible name, and the options also give an optional range, the starting selection and the two
 * button texts. Cancel rejects the dialog. Both the default OK button and activating a day
 * (double-click or Enter) accept it.
 */
#include "DatePickerDialog.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace DatePickerDialog {

std::optional<QDate> pick(QWidget* parent, const Options& options) {
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("datePickerDialog"));
    dialog->setModal(true);
    dialog->setLayoutDirection(Qt::RightToLeft);
    dialog->setWindowTitle(options.helpText);
    auto* col = new QVBoxLayout(dialog);
    if (!options.helpText.isEmpty()) {
        auto* help = new QLabel(options.helpText, dialog);
        help->setObjectName(QStringLiteral("datePickerHelp"));
        col->addWidget(help);
    }
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setObjectName(QStringLiteral("datePickerCalendar"));
    calendar->setAccessibleName(options.helpText);
    if (options.first.isValid() && options.last.isValid())
        calendar->setDateRange(options.first, qMax(options.first, options.last));
    calendar->setSelectedDate(options.current);
    col->addWidget(calendar);
    auto* row = new QHBoxLayout;
    auto* cancel = new QPushButton(options.cancelText, dialog);
    cancel->setObjectName(QStringLiteral("datePickerCancel"));
    auto* ok = new QPushButton(options.confirmText, dialog);
    ok->setObjectName(QStringLiteral("datePickerOk"));
    ok->setDefault(true);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
    row->addStretch();
    row->addWidget(cancel);
    row->addWidget(ok);
    col->addLayout(row);

    const int result = dialog->exec();
    if (!dialog)
        return std::nullopt; // its parent went away meanwhile
    // The day is read before the delete because the calendar is a child of the dialog and is
    // destroyed with it.
    const QDate picked = calendar->selectedDate();
    delete dialog;
    if (result != QDialog::Accepted || !picked.isValid())
        return std::nullopt;
    return picked;
}

} // namespace DatePickerDialog
