/*
 * Draws emoji as pixmaps rendered once and reused, in place of the font's glyphs, and lays out
 * lines that mix emoji and text. emojiPixmap renders an emoji with the colour emoji family first
 * and caches it by font height; the greyed and tinted versions are derived from that pixmap.
 * setNoteIcon places such a pixmap at the start of a label's first line through a NoteIcon child
 * that moves itself on the label's events. EmojiLine splits its text into emoji and text segments,
 * one label each, and reuses those labels on every setText; when m_elide is set, elide() fits the
 * parts into the row's width.
 */
#include "EmojiText.h"

#include "Bidi.h"
#include "FlowLayout.h"
#include "MeasuredLabel.h"
#include "Tokens.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>
#include <algorithm>

namespace Ui {

// Every code point from 0x1F000 up counts, plus the listed blocks; 0x2713 is excluded from its
// block, so it stays inside a text segment.
bool isEmojiCodePoint(char32_t c) {
    return c >= 0x1F000 || (c >= 0x2600 && c <= 0x27BF && c != 0x2713) || c == 0x2B05 || (c >= 0x2190 && c <= 0x21FF) ||
           (c >= 0x231A && c <= 0x23FF);
}

// Colour emoji glyphs are PNG images inside the font, decoded again at every draw; each one is
// drawn once into a pixmap and reused by every card.
QFont emojiFont(const QFont& base) {
    // The emoji family goes first so its glyphs win, and the base families follow for everything
    // else; a font without a families list falls back to its single family.
    QFont f(base);
    QStringList families = base.families().isEmpty() ? QStringList{base.family()} : base.families();
    families.prepend(QStringLiteral("Noto Color Emoji"));
    f.setFamilies(families);
    return f;
}

QPixmap emojiPixmap(const QString& emoji, const QFont& font) {
    // A function-local, ever-growing cache shared by all callers; fonts of equal height share one
    // entry.
    static QHash<QString, QPixmap> cache;
    const QFontMetrics fm(font);
    const QString key = emoji + QLatin1Char('@') + QString::number(fm.height());
    auto it = cache.find(key);
    if (it != cache.end())
        return *it;
    const int side = fm.height();
    const qreal dpr = qApp->devicePixelRatio();
    // The pixmap is 5/4 of the line height wide. With a height of 16 and a device pixel ratio of
    // 2, that is 20×16 logical and 40×32 device pixels. The ratio comes from the application, not
    // from the widget's screen.
    QPixmap pix(QSize(side * 5 / 4, side) * dpr);
    pix.setDevicePixelRatio(dpr);
    pix.fill(Qt::transparent);
    {
        QPainter p(&pix);
        p.setFont(emojiFont(font));
        p.drawText(QRect(0, 0, side * 5 / 4, side), Qt::AlignCenter, emoji);
    }
    // insert returns the stored entry, so the first caller gets the same pixmap as later ones.
    return *cache.insert(key, pix);
}

QPixmap greyedEmojiPixmap(const QString& emoji, const QFont& font) {
    // This variant is not cached and repeats the pixel loop on every call.
    QImage image = emojiPixmap(emoji, font).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The pixel's lightness as a mid grey, a little see-through.
            const int grey = 100 + qGray(line[x]) * 90 / 255;
            // A white pixel (grey 255) becomes 100 + 90 = 190 and a black one 100; an alpha of 200
            // becomes 140.
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 7 / 10);
        }
    }
    QPixmap out = QPixmap::fromImage(image);
    // The ratio is carried over so the result still draws at the emoji's logical size.
    out.setDevicePixelRatio(image.devicePixelRatio());
    return out;
}

QPixmap tintedEmojiPixmap(const QString& emoji, const QFont& font, const QColor& colour) {
    static QHash<QString, QPixmap> cache;
    // The colour is part of the key, so each tint of an emoji at a given height gets its own
    // entry.
    const QString key =
        emoji + QLatin1Char('@') + QString::number(QFontMetrics(font).height()) + colour.name(QColor::HexArgb);
    auto it = cache.find(key);
    if (it != cache.end())
        return *it;
    QImage image = emojiPixmap(emoji, font).toImage().convertToFormat(QImage::Format_ARGB32);
    const QColor white(Qt::white);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Dark parts take the colour itself, light ones a paler shade of it: the drawing stays.
            const double light = qGray(line[x]) / 255.0;
            // Pixels at lightness 0.45 or below get the colour unmixed; a white pixel gets (1 −
            // 0.45) × 1.2 = 0.66 of the way to white.
            const double pale = qBound(0.0, (light - 0.45) * 1.2, 0.75);
            const auto mix = [pale](int c, int w) { return int(c + (w - c) * pale); };
            // Only the colour changes; each pixel keeps its own alpha, so the emoji's outline
            // stays.
            line[x] = qRgba(mix(colour.red(), white.red()), mix(colour.green(), white.green()),
                            mix(colour.blue(), white.blue()), qAlpha(line[x]));
        }
    }
    QPixmap out = QPixmap::fromImage(image);
    out.setDevicePixelRatio(image.devicePixelRatio());
    return *cache.insert(key, out);
}

// Any 0xFE0F makes the glyph count as a colour emoji; otherwise every code point must pass the
// test below, and an empty string is false.
bool isColourEmoji(const QString& glyph) {
    if (glyph.contains(QChar(0xFE0F)))
        return true;
    const QList<uint> points = glyph.toUcs4();
    return !points.isEmpty() && std::all_of(points.begin(), points.end(), [](uint c) {
        return c >= 0x1F000 || c == 0x200D || (c >= 0x1F3FB && c <= 0x1F3FF);
    });
}

void setEmojiIcon(QAbstractButton* button, const QString& emoji) {
    const QPixmap pix = emojiPixmap(emoji, button->font());
    button->setIcon(QIcon(pix));
    // The icon size is the pixmap's logical size, so the button draws it unscaled.
    button->setIconSize(pix.deviceIndependentSize().toSize());
}

namespace {

// Keeps a note's icon at the start of its first line, within its padding, as the note is laid out.
class NoteIcon : public QLabel {
public:
    // Clicks pass through the icon to the note; the filter on the note lets the icon follow the
    // note's resizes and style changes.
    explicit NoteIcon(QLabel* note) : QLabel(note), m_note(note) {
        setObjectName(QStringLiteral("noteIcon"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        note->installEventFilter(this);
    }

    void place() {
        const QLabel* n = m_note;
        const int m = n->margin();
        const QRect area = n->contentsRect().adjusted(m, m, -m, -m);
        const QSize s = pixmap().deviceIndependentSize().toSize();
        const Qt::Alignment align =
            QStyle::visualAlignment(n->text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, n->alignment());
        // The icon stands at the start side of the text as the label aligns it, which depends on
        // the text's own direction.
        const int x = (align & Qt::AlignRight) ? area.right() + 1 - s.width() : area.left();
        // The text's block, where the label puts it, and the middle of its first line.
        const int textWidth = qMax(1, area.width() - qMax(0, n->indent()));
        // A height of 100000 leaves the wrap unbounded, so the measured height is the full wrapped
        // text.
        const int textHeight =
            n->fontMetrics()
                .boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap | int(align), n->text())
                .height();
        int top = area.top();
        if (align & Qt::AlignVCenter)
            top += (area.height() - textHeight) / 2;
        else if (align & Qt::AlignBottom)
            top = area.bottom() + 1 - textHeight;
        // The icon is centred on the first line only, however many lines the text wraps to.
        const int middle = top + n->fontMetrics().height() / 2;
        setGeometry(x, middle - s.height() / 2, s.width(), s.height());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Polish:
        case QEvent::StyleChange:
        case QEvent::FontChange:
        case QEvent::LayoutDirectionChange:
            place();
            break;
        default:
            break;
        }
        // The event still goes through, since the filter only watches the note.
        return QLabel::eventFilter(watched, event);
    }

private:
    QLabel* m_note;
};

} // namespace

// A NoteIcon that is already a direct child is reused, so repeated calls never add a second icon.
void setNoteIcon(QLabel* note, const QString& emoji) {
    auto* icon = note->findChild<NoteIcon*>(QString(), Qt::FindDirectChildrenOnly);
    if (emoji.isEmpty()) {
        if (icon)
            icon->hide();
        // With no emoji, -1 gives the indent back to the label's default.
        note->setIndent(-1);
        return;
    }
    if (!icon)
        icon = new NoteIcon(note);
    note->ensurePolished(); // the style sheet sets the note's font
    const QPixmap pix = emojiPixmap(emoji, note->font());
    icon->setPixmap(pix);
    icon->setAccessibleName(emoji);
    // The indent is the icon's width plus a small gap, so the text starts beside the icon and not
    // under it.
    note->setIndent(pix.deviceIndependentSize().toSize().width() + Space::XSmall);
    icon->show();
    icon->place();
}

EmojiLine::EmojiLine(QWidget* parent, bool wrap, bool flow) : QWidget(parent), m_wrap(wrap) {
    if (flow) {
        // A flow layout wraps the parts onto further lines; the row built below keeps them on one
        // line.
        m_flow = new FlowLayout(this, 3, 2);
        return;
    }
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(3);
    // The trailing stretch packs the parts at the start side.
    m_row->addStretch();
}

void EmojiLine::setAlignment(Qt::Alignment a) {
    // Centring adds one leading stretch, only in a row and only once; m_lead then shifts every
    // later insert past it.
    if (m_row && (a & Qt::AlignHCenter) && m_lead == 0) {
        m_row->insertStretch(0);
        m_lead = 1;
    }
}

void EmojiLine::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    // What a person reads, without the marks that keep left-to-right values in order.
    setProperty("fullText", plain(text));
    setAccessibleName(plain(text));
    std::vector<Segment>& segments = m_segments;
    segments.clear();
    const QList<uint> points = text.toUcs4();
    for (qsizetype i = 0; i < points.size();) {
        const char32_t c = points[i];
        if (isEmojiCodePoint(c)) {
            QString e = QString::fromUcs4(&c, 1);
            ++i;
            // Each 0xFE0F or 0x200D after an emoji joins its segment, and 0x200D also pulls in the
            // next code point. For example, emoji, 0xFE0F, 0x200D, emoji becomes one segment.
            while (i < points.size() && (points[i] == 0xFE0F || points[i] == 0x200D)) {
                const char32_t joiner = points[i];
                e += QString::fromUcs4(&joiner, 1);
                ++i;
                if (joiner == 0x200D && i < points.size()) {
                    const char32_t next = points[i];
                    e += QString::fromUcs4(&next, 1);
                    ++i;
                }
            }
            segments.push_back({true, e});
        } else {
            QString t;
            while (i < points.size() && !isEmojiCodePoint(points[i])) {
                const char32_t ch = points[i];
                t += QString::fromUcs4(&ch, 1);
                ++i;
            }
            // Blank runs are trimmed away, so the spaces between emoji make no labels of their
            // own.
            t = t.trimmed();
            if (!t.isEmpty())
                segments.push_back({false, t});
        }
    }
    // Labels are only ever added, inserted after the leading stretch and before the trailing one,
    // so their order follows the segments.
    while (m_parts.size() < segments.size()) {
        auto* label = new MeasuredLabel(this);
        if (m_row)
            m_row->insertWidget(m_lead + int(m_parts.size()), label);
        else
            m_flow->addWidget(label);
        m_parts.push_back(label);
    }
    for (size_t i = 0; i < m_parts.size(); ++i) {
        QLabel* part = m_parts[i];
        if (i >= segments.size()) {
            // Labels left over from a longer earlier text are hidden, not deleted, so later texts
            // can reuse them.
            part->hide();
            continue;
        }
        if (segments[i].emoji) {
            part->setWordWrap(false);
            part->setPixmap(emojiPixmap(segments[i].text, font()));
            part->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
            // An emoji part drops its fullText property, so only the line's own property carries
            // the readable text.
            part->setProperty("fullText", QVariant());
        } else {
            part->setWordWrap(m_wrap);
            part->setText(segments[i].text);
            part->setSizePolicy(m_wrap ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Preferred);
        }
        if (m_row)
            m_row->setStretchFactor(part, 0);
        part->show();
    }
    if (m_elide)
        elide();
}

void EmojiLine::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_elide)
        elide();
}

QSize EmojiLine::minimumSizeHint() const {
    // A cut line may take any width: it is cut again to the width it gets.
    const QSize hint = QWidget::minimumSizeHint();
    return m_elide && m_row ? QSize(0, hint.height()) : hint;
}

void EmojiLine::elide() {
    if (!m_row)
        return;
    // The parts in their order as far as they go; where the next one does not fit, the line is cut
    // there with "…" at its end, and what follows (an emoji that ends the text too) goes with it.
    const QMargins m = contentsMargins();
    // At least 20 px is planned for, even in a line narrower than its margins; the 4 px is slack.
    const int room = qMax(20, width() - m.left() - m.right() - 4);
    const int spacing = m_row->spacing();
    // A label aligns by its text's own direction: a left-to-right value (a number, an e-mail)
    // would otherwise stand at the far side of a right-to-left line.
    const Qt::Alignment start =
        Qt::AlignVCenter | Qt::AlignAbsolute | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    int used = 0;
    bool cut = false;
    QLabel* last = nullptr;
    for (size_t i = 0; i < m_segments.size() && i < m_parts.size(); ++i) {
        QLabel* part = m_parts[i];
        const Segment& segment = m_segments[i];
        m_row->setStretchFactor(part, 0);
        if (cut) {
            part->hide();
            continue;
        }
        // The room left after the parts already placed and, for every part but the first, the
        // spacing before it.
        const int left = room - used - (last ? spacing : 0);
        const QFontMetrics fm = part->fontMetrics();
        if (segment.emoji) {
            const QPixmap pix = emojiPixmap(segment.text, font());
            if (pix.deviceIndependentSize().width() <= left) {
                // setText replaced this part's pixmap with the ellipsis on an earlier cut, so the
                // pixmap is set again.
                if (!part->text().isEmpty())
                    part->setPixmap(pix); // it showed the ellipsis before
            } else {
                // The single ellipsis character is used when the font has it, else three dots.
                part->setText(fm.inFont(QChar(0x2026)) ? QStringLiteral("…") : QStringLiteral("..."));
                cut = true;
            }
            part->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        } else {
            const bool fits = fm.horizontalAdvance(segment.text) <= left;
            // Once a text does not fit, it is cut to the remaining room, and every later part is
            // hidden.
            part->setText(fits ? segment.text : fm.elidedText(segment.text, Qt::ElideRight, qMax(0, left)));
            cut = !fits;
            part->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        }
        part->setAlignment(start);
        part->show();
        // The running width uses each part's size hint after its new text is set.
        used += (last ? spacing : 0) + part->sizeHint().width();
        last = part;
    }
    if (last) {
        // The last part shown takes the rest of the line, its content at the start side.
        last->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // The last visible part takes any spare width; the parts before it keep stretch 0.
        m_row->setStretchFactor(last, 1);
    }
}

} // namespace Ui
