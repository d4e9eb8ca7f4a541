#pragma once

#include <QWidget>
#include <functional>

namespace FirstFrame {

// Runs fn once, on the UI loop, after widget (or anything inside it) has first been painted while
// shown, so that work which can wait does not delay the first frame. Nothing runs once the widget
// has gone.
void after(QWidget* widget, std::function<void()> fn);

} // namespace FirstFrame
