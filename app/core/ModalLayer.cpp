#include "ModalLayer.h"

#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace ModalLayer {

namespace {

struct Entry {
    QPointer<QWidget> dialog;
    std::function<bool()> onOutsideClick;
    QPointer<QWidget> returnTo; // the window that takes input again once the dialog has gone
};

struct Listener {
    QPointer<QObject> context;
    std::function<void()> fn;
};

class Barrier;

std::vector<Entry>& entries() {
    static std::vector<Entry> list;
    return list;
}

std::vector<QPointer<Barrier>>& barriers() {
    static std::vector<QPointer<Barrier>> list;
    return list;
}

std::vector<Listener>& listeners() {
    static std::vector<Listener> list;
    return list;
}

const Entry* topEntry() {
    const auto& list = entries();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->dialog && it->dialog->isVisible())
            return &*it;
    return nullptr;
}

// With no window manager nothing else raises, activates or restores a window: a dialog shown, or
// brought forward by a click beside it, would leave the keyboard with the window beneath.
void bringForward(QWidget* window) {
    if (!window || !window->isVisible())
        return;
    if (window->windowState() & Qt::WindowMinimized)
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

// Qt's own modal windows (the error dialog, the save dialog) stay above every dialog of the layer.
void bringInputForward() {
    bringForward(activeDialog());
}

void bringInputForwardLater() {
    QTimer::singleShot(0, qApp, [] { bringInputForward(); });
}

// A click on a barrier belongs to the topmost dialog. It is answered after the click's own
// handling, so that the dialog (and the barrier) may go away.
void outsideClick() {
    if (QApplication::activeModalWidget()) {
        bringInputForwardLater(); // a dialog beneath Qt's modal window neither closes nor comes forward
        return;
    }
    const Entry* top = topEntry();
    if (!top)
        return;
    QPointer<QWidget> dialog = top->dialog;
    std::function<bool()> fn = top->onOutsideClick;
    QTimer::singleShot(0, dialog, [dialog, fn] {
        if (!dialog || !dialog->isVisible())
            return;
        if (!fn || !fn())
            bringForward(dialog);
    });
}

class Barrier : public QWidget {
public:
    explicit Barrier(QWidget* window) : QWidget(window), m_window(window), m_previousFocus(window->focusWidget()) {
        setObjectName(QStringLiteral("modalBarrier"));
        // Keys typed into the window beneath (when the user brings it forward) end here.
        setFocusPolicy(Qt::StrongFocus);
        setGeometry(window->rect());
        window->installEventFilter(this);
        show();
        raise();
        setFocus(Qt::OtherFocusReason);
    }

    QWidget* covered() const { return m_window; }

    void release() {
        hide();
        if (m_window)
            m_window->removeEventFilter(this);
        if (m_previousFocus && m_window && m_previousFocus->window() == m_window)
            m_previousFocus->setFocus(Qt::OtherFocusReason);
        deleteLater();
    }

protected:
    bool event(QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
            e->accept();
            outsideClick();
            return true;
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride: // accepted: no shortcut of the window beneath fires
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::NativeGesture:
            e->accept();
            return true;
        default:
            return QWidget::event(e);
        }
    }

    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched != m_window)
            return false;
        switch (e->type()) {
        case QEvent::Resize:
            setGeometry(m_window->rect());
            break;
        case QEvent::ChildAdded:
            // A part added to the window later must not stand above the barrier.
            if (static_cast<QChildEvent*>(e)->child() != this)
                raise();
            break;
        case QEvent::Close:
            // The window manager's close button of a window beneath a dialog does nothing.
            if (e->spontaneous()) {
                e->ignore();
                return true;
            }
            break;
        case QEvent::WindowActivate:
            QTimer::singleShot(0, this, [] { bringInputForward(); });
            break;
        default:
            break;
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_previousFocus;
};

// A window that the topmost dialog leaves usable: itself, windows opened from it, popups and tips,
// and Qt's own modal windows, which stay above it.
bool isCovered(QWidget* window, QWidget* top) {
    if (window == top || !window->isVisible() || window->windowModality() != Qt::NonModal)
        return false;
    switch (window->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
        return false;
    default:
        break;
    }
    for (QWidget* p = window->parentWidget(); p; p = p->parentWidget())
        if (p == top)
            return false;
    return true;
}

bool isLayerDialog(QObject* object) {
    const auto& list = entries();
    return std::any_of(list.begin(), list.end(), [object](const Entry& e) { return e.dialog == object; });
}

// While the layer has a dialog open: a Qt modal window that shows comes above it, and when it
// goes the window that takes input then is brought forward; a dialog of the layer activated while
// such a window is open gives the activation to it.
class QtModalWatch : public QObject {
public:
    QtModalWatch() : QObject(qApp) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
        case QEvent::Show:
        case QEvent::Hide:
            if (auto* w = qobject_cast<QWidget*>(watched); w && w->isWindow() && w->windowModality() != Qt::NonModal)
                bringInputForwardLater();
            break;
        case QEvent::WindowActivate:
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != watched && isLayerDialog(watched))
                bringInputForwardLater();
            break;
        default:
            break;
        }
        return false;
    }
};

// The application-wide filter sees every event: it is there only while a dialog is open.
void watchQtModals(bool on) {
    static QPointer<QtModalWatch> watch;
    if (on && !watch && qApp) {
        watch = new QtModalWatch;
    } else if (!on && watch) {
        qApp->removeEventFilter(watch);
        watch->deleteLater(); // it may be the filter that is running now
        watch = nullptr;
    }
}

// Puts a barrier on every window beneath the topmost dialog and takes it from every other.
void sync() {
    auto& list = entries();
    std::erase_if(list, [](const Entry& e) { return !e.dialog || !e.dialog->isVisible(); });
    const Entry* top = topEntry();

    std::vector<QWidget*> wanted;
    if (top)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (isCovered(w, top->dialog))
                wanted.push_back(w);

    auto& have = barriers();
    std::erase_if(have, [&wanted](const QPointer<Barrier>& b) {
        if (!b || !b->covered())
            return true;
        if (std::find(wanted.begin(), wanted.end(), b->covered()) != wanted.end())
            return false;
        b->release();
        return true;
    });
    for (QWidget* w : wanted) {
        const bool covered = std::any_of(have.begin(), have.end(), [w](const auto& b) { return b->covered() == w; });
        if (!covered)
            have.emplace_back(new Barrier(w));
    }
    watchQtModals(!list.empty());
}

void notifyChanged() {
    auto& list = listeners();
    std::erase_if(list, [](const Listener& l) { return !l.context; });
    const std::vector<Listener> now = list; // a listener may add another
    for (const Listener& l : now)
        if (l.context)
            l.fn();
}

} // namespace

void enter(QWidget* dialog, std::function<bool()> onOutsideClick) {
    if (!dialog)
        return;
    auto& list = entries();
    QPointer<QWidget> returnTo =
        dialog->parentWidget() ? dialog->parentWidget()->window() : QApplication::activeWindow();
    for (const Entry& e : list)
        if (e.dialog == dialog)
            returnTo = e.returnTo; // shown again: it still returns where it first came from
    std::erase_if(list, [dialog](const Entry& e) { return e.dialog == dialog; });
    list.push_back({dialog, std::move(onOutsideClick), returnTo == dialog ? nullptr : returnTo});
    sync();
    bringInputForward();
    notifyChanged();
}

void leave(QWidget* dialog) {
    auto& list = entries();
    QPointer<QWidget> returnTo;
    bool wasOpen = false;
    for (const Entry& e : list)
        if (e.dialog == dialog) {
            returnTo = e.returnTo;
            wasOpen = true;
        }
    std::erase_if(list, [dialog](const Entry& e) { return e.dialog == dialog || !e.dialog; });
    if (!wasOpen && barriers().empty())
        return;
    sync();
    if (wasOpen) {
        // The keyboard goes back: to the dialog beneath, or to the window it was opened over, whose
        // focus the barrier has put back.
        if (activeDialog())
            bringInputForward();
        else if (returnTo && returnTo->isVisible())
            returnTo->activateWindow();
    }
    notifyChanged();
}

QWidget* topDialog() {
    const Entry* top = topEntry();
    return top ? top->dialog.data() : nullptr;
}

QWidget* activeDialog() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return topDialog();
}

void onChanged(QObject* context, std::function<void()> fn) {
    listeners().push_back({context, std::move(fn)});
}

} // namespace ModalLayer
