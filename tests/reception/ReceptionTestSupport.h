#pragma once

#include "RequestChecks.h"
#include "ScreenActions.h"
#include "ScriptedBackend.h"
#include "TestTime.h"
#include "ui/ModalLayer.h"

#include "core/AppHooks.h"
#include "core/AppState.h"
#include "core/Json.h"
#include "ui/MessageBar.h"
#include "ui/Bidi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QSignalSpy>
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
        while (QWidget* modal = ModalLayer::activeDialog())
            delete modal;
        AppHooks::openInvoiceReceipt = nullptr;
        MessageBar::resetForTests();
        AppState::navigatorKey = nullptr;
        host.reset();
        AppState::resetForTests();
    }

    // Spins the event loop until the condition holds; false at the deadline.
    static bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
        return QTest::qWaitFor(condition, scaledMs(timeoutMs));
    }

    // Builds a screen in the host, shows it and waits until its first load has ended.
    template <class Screen, class Signal> Screen* openScreen(Signal loaded) {
        auto* screen = new Screen(host.get());
        screen->resize(1150, 850);
        QSignalSpy spy(screen, loaded);
        screen->show();
        EXPECT_TRUE(spy.wait(5000));
        return screen;
    }

    void loginAsOwner() { AppState::currentUser = Json{{"role", "hotel_owner"}}; }

    // Authorization and Accept always, Content-Type only with a body, in this order.
    static void expectHeaders(const HttpRequest& r, bool withBody) { expectApiHeaders(r, "Bearer tok-1", withBody); }

    template <class T> static T* modal(const char* objectName) {
        auto* w = ModalLayer::activeDialog();
        if (!w || w->objectName() != QLatin1String(objectName))
            return nullptr;
        return dynamic_cast<T*>(w);
    }

    static void click(QWidget* root, const QString& objectName) { clickButton(root, objectName); }

    // What a person reads in root's visible widgets, in widget order: the whole text of lines that
    // draw their emoji from pixmaps ("fullText"), label and button texts without the bidi marks.
    static QStringList visibleTexts(QWidget* root) {
        QStringList out;
        if (!root)
            return out;
        for (auto* w : root->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(root))
                continue;
            if (w->property("fullText").isValid())
                out << w->property("fullText").toString();
            else if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty())
                out << Ui::plain(label->text());
            else if (auto* button = qobject_cast<QAbstractButton*>(w); button && !button->text().isEmpty())
                out << Ui::plain(button->text());
        }
        return out;
    }

    // The background of the bar on view (Ui::messageBarColour of its tone, as "#rrggbb"); empty when
    // none is on view.
    QString barColour() const {
        const QString text = MessageBar::visibleText();
        if (text.isEmpty())
            return {};
        for (auto* bar : host->findChildren<QWidget*>(QStringLiteral("messageBar"))) {
            auto* label = bar->findChild<QLabel*>(QStringLiteral("messageBarText"));
            if (!bar->isVisible() || !label || !label->text().endsWith(text))
                continue;
            const QString sheet = bar->styleSheet();
            const qsizetype at = sheet.indexOf(QStringLiteral("background:"));
            return at < 0 ? QString() : sheet.mid(at + 11, 7);
        }
        return {};
    }

    static QString lastBar() { return lastMessageBar(); }

    ScriptedBackend backend;
    std::unique_ptr<QWidget> host;
    std::vector<Json> receipts;
    std::vector<QWidget*> receiptParents;
};
