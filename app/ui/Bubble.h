#pragma once

#include "Tokens.h"

#include <QFrame>
#include <QWidget>
#include <optional>

class QLabel;
class QVBoxLayout;

// Chat bubbles: a rounded box with one squared corner, and the line that holds one at a physical
// side of a conversation (the same side whatever the reading direction).
namespace Ui {

class Bubble : public QFrame {
    Q_OBJECT
public:
    enum class Look {
        Filled, // the tone's strong colour, white text
        Tinted, // the tone's tint framed in its border colour, dark text
        Soft,   // the tone's tint without a frame, dark text
    };
    // What a label in the bubble says: the text itself, a secondary line (time, date) or an
    // accent (a writer's name in the tone's colour).
    enum class Role { Main, Secondary, Accent };

    explicit Bubble(QWidget* parent);

    void setLook(Look look, Tone tone);
    Look look() const { return m_look; }
    Tone tone() const { return m_tone; }
    // The physical corner drawn square (Qt::BottomLeftCorner…), or none: all corners round.
    void setSquaredCorner(std::optional<Qt::Corner> corner);
    std::optional<Qt::Corner> squaredCorner() const { return m_corner; }

    QVBoxLayout* content() const { return m_content; }
    // The look of a label for its role on this bubble's look (kept when the look changes).
    void styleText(QLabel* label, Role role, bool bold = false);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();
    void applyLook(QLabel* label) const;

    Look m_look = Look::Soft;
    Tone m_tone = Tone::Neutral;
    std::optional<Qt::Corner> m_corner;
    QVBoxLayout* m_content;
};

// A full-width line of a conversation holding one bubble at its left or right edge, as wide as its
// texts need up to maxWidth; tall as the bubble is for that width.
class BubbleRow : public QWidget {
    Q_OBJECT
public:
    BubbleRow(QWidget* parent, int maxWidth);

    Bubble* bubble() const { return m_bubble; }
    // Qt::AlignLeft or Qt::AlignRight: a physical side. Also fits the bubble to its texts again.
    void setSide(Qt::AlignmentFlag side);
    // Fits the bubble to its texts again (after they changed).
    void refit();
    Qt::AlignmentFlag side() const { return m_side; }
    int maxBubbleWidth() const { return m_maxWidth; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // The bubble's width in a line of this width.
    int bubbleWidth(int lineWidth) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Bubble* m_bubble;
    int m_maxWidth;
    Qt::AlignmentFlag m_side = Qt::AlignLeft;
};

} // namespace Ui
