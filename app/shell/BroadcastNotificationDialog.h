#pragma once

#include "ui/Dialog.h"

#include <functional>
#include <memory>

class BroadcastNotificationDialogState;

// Sends one notice to a chosen group of recipients (everyone, all staff, one department or the
// resident guests) with a title, a text and an icon. onSent runs after a successful broadcast.
class BroadcastNotificationDialog : public Ui::Dialog {
    Q_OBJECT
public:
    explicit BroadcastNotificationDialog(std::function<void()> onSent, QWidget* parent = nullptr);
    ~BroadcastNotificationDialog() override;

    bool isSending() const;

protected:
    void done(int result) override;

private:
    void _send();

    std::unique_ptr<BroadcastNotificationDialogState> d;
};
