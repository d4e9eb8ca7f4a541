/*
 * Shows queued message bars at the bottom of a window, one at a time. show() records the request,
 * then picks the main window (or the asking widget's window if there is none) and finds or creates
 * that window's BarHost. Each host owns a queue of pending messages and at most one visible bar.
 * Closing a bar, by timer, dismiss button or action, deletes it and pulls the next message from
 * the queue. Two static lists record what was requested and what was shown, and the test helpers
 * read them.
 */
#include "MessageBar.h"

#include "AppState.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <deque>

namespace {

// A queued message. The options carry the action callback with it until the bar shows.
struct Pending {
    QString text;
    MessageBarOptions options;
};

// One per window, made a child of it so that it goes when the window goes. It filters the window's
// events to follow resizes.
class BarHost : public QObject {
public:
    explicit BarHost(QWidget* window) : QObject(window), m_window(window) { window->installEventFilter(this); }

    // Only an idle host shows at once. Otherwise closeBar pulls this message when the current bar
    // goes.
    void enqueue(Pending p) {
        m_queue.push_back(std::move(p));
        if (!m_bar)
            showNext();
    }

    int queued() const { return int(m_queue.size()); }
    QString visible() const { return m_bar ? m_text : QString(); }

    void dismiss() {
        if (m_bar)
            closeBar();
    }

    void trigger() {
        if (!m_bar || !m_action)
            return;
        // The action is copied because closeBar clears m_action and may already show the next bar.
        // The action then runs after its own bar has closed.
        auto action = m_action;
        closeBar();
        action();
    }

    // Shared by every host. A text is added when its bar appears, not when it is asked for.
    static QStringList history;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::Resize)
            place();
        // The event is never consumed, so the window still handles its own resize.
        return false;
    }

private:
    void showNext() {
        if (m_queue.empty() || !m_window)
            return;
        Pending p = std::move(m_queue.front());
        m_queue.pop_front();
        m_text = p.text;
        m_action = p.options.action;
        history << p.text;

        auto* bar = new QFrame(m_window);
        bar->setObjectName(QStringLiteral("messageBar"));
        // Right-to-left, so the label sits on the right and the buttons follow it to the left.
        bar->setLayoutDirection(Qt::RightToLeft);
        bar->setStyleSheet(QStringLiteral("#messageBar{background:%1;border-radius:8px;}"
                                          "#messageBar QLabel{color:%2;}"
                                          "#messageBar QPushButton{color:%2;font-weight:bold;background:transparent;"
                                          "border:none;padding:4px 10px;}")
                               .arg(Ui::css(Ui::messageBarColour(p.options.tone)), Ui::css(Ui::Colour::TextOnFill)));
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(14, 8, 8, 8);
        auto* label = new QLabel((p.options.icon.isEmpty() ? QString() : p.options.icon + QLatin1Char(' ')) + p.text, bar);
        label->setObjectName(QStringLiteral("messageBarText"));
        label->setWordWrap(false);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(label, 1);
        if (!p.options.actionText.isEmpty()) {
            auto* actionButton = new QPushButton(p.options.actionText, bar);
            actionButton->setObjectName(QStringLiteral("messageBarAction"));
            actionButton->setAccessibleName(p.options.actionText);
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
        m_bar = bar;
        place();
        bar->show();
        bar->raise();

        // Only a bar without an action and with a positive duration closes itself. A zero duration
        // keeps it until it is dismissed.
        if (!p.options.action && p.options.durationMs > 0) {
            // The guard makes the timer close only this bar. If it was dismissed early, the
            // pointer is null or m_bar holds a later bar, and nothing happens.
            QPointer<QFrame> which(bar);
            QTimer::singleShot(p.options.durationMs, this, [this, which] {
                if (which && which == m_bar)
                    closeBar();
            });
        }
    }

    void closeBar() {
        if (m_bar) {
            m_bar->hide();
            // deleteLater, because this can run from a click of a button inside the bar.
            m_bar->deleteLater();
        }
        // State is cleared before showNext so that the next message can set its own text and
        // action.
        m_bar = nullptr;
        m_action = nullptr;
        m_text.clear();
        showNext();
    }

    void place() {
        if (!m_bar || !m_window)
            return;
        // The width is at least 360 or the size hint, but at most the window width minus 40. For
        // example, a 1000-wide window with a hint of 300 gives 360, placed at x = 320 and 20
        // pixels above the bottom edge.
        const int width = qMin(m_window->width() - 40, qMax(360, m_bar->sizeHint().width()));
        const int height = m_bar->sizeHint().height();
        m_bar->setGeometry((m_window->width() - width) / 2, m_window->height() - height - 20, width, height);
    }

    QPointer<QWidget> m_window;
    QPointer<QFrame> m_bar;
    QString m_text;
    std::function<void()> m_action;
    std::deque<Pending> m_queue;
};

QStringList BarHost::history;

QWidget* hostWindow(QWidget* from) {
    // Bars live on the main window, so a bar shown just before a dialog closes still appears.
    if (AppState::navigatorKey)
        return AppState::navigatorKey->window();
    // A null widget with no main window gives no window, so show() queues nothing.
    return from ? from->window() : nullptr;
}

// Queries pass create as false, so asking never adds a host to a window.
BarHost* hostFor(QWidget* window, bool create) {
    if (!window)
        return nullptr;
    // BarHost has no meta-object of its own, so findChild/qobject_cast would match any child.
    BarHost* host = nullptr;
    for (QObject* child : window->children())
        if ((host = dynamic_cast<BarHost*>(child)))
            break;
    if (!host && create)
        host = new BarHost(window);
    return host;
}

} // namespace

static QList<MessageBar::Requested>& requested() {
    static QList<MessageBar::Requested> list;
    return list;
}

void MessageBar::show(QWidget* from, const QString& text, const MessageBarOptions& options) {
    if (!from)
        return; // the screen that asked has closed
    // Recorded before any host is found, so a request still counts even when no window takes it.
    requested().push_back({text, options.tone});
    if (auto* host = hostFor(hostWindow(from), true))
        host->enqueue({text, options});
}

void MessageBar::showSuccess(QWidget* from, const QString& text) {
    MessageBarOptions o;
    o.tone = Ui::Tone::Success;
    show(from, text, o);
}

QList<MessageBar::Requested> MessageBar::requestedBars() {
    return requested();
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

QStringList MessageBar::shownTexts() {
    return BarHost::history;
}

static BarHost* currentHost() {
    return hostFor(AppState::navigatorKey ? AppState::navigatorKey->window() : nullptr, false);
}

// The main window's host is asked first. Otherwise the first top-level window that has a bar
// showing answers.
QString MessageBar::visibleText() {
    if (auto* h = currentHost())
        return h->visible();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* h = hostFor(w, false); h && !h->visible().isEmpty())
            return h->visible();
    return {};
}

// Sums the waiting messages of every window. Bars on screen are not counted.
int MessageBar::queuedCount() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* h = hostFor(w, false))
            n += h->queued();
    return n;
}

void MessageBar::dismissVisible() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* h = hostFor(w, false))
            h->dismiss();
}

void MessageBar::triggerVisibleAction() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* h = hostFor(w, false))
            h->trigger();
}

// Empties both records and deletes each window's host together with its queue.
void MessageBar::resetForTests() {
    BarHost::history.clear();
    requested().clear();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* h = hostFor(w, false))
            delete h;
}
