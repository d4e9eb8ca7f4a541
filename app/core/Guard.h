#pragma once

#include <QApplication>
#include <QString>
#include <exception>
#include <utility>

// The top-level guard: nothing thrown may cross the event loop. Everything caught here is logged
// to standard output as "Global Zone Unhandled Error: <error>" and a stack trace, and the program
// goes on.
namespace Guard {

QString currentStackTrace();

// Writes the guard's lines (whole lines, flushed) to standard output.
void reportUnhandled(const QString& error, const QString& stack = currentStackTrace());

// Writes any other diagnostic line of the hooks.
void logLine(const QString& line);

QString describe(std::exception_ptr e);

// Runs fn; whatever it throws is reported instead of escaping.
template <class F> void run(F&& fn) noexcept {
    try {
        std::forward<F>(fn)();
    } catch (...) {
        reportUnhandled(describe(std::current_exception()));
    }
}

// Wraps a callback (reply, timer, process) in the guard.
template <class F> auto wrap(F fn) {
    return [fn = std::move(fn)](auto&&... args) mutable noexcept {
        run([&] { fn(std::forward<decltype(args)>(args)...); });
    };
}

// Installs the toolkit's message hook (the framework error hook). Idempotent.
void installHooks();

} // namespace Guard

// A QApplication whose event dispatch is guarded: for tests and anything that creates its own.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};
