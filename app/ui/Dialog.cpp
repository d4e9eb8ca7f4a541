#include "Dialog.h"

#include "Controls.h"
#include "KeyboardPlace.h"
#include "ProgressRing.h"
#include "Widgets.h"

#include "ModalLayer.h"
#include "platform/WindowHints.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace Ui {

namespace {

const char* const kEnterButton = "kitEnterButton";
const char* const kNoAutoDefault = "kitNoAutoDefault";
const char* const kOpenerCloses = "kitDialogsCloseOnOutsideClick";

void settle(QPushButton* b) {
    if (b->property(kEnterButton).toBool())
        return;
    b->setAutoDefault(false);
    b->setDefault(false);
}

// A button that Return and Enter press: a push or tool button with the keyboard (check boxes and
// radios keep Space alone).
QAbstractButton* pressedByReturn(QObject* watched, const QKeyEvent* key) {
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return nullptr;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return nullptr;
    auto* b = qobject_cast<QAbstractButton*>(watched);
    if (!b || (!qobject_cast<QPushButton*>(b) && !qobject_cast<QToolButton*>(b)))
        return nullptr;
    // A key that a child ignored travels up to its parents: only the button's own key counts.
    if (!b->hasFocus() || !b->isEnabled() || !b->isVisible())
        return nullptr;
    return b;
}

// The keyboard rules of every window of the application, in one filter:
// - No push button of a dialog is an auto-default: a focused one would become the default, and a
//   first "quit" button would then take Return. In the kit's windows no button is a default either
//   unless marked with setEnterButton; Qt's own dialogs keep the default they name (a file dialog's
//   "Save" for Return in its name field).
// - Return and Enter on a focused push or tool button press it, as Space does: Qt presses only a
//   default or auto-default button on Return. A held key presses it once.
// - The wheel and polish rules of drop-downs and spin boxes (controlRule).
// - A control that takes the keyboard by Tab is scrolled into view in every area that holds it (a
//   table that scrolls sideways, a list that keeps only the items in view, the page): Qt scrolls only
//   the areas the keyboard leaves from.
// Push buttons are polished before their window shows and again whenever one is added later, so
// polishing is the one moment that sees them all in time (a dialog picks its default when it shows).
class KeyboardRules : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Polish:
            if (auto* b = qobject_cast<QPushButton*>(watched))
                if (QWidget* w = b->window()) {
                    if (w->property(kNoAutoDefault).toBool())
                        settle(b);
                    else if (qobject_cast<QDialog*>(w) && !b->property(kEnterButton).toBool())
                        b->setAutoDefault(false);
                }
            controlRule(watched, event);
            break;
        case QEvent::Wheel:
            return controlRule(watched, event);
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && watched->isWidgetType())
                bringIntoView(static_cast<QWidget*>(watched));
            break;
        }
        case QEvent::ShortcutOverride: // no shortcut of the window takes it from the button
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            QAbstractButton* b = pressedByReturn(watched, key);
            if (!b)
                break;
            key->accept();
            if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
                b->click();
            return true;
        }
        default:
            break;
        }
        return false;
    }
};

} // namespace

void setDialogsCloseOnOutsideClick(QWidget* opener, bool closes) {
    opener->setProperty(kOpenerCloses, closes);
}

void installKeyboardRules() {
    static KeyboardRules* rules = nullptr;
    if (rules || !qApp)
        return;
    rules = new KeyboardRules(qApp);
    qApp->installEventFilter(rules);
    ModalLayer::install();
}

void setEnterButton(QPushButton* button) {
    button->setProperty(kEnterButton, true);
    button->setAutoDefault(true);
    button->setDefault(true);
}

void disableAutoDefault(QWidget* window) {
    installKeyboardRules();
    window->setProperty(kNoAutoDefault, true);
    for (QPushButton* b : window->findChildren<QPushButton*>())
        settle(b);
}

Dialog::Dialog(QWidget* parent, const QString& objectName, int width, BodyKind body) : QDialog(parent) {
    installStyle();
    setObjectName(objectName);
    m_closesOnOutsideClick = parent && parent->property(kOpenerCloses).toBool();
    setLayoutDirection(Qt::RightToLeft);
    if (width > 0)
        setFixedWidth(width);
    disableAutoDefault(this);

    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(Space::Medium);

    m_titleRow = new QWidget(this);
    m_titleLayout = new QHBoxLayout(m_titleRow);
    m_titleLayout->setContentsMargins(0, 0, 0, 0);
    m_title = label(QString(), m_titleRow, Text::DialogTitle);
    m_title->setWordWrap(true);
    m_titleLayout->addWidget(m_title, 1);
    outer->addWidget(m_titleRow);

    if (body == BodyKind::Scrolling) {
        m_scroll = new QScrollArea(this);
        m_scroll->setWidgetResizable(true);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Not a stop of its own between the last button and the first field: a focused input is
        // scrolled into view anyway.
        m_scroll->setFocusPolicy(Qt::NoFocus);
        m_bodyWidget = new QWidget(m_scroll);
        m_scroll->setWidget(m_bodyWidget);
        outer->addWidget(m_scroll, 1);
    } else {
        m_bodyWidget = new QWidget(this);
        outer->addWidget(m_bodyWidget, 1);
    }
    m_body = new QVBoxLayout(m_bodyWidget);
    // Inside a scroll area the frames of chips and boxes at the edges would be cut by the viewport.
    const int edge = body == BodyKind::Scrolling ? 2 : 0;
    m_body->setContentsMargins(edge, edge, edge, edge);
    m_body->setSpacing(Space::Medium);

    m_barRow = new QWidget(this);
    m_barRow->setObjectName(QStringLiteral("messageBarRow"));
    auto* barLayout = new QVBoxLayout(m_barRow);
    barLayout->setContentsMargins(0, 0, 0, 0);
    m_barRow->hide();
    outer->addWidget(m_barRow);

    m_actionRows = new QVBoxLayout;
    m_actionRows->setSpacing(Space::Small);
    outer->addLayout(m_actionRows);
    addActionRow();
}

Dialog::~Dialog() {
    // ~QDialog hides it without reaching setVisible below.
    ModalLayer::leave(this, ModalLayer::Leaving::Destroyed);
}

void Dialog::setVisible(bool visible) {
    if (!visible) {
        QDialog::setVisible(false);
        ModalLayer::leave(this);
        return;
    }
    // The modal layer blocks the windows beneath instead of Qt, which would drop a click outside
    // the dialog unseen (open() asks Qt for window modality).
    setWindowModality(Qt::NonModal);
    _settleFocus();
    platform::windowHints().markModal(this);
    QDialog::setVisible(true);
    QPointer<Dialog> self(this);
    ModalLayer::enter(this, [self] {
        if (!self || !self->m_closesOnOutsideClick)
            return false;
        self->reject();
        return true;
    });
}

namespace {

// A control that takes typing: where the focus goes when a dialog shows.
bool isInput(QWidget* w) {
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return !line->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        return !plain->isReadOnly();
    if (auto* rich = qobject_cast<QTextEdit*>(w))
        return !rich->isReadOnly();
    return qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w);
}

// A choice that is the dialog's present value: a selected tile or chip, a checked radio.
bool isSelectedChoice(QAbstractButton* b) {
    if (b->property("selected").toBool())
        return true;
    return b->isCheckable() && b->isChecked() && !qobject_cast<QCheckBox*>(b);
}

// A button that a dialog without input may start on: a red answer (a "delete") stays one key away.
bool isSafeButton(QWidget* w) {
    return qobject_cast<QPushButton*>(w) && w->property("tone").toByteArray() != toneName(Tone::Danger);
}

} // namespace

void Dialog::_settleFocus() {
    if (QWidget* chosen = focusWidget(); chosen && chosen != this)
        return; // its screen put the focus where it belongs
    auto usable = [this](QWidget* w) {
        return w && w->window() == this && w->isEnabled() && w->isVisibleTo(this) && (w->focusPolicy() & Qt::TabFocus);
    };
    // Its first input; in a dialog without one, its selected choice, the button Enter presses, its
    // main button (the first filled one, else the last of its action row), else its first control:
    // never its close icon, which Space would press at once.
    QWidget* choice = nullptr;
    QWidget* enter = nullptr;
    QWidget* filled = nullptr;
    QWidget* first = nullptr;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (!usable(w))
            continue;
        if (isInput(w)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (w == m_close)
            continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (!choice && isSelectedChoice(b))
                choice = b;
            if (!enter && b->property(kEnterButton).toBool())
                enter = b;
            if (!filled && isSafeButton(b) && b->property("kit").toByteArray() == "filled")
                filled = b;
        }
        if (!first)
            first = w;
    }
    QWidget* lastAction = nullptr;
    for (int r = 0; r < m_actionRows->count(); ++r)
        if (QLayout* row = m_actionRows->itemAt(r)->layout())
            for (int i = 0; i < row->count(); ++i)
                if (QWidget* w = row->itemAt(i)->widget(); usable(w) && isSafeButton(w))
                    lastAction = w;
    for (QWidget* w : {choice, enter, filled, lastAction, first})
        if (w) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
}

void Dialog::showMessageBar(QWidget* bar) {
    if (!bar)
        return;
    bar->setParent(m_barRow);
    m_barRow->layout()->addWidget(bar);
    bar->show();
    if (m_barRow->isVisible())
        return;
    const int before = height();
    m_barRow->show();
    if (!isVisible())
        return;
    layout()->activate(); // a height below the new minimum grows at once
    // A plain body keeps its height: the dialog grows by the bar's row. A scrolling body gives the
    // height up unless the dialog has grown already.
    const int row = m_barRow->sizeHint().height() + layout()->spacing();
    if (!m_scroll && height() < before + row)
        resize(width(), before + row);
    _keepOnScreen();
    m_barGrowth = qMax(0, height() - before);
}

void Dialog::dropMessageBar(QWidget* bar) {
    if (bar && bar->parentWidget() == m_barRow) {
        bar->hide();
        bar->setParent(nullptr);
    }
    if (!m_barRow->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty())
        return;
    m_barRow->hide();
    if (m_barGrowth > 0 && isVisible()) {
        layout()->activate();
        resize(width(), qMax(minimumHeight(), height() - m_barGrowth));
    }
    m_barGrowth = 0;
}

void Dialog::_keepOnScreen() {
    const QScreen* where = screen();
    if (!where)
        return;
    const QRect room = where->availableGeometry();
    const int frame = frameGeometry().height() - height();
    if (height() + frame > room.height())
        resize(width(), qMax(minimumHeight(), room.height() - frame));
    const QRect outer = frameGeometry();
    if (outer.bottom() > room.bottom())
        move(x(), qMax(room.top(), y() - (outer.bottom() - room.bottom())));
}

void Dialog::setTitle(const QString& text, Tone tone, const QString& windowTitle) {
    m_title->setText(text);
    Ui::setText(m_title, Text::DialogTitle, tone);
    setWindowTitle(windowTitle.isEmpty() ? withoutIcons(text) : windowTitle);
}

QToolButton* Dialog::addCloseButton(const QString& objectName, const QString& tooltip) {
    QToolButton* close = iconButton(QStringLiteral("✕"), tooltip, objectName, m_titleRow);
    QObject::connect(close, &QToolButton::clicked, this, &QDialog::reject);
    m_titleLayout->addWidget(close, 0, Qt::AlignTop);
    m_close = close;
    return close;
}

void Dialog::addTitleWidget(QWidget* widget) {
    widget->setParent(m_titleRow);
    const int at = m_close ? m_titleLayout->indexOf(m_close) : m_titleLayout->count();
    m_titleLayout->insertWidget(at, widget, 0, Qt::AlignVCenter);
}

void Dialog::setTitleIcon(QWidget* icon) {
    icon->setParent(m_titleRow);
    m_titleLayout->insertWidget(0, icon, 0, Qt::AlignVCenter);
}

void Dialog::setTitleRowVisible(bool visible) {
    m_titleRow->setVisible(visible);
}

QPushButton* Dialog::addAction(const QString& text, const QString& objectName, Button look, Tone tone,
                               const QString& accessibleName) {
    QPushButton* b = button(text, objectName, this, look, tone, accessibleName);
    m_actions->addWidget(b);
    return b;
}

void Dialog::addActionWidget(QWidget* widget, int stretch) {
    m_actions->addWidget(widget, stretch);
}

BusyButton* Dialog::addBusyAction(const QString& icon, const QString& label, const QString& objectName, Button look,
                                  Tone tone) {
    auto* b = new BusyButton(icon, label, objectName, this);
    setButton(b, look, tone);
    if (look != Button::Filled)
        b->setRingColour(strong(tone));
    m_actions->addWidget(b);
    return b;
}

void Dialog::addActionStretch() {
    m_actions->addStretch();
}

QHBoxLayout* Dialog::addActionRow() {
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(Space::Small);
    m_actionRows->addLayout(m_actions);
    return m_actions;
}

QPushButton* Dialog::addCancel(const QString& objectName, const QString& text) {
    QPushButton* b = addAction(text, objectName, Button::Outline);
    QObject::connect(b, &QPushButton::clicked, this, &QDialog::reject);
    return b;
}

} // namespace Ui
