// The whole workstation against the running stand-in, worked with the keyboard alone: the login by
// keys, then every screen of the shell walked by Tab from its first control back to it.
#include "StandinProcess.h"

#include "AppModule.h"
#include "core/Api.h"
#include "core/AppState.h"
#include "platform/ExecutableDir.h"
#include "platform/ProtectedStore.h"
#include "platform/ProtectedStoreFake.h"
#include "shell/DesktopNav.h"
#include "shell/MainDashboardScreen.h"
#include "shell/TarveloApp.h"
#include "ui/ProgressRing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace {

QString focusName() {
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QStringLiteral("(none)");
}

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

void press(Qt::Key key) {
    ASSERT_NE(QApplication::focusWidget(), nullptr) << "the keyboard reaches nothing";
    QTest::keyClick(QApplication::focusWidget(), key);
    QCoreApplication::processEvents();
}

class KeyboardWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        platform::setExecutableDirForTests(m_dir.path());
        platform::setProtectedStoreForTests(&m_keyring);
        AppState::resetForTests();
        AppModule::registerScreens();
        ASSERT_TRUE(m_standin.start({"--quiet"})) << m_standin.standardError().toStdString();
        AppState::apiUrl = m_standin.apiUrl();
    }
    void TearDown() override {
        m_app.reset();
        AppState::resetForTests();
        platform::setProtectedStoreForTests(nullptr);
        platform::setExecutableDirForTests(QString());
    }

    // Until every request has been answered and no busy ring shows (a busy button's either: the
    // printers' detection fills the page above later controls when it ends).
    bool settled() const {
        if (Api::inFlightCount() != 0)
            return false;
        for (QWidget* w : m_app->findChildren<QWidget*>())
            if (w->objectName().endsWith(QLatin1String("Busy")) && w->isVisible())
                return false;
        for (QWidget* w : m_app->findChildren<QWidget*>()) // no meta-object of its own: not qobject_cast
            if (auto* b = dynamic_cast<Ui::BusyButton*>(w); b && b->isBusy() && b->isVisible())
                return false;
        return true;
    }

    QTemporaryDir m_dir;
    platform::ProtectedStoreFake m_keyring;
    StandinProcess m_standin;
    std::unique_ptr<TarveloApp> m_app;
};

} // namespace

TEST_F(KeyboardWalkTest, ALoginByKeysLeadsToTheShellsFirstControlAndEveryScreensStopsAreNamedAndInView) {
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
    ASSERT_TRUE(StandinProcess::waitFor([&] { return settled(); }, 10000));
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
        ASSERT_TRUE(StandinProcess::waitFor([&] { return settled(); }, 10000));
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
