#include "MessageBar.h"

#include "core/AppState.h"
#include "ModalLayer.h"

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
#include <vector>

namespace {

struct Pending {
    QString text;
    MessageBarOptions options;
    QPointer<QObject> sender; // the screen that asked: once it has closed, a bar still queued is not shown
    bool reached = false;     // it has been on screen (and counted among the shown ones)

    // A bar with an action, or with no time of its own, stays until it is used or dismissed.
    bool stays() const { return bool(options.action) || options.durationMs <= 0; }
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

// The one queue of bars. Timed bars follow one another. A bar that stays (one with an action) never
// hides the ones after it: a later bar is shown at once and the staying one is set aside, to come
// back with its action when the later ones have gone (the newest of those set aside first). A bar
// left up would otherwise read as the result of whatever the user did next.
//
// The visible bar stands on the window that takes input: the topmost open dialog while one is open
// (a bar under a dialog would be a lost message), else the main window. It moves when that changes,
// keeping its remaining time, so a bar raised just before a dialog closes still shows on the main
// window. While one of Qt's own modal windows is open (the error dialog, the save dialog) the bar
// due waits, its time not running, and shows when that window has gone: everything beneath such a
// window takes no click, and a bar inside it would mix into its message.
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
        if (m_current && !m_current->stays()) {
            m_queue.push_back(std::move(p));
            return;
        }
        if (m_current)
            setAside();
        m_current = std::move(p);
        present();
    }

    // Bars not on screen that will still show: queued, set aside, or held under Qt's modal window.
    int waiting() const { return int(m_queue.size() + m_aside.size()) + (m_held ? 1 : 0); }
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
        m_expiry.stop();
        dropBar();
        m_held = false;
        m_aside.push_back(std::move(*m_current));
        m_current.reset();
    }

    void showNext() {
        while (!m_queue.empty()) {
            Pending next = std::move(m_queue.front());
            m_queue.pop_front();
            // A bar that waited behind another is dropped once the screen that asked for it has gone.
            if (!next.sender)
                continue;
            // A staying bar would at once give way to the bar behind it: it waits with those set aside.
            const bool laterToCome =
                std::any_of(m_queue.begin(), m_queue.end(), [](const Pending& p) { return bool(p.sender); });
            if (next.stays() && laterToCome) {
                m_aside.push_back(std::move(next));
                continue;
            }
            m_current = std::move(next);
            present();
            return;
        }
        // A bar set aside has already been seen: it comes back whether or not its screen is still open,
        // as it would have stayed had nothing come after it.
        if (m_aside.empty())
            return;
        m_current = std::move(m_aside.back());
        m_aside.pop_back();
        present();
    }

    void closeBar() {
        m_expiry.stop();
        dropBar();
        m_current.reset();
        m_held = false;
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
            return;
        }
        place();
        bar->show();
        bar->raise();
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
        q->enqueue(from, {text, options, from});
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
