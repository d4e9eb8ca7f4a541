#include "ProtectedStoreFake.h"

namespace platform {

std::optional<QString> ProtectedStoreFake::read(const QString& key) {
    ++calls;
    if (!available || !entries.contains(key))
        return std::nullopt;
    return entries.value(key);
}

bool ProtectedStoreFake::write(const QString& key, const QString& secret) {
    ++calls;
    if (!available || failWrites)
        return false;
    entries.insert(key, secret);
    return true;
}

bool ProtectedStoreFake::remove(const QString& key) {
    ++calls;
    if (!available)
        return false;
    entries.remove(key);
    return true;
}

} // namespace platform
