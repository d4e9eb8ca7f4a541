#include "ViewController.h"

#include "HostApplication.h"

#include <QEvent>
#include <QFileInfo>
#include <QImage>
#include <QLayout>
#include <QLibrary>
#include <QTimer>
#include <cstdio>

namespace {

void reportFailure() {
    std::fputs("Failed to create view controller.\n", stderr);
    std::fflush(stderr);
}

// Fires once, after the watched widget's next paint event has been handled.
class NextFrameWatcher : public QObject {
public:
    NextFrameWatcher(QWidget* view, std::function<void()> callback)
        : QObject(view), m_view(view), m_callback(std::move(callback)) {
        view->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_view && event->type() == QEvent::Paint && m_callback) {
            m_view->removeEventFilter(this);
            // Queued, so the frame is complete before the callback runs.
            QTimer::singleShot(0, m_view, [callback = std::move(m_callback)] { callback(); });
            deleteLater();
        }
        return false;
    }

private:
    QWidget* m_view;
    std::function<void()> m_callback;
};

} // namespace

std::unique_ptr<ViewController> ViewController::create(int width, int height, const HostProject& project) {
    const QFileInfo module(project.moduleFile());
    if (!module.isFile() || !QFileInfo(project.icuDataFile()).isFile() || !QFileInfo(project.assetsDir()).isDir()) {
        reportFailure();
        return nullptr;
    }
    // Never unloaded: the module's types and static objects live until the process ends.
    auto* library = new QLibrary(module.absoluteFilePath());
    StartFn start = nullptr;
    if (library->load()) {
        start = reinterpret_cast<StartFn>(library->resolve("tarvelo_app_start"));
        HostApplication::setUnhandledReporter(
            reinterpret_cast<HostApplication::Reporter>(library->resolve("tarvelo_app_report_unhandled")));
    }
    if (!start) {
        reportFailure();
        return nullptr;
    }
    return createWithEntry(width, height, project, start);
}

std::unique_ptr<ViewController> ViewController::createWithEntry(int width, int height, const HostProject& project,
                                                                StartFn start) {
    std::unique_ptr<ViewController> controller(new ViewController);
    controller->m_arguments = project.arguments;
    for (const std::string& argument : controller->m_arguments)
        controller->m_argv.push_back(argument.c_str());
    controller->m_argv.push_back(nullptr);

    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("hostView"));
    view->resize(width, height);
    controller->m_view = view;
    int rc = 1;
    try {
        rc = start(view, static_cast<int>(controller->m_arguments.size()), controller->m_argv.data());
    } catch (...) {
        rc = 1;
    }
    if (rc != 0 || !controller->m_view) {
        reportFailure();
        return nullptr; // the destructor deletes the view
    }
    return controller;
}

ViewController::~ViewController() {
    delete m_view.data();
}

void ViewController::OnNextFrame(std::function<void()> callback) {
    if (m_view)
        new NextFrameWatcher(m_view, std::move(callback));
}

void ViewController::ForceRedraw() {
    if (!m_view)
        return;
    QWidget* top = m_view->window();
    if (top->layout())
        top->layout()->activate();
    if (m_view->isVisible()) {
        m_view->repaint();
        return;
    }
    // A hidden window is not painted by Qt; render the view once into an image instead, which
    // also warms the caches for the first frame on screen.
    const qreal ratio = top->devicePixelRatioF();
    QImage frame((QSizeF(m_view->size().expandedTo(QSize(1, 1))) * ratio).toSize(),
                 QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(ratio);
    frame.fill(Qt::transparent);
    m_view->render(&frame);
}
