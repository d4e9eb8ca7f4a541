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

void post(std::function<void()> fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app, [fn = std::move(fn)] { Guard::run(fn); }, Qt::QueuedConnection);
}

void waitForIdle() {
    if (s_pool.exists())
        s_pool->waitForDone();
}

} // namespace OffThread
