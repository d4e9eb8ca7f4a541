#pragma once

#include <QObject>
#include <memory>

class QWindow;

// The desktop's dark or light preference, and the window decoration that follows it.
class SystemTheme : public QObject {
    Q_OBJECT
public:
    enum class Scheme { Unknown, Dark, Light };

    using QObject::QObject;

    // Unknown when the desktop states no preference or it cannot be read.
    virtual Scheme preference() = 0;
    // Dark or light title bar for a created native window.
    virtual void applyToWindow(QWindow* window, Scheme scheme) = 0;
    // Starts reading the preference and following its changes. Until then preference() is Unknown.
    virtual void watch() {}

    // The implementation for this desktop.
    static std::unique_ptr<SystemTheme> create(QObject* parent = nullptr);

signals:
    // The desktop's preference may have changed.
    void preferenceChanged();
};

// Sets the window's title bar to the desktop's preference; an unknown one leaves it as it is.
void ApplySystemTheme(QWindow* window, SystemTheme& theme);
