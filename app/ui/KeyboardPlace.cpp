#include "KeyboardPlace.h"

#include "VirtualList.h"

#include "core/FocusChain.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVariant>
#include <QWidget>

namespace Ui {

namespace {

constexpr const char* kPlaceProperty = "kitKeyboardPlace";

// The record a recycled list's control is named after: "_2" of "invoicePay_2".
QString recordOf(const QString& name) {
    const qsizetype cut = name.lastIndexOf(QLatin1Char('_'));
    return cut > 0 ? name.mid(cut) : QString();
}

// The kind of control a recycled list's control is: "invoicePay" of "invoicePay_2" (none without a
// record).
QString kindOf(const QString& name) {
    const qsizetype cut = name.lastIndexOf(QLatin1Char('_'));
    return cut > 0 ? name.left(cut) : QString();
}

// Scrolls area so that w (inside its widget) is in view with a margin around it where there is room.
// QScrollArea::ensureWidgetVisible counts sideways from the left edge, which a right-to-left area
// mirrors: it would scroll a table that reads from the right the wrong way.
void ensureVisibleIn(QScrollArea* area, QWidget* w) {
    constexpr int kMargin = 24;
    QWidget* content = area->widget();
    const QRect r(w->mapTo(content, QPoint(0, 0)), w->size());
    const QRect visible(-content->pos(), area->viewport()->size());
    const auto shift = [](int low, int high, int viewLow, int viewHigh, bool startHigh) {
        if (high - low + 2 * kMargin > viewHigh - viewLow) // larger than the view: its start in view
            return startHigh ? high + kMargin - viewHigh : low - kMargin - viewLow;
        if (high + kMargin > viewHigh)
            return high + kMargin - viewHigh;
        if (low - kMargin < viewLow)
            return low - kMargin - viewLow;
        return 0;
    };
    if (r.left() < visible.left() || r.right() > visible.right()) {
        const bool rtl = area->layoutDirection() == Qt::RightToLeft;
        const int dx = shift(r.left(), r.right(), visible.left(), visible.right(), rtl);
        QScrollBar* bar = area->horizontalScrollBar();
        bar->setValue(bar->value() + (rtl ? -dx : dx));
    }
    if (r.top() < visible.top() || r.bottom() > visible.bottom()) {
        const int dy = shift(r.top(), r.bottom(), visible.top(), visible.bottom(), false);
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + dy);
    }
}

// The page that scrolls the part as a whole, when the part lies inside one.
QScrollArea* pageOf(QWidget* part) {
    for (QWidget* w = part->parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w))
            return area->widget() && area->widget()->isAncestorOf(part) ? area : nullptr;
    return nullptr;
}

// Where the keyboard of a hidden part waits, and the control it goes back to.
class Place : public QObject {
public:
    explicit Place(QWidget* part) : QObject(part), m_part(part) {}

    static Place* of(QWidget* part, bool create) {
        auto* place = static_cast<Place*>(part->property(kPlaceProperty).value<QObject*>());
        if (!place && create) {
            place = new Place(part);
            part->setProperty(kPlaceProperty, QVariant::fromValue<QObject*>(place));
        }
        return place;
    }

    void hold(QWidget* had, QWidget* holder) {
        m_had = had;
        // A recycled list names its controls after their records: the name finds the record's control
        // again after a reload, whichever widget shows it then.
        m_name = had->objectName();
        m_at = placeIn(had, m_part);
        m_page = pageOf(m_part);
        if (QWidget* screen = screenOf())
            m_partAt = placeIn(m_part, screen);
        m_scroll = m_page ? m_page->verticalScrollBar()->value() : 0;
        if (m_holder != holder) {
            if (m_holder)
                m_holder->removeEventFilter(this);
            releaseName();
            m_holder = holder;
            m_holder->installEventFilter(this);
        }
        // Assistive tools read where the keyboard waits: not a nameless filler.
        if (holder->accessibleName().isEmpty()) {
            holder->setAccessibleName(QStringLiteral("جارٍ التحميل"));
            m_namedHolder = true;
        }
        holder->setFocus(Qt::OtherFocusReason);
    }

    // The part shows again: the keyboard goes back if it is still waiting on the holder. If a dialog
    // has it meanwhile, it goes back when the dialog gives the holder the keyboard again.
    void partShown() {
        if (m_part->isVisible())
            releaseName();
        if (m_holder && m_part->isVisible() && m_part->window()->focusWidget() == m_holder)
            giveBack();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_holder && event->type() == QEvent::FocusIn && m_part->isVisible())
            // Not from inside the focus change that is being delivered.
            QTimer::singleShot(0, this, [this] { partShown(); });
        return false;
    }

private:
    bool inside(const QWidget* w) const { return w && (w == m_part || m_part->isAncestorOf(w)); }

    void releaseName() {
        if (m_holder && m_namedHolder)
            m_holder->setAccessibleName(QString());
        m_namedHolder = false;
    }

    QWidget* named() const {
        if (m_name.isEmpty())
            return nullptr;
        for (QWidget* w : m_part->findChildren<QWidget*>(m_name))
            if (FocusChain::isTabStop(w))
                return w;
        return nullptr;
    }

    // The page's content, else the part's parent: where the part stands.
    QWidget* screenOf() const {
        QWidget* screen = m_page && m_page->widget() ? m_page->widget() : m_part->parentWidget();
        return screen && screen->isAncestorOf(m_part) ? screen : nullptr;
    }

    QWidget* target() const {
        if (QWidget* w = named())
            return w;
        if (inside(m_had) && m_had->objectName() == m_name && FocusChain::isTabStop(m_had))
            return m_had;
        // The control is gone or hidden (a row's button that its record no longer offers): another
        // control of the same record ("invoicePrint_2" for "invoicePay_2"), else the one nearest to
        // its place in the part (the record that took the place of one that has gone). A widget
        // that shows another record now is only taken that way, by its place: never by its name.
        if (QWidget* w = nearestControl(m_part, m_name, m_at))
            return w;
        // Nothing left in the part (the list is empty): the screen's control nearest to it.
        if (QWidget* screen = screenOf())
            if (QWidget* w = nearestControl(screen, QString(), m_partAt))
                return w;
        return FocusChain::firstTabStopIn(m_part);
    }

    // The page shrank while the part was away: it scrolls back to where the user was, once it has
    // grown again (its layout is done now rather than on the next pass of the event loop).
    void scrollBack() {
        if (!m_page || !m_page->widget())
            return;
        if (QLayout* layout = m_page->widget()->layout())
            layout->activate();
        QEvent relayout(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(m_page, &relayout);
        m_page->verticalScrollBar()->setValue(m_scroll);
    }

    void giveBack() {
        m_holder->removeEventFilter(this);
        m_holder = nullptr;
        scrollBack();
        QWidget* w = target();
        m_had = nullptr;
        if (!w)
            return;
        w->setFocus(Qt::OtherFocusReason);
        bringIntoView(w);
    }

    QWidget* m_part;
    QPointer<QWidget> m_had;
    QString m_name;
    QPoint m_at;     // where it stood in the part
    QPoint m_partAt; // where the part stands in the screen
    QPointer<QWidget> m_holder;
    bool m_namedHolder = false; // the holder reads as the wait while it holds the keyboard
    QPointer<QScrollArea> m_page;
    int m_scroll = 0;
};

} // namespace

QPoint placeIn(const QWidget* w, const QWidget* within) {
    const QPoint centre = w->rect().center();
    return within->isAncestorOf(w) ? w->mapTo(within, centre) : within->mapFromGlobal(w->mapToGlobal(centre));
}

QWidget* nearestControl(QWidget* within, const QString& name, QPoint at) {
    if (!within)
        return nullptr;
    const QString record = recordOf(name);
    const QString kind = kindOf(name);
    QWidget* best = nullptr;
    int bestTier = 0;
    qint64 bestDistance = 0;
    for (QWidget* w : within->findChildren<QWidget*>()) {
        if (!FocusChain::isTabStop(w))
            continue;
        const QString n = w->objectName();
        // The same record's, the same kind's, any control's; a scroll area that is a stop of its own
        // only when nothing else is.
        int tier = 2;
        if (!record.isEmpty() && recordOf(n) == record)
            tier = 0;
        else if (!kind.isEmpty() && kindOf(n) == kind)
            tier = 1;
        else if (qobject_cast<QAbstractScrollArea*>(w))
            tier = 3;
        // Along the reading line first: the rows above and below are further than the row's
        // own controls.
        const QPoint d = placeIn(w, within) - at;
        const qint64 distance = 16 * qint64(d.y()) * d.y() + qint64(d.x()) * d.x();
        if (!best || tier < bestTier || (tier == bestTier && distance < bestDistance)) {
            best = w;
            bestTier = tier;
            bestDistance = distance;
        }
    }
    return best;
}

bool keepsKeyboardWhileDisabled(QWidget* control) {
    return control && !control->isEnabled() && control->isVisible() && control->window()->focusWidget() == control;
}

void takeKeyboardBackWhenEnabled(QWidget* control) {
    // The window was activated while the control was disabled: Qt could not give it the keyboard.
    if (control && control->isEnabled() && control->isVisible() && control->window()->focusWidget() == control &&
        QApplication::focusWidget() != control && control->window()->isActiveWindow())
        control->setFocus(Qt::OtherFocusReason);
}

void scrollPageToShow(QWidget* pageViewport, QWidget* list, int top, int height) {
    auto* page = pageViewport ? qobject_cast<QScrollArea*>(pageViewport->parentWidget()) : nullptr;
    if (!page || !page->widget() || !page->widget()->isAncestorOf(list))
        return;
    // The band's place in the page, as ensureWidgetVisible would take it.
    const int y = list->mapTo(page->widget(), QPoint(0, top)).y();
    QScrollBar* bar = page->verticalScrollBar();
    const int view = pageViewport->height();
    if (y < bar->value())
        bar->setValue(y);
    else if (y + height > bar->value() + view)
        bar->setValue(y + height - view);
}

void bringIntoView(QWidget* w) {
    if (!w)
        return;
    for (QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        if (auto* list = qobject_cast<VirtualList*>(p))
            list->ensureItemVisible(w);
        else if (auto* area = qobject_cast<QScrollArea*>(p); area && area->widget() && area->widget()->isAncestorOf(w))
            ensureVisibleIn(area, w);
    }
}

void setShownKeepingFocus(QWidget* part, bool shown) {
    if (!part)
        return;
    if (shown) {
        const bool wasHidden = part->isHidden();
        part->setVisible(true);
        if (Place* place = Place::of(part, false); place && wasHidden)
            place->partShown();
        return;
    }
    if (part->isVisible()) {
        QWidget* had = part->window()->focusWidget();
        QWidget* holder = part->parentWidget();
        if (had && (had == part || part->isAncestorOf(had)) && holder && holder->isEnabled())
            Place::of(part, true)->hold(had, holder);
    }
    part->setVisible(false);
}

void showLoadState(bool loading, bool hasRecords, QWidget* busy, QWidget* list, QWidget* empty) {
    if (busy)
        busy->setVisible(loading);
    if (empty)
        setShownKeepingFocus(empty, !loading && !hasRecords);
    setShownKeepingFocus(list, !loading && (hasRecords || !empty));
}

} // namespace Ui
