#pragma once

#include "ScreenActions.h"

#include "PrintingTestSupport.h"
#include "ScriptedBackend.h"
#include "Wait.h"

#include "core/AppState.h"
#include "core/Json.h"
#include "ui/MessageBar.h"
#include "platform/Browser.h"
#include "platform/FileOpener.h"
#include "platform/LinuxBrowser.h"
#include "platform/PrinterList.h"
#include "platform/SaveFileDialog.h"
#include "printing/NativePrintAndSaveService.h"
#include "ui/Bidi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

// An accountant logged in against the scripted back-end, on 15 March 2025 at 10:30, with a main
// window for message bars, a save dialog that answers from the test, a recording file opener and
// no browser unless a test installs one.
class ReportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        AppState::resetForTests();
        MessageBar::resetForTests();
        backend.install();
        AppState::authToken = QStringLiteral("tok-1");
        AppState::currentUser = Json{{"role", "accountant"}};
        host = std::make_unique<QWidget>();
        host->resize(1300, 900);
        host->show();
        AppState::navigatorKey = host.get();
        desktop = std::make_unique<DesktopFakes>(dir.path());
        saveDialog = desktop->saveDialog;
        files = desktop->files;
        // After the fakes: they put the service's seams back when they go.
        NativePrintAndSaveService::setClockForTests([] { return QDateTime(QDate(2025, 3, 15), QTime(10, 30, 5)); });
    }

    void TearDown() override {
        closeScreenHost(host);
        desktop.reset();
        AppState::resetForTests();
    }

    void useBrowser(const QString& path) { desktop->useBrowser(path); }

    // The reply of the accounting report with data as its "data".
    static QByteArray reportReply(const Json& data) {
        return QByteArray::fromStdString(Json{{"status", "success"}, {"data", data}}.dump());
    }

    template <class T> static T* child(QWidget* root, const char* name) {
        T* found = root->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // What a label reads, without the reading-order marks.
    static QString read(QWidget* root, const char* name) {
        auto* l = child<QLabel>(root, name);
        return l ? Ui::plain(l->text()) : QString();
    }

    static void click(QWidget* root, const char* name) { clickButton(root, QString::fromLatin1(name)); }

    static QString lastBar() { return lastMessageBar(); }

    QTemporaryDir dir;
    ScriptedBackend backend;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<DesktopFakes> desktop;
    FakeSaveFileDialog* saveDialog = nullptr;
    FakeFileOpener* files = nullptr;
};
