#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace platform {

struct ProcessResult {
    bool started = false;  // false: the program could not be started at all
    bool timedOut = false; // the limit passed before the child ended
    bool crashed = false;
    int exitCode = -1;
    QByteArray standardOutput;

    bool succeeded() const { return started && !timedOut && !crashed && exitCode == 0; }
};

// Child processes, always with an argument list and never through a shell.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;

    using Done = std::function<void(const ProcessResult&)>;

    // Runs the program and calls done once on the UI loop, never before run returns. A child that
    // outlives timeoutMs is stopped and reported as timed out; its later output is ignored.
    virtual void run(const QString& program, const QStringList& arguments, int timeoutMs, Done done) = 0;

    // The same with variables added to the child's environment: data that the child reads, never
    // part of its command text. A runner that cannot pass them does not start the program.
    virtual void runWithEnvironment(const QString& program, const QStringList& arguments,
                                    const QMap<QString, QString>& environment, int timeoutMs, Done done);

    // Starts the program on its own, not waited for; false when it could not be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
};

std::unique_ptr<ProcessRunner> createProcessRunner();

// The process-wide runner (created on first use); tests put their own in place, nullptr restores.
ProcessRunner& processRunner();
void setProcessRunnerForTests(std::unique_ptr<ProcessRunner> runner);

} // namespace platform
