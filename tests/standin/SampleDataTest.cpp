// The sample data as a folder of area files, merged into one document.
#include "SampleData.h"
#include "HotelStore.h"
#include "StandinFixture.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

namespace {

// Creates the parent folders first so nested paths such as "shell/sample-data.json" can be
// written. Returns true only if the file opened and every byte was written.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Everything a store holds, the password digests left out (their salts are new on every load).
Json contents(const HotelStore& store) {
    // The four whole-store values go in as they are. Each table below becomes an array of its
    // records, taken in the table's own iteration order.
    Json all = Json{{"hotel", store.hotel},
                    {"available_permissions", store.availablePermissions},
                    {"available_roles", store.availableRoles},
                    {"printer_settings", store.printerSettings}};
    const std::pair<const char*, const Table*> tables[] = {{"users", &store.users},
                                                           {"room_types", &store.roomTypes},
                                                           {"rooms", &store.rooms},
                                                           {"guests", &store.guests},
                                                           {"bookings", &store.bookings},
                                                           {"invoices", &store.invoices},
                                                           {"entries", &store.entries},
                                                           {"maintenance", &store.maintenance},
                                                           {"complaints", &store.complaints},
                                                           {"deletion_logs", &store.deletionLogs},
                                                           {"notifications", &store.notifications},
                                                           {"support_tickets", &store.supportTickets},
                                                           {"chat_messages", &store.chatMessages}};
    for (const auto& [name, table] : tables) {
        Json rows = Json::array();
        for (const auto& [id, record] : *table) {
            Json row = record;
            // Erasing a key that is absent does nothing, so records without a digest pass through
            // unchanged.
            row.erase("password_digest");
            rows.push_back(row);
        }
        all[name] = rows;
    }
    return all;
}

} // namespace

TEST(SampleData, AFolderLoadsTheSameStoreAsOneFileHoldingItsRecords) {
    const QString folder = StandinFixture::sampleDataPath();
    QString error;
    // The folder is merged into one Json; on failure the result is empty and error says why.
    const auto merged = SampleData::read(folder, &error);
    ASSERT_TRUE(merged) << error.toStdString();
    // Each area's file brings its own records.
    for (const char* key : {"hotel", "users", "rooms", "bookings", "invoices", "account_entries", "complaints",
                            "available_roles", "printer_settings"})
        EXPECT_TRUE(merged->contains(key)) << key;

    QTemporaryDir dir;
    const QString single = dir.filePath(QStringLiteral("sample-data.json"));
    // Indentation does not matter, since the file is parsed again when the store loads.
    ASSERT_TRUE(writeFile(single, QByteArray::fromStdString(merged->dump(1))));
    // Both loads get the same date, so anything the loader derives from it matches even if
    // midnight passes between the two calls.
    const QDate today = QDate::currentDate();
    auto fromFolder = HotelStore::fromFile(folder, today, &error);
    ASSERT_TRUE(fromFolder) << error.toStdString();
    auto fromFile = HotelStore::fromFile(single, today, &error);
    ASSERT_TRUE(fromFile) << error.toStdString();
    // Equal contents mean the merged single file and the folder give the same records, digests
    // aside.
    EXPECT_EQ(contents(*fromFolder), contents(*fromFile));
    EXPECT_EQ(fromFolder->rooms.size(), 40u);
    // Both keep the passwords usable.
    const Json& manager = fromFolder->users.at(3);
    EXPECT_TRUE(HotelStore::passwordMatches(manager, StandinFixture::samplePassword("manager@yasmin-hotel.test")));
}

TEST(SampleData, AFolderThatCannotBeMergedIsRefusedNamingTheFile) {
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> files; // path in the folder, contents
        // Every fragment must appear in the error text. For a duplicate key, the text names both
        // files and the key in quotes.
        std::vector<const char*> says;
    } cases[] = {
        {"a key in two areas",
         {{"shell/sample-data.json", R"({"users": []})"}, {"operations/sample-data.json", R"({"users": []})"}},
         {"operations/sample-data.json", "shell/sample-data.json", "\"users\""}},
        {"broken JSON", {{"core/sample-data.json", R"({"hotel": )"}}, {"core/sample-data.json", "not valid JSON"}},
        {"not an object", {{"a.json", "[1, 2]"}}, {"a.json", "JSON object"}},
        {"no data file", {{"notes.txt", "{}"}}, {"no .json file"}},
        {"a sound merge without accounts", {{"a.json", R"({"hotel": {"name": "x", "slug": "x"}})"}}, {"users"}},
    };
    // Each case gets its own empty temporary folder, so files from one case never reach the next.
    for (const auto& c : cases) {
        QTemporaryDir dir;
        for (const auto& [path, text] : c.files)
            ASSERT_TRUE(writeFile(dir.filePath(QString::fromUtf8(path)), text)) << c.name;
        QString error;
        // The last case merges soundly; it is refused only because the resulting store has no
        // "users".
        EXPECT_FALSE(HotelStore::fromFile(dir.path(), QDate::currentDate(), &error)) << c.name;
        for (const char* part : c.says)
            EXPECT_TRUE(error.contains(QString::fromUtf8(part))) << c.name << ": " << error.toStdString();
    }
}
