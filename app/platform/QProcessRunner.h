#pragma once

#include "ProcessRunner.h"

namespace platform {

// QProcess-based runner: captured standard output, exit code and a time-out timer.
class QProcessRunner : public ProcessRunner {
public:
    void run(const QString& program, const QStringList& arguments, int timeoutMs, Done done) override;
    void runWithEnvironment(const QString& program, const QStringList& arguments,
                            const QMap<QString, QString>& environment, int timeoutMs, Done done) override;
    bool startDetached(const QString& program, const QStringList& arguments) override;
};

} // namespace platform
