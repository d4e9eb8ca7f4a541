#include "HostIcon.h"

#include <QIconEngine>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace HostIcon {

namespace {

// desktop/tarvelo.svg, shape by shape, on its 256 by 256 canvas.
void paintKeyTile(QPainter& p) {
    p.setPen(Qt::NoPen);

    QLinearGradient tile(0, 12, 0, 244);
    tile.setColorAt(0, QColor(0x1f, 0x8a, 0x95));
    tile.setColorAt(1, QColor(0x0c, 0x47, 0x56));
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(12, 12, 232, 232), 52, 52);

    // The tag, hanging from the key's bow.
    p.save();
    p.translate(92, 92);
    p.rotate(-18);
    p.translate(-92, -92);
    QPainterPath tag;
    tag.moveTo(92, 96);
    tag.lineTo(124, 128);
    tag.lineTo(124, 206);
    tag.quadTo(124, 222, 108, 222);
    tag.lineTo(76, 222);
    tag.quadTo(60, 222, 60, 206);
    tag.lineTo(60, 128);
    tag.closeSubpath();
    p.setBrush(QColor(0xf7, 0xf3, 0xea));
    p.drawPath(tag);
    p.setBrush(QColor(0x0c, 0x47, 0x56, 140)); // opacity 0.55
    for (const QRectF& line : {QRectF(72, 150, 40, 8), QRectF(72, 168, 40, 8), QRectF(72, 186, 26, 8)})
        p.drawRoundedRect(line, 4, 4);
    p.restore();

    // The key: the bow at the top left, the bit at the bottom right; the brass runs across each
    // shape's own box, as the SVG's gradient does.
    p.save();
    p.translate(128, 128);
    p.rotate(45);
    p.translate(-128, -128);
    QLinearGradient brass(0, 0, 1, 1);
    brass.setCoordinateMode(QGradient::ObjectMode);
    brass.setColorAt(0, QColor(0xff, 0xd9, 0x7a));
    brass.setColorAt(1, QColor(0xd9, 0x9a, 0x2b));
    p.setBrush(brass);
    QPainterPath bow;
    bow.setFillRule(Qt::OddEvenFill);
    bow.addEllipse(QPointF(68, 128), 38, 38);
    bow.addEllipse(QPointF(68, 128), 16, 16);
    p.drawPath(bow);
    p.drawRoundedRect(QRectF(100, 118, 118, 20), 6, 6);
    p.drawRoundedRect(QRectF(176, 134, 14, 26), 3, 3);
    p.drawRoundedRect(QRectF(198, 134, 16, 36), 3, 3);
    p.restore();
}

class KeyTileEngine : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / 256.0, rect.height() / 256.0);
        paintKeyTile(*painter);
        painter->restore();
    }
    // QIconEngine's own pixmap paints over whatever the new pixmap holds: start from transparent.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(&painter, image.rect(), mode, state);
        painter.end();
        return QPixmap::fromImage(std::move(image));
    }
    QIconEngine* clone() const override { return new KeyTileEngine; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return sizes(); }
    QString key() const override { return QStringLiteral("tarvelo-key-tile"); }
};

} // namespace

QList<QSize> sizes() {
    return {QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48), QSize(64, 64)};
}

QIcon icon() {
    return QIcon(new KeyTileEngine);
}

} // namespace HostIcon
