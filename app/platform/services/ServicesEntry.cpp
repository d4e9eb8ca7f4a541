// The entry of data/platform.so (and of the same services linked into tests and tools).
#include "HttpClientQt.h"
#include "ProtectedStoreKeychain.h"

#include "platform/PlatformServices.h"

extern "C" __attribute__((visibility("default"))) const platform::Services* tarvelo_platform_services() {
    // The login screen fills its fields when the keyring's read answers; after this long it stops
    // waiting.
    static platform::ProtectedStoreKeychain keychain(QStringLiteral("tarvelo-workstation"), 5000);
    static platform::HttpClientQt http;
    static const platform::Services services{&http, &keychain};
    return &services;
}
