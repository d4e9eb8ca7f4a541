#pragma once

#include <QString>
#include <optional>

namespace platform {

// The desktop's per-user protected store for small secrets (the remembered login's password).
// Calls are synchronous; a store that cannot be reached behaves as an empty one that refuses writes.
class ProtectedStore {
public:
    virtual ~ProtectedStore() = default;

    // The secret under key; std::nullopt when there is none or the store cannot be reached.
    virtual std::optional<QString> read(const QString& key) = 0;
    // True when the secret was stored.
    virtual bool write(const QString& key, const QString& secret) = 0;
    // True when no entry is left under key (also when there was none).
    virtual bool remove(const QString& key) = 0;
};

// The store in use: the Secret Service keyring, or the one a test has put in its place.
ProtectedStore& protectedStore();

// Tests put a store of their own in place (not owned); nullptr restores the real one.
void setProtectedStoreForTests(ProtectedStore* store);

} // namespace platform
