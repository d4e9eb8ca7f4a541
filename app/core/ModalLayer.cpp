#include "ModalLayer.h"

#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <vector>

namespace ModalLayer {

namespace {

struct Entry {
    QPointer<QWidget> dialog;
    std::function<bool()> onOutsideClick;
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

void bringForward(QWidget* dialog) {
    dialog->raise();
    dialog->activateWindow();
}

// A click on a barrier belongs to the topmost dialog. It is answered after the click's own
// handling, so that the dialog (and the barrier) may go away.
void outsideClick() {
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
            QTimer::singleShot(0, this, [] {
                if (const Entry* top = topEntry())
                    bringForward(top->dialog);
            });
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

// A window that the topmost dialog leaves usable: itself, windows opened from it, popups and tips.
bool isCovered(QWidget* window, QWidget* top) {
    if (window == top || !window->isVisible())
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
    std::erase_if(list, [dialog](const Entry& e) { return e.dialog == dialog; });
    list.push_back({dialog, std::move(onOutsideClick)});
    sync();
    notifyChanged();
}

void leave(QWidget* dialog) {
    auto& list = entries();
    const auto before = list.size();
    std::erase_if(list, [dialog](const Entry& e) { return e.dialog == dialog || !e.dialog; });
    if (list.size() == before && barriers().empty())
        return;
    sync();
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
