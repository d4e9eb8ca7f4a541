#include "MeasuredLabel.h"

#include "Bidi.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace Ui {

void MeasuredLabel::paintEvent(QPaintEvent* event) {
    const QString& shown = text();
    // A label whose text can be selected is laid out by a text document of its own.
    const Qt::TextInteractionFlags selectable =
        Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
    const bool plainText = textFormat() == Qt::PlainText && !(textInteractionFlags() & selectable) &&
                           pixmap().isNull() && !(buddy() && shown.contains(QLatin1Char('&')));
    if (layoutDirection() != Qt::RightToLeft || shown.isEmpty() || !plainText || shown.isRightToLeft()) {
        QLabel::paintEvent(event);
        return;
    }
    // QLabel's own painting, with the widget's direction in place of the text's.
    QPainter painter(this);
    drawFrame(&painter);
    QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    Qt::Alignment align = QStyle::visualAlignment(Qt::RightToLeft, alignment());
    // A value too long for its place keeps its beginning in sight: the sign and the first digits of
    // an amount, not its cents, are what must not be cut.
    // (The size hint, measured once for the layout, tells whether it fits: measuring the text again
    // at every paint would shape it, and decode its emoji, each time.)
    if (!wordWrap() && sizeHint().width() > width() && readsLeftToRight(shown))
        align = (align & ~Qt::AlignHorizontal_Mask) | Qt::AlignAbsolute | Qt::AlignLeft;
    int inset = indent();
    if (inset < 0 && frameWidth())
        inset = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin();
    if (inset > 0) {
        if (align & Qt::AlignLeft)
            area.setLeft(area.left() + inset);
        if (align & Qt::AlignRight)
            area.setRight(area.right() - inset);
        if (align & Qt::AlignTop)
            area.setTop(area.top() + inset);
        if (align & Qt::AlignBottom)
            area.setBottom(area.bottom() - inset);
    }
    QStyleOption option;
    option.initFrom(this);
    const int flags = int(align) | Qt::TextForceRightToLeft | (wordWrap() ? Qt::TextWordWrap : 0);
    // A Latin text keeps its own order in the right-to-left paragraph: "Smith Jr." ends in its ".",
    // a cut line in its "…".
    style()->drawItemText(&painter, area, flags, option.palette, isEnabled(), isolateLatin(shown), foregroundRole());
}

bool MeasuredLabel::current() const {
    if (text().isEmpty())
        return false;
    // Measuring polishes the label first, as QLabel does: the style sheet may set its font.
    ensurePolished();
    Measured now{text(),
                 font(),
                 contentsMargins(),
                 size() - contentsRect().size(),
                 margin(),
                 indent(),
                 int(alignment()),
                 wordWrap(),
                 int(textFormat()),
                 minimumSize(),
                 maximumSize(),
                 sizePolicy()};
    if (!m_valid || !(now == m_measured)) {
        m_measured = std::move(now);
        m_valid = true;
        m_hint.reset();
        m_minimumHint.reset();
        m_heights.fill({-1, 0});
    }
    return true;
}

QSize MeasuredLabel::sizeHint() const {
    if (!current())
        return QLabel::sizeHint();
    if (!m_hint)
        m_hint = QLabel::sizeHint();
    return *m_hint;
}

QSize MeasuredLabel::minimumSizeHint() const {
    if (!current())
        return QLabel::minimumSizeHint();
    if (!m_minimumHint)
        m_minimumHint = QLabel::minimumSizeHint();
    return *m_minimumHint;
}

int MeasuredLabel::heightForWidth(int width) const {
    if (!current())
        return QLabel::heightForWidth(width);
    for (const auto& [w, h] : m_heights) {
        if (w == width)
            return h;
    }
    const int height = QLabel::heightForWidth(width);
    m_heights[m_next] = {width, height};
    m_next = (m_next + 1) % m_heights.size();
    return height;
}

} // namespace Ui
