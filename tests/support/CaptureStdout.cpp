/*
 * Redirects the process's standard output descriptor while the object lives and gathers what is
 * written. On POSIX the descriptor goes into a non-blocking pipe that text() drains; on Windows it
 * goes into a temporary file that text() reads from where the last read stopped. The destructor
 * drains once more, then restores the saved descriptor. If the pipe or file cannot be made,
 * nothing is redirected and text() returns only what it already holds.
 */
#include "CaptureStdout.h"

#include <cstdio>
#include <fcntl.h>

#ifdef _WIN32
// Windows has no non-blocking pipe for a descriptor: standard output goes to a temporary file,
// read from where the last read ended.
#include <io.h>
#include <sys/stat.h>

CaptureStdout::CaptureStdout() {
    // Flushing first sends output buffered before capture to the real standard output.
    std::fflush(stdout);
    std::FILE* file = std::tmpfile();
    if (!file)
        return;
    m_file = file;
    m_saved = _dup(_fileno(stdout));
    _dup2(_fileno(file), _fileno(stdout));
    m_read = _fileno(file);
}

CaptureStdout::~CaptureStdout() {
    text();
    if (m_saved >= 0) {
        std::fflush(stdout);
        _dup2(m_saved, _fileno(stdout));
        _close(m_saved);
    }
    if (m_file)
        std::fclose(static_cast<std::FILE*>(m_file));
}

QByteArray CaptureStdout::text() {
    std::fflush(stdout);
    if (m_read < 0)
        return m_text;
    char buf[4096];
    int n;
    // Standard output and m_read share one file position, which writes leave at the end, so each
    // read seeks back to m_offset.
    _lseeki64(m_read, m_offset, SEEK_SET);
    while ((n = _read(m_read, buf, sizeof buf)) > 0) {
        m_text.append(buf, n);
        m_offset += n;
    }
    return m_text;
}
#else
#include <unistd.h>

CaptureStdout::CaptureStdout() {
    std::fflush(stdout);
    int fds[2];
    if (pipe(fds) != 0)
        return;
    // Non-blocking, so read returns at once when the pipe is empty instead of hanging text().
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    m_saved = dup(STDOUT_FILENO);
    dup2(fds[1], STDOUT_FILENO);
    // Standard output stays the pipe's only writer once this copy is closed.
    close(fds[1]);
    m_read = fds[0];
}

CaptureStdout::~CaptureStdout() {
    // Draining before the restore keeps the last writes.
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
#endif
