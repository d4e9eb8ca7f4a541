/*
 * Builds one Qt application style sheet from the palette tokens and installs it on qApp. Its rules
 * select widgets by the dynamic properties "kit", "tone", "selected" and "invalid". The public
 * setters call installStyle() first and then set those properties through setKit or setLook,
 * repolishing a widget that is already polished so the sheet is matched against it again. A static
 * SheetState records whether the sheet is installed and which tones' rules it holds. installStyle
 * may start with a subset of tones, and useTone, which runs before any tone property is written,
 * swaps in the full sheet the first time a tone outside that subset appears.
 */
#include "Style.h"

#include "Chips.h"
#include "Controls.h"
#include "Dialog.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPalette>
#include <QRadioButton>
#include <QStyle>
#include <QWidget>

namespace Ui {

namespace {

// Each tone's bit is 1 shifted by the enum's integer value, so a tone whose value is 2 maps to
// 0b100.
constexpr unsigned toneBit(Tone tone) {
    return 1u << static_cast<int>(tone);
}

// The union of every tone's bit, computed at compile time by an immediately invoked lambda.
// installSheet compares SheetState::tones with it to decide whether the cached full sheet applies.
constexpr unsigned kEveryTone = [] {
    unsigned bits = 0;
    for (Tone t : kAllTones)
        bits |= toneBit(t);
    return bits;
}();

// Short wrapper over css() so that the arguments of each rule stay compact.
QString c(QRgb rgb) {
    return css(rgb);
}

// Maps a Text look to the "kit" value its QLabel rules select on. The trailing return covers a
// value outside the enumerators. buildSheet has no rule for "body", so such labels keep the
// default look.
const char* textName(Text look) {
    switch (look) {
    case Text::Body:
        return "body";
    case Text::ScreenTitle:
        return "screenTitle";
    case Text::DialogTitle:
        return "dialogTitle";
    case Text::Heading:
        return "heading";
    case Text::Caption:
        return "caption";
    case Text::Muted:
        return "muted";
    case Text::Small:
        return "small";
    case Text::Strong:
        return "strong";
    case Text::Figure:
        return "figure";
    case Text::FigureLarge:
        return "figureLarge";
    case Text::Icon:
        return "icon";
    case Text::IconLarge:
        return "iconLarge";
    case Text::Hero:
        return "hero";
    case Text::Logo:
        return "logo";
    case Text::ToneText:
        return "toneText";
    case Text::ToneStrong:
        return "toneStrong";
    case Text::Mono:
        return "mono";
    case Text::Count:
        return "count";
    case Text::Display:
        return "display";
    case Text::ToneDark:
        return "toneDark";
    case Text::OnFill:
        return "onFill";
    case Text::OnFillSmall:
        return "onFillSmall";
    }
    return "body";
}

// The fallback after the switch is "filled", which is styled only through the per-tone rules in
// the loop of buildSheet.
const char* buttonName(Button look) {
    switch (look) {
    case Button::Filled:
        return "filled";
    case Button::Soft:
        return "soft";
    case Button::Outline:
        return "outline";
    case Button::ToneOutline:
        return "toneOutline";
    case Button::Link:
        return "link";
    case Button::Nav:
        return "nav";
    }
    return "filled";
}

// "tinted" has no rule outside the tone loop, so a tinted box takes its background only from the
// rule of its tone.
const char* boxName(Box look) {
    switch (look) {
    case Box::Card:
        return "card";
    case Box::Panel:
        return "panel";
    case Box::Surface:
        return "surface";
    case Box::Tinted:
        return "tinted";
    case Box::Page:
        return "page";
    case Box::Divider:
        return "divider";
    case Box::Sidebar:
        return "sidebar";
    case Box::SidebarRaised:
        return "sidebarRaised";
    case Box::Code:
        return "code";
    case Box::Toolbar:
        return "toolbar";
    case Box::Plain:
        return "plain";
    case Box::CardLarge:
        return "cardLarge";
    }
    return "card";
}

// Concatenates one rule per line, first the looks that are the same for every tone, then, for each
// tone whose bit is set in tones, the rules that select on [tone="name"]. With tones equal to 0
// the loop adds nothing and only the shared rules remain. The reserve spares repeated
// reallocations while the string grows.
QString buildSheet(unsigned tones) {
    using namespace Palette;
    QString s;
    s.reserve(24000);
    // Every rule ends with a newline, so the sheet reads one rule per line.
    const auto add = [&s](const QString& rule) { s += rule + QLatin1Char('\n'); };

    // Text looks.
    add(QStringLiteral("QLabel[kit=\"screenTitle\"]{font-size:%1px;font-weight:bold;color:%2;}")
            .arg(FontSize::ScreenTitle)
            .arg(c(Colour::Text)));
    add(QStringLiteral("QLabel[kit=\"dialogTitle\"]{font-size:%1px;font-weight:bold;color:%2;}")
            .arg(FontSize::DialogTitle)
            .arg(c(Colour::Text)));
    // Display uses a literal 22px rather than a FontSize token.
    add(QStringLiteral("QLabel[kit=\"display\"]{font-size:22px;font-weight:bold;color:%1;}")
            .arg(c(Colour::TextStrong)));
    add(QStringLiteral("QLabel[kit=\"heading\"]{font-size:%1px;font-weight:bold;color:%2;}")
            .arg(FontSize::Emphasis)
            .arg(c(Colour::TextStrong)));
    add(QStringLiteral("QLabel[kit=\"caption\"]{font-size:%1px;font-weight:bold;color:%2;}")
            .arg(FontSize::Caption)
            .arg(c(Colour::TextSecondary)));
    // Muted sets only a colour, so the label keeps the font size of the body text.
    add(QStringLiteral("QLabel[kit=\"muted\"]{color:%1;}").arg(c(Colour::TextMuted)));
    add(QStringLiteral("QLabel[kit=\"small\"]{font-size:%1px;color:%2;}")
            .arg(FontSize::Small)
            .arg(c(Colour::TextMuted)));
    add(QStringLiteral("QLabel[kit=\"strong\"]{font-weight:bold;}"));
    add(QStringLiteral("QLabel[kit=\"icon\"]{font-size:%1px;background:transparent;}").arg(FontSize::Icon));
    add(QStringLiteral("QLabel[kit=\"iconLarge\"]{font-size:%1px;background:transparent;}").arg(FontSize::IconLarge));
    add(QStringLiteral("QLabel[kit=\"hero\"]{font-size:%1px;background:transparent;}").arg(FontSize::Hero));
    add(QStringLiteral("QLabel[kit=\"logo\"]{font-size:%1px;background:transparent;}").arg(FontSize::Logo));
    add(QStringLiteral("QLabel[kit=\"mono\"],QPlainTextEdit[kit=\"mono\"]{font-family:Consolas;}"));
    add(QStringLiteral("QLabel[kit=\"figure\"]{font-size:%1px;font-weight:bold;}").arg(FontSize::Figure));
    add(QStringLiteral("QLabel[kit=\"figureLarge\"]{font-size:%1px;font-weight:bold;}").arg(FontSize::FigureLarge));
    add(QStringLiteral("QLabel[kit=\"toneStrong\"]{font-weight:bold;}"));
    add(QStringLiteral("QLabel[kit=\"onFill\"]{color:%1;background:transparent;}").arg(c(Colour::TextOnFill)));
    // The small on-fill text is a partly transparent white rather than the TextOnFill token.
    add(QStringLiteral(
            "QLabel[kit=\"onFillSmall\"]{font-size:%1px;color:rgba(255,255,255,190);background:transparent;}")
            .arg(FontSize::Small));

    // Boxes.
    add(QStringLiteral("[kit=\"cardLarge\"]{background:%1;border:1px solid %2;border-radius:%3px;}")
            .arg(c(Colour::Surface), c(Colour::BorderSoft))
            .arg(Radius::Large));
    // Box selectors name no widget class, so they match a QFrame or a plain QWidget alike. setBox
    // sets WA_StyledBackground so that a plain QWidget paints these backgrounds.
    add(QStringLiteral("[kit=\"card\"]{background:%1;border:1px solid %2;border-radius:%3px;}")
            .arg(c(Colour::Surface), c(Colour::BorderSoft))
            .arg(Radius::Card));
    add(QStringLiteral("[kit=\"panel\"]{background:%1;border:1px solid %2;border-radius:10px;}")
            .arg(c(Colour::Surface), c(Colour::BorderSoft)));
    add(QStringLiteral("[kit=\"surface\"]{background:%1;border:1px solid %2;border-radius:%3px;}")
            .arg(c(Colour::SurfaceAlt), c(Colour::Border))
            .arg(Radius::Box));
    add(QStringLiteral("[kit=\"page\"]{background:%1;}").arg(c(Colour::Page)));
    // The equal minimum and maximum heights pin the divider to a 1-pixel line whatever its layout
    // offers.
    add(QStringLiteral("[kit=\"divider\"]{background:%1;border:none;max-height:1px;min-height:1px;}")
            .arg(c(Colour::BorderSoft)));
    add(QStringLiteral("[kit=\"sidebar\"]{background:%1;}").arg(c(Colour::Sidebar)));
    add(QStringLiteral("[kit=\"sidebarRaised\"]{background:%1;border-radius:%2px;}")
            .arg(c(Colour::SidebarRaised))
            .arg(Radius::Card));
    add(QStringLiteral("[kit=\"code\"]{font-family:Consolas;background:%1;color:%2;border-radius:%3px;}")
            .arg(c(Colour::CodeBackground), c(Colour::CodeText))
            .arg(Radius::Small));
    add(QStringLiteral("[kit=\"plain\"]{background:%1;}").arg(c(Colour::Surface)));
    add(QStringLiteral("[kit=\"toolbar\"]{background:%1;border:none;border-bottom:1px solid %2;}")
            .arg(c(Colour::Surface), c(Colour::BorderSoft)));
    // Kit labels inside boxes keep the box's background.
    add(QStringLiteral(
        "[kit=\"cardLarge\"] QLabel,[kit=\"card\"] QLabel,[kit=\"panel\"] QLabel,[kit=\"surface\"] QLabel,"
        "[kit=\"tinted\"] QLabel{background:transparent;border:none;}"));

    // A count pill.
    add(QStringLiteral(
            "QLabel[kit=\"count\"]{background:%1;color:%2;border-radius:9px;padding:1px 6px;font-size:%3px;}")
            .arg(c(Colour::Control), c(Slate700))
            .arg(FontSize::Small));

    // The dark side bar: its labels and icon buttons take light colours.
    add(QStringLiteral("[kit=\"sidebar\"] QLabel,[kit=\"sidebarRaised\"] QLabel{color:%1;background:transparent;}")
            .arg(c(Colour::SidebarText)));
    // These selectors carry one more attribute than the side bar's general label rule, so they
    // outrank it, and muted and small labels stay dimmer on the dark bar.
    add(QStringLiteral("[kit=\"sidebar\"] QLabel[kit=\"muted\"],[kit=\"sidebar\"] QLabel[kit=\"small\"],"
                       "[kit=\"sidebarRaised\"] QLabel[kit=\"muted\"],[kit=\"sidebarRaised\"] QLabel[kit=\"small\"]"
                       "{color:%1;}")
            .arg(c(Colour::SidebarMuted)));
    // The heading's own rule sets TextStrong; this more specific rule restores the light side-bar
    // colour.
    add(QStringLiteral("[kit=\"sidebar\"] QLabel[kit=\"heading\"]{color:%1;}").arg(c(Colour::SidebarText)));
    add(QStringLiteral("[kit=\"sidebar\"] QLabel[kit=\"count\"]{background:%1;color:%2;}")
            .arg(c(Colour::SidebarCount), c(Slate200)));
    add(QStringLiteral("[kit=\"sidebar\"] QToolButton[kit=\"icon\"]:hover,[kit=\"sidebarRaised\"] "
                       "QToolButton[kit=\"icon\"]:hover{background:%1;}")
            .arg(c(Slate700)));
    // Side-bar items.
    add(QStringLiteral("QPushButton[kit=\"nav\"]{background:transparent;border:none;border-radius:10px;}"));
    add(QStringLiteral("QPushButton[kit=\"nav\"]:hover{background:%1;}").arg(c(Colour::SidebarRaised)));
    // "selected" is written by setSelected, which also repolishes the button's child labels so
    // that the bold label rule below follows the state.
    add(QStringLiteral("QPushButton[kit=\"nav\"][selected=\"true\"]{background:%1;}").arg(c(Colour::Accent)));
    add(QStringLiteral("QPushButton[kit=\"nav\"] QLabel{color:%1;background:transparent;}")
            .arg(c(Colour::SidebarItem)));
    add(QStringLiteral("QPushButton[kit=\"nav\"][selected=\"true\"] QLabel{color:%1;font-weight:bold;}")
            .arg(c(Colour::SidebarText)));
    add(QStringLiteral("QPushButton[kit=\"nav\"] QLabel[kit=\"icon\"]{font-size:%1px;}").arg(FontSize::DialogTitle));
    // The selected form is listed as well so that it outranks the bold rule for labels of a
    // selected item, which has one attribute fewer: a count pill in a selected item keeps normal
    // weight.
    add(QStringLiteral("QPushButton[kit=\"nav\"] QLabel[kit=\"count\"],QPushButton[kit=\"nav\"][selected=\"true\"] "
                       "QLabel[kit=\"count\"]{background:%1;color:%2;font-weight:normal;}")
            .arg(c(Colour::SidebarCount), c(Slate200)));

    // Empty-state box.
    add(QStringLiteral("QLabel[kit=\"empty\"],QFrame[kit=\"empty\"]{border:1px dashed %1;border-radius:10px;"
                       "padding:40px;color:%2;background:transparent;}")
            .arg(c(Colour::Border), c(Colour::TextMuted)));

    // Fields.
    add(QStringLiteral(
            "QLineEdit[kit=\"field\"],QPlainTextEdit[kit=\"field\"],QTextEdit[kit=\"field\"]{border:1px solid "
            "%1;border-radius:%2px;padding:8px;background:%3;}")
            .arg(c(Colour::Border))
            .arg(Radius::Box)
            .arg(c(Colour::Surface)));
    // The focused field takes the brand blue; hidden characters show as "•" whatever the style's own.
    add(QStringLiteral(
            "QLineEdit[kit=\"field\"]:focus,QPlainTextEdit[kit=\"field\"]:focus,QTextEdit[kit=\"field\"]:focus{"
            "border:1px solid %1;}")
            .arg(c(Colour::Accent)));
    add(QStringLiteral("QLineEdit[kit=\"field\"]{lineedit-password-character:8226;}"));
    // A refused field keeps its red mark when it takes the focus (it is the one that gets it) or the
    // pointer: these selectors outrank the focus rule's.
    add(QStringLiteral(
            "QLineEdit[invalid=\"true\"],QPlainTextEdit[invalid=\"true\"],QTextEdit[invalid=\"true\"],"
            "QLineEdit[kit=\"field\"][invalid=\"true\"]:focus,QLineEdit[kit=\"field\"][invalid=\"true\"]:hover,"
            "QPlainTextEdit[kit=\"field\"][invalid=\"true\"]:focus,"
            "QPlainTextEdit[kit=\"field\"][invalid=\"true\"]:hover,"
            "QTextEdit[kit=\"field\"][invalid=\"true\"]:focus,QTextEdit[kit=\"field\"][invalid=\"true\"]:hover"
            "{border:1px solid %1;}")
            .arg(c(Red600)));
    // A field or tile the user may not change (a read-only account) looks it.
    add(QStringLiteral("QLineEdit[kit=\"field\"]:disabled{background:%1;color:%2;}")
            .arg(c(Colour::Page), c(Colour::TextSecondary)));

    // Buttons that are not filled.
    add(QStringLiteral("QPushButton[kit=\"outline\"]{background:%1;color:%2;border:1px solid %3;border-radius:%4px;"
                       "padding:7px 14px;}")
            .arg(c(Colour::Surface), c(Slate700), c(Colour::Border))
            .arg(Radius::Small));
    add(QStringLiteral("QPushButton[kit=\"outline\"]:hover{background:%1;}").arg(c(Slate50)));
    add(QStringLiteral(
            "QPushButton[kit=\"link\"],QToolButton[kit=\"link\"]{background:transparent;color:%1;border:none;"
            "padding:4px;text-align:right;}")
            .arg(c(Colour::Accent)));
    // Chips: white pills; a checked or selected one is filled with its tone (primary by default).
    add(QStringLiteral("QPushButton[kit=\"chip\"]{background:%1;color:%2;border:1px solid %3;border-radius:%4px;"
                       "padding:5px 12px;}")
            .arg(c(Colour::Surface), c(Slate700), c(Colour::Border))
            .arg(Radius::Chip));
    add(QStringLiteral("QPushButton[kit=\"softChip\"]{background:%1;color:%2;border:1px solid %3;border-radius:%4px;"
                       "padding:6px 12px;}")
            .arg(c(Colour::Surface), c(Slate700), c(Colour::Border))
            .arg(Radius::Chip));
    // Selection tiles.
    add(QStringLiteral("[kit=\"tile\"]{background:%1;border:1px solid %2;border-radius:%3px;padding:10px;}")
            .arg(c(Colour::Surface), c(Slate400))
            .arg(Radius::Box));
    // A selected tile thickens its frame to 2px. setTile starts every tile with "selected" set to
    // false, so the property always exists for this selector.
    add(QStringLiteral(
            "[kit=\"tile\"][selected=\"true\"]{background:%1;border:2px solid %2;color:%3;font-weight:bold;}")
            .arg(c(Blue50), c(Blue600), c(Blue700)));
    add(QStringLiteral("[kit=\"tile\"]:disabled{color:%1;}").arg(c(Colour::TextFaint)));
    // Icon buttons: flat, in their tone's colour.
    add(QStringLiteral("QToolButton[kit=\"icon\"]{background:transparent;border:none;font-size:%1px;padding:4px;}")
            .arg(FontSize::Heading));
    add(QStringLiteral("QToolButton[kit=\"icon\"]:hover{background:%1;border-radius:%2px;}")
            .arg(c(Slate100))
            .arg(Radius::Small));

    // Only tones whose bit is set get rules. A rule of a tone matches only widgets with that tone
    // property, so a skipped tone changes no widget that lacks it.
    for (Tone t : kAllTones) {
        if (!(tones & toneBit(t)))
            continue;
        // Colours of the tone's family: strong fills and colours text, text serves hover fills and
        // dark text, tint is the soft background, and border frames tinted boxes and notes.
        const ToneColours k = toneColours(t);
        const QString tone = QString::fromLatin1(toneName(t));
        // Neutral gets no title colour override, so neutral titles keep the base colour of their
        // look.
        if (t != Tone::Neutral)
            add(QStringLiteral("QLabel[kit=\"dialogTitle\"][tone=\"%1\"],QLabel[kit=\"heading\"][tone=\"%1\"],"
                               "QLabel[kit=\"screenTitle\"][tone=\"%1\"]{color:%2;}")
                    .arg(tone, c(k.strong)));
        add(QStringLiteral("QPushButton[kit=\"filled\"][tone=\"%1\"],QToolButton[kit=\"filled\"][tone=\"%1\"]{"
                           "background:%2;color:white;border:none;border-radius:%3px;padding:8px 14px;"
                           "font-weight:bold;}")
                .arg(tone, c(k.strong))
                .arg(Radius::Small));
        // On hover a filled button swaps its background to the tone's text colour.
        add(QStringLiteral("QPushButton[kit=\"filled\"][tone=\"%1\"]:hover{background:%2;}").arg(tone, c(k.text)));
        // A disabled filled button takes the tone's border colour as background and the surface
        // colour as text.
        add(QStringLiteral("QPushButton[kit=\"filled\"][tone=\"%1\"]:disabled{background:%2;color:%3;}")
                .arg(tone, c(k.border), c(Colour::Surface)));
        add(QStringLiteral("QPushButton[kit=\"soft\"][tone=\"%1\"]{background:%2;color:%3;border:1px solid %4;"
                           "border-radius:%5px;padding:7px 14px;font-weight:bold;}")
                .arg(tone, c(k.tint), c(k.text), c(k.border))
                .arg(Radius::Small));
        // %3 is used twice, so the frame and the text share the tone's strong colour.
        add(QStringLiteral("QPushButton[kit=\"toneOutline\"][tone=\"%1\"]{background:%2;color:%3;border:1px solid %3;"
                           "border-radius:%4px;padding:7px 14px;font-weight:bold;}")
                .arg(tone, c(Colour::Surface), c(k.strong))
                .arg(Radius::Small));
        add(QStringLiteral("QPushButton[kit=\"toneOutline\"][tone=\"%1\"]:hover{background:%2;}").arg(tone, c(k.tint)));
        add(QStringLiteral(
                "QPushButton[kit=\"chip\"][tone=\"%1\"]:checked,QPushButton[kit=\"chip\"][tone=\"%1\"][selected="
                "\"true\"]{background:%2;color:white;border-color:%2;font-weight:bold;}")
                .arg(tone, c(k.strong)));
        add(QStringLiteral(
                "QPushButton[kit=\"softChip\"][tone=\"%1\"]:checked,QPushButton[kit=\"softChip\"][tone=\"%1\"]["
                "selected=\"true\"]{background:%2;border-color:%3;color:%4;font-weight:bold;}")
                .arg(tone, c(k.tint), c(k.strong), c(k.text)));
        add(QStringLiteral("QToolButton[kit=\"icon\"][tone=\"%1\"]{color:%2;}").arg(tone, c(k.strong)));
        // Inside the side bar, the more specific selector overrides the rule above it with the
        // tone's border colour. Neutral icons there keep the strong colour.
        if (t != Tone::Neutral)
            add(QStringLiteral("[kit=\"sidebar\"] QToolButton[kit=\"icon\"][tone=\"%1\"],[kit=\"sidebarRaised\"] "
                               "QToolButton[kit=\"icon\"][tone=\"%1\"]{color:%2;}")
                    .arg(tone, c(k.border)));
        add(QStringLiteral("QLabel[kit=\"figure\"][tone=\"%1\"],QLabel[kit=\"figureLarge\"][tone=\"%1\"],"
                           "QLabel[kit=\"toneText\"][tone=\"%1\"],QLabel[kit=\"toneStrong\"][tone=\"%1\"]{color:%2;}")
                .arg(tone, c(k.strong)));
        add(QStringLiteral("QLabel[kit=\"toneDark\"][tone=\"%1\"]{color:%2;}").arg(tone, c(k.text)));
        add(QStringLiteral("[kit=\"tinted\"][tone=\"%1\"]{background:%2;border:1px solid %3;border-radius:10px;}")
                .arg(tone, c(k.tint), c(k.border)));
        add(QStringLiteral("QLabel[kit=\"note\"][tone=\"%1\"]{background:%2;color:%3;border:1px solid %4;"
                           "border-radius:%5px;padding:10px;}")
                .arg(tone, c(k.tint), c(k.text), c(k.border))
                .arg(Radius::Box));
    }
    return s;
}

// Polishing state is read first because a widget not yet polished gets the sheet's rules when Qt
// first polishes it. Only an already polished one needs repolish() to pick up the new properties.
void setKit(QWidget* w, const char* kit, std::optional<Tone> tone) {
    const bool polished = w->testAttribute(Qt::WA_WState_Polished);
    setLook(w, kit, tone);
    if (polished)
        repolish(w);
}

// The sheet carries the rules of the tones named when it was installed and of those used since: at
// start only the first screen's are parsed and matched against every widget (most of the sheet is
// the tones' rules). A rule of a tone only ever matches a widget of that tone, so the missing ones
// change no look; the first widget of another tone brings in every tone's rules before it is
// polished.
struct SheetState {
    // Set by installSheet and cleared only by resetStyleForTests.
    bool installed = false;
    unsigned tones = 0; // toneBit() of each tone in the sheet
};

// Function-local static, so the state is created on the first call and shared by every caller in
// this file.
SheetState& sheetState() {
    static SheetState state;
    return state;
}

// With every tone the cached full sheet is reused; a subset is built afresh on each call. Setting
// the application sheet makes Qt restyle every existing widget.
void installSheet() {
    SheetState& state = sheetState();
    state.installed = true;
    qApp->setStyleSheet(state.tones == kEveryTone ? applicationStyleSheet() : buildSheet(state.tones));
}

// Returns early when the sheet is not installed yet (installStyle will choose its tones), when the
// tone is already covered, or when no application exists. Otherwise it goes straight to every tone
// rather than adding this one alone, so the sheet is replaced at most once after start. For
// example, installStyle({Tone::Primary}) followed by setTone(w, Tone::Neutral) installs the full
// sheet, and every later tone then hits the early return.
void useTone(Tone tone) {
    SheetState& state = sheetState();
    if (!state.installed || (state.tones & toneBit(tone)) || !qApp)
        return;
    state.tones = kEveryTone;
    installSheet();
}

} // namespace

// Built on first use and kept for the life of the program; a function-local static is initialised
// once even with several threads.
QString applicationStyleSheet() {
    static const QString sheet = buildSheet(kEveryTone);
    return sheet;
}

// Repeated calls do nothing. Without a QApplication it returns without marking the state
// installed, so a later call after the application exists still installs the sheet.
void installStyle(std::initializer_list<Tone> firstTones) {
    SheetState& state = sheetState();
    if (state.installed || !qApp)
        return;
    // Without a list, before a screen that says which tones it takes: every one of them.
    state.tones = firstTones.size() == 0 ? kEveryTone : 0;
    // Each named tone adds its bit; a tone named twice sets the same bit again. For example,
    // {Primary, Neutral} sets exactly two bits.
    for (Tone tone : firstTones)
        state.tones |= toneBit(tone);
    installSheet();
    installKeyboardRules(); // every screen that has the kit's look has its keys and wheel rules too
}

// Restores the default state, so the next installStyle() starts over and may again begin with a
// subset of tones.
void resetStyleForTests() {
    sheetState() = SheetState();
    if (qApp)
        qApp->setStyleSheet(QString());
}

// useTone runs before the property is written, so that when the widget is polished its tone's
// rules are already in the sheet. Without a tone the existing "tone" property is left untouched;
// setTile relies on this.
void setLook(QWidget* widget, const char* kit, std::optional<Tone> tone) {
    if (tone)
        useTone(*tone);
    widget->setProperty("kit", QByteArray(kit));
    if (tone)
        widget->setProperty("tone", QByteArray(toneName(*tone)));
}

// The bare installStyle() installs every tone's rules when no screen named its tones first, and
// does nothing once a sheet is installed.
void setText(QWidget* label, Text look, Tone tone) {
    installStyle();
    setKit(label, textName(look), tone);
}

void setButton(QWidget* button, Button look, Tone tone) {
    installStyle();
    setKit(button, buttonName(look), tone);
}

// WA_StyledBackground lets a plain QWidget paint the background the box rules set; the divider is
// left without it.
void setBox(QWidget* frame, Box look, Tone tone) {
    installStyle();
    if (look != Box::Divider)
        frame->setAttribute(Qt::WA_StyledBackground, true);
    setKit(frame, boxName(look), tone);
}

// Returns early when the tone is unchanged, which spares a repolish. The QByteArray property is
// compared with the tone's name.
void setTone(QWidget* widget, Tone tone) {
    if (widget->property("tone").toByteArray() == toneName(tone))
        return;
    useTone(tone);
    widget->setProperty("tone", QByteArray(toneName(tone)));
    if (widget->testAttribute(Qt::WA_WState_Polished))
        repolish(widget);
}

// The isValid check makes a first call with false still write the property. An unset property also
// reads false, so without the check the property would stay absent and the tile's selector would
// never see "false".
void setSelected(QWidget* widget, bool selected) {
    if (widget->property("selected").isValid() && widget->property("selected").toBool() == selected)
        return;
    widget->setProperty("selected", selected);
    // Assistive tools are told only about tiles, and only while an accessibility client is active.
    if (widget->property("kit").toByteArray() == "tile" && QAccessible::isActive()) {
        // A tile is read as checked while selected.
        QAccessible::State changed;
        // The state marks which field changed (checked), not its new value; the client reads the
        // value back from the widget.
        changed.checked = true;
        QAccessibleStateChangeEvent event(widget, changed);
        QAccessible::updateAccessibility(&event);
    }
    // A widget not yet polished takes the new property when Qt first polishes it, so neither it
    // nor its children need work now.
    if (!widget->testAttribute(Qt::WA_WState_Polished))
        return;
    repolish(widget);
    // Rules such as a selected item's labels turning bold read the property of an ancestor.
    for (QWidget* child : widget->findChildren<QWidget*>())
        if (child->testAttribute(Qt::WA_WState_Polished))
            repolish(child);
}

// Any widget can become a tile. "selected" is initialised to false only when absent, so a
// selection set earlier survives.
void setTile(QWidget* button) {
    installStyle();
    setKit(button, "tile", std::nullopt);
    if (!button->property("selected").isValid())
        button->setProperty("selected", false);
    // A radio button or check box tells its checked state itself.
    if (auto* b = qobject_cast<QAbstractButton*>(button);
        b && !qobject_cast<QRadioButton*>(b) && !qobject_cast<QCheckBox*>(b))
        installChipAccessibility(b);
}

// The "kitClearsMark" property guards the connection, so each line edit connects once however
// often it is marked. textEdited fires on user edits only, and the handler calls setInvalid(line,
// false), which skips this branch.
void setInvalid(QWidget* field, bool invalid) {
    // A text field's mark goes as soon as the user edits what it refused.
    if (auto* line = qobject_cast<QLineEdit*>(field); line && invalid && !line->property("kitClearsMark").toBool()) {
        line->setProperty("kitClearsMark", true);
        QObject::connect(line, &QLineEdit::textEdited, line, [line] { setInvalid(line, false); });
    }
    // Same reasoning as setSelected: the first call with false still writes the property.
    if (field->property("invalid").toBool() == invalid && field->property("invalid").isValid())
        return;
    field->setProperty("invalid", invalid);
    if (field->testAttribute(Qt::WA_WState_Polished))
        repolish(field);
}

// Changes only the palette's WindowText, with no repolish.
void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// Unpolish and polish make the style re-read the dynamic properties its selectors match. update()
// schedules a repaint with the new look.
void repolish(QWidget* widget) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace Ui
