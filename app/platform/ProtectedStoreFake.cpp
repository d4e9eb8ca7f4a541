/*
 * Queues each call's answer and lets pump release the answers one at a time, so effects and
 * replies happen at answer time and in call order.
 */
#include "ProtectedStoreFake.h"

#include <QTimer>

namespace platform {

void ProtectedStoreFake::read(const QString& key, ReadDone done) {
    ++calls;
    enqueue([this, key, done = std::move(done)] {
        std::optional<QString> secret;
        // available is read when the answer runs, so a test can change it between a call and its
        // answer.
        if (available && entries.contains(key))
            secret = entries.value(key);
        if (done)
            done(secret);
    });
}

void ProtectedStoreFake::write(const QString& key, const QString& secret, WriteDone done) {
    ++calls;
    enqueue([this, key, secret, done = std::move(done)] {
        const bool ok = available && !failWrites;
        if (ok)
            entries.insert(key, secret);
        if (done)
            done(ok);
    });
}

void ProtectedStoreFake::remove(const QString& key, WriteDone done) {
    ++calls;
    enqueue([this, key, done = std::move(done)] {
        if (available)
            entries.remove(key);
        // Success whenever the store is available, whether or not the key was there.
        if (done)
            done(available);
    });
}

void ProtectedStoreFake::releaseHeld() {
    while (!m_pending.empty()) {
        auto answer = std::move(m_pending.front());
        m_pending.pop_front();
        answer();
    }
}

void ProtectedStoreFake::enqueue(std::function<void()> answer) {
    m_pending.push_back(std::move(answer));
    pump();
}

void ProtectedStoreFake::pump() {
    // m_scheduled allows one timer at a time, and the next is armed only after an answer runs.
    // With Late and lateMs 300, three calls are answered near 300, 600 and 900 ms.
    if (m_scheduled || m_pending.empty() || answers == Answers::Never)
        return;
    m_scheduled = true;
    QTimer::singleShot(answers == Answers::Late ? lateMs : 0, &m_context, [this] {
        m_scheduled = false;
        // If answers became Never while the timer waited, the call stays queued for releaseHeld.
        if (m_pending.empty() || answers == Answers::Never)
            return;
        auto answer = std::move(m_pending.front());
        m_pending.pop_front();
        answer();
        pump();
    });
}

} // namespace platform
