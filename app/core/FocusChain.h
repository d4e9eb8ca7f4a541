#pragma once

class QWidget;

// The order Tab visits a window's controls in, for code that gives the keyboard back (a closed
// dialog, a list that a reload hid) or moves it on (a list that walks its records).
namespace FocusChain {

// Whether w can take the keyboard by Tab now: shown, enabled and a tab stop.
bool isTabStop(const QWidget* w);

// The first tab stop inside within, in the order Tab visits: a control of its own rather than the
// scroll area that holds a page (that one only when there is nothing else).
QWidget* firstTabStopIn(QWidget* within);
// The last tab stop inside within (within itself when it is one and holds none).
QWidget* lastTabStopIn(QWidget* within);

// The tab stop Tab (next) or Shift+Tab reaches from from in its window, or nullptr.
QWidget* nextTabStop(QWidget* from, bool next);

} // namespace FocusChain
