#include "Chips.h"

#include "Style.h"
#include "Widgets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QTimer>

namespace Ui {

namespace {

const char* const kChipAccessible = "kitChipAccessible";

bool isTile(const QAbstractButton* button) {
    return button->property("kit").toByteArray() == "tile";
}

// Qt offers assistive tools only "Toggle" on a checkable button, and toggling flips its state
// without a click: a chip whose screen acts on its click (a sub-tab, a filter) would turn checked
// and change nothing. Through this interface both actions are the click itself.
class ChipAccessible : public QAccessibleWidget {
public:
    explicit ChipAccessible(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        const QString text = QAccessibleWidget::text(t);
        return t == QAccessible::Name && text.isEmpty() ? withoutIcons(button()->text()) : text;
    }

    // A tile is a choice: the chosen one reads as checked, whether or not its button is checkable.
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const bool tile = isTile(button());
        s.checkable = button()->isCheckable() || tile;
        s.checked = button()->isChecked() || (tile && button()->property("selected").toBool());
        s.pressed = button()->isDown();
        return s;
    }

    QStringList actionNames() const override {
        QStringList names;
        if (widget()->isEnabled()) {
            if (!button()->isCheckable())
                names << pressAction();
            if (button()->isCheckable() || isTile(button()))
                names << toggleAction();
        }
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override {
        if (!widget()->isEnabled())
            return;
        if (name == pressAction() || name == toggleAction())
            button()->click();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* chipInterface(const QString&, QObject* object) {
    if (object && object->property(kChipAccessible).toBool())
        if (auto* button = qobject_cast<QAbstractButton*>(object))
            return new ChipAccessible(button);
    return nullptr;
}

} // namespace

void installChipAccessibility(QAbstractButton* button) {
    static const bool installed = [] {
        QAccessible::installFactory(chipInterface);
        return true;
    }();
    (void)installed;
    button->setProperty(kChipAccessible, true);
    // The button's base may have asked for its interface while it was built (setting its text does),
    // before it was a chip: that one is dropped, so that the next question gets the chip's.
    if (QAccessibleInterface* early = QAccessible::queryAccessibleInterface(button))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(early));
}

namespace {

// The width the label gains when the style sheet draws it bold (a checked or selected state).
int boldExtra(const QPushButton* b) {
    QFont bold = b->font();
    bold.setBold(true);
    int extra = 0;
    for (const QString& line : b->text().split(QLatin1Char('\n')))
        extra = qMax(extra, QFontMetrics(bold).horizontalAdvance(line) - b->fontMetrics().horizontalAdvance(line));
    return qMax(0, extra);
}
} // namespace

int BoldExtra::of(const QPushButton* button) const {
    if (m_extra < 0 || button->text() != m_text || button->font() != m_font) {
        m_text = button->text();
        m_font = button->font();
        m_extra = boldExtra(button);
    }
    return m_extra;
}

Chip::Chip(const QString& text, const QString& objectName, QWidget* parent, ChipLook look, Tone tone)
    : PushButton(text, parent) {
    installChipAccessibility(this);
    setObjectName(objectName);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(withoutIcons(text));
    installStyle();
    setLook(this, look == ChipLook::Solid ? "chip" : "softChip", tone);
}

void Chip::setLabel(const QString& text) {
    if (this->text() == text)
        return;
    setText(text);
    setAccessibleName(withoutIcons(text));
}

QSize Chip::sizeHint() const {
    return QPushButton::sizeHint() + QSize(m_boldExtra.of(this), 0);
}

QSize Chip::minimumSizeHint() const {
    return QPushButton::minimumSizeHint() + QSize(m_boldExtra.of(this), 0);
}

SelectionTile::SelectionTile(const QString& text, const QString& objectName, QWidget* parent)
    : PushButton(text, parent) {
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(withoutIcons(text));
    installStyle();
    setProperty("kit", QByteArray("tile"));
    setProperty("selected", false);
    installChipAccessibility(this);
}

void SelectionTile::setSelectedTile(bool selected) {
    setSelected(this, selected);
}

bool SelectionTile::isSelectedTile() const {
    return property("selected").toBool();
}

QSize SelectionTile::sizeHint() const {
    return QPushButton::sizeHint() + QSize(m_boldExtra.of(this), 0);
}

ChoiceGroup::ChoiceGroup(QObject* parent) : QObject(parent) {}

void ChoiceGroup::add(const QString& value, QPushButton* button) {
    m_buttons.emplace_back(value, button);
    QObject::connect(button, &QPushButton::clicked, this, [this, value] {
        m_value = value;
        refresh();
        if (onChosen)
            onChosen(value);
    });
    // A state flipped without a click (a toggle) is put back: exactly one stays checked.
    QObject::connect(button, &QPushButton::toggled, this, [this] {
        if (!m_refreshing)
            QTimer::singleShot(0, this, [this] { refresh(); });
    });
    refresh();
}

void ChoiceGroup::setValue(const QString& value) {
    m_value = value;
    refresh();
}

QPushButton* ChoiceGroup::button(const QString& value) const {
    for (const auto& [v, b] : m_buttons)
        if (v == value)
            return b;
    return nullptr;
}

void ChoiceGroup::refresh() {
    m_refreshing = true;
    for (const auto& [v, b] : m_buttons) {
        const bool on = v == m_value;
        if (b->isCheckable())
            b->setChecked(on);
        if (auto* tile = dynamic_cast<SelectionTile*>(b))
            tile->setSelectedTile(on);
        else if (b->property("selected").isValid() || !b->isCheckable())
            setSelected(b, on);
    }
    m_refreshing = false;
}

} // namespace Ui
