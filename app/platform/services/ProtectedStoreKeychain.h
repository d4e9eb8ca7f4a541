#pragma once

#include "platform/ProtectedStore.h"

namespace QKeychain {
class Job;
}

namespace platform {

// The Secret Service keyring (GNOME Keyring, KWallet) through QtKeychain, never with its clear-text
// fallback. Jobs run asynchronously (QtKeychain runs them one after the other). A read that has no
// answer after readLimitMs counts as finding nothing; writes and removals wait as long as the
// keyring takes.
class ProtectedStoreKeychain : public ProtectedStore {
public:
    ProtectedStoreKeychain(QString service, int readLimitMs);

    void read(const QString& key, ReadDone done) override;
    void write(const QString& key, const QString& secret, WriteDone done) override;
    void remove(const QString& key, WriteDone done) override;

private:
    // Starts the job; onFinished gets it once it has finished, or nullptr when limitMs (if above 0)
    // passed first. Always called later on the UI loop.
    static void run(QKeychain::Job* job, int limitMs, std::function<void(QKeychain::Job*)> onFinished);

    QString m_service;
    int m_readLimitMs;
};

} // namespace platform
