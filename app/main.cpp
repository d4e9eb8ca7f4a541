// The application module's entry: the host creates the QApplication and the main window and calls
// tarvelo_app_start with the view to fill.
#include "core/AppState.h"
#include "core/AppTheme.h"
#include "core/Guard.h"
#include "core/PlainTextLabels.h"
#include "shell/TarveloApp.h"

#include "AppModule.h"
#include "platform/ModuleExport.h"
#include "StartupMarks.h"

#include <QVBoxLayout>
#include <QWidget>
#include <exception>

TARVELO_MODULE_EXPORT int tarvelo_app_start(QWidget* view, int argc, const char* const* argv) {
    (void)argc; // the command-line arguments are ignored
    (void)argv;
    int rc = 1;
    Guard::run([&] {
        Guard::installHooks();
        PlainTextLabels::install();
        AppModule::registerScreens();
        AppState::loadSavedConfig();
        StartupMarks::mark("process-state");
        AppTheme::applyProcessTheme();
        StartupMarks::mark("theme-fonts");
        auto* layout = view->layout() ? view->layout() : new QVBoxLayout(view);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new TarveloApp(view));
        StartupMarks::mark("login-built");
        rc = 0;
    });
    return rc;
}

// The host's event-dispatch guard hands what it caught here, so every such line has one format.
TARVELO_MODULE_EXPORT void tarvelo_app_report_unhandled(const char* error) {
    Guard::reportUnhandled(QString::fromUtf8(error));
}
