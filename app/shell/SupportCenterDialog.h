#pragma once

#include "core/Json.h"
#include "ui/Dialog.h"

#include <memory>

class SupportCenterDialogState;

// The staff's channel to the service's operators: the hotel's support tickets with their status,
// and a form that opens a new one. Each ticket's conversation opens in SupportTicketThreadDialog.
// Created afresh each time the top bar opens it; loads the tickets when first shown.
class SupportCenterDialog : public Ui::Dialog {
    Q_OBJECT
public:
    explicit SupportCenterDialog(QWidget* parent = nullptr);
    ~SupportCenterDialog() override;

    // Read-only views for tests.
    const Json& tickets() const;
    bool showsCreateForm() const;
    QString department() const;
    QString priority() const;

signals:
    // A load of the tickets has ended and the centre has been redrawn.
    void ticketsLoaded();
    // A new ticket's request has ended (whatever its outcome) and the centre has been redrawn.
    void submitEnded();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void _fetchTickets();
    void _submitNewTicket();
    QWidget* _buildTicketsList();
    QWidget* _buildCreateForm();
    void _openThread(const Json& ticketId);

    std::unique_ptr<SupportCenterDialogState> d;
    friend class SupportCenterDialogState;
};
