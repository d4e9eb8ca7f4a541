// The yardstick for the host's start-up: a bare Qt window of the same size, started the same way,
// printing the same first-frame line.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace {

class BareWidget : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        if (m_reported)
            return;
        m_reported = true;
        QTimer::singleShot(0, this, [] {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("first-frame-monotonic-ns %lld\n",
                        static_cast<long long>(now.tv_sec) * 1000000000LL + static_cast<long long>(now.tv_nsec));
            std::fflush(stdout);
        });
    }

private:
    bool m_reported = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    BareWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.setGeometry(10, 10, 1280, 720);
    window.show();
    return app.exec();
}
