#pragma once

#include <QByteArray>

// Captures what the process writes to standard output while it lives (the global hooks' lines).
class CaptureStdout {
public:
    CaptureStdout();
    ~CaptureStdout();
    QByteArray text(); // everything written so far

private:
    int m_saved = -1;
    int m_read = -1;
    QByteArray m_text;
    void* m_file = nullptr; // Windows: the temporary file standard output goes to
    long long m_offset = 0; // Windows: how much of it has been read
};
