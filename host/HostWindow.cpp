#include "HostWindow.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <cstdio>
#include <ctime>

HostWindow::HostWindow(const HostProject& project, SystemTheme& theme, ControllerFactory createController)
    : TopLevelWindow(theme), m_project(project),
      m_createController(createController ? std::move(createController) : ControllerFactory(&ViewController::create)) {}

HostWindow::~HostWindow() {
    if (qApp)
        qApp->removeEventFilter(this);
    m_viewController.reset();
}

bool HostWindow::OnWindowCreated() {
    if (!TopLevelWindow::OnWindowCreated())
        return false;
    const QRect area = ClientArea();
    m_viewController.reset();
    m_viewController = m_createController(area.width(), area.height(), m_project);
    if (!m_viewController || !m_viewController->view())
        return false;
    AttachChildContent(m_viewController->view());
    _watchFirstFrameForBenchmark();
    // Shown only once there is something to show.
    m_viewController->OnNextFrame([this] { ShowNormal(); });
    m_viewController->ForceRedraw();
    return true;
}

void HostWindow::OnWindowDestroyed() {
    m_viewController.reset();
}

// Measurement only: with TARVELO_BENCH_FIRST_FRAME=1 the host prints, once, the CLOCK_MONOTONIC time
// at which the first frame on screen was done, for the start-up benchmark. Nothing else reads it.
void HostWindow::_watchFirstFrameForBenchmark() {
    // Application-wide: a view covered by opaque children gets no paint event of its own.
    if (qgetenv("TARVELO_BENCH_FIRST_FRAME") == "1")
        qApp->installEventFilter(this);
}

bool HostWindow::eventFilter(QObject* watched, QEvent* event) {
    if (!m_benchmarkFrameSeen && event->type() == QEvent::Paint && isVisible() && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        m_benchmarkFrameSeen = true;
        qApp->removeEventFilter(this);
        QTimer::singleShot(0, this, [] {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("first-frame-monotonic-ns %lld\n",
                        static_cast<long long>(now.tv_sec) * 1000000000LL + static_cast<long long>(now.tv_nsec));
            std::fflush(stdout);
        });
    }
    return TopLevelWindow::eventFilter(watched, event);
}
