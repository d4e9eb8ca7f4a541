#pragma once

#include "Tokens.h"

#include <QFrame>
#include <QLabel>

// Status badges (a pill on a tint of the status colour) and counter cards (an icon, a caption and
// a figure in the tone's colour). Both paint their own background, so a table of thousands of rows
// can recolour them cheaply.
namespace Ui {

class StatusBadge : public QLabel {
    Q_OBJECT

public:
    explicit StatusBadge(QWidget* parent = nullptr, Tone tone = Tone::Neutral);
    void setTone(Tone tone);
    Tone tone() const { return m_tone; }
    // Sets text and tone together.
    void set(const QString& text, Tone tone);
    // Filled with the tone's strong colour and white text (a count on a dark header, an icon tile),
    // instead of the tint.
    void setFilled(bool filled);
    bool isFilled() const { return m_filled; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tone m_tone;
    bool m_filled = false;
};

// A square tile of side px with an emoji on the tone's tint (the icon at the start of a title).
StatusBadge* iconTile(const QString& icon, Tone tone, int side, QWidget* parent);

class CounterCard : public QFrame {
public:
    // width/height 0: sized by the layout.
    CounterCard(const QString& caption, const QString& icon, Tone tone, QWidget* parent, int width = 190,
                int height = 76);
    QLabel* valueLabel() const { return m_value; }
    QLabel* captionLabel() const { return m_caption; }
    void setValue(const QString& text);
    // The tinted look (a tint background framed in the tone) instead of a white card.
    void setTinted(bool tinted);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tone m_tone;
    bool m_tinted = true;
    QLabel* m_icon = nullptr;
    QLabel* m_caption = nullptr;
    QLabel* m_value = nullptr;
};

} // namespace Ui

namespace Ui {

// A small solid pill with a count in white (unread messages).
class CountBadge : public QLabel {
public:
    explicit CountBadge(QWidget* parent = nullptr, Tone tone = Tone::Danger);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tone m_tone;
};

} // namespace Ui
