/*
 * Gives each operations test a logged-in staff session against ScriptedBackend and a shown host
 * widget that AppState::navigatorKey points at, so tabs and message bars have a window to live in.
 * SetUp installs the backend, sets the token and a hotel_admin role, and resets MessageBar.
 * TearDown closes the host, restores the 30000 ms default API timeout and resets AppState. The
 * helpers find the topmost dialog through ModalLayer and buttons by object name, and check request
 * headers against the fixed bearer token.
 */
#pragma once

#include "ScreenActions.h"
#include "ui/ModalLayer.h"

#include "RequestChecks.h"
#include "ScriptedBackend.h"
#include "Wait.h"

#include "core/Api.h"
#include "core/AppState.h"
#include "core/Json.h"
#include "ui/MessageBar.h"
#include "ui/Bidi.h"
#include "ui/RowTable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

// A logged-in staff account against the scripted back-end and a main window for message bars.
class OperationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend.install();
        AppState::authToken = QStringLiteral("tok-ops");
        AppState::currentUser = Json{{"role", "hotel_admin"}};
        host = std::make_unique<QWidget>();
        host->resize(1300, 900);
        host->show();
        AppState::navigatorKey = host.get();
        MessageBar::resetForTests();
    }

    void TearDown() override {
        closeScreenHost(host);
        // Tests may shorten the default timeout, so restoring it here keeps one test's value from
        // carrying into the next.
        Api::setDefaultTimeoutMs(30000);
        AppState::resetForTests();
    }

    // Only the role changes, and the token stays tok-ops, so expectHeaders still matches after
    // switching to the owner.
    void loginAsOwner() { AppState::currentUser = Json{{"role", "hotel_owner"}}; }

    // Builds the tab in the main window, shows it and waits for its first load to end.
    template <class Tab, class Signal> Tab* openTab(Signal loaded) {
        // The tab is parented to host, so closeScreenHost in TearDown disposes of it. The spy
        // exists before show(), so a loaded signal emitted during show() is not missed. A failed
        // five-second wait only records a failure, and the tab is returned anyway.
        auto* tab = new Tab(host.get());
        tab->resize(1280, 860);
        QSignalSpy spy(tab, loaded);
        tab->show();
        EXPECT_TRUE(spy.wait(5000));
        return tab;
    }

    static void expectHeaders(const HttpRequest& r, bool withBody) { expectApiHeaders(r, "Bearer tok-ops", withBody); }

    template <class T = QDialog> static T* modal(const char* objectName) {
        // Returns null unless the topmost ModalLayer dialog has this object name. A dialog with
        // that name but of another class also gives null through dynamic_cast.
        auto* w = ModalLayer::activeDialog();
        if (!w || w->objectName() != QLatin1String(objectName))
            return nullptr;
        return dynamic_cast<T*>(w);
    }

    static void click(QWidget* root, const QString& objectName) {
        auto* b = root->findChild<QAbstractButton*>(objectName);
        // ASSERT in a void helper returns from this helper only, so a missing, hidden or disabled
        // button is reported while the calling test carries on.
        ASSERT_NE(b, nullptr) << objectName.toStdString();
        ASSERT_TRUE(b->isVisible()) << objectName.toStdString();
        ASSERT_TRUE(b->isEnabled()) << objectName.toStdString();
        b->click();
    }

    template <class T> static T* child(QWidget* root, const QString& objectName) {
        auto* w = root->findChild<T*>(objectName);
        EXPECT_NE(w, nullptr) << objectName.toStdString();
        return w;
    }

    static QString lastBar() { return lastMessageBar(); }

    // True when no request arrives within a short while (for presses that must send nothing).
    bool sendsNothing() { return !backend.waitForRequests(backend.requests().size() + 1, 200); }

    ScriptedBackend backend;
    std::unique_ptr<QWidget> host;
};
