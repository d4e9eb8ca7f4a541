#include "OffThread.h"

#include "Guard.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <algorithm>

namespace OffThread {

namespace {

// Two workers at least, so that freeing a large list never holds up the decoding of the next reply;
// never more than half the machine.
class WorkerPool : public QThreadPool {
public:
    WorkerPool() {
        setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 2, 4));
        setObjectName(QStringLiteral("tarvelo-workers"));
    }
};

Q_GLOBAL_STATIC(WorkerPool, s_pool)

// Replies are read one after the other on one thread that stays: the memory a read list takes comes
// back to that thread's heap when the list is freed, and the next read finds it ready instead of
// asking the system for it page by page.
class ReaderPool : public QThreadPool {
public:
    ReaderPool() {
        setMaxThreadCount(1);
        setExpiryTimeout(-1);
        setObjectName(QStringLiteral("tarvelo-reader"));
    }
};

Q_GLOBAL_STATIC(ReaderPool, s_reader)

WorkerPool* pool() {
    // The application's end waits for what still runs, so that no worker posts to it once it has gone.
    static const bool waitsAtExit = [] {
        qAddPostRoutine([] { waitForIdle(); });
        return true;
    }();
    (void)waitsAtExit;
    return s_pool();
}

} // namespace

void start(std::function<void()> work) {
    pool()->start(std::move(work));
}

void read(std::function<void()> work) {
    pool(); // the exit waits for the reader too
    s_reader()->start(std::move(work));
}

void post(std::function<void()> fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app, [fn = std::move(fn)] { Guard::run(fn); }, Qt::QueuedConnection);
}

void waitForIdle() {
    // A read posts its result and may free a list: the reader first, then the workers.
    if (s_reader.exists())
        s_reader->waitForDone();
    if (s_pool.exists())
        s_pool->waitForDone();
}

} // namespace OffThread
