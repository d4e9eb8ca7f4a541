#include "CaptureStdout.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

CaptureStdout::CaptureStdout() {
    std::fflush(stdout);
    int fds[2];
    if (pipe(fds) != 0)
        return;
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    m_saved = dup(STDOUT_FILENO);
    dup2(fds[1], STDOUT_FILENO);
    close(fds[1]);
    m_read = fds[0];
}

CaptureStdout::~CaptureStdout() {
    text();
    if (m_saved >= 0) {
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
    }
    if (m_read >= 0)
        close(m_read);
}

QByteArray CaptureStdout::text() {
    std::fflush(stdout);
    char buf[4096];
    ssize_t n;
    while (m_read >= 0 && (n = read(m_read, buf, sizeof buf)) > 0)
        m_text.append(buf, n);
    return m_text;
}
