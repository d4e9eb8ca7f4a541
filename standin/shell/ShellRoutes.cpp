/*
 * Declares the shell's routes as one table. Each row gives an HTTP method, path segments, an
 * access level, a flag and a handler. A "{id}" segment is a path parameter that handlers read as
 * call.ids[0].
 */
#include "Areas.h"
#include "ShellHandlers.h"

namespace standin {

// Only broadcast carries true in the fourth field. The chat rows use SignedIn instead of Staff
// access.
Routes shellRoutes() {
    using namespace shell;
    return {
        {"POST", {"auth", "login"}, Access::Public, false, &login},
        {"GET", {"staff", "dashboard"}, Access::Staff, false, &dashboard},
        {"GET", {"staff", "notifications"}, Access::Staff, false, &notificationsList},
        {"POST", {"staff", "notifications", "read-all"}, Access::Staff, false, &notificationsReadAll},
        {"POST", {"staff", "notifications", "broadcast"}, Access::Staff, true, &broadcast},
        {"POST", {"staff", "notifications", "{id}", "read"}, Access::Staff, false, &notificationRead},
        {"GET", {"staff", "support", "tickets"}, Access::Staff, false, &supportTickets},
        {"POST", {"staff", "support", "tickets"}, Access::Staff, false, &supportCreate},
        {"GET", {"staff", "support", "tickets", "{id}"}, Access::Staff, false, &supportTicket},
        {"POST", {"staff", "support", "tickets", "{id}", "reply"}, Access::Staff, false, &supportReply},
        // The messenger is open to guest accounts too.
        {"GET", {"chat", "contacts"}, Access::SignedIn, false, &chatContacts},
        {"GET", {"chat", "messages"}, Access::SignedIn, false, &chatMessages},
        {"POST", {"chat", "send"}, Access::SignedIn, false, &chatSend},
    };
}

} // namespace standin
