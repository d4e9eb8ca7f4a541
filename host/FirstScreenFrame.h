#pragma once

#include <QObject>
#include <functional>

class QWidget;

// Runs a callback once, on the event loop, after the first paint of a widget of the window while
// the window is on the screen (a frame drawn off screen before it is shown does not count).
// Application-wide: a view covered by opaque children gets no paint event of its own.
class FirstScreenFrame : public QObject {
public:
    FirstScreenFrame(QWidget* window, std::function<void()> callback);
    ~FirstScreenFrame() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    std::function<void()> m_callback;
};
