#pragma once

#include "core/Json.h"

#include "ui/Dialog.h"

#include <functional>
#include <memory>
#include <optional>

class CheckoutBookingDialogState;

// Ends a stay: services consumed, the way of payment, and one check-out request. After a successful
// check-out it closes itself with the back-end's decoded reply and runs onSuccess.
class CheckoutBookingDialog : public Ui::Dialog {
public:
    CheckoutBookingDialog(Json booking, Json room, std::function<void()> onSuccess, QWidget* parent);
    ~CheckoutBookingDialog() override;

    // The decoded check-out reply after a successful check-out; none when closed any other way.
    const std::optional<Json>& checkoutReply() const;

    // The check-out's own time-out; tests shorten it.
    static int timeoutMs();
    static void setTimeoutMs(int ms);

    // Opens the dialog for a screen and does the screen's follow-up after a check-out: the reply's
    // message, then 150 ms later the receipt of the reply's invoice with the booking and room added
    // where it lacks them. Nothing follows once the screen has closed.
    static void openFrom(QWidget* screen, const Json& booking, const Json& room, std::function<void()> onSuccess);

    // The invoice handed to the receipt after a check-out.
    static Json receiptInvoice(const Json& replyInvoice, const Json& booking, const Json& room);

protected:
    void done(int result) override;

private:
    void _submitCheckout();

    std::unique_ptr<CheckoutBookingDialogState> d;
};
