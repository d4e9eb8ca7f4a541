#pragma once

#include <QWidget>
#include <functional>

// The workstation's own modality for its dialogs. Qt's modality drops a click on a blocked window
// before any filter sees it, so a dialog could never close on a click outside it. Instead, a dialog
// is shown as an ordinary window and every other window of the application gets a transparent
// barrier that takes each click, key and wheel turn meant for it: the window beneath takes no input,
// and a click on a barrier goes to the topmost dialog. Qt's own modal windows (the error dialog,
// the save dialog) still block everything beneath them as before, and stay above the layer's
// dialogs. With no window manager nothing else moves the keyboard: a dialog that shows takes it,
// and when it goes the dialog beneath, or the window it was opened over, takes it back, on the
// control that opened it (or the part it was opened from, when that control has gone). The same
// for Qt's modal windows: the window beneath one that closes takes the keyboard back.
namespace ModalLayer {

// Watches Qt's modal windows and where the user is in each window (once; the kit does it at start).
void install();

// The dialog was shown: every other visible window gets a barrier, and the window that takes input
// now (this dialog, or Qt's modal window above it) is raised and activated. onOutsideClick runs
// (queued) when a barrier is clicked while this dialog is the topmost; when it answers false (the
// dialog stays open) the dialog is brought forward instead (restored when minimised).
void enter(QWidget* dialog, std::function<bool()> onOutsideClick);
// The dialog was hidden or is going away: its barriers go, and the window beneath takes input.
// Destroyed while open (its screen is going with it, as a rule), it gives no control the keyboard:
// the screen's children may be half gone.
enum class Leaving { Hidden, Destroyed };
void leave(QWidget* dialog, Leaving how = Leaving::Hidden);

// The topmost open dialog of the layer, or nullptr.
QWidget* topDialog();
// The dialog that takes input now: Qt's own modal window when one is open, else topDialog().
QWidget* activeDialog();

// fn runs after each change of the open dialogs, while context lives.
void onChanged(QObject* context, std::function<void()> fn);

} // namespace ModalLayer
