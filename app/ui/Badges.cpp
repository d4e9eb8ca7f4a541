/*
 * Draws self-painted labels and cards in a Tone's colours. StatusBadge paints a rounded pill
 * behind its text, either tinted or filled, and keeps its text colour in step with the fill;
 * iconTile turns one into a fixed emoji square. CounterCard frames an icon, a caption and a
 * figure; CountBadge is a solid pill whose text is always in the fill-contrast colour.
 */
#include "Badges.h"

#include "Style.h"
#include "Widgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace Ui {

StatusBadge::StatusBadge(QWidget* parent, Tone tone) : QLabel(parent), m_tone(tone) {
    setTextFormat(Qt::PlainText);
    setContentsMargins(10, 3, 10, 3);
    QFont f = font();
    f.setBold(true);
    setFont(f);
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setTone(tone);
}

// The text colour depends on m_filled as well as the tone, which is why setFilled reapplies the
// tone.
void StatusBadge::setTone(Tone tone) {
    m_tone = tone;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, m_filled ? colour(Colour::TextOnFill) : strong(tone));
    setPalette(p);
    update();
}

void StatusBadge::setFilled(bool filled) {
    m_filled = filled;
    setTone(m_tone);
}

void StatusBadge::set(const QString& text, Tone tone) {
    // Only what differs is changed, so repeated calls with the same values neither relabel nor
    // recolour.
    if (this->text() != text)
        setText(text);
    if (tone != m_tone)
        setTone(tone);
}

void StatusBadge::paintEvent(QPaintEvent* event) {
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor t = strong(m_tone);
        // Unfilled badges use the tone's strong colour at 12% opacity as their tint.
        if (!m_filled)
            t.setAlphaF(0.12f);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(t);
        // The radius is min(10, h/2): a 20 px badge becomes a full pill, while a 30 px one gets 10
        // px corners.
        p.drawRoundedRect(r, qMin(10.0, r.height() / 2), qMin(10.0, r.height() / 2));
    }
    QLabel::paintEvent(event);
}

StatusBadge* iconTile(const QString& icon, Tone tone, int side, QWidget* parent) {
    auto* tile = new StatusBadge(parent, tone);
    tile->setText(icon);
    // The badge's padding is removed so the emoji sits centred in the fixed square.
    tile->setContentsMargins(0, 0, 0, 0);
    tile->setFixedSize(side, side);
    QFont f = tile->font();
    f.setPixelSize(FontSize::Icon);
    f.setBold(false);
    tile->setFont(f);
    return tile;
}

CounterCard::CounterCard(const QString& caption, const QString& icon, Tone tone, QWidget* parent, int width, int height)
    : QFrame(parent), m_tone(tone) {
    // If either dimension is 0 or less, no fixed size is set and the layout decides.
    if (width > 0 && height > 0)
        setFixedSize(width, height);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Space::Medium, Space::Small, Space::Medium, Space::Small);
    m_icon = label(icon, this, Text::Icon);
    // An empty icon is hidden so that it takes no space in the row.
    m_icon->setVisible(!icon.isEmpty());
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_caption = label(caption, this);
    QPalette muted = m_caption->palette();
    muted.setColor(QPalette::WindowText, colour(Colour::TextSecondary));
    m_caption->setPalette(muted);
    m_value = label(QString(), this, Text::Figure, tone);
    // The figure's accessible name is the caption, so the figure is announced with what it counts.
    m_value->setAccessibleName(caption);
    texts->addWidget(m_caption);
    texts->addWidget(m_value);
    row->addWidget(m_icon);
    row->addLayout(texts, 1);
}

void CounterCard::setValue(const QString& text) {
    if (m_value->text() != text)
        m_value->setText(text);
}

void CounterCard::setTinted(bool tinted) {
    m_tinted = tinted;
    update();
}

// Only the background and border are drawn here; the child labels paint themselves.
void CounterCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Tinted cards have a border in the tone and a tint fill; untinted ones have a soft border on
    // the surface colour.
    p.setPen(QPen(m_tinted ? strong(m_tone) : colour(Colour::BorderSoft), 1));
    p.setBrush(m_tinted ? tint(m_tone) : colour(Colour::Surface));
    p.drawRoundedRect(r, 10, 10);
}

} // namespace Ui

namespace Ui {

CountBadge::CountBadge(QWidget* parent, Tone tone) : QLabel(parent), m_tone(tone) {
    setTextFormat(Qt::PlainText);
    setContentsMargins(6, 1, 6, 1);
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(FontSize::Tiny);
    setFont(f);
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour(Colour::TextOnFill));
    setPalette(p);
}

void CountBadge::paintEvent(QPaintEvent* event) {
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(strong(m_tone));
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The radius is always half the height, so the badge stays a full pill whatever its width.
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }
    QLabel::paintEvent(event);
}

} // namespace Ui
