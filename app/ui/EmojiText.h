#pragma once

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

class QAbstractButton;

// Colour emoji glyphs are PNG images inside the font, decoded again at every draw. Lists that show
// many of them (the cards of a grid) draw each one once into a pixmap and reuse it.
namespace Ui {

bool isEmojiCodePoint(char32_t c);
// base with the colour emoji font first: a symbol that also has a text form ("ℹ️", "⚠️") is drawn
// as its emoji, not as the text font's letter.
QFont emojiFont(const QFont& base);
// The emoji drawn at the font's height; cached per emoji and size.
QPixmap emojiPixmap(const QString& emoji, const QFont& font);
// The same in grey only (an empty state's icon: nothing to show here).
QPixmap greyedEmojiPixmap(const QString& emoji, const QFont& font);
// The same in shades of one colour (a red delete icon), its light parts lighter; cached.
QPixmap tintedEmojiPixmap(const QString& emoji, const QFont& font, const QColor& colour);
// True when the glyph is drawn from the colour emoji font whatever the text's colour ("🗑️", "📄"),
// not as a symbol in the text's colour ("✖", "⏻").
bool isColourEmoji(const QString& glyph);
// The emoji as the button's icon, at the size of its text (icons are drawn at the start side).
void setEmojiIcon(QAbstractButton* button, const QString& emoji);

// Draws a note's (Ui::note) icon from the colour emoji font, at the start of its first line, the
// note's text beside it: inside the text, a symbol that also has a text form ("ℹ️", "⚠️") would be
// drawn as the text font's letter. The note's text is then the rest; an empty emoji takes the icon
// away. The icon is the note's child named "noteIcon".
void setNoteIcon(QLabel* note, const QString& emoji);

// A line of text whose emoji are drawn from the pixmap cache; text() (and the "fullText" property
// and accessible name) is the whole text.
class EmojiLine : public QWidget {
public:
    // flow: the parts wrap onto a further line when the width does not hold them all (a long line
    // of two dates on a narrow card).
    explicit EmojiLine(QWidget* parent, bool wrap = false, bool flow = false);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // Cuts the line with "…" at its end to the width it gets (an emoji after the cut goes with it).
    void setElide(bool on) { m_elide = on; }
    QSize minimumSizeHint() const override;
    void setAlignment(Qt::Alignment a);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    struct Segment {
        bool emoji;
        QString text;
    };

    QHBoxLayout* m_row = nullptr; // a single line
    QLayout* m_flow = nullptr;    // or wrapping parts
    std::vector<QLabel*> m_parts;
    std::vector<Segment> m_segments; // what each part shows whole
    QString m_text;
    bool m_wrap;
    bool m_elide = false;
    int m_lead = 0;
};

} // namespace Ui
