#pragma once

// What the start-up yardsticks share with each other and with the host: the window's place and
// size, and the first-frame line once the first paint has been handled.
#include "StartupMarks.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace Yardstick {

// Call from paintEvent: the first call prints the first-frame line once the frame is complete.
class FirstFrame {
public:
    void painted(QObject* context) {
        if (m_reported)
            return;
        m_reported = true;
        QTimer::singleShot(0, context, [] { StartupMarks::printFirstFrame(); });
    }

private:
    bool m_reported = false;
};

// Shows window where and as large as the host shows its own, and runs the event loop.
inline int run(QWidget& window, const QString& title) {
    window.setWindowTitle(title);
    window.setGeometry(10, 10, 1280, 720);
    window.show();
    return QApplication::exec();
}

} // namespace Yardstick
