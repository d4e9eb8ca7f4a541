#include "HostWindow.h"

#include "DpiScale.h"
#include "FirstScreenFrame.h"
#include "HostApplication.h"
#include "StartupMarks.h"

#include <QAbstractEventDispatcher>
#include <QVariant>
#include <QWidget>
#include <QtGui/private/qfontdatabase_p.h>
#include <cstdio>

namespace {

// Qt places a window that carries this property inside the native window it names, as a child
// window, instead of making a window of its own.
constexpr char kEmbeddedParentProperty[] = "_q_embedded_native_parent_handle";

// The toolkit's native event filters see the message first; true when one of them handled it.
bool offerToEngine(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return false;
    MSG msg = {};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wparam;
    msg.lParam = lparam;
    qintptr answer = 0;
    if (!dispatcher->filterNativeEvent(QByteArrayLiteral("windows_generic_MSG"), &msg, &answer))
        return false;
    *result = static_cast<LRESULT>(answer);
    return true;
}

} // namespace

HostWindow::HostWindow(const HostProject& project, ControllerFactory createController)
    : m_project(project),
      m_createController(createController ? std::move(createController)
                                          : ControllerFactory([](int width, int height, const HostProject& p,
                                                                 const ViewController::ViewMaker& makeView) {
                                                return ViewController::create(width, height, p, makeView);
                                            })) {}

HostWindow::~HostWindow() {
    m_viewController.reset();
}

bool HostWindow::OnWindowCreated() {
    if (!Win32Window::OnWindowCreated())
        return false;
    StartupMarks::mark("native-window");
    HWND parent = GetHandle();
    const RECT area = ClientArea();
    // The view's size is logical; the client area's is the monitor's pixels.
    const double scale = DpiScale::factor(GetDpiForWindow(parent));
    const int width = static_cast<int>((area.right - area.left) / scale);
    const int height = static_cast<int>((area.bottom - area.top) / scale);
    auto makeView = [parent] {
        auto* view = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
        view->setProperty(kEmbeddedParentProperty, QVariant::fromValue(reinterpret_cast<WId>(parent)));
        return view;
    };
    m_viewController.reset();
    m_viewController = m_createController(width, height, m_project, makeView);
    if (!m_viewController || !m_viewController->view())
        return false;
    QWidget* view = m_viewController->view();
    // The module's first entry registers no plug-ins and no channels to native code: nothing to do.
    view->move(0, 0);
    view->show(); // its own window; not on the screen until the main window is
    AttachChildContent(reinterpret_cast<HWND>(view->winId()));
    // The start-up figures (TARVELO_BENCH_FIRST_FRAME=1): the window's place and DPI, and the time
    // at which the first frame on screen was done.
    const bool benchmark = qgetenv("TARVELO_BENCH_FIRST_FRAME") == "1";
    new FirstScreenFrame(view, [this, benchmark] {
        if (benchmark) {
            RECT frame = {};
            GetWindowRect(GetHandle(), &frame);
            std::printf("window-rect %ld %ld %ld %ld dpi %u\n", frame.left, frame.top, frame.right - frame.left,
                        frame.bottom - frame.top, GetDpiForWindow(GetHandle()));
            StartupMarks::printFirstFrame();
        }
        HostApplication::applyWindowIcon();
    });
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

LRESULT HostWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    if (m_viewController) {
        LRESULT result = 0;
        if (offerToEngine(window, message, wparam, lparam, &result))
            return result;
    }
    if (message == WM_FONTCHANGE && m_viewController)
        QFontDatabasePrivate::instance()->invalidate(); // the system's fonts are read again
    // The session ends (a logoff, a shutdown): the window closes as the user's close does, before
    // Windows ends the process.
    if (message == WM_ENDSESSION) {
        if (wparam)
            DestroyWindow(window);
        return 0;
    }
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}
