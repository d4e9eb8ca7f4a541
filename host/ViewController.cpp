#include "ViewController.h"

#include "HostApplication.h"
#include "StartupMarks.h"

#include <QEvent>
#include <QFileInfo>
#include <QLayout>
#include <QLibrary>
#include <QPicture>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <vector>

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

std::unique_ptr<ViewController> ViewController::create(int width, int height, const HostProject& project,
                                                       QWidget* parent) {
    const QFileInfo module(project.moduleFile());
    if (!module.isFile() || !QFileInfo(project.icuDataFile()).isFile() || !QFileInfo(project.assetsDir()).isDir()) {
        reportFailure();
        return nullptr;
    }
    auto library = std::make_unique<QLibrary>(module.absoluteFilePath());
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
    StartupMarks::mark("module-loaded");
    // Never unloaded: the module's types and static objects live until the process ends, and so
    // does its library object.
    static auto* loadedModules = new std::vector<std::unique_ptr<QLibrary>>;
    loadedModules->push_back(std::move(library));
    return createWithEntry(width, height, project, start, parent);
}

std::unique_ptr<ViewController> ViewController::createWithEntry(int width, int height, const HostProject& project,
                                                                StartFn start, QWidget* parent) {
    std::unique_ptr<ViewController> controller(new ViewController);
    controller->m_arguments = project.arguments;
    for (const std::string& argument : controller->m_arguments)
        controller->m_argv.push_back(argument.c_str());
    controller->m_argv.push_back(nullptr);

    auto* view = new QWidget(parent);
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
    // Styles first: a layout computed before them would be computed again with their fonts.
    top->ensurePolished();
    StartupMarks::mark("polish");
    if (top->layout())
        top->layout()->activate();
    StartupMarks::mark("layout");
    if (m_view->isVisible()) {
        m_view->repaint();
        return;
    }
    // A hidden window is not painted by Qt; the view draws its frame once into a recording instead.
    // That lays out and shapes every text as the frame on screen will, without the pixels: an image
    // of the whole view would cost as much again in filling and in memory.
    QPicture frame;
    m_view->render(&frame);
}
