/*
 * Gives the kit's buttons and drop-downs their own painting, plus one event rule. Each paintEvent
 * fills the toolkit's style option, rewrites the label with inDirection and labelDirection, then
 * lets the style draw. The tool button may instead swap a colour emoji for a pixmap in its tone's
 * strong colour. ComboBox carries its direction into its list through a wrapping delegate and onto
 * the popup window. controlRule keeps the wheel away from drop-downs and spin boxes that lack the
 * focus.
 */
#include "Controls.h"

#include "Bidi.h"
#include "EmojiText.h"
#include "KeyboardPlace.h"
#include "Tokens.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace Ui {

void PushButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = inDirection(option.text, labelDirection(option.text, layoutDirection()));
    painter.drawControl(QStyle::CE_PushButton, option);
}

namespace {

// Matches the "tone" property against each name in kAllTones. A missing or unknown name gives
// Neutral, which leaves the label as text.
Tone toneOf(const QWidget* w) {
    const QByteArray name = w->property("tone").toByteArray();
    for (Tone t : kAllTones)
        if (name == toneName(t))
            return t;
    return Tone::Neutral;
}

} // namespace

void ToolButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const Tone tone = toneOf(this);
    // Only a label without an icon that isColourEmoji accepts is swapped. The text is cleared and
    // the style set to icon only, so the tinted pixmap is drawn alone.
    if (tone != Tone::Neutral && option.icon.isNull() && isColourEmoji(option.text)) {
        const QPixmap pix = tintedEmojiPixmap(option.text, font(), strong(tone));
        option.icon = QIcon(pix);
        // deviceIndependentSize keeps the icon at its logical size on high-density screens, rather
        // than at the pixmap's device pixels.
        option.iconSize = pix.deviceIndependentSize().toSize();
        option.text.clear();
        option.toolButtonStyle = Qt::ToolButtonIconOnly;
    } else {
        option.text = inDirection(option.text, labelDirection(option.text, layoutDirection()));
    }
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

namespace {

// The list's items as text in the drop-down's direction (the toolkit's menu-like items lay their
// text out left to right); as high as the list's own items.
class DirectedItems : public QStyledItemDelegate {
public:
    DirectedItems(QAbstractItemDelegate* own, QComboBox* combo)
        : QStyledItemDelegate(combo), m_own(own), m_combo(combo) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // expandedTo takes the larger of each dimension. Items thus stay at least as large as the
        // combo's previous delegate, m_own, made them.
        return m_own->sizeHint(option, index).expandedTo(QStyledItemDelegate::sizeHint(option, index));
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->direction = m_combo->layoutDirection();
        // AlignLeading places the text at the start side of the direction set just above, the
        // combo's own.
        option->displayAlignment = Qt::AlignLeading | Qt::AlignVCenter;
        option->text = inDirection(option->text, labelDirection(option->text, option->direction));
    }

private:
    QAbstractItemDelegate* m_own;
    QComboBox* m_combo;
};

} // namespace

ComboBox::ComboBox(QWidget* parent) : KeepsKeyboardWhileDisabled(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // The current delegate is handed in only so the new one can ask it for size hints.
    setItemDelegate(new DirectedItems(itemDelegate(), this));
}

void ComboBox::showPopup() {
    // The list is a window of its own, which takes the application's direction unless told.
    view()->window()->setLayoutDirection(layoutDirection());
    QComboBox::showPopup();
}

void ComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // The frame was drawn above with the real state. Only the label takes the placeholder, in the
    // placeholder colour, when no item is chosen.
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        option.currentText = placeholderText();
    }
    option.currentText = inDirection(option.currentText, labelDirection(option.currentText, layoutDirection()));
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

namespace {

// Takes in drop-downs and every QAbstractSpinBox, date and time edits included.
QWidget* valueControl(QObject* o) {
    if (qobject_cast<QComboBox*>(o) || qobject_cast<QAbstractSpinBox*>(o))
        return static_cast<QWidget*>(o);
    return nullptr;
}

} // namespace

bool controlRule(QObject* watched, QEvent* event) {
    QWidget* control = valueControl(watched);
    if (!control)
        return false;
    switch (event->type()) {
    case QEvent::Wheel:
        // A control that has the focus falls through to break and handles the wheel as usual.
        if (!control->hasFocus()) {
            // Ignored, the wheel goes on to the parents: the page scrolls.
            event->ignore();
            return true;
        }
        break;
    case QEvent::Polish:
        // Polish comes before the control is first shown. From then on only a click or Tab gives
        // it the focus, so a wheel over it finds it unfocused.
        if (control->focusPolicy() == Qt::WheelFocus)
            control->setFocusPolicy(Qt::StrongFocus);
        break;
    default:
        break;
    }
    return false;
}

} // namespace Ui
