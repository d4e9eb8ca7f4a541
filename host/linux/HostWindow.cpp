#include "HostWindow.h"

#include "FirstScreenFrame.h"
#include "HostApplication.h"
#include "StartupMarks.h"
#include "SystemTheme.h"

HostWindow::HostWindow(const HostProject& project, SystemTheme& theme, ControllerFactory createController)
    : TopLevelWindow(theme), m_project(project),
      m_createController(createController ? std::move(createController)
                                          : ControllerFactory([](int width, int height, const HostProject& p,
                                                                 QWidget* parent) {
                                                return ViewController::create(width, height, p, parent);
                                            })) {}

HostWindow::~HostWindow() {
    m_viewController.reset();
}

bool HostWindow::OnWindowCreated() {
    if (!TopLevelWindow::OnWindowCreated())
        return false;
    StartupMarks::mark("native-window");
    const QRect area = ClientArea();
    m_viewController.reset();
    m_viewController = m_createController(area.width(), area.height(), m_project, this);
    if (!m_viewController || !m_viewController->view())
        return false;
    AttachChildContent(m_viewController->view());
    _watchFirstFrame();
    // Shown only once there is something to show.
    m_viewController->OnNextFrame([this] {
        StartupMarks::mark("show");
        ShowNormal();
    });
    m_viewController->ForceRedraw();
    StartupMarks::mark("offscreen-frame");
    return true;
}

void HostWindow::OnWindowDestroyed() {
    m_viewController.reset();
}

// What waits for the first frame on screen: the window icon and the desktop's dark or light
// preference (a bus call or a child process, which the frame would otherwise share the machine
// with); and, for the start-up benchmark only (TARVELO_BENCH_FIRST_FRAME=1), the CLOCK_MONOTONIC
// time at which that frame was done.
void HostWindow::_watchFirstFrame() {
    const bool benchmark = qgetenv("TARVELO_BENCH_FIRST_FRAME") == "1";
    new FirstScreenFrame(this, [this, benchmark] {
        if (benchmark)
            StartupMarks::printFirstFrame();
        HostApplication::applyWindowIcon();
        theme().watch();
    });
}
