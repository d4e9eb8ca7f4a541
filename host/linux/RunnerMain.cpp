#include "RunnerMain.h"

#include "CommandLine.h"
#include "FontConfigWarmUp.h"
#include "HostApplication.h"
#include "HostWindow.h"
#include "QuitSignals.h"
#include "StartupMarks.h"
#include "SystemTheme.h"

#include <memory>

int RunnerMain(int argc, char** argv) {
    StartupMarks::mark("main");
    FontConfigWarmUp fonts;
    // The arguments are the application entry's; Qt sees only the program name, so that none of
    // them is taken as one of Qt's own options.
    HostProject project;
    project.arguments = CommandLine::CollectCommandLineArguments(argc, argv);
    static char programName[] = "tarvelo";
    static char* qtArgv[] = {argc > 0 && argv && argv[0] ? argv[0] : programName, nullptr};
    static int qtArgc = 1;
    HostApplication app(qtArgc, qtArgv);
    StartupMarks::mark("application");
    // From here on a termination signal waits for the event loop (held while the window is made).
    QuitSignals quitSignals;
    // Only the main window's close ends the loop, as its quit-when-closed flag says.
    app.setQuitOnLastWindowClosed(false);
    project.dataDir = QCoreApplication::applicationDirPath() + QStringLiteral("/data");

    auto theme = SystemTheme::create();
    auto window = std::make_unique<HostWindow>(project, *theme);
    // The module's first text reads the font configuration: ready by now, read while Qt connected.
    fonts.wait();
    if (!window->CreateTopLevelWindow(QStringLiteral("tarvelo"), QPoint(10, 10), QSize(1280, 720))) {
        window.reset();
        return 1;
    }
    window->SetQuitWhenClosed(true);
    // A logout, kill or service manager ends the workstation as a close of its window does: the
    // view released, the children ended, exit code 0.
    QObject::connect(&quitSignals, &QuitSignals::received, window.get(), [&window] {
        if (!window->close())
            QCoreApplication::exit(0);
    });
    app.exec();
    window.reset();
    return 0;
}
