#pragma once

#include "Style.h"

#include <QString>

class QBoxLayout;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QWidget;

// Small constructors for the parts every screen uses, so that a screen file reads as a list of its
// texts and actions.
namespace Ui {

QLabel* label(const QString& text, QWidget* parent, Text look = Text::Body, Tone tone = Tone::Neutral);
// A label that wraps, in the screen's direction.
QLabel* paragraph(const QString& text, QWidget* parent, Text look = Text::Body, Tone tone = Tone::Neutral);

// A push button; its accessible name is accessibleName, or its text without leading and trailing
// icons when empty.
QPushButton* button(const QString& text, const QString& objectName, QWidget* parent, Button look = Button::Filled,
                    Tone tone = Tone::Primary, const QString& accessibleName = QString());
// An icon-only button: the glyph, the tooltip as its accessible name.
QToolButton* iconButton(const QString& glyph, const QString& tooltip, const QString& objectName, QWidget* parent,
                        Tone tone = Tone::Neutral);
// A text field framed like the rest of the kit; label is its accessible name (and placeholder when
// placeholder is empty and usePlaceholder is set). Its value and placeholder stand at its start edge
// in its direction (also once moved into another parent), whatever the value's own direction: digits
// and a phone at the right of a right-to-left form, still reading left to right.
QLineEdit* field(const QString& objectName, const QString& accessibleName, QWidget* parent,
                 const QString& placeholder = QString());

// A framed multi-line text field, lines high, whose text and hint run and align in its direction
// (that of its parent, also when it is moved into another): a plain text edit keeps both at the left
// edge otherwise, Arabic included. Tab moves on.
QPlainTextEdit* textArea(const QString& objectName, const QString& accessibleName, QWidget* parent, int lines);

// A tinted note (information, warning, success...) that wraps and reads right to left whatever its
// first character; setNoteText keeps that for later texts.
QLabel* note(const QString& text, Tone tone, QWidget* parent);
void setNoteText(QLabel* note, const QString& text);
void setNoteTone(QLabel* note, Tone tone);

QFrame* box(Box look, QWidget* parent, Tone tone = Tone::Neutral);
QFrame* divider(QWidget* parent);

// How an empty state draws its icon: in its own colours, or greyed.
enum class IconLook { Colour, Greyed };

// The dashed box shown where a list has nothing: an optional icon, its text and an optional second
// line. objectName names the text label (tests and screen readers find it); the icon label is
// named objectName + "Icon".
QFrame* emptyState(const QString& text, QWidget* parent, const QString& icon = QString(),
                   const QString& secondLine = QString(), const QString& objectName = QString(),
                   IconLook iconLook = IconLook::Colour);

// A tab's header: an icon and title (20 px bold), an optional subtitle under it; trailing widgets
// (buttons) follow at the end side. titleLabel/subtitleLabel may be null.
struct Header {
    QWidget* widget = nullptr;
    QLabel* title = nullptr;
    QLabel* subtitle = nullptr;
    QHBoxLayout* trailing = nullptr; // add buttons here
};
Header sectionHeader(const QString& title, const QString& subtitle, QWidget* parent,
                     Text titleLook = Text::ScreenTitle);

// A caption above a field, bound to it as its buddy; the field takes the caption as accessible name.
QLabel* caption(const QString& text, QWidget* field, QWidget* parent);
// The caption and its field stacked, for a form's rows and grids.
QVBoxLayout* fieldColumn(const QString& text, QWidget* field, QWidget* parent);

// The text without leading and trailing emoji, symbols and blanks ("🔄 تحديث القائمة" → "تحديث القائمة"),
// and without the reading-order marks of Bidi.h (what an accessible name or a window title needs).
QString withoutIcons(const QString& text);

} // namespace Ui
