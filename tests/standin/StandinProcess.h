#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

// The built tarvelo-standin program as a child process on a free port of 127.0.0.1.
class StandinProcess {
public:
    StandinProcess() = default;
    ~StandinProcess();
    StandinProcess(const StandinProcess&) = delete;
    StandinProcess& operator=(const StandinProcess&) = delete;

    static QString program();    // $TARVELO_BIN_DIR/tarvelo-standin
    static QString sampleData(); // $TARVELO_SOURCE_DIR/standin, the folder of the areas' sample files
    // A sample account's password, from the sample data (the tests hold no password of their own).
    static QString samplePassword(const char* email);

    // Starts it with the sample data, "--port 0" and the extra arguments, and waits until it
    // reports its port. False when it ended or said nothing in time. Every limit here is scaled
    // for slow builds (scaledMs).
    bool start(const QStringList& extra = {}, int timeoutMs = 10000);
    // Likewise with exactly these arguments.
    bool startWith(const QStringList& arguments, int timeoutMs = 10000);
    // Runs it to its end with exactly these arguments; the exit code, or -1 when it did not end.
    int runToEnd(const QStringList& arguments, int timeoutMs = 10000);

    quint16 port() const { return m_port; }
    QString apiUrl() const { return QStringLiteral("http://127.0.0.1:%1/api").arg(m_port); }
    QString standardError() const { return m_stderr; }

    static bool waitFor(const std::function<bool()>& condition, int timeoutMs);

private:
    QProcess m_process;
    QString m_stdout;
    QString m_stderr;
    quint16 m_port = 0;
};
