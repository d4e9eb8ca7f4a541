/*
 * Loads the network and keyring services once per process and caches the outcome, success or
 * failure, in a function-local Loaded record.
 */
#include "PlatformServices.h"

#include "ExecutableDir.h"

#include <QLibrary>

namespace platform {

namespace {

struct Loaded {
    bool tried = false;
    ServicesEntry entry = nullptr;
    const Services* services = nullptr;
    QString error;
};

Loaded& loaded() {
    static Loaded state;
    return state;
}

} // namespace

void setServicesEntry(ServicesEntry entry) {
    Loaded& state = loaded();
    // Resetting the whole record clears tried, so the next services() call uses this entry instead
    // of any earlier answer.
    state = Loaded{};
    state.entry = entry;
}

const Services* services() {
    Loaded& state = loaded();
    if (state.tried)
        return state.services;
    state.tried = true;
    ServicesEntry entry = state.entry;
    if (!entry) {
        // Never unloaded: the services live as long as the process.
        static QLibrary module;
        module.setFileName(executableDir() + QStringLiteral("/data/platform" TARVELO_MODULE_SUFFIX));
        if (module.load())
            entry = reinterpret_cast<ServicesEntry>(module.resolve("tarvelo_platform_services"));
        // Reached both when the file does not load and when it lacks the export; errorString
        // describes whichever step failed.
        if (!entry) {
            state.error = module.errorString();
            return nullptr;
        }
    }
    state.services = entry();
    // A null answer is cached too: later calls return nullptr without calling entry again.
    if (!state.services)
        state.error = QStringLiteral("the platform services did not start");
    return state.services;
}

QString loadError() {
    return loaded().error;
}

} // namespace platform
