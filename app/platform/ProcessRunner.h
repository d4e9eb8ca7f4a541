#pragma once

#include <QByteArray>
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

    // Starts the program on its own, not waited for; false when it could not be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
};

std::unique_ptr<ProcessRunner> createProcessRunner();

// The process-wide runner (created on first use); tests put their own in place, nullptr restores.
ProcessRunner& processRunner();
void setProcessRunnerForTests(std::unique_ptr<ProcessRunner> runner);

} // namespace platform
