#pragma once

#include "core/Json.h"

#include <QDate>
#include "ui/Dialog.h"

#include <functional>
#include <memory>

class EditBookingDialogState;

// Changes one booking: the guest's name and phone as the booking stores them, the dates, the price
// and its currency, the status and the notes; one PUT.
class EditBookingDialog : public Ui::Dialog {
public:
    EditBookingDialog(Json booking, std::function<void()> onSaved, QWidget* parent);
    ~EditBookingDialog() override;

    // Calendar days from arrival to departure, at least 1.
    qint64 _nights() const;

    // What a pick in the arrival or departure picker does.
    void pickCheckInDate(const QDate& day);
    void pickCheckOutDate(const QDate& day);

protected:
    void done(int result) override;

private:
    void _pickCheckInDate();
    void _pickCheckOutDate();
    void _submitUpdate();

    std::unique_ptr<EditBookingDialogState> d;
};
