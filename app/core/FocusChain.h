#pragma once

class QWidget;

// The order Tab visits a window's controls in, for code that gives the keyboard back (a closed
// dialog, a list that a reload hid).
namespace FocusChain {

// Whether w can take the keyboard by Tab now: shown, enabled and a tab stop.
bool isTabStop(const QWidget* w);

// The first tab stop inside within, in the order Tab visits: a control of its own rather than the
// scroll area that holds a page (that one only when there is nothing else).
QWidget* firstTabStopIn(QWidget* within);

} // namespace FocusChain
