// The whole workstation against the running stand-in: a receptionist signs in on the real login
// screen and reaches the shell of the sample hotel; an administrator works it with the keyboard
// alone, the login by keys, then every screen of the shell walked by Tab from its first control.
#include "KeyboardUse.h"
#include "StandinProcess.h"
#include "ui/ModalLayer.h"

#include "AppModule.h"
#include "core/Api.h"
#include "core/AppState.h"
#include "platform/ExecutableDir.h"
#include "platform/ProtectedStore.h"
#include "platform/ProtectedStoreFake.h"
#include "reception/RoomRackTab.h"
#include "shell/DesktopNav.h"
#include "shell/MainDashboardScreen.h"
#include "shell/TarveloApp.h"
#include "ui/ProgressRing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace {

using KeyboardUse::focusName;
using KeyboardUse::press;

// Some of it within its window and within every area that clips it (a table taller than the page
// counts while any of it shows, though its own rows cover it).
bool inView(QWidget* w) {
    if (!w->isVisible())
        return false;
    QRect r(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        r &= QRect(p->mapTo(p->window(), QPoint(0, 0)), p->size());
    return !r.isEmpty();
}

// Until every request has been answered and no busy ring shows (a busy button's either: the
// printers' detection fills the page above later controls when it ends).
bool settled(QWidget* app) {
    if (Api::inFlightCount() != 0)
        return false;
    for (QWidget* w : app->findChildren<QWidget*>()) {
        if (w->objectName().endsWith(QLatin1String("Busy")) && w->isVisible())
            return false;
        // No meta-object of its own: not qobject_cast.
        if (auto* b = dynamic_cast<Ui::BusyButton*>(w); b && b->isBusy() && b->isVisible())
            return false;
    }
    return true;
}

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

TEST_F(StandinEndToEndTest, ALoginByKeysLeadsToTheShellsFirstControlAndEveryScreensStopsAreNamedAndInView) {
    StandinProcess standin;
    ASSERT_TRUE(standin.start({"--quiet"})) << standin.standardError().toStdString();
    AppState::apiUrl = standin.apiUrl();
    AppModule::registerScreens();
    m_app = std::make_unique<TarveloApp>();
    m_app->resize(1100, 720); // narrower than the widest tables: they scroll sideways
    m_app->show();
    m_app->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_app.get()));
    ASSERT_TRUE(StandinProcess::waitFor([] { return focusName() == QLatin1String("emailField"); }, 5000))
        << "on " << focusName().toStdString();

    const char* account = "admin@yasmin-hotel.test";
    QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(account));
    press(Qt::Key_Tab);
    ASSERT_EQ(focusName(), "passwordField");
    QTest::keyClicks(QApplication::focusWidget(), StandinProcess::samplePassword(account));
    for (int i = 0; i < 5 && focusName() != QLatin1String("loginButton"); ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(focusName(), "loginButton");
    press(Qt::Key_Space);
    ASSERT_TRUE(StandinProcess::waitFor(
        [&] { return m_app->findChild<MainDashboardScreen*>(QStringLiteral("mainDashboardScreen")) != nullptr; },
        10000));
    ASSERT_TRUE(StandinProcess::waitFor([&] { return settled(m_app.get()); }, 10000));
    EXPECT_EQ(focusName(), "category_dashboard") << "the shell's first control has the keyboard";

    // Every section the account sees: each category, each of its sub-tabs.
    std::vector<QString> sections;
    for (const DesktopNavCategory& category : DesktopNav::visibleCategories()) {
        if (category.subTabs.empty())
            sections.push_back(QStringLiteral("category_") + category.id);
        for (const DesktopNavSubTab& sub : category.subTabs)
            sections.push_back(QStringLiteral("category_") + category.id + QLatin1Char('/') + sub.id);
    }
    ASSERT_GE(sections.size(), 14u);
    for (const QString& section : sections) {
        SCOPED_TRACE(section.toStdString());
        const QString categoryButton = section.section(QLatin1Char('/'), 0, 0);
        auto* category = m_app->findChild<QAbstractButton*>(categoryButton);
        ASSERT_NE(category, nullptr);
        category->click();
        if (section.contains(QLatin1Char('/'))) {
            auto* chip = m_app->findChild<QAbstractButton*>(QStringLiteral("subtab_") + section.section('/', 1));
            ASSERT_NE(chip, nullptr);
            chip->click();
        }
        ASSERT_TRUE(StandinProcess::waitFor([&] { return settled(m_app.get()); }, 10000));
        QCoreApplication::processEvents();

        // Tab from the section's button around the whole window, back to it.
        category->setFocus(Qt::TabFocusReason);
        QStringList unnamed;
        QStringList outOfView;
        std::set<QWidget*> seen;
        int stops = 0;
        for (; stops < 800; ++stops) {
            press(Qt::Key_Tab);
            QWidget* w = QApplication::focusWidget();
            ASSERT_NE(w, nullptr) << "the keyboard reaches nothing after " << stops << " stops";
            if (w == category || !seen.insert(w).second)
                break;
            const QString what = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                           : w->objectName();
            if (w->objectName().isEmpty() || w->accessibleName().isEmpty())
                unnamed << what;
            if (!inView(w))
                outOfView << what;
        }
        EXPECT_LT(stops, 800) << "Tab never came back round";
        EXPECT_EQ(unnamed, QStringList()) << "stops without a name";
        EXPECT_EQ(outOfView, QStringList()) << "stops that Tab left outside the window";
    }
}
