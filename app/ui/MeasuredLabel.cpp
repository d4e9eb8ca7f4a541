#include "MeasuredLabel.h"

namespace Ui {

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
