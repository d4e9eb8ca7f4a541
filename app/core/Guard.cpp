#include "Guard.h"

#include <QDebug>
#include <cstdio>
#include <cxxabi.h>
#include <execinfo.h>
#include <stdexcept>

namespace Guard {

QString currentStackTrace() {
    void* frames[48];
    const int n = backtrace(frames, 48);
    char** symbols = backtrace_symbols(frames, n);
    QString out;
    for (int i = 1; i < n && symbols; ++i) {
        QString line = QString::fromLocal8Bit(symbols[i]);
        // Demangle "module(_Z...+0x12)" where possible.
        const qsizetype open = line.indexOf('('), plus = line.indexOf('+', open);
        if (open >= 0 && plus > open + 1) {
            const QByteArray mangled = line.mid(open + 1, plus - open - 1).toLatin1();
            int status = 0;
            char* name = abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status);
            if (status == 0 && name)
                line = line.left(open + 1) + QString::fromLatin1(name) + line.mid(plus);
            std::free(name);
        }
        out += QStringLiteral("#%1 %2\n").arg(i - 1).arg(line);
    }
    std::free(symbols);
    return out;
}

void logLine(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

void reportUnhandled(const QString& error, const QString& stack) {
    logLine(QStringLiteral("Global Zone Unhandled Error: ") + error + QLatin1Char('\n') + stack);
}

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
    if (previousHandler)
        previousHandler(type, ctx, msg);
    if (type == QtCriticalMsg || type == QtFatalMsg)
        logLine(QStringLiteral("Qt Widgets Framework Error: ") + msg);
}
} // namespace

void installHooks() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    previousHandler = qInstallMessageHandler(frameworkHook);
}

} // namespace Guard

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        Guard::reportUnhandled(Guard::describe(std::current_exception()));
        return false;
    }
}
