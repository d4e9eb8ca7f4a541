#include "MeasuredLabel.h"

#include <QEvent>

namespace Ui {

MeasuredLabel::Measured MeasuredLabel::current() const {
    return {text(),   font(),           contentsMargins(), frameWidth(),     margin(),
            indent(), int(alignment()), wordWrap(),        int(textFormat())};
}

int MeasuredLabel::heightForWidth(int width) const {
    Measured now = current();
    if (!m_valid || !(now == m_measured)) {
        m_measured = std::move(now);
        m_heights.fill({-1, 0});
        m_valid = true;
    }
    for (const auto& [w, h] : m_heights) {
        if (w == width)
            return h;
    }
    const int height = QLabel::heightForWidth(width);
    m_heights[m_next] = {width, height};
    m_next = (m_next + 1) % m_heights.size();
    return height;
}

void MeasuredLabel::changeEvent(QEvent* event) {
    // A style or font change can move what the text is measured with (its font from a style sheet,
    // the frame and padding of its box) in ways the key does not see.
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
        m_valid = false;
        break;
    default:
        break;
    }
    QLabel::changeEvent(event);
}

} // namespace Ui
