#include "QProcessRunner.h"

#include "ChildProcess.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

namespace platform {

void QProcessRunner::run(const QString& program, const QStringList& arguments, int timeoutMs, Done done) {
    runWithEnvironment(program, arguments, {}, timeoutMs, std::move(done));
}

void QProcessRunner::runWithEnvironment(const QString& program, const QStringList& arguments,
                                        const QMap<QString, QString>& environment, int timeoutMs, Done done) {
    // Owned by the application, so that a child still running at exit is ended and freed with it.
    auto* process = new QProcess(QCoreApplication::instance());
    auto* timer = new QTimer(process);
    timer->setSingleShot(true);
    process->setProgram(program);
    process->setArguments(arguments);
    if (!environment.isEmpty()) {
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        for (auto it = environment.begin(); it != environment.end(); ++it)
            variables.insert(it.key(), it.value());
        process->setProcessEnvironment(variables);
    }
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // A converter or a query works for the workstation: it ends with it, however it ends.
    ChildProcess::endWithThisProcess(*process);

    auto finished = std::make_shared<bool>(false);
    auto finish = [process, finished, done = std::move(done)](ProcessResult result) {
        if (*finished)
            return;
        *finished = true;
        process->disconnect();
        process->deleteLater();
        // Delivered from the event loop, also when the start fails inside start().
        QTimer::singleShot(0, [done, result] { done(result); });
    };

    QObject::connect(process, &QProcess::finished, process, [process, finish](int code, QProcess::ExitStatus status) {
        ProcessResult r;
        r.started = true;
        r.crashed = status == QProcess::CrashExit;
        r.exitCode = code;
        r.standardOutput = process->readAllStandardOutput();
        finish(r);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [finish](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return; // crashes and time-outs arrive through finished() or the timer
        finish(ProcessResult{});
    });
    QObject::connect(timer, &QTimer::timeout, process, [process, finish] {
        ProcessResult r;
        r.started = true;
        r.timedOut = true;
        // A late child must not write over what the caller decides after the time-out.
        process->disconnect();
        process->kill();
        process->waitForFinished(1000);
        finish(r);
    });

    // Qt starts the child at once; the result is always delivered from the event loop.
    process->start();
    if (timeoutMs >= 0)
        timer->start(timeoutMs);
}

bool QProcessRunner::startDetached(const QString& program, const QStringList& arguments) {
    // The user's from now on (a print window): it stays when the workstation ends.
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

} // namespace platform
