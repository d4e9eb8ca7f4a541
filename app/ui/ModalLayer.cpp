#include "ModalLayer.h"

#include "KeyboardPlace.h"

#include "core/FocusChain.h"

#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <vector>

namespace ModalLayer {

namespace {

struct Entry {
    QPointer<QWidget> dialog;
    std::function<bool()> onOutsideClick;
    QPointer<QWidget> returnTo; // the window that takes input again once the dialog has gone
    QPointer<QWidget> opener;   // the control the user was on there when it opened
    QString openerName;         // its name then: a recycled row's control is renamed for its new record
    QPointer<QWidget> screen;   // the part it was opened from, which takes the keyboard when the opener has gone
    QPointer<QWidget> around;   // the page (or the part) in which the opener's place is told
    QPoint openerAt;            // where the opener stood there
};

// Where the user is in each window: the control that took the keyboard last, by the user's hand
// or the program's, but not where Qt moved it on its own because that control was hidden (a
// reload, a page that changes): the place stays the hidden control.
struct Place {
    QPointer<QWidget> window;
    QPointer<QWidget> control;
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

std::vector<Place>& places() {
    static std::vector<Place> list;
    return list;
}

QWidget* placeIn(QWidget* window) {
    for (const Place& p : places())
        if (p.window == window)
            return p.control;
    return nullptr;
}

void setPlace(QWidget* window, QWidget* control) {
    auto& list = places();
    std::erase_if(list, [window](const Place& p) { return !p.window || !p.control || p.window == window; });
    list.push_back({window, control});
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

bool isBarrier(QObject* object) {
    return dynamic_cast<Barrier*>(object) != nullptr;
}

void focusChanged(QWidget* old, QWidget* now) {
    if (!now || isBarrier(now))
        return;
    QWidget* window = now->window();
    if (old && old->window() == window && !old->isVisible())
        return; // Qt moved it on from a control that was hidden
    setPlace(window, now);
}

// Qt's own modal windows: the error dialog, the save dialog, a message box.
bool isQtModal(QObject* watched) {
    auto* w = qobject_cast<QWidget*>(watched);
    return w && w->isWindow() && w->windowModality() != Qt::NonModal;
}

// A Qt modal window that shows takes the keyboard, above any dialog of the layer, and when it goes
// the window that takes input then (a dialog of the layer, another Qt modal window, or the window
// it was opened over) takes it back: with no window manager no window at all would have it. A
// dialog of the layer activated while such a window is open gives the activation to it.
class QtModalWatch : public QObject {
public:
    QtModalWatch() : QObject(qApp) {
        qApp->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, &focusChanged);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
        case QEvent::Show:
            if (isQtModal(watched))
                bringInputForwardLater();
            break;
        case QEvent::Hide:
            if (isQtModal(watched)) {
                QWidget* parent = static_cast<QWidget*>(watched)->parentWidget();
                QPointer<QWidget> beneath = parent ? parent->window() : nullptr;
                QTimer::singleShot(0, qApp, [beneath] {
                    QWidget* input = activeDialog();
                    bringForward(input ? input : beneath.data());
                });
            }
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

// The application-wide filter only looks at the type of each event. It is installed for good: Qt's
// modal windows also open where no dialog of the layer is.
void watchQtModals() {
    static QPointer<QtModalWatch> watch;
    if (!watch && qApp)
        watch = new QtModalWatch;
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

// Where an opener's place is told: the content of the outermost page between it and its screen
// (a place that stays put while the page scrolls), else the screen.
QWidget* aroundOf(QWidget* opener, QWidget* screen) {
    if (!opener || !screen || !screen->isAncestorOf(opener))
        return nullptr;
    QWidget* around = screen;
    for (QWidget* p = opener->parentWidget(); p && p != screen; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p); area && area->widget() && area->widget()->isAncestorOf(opener))
            around = area->widget();
    return around;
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

void install() {
    watchQtModals();
}

void enter(QWidget* dialog, std::function<bool()> onOutsideClick) {
    if (!dialog)
        return;
    watchQtModals();
    auto& list = entries();
    Entry entry;
    entry.dialog = dialog;
    entry.onOutsideClick = std::move(onOutsideClick);
    entry.returnTo = dialog->parentWidget() ? dialog->parentWidget()->window() : QApplication::activeWindow();
    entry.screen = dialog->parentWidget();
    for (const Entry& e : list)
        if (e.dialog == dialog) { // shown again: it still returns where it first came from
            entry.returnTo = e.returnTo;
            entry.opener = e.opener;
            entry.openerName = e.openerName;
            entry.screen = e.screen;
            entry.around = e.around;
            entry.openerAt = e.openerAt;
        }
    if (entry.returnTo == dialog)
        entry.returnTo = nullptr;
    if (!entry.opener && entry.returnTo) {
        QWidget* place = placeIn(entry.returnTo);
        entry.opener = place && place->window() == entry.returnTo ? place : entry.returnTo->focusWidget();
        entry.openerName = entry.opener ? entry.opener->objectName() : QString();
        entry.around = aroundOf(entry.opener, entry.screen);
        if (entry.around)
            entry.openerAt = Ui::placeIn(entry.opener, entry.around);
    }
    std::erase_if(list, [dialog](const Entry& e) { return e.dialog == dialog; });
    list.push_back(std::move(entry));
    sync();
    bringInputForward();
    notifyChanged();
}

namespace {

bool takesFocus(QWidget* w) {
    return w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

// The first control of the part a dialog was opened from (a tab, a card), in the order Tab visits.
// Barriers stand on windows, never inside a part.
QWidget* firstStopIn(QWidget* screen) {
    if (!screen || screen->isWindow() || !screen->isVisible())
        return nullptr;
    return FocusChain::firstTabStopIn(screen);
}

// The control that opened a dialog, when it is still there for the same thing: a list recycles its
// widgets and renames them after the record they show, so a renamed control now stands for another
// record (Return there would act on it), and the record's control, if it is still listed, carries
// the name. A control that holds the keyboard without taking it by Tab (a page keeping the keyboard
// while its list reloads) still counts: it hands it on when it gets it back.
QWidget* openerNow(const Entry& left) {
    QWidget* opener = left.opener;
    const auto usable = [](QWidget* w) { return w && w->isVisible() && w->isEnabled(); };
    if (opener && opener->objectName() == left.openerName && usable(opener))
        return opener;
    if (left.openerName.isEmpty() || !left.screen)
        return nullptr;
    for (QWidget* w : left.screen->findChildren<QWidget*>(left.openerName))
        if (usable(w) && takesFocus(w))
            return w;
    return nullptr;
}

// The keyboard goes back to the control that opened the dialog, or, when that control has gone or
// is hidden now (its row reloaded), to the control nearest to its place (its record's, else one of
// the same kind: the record that took its place), else to its screen's first: never to whatever Qt
// moved it to meanwhile.
void giveBackFocus(const Entry& left) {
    QWidget* window = left.returnTo;
    if (!window)
        return;
    const auto& have = barriers();
    if (std::any_of(have.begin(), have.end(), [window](const auto& b) { return b && b->covered() == window; }))
        return; // another dialog still stands above it
    QWidget* target = openerNow(left);
    if ((!target || target->window() != window) && left.around && left.around->isVisible())
        target = Ui::nearestControl(left.around, left.openerName, left.openerAt);
    if (!target || target->window() != window)
        target = firstStopIn(left.screen);
    if (!target || target->window() != window)
        return;
    target->setFocus(Qt::OtherFocusReason);
    Ui::bringIntoView(target);
    setPlace(window, target);
}

} // namespace

void leave(QWidget* dialog, Leaving how) {
    auto& list = entries();
    std::optional<Entry> left;
    for (const Entry& e : list)
        if (e.dialog == dialog)
            left = e;
    std::erase_if(list, [dialog](const Entry& e) { return e.dialog == dialog || !e.dialog; });
    if (!left && barriers().empty())
        return;
    sync();
    if (left) {
        if (how == Leaving::Hidden)
            giveBackFocus(*left);
        // The keyboard goes back: to the dialog beneath, or to the window it was opened over.
        if (activeDialog())
            bringInputForward();
        else if (left->returnTo && left->returnTo->isVisible())
            left->returnTo->activateWindow();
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
