#pragma once

// A child that must not outlive the process that starts it: a converter or a query ends with it,
// also when the process is killed and has no chance to end its children itself. Each such child
// joins one job object of this process that kills what it holds when its last handle closes, which
// Windows does when the process ends, however it ends.
#include <QProcess>

#include <windows.h>

namespace ChildProcess {

// The job of this process (one per module that asks; each kills its own children).
inline HANDLE endingJob() {
    static const HANDLE job = [] {
        HANDLE handle = CreateJobObjectW(nullptr, nullptr);
        if (!handle)
            return HANDLE(nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!SetInformationJobObject(handle, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
            CloseHandle(handle);
            return HANDLE(nullptr);
        }
        return handle; // never closed: the process's end closes it
    }();
    return job;
}

// Before process->start(). Not for a program handed over to the user (startDetached). The child
// starts suspended and runs only once it is in the job, so nothing it starts escapes it.
inline void endWithThisProcess(QProcess& process) {
    auto information = std::make_shared<PROCESS_INFORMATION*>(nullptr);
    process.setCreateProcessArgumentsModifier([information](QProcess::CreateProcessArguments* arguments) {
        arguments->flags |= CREATE_SUSPENDED;
        *information = arguments->processInformation; // filled in once the child is created
    });
    QObject::connect(&process, &QProcess::started, &process, [information] {
        const PROCESS_INFORMATION* created = *information;
        if (!created)
            return;
        if (HANDLE job = endingJob())
            AssignProcessToJobObject(job, created->hProcess);
        ResumeThread(created->hThread);
    });
}

} // namespace ChildProcess
