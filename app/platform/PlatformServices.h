#pragma once

#include <QString>

namespace platform {

class HttpClient;
class ProtectedStore;

// The facilities that need the network and keyring libraries. They are loaded from
// data/platform.so beside the executable the first time one is used, so that the start (the login
// screen) loads neither library; tests, tools and benchmarks link them in instead.
struct Services {
    HttpClient* http = nullptr;
    ProtectedStore* store = nullptr;
};

using ServicesEntry = const Services* (*)();

// The services, loaded at the first call; nullptr when they cannot be (loadError() says why).
const Services* services();
QString loadError();

// Uses entry instead of the module file (linked-in services); call before the first use.
void setServicesEntry(ServicesEntry entry);

} // namespace platform

// The module's one export.
extern "C" const platform::Services* tarvelo_platform_services();
