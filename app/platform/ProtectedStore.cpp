#include "ProtectedStore.h"

#include "ProtectedStoreKeychain.h"

namespace platform {

namespace {
ProtectedStore*& overrideStore() {
    static ProtectedStore* store = nullptr;
    return store;
}
} // namespace

ProtectedStore& protectedStore() {
    if (ProtectedStore* store = overrideStore())
        return *store;
    // The login screen fills its fields when the read answers; after this long it stops waiting.
    static ProtectedStoreKeychain keychain(QStringLiteral("tarvelo-workstation"), 5000);
    return keychain;
}

void setProtectedStoreForTests(ProtectedStore* store) {
    overrideStore() = store;
}

} // namespace platform
