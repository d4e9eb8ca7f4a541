#pragma once

#include "ScriptedBackend.h"

#include "core/AppHooks.h"
#include "core/AppState.h"
#include "core/Json.h"
#include "core/MessageBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// A logged-in reception account against the scripted back-end, a main window for message bars and
// a recorder in place of the finance receipt dialog.
class ReceptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend.install();
        AppState::authToken = QStringLiteral("tok-1");
        AppState::currentUser = Json{{"role", "reception"}};
        host = std::make_unique<QWidget>();
        host->resize(1200, 900);
        host->show();
        AppState::navigatorKey = host.get();
        MessageBar::resetForTests();
        AppHooks::openInvoiceReceipt = [this](QWidget* parent, const Json& invoice) {
            receiptParents.push_back(parent);
            receipts.push_back(invoice);
        };
    }

    void TearDown() override {
        while (QWidget* modal = QApplication::activeModalWidget())
            delete modal;
        AppHooks::openInvoiceReceipt = nullptr;
        MessageBar::resetForTests();
        AppState::navigatorKey = nullptr;
        host.reset();
        AppState::resetForTests();
    }

    // Spins the event loop until the condition holds; false at the deadline.
    static bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
        return QTest::qWaitFor(condition, timeoutMs);
    }

    void loginAsOwner() { AppState::currentUser = Json{{"role", "hotel_owner"}}; }

    // Authorization and Accept always, Content-Type only with a body, in this order.
    static void expectHeaders(const HttpRequest& r, bool withBody) {
        EXPECT_EQ(r.header("Authorization"), "Bearer tok-1");
        EXPECT_EQ(r.header("Accept"), "application/json");
        EXPECT_EQ(r.hasHeader("Content-Type"), withBody) << r.target.constData();
        const QList<QByteArray> names = r.headerNames();
        auto at = [&](const char* name) {
            for (int i = 0; i < names.size(); ++i)
                if (names[i].compare(name, Qt::CaseInsensitive) == 0)
                    return i;
            return -1;
        };
        EXPECT_LT(at("Authorization"), at("Accept"));
        if (withBody) {
            EXPECT_EQ(r.header("Content-Type"), "application/json");
            EXPECT_LT(at("Authorization"), at("Content-Type"));
            EXPECT_LT(at("Content-Type"), at("Accept"));
        }
    }

    template <class T> static T* modal(const char* objectName) {
        auto* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != QLatin1String(objectName))
            return nullptr;
        return dynamic_cast<T*>(w);
    }

    static void click(QWidget* root, const QString& objectName) {
        auto* b = root->findChild<QAbstractButton*>(objectName);
        ASSERT_NE(b, nullptr) << objectName.toStdString();
        ASSERT_TRUE(b->isEnabled()) << objectName.toStdString();
        b->click();
    }

    static QString lastBar() {
        const QStringList texts = MessageBar::shownTexts();
        return texts.isEmpty() ? QString() : texts.last();
    }

    ScriptedBackend backend;
    std::unique_ptr<QWidget> host;
    std::vector<Json> receipts;
    std::vector<QWidget*> receiptParents;
};
