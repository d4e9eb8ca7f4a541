/*
 * Shows a modal calendar built on Ui::Dialog and hands the chosen day to a callback after the
 * dialog closes. pick builds the dialog on the heap, adds an optional help label, the calendar, a
 * cancel button and a confirm button, and returns as soon as open() is called. The OK click and an
 * activated day both accept the dialog. The finished handler reads the calendar's selected date
 * and calls onPicked only when the dialog was accepted with a valid date.
 */
#include "DatePickerDialog.h"

#include "Dialog.h"
#include "Widgets.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace DatePickerDialog {

void pick(QWidget* parent, const Options& options, std::function<void(const QDate& day)> onPicked) {
    auto* dialog = new Ui::Dialog(parent, QStringLiteral("datePickerDialog"));
    // The dialog deletes itself once closed, and the calendar goes with it as its child.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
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
    // The range applies only when both ends are valid; qMax keeps an inverted range from turning
    // around: first 10 March, last 5 March gives 10 March to 10 March.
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
    // A double-click or Enter on a day accepts at once, like the confirm button.
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);

    // finished fires on reject too, so the handler checks the result; onPicked is moved into the
    // lambda, and a null function is never called.
    QObject::connect(dialog, &QDialog::finished, dialog, [calendar, onPicked = std::move(onPicked)](int result) {
        const QDate picked = calendar->selectedDate();
        if (result == QDialog::Accepted && picked.isValid() && onPicked)
            onPicked(picked);
    });
    // open() returns at once; the day only arrives later, through finished.
    dialog->open();
}

} // namespace DatePickerDialog
