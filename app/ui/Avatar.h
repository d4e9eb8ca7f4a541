#pragma once

#include "Tokens.h"

#include <QLabel>
#include <QString>

// A round avatar with a person's initial: filled in its tone with a white letter when highlighted
// (the default; the selected contact), a light grey disc with a dark letter otherwise. The letter
// is the label's text.
namespace Ui {

class Avatar : public QLabel {
    Q_OBJECT
public:
    explicit Avatar(QWidget* parent, int diameter = 40, Tone tone = Tone::Accent);

    // The first character of name (a whole grapheme), "U" when the name is empty.
    static QString initialOf(const QString& name);

    void setName(const QString& name); // shows its initial
    QString letter() const { return text(); }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tone m_tone;
    bool m_highlighted = true;
};

} // namespace Ui
