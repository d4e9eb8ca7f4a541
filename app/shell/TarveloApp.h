#pragma once

#include <QString>
#include <QWidget>

class AppRootScreen;

// The root of the application inside the host's view: title, locale, theme, and the home screen in
// the current text direction, re-applied whenever the language changes.
class TarveloApp : public QWidget {
    Q_OBJECT
public:
    explicit TarveloApp(QWidget* parent = nullptr);

    // The application title handed to the toolkit; the window's caption stays the host's "tarvelo".
    static QString applicationTitle();

    AppRootScreen* rootScreen() const { return m_root; }

private:
    void refreshView();

    AppRootScreen* m_root = nullptr;
};
