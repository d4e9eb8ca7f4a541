/*
 * Keeps secrets in the desktop keyring through QtKeychain jobs. read, write and remove each build
 * one job for this service and key, and hand it to run. run starts the job on the next loop turn
 * and answers exactly once: with the finished job, or with nullptr if the time limit passes first
 * or there is no application. Only reads get a limit. serviceStore hands out the single instance
 * for the process.
 */
#include "ProtectedStoreKeychain.h"

#include "ServiceStore.h"

#include <QCoreApplication>
#include <QTimer>
#include <memory>
#include <qt6keychain/keychain.h>

namespace platform {

ProtectedStoreKeychain::ProtectedStoreKeychain(QString service, int readLimitMs)
    : m_service(std::move(service)), m_readLimitMs(readLimitMs) {}

void ProtectedStoreKeychain::run(QKeychain::Job* job, int limitMs, std::function<void(QKeychain::Job*)> onFinished) {
    // Refuses QtKeychain's clear-text fallback, so when no keyring is available the job fails
    // instead of writing the secret somewhere plain.
    job->setInsecureFallback(false);
    job->setAutoDelete(true); // deletes itself once finished, however late that is
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application there is no loop to start the job or run the timer, so the caller
    // gets nullptr at once.
    if (!app) {
        delete job;
        onFinished(nullptr);
        return;
    }
    // Shared by the finished handler and the timer. Whichever fires first sets answered, and the
    // other then returns without calling onFinished a second time.
    struct Pending {
        bool answered = false;
        std::function<void(QKeychain::Job*)> onFinished;
    };
    auto pending = std::make_shared<Pending>();
    pending->onFinished = std::move(onFinished);
    // The job is the connection's context, so the handler goes away with the job. The finished job
    // is valid only during this call, because auto-delete removes it afterwards.
    QObject::connect(job, &QKeychain::Job::finished, job, [pending](QKeychain::Job* finished) {
        if (pending->answered)
            return;
        pending->answered = true;
        pending->onFinished(finished);
    });
    if (limitMs > 0) {
        // Tied to the application, not the job: the job may never finish.
        QTimer::singleShot(limitMs, app, [pending] {
            if (pending->answered)
                return;
            pending->answered = true;
            pending->onFinished(nullptr);
        });
    }
    // Started from the loop: a job that fails at once would otherwise answer inside the call.
    QTimer::singleShot(0, job, [job] { job->start(); });
}

void ProtectedStoreKeychain::read(const QString& key, ReadDone done) {
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    // A time-out (nullptr) and any keyring error both come back as an empty optional, which is
    // "nothing found".
    run(job, m_readLimitMs, [done = std::move(done)](QKeychain::Job* finished) {
        std::optional<QString> secret;
        if (finished && finished->error() == QKeychain::NoError)
            secret = static_cast<QKeychain::ReadPasswordJob*>(finished)->textData();
        if (done)
            done(secret);
    });
}

void ProtectedStoreKeychain::write(const QString& key, const QString& secret, WriteDone done) {
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(secret);
    run(job, 0, [done = std::move(done)](QKeychain::Job* finished) {
        if (done)
            done(finished && finished->error() == QKeychain::NoError);
    });
}

void ProtectedStoreKeychain::remove(const QString& key, WriteDone done) {
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    // A missing entry counts as removed: the key is absent either way.
    run(job, 0, [done = std::move(done)](QKeychain::Job* finished) {
        if (done)
            done(finished &&
                 (finished->error() == QKeychain::NoError || finished->error() == QKeychain::EntryNotFound));
    });
}

ProtectedStore* serviceStore() {
    // The login screen fills its fields when the keyring's read answers; after this long it stops
    // waiting.
    static ProtectedStoreKeychain keychain(QStringLiteral("tarvelo-workstation"), 5000);
    return &keychain;
}

} // namespace platform
