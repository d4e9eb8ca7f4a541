#pragma once

#include <QCheckBox>
#include <QObject>
#include <QRadioButton>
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

// A check box and a radio button whose label reads in their direction: Qt lays a check box's or
// radio's label out left to right whatever its text, so an Arabic label that ends in an emoji,
// a bracket or a Latin value ("📄 ورقة A4 قياسية") would read from the wrong end.
class CheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class RadioButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace Ui
