#include "KeyboardPlace.h"

#include "core/FocusChain.h"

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
        m_page = pageOf(m_part);
        m_scroll = m_page ? m_page->verticalScrollBar()->value() : 0;
        if (m_holder != holder) {
            if (m_holder)
                m_holder->removeEventFilter(this);
            m_holder = holder;
            m_holder->installEventFilter(this);
        }
        holder->setFocus(Qt::OtherFocusReason);
    }

    // The part shows again: the keyboard goes back if it is still waiting on the holder. If a dialog
    // has it meanwhile, it goes back when the dialog gives the holder the keyboard again.
    void partShown() {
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

    QWidget* named() const {
        if (m_name.isEmpty())
            return nullptr;
        for (QWidget* w : m_part->findChildren<QWidget*>(m_name))
            if (FocusChain::isTabStop(w))
                return w;
        return nullptr;
    }

    QWidget* target() const {
        if (QWidget* w = named())
            return w;
        if (inside(m_had) && m_had->objectName() == m_name && FocusChain::isTabStop(m_had))
            return m_had;
        // The control is gone or hidden (a row's button that its record no longer offers): another
        // control of the same record in its row ("invoicePrint_2" for "invoicePay_2"). A recycled row
        // that shows another record now is no place for it: Return there would act on that record.
        const QString record = recordOf(m_name);
        if (!record.isEmpty() && inside(m_had) && m_had != m_part) {
            for (QWidget* around = m_had->parentWidget(); around && around != m_part; around = around->parentWidget()) {
                if (!around->isVisible())
                    continue;
                for (QWidget* w : around->findChildren<QWidget*>())
                    if (recordOf(w->objectName()) == record && FocusChain::isTabStop(w))
                        return w;
            }
        }
        // Else the screen's first control.
        QWidget* screen = m_page && m_page->widget() ? m_page->widget() : m_part->parentWidget();
        if (QWidget* w = screen ? FocusChain::firstTabStopIn(screen) : nullptr)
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
        // In view within each area that scrolls it, from the innermost (a table that scrolls
        // sideways) to the page, as Tab would have brought it there.
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(p); area && area->widget() && area->widget()->isAncestorOf(w))
                area->ensureWidgetVisible(w);
    }

    QWidget* m_part;
    QPointer<QWidget> m_had;
    QString m_name;
    QPointer<QWidget> m_holder;
    QPointer<QScrollArea> m_page;
    int m_scroll = 0;
};

} // namespace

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
