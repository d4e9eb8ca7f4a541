#include "MessageBar.h"

#include "core/AppState.h"
#include "ModalLayer.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <deque>
#include <optional>
#include <set>
#include <vector>

namespace {

constexpr const char* kScreenProperty = "messageBarScreen";

bool isDialogWindow(const QWidget* w) {
    return w->isWindow() && w->parentWidget();
}

// The screen a widget's bars belong to: the nearest marked screen or dialog around it; without either,
// the outermost widget beneath its window.
QWidget* scopeOf(QWidget* w) {
    QWidget* below = w;
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (p->property(kScreenProperty).toBool() || isDialogWindow(p))
            return p;
        if (p->isWindow())
            return below;
        below = p;
    }
    return below;
}

// What a bar belongs to, innermost first: the dialog or screen that asked, then, for a dialog, the
// screen it was opened over, and so on out to the first screen that is no dialog.
std::vector<QPointer<QWidget>> scopesOf(QWidget* from) {
    std::vector<QPointer<QWidget>> scopes;
    for (QWidget* w = from; w;) {
        QWidget* scope = scopeOf(w);
        scopes.emplace_back(scope);
        w = isDialogWindow(scope) ? scope->parentWidget() : nullptr;
    }
    return scopes;
}

struct Pending {
    QString text;
    MessageBarOptions options;
    std::vector<QPointer<QWidget>> scopes; // what it belongs to (scopesOf), innermost first
    bool reached = false;                  // it has been on screen (and counted among the shown ones)

    // A bar with an action, or with no time of its own, stays until it is used or dismissed.
    bool stays() const { return bool(options.action) || options.durationMs <= 0; }
    // The screen it belongs to now: its dialog while that is open, else the screen beneath.
    QWidget* scope() const {
        for (const QPointer<QWidget>& s : scopes)
            if (s)
                return s;
        return nullptr;
    }
    // Its screen is still open (a dialog goes with its screen, so the outermost decides).
    bool alive() const { return scope() != nullptr; }
    QWidget* outermost() const { return scopes.empty() ? nullptr : scopes.back().data(); }
};

// A bar's text on one line per line of its own, each cut with an ellipsis where the bar is too
// narrow (a dialog's width, a long path), so that the bar never widens the window it stands in.
class BarText : public QLabel {
public:
    using QLabel::QLabel;
    // Its whole text where there is room (over the main window); as narrow as its place (a dialog).
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override {
        const QRect area = contentsRect();
        QStringList lines = text().split(QLatin1Char('\n'));
        bool cut = false;
        for (QString& line : lines) {
            if (fontMetrics().horizontalAdvance(line) > area.width()) {
                line = fontMetrics().elidedText(line, Qt::ElideRight, area.width());
                cut = true;
            }
        }
        if (!cut) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        const QString shown = lines.join(QLatin1Char('\n'));
        const Qt::LayoutDirection direction = text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        const int flags = int(QStyle::visualAlignment(direction, alignment())) |
                          (direction == Qt::RightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
        style()->drawItemText(&painter, area, flags, palette(), isEnabled(), shown, foregroundRole());
    }
};

// The one queue of bars. A bar belongs to its screen: a newer bar of the same screen ends it for good
// (an old result that came back would read as the result of what the user did next), and it goes
// when its screen closes. Timed bars of different screens follow one another. A bar that stays (one
// with an action) never hides the ones after it: a later bar is shown at once and the staying one is
// set aside, to come back with its action when the later ones have gone (the newest of those set
// aside first), while its screen is still open.
//
// The visible bar stands on the window that takes input: the topmost open dialog while one is open
// (a bar under a dialog would be a lost message), else the main window, at its bottom. It moves when
// that changes, keeping its remaining time, so a bar raised just before a dialog closes still shows on
// the main window. While one of Qt's own modal windows is open (the error dialog, the save dialog)
// the bar due waits, its time not running, and shows when that window has gone: everything beneath
// such a window takes no click, and a bar inside it would mix into its message.
class BarQueue : public QObject {
public:
    BarQueue() : QObject(qApp) {
        m_expiry.setSingleShot(true);
        connect(&m_expiry, &QTimer::timeout, this, [this] { closeBar(); });
        ModalLayer::onChanged(this, [this] { rehostLater(); });
    }
    ~BarQueue() override { dropBar(); }

    void enqueue(QWidget* from, Pending p) {
        if (QWidget* main = mainWindowOf(from))
            m_main = main;
        watch(p);
        // A newer result of the same screen ends the older ones, waiting or set aside, for good.
        QWidget* scope = p.scope();
        auto sameScreen = [scope](const Pending& other) { return other.scope() == scope; };
        m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(), sameScreen), m_queue.end());
        m_aside.erase(std::remove_if(m_aside.begin(), m_aside.end(), sameScreen), m_aside.end());
        if (m_current && sameScreen(*m_current)) {
            endCurrent();
        } else if (m_current && !m_current->stays()) {
            m_queue.push_back(std::move(p));
            return;
        } else if (m_current) {
            setAside();
        }
        m_current = std::move(p);
        present();
    }

    // Every bar goes.
    void clear() {
        m_queue.clear();
        m_aside.clear();
        endCurrent();
    }

    // Bars not on screen that will still show: queued, set aside, or held under Qt's modal window.
    int waiting() const {
        auto open = [](const Pending& p) { return p.alive(); };
        return int(std::count_if(m_queue.begin(), m_queue.end(), open) +
                   std::count_if(m_aside.begin(), m_aside.end(), open)) +
               (m_held ? 1 : 0);
    }
    QString visible() const { return m_current && m_bar ? m_current->text : QString(); }
    QWidget* bar() const { return m_bar; }

    void dismiss() {
        if (m_current && !m_held)
            closeBar();
    }

    void trigger() {
        if (!m_current || m_held || !m_current->options.action)
            return;
        auto action = m_current->options.action;
        closeBar();
        action();
    }

    QStringList history;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_host) {
            if (event->type() == QEvent::Resize)
                place();
            else if (event->type() == QEvent::Hide)
                rehostLater(); // a dialog that the modal layer does not know went away
        }
        if (watched == m_blocker && event->type() == QEvent::Hide)
            rehostLater();
        return false;
    }

private:
    // Bars belong to the main window, never to a dialog that a screen raised them from.
    static QWidget* mainWindowOf(QWidget* from) {
        if (AppState::navigatorKey)
            return AppState::navigatorKey->window();
        QWidget* w = from ? from->window() : nullptr;
        while (w && qobject_cast<QDialog*>(w) && w->parentWidget())
            w = w->parentWidget()->window();
        return w;
    }

    // A window that gives bars a row of their own (the kit's dialogs).
    static bool holdsBars(QWidget* w) {
        return w && w->isVisible() && w->metaObject()->indexOfMethod("showMessageBar(QWidget*)") >= 0;
    }

    // Qt's own modal window, open above everything else, that has no place for a bar.
    static QWidget* blockingWindow() {
        QWidget* modal = QApplication::activeModalWidget();
        return modal && modal->isVisible() && !holdsBars(modal) ? modal : nullptr;
    }

    // The window that takes input now when it can hold the bar; else the topmost dialog of the layer;
    // else the main window.
    QWidget* hostNow() const {
        if (QWidget* dialog = ModalLayer::activeDialog(); holdsBars(dialog))
            return dialog;
        if (QWidget* dialog = ModalLayer::topDialog(); holdsBars(dialog))
            return dialog;
        return m_main;
    }

    // Puts the current bar on screen, or holds it while Qt's modal window is open.
    void present() {
        if (QWidget* blocker = blockingWindow()) {
            hold(blocker);
            return;
        }
        m_held = false;
        if (!m_current->reached) {
            m_current->reached = true;
            history << m_current->text;
        }
        if (!m_current->stays())
            m_expiry.start(m_current->options.durationMs);
        build();
    }

    void hold(QWidget* blocker) {
        m_held = true;
        if (m_blocker == blocker)
            return;
        if (m_blocker)
            m_blocker->removeEventFilter(this);
        m_blocker = blocker;
        blocker->installEventFilter(this);
        connect(blocker, &QObject::destroyed, this, [this] { rehostLater(); });
    }

    // The staying bar on screen gives way to a later one; it comes back when that has gone.
    void setAside() {
        Pending current = std::move(*m_current);
        endCurrent();
        m_aside.push_back(std::move(current));
    }

    // The bar on screen goes without another taking its place (yet).
    void endCurrent() {
        m_expiry.stop();
        dropBar();
        m_current.reset();
        m_held = false;
    }

    // When a bar's screen closes, the bar goes with it, shown or not.
    void watch(const Pending& p) {
        QWidget* outer = p.outermost();
        if (!outer || m_watched.count(outer))
            return;
        m_watched.insert(outer);
        connect(outer, &QObject::destroyed, this, [this](QObject* gone) {
            m_watched.erase(gone);
            // Later: the screen's widgets (a dialog holding the bar) are still being taken down.
            QTimer::singleShot(0, this, [this] { dropClosed(); });
        });
    }

    void dropClosed() {
        auto closed = [](const Pending& p) { return !p.alive(); };
        m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(), closed), m_queue.end());
        m_aside.erase(std::remove_if(m_aside.begin(), m_aside.end(), closed), m_aside.end());
        if (m_current && closed(*m_current))
            closeBar();
    }

    void showNext() {
        while (!m_queue.empty()) {
            Pending next = std::move(m_queue.front());
            m_queue.pop_front();
            // A bar that waited behind another is dropped once the screen that asked for it has gone.
            if (!next.alive())
                continue;
            // A staying bar would at once give way to the bar behind it: it waits with those set aside.
            const bool laterToCome =
                std::any_of(m_queue.begin(), m_queue.end(), [](const Pending& p) { return p.alive(); });
            if (next.stays() && laterToCome) {
                m_aside.push_back(std::move(next));
                continue;
            }
            m_current = std::move(next);
            present();
            return;
        }
        // A bar set aside comes back while its screen is open, as it would have stayed had nothing
        // come after it.
        while (!m_aside.empty()) {
            Pending back = std::move(m_aside.back());
            m_aside.pop_back();
            if (!back.alive())
                continue;
            m_current = std::move(back);
            present();
            return;
        }
    }

    void closeBar() {
        endCurrent();
        showNext();
    }

    void dropBar() {
        if (m_host)
            m_host->removeEventFilter(this);
        m_lastBuilt = nullptr; // going on purpose
        if (m_bar) {
            if (m_inRow && m_host)
                QMetaObject::invokeMethod(m_host, "dropMessageBar", Q_ARG(QWidget*, m_bar.data()));
            m_bar->hide();
            m_bar->deleteLater();
        }
        m_inRow = false;
        m_bar = nullptr;
        m_host = nullptr;
    }

    void rehostLater() {
        QTimer::singleShot(0, this, [this] { rehost(); });
    }

    void rehost() {
        if (!m_current)
            return;
        if (m_held) {
            present(); // shows now, unless another of Qt's modal windows is open
            return;
        }
        QWidget* host = hostNow();
        if (host == m_host && m_bar) {
            m_bar->raise();
            return;
        }
        dropBar();
        build();
    }

    void build() {
        QWidget* host = hostNow();
        if (!host || !m_current)
            return;
        const Pending& p = *m_current;
        auto* bar = new QFrame(host);
        bar->setObjectName(QStringLiteral("messageBar"));
        bar->setLayoutDirection(Qt::RightToLeft);
        bar->setStyleSheet(QStringLiteral("#messageBar{background:%1;border-radius:8px;}"
                                          "#messageBar QLabel{color:%2;}"
                                          "#messageBar QPushButton{color:%2;font-weight:bold;background:transparent;"
                                          "border:none;padding:4px 10px;}")
                               .arg(Ui::css(Ui::messageBarColour(p.options.tone)), Ui::css(Ui::Colour::TextOnFill)));
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(14, 8, 8, 8);
        auto* label =
            new BarText((p.options.icon.isEmpty() ? QString() : p.options.icon + QLatin1Char(' ')) + p.text, bar);
        label->setObjectName(QStringLiteral("messageBarText"));
        label->setWordWrap(false);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(label, 1);
        if (!p.options.actionText.isEmpty()) {
            auto* actionButton = new QPushButton(p.options.actionText, bar);
            actionButton->setObjectName(QStringLiteral("messageBarAction"));
            actionButton->setAccessibleName(p.options.actionText);
            actionButton->setAutoDefault(false);
            QObject::connect(actionButton, &QPushButton::clicked, this, [this] { trigger(); });
            row->addWidget(actionButton);
        }
        auto* close = new QToolButton(bar);
        close->setObjectName(QStringLiteral("messageBarDismiss"));
        close->setText(QStringLiteral("✕"));
        close->setToolTip(QStringLiteral("إغلاق"));
        close->setAccessibleName(QStringLiteral("إغلاق"));
        close->setStyleSheet(
            QStringLiteral("color:%1;background:transparent;border:none;").arg(Ui::css(Ui::Colour::TextOnFill)));
        QObject::connect(close, &QToolButton::clicked, this, [this] { dismiss(); });
        row->addWidget(close);
        // The host may be deleted with the bar in it (a dialog closed by deletion): the bar moves on.
        QObject::connect(bar, &QObject::destroyed, this, [this](QObject* gone) {
            if (gone == m_lastBuilt && m_current) {
                m_lastBuilt = nullptr;
                rehostLater();
            }
        });
        m_lastBuilt = bar;
        m_bar = bar;
        m_host = host;
        host->installEventFilter(this);
        if (holdsBars(host)) {
            m_inRow = true;
            QMetaObject::invokeMethod(host, "showMessageBar", Q_ARG(QWidget*, bar));
            announce(bar, label->text());
            return;
        }
        place();
        bar->show();
        bar->raise();
        announce(bar, label->text());
    }

    // Assistive tools hear the bar as it shows, as they would an alert.
    static void announce(QWidget* bar, const QString& text) {
        bar->setAccessibleName(text);
        QAccessibleEvent shown(bar, QAccessible::Alert);
        QAccessible::updateAccessibility(&shown);
    }

    // Over the main window: at its bottom, centred.
    void place() {
        if (!m_bar || !m_host || m_inRow)
            return;
        const int width = qMin(m_host->width() - 40, qMax(360, m_bar->sizeHint().width()));
        const int height = m_bar->sizeHint().height();
        m_bar->setGeometry((m_host->width() - width) / 2, qMax(0, m_host->height() - 20 - height), width, height);
    }

    QPointer<QWidget> m_main;
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_blocker; // Qt's modal window that the current bar waits for
    bool m_held = false;         // the current bar waits for m_blocker to go
    QPointer<QWidget> m_bar;
    const QObject* m_lastBuilt = nullptr;
    bool m_inRow = false; // the bar stands in its host's own row
    std::optional<Pending> m_current;
    std::deque<Pending> m_queue;
    std::vector<Pending> m_aside; // staying bars that gave way, the newest last
    std::set<const QObject*> m_watched; // the screens whose closing is watched
    QTimer m_expiry;
};

QPointer<BarQueue>& queueSlot() {
    static QPointer<BarQueue> slot;
    return slot;
}

BarQueue* queue(bool create) {
    QPointer<BarQueue>& slot = queueSlot();
    if (!slot && create && qApp)
        slot = new BarQueue;
    return slot;
}

QList<MessageBar::Requested>& requested() {
    static QList<MessageBar::Requested> list;
    return list;
}

} // namespace

void MessageBar::show(QWidget* from, const QString& text, const MessageBarOptions& options) {
    if (!from)
        return; // the screen that asked has closed
    requested().push_back({text, options.tone});
    if (BarQueue* q = queue(true))
        q->enqueue(from, {text, options, scopesOf(from)});
}

void MessageBar::markScreen(QWidget* screen) {
    if (screen)
        screen->setProperty(kScreenProperty, true);
}

void MessageBar::clearAll() {
    if (BarQueue* q = queue(false))
        q->clear();
}

void MessageBar::showSuccess(QWidget* from, const QString& text) {
    MessageBarOptions o;
    o.tone = Ui::Tone::Success;
    show(from, text, o);
}

void MessageBar::showError(QWidget* from, const QString& text) {
    MessageBarOptions o;
    o.tone = Ui::Tone::Danger;
    show(from, text, o);
}

void MessageBar::showWarning(QWidget* from, const QString& text) {
    MessageBarOptions o;
    o.tone = Ui::Tone::Warning;
    show(from, text, o);
}

QList<MessageBar::Requested> MessageBar::requestedBars() {
    return requested();
}

QStringList MessageBar::shownTexts() {
    BarQueue* q = queue(false);
    return q ? q->history : QStringList();
}

QString MessageBar::visibleText() {
    BarQueue* q = queue(false);
    return q ? q->visible() : QString();
}

QWidget* MessageBar::visibleBar() {
    BarQueue* q = queue(false);
    return q ? q->bar() : nullptr;
}

int MessageBar::queuedCount() {
    BarQueue* q = queue(false);
    return q ? q->waiting() : 0;
}

void MessageBar::dismissVisible() {
    if (BarQueue* q = queue(false))
        q->dismiss();
}

void MessageBar::triggerVisibleAction() {
    if (BarQueue* q = queue(false))
        q->trigger();
}

void MessageBar::resetForTests() {
    requested().clear();
    delete queue(false);
}
