#pragma once

#include "core/Json.h"

#include <QWidget>
#include <memory>

class MessengerChatTabState;

// The messenger: a one-to-one chat between the logged-in staff member and the contacts the
// back-end lists for them, the contacts with a search beside the conversation with the selected
// one. Built afresh each time the shell shows the messenger; loads the contacts when first shown.
class MessengerChatTab : public QWidget {
    Q_OBJECT
public:
    explicit MessengerChatTab(QWidget* parent = nullptr);
    ~MessengerChatTab() override;

    // Read-only views for tests.
    const Json& selectedContact() const;
    const Json& messages() const;
    bool isLoadingMessages() const;

signals:
    // A load of the contacts, or of a conversation, has ended and the tab has been redrawn.
    void contactsLoaded();
    void messagesLoaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<MessengerChatTabState> d;
    friend class MessengerChatTabState;
};
