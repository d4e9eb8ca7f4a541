#pragma once

#include "ScreenActions.h"
#include "StandinProcess.h"
#include "StandinSignIn.h"

#include "core/Api.h"
#include "core/AppState.h"
#include "ui/MessageBar.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

// Screens against the running stand-in: the program on a free port, AppState pointed at it and a
// main window for message bars; whatever dialog or popup is left open goes at the end.
class StandinScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_standin.start({"--quiet"})) << m_standin.standardError().toStdString();
        AppState::resetForTests();
        AppState::apiUrl = m_standin.apiUrl();
        MessageBar::resetForTests();
        m_host = std::make_unique<QWidget>();
        m_host->resize(1300, 900);
        m_host->show();
        AppState::navigatorKey = m_host.get();
    }
    void TearDown() override {
        closeScreenHost(m_host);
        AppState::resetForTests();
    }

    void logIn(const char* email) { signInAs(email); }

    StandinProcess m_standin;
    std::unique_ptr<QWidget> m_host;
};
