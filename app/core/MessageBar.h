#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

struct MessageBarOptions {
    QColor background = QColor(0x33, 0x41, 0x55);
    int durationMs = 4000;         // ignored when the bar has an action: it stays until used
    QString actionText;            // e.g. "عرض", "📂 فتح الملف"
    std::function<void()> action;  // runs when the action is pressed; the bar then closes
    QString icon;                  // an emoji or symbol shown before the text
};

// Transient message bars at the bottom of the main window. They queue: a bar waits until the one
// before it has gone. A bar asked for by a screen that has already closed is not shown.
class MessageBar {
public:
    MessageBar() = delete;

    static void show(QWidget* from, const QString& text, const MessageBarOptions& options = {});
    static void showSuccess(QWidget* from, const QString& text);
    static void showError(QWidget* from, const QString& text);
    static void showWarning(QWidget* from, const QString& text);

    // Test seams: every bar that reached the screen, in order, and what is visible now.
    static QStringList shownTexts();
    static QString visibleText();
    static int queuedCount();
    static void dismissVisible();
    static void triggerVisibleAction();
    static void resetForTests();
};
