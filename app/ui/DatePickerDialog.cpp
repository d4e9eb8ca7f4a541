#include "DatePickerDialog.h"

#include "Dialog.h"
#include "Widgets.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace DatePickerDialog {

std::optional<QDate> pick(QWidget* parent, const Options& options) {
    QPointer<Ui::Dialog> dialog = new Ui::Dialog(parent, QStringLiteral("datePickerDialog"));
    dialog->setTitleRowVisible(false);
    dialog->setWindowTitle(options.helpText);
    if (!options.helpText.isEmpty()) {
        QLabel* help = Ui::label(options.helpText, dialog->bodyWidget());
        help->setObjectName(QStringLiteral("datePickerHelp"));
        dialog->body()->addWidget(help);
    }
    auto* calendar = new QCalendarWidget(dialog->bodyWidget());
    calendar->setObjectName(QStringLiteral("datePickerCalendar"));
    calendar->setAccessibleName(options.helpText);
    if (options.first.isValid() && options.last.isValid())
        calendar->setDateRange(options.first, qMax(options.first, options.last));
    calendar->setSelectedDate(options.current);
    dialog->body()->addWidget(calendar);
    dialog->addActionStretch();
    dialog->addCancel(QStringLiteral("datePickerCancel"), options.cancelText);
    QPushButton* ok = dialog->addAction(options.confirmText, QStringLiteral("datePickerOk"), Ui::Button::Filled);
    // A picker's own convention: Enter takes the highlighted day.
    Ui::setEnterButton(ok);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);

    const int result = dialog->exec();
    if (!dialog)
        return std::nullopt; // its parent went away meanwhile
    const QDate picked = calendar->selectedDate();
    delete dialog.data();
    if (result != QDialog::Accepted || !picked.isValid())
        return std::nullopt;
    return picked;
}

} // namespace DatePickerDialog
