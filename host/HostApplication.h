#pragma once

#include <QApplication>

// The process's single QApplication. No exception may cross Qt's event loop: what a handler lets
// through is handed to the application module's reporter, and the program goes on.
class HostApplication : public QApplication {
    Q_OBJECT
public:
    using Reporter = void (*)(const char* error);

    HostApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Sets the application icon on every window. The main window calls this once its first frame
    // is on screen: the icon's pixels are drawn when it is set.
    static void applyWindowIcon();

    // The module's reporter, once it is loaded; without one, caught errors go to standard output.
    static void setUnhandledReporter(Reporter reporter);

private:
    static void _report(const char* error);
};
