// The yardstick for the host's start-up: a bare Qt window of the same size, started the same way,
// printing the same first-frame line.
#include "Yardstick.h"

namespace {

class BareWidget : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { m_frame.painted(this); }

private:
    Yardstick::FirstFrame m_frame;
};

} // namespace

int main(int argc, char** argv) {
    StartupMarks::mark("main");
    QApplication app(argc, argv);
    StartupMarks::mark("application");
    BareWidget window;
    return Yardstick::run(window, QStringLiteral("bare"));
}
