/*
 * It checks the keychain-backed ProtectedStore against a live Secret Service, and the login
 * screen's remember-me path that goes through it. readNow and writeNow turn the store's callbacks
 * into direct results. Each of them fails if the callback fires inside the call, then waits on the
 * event loop up to a scaled 10 s for the answer. KeyringTest makes the fixture use the real store
 * instead of its fake one, so the login test reaches the same keyring.
 */
#include "LoginFixture.h"
#include "TestTime.h"

#include "core/AppState.h"
#include "platform/ProtectedStore.h"
#include "platform/services/ProtectedStoreKeychain.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

namespace {

// The store's answers, waited for on the event loop (never inside the call).
std::optional<QString> readNow(platform::ProtectedStore& store, const QString& key) {
    bool answered = false;
    std::optional<QString> secret;
    store.read(key, [&](const std::optional<QString>& s) {
        answered = true;
        secret = s;
    });
    // A store that answered synchronously would fail here; answers must arrive later through the
    // event loop.
    EXPECT_FALSE(answered) << "answered inside the call";
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, scaledMs(10000))) << "no answer from the keyring";
    return secret;
}

bool writeNow(platform::ProtectedStore& store, const QString& key, const std::optional<QString>& secret) {
    bool answered = false;
    bool ok = false;
    auto done = [&](bool result) {
        answered = true;
        ok = result;
    };
    // A nullopt secret stands for removing the entry, so one helper covers writes and deletes.
    if (secret)
        store.write(key, *secret, done);
    else
        store.remove(key, done);
    EXPECT_FALSE(answered) << "answered inside the call";
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, scaledMs(10000))) << "no answer from the keyring";
    return ok;
}

} // namespace

// Against the real Secret Service (see with-keyring.sh): these must fail, not skip, when it cannot
// be reached.
class KeyringTest : public LoginFixture {
protected:
    // Returning false makes LoginFixture use the real protected store rather than its fake.
    bool useFakeStore() const override { return false; }
};

TEST_F(KeyringTest, StoreRoundTrip) {
    // This is an ASSERT rather than a skip, so a missing session bus fails the test.
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        << "no session bus: run through with-keyring.sh";
    platform::ProtectedStoreKeychain store(QStringLiteral("tarvelo-workstation-test"), 5000);
    const QString key = QStringLiteral("round-trip");
    ASSERT_TRUE(writeNow(store, key, QStringLiteral("كلمة سر ✓"))) << "the Secret Service refused the write";
    EXPECT_EQ(readNow(store, key), std::optional<QString>(QStringLiteral("كلمة سر ✓")));
    EXPECT_TRUE(writeNow(store, key, QStringLiteral("second")));
    EXPECT_EQ(readNow(store, key), std::optional<QString>(QStringLiteral("second")));
    EXPECT_TRUE(writeNow(store, key, std::nullopt));
    EXPECT_EQ(readNow(store, key), std::nullopt);
    // Removing an entry that no longer exists still has to report success.
    EXPECT_TRUE(writeNow(store, key, std::nullopt)) << "removing a missing entry";

    // Calls made back to back are answered in order.
    std::vector<QString> order;
    store.write(key, QStringLiteral("a"), [&](bool) { order.push_back(QStringLiteral("write a")); });
    // The value "-" stands in for a missing secret in the recorded order.
    store.read(key, [&](const std::optional<QString>& s) { order.push_back(QStringLiteral("read ") + s.value_or("-")); });
    store.write(key, QStringLiteral("b"), [&](bool) { order.push_back(QStringLiteral("write b")); });
    store.read(key, [&](const std::optional<QString>& s) { order.push_back(QStringLiteral("read ") + s.value_or("-")); });
    store.remove(key, [&](bool) { order.push_back(QStringLiteral("remove")); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == 5; }, scaledMs(10000)));
    EXPECT_EQ(order, (std::vector<QString>{"write a", "read a", "write b", "read b", "remove"}));
}

TEST_F(KeyringTest, RememberedLoginSurvivesARestartWithThePasswordOnlyInTheKeyring) {
    m_backend->onJson("POST", "/auth/login", 200, R"({"status":"success","token":"tok","user":{"role":"admin"}})");
    makeScreen();
    submit(QStringLiteral("manager@hotel.example"), QStringLiteral("p@ss word"));
    ASSERT_TRUE(waitForIdle());
    ASSERT_EQ(m_successCalls, 1);
    const auto file = readCredentialsFile();
    ASSERT_TRUE(file.has_value());
    // The file holds only the email and the remember flag; the password lives only in the keyring
    // entry.
    EXPECT_EQ(*file, R"({"email":"manager@hotel.example","remember_me":true})");
    EXPECT_FALSE(file->contains("p@ss")) << "no password in the file";
    // The read is answered after the write the login started in the background.
    EXPECT_EQ(readNow(platform::protectedStore(), QStringLiteral("remembered-login")),
              std::optional<QString>(storedEntry("manager@hotel.example", "p@ss word")));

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
    // m_successCalls was reset to 0 above, so a count of 1 refers to this second login.
    ASSERT_EQ(m_successCalls, 1);
    EXPECT_FALSE(readCredentialsFile().has_value());
    // Submitting with the box unticked removes both the credentials file and the keyring entry.
    EXPECT_EQ(readNow(platform::protectedStore(), QStringLiteral("remembered-login")), std::nullopt);
}
