/*
 * Sets up a fixture for dialog tests. Each test starts from reset application, locale and
 * message-bar state, with the scripted back-end installed and an admin token and user put in
 * AppState. A shown right-to-left host widget is registered as the navigator key. TearDown closes
 * that host before resetting state again. The static helpers wait with a scaled timeout, check
 * request headers against the fixture's token, click a button only after checking that it exists,
 * is visible and is enabled, and read label text with bidi marks stripped.
 */
#pragma once

#include "ScreenActions.h"

#include "RequestChecks.h"
#include "ScriptedBackend.h"
#include "TestTime.h"

#include "core/AppLocale.h"
#include "core/AppState.h"
#include "core/Json.h"
#include "ui/MessageBar.h"
#include "ui/Bidi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// A logged-in admin against the scripted back-end, with a main window for message bars.
class DialogTest : public ::testing::Test {
protected:
    // The resets come before the back-end is installed and the user logged in, so no earlier
    // test's token, locale or bars carry over.
    void SetUp() override {
        AppState::resetForTests();
        AppLocale::resetForTests();
        MessageBar::resetForTests();
        backend.install();
        AppState::authToken = QStringLiteral("tok-9");
        AppState::currentUser = Json{{"role", "admin"}, {"name", "Rana"}};
        host = std::make_unique<QWidget>();
        host->setLayoutDirection(Qt::RightToLeft);
        host->resize(1280, 900);
        host->show();
        AppState::navigatorKey = host.get();
    }

    void TearDown() override {
        closeScreenHost(host);
        AppState::resetForTests();
        AppLocale::resetForTests();
    }

    // The timeout goes through scaledMs, so 5000 is a base value rather than a fixed wait. On
    // timeout this returns false instead of failing the test.
    static bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
        return QTest::qWaitFor(condition, scaledMs(timeoutMs));
    }

    // The application's headers, in their order: Authorization, Content-Type only with a body, Accept.
    static void expectHeaders(const HttpRequest& r, bool withBody) { expectApiHeaders(r, "Bearer tok-9", withBody); }

    // ASSERT_* in a void helper returns only from the helper, so the calling test goes on after a
    // failed check; each message names the button.
    static void click(QWidget* root, const QString& objectName) {
        auto* b = root->findChild<QAbstractButton*>(objectName);
        ASSERT_NE(b, nullptr) << objectName.toStdString();
        ASSERT_TRUE(b->isVisibleTo(root)) << objectName.toStdString();
        ASSERT_TRUE(b->isEnabled()) << objectName.toStdString();
        b->click();
    }

    // What a label reads, without the marks that keep left-to-right values in order.
    static QString read(QWidget* root, const QString& objectName) {
        // A missing label records a failure and yields an empty string instead of dereferencing
        // null.
        auto* l = root->findChild<QLabel*>(objectName);
        EXPECT_NE(l, nullptr) << objectName.toStdString();
        return l ? Ui::plain(l->text()) : QString();
    }

    static QString lastBar() { return lastMessageBar(); }

    ScriptedBackend backend;
    std::unique_ptr<QWidget> host;
};
