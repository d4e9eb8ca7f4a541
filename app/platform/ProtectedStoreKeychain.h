#pragma once

#include "ProtectedStore.h"

namespace QKeychain {
class Job;
}

namespace platform {

// The Secret Service keyring (GNOME Keyring, KWallet) through QtKeychain, never with its clear-text
// fallback. Each call waits for its job in a local event loop, at most timeoutMs.
class ProtectedStoreKeychain : public ProtectedStore {
public:
    ProtectedStoreKeychain(QString service, int timeoutMs);

    std::optional<QString> read(const QString& key) override;
    bool write(const QString& key, const QString& secret) override;
    bool remove(const QString& key) override;

private:
    // Starts the job and waits for it; false when it did not finish in time (the job then deletes
    // itself whenever it does finish).
    bool runJob(QKeychain::Job* job) const;

    QString m_service;
    int m_timeoutMs;
};

} // namespace platform
