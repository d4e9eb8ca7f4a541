#include "Dialog.h"

#include "ProgressRing.h"
#include "Widgets.h"

#include "core/ModalLayer.h"
#include "platform/WindowHints.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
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

// Push buttons are polished before their window shows and again whenever one is added later, so
// this is the one place that sees them all in time (a dialog picks its default when it shows).
class AutoDefaultFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish)
            if (auto* b = qobject_cast<QPushButton*>(watched))
                if (QWidget* w = b->window(); w && w->property(kNoAutoDefault).toBool())
                    settle(b);
        return false;
    }
};

void installFilter() {
    static AutoDefaultFilter* filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new AutoDefaultFilter(qApp);
    qApp->installEventFilter(filter);
}

} // namespace

void setDialogsCloseOnOutsideClick(QWidget* opener, bool closes) {
    opener->setProperty(kOpenerCloses, closes);
}

void setEnterButton(QPushButton* button) {
    button->setProperty(kEnterButton, true);
    button->setAutoDefault(true);
    button->setDefault(true);
}

void disableAutoDefault(QWidget* window) {
    installFilter();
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
    ModalLayer::leave(this);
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

} // namespace

void Dialog::_settleFocus() {
    if (QWidget* chosen = focusWidget(); chosen && chosen != this)
        return; // its screen put the focus where it belongs
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (w->window() == this && isInput(w) && w->isEnabled() && w->isVisibleTo(this) &&
            (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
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
