/*
 * Picks the store every caller uses. That is a test's store when one is set, otherwise the keyring
 * store of the loaded platform services, otherwise a fallback that finds and stores nothing.
 * Reaching services() loads the module on first use.
 */
#include "ProtectedStore.h"

#include "PlatformServices.h"

#include <QCoreApplication>
#include <QTimer>

namespace platform {

namespace {

// A raw, unowned pointer: the test keeps its store alive for as long as it stays set.
ProtectedStore*& overrideStore() {
    static ProtectedStore* store = nullptr;
    return store;
}

// Without the services nothing is stored and nothing is found, answered later on the loop.
class UnavailableStore : public ProtectedStore {
public:
    void read(const QString&, ReadDone done) override {
        later([done = std::move(done)] {
            if (done)
                done(std::nullopt);
        });
    }
    void write(const QString&, const QString&, WriteDone done) override { fail(std::move(done)); }
    void remove(const QString&, WriteDone done) override { fail(std::move(done)); }

private:
    // Deferred to the event loop with the application as context, so even the fallback never
    // answers inside the call.
    static void later(std::function<void()> fn) { QTimer::singleShot(0, QCoreApplication::instance(), std::move(fn)); }
    static void fail(WriteDone done) {
        later([done = std::move(done)] {
            if (done)
                done(false);
        });
    }
};

} // namespace

ProtectedStore& protectedStore() {
    if (ProtectedStore* store = overrideStore())
        return *store;
    if (const Services* s = services(); s && s->store)
        return *s->store;
    static UnavailableStore unavailable;
    return unavailable;
}

void setProtectedStoreForTests(ProtectedStore* store) {
    overrideStore() = store;
}

} // namespace platform
