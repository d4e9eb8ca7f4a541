#include "ProcessRunner.h"

#include "QProcessRunner.h"

namespace platform {

namespace {
std::unique_ptr<ProcessRunner>& currentProcessRunner() {
    static std::unique_ptr<ProcessRunner> runner;
    return runner;
}
} // namespace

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
