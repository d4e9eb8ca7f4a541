#pragma once

#include "Tokens.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

struct MessageBarOptions {
    Ui::Tone tone = Ui::Tone::Neutral; // the bar's colour (Ui::messageBarColour)
    int durationMs = 4000;             // ignored when the bar has an action: it stays until used
    QString actionText;                // e.g. "عرض", "📂 فتح الملف"
    std::function<void()> action;      // runs when the action is pressed; the bar then closes
    QString icon;                      // an emoji or symbol shown before the text
};

// Transient message bars at the bottom of the main window, or, while a dialog is open, of that
// dialog (in a row of its own above its action row), so that they are seen. A bar belongs to what it
// reports: the screen or dialog that asked for it (a dialog's bar passes to the screen beneath once the
// dialog has gone, so a result raised just before it closes is still seen). It goes when that screen
// closes, and a newer bar of the same screen ends it at once, for good. Bars of different screens
// queue: a timed bar waits until the one before it has gone; a bar that stays (one with an action)
// gives way to a later bar at once and comes back, with its action, when the later ones have gone,
// while its screen is open. While Qt's own modal window (the error or save dialog) is open, the next
// bar waits until it has gone. A bar asked for by a screen that has already closed is not shown.
class MessageBar {
public:
    MessageBar() = delete;

    static void show(QWidget* from, const QString& text, const MessageBarOptions& options = {});
    static void showSuccess(QWidget* from, const QString& text);
    static void showError(QWidget* from, const QString& text);
    static void showWarning(QWidget* from, const QString& text);

    // Marks a widget as a screen of its own for its bars (the shell's content screens, the login
    // screen, the shell): bars raised from inside it belong to it. A dialog is one by itself.
    static void markScreen(QWidget* screen);
    // Every bar goes, shown, queued or set aside (at logout).
    static void clearAll();

    // Test seams: every bar that reached the screen, in order, and what is visible now.
    static QStringList shownTexts();
    // Every bar asked for (queued ones too), with its tone, in order.
    struct Requested {
        QString text;
        Ui::Tone tone;
    };
    static QList<Requested> requestedBars();
    static QString visibleText();
    static QWidget* visibleBar(); // the bar on screen now, or nullptr
    static int queuedCount();     // bars still to show: queued, set aside, or waiting for Qt's modal window
    static void dismissVisible();
    static void triggerVisibleAction();
    static void resetForTests();
};
