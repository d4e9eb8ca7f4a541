/*
 * Runs the built standin program as a child process and collects its output. startWith connects
 * readers that append both streams to m_stdout and m_stderr as data arrives, then polls until the
 * program prints its listening line or ends, and reads the port from that line. runToEnd instead
 * blocks until the program exits and reads both streams once. The destructor asks a running
 * program to end, then kills it.
 */
#include "StandinProcess.h"

#include "SampleData.h"
#include "TestTime.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTest>

StandinProcess::~StandinProcess() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        // The program gets 3 s to end after terminate before it is killed; the second wait
        // collects the killed process.
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
}

QString StandinProcess::program() {
    return qEnvironmentVariable("TARVELO_BIN_DIR") + QStringLiteral("/tarvelo-standin");
}

QString StandinProcess::sampleData() {
    return qEnvironmentVariable("TARVELO_SOURCE_DIR") + QStringLiteral("/standin");
}

QString StandinProcess::samplePassword(const char* email) {
    QString error;
    // The data files are read again on every call; a read failure gives an empty object and so an
    // empty password.
    const Json document = SampleData::read(sampleData(), &error).value_or(Json::object());
    for (const Json& user : document.value("users", Json::array()))
        if (user.value("email", std::string()) == email)
            return QString::fromStdString(user.value("password", std::string()));
    return {};
}

bool StandinProcess::waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(scaledMs(timeoutMs));
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // qWait runs the event loop, so the output readers and network replies are handled while
        // the condition is polled.
        QTest::qWait(10);
    }
    return true;
}

bool StandinProcess::start(const QStringList& extra, int timeoutMs) {
    // "--port 0" lets the program take a free port, which startWith reads back from its output.
    return startWith(QStringList{"--port", "0", "--data", sampleData()} + extra, timeoutMs);
}

bool StandinProcess::startWith(const QStringList& arguments, int timeoutMs) {
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput,
                     [this] { m_stdout += QString::fromUtf8(m_process.readAllStandardOutput()); });
    QObject::connect(&m_process, &QProcess::readyReadStandardError,
                     [this] { m_stderr += QString::fromUtf8(m_process.readAllStandardError()); });
    m_process.start(program(), arguments);
    static const QRegularExpression listening(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)/api"));
    // The wait also ends when the process exits, so a start-up failure returns early instead of
    // using the whole timeout; that is why the match is checked again below.
    const bool up =
        waitFor([this] { return listening.match(m_stdout).hasMatch() || m_process.state() == QProcess::NotRunning; },
                timeoutMs);
    const auto match = listening.match(m_stdout);
    if (!up || !match.hasMatch())
        return false;
    m_port = static_cast<quint16>(match.captured(1).toUInt());
    return true;
}

int StandinProcess::runToEnd(const QStringList& arguments, int timeoutMs) {
    m_process.start(program(), arguments);
    if (!m_process.waitForFinished(scaledMs(timeoutMs)))
        return -1;
    m_stdout = QString::fromUtf8(m_process.readAllStandardOutput());
    m_stderr = QString::fromUtf8(m_process.readAllStandardError());
    // A crash counts as -1, the same as a timeout.
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}
