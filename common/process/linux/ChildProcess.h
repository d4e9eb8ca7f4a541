#pragma once

// A child that must not outlive the process that starts it: a monitor or a converter ends with it,
// also when the process is killed and has no chance to end its children itself.
#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace ChildProcess {

// Before process->start(). Not for a program handed over to the user (startDetached).
inline void endWithThisProcess(QProcess& process) {
    const pid_t parent = getpid();
    process.setChildProcessModifier([parent] {
        // In the child between fork and exec: async-signal-safe calls only. The kernel sends the
        // signal when the thread that started the child ends: start such children on the main thread.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) // the parent was gone before the line above took effect
            _exit(127);
    });
}

} // namespace ChildProcess
