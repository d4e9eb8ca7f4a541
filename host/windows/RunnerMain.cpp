#include "RunnerMain.h"

#include "DebugConsole.h"
#include "HostApplication.h"
#include "HostFonts.h"
#include "HostWindow.h"
#include "QuitRequests.h"
#include "StartupMarks.h"
#include "WindowsCommandLine.h"

#include <QCoreApplication>
#include <memory>
#include <objbase.h>

int RunnerMain(HINSTANCE) {
    StartupMarks::mark("main");
    DebugConsole::attach();
    // The apartment's result does not matter: the toolkit enters the same one.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    HostProject project;
    project.arguments = WindowsCommandLine::CollectCommandLineArguments();
    // The arguments are the application entry's; Qt sees only the program name, so that none of
    // them is taken as one of Qt's own options.
    static char programName[] = "tarvelo";
    static char* qtArgv[] = {programName, nullptr};
    static int qtArgc = 1;
    HostApplication app(qtArgc, qtArgv);
    StartupMarks::mark("application");
    // Only the main window's close ends the loop (WM_QUIT, posted when it is destroyed).
    app.setQuitOnLastWindowClosed(false);
    project.dataDir = QCoreApplication::applicationDirPath() + QStringLiteral("/data");
    HostFonts::registerShipped(project.assetsDir());

    auto window = std::make_unique<HostWindow>(project);
    if (!window->CreateTopLevelWindow(L"tarvelo", {10, 10}, {1280, 720})) {
        window.reset();
        return 1;
    }
    window->SetQuitWhenClosed(true);
    QuitRequests::install(window->GetHandle());
    // The message loop: each message of the thread's windows is translated and dispatched (the
    // toolkit's native event filters first) until the quit message arrives.
    app.exec();
    QuitRequests::uninstall();
    CoUninitialize();
    window.reset();
    return 0;
}
