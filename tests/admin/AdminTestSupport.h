/*
 * Fixture for admin-screen tests against the scripted back-end. SetUp installs the back-end,
 * stores a fixed token and a hotel_admin user in AppState, shows a 1300×900 host that becomes the
 * navigator, and clears message bars. TearDown closes the host and resets AppState. The static
 * helpers wrap lookups, clicks and the active modal so that tests stay short.
 */
#pragma once

#include "ScreenActions.h"
#include "ui/ModalLayer.h"

#include "RequestChecks.h"
#include "ScriptedBackend.h"
#include "Wait.h"

#include "core/AppState.h"
#include "core/Json.h"
#include "ui/MessageBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

// A logged-in hotel manager against the scripted back-end, on a main window that shows the
// message bars.
class AdminTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend.install();
        AppState::authToken = QStringLiteral("tok-9");
        AppState::currentUser = Json{{"id", 3}, {"name", "مازن"}, {"role", "hotel_admin"}, {"is_owner", false}};
        host = std::make_unique<QWidget>();
        host->resize(1300, 900);
        host->show();
        AppState::navigatorKey = host.get();
        MessageBar::resetForTests();
    }

    void TearDown() override {
        closeScreenHost(host);
        AppState::resetForTests();
    }

    // This replaces the user set in SetUp, so a test must call it before opening the screen.
    static void loginAsOwner() { AppState::currentUser = Json{{"id", 4}, {"role", "hotel_owner"}, {"is_owner", true}}; }

    // The expected bearer value matches the token set in SetUp.
    static void expectHeaders(const HttpRequest& r, bool withBody) { expectApiHeaders(r, "Bearer tok-9", withBody); }

    template <class T> static T* child(QWidget* root, const QString& name) {
        return root ? root->findChild<T*>(name) : nullptr;
    }

    static void click(QWidget* root, const QString& objectName) { clickButton(root, objectName); }

    static QString lastBar() { return lastMessageBar(); }

    // Returns null when no dialog is active or the active one has another object name. A test can
    // therefore both fetch a dialog and check which one is open.
    template <class T = QDialog> static T* modal(const char* objectName) {
        auto* w = ModalLayer::activeDialog();
        if (!w || w->objectName() != QLatin1String(objectName))
            return nullptr;
        return dynamic_cast<T*>(w);
    }

    ScriptedBackend backend;
    std::unique_ptr<QWidget> host;
};
