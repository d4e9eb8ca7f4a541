/*
 * Keeps the process-wide runner, a QProcessRunner unless a test has set one. It also supplies the
 * base runWithEnvironment for runners that cannot pass variables.
 */
#include "ProcessRunner.h"

#include "QProcessRunner.h"

#include <QCoreApplication>
#include <QTimer>

namespace platform {

namespace {
std::unique_ptr<ProcessRunner>& currentProcessRunner() {
    static std::unique_ptr<ProcessRunner> runner;
    return runner;
}
} // namespace

void ProcessRunner::runWithEnvironment(const QString& program, const QStringList& arguments,
                                       const QMap<QString, QString>& environment, int timeoutMs, Done done) {
    // With no variables there is nothing to pass, so the plain run is used.
    if (environment.isEmpty()) {
        run(program, arguments, timeoutMs, std::move(done));
        return;
    }
    // Otherwise the program is never started: on the next loop turn, done gets a default
    // ProcessResult (started false, exit code -1), so succeeded() is false.
    QTimer::singleShot(0, QCoreApplication::instance(), [done = std::move(done)] { done(ProcessResult{}); });
}

std::unique_ptr<ProcessRunner> createProcessRunner() {
    return std::make_unique<QProcessRunner>();
}

ProcessRunner& processRunner() {
    if (!currentProcessRunner())
        currentProcessRunner() = createProcessRunner();
    return *currentProcessRunner();
}

void setProcessRunnerForTests(std::unique_ptr<ProcessRunner> runner) {
    currentProcessRunner() = std::move(runner);
}

} // namespace platform
