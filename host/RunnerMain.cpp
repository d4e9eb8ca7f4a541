/*
 * Loads the application module from the data folder beside the executable and runs its start entry
 * in a view inside a main window. The module is loaded only when app.so, icudtl.dat and the assets
 * folder all exist. The module's unhandled-exception reporter is resolved at the same time.
 * HostApplication passes the message of any exception that escapes an event handler to that
 * reporter. If loading fails, the entry is missing or the entry returns non-zero, one failure line
 * goes to standard error and the exit code is 1.
 */
#include "RunnerMain.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMainWindow>
#include <cstdio>

namespace {
using StartFn = int (*)(QWidget*, int, const char* const*);
using ReportFn = void (*)(const char*);
// Null until the module is loaded, and also when the module lacks the symbol; exceptions are then
// caught and dropped silently.
ReportFn reportUnhandled = nullptr;

class HostApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            if (reportUnhandled)
                reportUnhandled(e.what());
        } catch (...) {
            if (reportUnhandled)
                reportUnhandled("unknown exception");
        }
        // Reached only after a caught exception: the event counts as not handled, and the event
        // loop keeps running instead of terminating.
        return false;
    }
};
} // namespace

int RunnerMain(int argc, char** argv) {
    HostApplication app(argc, argv);
    const QString dataDir = QCoreApplication::applicationDirPath() + QStringLiteral("/data");
    const QString module = dataDir + QStringLiteral("/app.so");
    QLibrary library(module);
    StartFn start = nullptr;
    if (QFileInfo::exists(module) && QFileInfo::exists(dataDir + "/icudtl.dat") &&
        QFileInfo(dataDir + "/assets").isDir() && library.load()) {
        start = reinterpret_cast<StartFn>(library.resolve("tarvelo_app_start"));
        reportUnhandled = reinterpret_cast<ReportFn>(library.resolve("tarvelo_app_report_unhandled"));
    }
    if (!start) {
        std::fputs("Failed to create view controller.\n", stderr);
        return 1;
    }
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("tarvelo"));
    auto* view = new QWidget(&window);
    window.setCentralWidget(view);
    window.setGeometry(10, 10, 1280, 720);
    if (start(view, argc, argv) != 0) {
        std::fputs("Failed to create view controller.\n", stderr);
        return 1;
    }
    window.show();
    return app.exec();
}
