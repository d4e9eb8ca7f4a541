#pragma once

#include "Controls.h"
#include "Tokens.h"

#include <QAbstractButton>
#include <QFont>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <functional>
#include <vector>

// Chips (a pill that can be checked) and selection tiles, and a group that keeps one value chosen.
namespace Ui {

enum class ChipLook {
    Solid, // a checked chip is filled with its tone
    Soft,  // a checked chip takes its tone's tint and frame
};

// The width a button's label gains when drawn bold, measured again only when its text or font
// changes: layouts ask for size hints on every relayout (a flow of chips on each one of its page),
// and each measurement shapes the text twice.
class BoldExtra {
public:
    int of(const QPushButton* button) const;

private:
    mutable QString m_text;
    mutable QFont m_font;
    mutable int m_extra = -1;
};

// Through the accessibility bus the button's press and toggle actions are a click, as a mouse gives,
// and a tile (Ui::setTile) reads as a checkable choice, checked while selected.
void installChipAccessibility(QAbstractButton* button);

// Through the accessibility bus its press and toggle actions are a click, as a mouse gives.
class Chip : public PushButton {
public:
    Chip(const QString& text, const QString& objectName, QWidget* parent, ChipLook look = ChipLook::Solid,
         Tone tone = Tone::Primary);
    // Updates the text and the accessible name together (a chip that shows a count).
    void setLabel(const QString& text);
    // Room for the bold label of the checked state, so that checking a chip never cuts its label.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    BoldExtra m_boldExtra;
};

// A larger choice with a frame that turns blue when selected ("selected" property).
class SelectionTile : public PushButton {
public:
    SelectionTile(const QString& text, const QString& objectName, QWidget* parent);
    void setSelectedTile(bool selected);
    bool isSelectedTile() const;
    QSize sizeHint() const override; // room for the bold label of the selected state

private:
    BoldExtra m_boldExtra;
};

// Keeps exactly one of its buttons selected by value; onChosen runs when the user picks one
// (not when setValue selects it).
class ChoiceGroup : public QObject {
public:
    explicit ChoiceGroup(QObject* parent);

    void add(const QString& value, QPushButton* button);
    void setValue(const QString& value);
    QString value() const { return m_value; }
    QPushButton* button(const QString& value) const;
    const std::vector<std::pair<QString, QPushButton*>>& buttons() const { return m_buttons; }

    std::function<void(const QString& value)> onChosen;

private:
    void refresh();

    QString m_value;
    bool m_refreshing = false;
    std::vector<std::pair<QString, QPushButton*>> m_buttons;
};

} // namespace Ui
