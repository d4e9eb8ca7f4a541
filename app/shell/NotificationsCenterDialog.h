#pragma once

#include "core/Json.h"
#include "ui/Dialog.h"

#include <functional>
#include <memory>
#include <optional>

class NotificationsCenterDialogState;

// The staff member's notifications: filtered by category, marked read one by one or all at once,
// and followed to the section they concern. Loads its own copy of the list when it opens; the
// broadcast dialog opens from it for everyone but the read-only owner.
class NotificationsCenterDialog : public Ui::Dialog {
    Q_OBJECT
public:
    using NavigateToSection = std::function<void(const QString& section, const std::optional<QString>& subTab)>;

    explicit NotificationsCenterDialog(NavigateToSection onNavigateToSection, QWidget* parent = nullptr);
    ~NotificationsCenterDialog() override;

    // "unread_count" of a reply as a whole number, the fraction dropped; anything but a number is 0.
    static int unreadCountOf(const Json& reply);
    // Whether an item passes a category filter ("all", "unread", "booking", "operations", "finance").
    static bool passesFilter(const Json& notification, const QString& filter);
    // The section a click on the item opens; empty when no rule matches.
    static QString sectionFor(const Json& notification);

    // Read-only views for tests.
    bool isLoading() const;
    int unreadCount() const;
    const Json& notifications() const;
    QString categoryFilter() const;

signals:
    // A load of the list has ended (whatever its outcome) and the centre has been redrawn.
    void notificationsLoaded();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    std::unique_ptr<NotificationsCenterDialogState> d;
};
