#include "HostApplication.h"

#include "HostIcon.h"

#include <cstdio>
#include <exception>

namespace {
HostApplication::Reporter g_reporter = nullptr;
}

HostApplication::HostApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The desktop finds the installed entry (tarvelo.desktop) of the running program by this name.
    setDesktopFileName(QStringLiteral("tarvelo"));
}

void HostApplication::applyWindowIcon() {
    // Every window of the workstation carries the application icon.
    setWindowIcon(HostIcon::icon());
}

bool HostApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        _report(e.what());
    } catch (...) {
        _report("unknown exception");
    }
    return false;
}

void HostApplication::setUnhandledReporter(Reporter reporter) {
    g_reporter = reporter;
}

void HostApplication::_report(const char* error) {
    if (g_reporter) {
        g_reporter(error);
        return;
    }
    std::printf("Global Zone Unhandled Error: %s\n\n", error);
    std::fflush(stdout);
}
