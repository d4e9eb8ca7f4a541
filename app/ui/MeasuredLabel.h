#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QString>
#include <array>

namespace Ui {

// A QLabel that remembers its last heights for a width. Layouts ask a word-wrapped label for its
// height at the same few widths again and again while they settle, and QLabel shapes the whole
// text for every answer (an Arabic paragraph costs as much as painting it). The answers are kept
// for the text, font and box they were measured with.
class MeasuredLabel : public QLabel {
    Q_OBJECT
public:
    explicit MeasuredLabel(QWidget* parent = nullptr) : QLabel(parent) {}
    MeasuredLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Measured {
        QString text;
        QFont font;
        QMargins contents;
        int frame = 0;
        int margin = 0;
        int indent = 0;
        int alignment = 0;
        bool wrap = false;
        int format = 0;
        bool operator==(const Measured& other) const = default;
    };
    Measured current() const;

    mutable Measured m_measured;
    mutable std::array<std::pair<int, int>, 4> m_heights{}; // width -> height; width -1: unused
    mutable size_t m_next = 0;
    mutable bool m_valid = false;
};

} // namespace Ui
