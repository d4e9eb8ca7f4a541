#include "ViewController.h"

#include "HostApplication.h"
#include "StartupMarks.h"

#include <QEvent>
#include <QFileInfo>
#include <QLayout>
#include <QLibrary>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QTimer>
#include <QWindow>
#include <climits>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

void reportFailure() {
    std::fputs("Failed to create view controller.\n", stderr);
    std::fflush(stderr);
}

// Fires once, after the next paint event of the view or of a widget in it has been handled: a view
// that its content covers with opaque widgets gets no paint event of its own.
class NextFrameWatcher : public QObject {
public:
    NextFrameWatcher(QWidget* view, std::function<void()> callback)
        : QObject(view), m_view(view), m_callback(std::move(callback)) {
        qApp->installEventFilter(this);
    }
    ~NextFrameWatcher() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !m_callback || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget != m_view && !m_view->isAncestorOf(widget))
            return false;
        qApp->removeEventFilter(this);
        // Queued, so the frame is complete before the callback runs.
        QTimer::singleShot(0, m_view, [callback = std::move(m_callback)] { callback(); });
        deleteLater();
        return false;
    }

private:
    QWidget* m_view;
    std::function<void()> m_callback;
};

// Takes a frame and keeps nothing of it. Text is laid out and shaped on the way to any engine, so
// the frame costs what the layout and the glyph metrics cost, without pixels; an engine that records
// (QPicture) would also encode every pixmap as PNG, with the image plugins loaded for it.
class DiscardingEngine : public QPaintEngine {
public:
    DiscardingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawTextItem(const QPointF&, const QTextItem&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}
    Type type() const override { return QPaintEngine::User; }
};

// A device of the view's size and resolution, so that fonts resolve as they will on screen.
class DiscardingDevice : public QPaintDevice {
public:
    explicit DiscardingDevice(const QWidget* like) : m_like(like) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return m_like->width();
        case PdmHeight:
            return m_like->height();
        case PdmWidthMM:
            return m_like->widthMM();
        case PdmHeightMM:
            return m_like->heightMM();
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
            return m_like->logicalDpiX();
        case PdmDpiY:
            return m_like->logicalDpiY();
        case PdmPhysicalDpiX:
            return m_like->physicalDpiX();
        case PdmPhysicalDpiY:
            return m_like->physicalDpiY();
        case PdmDevicePixelRatio:
            return int(m_like->devicePixelRatio());
        case PdmDevicePixelRatioScaled:
            return int(m_like->devicePixelRatio() * devicePixelRatioFScale());
        }
        return 0;
    }

private:
    const QWidget* m_like;
    mutable DiscardingEngine m_engine;
};

ViewController::ViewMaker insideParent(QWidget* parent) {
    return [parent] { return new QWidget(parent); };
}

} // namespace

std::unique_ptr<ViewController> ViewController::create(int width, int height, const HostProject& project,
                                                       QWidget* parent) {
    return create(width, height, project, insideParent(parent));
}

std::unique_ptr<ViewController> ViewController::create(int width, int height, const HostProject& project,
                                                       const ViewMaker& makeView) {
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
    return createWithEntry(width, height, project, start, makeView);
}

std::unique_ptr<ViewController> ViewController::createWithEntry(int width, int height, const HostProject& project,
                                                                StartFn start, QWidget* parent) {
    return createWithEntry(width, height, project, start, insideParent(parent));
}

std::unique_ptr<ViewController> ViewController::createWithEntry(int width, int height, const HostProject& project,
                                                                StartFn start, const ViewMaker& makeView) {
    std::unique_ptr<ViewController> controller(new ViewController);
    controller->m_arguments = project.arguments;
    for (const std::string& argument : controller->m_arguments)
        controller->m_argv.push_back(argument.c_str());
    controller->m_argv.push_back(nullptr);

    QWidget* view = makeView();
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
    const QWindow* surface = top->windowHandle();
    if (m_view->isVisible() && surface && surface->isExposed()) {
        m_view->repaint();
        return;
    }
    // A hidden window (or a view in one) is not painted by Qt; the view draws its frame once into a
    // device that keeps nothing. That lays out and shapes every text as the frame on screen will,
    // without the pixels: an image of the whole view would cost as much again in filling and memory.
    DiscardingDevice frame(m_view);
    m_view->render(&frame);
}
