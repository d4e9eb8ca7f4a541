// The entry of data/platform (and of the same services linked into tests and tools).
#include "HttpClientQt.h"
#include "ServiceStore.h"

#include "platform/ModuleExport.h"
#include "platform/PlatformServices.h"

TARVELO_MODULE_EXPORT const platform::Services* tarvelo_platform_services() {
    static platform::HttpClientQt http;
    static const platform::Services services{&http, platform::serviceStore()};
    return &services;
}
