#pragma once

#include "TestTime.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QString>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

// A person who works a screen with the keyboard alone, in a main window that has a side bar before
// the screen (where a keyboard thrown out of the screen lands, as in the workstation).
namespace KeyboardUse {

// Gives window a column with the side bar's first item on top, and makes it the active window;
// screens go below it with addScreen.
inline QPushButton* addSidebar(QWidget* window) {
    auto* col = new QVBoxLayout(window);
    auto* sidebar = new QPushButton(QStringLiteral("لوحة المؤشرات"), window);
    sidebar->setObjectName(QStringLiteral("sidebarOverview"));
    col->addWidget(sidebar);
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    return sidebar;
}

inline void addScreen(QWidget* window, QWidget* screen) {
    static_cast<QVBoxLayout*>(window->layout())->addWidget(screen, 1);
}

// Builds a screen below the side bar, shows it and waits for its first load (loaded: the signal of
// a load's end).
template <class Screen, class Signal> Screen* openBelowSidebar(QWidget* window, Signal loaded) {
    auto* screen = new Screen(window);
    addScreen(window, screen);
    QSignalSpy spy(screen, loaded);
    screen->show();
    EXPECT_TRUE(spy.wait(scaledMs(5000)));
    QCoreApplication::processEvents();
    return screen;
}

inline QString focusName() {
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QStringLiteral("(none)");
}

// A key to whatever has the keyboard; what it posts (layouts, scrolling) runs before the next key,
// as between a person's keys.
inline void press(Qt::Key key) {
    ASSERT_NE(QApplication::focusWidget(), nullptr) << "the keyboard reaches nothing";
    QTest::keyClick(QApplication::focusWidget(), key);
    QCoreApplication::processEvents();
}

// The keyboard on w, as Tab puts it there (its page brings it into view).
inline void focusAsByTab(QWidget* w) {
    ASSERT_NE(w, nullptr);
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p)) {
            area->ensureWidgetVisible(w);
            break;
        }
    w->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([w] { return QApplication::focusWidget() == w; }, scaledMs(2000)));
}

// Tab from where the keyboard is until it reaches the control named name.
inline void tabTo(const QString& name) {
    for (int i = 0; i < 100 && focusName() != name; ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(focusName(), name);
}

// Whether the keyboard is on a control inside root.
inline bool focusInside(const QWidget* root) {
    QWidget* w = QApplication::focusWidget();
    return w && root && root->isAncestorOf(w);
}

// The keyboard is on the button named name inside screen, or (a list's name) on a control in it.
inline void expectKeyboardOn(QWidget* screen, const QString& name) {
    QWidget* place = screen->findChild<QWidget*>(name);
    ASSERT_NE(place, nullptr) << name.toStdString();
    if (qobject_cast<QAbstractButton*>(place))
        EXPECT_EQ(focusName(), name);
    else
        EXPECT_TRUE(focusInside(place)) << "on " << focusName().toStdString() << ", not in " << name.toStdString();
}

} // namespace KeyboardUse
