#pragma once

#include "MessageBars.h"
#include "TestTime.h"
#include "core/Api.h"
#include "core/AppState.h"
#include "ui/MessageBar.h"
#include "ui/ModalLayer.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

// What screen tests do to a screen: press a button by its object name, read the last message bar.

// Presses the enabled button named objectName inside root (a gtest failure when there is none).
inline void clickButton(QWidget* root, const QString& objectName) {
    ASSERT_NE(root, nullptr) << objectName.toStdString();
    auto* b = root->findChild<QAbstractButton*>(objectName);
    ASSERT_NE(b, nullptr) << objectName.toStdString();
    ASSERT_TRUE(b->isEnabled()) << objectName.toStdString();
    b->click();
}

// What an assistive tool does to the enabled checkable control named objectName inside root: its
// "Toggle" flips the checked state without a click.
inline void toggleAsAssistiveTool(QWidget* root, const QString& objectName) {
    ASSERT_NE(root, nullptr) << objectName.toStdString();
    auto* b = root->findChild<QAbstractButton*>(objectName);
    ASSERT_NE(b, nullptr) << objectName.toStdString();
    ASSERT_TRUE(b->isEnabled()) << objectName.toStdString();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(b);
    ASSERT_NE(iface, nullptr) << objectName.toStdString();
    QAccessibleActionInterface* actions = iface->actionInterface();
    ASSERT_NE(actions, nullptr) << objectName.toStdString();
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()))
        << objectName.toStdString();
    actions->doAction(QAccessibleActionInterface::toggleAction());
}

// A person's click on the window beneath dialog, beside the dialog. It goes through the window
// system as a real click does: a click sent to a widget directly would pass any modality by.
inline void clickOutside(QWidget* dialog) {
    ASSERT_NE(dialog, nullptr);
    QWidget* beneath = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    ASSERT_NE(beneath, nullptr);
    ASSERT_NE(beneath->windowHandle(), nullptr);
    const QRect dialogArea = dialog->frameGeometry();
    const int r = beneath->width() - 4;
    const int b = beneath->height() - 4;
    for (const QPoint at : {QPoint(3, 3), QPoint(r, 3), QPoint(3, b), QPoint(r, b)}) {
        if (!dialogArea.contains(beneath->mapToGlobal(at))) {
            QTest::mouseClick(beneath->windowHandle(), Qt::LeftButton, {}, at);
            return;
        }
    }
    ADD_FAILURE() << "the dialog covers the whole window beneath it";
}

// A key as a person gives it: once window has become the active window, to whatever has the
// keyboard there (its focus widget, else the window itself). A key sent straight to a dialog would
// pass even when the dialog never got the keyboard.
inline void pressKeyIn(QWidget* window, Qt::Key key) {
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, scaledMs(2000)))
        << "the window " << window->objectName().toStdString() << " does not have the keyboard";
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    QTest::keyClick(target, key);
}

// The text of the last message bar that reached the screen; empty when none did.
inline QString lastMessageBar() {
    const QStringList texts = MessageBar::shownTexts();
    return texts.isEmpty() ? QString() : texts.last();
}

// Lets the requests still on their way end while their back-end is up: one left open would
// otherwise fail later, or reach the next test's server on a reused port.
inline void drainRequests() {
    (void)QTest::qWaitFor([] { return Api::inFlightCount() == 0; }, scaledMs(3000));
}

// The end of a screen test: whatever popup or dialog is left open goes, the message bars are
// cleared, the main window standing in for the navigator is freed and open requests end.
inline void closeScreenHost(std::unique_ptr<QWidget>& host) {
    while (QWidget* w =
               QApplication::activePopupWidget() ? QApplication::activePopupWidget() : ModalLayer::activeDialog())
        delete w;
    MessageBar::resetForTests();
    AppState::navigatorKey = nullptr;
    host.reset();
    drainRequests();
}
