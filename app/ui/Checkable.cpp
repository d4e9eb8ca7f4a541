#include "Checkable.h"

#include "Bidi.h"

#include <QAbstractButton>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace Ui {

namespace {

// Above zero while a screen draws its state: every toggle then is the screen's, the neighbours
// that an auto-exclusive radio unchecks included. Widgets live on one thread.
int g_drawing = 0;

struct ScreenDrawing {
    ScreenDrawing() { ++g_drawing; }
    ~ScreenDrawing() { --g_drawing; }
    ScreenDrawing(const ScreenDrawing&) = delete;
    ScreenDrawing& operator=(const ScreenDrawing&) = delete;
};

} // namespace

void onUserToggled(QAbstractButton* button, QObject* context, std::function<void(bool checked)> onChange) {
    QObject::connect(button, &QAbstractButton::toggled, context, [onChange = std::move(onChange)](bool checked) {
        if (g_drawing == 0)
            onChange(checked);
    });
}

void showChecked(QAbstractButton* button, bool checked) {
    const ScreenDrawing drawing;
    button->setChecked(checked);
}

namespace {

// The label as one right-to-left run where the control stands right to left.
void drawInItsDirection(QWidget* w, QStyle::ControlElement element, QStyleOptionButton& option) {
    if (option.direction == Qt::RightToLeft)
        option.text = rtlLine(option.text);
    QStylePainter painter(w);
    painter.drawControl(element, option);
}

} // namespace

void CheckBox::paintEvent(QPaintEvent*) {
    QStyleOptionButton option;
    initStyleOption(&option);
    drawInItsDirection(this, QStyle::CE_CheckBox, option);
}

void RadioButton::paintEvent(QPaintEvent*) {
    QStyleOptionButton option;
    initStyleOption(&option);
    drawInItsDirection(this, QStyle::CE_RadioButton, option);
}

} // namespace Ui
