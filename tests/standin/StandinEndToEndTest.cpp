// The whole workstation against the running stand-in: a receptionist signs in on the real login
// screen and reaches the shell of the sample hotel.
#include "StandinProcess.h"
#include "ui/ModalLayer.h"

#include "AppModule.h"
#include "core/AppState.h"
#include "platform/ExecutableDir.h"
#include "platform/ProtectedStore.h"
#include "platform/ProtectedStoreFake.h"
#include "reception/RoomRackTab.h"
#include "shell/TarveloApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class StandinEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // The remembered login goes to a throwaway folder and an in-memory keyring.
        platform::setExecutableDirForTests(m_dir.path());
        platform::setProtectedStoreForTests(&m_keyring);
        AppState::resetForTests();
    }
    void TearDown() override {
        m_app.reset();
        AppState::resetForTests();
        platform::setProtectedStoreForTests(nullptr);
        platform::setExecutableDirForTests(QString());
    }

    // Signs in on the real login screen; true once the shell is shown.
    void logIn(const char* account) {
        m_app = std::make_unique<TarveloApp>();
        m_app->resize(1280, 800);
        m_app->show();
        QLineEdit* email = nullptr;
        QLineEdit* password = nullptr;
        QAbstractButton* button = nullptr;
        ASSERT_TRUE(StandinProcess::waitFor(
            [&] {
                email = m_app->findChild<QLineEdit*>(QStringLiteral("emailField"));
                password = m_app->findChild<QLineEdit*>(QStringLiteral("passwordField"));
                button = m_app->findChild<QAbstractButton*>(QStringLiteral("loginButton"));
                return email && password && button;
            },
            5000))
            << "the login screen has no emailField / passwordField / loginButton";
        email->clear();
        QTest::keyClicks(email, QString::fromUtf8(account));
        password->clear();
        QTest::keyClicks(password, StandinProcess::samplePassword(account));
        button->click();
        ASSERT_TRUE(StandinProcess::waitFor(
            [&] { return m_app->findChild<QWidget*>(QStringLiteral("mainDashboardScreen")) != nullptr; }, 10000))
            << "no shell after the login";
    }

    QTemporaryDir m_dir;
    platform::ProtectedStoreFake m_keyring;
    std::unique_ptr<TarveloApp> m_app;
};

} // namespace

TEST_F(StandinEndToEndTest, ReceptionistLogsInAndSeesTheHotel) {
    StandinProcess standin;
    ASSERT_TRUE(standin.start({"--quiet"})) << standin.standardError().toStdString();
    AppState::apiUrl = standin.apiUrl();
    ASSERT_NO_FATAL_FAILURE(logIn("reception@yasmin-hotel.test"));
    EXPECT_TRUE(AppState::authToken.has_value());
    EXPECT_EQ(AppState::currentUser["role"], "reception");
    EXPECT_EQ(AppState::currentUser["hotel_name"], "فندق الياسمين الدمشقي");
    // The shell names the hotel it signed in to.
    EXPECT_TRUE(StandinProcess::waitFor(
        [&] {
            for (QLabel* label : m_app->findChildren<QLabel*>())
                if (label->isVisible() && label->text().contains(QStringLiteral("فندق الياسمين الدمشقي")))
                    return true;
            return false;
        },
        5000));
}

TEST_F(StandinEndToEndTest, CheckOutFromTheRackEndsWithTheReceiptAndACleaningRoom) {
    StandinProcess standin;
    ASSERT_TRUE(standin.start({"--quiet"})) << standin.standardError().toStdString();
    AppState::apiUrl = standin.apiUrl();
    AppModule::registerScreens();
    ASSERT_NO_FATAL_FAILURE(logIn("reception@yasmin-hotel.test"));

    auto* reception = m_app->findChild<QAbstractButton*>(QStringLiteral("category_reception"));
    ASSERT_TRUE(StandinProcess::waitFor(
        [&] {
            reception = m_app->findChild<QAbstractButton*>(QStringLiteral("category_reception"));
            return reception && reception->isVisible();
        },
        10000));
    reception->click();
    RoomRackTab* rack = nullptr;
    ASSERT_TRUE(StandinProcess::waitFor(
        [&] { return (rack = m_app->findChild<RoomRackTab*>()) && !rack->shownRoomIds().empty(); }, 10000));

    Json occupied;
    for (const Json& id : rack->shownRoomIds())
        if (rack->cardStateOf(id) == QLatin1String("occupied")) {
            occupied = id;
            break;
        }
    ASSERT_FALSE(occupied.is_null()) << "the sample hotel has an occupied room";
    ASSERT_TRUE(rack->triggerCardAction(occupied));

    QDialog* checkout = nullptr;
    ASSERT_TRUE(StandinProcess::waitFor(
        [&] {
            checkout = qobject_cast<QDialog*>(ModalLayer::activeDialog());
            return checkout && checkout->objectName() == QLatin1String("checkoutBookingDialog");
        },
        5000));
    checkout->findChild<QAbstractButton*>(QStringLiteral("checkoutConfirm"))->click();

    // The reply's invoice opens in the receipt dialog, and the reloaded rack shows the room in cleaning.
    ASSERT_TRUE(StandinProcess::waitFor(
        [&] {
            QWidget* modal = ModalLayer::activeDialog();
            return modal && modal->objectName() == QLatin1String("invoicePrintReceiptDialog");
        },
        10000));
    EXPECT_TRUE(
        StandinProcess::waitFor([&] { return rack->cardStateOf(occupied) == QLatin1String("cleaning"); }, 10000));
    ModalLayer::activeDialog()->close();
}
