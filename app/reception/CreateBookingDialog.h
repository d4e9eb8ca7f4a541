#pragma once

#include "core/Json.h"

#include <QDate>
#include "ui/Dialog.h"

#include <functional>
#include <memory>
#include <optional>

class CreateBookingDialogState;

// Makes a new stay in one step: the guest's identity, a free room, the dates and the currency, priced
// from the room's nightly rate; either an immediate check-in or a pre-booking.
class CreateBookingDialog : public Ui::Dialog {
public:
    // roomId: the room to preselect (null for none).
    CreateBookingDialog(Json roomId, std::optional<QString> guestName, std::optional<QString> guestPhone,
                        std::function<void()> onSuccess, QWidget* parent);
    ~CreateBookingDialog() override;

    // What a pick in the arrival or departure picker does.
    void pickCheckInDate(const QDate& day);
    void pickCheckOutDate(const QDate& day);

    // Rate times nights: an integer rate gives an integer, any other rate a number rounded to cents.
    static Json stayTotal(const Json& rate, qint64 nights);

    // The day the dialog counts as today (tests pin it).
    static void setTodayForTests(const QDate& day);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void _fetchRooms();
    void _openCheckInPickerDialog();
    void _openCheckOutPickerDialog();
    void _submitBooking();

    std::unique_ptr<CreateBookingDialogState> d;
};
