#pragma once

#include "Tokens.h"

#include <QString>
#include <initializer_list>
#include <optional>

class QWidget;

// One application style sheet, built from the tokens and installed once; widgets take a look by
// the "kit" property (and "tone" where a colour family applies), never by a style sheet of their own.
namespace Ui {

// Text looks of QLabel.
enum class Text {
    Body,
    ScreenTitle, // the title of a tab, 20 px bold
    DialogTitle, // 17 px bold
    Heading,     // 15 px bold, a section or card heading
    Caption,     // 12 px bold secondary, a field's or group's label
    Muted,       // secondary grey text
    Small,       // 11 px muted
    Strong,      // bold body text
    Figure,      // a counter's value, 22 px bold in its tone's colour
    FigureLarge, // 26 px bold in its tone's colour
    Icon,        // an emoji icon, 20 px
    IconLarge,   // 28 px
    Hero,        // 40 px
    Logo,        // 48 px
    ToneText,    // body text in the tone's strong colour
    ToneStrong,  // bold text in the tone's strong colour
    Mono,        // Consolas
    Count,       // a small pill with a count (the number of sub-sections of a side-bar item)
    Display,     // 22 px bold, the title of a card that stands alone (the login card)
    ToneDark,    // text in the tone's dark text colour (inside a tinted box)
    OnFill,      // white text on a filled colour (a filled chat bubble)
    OnFillSmall, // 11 px, a paler white on a filled colour
};

// Filled buttons carry the tone's colour; soft ones its tint; outline ones are white with a grey
// frame; tone outline ones are white with frame and text in the tone's colour; link ones are flat
// blue text; nav ones are the flat items of the dark side bar (the brand blue when "selected";
// their labels turn white and bold with it).
enum class Button { Filled, Soft, Outline, ToneOutline, Link, Nav };

// Boxes: a card (white, soft frame, 12 radius), a panel (white, 10 radius), a summary surface (light
// grey), a tinted box in a tone, the page background, a divider line, the dark side bar and its
// raised footer (labels and icon buttons inside take light colours), a code block, a tool bar
// (white with a soft line under it), a plain white surface without a frame (a white dialog) and a
// large card (16 radius) that stands alone on a page.
enum class Box { Card, Panel, Surface, Tinted, Page, Divider, Sidebar, SidebarRaised, Code, Toolbar, Plain, CardLarge };

// Sets the application style sheet and the keyboard and control rules (once; later calls do
// nothing). Named first tones: the sheet
// starts with the rules of these tones alone (those of the screen built next, so that the start
// parses and matches no more), and the first widget of any other tone brings in the rest.
void installStyle(std::initializer_list<Tone> firstTones = {});
QString applicationStyleSheet(); // the whole sheet, every tone's rules included
void resetStyleForTests();       // no application style sheet, as before the first installStyle()

// The "kit" (and "tone") properties that the sheet's rules select on, for a widget not yet polished.
void setLook(QWidget* widget, const char* kit, std::optional<Tone> tone = std::nullopt);

// Set the look of a widget (re-polishes it when it was already polished).
void setText(QWidget* label, Text look, Tone tone = Tone::Neutral);
void setButton(QWidget* button, Button look, Tone tone = Tone::Primary);
void setBox(QWidget* frame, Box look, Tone tone = Tone::Neutral);
void setTone(QWidget* widget, Tone tone);
// Chips, tiles and tabs show their selection through the "selected" property (the widget's own
// labels follow it).
void setSelected(QWidget* widget, bool selected);
// The selection tile's look for any button (a radio button keeps its mark); selected through
// setSelected.
void setTile(QWidget* button);
// A field that refuses its input shows a red frame; a text field loses it once the user edits it.
void setInvalid(QWidget* field, bool invalid);
// The text colour through the palette: cheap to change on the recycled cards of a grid.
void setTextColour(QWidget* widget, const QColor& colour);
// Re-applies the style after a property the style sheet reads has changed.
void repolish(QWidget* widget);

} // namespace Ui
