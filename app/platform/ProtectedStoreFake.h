#pragma once

#include "ProtectedStore.h"

#include <QMap>

namespace platform {

// An in-memory protected store for tests; "available" false makes it behave like an unreachable
// keyring (reads find nothing, writes and removals fail).
class ProtectedStoreFake : public ProtectedStore {
public:
    std::optional<QString> read(const QString& key) override;
    bool write(const QString& key, const QString& secret) override;
    bool remove(const QString& key) override;

    QMap<QString, QString> entries;
    bool available = true;
    bool failWrites = false; // a reachable store that refuses to store (reads and removals work)
    int calls = 0;
};

} // namespace platform
