#include "LoginFixture.h"

#include "core/AppState.h"
#include "platform/ExecutableDir.h"

#include <QFile>
#include <QFileInfo>

namespace {
const QString kKey = QStringLiteral("remembered-login");
constexpr QFileDevice::Permissions kOwnerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
} // namespace

class SavedCredentialsTest : public LoginFixture {};

TEST_F(SavedCredentialsTest, UnreadableFilesGiveNoRecord) {
    EXPECT_FALSE(AppState::loadSavedCredentials().has_value()) << "missing file";
    for (const QByteArray& bytes : {QByteArray(" \n\t "), QByteArray("[1,2]"), QByteArray("\"text\""),
                                    QByteArray("{\"email\":"), QByteArray("{\"email\":\"\xff\xfe\"}")}) {
        writeCredentialsFile(bytes);
        EXPECT_FALSE(AppState::loadSavedCredentials().has_value()) << bytes.toStdString();
    }
    EXPECT_EQ(m_store.calls, 0) << "the store is not asked without a record";
}

TEST_F(SavedCredentialsTest, RecordFields) {
    writeCredentialsFile(R"({"email":"a@b.c","remember_me":true})");
    m_store.entries = {{kKey, QStringLiteral("s3cret")}};
    auto record = AppState::loadSavedCredentials();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->email, std::optional<QString>(QStringLiteral("a@b.c")));
    EXPECT_EQ(record->password, std::optional<QString>(QStringLiteral("s3cret")));
    EXPECT_TRUE(record->rememberMe);

    // "remember_me" must be the JSON value true; nothing stored and no clear password: none.
    m_store.entries.clear();
    writeCredentialsFile(R"({"remember_me":"true"})");
    record = AppState::loadSavedCredentials();
    ASSERT_TRUE(record.has_value());
    EXPECT_FALSE(record->email.has_value());
    EXPECT_FALSE(record->password.has_value());
    EXPECT_FALSE(record->rememberMe);
}

TEST_F(SavedCredentialsTest, SaveWritesOwnerOnlyFileWithoutThePassword) {
    // A file left world-readable by an earlier version is tightened too.
    writeCredentialsFile(R"({"email":"old@b.c","password":"clear","remember_me":true})");
    QFile::setPermissions(credentialsPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                 QFileDevice::ReadOther);
    AppState::saveCredentials(QStringLiteral(" new@b.c "), QStringLiteral("pw"), true);
    EXPECT_EQ(readCredentialsFile(), std::optional<QByteArray>(R"({"email":"new@b.c","remember_me":true})"));
    EXPECT_EQ(QFileInfo(credentialsPath()).permissions(), kOwnerOnly);
    EXPECT_EQ(m_store.entries.value(kKey), QStringLiteral("pw"));

    QFile::remove(credentialsPath());
    AppState::saveCredentials(QStringLiteral("new@b.c"), QStringLiteral("pw2"), true);
    EXPECT_EQ(QFileInfo(credentialsPath()).permissions(), kOwnerOnly) << "new file";
    EXPECT_EQ(m_store.entries.value(kKey), QStringLiteral("pw2"));

    AppState::saveCredentials(QStringLiteral("new@b.c"), QStringLiteral("pw2"), false);
    EXPECT_FALSE(QFile::exists(credentialsPath()));
    EXPECT_FALSE(m_store.entries.contains(kKey));
    // Forgetting twice is harmless.
    AppState::saveCredentials(QStringLiteral("new@b.c"), QStringLiteral("pw2"), false);
    EXPECT_FALSE(QFile::exists(credentialsPath()));
}

TEST_F(SavedCredentialsTest, FailuresAreSilentAndNeverFallBackToClearText) {
    // An unreachable store: the file still remembers the e-mail, and the password goes nowhere.
    m_store.available = false;
    AppState::saveCredentials(QStringLiteral("a@b.c"), QStringLiteral("pw"), true);
    EXPECT_EQ(readCredentialsFile(), std::optional<QByteArray>(R"({"email":"a@b.c","remember_me":true})"));
    auto record = AppState::loadSavedCredentials();
    ASSERT_TRUE(record.has_value());
    EXPECT_FALSE(record->password.has_value());

    // A file that cannot be written leaves the previous record whole, its stored password included.
    m_store.available = true;
    m_store.entries = {{kKey, QStringLiteral("previous")}};
    platform::setExecutableDirForTests(m_dir.filePath(QStringLiteral("missing/folder")));
    AppState::saveCredentials(QStringLiteral("x@b.c"), QStringLiteral("other"), true);
    EXPECT_EQ(m_store.entries.value(kKey), QStringLiteral("previous"));

    // A store that refuses the new password drops the previous one: it belonged to another login.
    platform::setExecutableDirForTests(m_dir.path());
    m_store.failWrites = true;
    AppState::saveCredentials(QStringLiteral("new@b.c"), QStringLiteral("new-pw"), true);
    EXPECT_FALSE(m_store.entries.contains(kKey));
    record = AppState::loadSavedCredentials();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->email, QStringLiteral("new@b.c"));
    EXPECT_FALSE(record->password.has_value());
}
