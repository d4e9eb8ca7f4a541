#pragma once

#include "ProtectedStore.h"

#include <QMap>
#include <QObject>
#include <deque>
#include <functional>

namespace platform {

// An in-memory protected store for tests. It answers like a keyring over the bus: later, in order,
// and each call takes effect when it is answered. "available" false makes it behave like an
// unreachable keyring (reads find nothing, writes and removals fail).
class ProtectedStoreFake : public ProtectedStore {
public:
    enum class Answers {
        Soon,  // on the next turn of the event loop
        Late,  // each call lateMs after the one before it was answered
        Never, // held until releaseHeld() (a keyring waiting for a password prompt nobody answers)
    };

    void read(const QString& key, ReadDone done) override;
    void write(const QString& key, const QString& secret, WriteDone done) override;
    void remove(const QString& key, WriteDone done) override;

    // Answers every held call now, in order (with Answers::Never).
    void releaseHeld();
    // Calls made and not answered yet.
    int pendingCount() const { return int(m_pending.size()); }

    QMap<QString, QString> entries;
    bool available = true;
    bool failWrites = false; // a reachable store that refuses to store (reads and removals work)
    Answers answers = Answers::Soon;
    int lateMs = 300;
    int calls = 0;

private:
    void enqueue(std::function<void()> answer);
    void pump();

    QObject m_context; // the answers die with the store
    std::deque<std::function<void()>> m_pending;
    bool m_scheduled = false;
};

} // namespace platform
