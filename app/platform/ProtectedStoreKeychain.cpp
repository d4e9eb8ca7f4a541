/*
 * Each operation builds a QtKeychain job for m_service, lets runJob wait until it finishes or
 * m_timeoutMs passes, then reads the job's error. After a finished job the caller schedules
 * deleteLater; after a time-out the job is left to delete itself.
 */
#include "ProtectedStoreKeychain.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace platform {

ProtectedStoreKeychain::ProtectedStoreKeychain(QString service, int timeoutMs)
    : m_service(std::move(service)), m_timeoutMs(timeoutMs) {}

bool ProtectedStoreKeychain::runJob(QKeychain::Job* job) const {
    // Kept alive while waiting so that its result can still be read afterwards.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    // Without an application object no loop can run, so the job is freed and the call fails.
    if (!QCoreApplication::instance()) {
        delete job;
        return false;
    }
    bool finished = false;
    QEventLoop loop;
    // The context is the local loop, so a job finishing after runJob has returned no longer
    // touches the captured locals.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    job->start();
    timer.start(m_timeoutMs);
    // The keyring answers over D-Bus; the user's clicks and keys wait until it has.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished)
        job->setAutoDelete(true);
    return finished;
}

std::optional<QString> ProtectedStoreKeychain::read(const QString& key) {
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    if (!runJob(job))
        return std::nullopt;
    std::optional<QString> secret;
    // Any job error gives std::nullopt, the same answer as no entry.
    if (job->error() == QKeychain::NoError)
        secret = job->textData();
    job->deleteLater();
    return secret;
}

bool ProtectedStoreKeychain::write(const QString& key, const QString& secret) {
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(secret);
    if (!runJob(job))
        return false;
    const bool ok = job->error() == QKeychain::NoError;
    job->deleteLater();
    return ok;
}

bool ProtectedStoreKeychain::remove(const QString& key) {
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    if (!runJob(job))
        return false;
    // A missing entry counts as removed, so removing the same key twice succeeds both times.
    const bool ok = job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound;
    job->deleteLater();
    return ok;
}

} // namespace platform
