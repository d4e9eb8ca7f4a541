#include "HostApplication.h"

#include <cstdio>
#include <exception>

namespace {
HostApplication::Reporter g_reporter = nullptr;
}

HostApplication::HostApplication(int& argc, char** argv) : QApplication(argc, argv) {}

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
