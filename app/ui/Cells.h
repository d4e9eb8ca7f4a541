#pragma once

#include "Style.h"
#include "Tokens.h"

#include <QWidget>

class QLabel;

// Widget cells that more than one table shows.
namespace Ui {

// A line with a second line in small grey type under it (a guest and, under the name, the room).
class TwoLineCell : public QWidget {
public:
    explicit TwoLineCell(QWidget* parent, Text mainLook = Text::Body);
    QLabel* main = nullptr;
    QLabel* detail = nullptr;
};

// Small text in a tone's dark colour on its tint, with a bar of its strong colour along the right
// edge in both reading directions (a documented reason).
class MarkedText : public QWidget {
public:
    explicit MarkedText(QWidget* parent, Tone tone = Tone::Danger);
    QLabel* text;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kBar = 3;
    Tone m_tone;
};

} // namespace Ui
