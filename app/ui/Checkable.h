#pragma once

#include <QObject>
#include <functional>

class QAbstractButton;

// Check boxes, radios, switches and checkable tiles act on their checked state, not on a click:
// an assistive tool's "Toggle" flips the state without one.
namespace Ui {

// Runs onChange(checked) for every change of the button's checked state that the screen did not
// draw itself with showChecked: a click, a key, or an assistive tool's toggle.
void onUserToggled(QAbstractButton* button, QObject* context, std::function<void(bool checked)> onChange);

// Puts the screen's state on a checkable control without running any onUserToggled handler, also
// not those of the auto-exclusive radios that the change unchecks.
void showChecked(QAbstractButton* button, bool checked);

} // namespace Ui
