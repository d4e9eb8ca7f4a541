#pragma once

class QWidget;

namespace Ui {

// Shows or hides a part of a screen that a load takes away for a while (a page, a list, a grid).
// Qt moves the keyboard out of a widget that hides while it holds it, to whatever comes next in the
// window (the side bar, often) and scrolls there. Here the keyboard waits on the part's parent
// instead, so keys pressed meanwhile stay in the screen, and it goes back once the part shows again:
// the page scrolls back to where it was and the control that had it takes it (found by its object
// name, so a recycled list's control of the same record), else the first control near it inside the
// part. A user who moved the keyboard elsewhere meanwhile keeps it there.
void setShownKeepingFocus(QWidget* part, bool shown);

// What a list area shows for its load: the busy ring while a load runs, else the list, or its empty
// note (when there is one) while it has no records; the list and the note keep the keyboard's place
// as above. Give the list its new count first, so that it shows the new records at once.
void showLoadState(bool loading, bool hasRecords, QWidget* busy, QWidget* list, QWidget* empty = nullptr);

} // namespace Ui
