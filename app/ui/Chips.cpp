#include "Chips.h"

#include "Style.h"
#include "Widgets.h"

#include <QFontMetrics>

namespace Ui {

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
    : QPushButton(text, parent) {
    setObjectName(objectName);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(withoutIcons(text));
    installStyle();
    setProperty("kit", QByteArray(look == ChipLook::Solid ? "chip" : "softChip"));
    setProperty("tone", QByteArray(toneName(tone)));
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

SelectionTile::SelectionTile(const QString& text, const QString& objectName, QWidget* parent) : QPushButton(text, parent) {
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(withoutIcons(text));
    installStyle();
    setProperty("kit", QByteArray("tile"));
    setProperty("selected", false);
}

void SelectionTile::setSelectedTile(bool selected) {
    setSelected(this, selected);
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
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
    for (const auto& [v, b] : m_buttons) {
        const bool on = v == m_value;
        if (b->isCheckable())
            b->setChecked(on);
        if (auto* tile = dynamic_cast<SelectionTile*>(b))
            tile->setSelectedTile(on);
        else if (b->property("selected").isValid() || !b->isCheckable())
            setSelected(b, on);
    }
}

} // namespace Ui
