/*
 * Shows one line of the stored full text, cut with an ellipsis to the width the label has.
 * setFullText stores the text and cuts it, and resizes, font changes and style changes cut it
 * again. The size hint asks for the whole line, but the minimum width is 0, so a layout may shrink
 * the label to nothing.
 */
#include "ElidedLabel.h"

#include <QEvent>
#include <QResizeEvent>

namespace Ui {

namespace {
QString oneLine(QString text) {
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}
} // namespace

ElidedLabel::ElidedLabel(QWidget* parent) : MeasuredLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString& text) {
    // The same text is cut again only while nothing is shown, for example after an earlier cut at
    // width 0.
    if (text == m_full && !this->text().isEmpty())
        return;
    m_full = text;
    setAccessibleName(text);
    elide();
}

QSize ElidedLabel::minimumSizeHint() const {
    return QSize(0, MeasuredLabel::minimumSizeHint().height());
}

QSize ElidedLabel::sizeHint() const {
    // The full single line plus 4 px of slack, so a label given its hint shows the text without a
    // cut.
    return QSize(fontMetrics().horizontalAdvance(oneLine(m_full)) + 4, MeasuredLabel::sizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    MeasuredLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event) {
    MeasuredLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        elide();
}

void ElidedLabel::elide() {
    const QString shown = fontMetrics().elidedText(oneLine(m_full), Qt::ElideRight, qMax(0, contentsRect().width()));
    if (shown != text())
        setText(shown);
}

} // namespace Ui
