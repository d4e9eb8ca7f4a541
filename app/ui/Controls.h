#pragma once

#include <QComboBox>
#include <QEvent>
#include <QPushButton>
#include <QToolButton>

#include "KeyboardPlace.h"

// The workstation's push buttons, tool buttons and drop-downs. The toolkit lays their labels out
// left to right whatever their direction, so an icon that opens an Arabic label ("💬 تسجيل شكوى")
// lands at the left end; these draw the label in its own language's direction (Ui::labelDirection):
// the icon that opens it at its start side (the right of an Arabic label, the left of an English one,
// whatever the control's direction), one that ends the label at its end ("تسجيل نزيل جديد (+)").
namespace Ui {

// A control that keeps the keyboard while it is disabled (a busy button): keys do nothing until it
// is enabled again, when it takes them again (see keepsKeyboardWhileDisabled).
template <class Control> class KeepsKeyboardWhileDisabled : public Control {
public:
    using Control::Control;

protected:
    bool focusNextPrevChild(bool next) override {
        return keepsKeyboardWhileDisabled(this) || Control::focusNextPrevChild(next);
    }
    void changeEvent(QEvent* event) override {
        Control::changeEvent(event);
        if (event->type() == QEvent::EnabledChange)
            takeKeyboardBackWhenEnabled(this);
    }
};

class PushButton : public KeepsKeyboardWhileDisabled<QPushButton> {
public:
    explicit PushButton(QWidget* parent = nullptr) : KeepsKeyboardWhileDisabled(parent) {}
    explicit PushButton(const QString& text, QWidget* parent = nullptr) : KeepsKeyboardWhileDisabled(text, parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

// An icon button in a tone ("tone" property) draws a colour emoji in the tone's colour (a red delete
// icon): the emoji font draws it in its own colours whatever the text colour.
class ToolButton : public KeepsKeyboardWhileDisabled<QToolButton> {
public:
    explicit ToolButton(QWidget* parent = nullptr) : KeepsKeyboardWhileDisabled(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Its current item and the items of its list read in its direction. The wheel over it changes its
// value only once it has the focus (see controlRule).
class ComboBox : public KeepsKeyboardWhileDisabled<QComboBox> {
public:
    explicit ComboBox(QWidget* parent = nullptr);
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Rules for every drop-down and spin box of the application, the toolkit's own included: the mouse
// wheel over one that has no focus scrolls the page under it and leaves its value (scrolling a form
// would otherwise change the values it passes), and the wheel no longer gives it the focus. The kit's
// application-wide filter (installKeyboardRules) hands it their wheel and polish events; true when
// the event is taken.

bool controlRule(QObject* watched, QEvent* event);

} // namespace Ui
