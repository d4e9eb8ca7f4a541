/*
 * Draws a rounded chat box with at most one corner squared, colours its labels through the
 * application style by the role each was given, and lays the box inside a full-width line at a
 * physical side. A label's role and boldness are kept as dynamic properties on the label, so that
 * a later change of look can restyle every styled label again. BubbleRow sizes the bubble to the
 * unwrapped width of its contents, capped by maxWidth and by the line's width, and makes the line
 * as tall as the bubble's layout needs at that width.
 */
#include "Bubble.h"

#include "Style.h"

#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace Ui {

namespace {

// The squared corner still gets a small radius of 3 rather than a sharp point.
constexpr qreal kRadius = 14.0;
constexpr qreal kSquared = 3.0;
// Property names stored on each styled label; restyle looks for kRole to find the labels it must
// recolour.
const char* const kRole = "bubbleRole";
const char* const kBold = "bubbleBold";

// The width a label's text takes on one line per paragraph (before it would wrap).
int naturalWidth(QLayoutItem* item) {
    if (QWidget* w = item->widget()) {
        if (w->isHidden())
            return 0;
        // A wrapping label's size hint already reflects wrapping, so its width is measured from
        // its text instead: the widest of its '\n' lines, plus margins and 2 px. Example: lines of
        // 120 and 80 px with no margins give 122.
        if (auto* label = qobject_cast<QLabel*>(w); label && label->wordWrap()) {
            const QFontMetrics fm(label->font());
            int widest = 0;
            for (const QString& line : label->text().split(QLatin1Char('\n')))
                widest = qMax(widest, fm.horizontalAdvance(line));
            const QMargins m = label->contentsMargins();
            return widest + m.left() + m.right() + 2 * label->margin() + 2;
        }
        return w->sizeHint().width();
    }
    if (QLayout* l = item->layout()) {
        const QMargins m = l->contentsMargins();
        // Horizontal boxes (LeftToRight or RightToLeft) add up their items, with spacing only
        // between items that show. Example: items of 40, 0 (hidden) and 60 px with spacing 6 give
        // 106 plus margins.
        if (qobject_cast<QBoxLayout*>(l) && static_cast<QBoxLayout*>(l)->direction() <= QBoxLayout::RightToLeft) {
            int sum = 0;
            int shown = 0;
            for (int i = 0; i < l->count(); ++i) {
                const int w = naturalWidth(l->itemAt(i));
                sum += w;
                shown += w > 0 ? 1 : 0;
            }
            return sum + qMax(0, shown - 1) * l->spacing() + m.left() + m.right();
        }
        // Vertical and other layouts are as wide as their widest item.
        int widest = 0;
        for (int i = 0; i < l->count(); ++i)
            widest = qMax(widest, naturalWidth(l->itemAt(i)));
        return widest + m.left() + m.right();
    }
    return item->sizeHint().width();
}

} // namespace

Bubble::Bubble(QWidget* parent) : QFrame(parent) {
    m_content = new QVBoxLayout(this);
    m_content->setContentsMargins(Space::Medium + 2, Space::Small + 2, Space::Medium + 2, Space::Small + 2);
    m_content->setSpacing(Space::XSmall);
}

void Bubble::setLook(Look look, Tone tone) {
    // Nothing changes, so the labels are not restyled.
    if (look == m_look && tone == m_tone)
        return;
    m_look = look;
    m_tone = tone;
    restyle();
    update();
}

void Bubble::setSquaredCorner(std::optional<Qt::Corner> corner) {
    if (corner == m_corner)
        return;
    m_corner = corner;
    update();
}

void Bubble::styleText(QLabel* label, Role role, bool bold) {
    // Stored so that restyle can apply the role again when the look changes.
    label->setProperty(kRole, int(role));
    label->setProperty(kBold, bold);
    applyLook(label);
}

// Colours come from the application style (a label's own palette does not survive style sheets).
void Bubble::applyLook(QLabel* label) const {
    const bool filled = m_look == Look::Filled;
    switch (Role(label->property(kRole).toInt())) {
    case Role::Main:
        setText(label, filled ? Text::OnFill : Text::Body);
        break;
    case Role::Secondary:
        setText(label, filled ? Text::OnFillSmall : Text::Small);
        break;
    case Role::Accent:
        setText(label, filled ? Text::OnFill : Text::ToneText, m_tone);
        break;
    }
    // After the style: a new polish sets the font again.
    if (label->property(kBold).toBool()) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
}

void Bubble::restyle() {
    for (QLabel* label : findChildren<QLabel*>())
        if (label->property(kRole).isValid())
            applyLook(label);
}

void Bubble::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so that the 1 px frame of the Tinted look lies on pixel centres inside
    // the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    auto radius = [this](Qt::Corner c) { return c == m_corner ? kSquared : kRadius; };
    const qreal tl = radius(Qt::TopLeftCorner), tr = radius(Qt::TopRightCorner);
    const qreal bl = radius(Qt::BottomLeftCorner), br = radius(Qt::BottomRightCorner);
    QPainterPath path;
    // The outline runs clockwise from the top edge; each corner arc sweeps -90 degrees with that
    // corner's own radius.
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    switch (m_look) {
    case Look::Filled:
        p.fillPath(path, strong(m_tone));
        break;
    case Look::Tinted:
        p.fillPath(path, tint(m_tone));
        p.setPen(QPen(toneBorder(m_tone), 1.0));
        p.drawPath(path);
        break;
    case Look::Soft:
        p.fillPath(path, tint(m_tone));
        break;
    }
}

BubbleRow::BubbleRow(QWidget* parent, int maxWidth) : QWidget(parent), m_maxWidth(maxWidth) {
    m_bubble = new Bubble(this);
    // The height-for-width policy makes layouts ask heightForWidth, so that wrapped text can make
    // the line taller.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void BubbleRow::setSide(Qt::AlignmentFlag side) {
    // Any side other than Qt::AlignRight falls back to Qt::AlignLeft.
    m_side = side == Qt::AlignRight ? Qt::AlignRight : Qt::AlignLeft;
    refit();
}

int BubbleRow::bubbleWidth(int lineWidth) const {
    QLayout* l = m_bubble->layout();
    int natural = 0;
    for (int i = 0; i < l->count(); ++i)
        natural = qMax(natural, naturalWidth(l->itemAt(i)));
    const QMargins m = l->contentsMargins();
    natural += m.left() + m.right();
    return qMax(1, std::min({natural, m_maxWidth, lineWidth}));
}

int BubbleRow::heightForWidth(int width) const {
    const int w = bubbleWidth(width);
    QLayout* l = m_bubble->layout();
    // A wrapping layout is asked for its height at the bubble's width, not at the line's.
    const int h = l->hasHeightForWidth() ? l->totalHeightForWidth(w) : l->totalSizeHint().height();
    return h;
}

QSize BubbleRow::sizeHint() const {
    const int w = qMin(m_maxWidth, m_bubble->layout()->totalSizeHint().width());
    return QSize(w, heightForWidth(w));
}

void BubbleRow::refit() {
    const int w = bubbleWidth(width());
    const int x = m_side == Qt::AlignRight ? width() - w : 0;
    // heightForWidth(width()) narrows the width again through bubbleWidth, so the height matches
    // w.
    m_bubble->setGeometry(x, 0, w, heightForWidth(width()));
}

void BubbleRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The bubble follows every change of the line's width.
    refit();
}

} // namespace Ui
