#include "Checkable.h"

#include <QAbstractButton>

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

} // namespace Ui
