#include "ProcessRunner.h"

#include "QProcessRunner.h"

namespace platform {

namespace {
std::unique_ptr<ProcessRunner>& current() {
    static std::unique_ptr<ProcessRunner> runner;
    return runner;
}
} // namespace

std::unique_ptr<ProcessRunner> createProcessRunner() {
    return std::make_unique<QProcessRunner>();
}

ProcessRunner& processRunner() {
    if (!current())
        current() = createProcessRunner();
    return *current();
}

void setProcessRunnerForTests(std::unique_ptr<ProcessRunner> runner) {
    current() = std::move(runner);
}

} // namespace platform
