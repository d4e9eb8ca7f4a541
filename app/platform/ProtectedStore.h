#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace platform {

// The desktop's per-user protected store for small secrets (the remembered login's password).
// Every call returns at once; its answer comes later on the UI loop, never inside the call, and
// calls are answered in the order they were made. A keyring may take its time (it can be waiting
// for the user to answer its own password prompt), so nothing may wait for an answer.
class ProtectedStore {
public:
    using ReadDone = std::function<void(const std::optional<QString>& secret)>;
    using WriteDone = std::function<void(bool ok)>;

    virtual ~ProtectedStore() = default;

    // The secret under key; std::nullopt when there is none or the store cannot be reached.
    virtual void read(const QString& key, ReadDone done) = 0;
    // ok: the secret was stored.
    virtual void write(const QString& key, const QString& secret, WriteDone done) = 0;
    // ok: no entry is left under key (also when there was none).
    virtual void remove(const QString& key, WriteDone done) = 0;
};

// The store in use: the Secret Service keyring, or the one a test has put in its place.
ProtectedStore& protectedStore();

// Tests put a store of their own in place (not owned); nullptr restores the real one.
void setProtectedStoreForTests(ProtectedStore* store);

} // namespace platform
