/*
 * Decides whether a signed-in account may send a request. isAdmin, isOwner and hasPermission read
 * the account's role, its owner flag and its "permissions" list, and refusal combines them into
 * one rule per Access level. The result is either a 403 reply or std::nullopt. An owner account is
 * tested for the right first, and then refused on any write route.
 */
#include "Rights.h"

#include "JsonRead.h"

namespace standin {

namespace {

const char* kOwnerReadOnly = "وضع مالك الفندق مخصص للاطلاع فقط.";
const char* kNoRight = "ليست لديك صلاحية لتنفيذ هذا الإجراء.";

} // namespace

bool isAdmin(const Json& user) {
    const std::string role = JsonRead::str(user, "role");
    return role == "super_admin" || role == "admin" || role == "hotel_admin";
}

bool isOwner(const Json& user) {
    return JsonRead::flag(user, "is_owner") || JsonRead::str(user, "role") == "hotel_owner";
}

// Only string entries of "permissions" count, and they must equal the key exactly, so a non-string
// entry is skipped rather than rejected.
bool hasPermission(const Json& user, const char* key) {
    for (const Json& p : JsonRead::at(user, "permissions"))
        if (p.is_string() && p.get<std::string>() == key)
            return true;
    return false;
}

// Public and SignedIn return before the account is dereferenced, so a null account is only
// tolerated for those two levels; every other level reads *account.
std::optional<Reply> refusal(const Json* account, Access access, bool write) {
    // Sign-in, and the messenger: open to every account, the owner's too.
    if (access == Access::Public || access == Access::SignedIn)
        return std::nullopt;
    const Json& user = *account;
    const std::string role = JsonRead::str(user, "role");
    const bool admin = isAdmin(user);
    const bool owner = isOwner(user);
    bool allowed = false;
    switch (access) {
    case Access::Public:
    case Access::SignedIn:
        break; // answered above
    case Access::Staff:
        // Staff is the one level decided by role alone: any role string other than "guest" passes,
        // and permissions, admin and owner are not consulted.
        allowed = role != "guest";
        break;
    case Access::Reception:
        allowed = hasPermission(user, "reception") || role == "reception" || admin || owner;
        break;
    case Access::Finance:
        allowed = hasPermission(user, "accountant") || hasPermission(user, "invoices") || role == "accountant" ||
                  admin || owner;
        break;
    case Access::Cleaning:
        // Cleaning also admits the reception permission and role, so reception can reach cleaning
        // routes without a cleaning right.
        allowed = hasPermission(user, "cleaning") || hasPermission(user, "reception") || role == "cleaner" ||
                  role == "reception" || admin || owner;
        break;
    case Access::Maintenance:
        allowed = hasPermission(user, "maintenance") || role == "maintenance" || admin || owner;
        break;
    case Access::Complaints:
        allowed = hasPermission(user, "reception") || role == "reception" || admin || owner;
        break;
    case Access::Admin:
        allowed = admin || owner;
        break;
    }
    // A missing right is reported before the owner check, so an owner lacking the right gets
    // kNoRight rather than kOwnerReadOnly.
    if (!allowed)
        return failure(403, QString::fromUtf8(kNoRight));
    if (write && owner)
        return failure(403, QString::fromUtf8(kOwnerReadOnly));
    return std::nullopt;
}

} // namespace standin
