#include "FirstFrame.h"

#include "Guard.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace FirstFrame {

namespace {

// Application-wide while it waits: a widget covered by opaque children gets no paint event of its
// own. It goes as soon as the frame has been seen.
class Watcher : public QObject {
public:
    Watcher(QWidget* widget, std::function<void()> fn) : QObject(widget), m_widget(widget), m_fn(std::move(fn)) {
        qApp->installEventFilter(this);
    }
    ~Watcher() override {
        if (qApp)
            qApp->removeEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !m_fn || !watched->isWidgetType() || !m_widget->isVisible())
            return false;
        auto* painted = static_cast<QWidget*>(watched);
        if (painted != m_widget && !m_widget->isAncestorOf(painted))
            return false;
        qApp->removeEventFilter(this);
        // Queued, so the frame is complete before fn runs.
        QTimer::singleShot(0, m_widget, [fn = std::move(m_fn)] { Guard::run(fn); });
        m_fn = nullptr;
        deleteLater();
        return false;
    }

private:
    QWidget* m_widget;
    std::function<void()> m_fn;
};

} // namespace

void after(QWidget* widget, std::function<void()> fn) {
    if (widget && qApp)
        new Watcher(widget, std::move(fn));
}

} // namespace FirstFrame
