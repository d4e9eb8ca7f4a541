/*
 * Installs an application-wide event filter that watches for the first paint of any widget in the
 * window while its native surface is exposed. On that paint it records a "paint" startup mark and
 * queues the callback once on the event loop.
 */
#include "FirstScreenFrame.h"

#include "StartupMarks.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

FirstScreenFrame::FirstScreenFrame(QWidget* window, std::function<void()> callback)
    : QObject(window), m_window(window), m_callback(std::move(callback)) {
    qApp->installEventFilter(this);
}

FirstScreenFrame::~FirstScreenFrame() {
    if (qApp)
        qApp->removeEventFilter(this);
}

bool FirstScreenFrame::eventFilter(QObject* watched, QEvent* event) {
    if (!m_callback || event->type() != QEvent::Paint || !watched->isWidgetType() ||
        static_cast<QWidget*>(watched)->window() != m_window || !m_window->isVisible())
        return false;
    const QWindow* surface = m_window->windowHandle();
    if (!surface || !surface->isExposed())
        return false;
    qApp->removeEventFilter(this);
    StartupMarks::mark("paint");
    // The callback is moved into the queued lambda and then cleared, so any later paint fails the
    // first test and the callback never runs twice.
    QTimer::singleShot(0, m_window, [callback = std::move(m_callback)] { callback(); });
    m_callback = nullptr;
    return false;
}
