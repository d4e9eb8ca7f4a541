/*
 * Tests how saved login credentials are loaded and saved. A JSON file in the executable's
 * directory holds the e-mail and the remember flag, and the password sits in a protected store
 * under one key, as an entry tied to the e-mail it was saved with. LoginFixture supplies helpers
 * to write and read that file, and a fake store (m_store) whose entries, call count, availability,
 * write failures and held answers each test sets. Its settleStore waits for pending store work.
 * Each test arranges file bytes and store entries, calls loadSaved or AppState::saveCredentials,
 * then checks the record, the file bytes, the file permissions and the store.
 */
#include "LoginFixture.h"

#include "core/AppState.h"
#include "platform/ExecutableDir.h"

#include <QFile>
#include <QFileInfo>

namespace {
// The only store key the tests look under. Every assertion about the stored password reads or
// checks this one entry.
const QString kKey = QStringLiteral("remembered-login");
// The exact set a saved file must end with: read and write for the owner, plus the matching user
// bits, which Qt also reports because the test process owns the file.
constexpr QFileDevice::Permissions kOwnerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
} // namespace

// Adds nothing to LoginFixture. It only gives these tests their own fixture name.
class SavedCredentialsTest : public LoginFixture {};

TEST_F(SavedCredentialsTest, UnreadableFilesGiveNoRecord) {
    EXPECT_FALSE(loadSaved().has_value()) << "missing file";
    // Covers blank text, a JSON array, a bare JSON string, a truncated object, and an object whose
    // e-mail holds raw bytes. None of these is an object that parses, so each gives no record.
    for (const QByteArray& bytes : {QByteArray(" \n\t "), QByteArray("[1,2]"), QByteArray("\"text\""),
                                    QByteArray("{\"email\":"), QByteArray("{\"email\":\"\xff\xfe\"}")}) {
        writeCredentialsFile(bytes);
        EXPECT_FALSE(loadSaved().has_value()) << bytes.toStdString();
    }
    // The store is consulted only after a record has been parsed, so none of the inputs above
    // reaches it.
    EXPECT_EQ(m_store.calls, 0) << "the store is not asked without a record";
}

TEST_F(SavedCredentialsTest, RecordFields) {
    // The file names the same e-mail as the stored entry, so the stored password is paired with
    // it.
    writeCredentialsFile(R"({"email":"a@b.c","remember_me":true})");
    m_store.entries = {{kKey, storedEntry("a@b.c", "s3cret")}};
    auto record = loadSaved();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->email, std::optional<QString>(QStringLiteral("a@b.c")));
    EXPECT_EQ(record->password, std::optional<QString>(QStringLiteral("s3cret")));
    EXPECT_TRUE(record->rememberMe);

    // "remember_me" must be the JSON value true; nothing stored and no clear password: none.
    m_store.entries.clear();
    // The object still parses, so a record exists. Each of its fields falls back on its own.
    writeCredentialsFile(R"({"remember_me":"true"})");
    record = loadSaved();
    ASSERT_TRUE(record.has_value());
    EXPECT_FALSE(record->email.has_value());
    EXPECT_FALSE(record->password.has_value());
    EXPECT_FALSE(record->rememberMe);
}

// The stored password is only ever handed out beside the e-mail it was saved with.
TEST_F(SavedCredentialsTest, StoredPasswordBelongsToItsEmail) {
    // One row per pairing rule: the file bytes, the store entry text, and the password the record
    // must then carry.
    struct Case {
        const char* name;
        QByteArray file;
        QString entry;
        std::optional<QString> password;
    } cases[] = {
        {"matching", R"({"email":"a@b.c","remember_me":true})", storedEntry("a@b.c", "pw"), QStringLiteral("pw")},
        {"other e-mail", R"({"email":"new@b.c","remember_me":true})", storedEntry("a@b.c", "pw"), std::nullopt},
        {"other e-mail, old clear one", R"({"email":"new@b.c","password":"clear","remember_me":true})",
         storedEntry("a@b.c", "pw"), QStringLiteral("clear")},
        {"file without e-mail", R"({"remember_me":true})", storedEntry("a@b.c", "pw"), std::nullopt},
        {"bare text entry", R"({"email":"a@b.c","remember_me":true})", QStringLiteral("pw"), std::nullopt},
        {"entry without password", R"({"email":"a@b.c","remember_me":true})", QStringLiteral(R"({"email":"a@b.c"})"),
         std::nullopt},
        {"password not a text", R"({"email":"a@b.c","remember_me":true})",
         QStringLiteral(R"({"email":"a@b.c","password":5})"), std::nullopt},
        {"stored wins over clear", R"({"email":"a@b.c","password":"clear","remember_me":true})",
         storedEntry("a@b.c", "pw"), QStringLiteral("pw")},
    };
    // Each case replaces the whole store with its single entry. Every file here is a valid object,
    // so the record always exists and only its password varies.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeCredentialsFile(c.file);
        m_store.entries = {{kKey, c.entry}};
        const auto record = loadSaved();
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->password, c.password);
    }
}

TEST_F(SavedCredentialsTest, SaveWritesOwnerOnlyFileWithoutThePassword) {
    // A file left world-readable by an earlier version is tightened too.
    writeCredentialsFile(R"({"email":"old@b.c","password":"clear","remember_me":true})");
    // Group and other read bits are set first, so the save has to narrow the permissions rather
    // than just keep them.
    QFile::setPermissions(credentialsPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                 QFileDevice::ReadOther);
    // The padded e-mail is saved trimmed. The file keeps only the e-mail and the flag, with no
    // password key, in exactly this byte order.
    AppState::saveCredentials(QStringLiteral(" new@b.c "), QStringLiteral("pw"), true);
    EXPECT_EQ(readCredentialsFile(), std::optional<QByteArray>(R"({"email":"new@b.c","remember_me":true})"));
    EXPECT_EQ(QFileInfo(credentialsPath()).permissions(), kOwnerOnly);
    // The store write finishes later than the file write, so the test settles the store before
    // reading the entry.
    ASSERT_TRUE(settleStore());
    EXPECT_EQ(m_store.entries.value(kKey), storedEntry("new@b.c", "pw"));

    // Removing the file checks that a freshly created file gets the same owner-only bits.
    QFile::remove(credentialsPath());
    AppState::saveCredentials(QStringLiteral("new@b.c"), QStringLiteral("pw2"), true);
    EXPECT_EQ(QFileInfo(credentialsPath()).permissions(), kOwnerOnly) << "new file";
    ASSERT_TRUE(settleStore());
    EXPECT_EQ(m_store.entries.value(kKey), storedEntry("new@b.c", "pw2"));

    // Saving with remember off deletes the file and, once settled, the store entry too.
    AppState::saveCredentials(QStringLiteral("new@b.c"), QStringLiteral("pw2"), false);
    EXPECT_FALSE(QFile::exists(credentialsPath()));
    ASSERT_TRUE(settleStore());
    EXPECT_FALSE(m_store.entries.contains(kKey));
    // Forgetting twice is harmless.
    AppState::saveCredentials(QStringLiteral("new@b.c"), QStringLiteral("pw2"), false);
    EXPECT_FALSE(QFile::exists(credentialsPath()));
}

TEST_F(SavedCredentialsTest, FailuresAreSilentAndNeverFallBackToClearText) {
    // An unreachable store: the file still remembers the e-mail, and the password goes nowhere.
    m_store.available = false;
    // With the store unreachable, the save still writes the file.
    AppState::saveCredentials(QStringLiteral("a@b.c"), QStringLiteral("pw"), true);
    EXPECT_EQ(readCredentialsFile(), std::optional<QByteArray>(R"({"email":"a@b.c","remember_me":true})"));
    ASSERT_TRUE(settleStore());
    auto record = loadSaved();
    ASSERT_TRUE(record.has_value());
    // The store holds nothing and the file never carries a clear password, so the record has none.
    EXPECT_FALSE(record->password.has_value());

    // A file that cannot be written leaves the previous record whole, its stored password included.
    m_store.available = true;
    m_store.entries = {{kKey, storedEntry("a@b.c", "previous")}};
    // Pointing the executable directory at a folder that does not exist makes the file write fail.
    platform::setExecutableDirForTests(m_dir.filePath(QStringLiteral("missing/folder")));
    // Taking a snapshot of the call count lets an unchanged count prove that the save never
    // reached the store.
    const int callsBefore = m_store.calls;
    AppState::saveCredentials(QStringLiteral("x@b.c"), QStringLiteral("other"), true);
    ASSERT_TRUE(settleStore());
    EXPECT_EQ(m_store.calls, callsBefore) << "the store is not asked when the file could not be saved";
    EXPECT_EQ(m_store.entries.value(kKey), storedEntry("a@b.c", "previous"));

    // A store that refuses the new password drops the previous one: it belonged to another login.
    platform::setExecutableDirForTests(m_dir.path());
    // The fake now rejects every write. The test expects the old entry to be gone rather than left
    // for the new e-mail.
    m_store.failWrites = true;
    AppState::saveCredentials(QStringLiteral("new@b.c"), QStringLiteral("new-pw"), true);
    ASSERT_TRUE(settleStore());
    EXPECT_FALSE(m_store.entries.contains(kKey));
    record = loadSaved();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->email, QStringLiteral("new@b.c"));
    EXPECT_FALSE(record->password.has_value());
}

// The file is written at once; the keyring answers whenever it does. Until then (and if it never
// does) the new e-mail is never paired with the previous password.
TEST_F(SavedCredentialsTest, SaveDoesNotWaitForTheStore) {
    writeCredentialsFile(R"({"email":"old@b.c","remember_me":true})");
    m_store.entries = {{kKey, storedEntry("old@b.c", "old-pw")}};
    // With Never, the fake holds each answer until releaseHeld is called, so the save's store
    // write stays pending.
    m_store.answers = platform::ProtectedStoreFake::Answers::Never;
    AppState::saveCredentials(QStringLiteral("new@b.c"), QStringLiteral("new-pw"), true);
    EXPECT_EQ(readCredentialsFile(), std::optional<QByteArray>(R"({"email":"new@b.c","remember_me":true})"));
    // The file already names the new e-mail, while its store write is still held. The old entry
    // has not been touched yet.
    EXPECT_EQ(m_store.pendingCount(), 1);
    EXPECT_EQ(m_store.entries.value(kKey), storedEntry("old@b.c", "old-pw")) << "not written yet";

    // A read behind the held write: the store still holds the old login's entry.
    bool answered = false;
    std::optional<SavedCredentialsRecord> record;
    QObject context;
    // The read queues behind the held write, so its callback cannot run before releaseHeld.
    AppState::loadSavedCredentials(&context, [&](const std::optional<SavedCredentialsRecord>& r) {
        answered = true;
        record = r;
    });
    // Releasing answers the held write first and the read after it. That order is why the read
    // sees new-pw.
    m_store.releaseHeld();
    ASSERT_TRUE(answered);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->email, QStringLiteral("new@b.c"));
    EXPECT_EQ(record->password, std::optional<QString>(QStringLiteral("new-pw"))) << "answered in order";

    // A read whose store answers after its screen has gone is dropped.
    m_store.answers = platform::ProtectedStoreFake::Answers::Never;
    answered = false;
    // A heap context that is deleted before the store answers. The callback tied to it must never
    // run.
    auto* gone = new QObject;
    AppState::loadSavedCredentials(gone, [&](const std::optional<SavedCredentialsRecord>&) { answered = true; });
    delete gone;
    m_store.releaseHeld();
    EXPECT_FALSE(answered);
}
