#pragma once

#include <QColor>
#include <QString>
#include <QtGlobal>

// The one place where the workstation names a colour or a size. Screens ask for a token by its
// meaning; the kit's widgets and the application style sheet are built from the same values.
// Header-only so that core (message bars, error views) can use it without linking the kit.
namespace Ui {

// The palette, by hue and shade (Tailwind's scale, which the screens were drawn with).
namespace Palette {
inline constexpr QRgb White = 0xFFFFFFFF;
inline constexpr QRgb Slate50 = 0xFFF8FAFC, Slate100 = 0xFFF1F5F9, Slate200 = 0xFFE2E8F0, Slate300 = 0xFFCBD5E1,
                      Slate400 = 0xFF94A3B8, Slate500 = 0xFF64748B, Slate600 = 0xFF475569, Slate700 = 0xFF334155,
                      Slate800 = 0xFF1E293B, Slate900 = 0xFF0F172A;
inline constexpr QRgb Blue50 = 0xFFEFF6FF, Blue100 = 0xFFDBEAFE, Blue200 = 0xFFBFDBFE, Blue300 = 0xFF93C5FD,
                      Blue400 = 0xFF60A5FA, Blue500 = 0xFF3B82F6, Blue600 = 0xFF2563EB, Blue700 = 0xFF1D4ED8,
                      Blue800 = 0xFF1E40AF, Blue900 = 0xFF1E3A8A;
inline constexpr QRgb Green50 = 0xFFF0FDF4, Green100 = 0xFFDCFCE7, Green300 = 0xFF86EFAC, Green500 = 0xFF22C55E,
                      Green600 = 0xFF16A34A, Green700 = 0xFF15803D, Green800 = 0xFF166534;
inline constexpr QRgb Emerald500 = 0xFF10B981, Emerald600 = 0xFF059669, Emerald100 = 0xFFD1FAE5,
                      Emerald700 = 0xFF047857, Emerald800 = 0xFF065F46, Emerald300 = 0xFF6EE7B7;
inline constexpr QRgb Emerald50 = 0xFFECFDF5, Emerald200 = 0xFFA7F3D0;
inline constexpr QRgb Red50 = 0xFFFEF2F2, Red100 = 0xFFFEE2E2, Red200 = 0xFFFECACA, Red300 = 0xFFFCA5A5,
                      Red400 = 0xFFF87171, Red500 = 0xFFEF4444, Red600 = 0xFFDC2626, Red700 = 0xFFB91C1C,
                      Red800 = 0xFF991B1B, Red900 = 0xFF7F1D1D;
inline constexpr QRgb Amber50 = 0xFFFFFBEB, Amber100 = 0xFFFEF3C7, Amber300 = 0xFFFCD34D, Amber500 = 0xFFF59E0B,
                      Amber600 = 0xFFD97706, Amber700 = 0xFFB45309, Amber800 = 0xFF92400E;
inline constexpr QRgb Yellow100 = 0xFFFEF9C3, Yellow300 = 0xFFFDE047, Yellow600 = 0xFFCA8A04, Yellow700 = 0xFFA16207,
                      Yellow800 = 0xFF854D0E;
inline constexpr QRgb Orange100 = 0xFFFFEDD5, Orange300 = 0xFFFDBA74, Orange600 = 0xFFEA580C, Orange700 = 0xFFC2410C,
                      Orange800 = 0xFF9A3412;
inline constexpr QRgb Teal100 = 0xFFCCFBF1, Teal300 = 0xFF5EEAD4, Teal600 = 0xFF0D9488, Teal700 = 0xFF0F766E,
                      Teal800 = 0xFF115E59;
inline constexpr QRgb Indigo100 = 0xFFE0E7FF, Indigo300 = 0xFFA5B4FC, Indigo500 = 0xFF6366F1, Indigo600 = 0xFF4F46E5,
                      Indigo700 = 0xFF4338CA, Indigo800 = 0xFF3730A3;
inline constexpr QRgb Purple100 = 0xFFF3E8FF, Purple300 = 0xFFD8B4FE, Purple600 = 0xFF9333EA, Purple700 = 0xFF7E22CE,
                      Purple800 = 0xFF6B21A8;
inline constexpr QRgb Pink100 = 0xFFFCE7F3, Pink300 = 0xFFF9A8D4, Pink600 = 0xFFDB2777, Pink700 = 0xFFBE185D,
                      Pink800 = 0xFF9D174D;
} // namespace Palette

// Surfaces and text by meaning.
namespace Colour {
inline constexpr QRgb Text = Palette::Slate900;          // body text
inline constexpr QRgb TextStrong = Palette::Slate800;    // headings on cards
inline constexpr QRgb TextSecondary = Palette::Slate600; // captions, labels
inline constexpr QRgb TextMuted = Palette::Slate500;     // hints, subtitles, "—"
inline constexpr QRgb TextFaint = Palette::Slate400;     // disabled, small print
inline constexpr QRgb TextOnFill = Palette::White;       // text on a filled colour
inline constexpr QRgb Page = Palette::Slate100;          // the background behind cards
inline constexpr QRgb Surface = Palette::White;          // cards, dialogs, panels
inline constexpr QRgb SurfaceAlt = Palette::Slate50;     // summary boxes, table headers
inline constexpr QRgb HeaderRose = Palette::Red50;       // the heading row of a table of deletions
inline constexpr QRgb Border = Palette::Slate300;        // fields, chips
inline constexpr QRgb BorderSoft = Palette::Slate200;    // cards, dividers
inline constexpr QRgb Accent = Palette::Blue700;         // links, the brand blue
inline constexpr QRgb Sidebar = Palette::Slate900;       // the shell's dark side bar
inline constexpr QRgb SidebarRaised = Palette::Slate800; // its footer card
// Code and archived records: light blue on a dark navy box.
inline constexpr QRgb CodeBackground = Palette::Slate900;
inline constexpr QRgb CodeText = Palette::Blue300;
inline constexpr QRgb Bar = Palette::Slate700;           // a neutral message bar
inline constexpr QRgb Control = Palette::Slate200;       // the toolkit's own button face
// Text on the dark side bar.
inline constexpr QRgb SidebarText = Palette::White;      // names, the selected item
inline constexpr QRgb SidebarItem = Palette::Slate300;   // items not selected
inline constexpr QRgb SidebarMuted = Palette::Slate400;  // subtitles, the role line
inline constexpr QRgb SidebarCount = Palette::Slate700;  // the pill behind a count
} // namespace Colour

// A colour family as the screens use it: the strong colour (fills, frames, icons), the dark text
// on a tint, the tint itself and the border of a tinted box.
enum class Tone { Neutral, Primary, Accent, Success, Emerald, Warning, Danger, Orange, Yellow, Teal, Indigo, Purple, Pink };

struct ToneColours {
    QRgb strong;
    QRgb text;
    QRgb tint;
    QRgb border;
};

constexpr ToneColours toneColours(Tone tone) {
    using namespace Palette;
    switch (tone) {
    case Tone::Neutral: return {Slate500, Slate700, Slate100, Slate300};
    case Tone::Primary: return {Blue600, Blue800, Blue100, Blue300};
    case Tone::Accent: return {Blue700, Blue900, Blue50, Blue200};
    case Tone::Success: return {Green600, Green800, Green100, Green300};
    case Tone::Emerald: return {Emerald600, Emerald800, Emerald100, Emerald300};
    case Tone::Warning: return {Amber600, Amber800, Amber100, Amber300};
    case Tone::Danger: return {Red600, Red800, Red100, Red300};
    case Tone::Orange: return {Orange600, Orange800, Orange100, Orange300};
    case Tone::Yellow: return {Yellow600, Yellow800, Yellow100, Yellow300};
    case Tone::Teal: return {Teal600, Teal800, Teal100, Teal300};
    case Tone::Indigo: return {Indigo600, Indigo800, Indigo100, Indigo300};
    case Tone::Purple: return {Purple600, Purple800, Purple100, Purple300};
    case Tone::Pink: return {Pink600, Pink800, Pink100, Pink300};
    }
    return {Slate500, Slate700, Slate100, Slate300};
}

inline constexpr Tone kAllTones[] = {Tone::Neutral, Tone::Primary, Tone::Accent, Tone::Success, Tone::Emerald,
                                     Tone::Warning, Tone::Danger,  Tone::Orange, Tone::Yellow,  Tone::Teal,
                                     Tone::Indigo,  Tone::Purple,  Tone::Pink};

// The tone's name as the style sheet's "tone" property spells it.
constexpr const char* toneName(Tone tone) {
    switch (tone) {
    case Tone::Neutral: return "neutral";
    case Tone::Primary: return "primary";
    case Tone::Accent: return "accent";
    case Tone::Success: return "success";
    case Tone::Emerald: return "emerald";
    case Tone::Warning: return "warning";
    case Tone::Danger: return "danger";
    case Tone::Orange: return "orange";
    case Tone::Yellow: return "yellow";
    case Tone::Teal: return "teal";
    case Tone::Indigo: return "indigo";
    case Tone::Purple: return "purple";
    case Tone::Pink: return "pink";
    }
    return "neutral";
}

// The fill of a message bar in a tone (white text on it): the hue a shade deeper than its strong colour.
constexpr QRgb messageBarColour(Tone tone) {
    using namespace Palette;
    switch (tone) {
    case Tone::Neutral: return Colour::Bar;
    case Tone::Primary: return Blue700;
    case Tone::Accent: return Blue700;
    case Tone::Success: return Green700;
    case Tone::Emerald: return Emerald700;
    case Tone::Warning: return Amber700;
    case Tone::Danger: return Red700;
    case Tone::Orange: return Orange700;
    case Tone::Yellow: return Yellow700;
    case Tone::Teal: return Teal700;
    case Tone::Indigo: return Indigo700;
    case Tone::Purple: return Purple700;
    case Tone::Pink: return Pink700;
    }
    return Colour::Bar;
}

inline QColor colour(QRgb rgb) {
    return QColor::fromRgba(rgb);
}
inline QColor strong(Tone t) {
    return colour(toneColours(t).strong);
}
inline QColor tint(Tone t) {
    return colour(toneColours(t).tint);
}
inline QColor toneText(Tone t) {
    return colour(toneColours(t).text);
}
inline QColor toneBorder(Tone t) {
    return colour(toneColours(t).border);
}
// "#rrggbb" for style sheets and HTML.
inline QString css(QRgb rgb) {
    return colour(rgb).name();
}

// Type scale, in pixels.
namespace FontSize {
inline constexpr int Tiny = 10;
inline constexpr int Small = 11;
inline constexpr int Caption = 12;
inline constexpr int Body = 13;
inline constexpr int Emphasis = 15;
inline constexpr int Heading = 16;
inline constexpr int DialogTitle = 17;
inline constexpr int ScreenTitle = 20;
inline constexpr int Figure = 22;
inline constexpr int FigureLarge = 26;
inline constexpr int Icon = 20;
inline constexpr int IconLarge = 28;
inline constexpr int Hero = 40;
inline constexpr int Logo = 48;
} // namespace FontSize

namespace Radius {
inline constexpr int Small = 6;  // buttons
inline constexpr int Box = 8;    // fields, notes, summary boxes
inline constexpr int Card = 12;  // cards and panels
inline constexpr int Chip = 14;  // chips and pills
inline constexpr int Large = 16; // the login card
} // namespace Radius

namespace Space {
inline constexpr int XSmall = 4;
inline constexpr int Small = 8;
inline constexpr int Medium = 12;
inline constexpr int Large = 16;
inline constexpr int Page = 20; // margins of a screen
} // namespace Space

} // namespace Ui
