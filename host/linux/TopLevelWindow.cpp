#include "TopLevelWindow.h"

#include "SystemTheme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Assistive tools present a desktop program's main window as a frame named by its caption (a plain
// widget would read as a nameless filler, which screen readers do not offer as a window).
QAccessibleInterface* mainWindowAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("TopLevelWindow") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

TopLevelWindow::TopLevelWindow(SystemTheme& theme, QWidget* parent) : QWidget(parent), m_theme(theme) {
    static const bool readsAsAFrame = [] {
        QAccessible::installFactory(&mainWindowAccessible);
        return true;
    }();
    Q_UNUSED(readsAsAFrame);
    setObjectName(QStringLiteral("hostWindow"));
    connect(&m_theme, &SystemTheme::preferenceChanged, this, &TopLevelWindow::_applyTheme);
}

TopLevelWindow::~TopLevelWindow() {
    DestroyNativeWindow();
}

bool TopLevelWindow::CreateTopLevelWindow(const QString& title, const QPoint& origin, const QSize& size) {
    DestroyNativeWindow();
    setWindowTitle(title);
    // The origin is that of the outer frame, title bar included (setGeometry would place the client
    // area there, and a window manager would put the title bar above it, off the screen's top).
    resize(size);
    move(origin);
    winId(); // the native window now, still unmapped, so its theme is set before it is first shown
    if (!windowHandle())
        return false;
    _applyTheme();
    return OnWindowCreated();
}

void TopLevelWindow::DestroyNativeWindow() {
    OnWindowDestroyed();
    if (testAttribute(Qt::WA_WState_Created))
        destroy();
}

QRect TopLevelWindow::ClientArea() const {
    return QRect(QPoint(0, 0), size());
}

void TopLevelWindow::AttachChildContent(QWidget* content) {
    if (m_childContent && m_childContent != content && layout())
        layout()->removeWidget(m_childContent); // its owner deletes it
    m_childContent = content;
    if (!content)
        return;
    auto* fill = qobject_cast<QVBoxLayout*>(layout());
    if (!fill) {
        fill = new QVBoxLayout(this);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->setSpacing(0);
    }
    fill->addWidget(content);
    content->resize(ClientArea().size());
    content->setFocus();
}

void TopLevelWindow::SetQuitWhenClosed(bool quitWhenClosed) {
    m_quitWhenClosed = quitWhenClosed;
}

bool TopLevelWindow::ShowNormal() {
    showNormal();
    return isVisible();
}

bool TopLevelWindow::OnWindowCreated() {
    return true;
}

void TopLevelWindow::OnWindowDestroyed() {}

void TopLevelWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (!event->isAccepted())
        return;
    m_childContent = nullptr;
    OnWindowDestroyed();
    if (m_quitWhenClosed)
        QCoreApplication::exit(0);
}

void TopLevelWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ThemeChange)
        _applyTheme();
}

bool TopLevelWindow::event(QEvent* event) {
    // Qt gives the focus back to the last focused widget on activation; the content only needs it
    // when nothing inside has had it yet.
    if (event->type() == QEvent::WindowActivate && m_childContent && !focusWidget())
        m_childContent->setFocus();
    return QWidget::event(event);
}

void TopLevelWindow::_applyTheme() {
    ApplySystemTheme(windowHandle(), m_theme);
}
