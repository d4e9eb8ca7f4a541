#pragma once

#include "Route.h"

#include <optional>

// Who holds which right: the account's role, its permissions and the read-only owner.
namespace standin {

bool isAdmin(const Json& user);
bool isOwner(const Json& user);
bool hasPermission(const Json& user, const char* key);

// The refusal of a request that the account may not send; std::nullopt when it may.
std::optional<Reply> refusal(const Json* user, Access access, bool write);

} // namespace standin
