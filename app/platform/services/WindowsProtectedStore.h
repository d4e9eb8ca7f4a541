#pragma once

#include "platform/ProtectedStore.h"

namespace platform {

// Windows' credential store (Credential Manager): one generic credential per key, kept for the
// signed-in user on this machine only and encrypted by Windows for that user. There is no other
// place a secret goes: when the store refuses, nothing is stored.
class WindowsProtectedStore : public ProtectedStore {
public:
    explicit WindowsProtectedStore(QString service);

    void read(const QString& key, ReadDone done) override;
    void write(const QString& key, const QString& secret, WriteDone done) override;
    void remove(const QString& key, WriteDone done) override;

    // The credential's name: the service, "/" and the key.
    QString targetName(const QString& key) const;

private:
    QString m_service;
};

} // namespace platform
