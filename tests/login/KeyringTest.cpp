#include "LoginFixture.h"

#include "core/AppState.h"
#include "platform/ProtectedStore.h"
#include "platform/ProtectedStoreKeychain.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

// Against the real Secret Service (see with-keyring.sh): these must fail, not skip, when it cannot
// be reached.
class KeyringTest : public LoginFixture {
protected:
    bool useFakeStore() const override { return false; }
};

TEST_F(KeyringTest, StoreRoundTrip) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        << "no session bus: run through with-keyring.sh";
    platform::ProtectedStoreKeychain store(QStringLiteral("tarvelo-workstation-test"), 5000);
    const QString key = QStringLiteral("round-trip");
    ASSERT_TRUE(store.write(key, QStringLiteral("كلمة سر ✓"))) << "the Secret Service refused the write";
    EXPECT_EQ(store.read(key), std::optional<QString>(QStringLiteral("كلمة سر ✓")));
    EXPECT_TRUE(store.write(key, QStringLiteral("second")));
    EXPECT_EQ(store.read(key), std::optional<QString>(QStringLiteral("second")));
    EXPECT_TRUE(store.remove(key));
    EXPECT_EQ(store.read(key), std::nullopt);
    EXPECT_TRUE(store.remove(key)) << "removing a missing entry";
}

TEST_F(KeyringTest, RememberedLoginSurvivesARestartWithThePasswordOnlyInTheKeyring) {
    m_backend->onJson("POST", "/auth/login", 200, R"({"status":"success","token":"tok","user":{"role":"admin"}})");
    makeScreen();
    submit(QStringLiteral("manager@hotel.example"), QStringLiteral("p@ss word"));
    ASSERT_TRUE(waitForIdle());
    ASSERT_EQ(m_successCalls, 1);
    const auto file = readCredentialsFile();
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(*file, R"({"email":"manager@hotel.example","remember_me":true})");
    EXPECT_FALSE(file->contains("p@ss")) << "no password in the file";
    EXPECT_EQ(platform::protectedStore().read(QStringLiteral("remembered-login")),
              std::optional<QString>(QStringLiteral("p@ss word")));

    // A restart: nothing in memory, a fresh screen.
    AppState::resetForTests();
    m_backend->install();
    m_successCalls = 0;
    makeScreen();
    EXPECT_EQ(emailField()->text(), QStringLiteral("manager@hotel.example"));
    EXPECT_EQ(passwordField()->text(), QStringLiteral("p@ss word"));
    EXPECT_TRUE(rememberCheck()->isChecked());

    // Unticked: the file and the keyring entry go.
    rememberCheck()->setChecked(false);
    QTest::mouseClick(loginButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForIdle());
    ASSERT_EQ(m_successCalls, 1);
    EXPECT_FALSE(readCredentialsFile().has_value());
    EXPECT_EQ(platform::protectedStore().read(QStringLiteral("remembered-login")), std::nullopt);
}
