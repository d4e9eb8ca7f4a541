#pragma once

#include "Route.h"
#include "StandinState.h"

// The shell's requests: sign-in, the overview, notifications and broadcast, support and the messenger.
// Each is listed in ShellRoutes.cpp with its path and rights.
namespace standin::shell {

// SignIn.cpp
Reply login(StandinState& state, const Call& call);

// Overview.cpp
Reply dashboard(StandinState& state, const Call& call);

// Notifications.cpp
Reply notificationsList(StandinState& state, const Call& call);
Reply notificationRead(StandinState& state, const Call& call);
Reply notificationsReadAll(StandinState& state, const Call& call);
Reply broadcast(StandinState& state, const Call& call);

// Support.cpp
Reply supportTickets(StandinState& state, const Call& call);
Reply supportCreate(StandinState& state, const Call& call);
Reply supportTicket(StandinState& state, const Call& call);
Reply supportReply(StandinState& state, const Call& call);

// Chat.cpp
Reply chatContacts(StandinState& state, const Call& call);
Reply chatMessages(StandinState& state, const Call& call);
Reply chatSend(StandinState& state, const Call& call);

} // namespace standin::shell
