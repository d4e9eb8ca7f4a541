/*
 * Draws a spinning progress ring through paintRing, which is shared by three users. ProgressRing
 * is a widget that turns its arc 30 degrees every 40 ms while it is shown. The static frame()
 * renders the ring at one angle into a pixmap, and BusyButton uses those frames as its icon while
 * it is busy. busyState centres a ring between two stretches. Each timer runs only while its ring
 * can be seen: ProgressRing's while the widget is shown, BusyButton's while it is busy.
 */
#include "ProgressRing.h"

#include "Bidi.h"
#include "Widgets.h"

#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace Ui {

namespace {
constexpr int kStepMs = 40;
constexpr int kStepDegrees = 30;

void paintRing(QPainter& p, const QRectF& area, const QColor& colour, int angle) {
    // The pen is a ninth of the diameter, at least 2: a 36-pixel ring gets a 4-pixel pen, and the
    // rect is inset by half of that so the stroke stays inside the area.
    const qreal pen = qMax(2.0, area.width() / 9.0);
    const QRectF r = area.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    QColor track = colour;
    // The full circle drawn first is the track, in the arc's colour at a fifth of its opacity, so
    // the turning arc stands out on it.
    track.setAlphaF(0.2f);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(track, pen));
    p.drawEllipse(r);
    p.setPen(QPen(colour, pen, Qt::SolidLine, Qt::RoundCap));
    // QPainter counts sixteenths of a degree, counter-clockwise: a negative span turns clockwise.
    p.drawArc(r, -angle * 16, -100 * 16);
}
} // namespace

ProgressRing::ProgressRing(QWidget* parent, int diameter, QColor colour)
    : QWidget(parent), m_diameter(diameter), m_colour(std::move(colour)), m_timer(new QTimer(this)) {
    setFixedSize(diameter, diameter);
    setAccessibleName(QStringLiteral("جارٍ التحميل"));
    m_timer->setInterval(kStepMs);
    QObject::connect(m_timer, &QTimer::timeout, this, [this] {
        // The angle wraps at 360, so twelve steps of 30 degrees make one turn, which takes 480 ms
        // at 40 ms a step.
        m_angle = (m_angle + kStepDegrees) % 360;
        update();
    });
}

QSize ProgressRing::sizeHint() const {
    return {m_diameter, m_diameter};
}

QPixmap ProgressRing::frame(int diameter, const QColor& colour, int angle, qreal devicePixelRatio) {
    // The pixmap is sized in device pixels and then given the ratio, so the painter works in
    // logical units: a diameter of 16 at ratio 2 gives a 32 by 32 pixmap that is drawn 16 wide.
    QPixmap pix(QSize(diameter, diameter) * devicePixelRatio);
    pix.setDevicePixelRatio(devicePixelRatio);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    paintRing(p, QRectF(0, 0, diameter, diameter), colour, angle);
    return pix;
}

void ProgressRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintRing(p, QRectF(rect()), m_colour, m_angle);
}

void ProgressRing::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The timer runs only while the ring is shown, so hidden rings never repaint.
    m_timer->start();
}

void ProgressRing::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_timer->stop();
}

QWidget* busyState(QWidget* parent, const QString& objectName, int diameter) {
    auto* host = new QWidget(parent);
    host->setObjectName(objectName);
    host->setAccessibleName(QStringLiteral("جارٍ التحميل"));
    auto* col = new QVBoxLayout(host);
    col->setContentsMargins(0, Space::Page, 0, Space::Page);
    col->addStretch();
    col->addWidget(new ProgressRing(host, diameter), 0, Qt::AlignCenter);
    col->addStretch();
    return host;
}

BusyButton::BusyButton(const QString& icon, const QString& label, const QString& objectName, QWidget* parent, Mode mode)
    : PushButton(parent), m_iconText(icon), m_label(label), m_mode(mode), m_timer(new QTimer(this)) {
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    m_timer->setInterval(kStepMs);
    QObject::connect(m_timer, &QTimer::timeout, this, [this] { tick(); });
    refresh();
}

void BusyButton::setLabel(const QString& icon, const QString& label) {
    m_iconText = icon;
    m_label = label;
    refresh();
}

void BusyButton::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    refresh();
}

void BusyButton::refresh() {
    setAccessibleName(plain(m_label)); // a label in a reading-order run is read without its marks
    // A busy button is disabled, so it cannot be clicked again while its work runs.
    setEnabled(!m_busy);
    if (!m_busy) {
        m_timer->stop();
        setIcon(QIcon());
        // When idle, the text is the glyph, a space and then the label, or the label alone when
        // the glyph is empty.
        setText(m_iconText.isEmpty() ? m_label : m_iconText + QLatin1Char(' ') + m_label);
        return;
    }
    // ReplaceLabel shows the ring by itself, while ReplaceIcon keeps the label beside the ring.
    setText(m_mode == Mode::ReplaceLabel ? QString() : m_label);
    m_timer->start();
    // The first frame is drawn at once, so the ring appears without waiting one 40 ms interval.
    tick();
}

void BusyButton::tick() {
    m_angle = (m_angle + kStepDegrees) % 360;
    // The ring follows the font's height, never below 14 pixels.
    const int side = qMax(14, fontMetrics().height());
    const QPixmap pix = ProgressRing::frame(side, m_ringColour, m_angle, devicePixelRatioF());
    QIcon icon;
    icon.addPixmap(pix, QIcon::Normal);
    // The same pixmap is also registered for the Disabled mode: a busy button is disabled, and
    // this makes it show the ring exactly as painted.
    icon.addPixmap(pix, QIcon::Disabled);
    setIconSize(QSize(side, side));
    setIcon(icon);
}

} // namespace Ui
