#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QSize>
#include <QSizePolicy>
#include <QString>
#include <array>
#include <optional>

namespace Ui {

// A QLabel that remembers what it measured. QLabel shapes its whole text for every size it is asked
// (an Arabic paragraph or a colour emoji, whose picture is decoded again each time, costs as much as
// painting it): layouts ask a word-wrapped label its height at the same few widths again and again
// while they settle, and QLabel forgets its size hints at every style and font event, also when
// nothing they depend on has changed. The answers are kept for the text, font and box they were
// measured with.
//
// In a right-to-left widget its plain text always reads right to left from the right edge (unless
// told another alignment). QLabel takes both from the text's first strong character, so a label
// that opens with a flag or "ⓘ", or holds only a Latin name or an isolated value, would read left
// to right from the left edge of a right-to-left row. A Latin text (no right-to-left letter) still
// reads in its own order there, its ending "." or "…" at its own end (Ui::isolateLatin).
class MeasuredLabel : public QLabel {
    Q_OBJECT
public:
    explicit MeasuredLabel(QWidget* parent = nullptr) : QLabel(parent) {}
    MeasuredLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Measured {
        QString text;
        QFont font;
        QMargins contents;
        QSize box; // what the frame and the style's padding take
        int margin = 0;
        int indent = 0;
        int alignment = 0;
        bool wrap = false;
        int format = 0;
        QSize minimum;
        QSize maximum;
        QSizePolicy policy;
        bool operator==(const Measured& other) const = default;
    };
    // False for what QLabel measures without text (a picture): it is asked directly.
    bool current() const;

    mutable Measured m_measured;
    mutable bool m_valid = false;
    mutable std::optional<QSize> m_hint;
    mutable std::optional<QSize> m_minimumHint;
    mutable std::array<std::pair<int, int>, 4> m_heights{}; // width -> height; width -1: unused
    mutable size_t m_next = 0;
};

} // namespace Ui
