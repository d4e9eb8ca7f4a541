#pragma once

#include <QString>

// Values that read left to right (dates, times, phone numbers, e-mails, amounts with "$", codes such
// as "INV-2024-77" or "#58") keep their own order inside right-to-left text only when they are an
// isolated run: Qt takes neutral characters ("+", "-", "#", "$", digits) in the surrounding direction.
namespace Ui {

// value wrapped in LEFT-TO-RIGHT ISOLATE … POP DIRECTIONAL ISOLATE; an empty value stays empty.
QString ltr(const QString& value);
// A file path as one left-to-right value whose parts stay in their order: an isolate, and a
// LEFT-TO-RIGHT MARK before digits that follow Arabic letters, which would otherwise read as Arabic
// numbers and move with them ("كشف_حساب_2026-12-01_2026-12-31.pdf" would show its dates swapped).
// An Arabic name still reads right to left in its place.
QString ltrPath(const QString& path);
// A right-to-left paragraph whatever its first character (a note that starts with an emoji or a
// Latin word): RIGHT-TO-LEFT MARK in front.
QString rtl(const QString& text);
// A whole line laid out right to left where the toolkit lays text out left to right whatever the
// widget's direction (push button labels): RIGHT-TO-LEFT ISOLATE … POP DIRECTIONAL ISOLATE. A label
// that mixes Arabic with a Latin word or a leading icon then reads in its own order.
QString rtlLine(const QString& text);
// A value shown as received ("10:00 ص", a name): FIRST STRONG ISOLATE … POP DIRECTIONAL ISOLATE, so
// that it reads in its own direction, taken from its first letter, and its neutral characters do not
// join the text around it. An empty value stays empty.
QString isolate(const QString& value);
// A control's label laid out in the control's direction (right to left: the icon that opens the
// text at the right end): an isolate of that direction; a label that is one already stays as it is,
// and so does one that reads the same in either paragraph direction (it opens and closes with a
// letter of that direction and holds none of the other), since a mark would only cost a fallback
// font lookup for its glyph.
QString inDirection(const QString& text, Qt::LayoutDirection direction);
// The direction a control's label reads in: that of its first letter (an English "🖨️ Print" left to
// right in a right-to-left table, an Arabic "الدعم الفني 🎧" right to left in an English bar; a flag
// is no letter), else, for a label of icons, digits and signs alone, the control's.
Qt::LayoutDirection labelDirection(const QString& text, Qt::LayoutDirection control);
// A text that holds a Latin letter and no right-to-left one (a Latin name, a Latin line cut with
// "…") as it must stand in a right-to-left paragraph: isolated, so that it reads in its own order and
// what ends it (a ".", a ")", the ellipsis of a cut) stays at its own end instead of moving to the
// paragraph's. Any other text (Arabic, digits and signs alone, a value already isolated) is returned
// as it is.
QString isolateLatin(const QString& text);
// An amount with its currency, read in order in either direction: the amount is a left-to-right run
// (its minus sign stays in front of its digits, "-1,234.00"); a Latin code goes in the same run
// ("-5.00 USD"), an Arabic one follows it in the line's reading order ("-1,234.00 ل.س").
QString amountText(const QString& amount, const QString& currency);
// True when the text holds no right-to-left letter (it would read wrongly in a right-to-left cell).
bool readsLeftToRight(const QString& text);
// The text as a cell shows it in a right-to-left view: isolated when it reads left to right.
QString cellText(const QString& text);
// The text without the isolates and marks above (what a person reads; for tests and comparisons).
QString plain(const QString& text);
// For HTML documents: an already escaped value in a left-to-right isolate.
QString htmlLtr(const QString& escapedValue);
// For HTML documents: an already escaped value shown as received (a name, a room type) in an isolate
// of its own direction, so that a Latin "Smith Jr." keeps its "." and a "(VIP)" its brackets in the
// right-to-left page.
QString htmlIsolate(const QString& escapedValue);
// For HTML documents: amountText's order with an already escaped currency.
QString htmlAmountText(const QString& amount, const QString& escapedCurrency);

} // namespace Ui
