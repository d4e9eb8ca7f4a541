/*
 * Builds two table cells. TwoLineCell stacks a main label over a small detail label, with no
 * margins and 2 pixels between them. MarkedText puts a small label in its tone's text colour on
 * the tone's tint, and paints a bar in the tone's strong colour beside it.
 */
#include "Cells.h"

#include "Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace Ui {

TwoLineCell::TwoLineCell(QWidget* parent, Text mainLook) : QWidget(parent) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    main = label(QString(), this, mainLook);
    detail = label(QString(), this, Text::Small);
    col->addWidget(main);
    col->addWidget(detail);
}

MarkedText::MarkedText(QWidget* parent, Tone tone) : QWidget(parent), m_tone(tone) {
    auto* row = new QHBoxLayout(this);
    // The right margin grows by kBar, so the label never runs under the bar that paintEvent draws
    // there.
    row->setContentsMargins(Space::Small, Space::XSmall, Space::Small + kBar, Space::XSmall);
    text = label(QString(), this);
    QFont f = text->font();
    f.setPixelSize(FontSize::Small);
    text->setFont(f);
    QPalette p = text->palette();
    p.setColor(QPalette::WindowText, toneText(tone));
    text->setPalette(p);
    row->addWidget(text);
}

void MarkedText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), tint(m_tone));
    // The bar's x comes from width() alone and not from the layout direction, so it always sits at
    // the right edge.
    p.fillRect(QRect(width() - kBar, 0, kBar, height()), strong(m_tone));
}

} // namespace Ui
