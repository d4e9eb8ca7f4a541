#pragma once

#include <QPoint>
#include <QString>

class QWidget;

namespace Ui {

// Shows or hides a part of a screen that a load takes away for a while (a page, a list, a grid).
// Qt moves the keyboard out of a widget that hides while it holds it, to whatever comes next in the
// window (the side bar, often) and scrolls there. Here the keyboard waits on the part's parent
// instead, so keys pressed meanwhile stay in the screen, and it goes back once the part shows again:
// the page scrolls back to where it was and the control that had it takes it (found by its object
// name, so a recycled list's control of the same record), else the control nearest to where it
// stood in the part (one of the same record, else of the same kind: the record that took the place
// of one that has gone), else the screen's control nearest to the part. A user who moved the
// keyboard elsewhere meanwhile keeps it there.
void setShownKeepingFocus(QWidget* part, bool shown);

// What a list area shows for its load: the busy ring while a load runs, else the list, or its empty
// note (when there is one) while it has no records; the list and the note keep the keyboard's place
// as above. Give the list its new count first, so that it shows the new records at once.
void showLoadState(bool loading, bool hasRecords, QWidget* busy, QWidget* list, QWidget* empty = nullptr);

// A control disabled while it has the keyboard keeps it: Qt would hand it to the next control in the
// window (a close icon, the side bar) and scroll there. Keys reach nothing until it is enabled again,
// then they work it again; Tab still moves on. The kit's controls answer Qt's request to hand the
// keyboard on with this (true: the request is met by keeping it), and call the second function when
// they are enabled again.
bool keepsKeyboardWhileDisabled(QWidget* control);
void takeKeyboardBackWhenEnabled(QWidget* control);

// Scrolls w into view in every area that scrolls it, from the innermost (a table that scrolls
// sideways, a list that keeps only the items in view) to the page, as Tab brings a control there.
void bringIntoView(QWidget* w);
// Scrolls the page whose viewport is pageViewport so that the band top..top+height of list (in its
// own coordinates) is in view, for a list that has no widget there yet.
void scrollPageToShow(QWidget* pageViewport, QWidget* list, int top, int height);

// The control inside within nearest to where the control named name stood (at, in within's
// coordinates) that takes the keyboard by Tab now: one of the same record (a recycled list names its
// controls after their records: "invoicePay_2"), else one of the same kind ("invoicePay_…": the
// record that took the place of one that has gone), else any; nullptr when within has none.
QWidget* nearestControl(QWidget* within, const QString& name, QPoint at);
// Where w stands in within (its centre), for nearestControl.
QPoint placeIn(const QWidget* w, const QWidget* within);

} // namespace Ui
