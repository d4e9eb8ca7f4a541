/*
 * Formats uncaught exceptions and toolkit error messages as flushed lines on standard output. The
 * catch points (Guard::run, Guard::wrap and GuardedApplication::notify) turn what was thrown into
 * text through describe and print it with a stack trace through reportUnhandled.
 */
#include "Guard.h"

#include "platform/StackTrace.h"

#include <QDebug>
#include <cstdio>
#include <stdexcept>

namespace Guard {

// Numbers the frames from #0, one per line, and skips one frame so that this function itself is
// left out.
QString currentStackTrace() {
    // Without this function's own frame.
    const QStringList frames = platform::stackFrames(1);
    QString out;
    for (qsizetype i = 0; i < frames.size(); ++i)
        out += QStringLiteral("#%1 %2\n").arg(i).arg(frames[i]);
    return out;
}

void logLine(const QString& line) {
    // The line is encoded and written in a single fwrite, then flushed, so it is already out even
    // if the process ends right after.
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

void reportUnhandled(const QString& error, const QString& stack) {
    logLine(QStringLiteral("Global Zone Unhandled Error: ") + error + QLatin1Char('\n') + stack);
}

// Rethrows the captured exception to find its type. A null exception_ptr throws nothing and
// reaches the final return.
QString describe(std::exception_ptr e) {
    try {
        if (e)
            std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return QString::fromUtf8(ex.what());
    } catch (const QString& s) {
        return s;
    } catch (const char* s) {
        return QString::fromUtf8(s);
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
    return QStringLiteral("unknown exception");
}

namespace {
QtMessageHandler previousHandler = nullptr;

// The framework error hook: the toolkit's own report first, then our one-line prefix for
// critical and fatal messages (the toolkit's errors while building, laying out or painting).
void frameworkHook(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
    // Runs the handler that was installed before this one, so the toolkit's own output is kept.
    if (previousHandler)
        previousHandler(type, ctx, msg);
    if (type == QtCriticalMsg || type == QtFatalMsg)
        logLine(QStringLiteral("Qt Widgets Framework Error: ") + msg);
}
} // namespace

void installHooks() {
    // Without this flag, a second call would store frameworkHook as its own previous handler, and
    // each message would then recurse without end.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    previousHandler = qInstallMessageHandler(frameworkHook);
}

} // namespace Guard

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        // Returning false after a caught throw reports the event as not handled, and the event
        // loop keeps running.
        return QApplication::notify(receiver, event);
    } catch (...) {
        Guard::reportUnhandled(Guard::describe(std::current_exception()));
        return false;
    }
}
