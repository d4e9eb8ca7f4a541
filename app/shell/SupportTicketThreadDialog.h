#pragma once

#include "core/Json.h"
#include "ui/Dialog.h"

#include <functional>
#include <memory>

class SupportTicketThreadDialogState;

// One support ticket's conversation with a reply box; loads the ticket when first shown and shows
// its last message.
class SupportTicketThreadDialog : public Ui::Dialog {
    Q_OBJECT
public:
    SupportTicketThreadDialog(Json ticketId, QWidget* parent = nullptr);
    ~SupportTicketThreadDialog() override;

    // Read-only views for tests.
    const Json& ticket() const;
    bool isSending() const;

signals:
    // A load of the ticket has ended and the dialog has been redrawn.
    void threadLoaded();
    // A reply's request (and the reload after it) has ended and the dialog has been redrawn.
    void replyEnded();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void _fetch(std::function<void()> ended = {});
    void _sendReply();

    Json m_ticketId;
    std::unique_ptr<SupportTicketThreadDialogState> d;
    friend class SupportTicketThreadDialogState;
};
