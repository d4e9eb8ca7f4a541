// The tarvelo-standin program itself: its start-up failures, and real HTTP through the
// workstation's own request conventions.
#include "StandinProcess.h"

#include "SampleData.h"
#include "TestTime.h"

#include "core/Api.h"
#include "core/AppState.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString receptionPassword() {
    return StandinProcess::samplePassword("reception@yasmin-hotel.test");
}

// Waits up to 10 s (scaled) and returns a default Result if no reply came; the context dies at
// return, so a late reply is not written into this frame.
Api::Result sendAndWait(Api::Request request) {
    QObject context;
    std::optional<Api::Result> result;
    Api::send(&context, std::move(request), [&result](const Api::Result& r) { result = r; });
    StandinProcess::waitFor([&] { return result.has_value(); }, 10000);
    return result.value_or(Api::Result{});
}

Api::Result loginAsReception() {
    Api::Request request = Api::post("/auth/login", Json{{"email", "reception@yasmin-hotel.test"},
                                                         {"password", receptionPassword().toStdString()},
                                                         {"client_type", "desktop"}});
    request.decode = Api::Decode::First;
    request.test = Api::Test::StatusSuccess;
    // The login goes without any saved token.
    request.withAuth = false;
    return sendAndWait(std::move(request));
}

class StandinProcessTest : public ::testing::Test {
protected:
    // Resetting AppState keeps the apiUrl and token set by one test from reaching the next.
    void TearDown() override { AppState::resetForTests(); }
};

} // namespace

TEST_F(StandinProcessTest, ServesTheWorkstationOverRealHttp) {
    StandinProcess standin;
    ASSERT_TRUE(standin.start({"--quiet"})) << standin.standardError().toStdString();
    AppState::apiUrl = standin.apiUrl();

    const Api::Result login = loginAsReception();
    ASSERT_TRUE(login.succeeded()) << login.error.toStdString() << " " << login.status;
    ASSERT_TRUE(login.reply["token"].is_string());
    EXPECT_EQ(login.reply["user"]["role"], "reception");

    // No token has been set yet, so this request goes without one and must be refused with 401.
    const Api::Result anonymous = sendAndWait(Api::get("/staff/rooms"));
    EXPECT_EQ(anonymous.status, 401);

    AppState::authToken = QString::fromStdString(login.reply["token"].get<std::string>());
    const Api::Result rooms = sendAndWait(Api::get("/staff/rooms"));
    ASSERT_TRUE(rooms.succeeded()) << rooms.error.toStdString();
    // The sample data holds 40 rooms.
    EXPECT_EQ(rooms.reply["data"].size(), 40u);
    // Arabic text arrives intact (UTF-8 under application/json).
    EXPECT_EQ(rooms.reply["data"][0]["room_type"], "غرفة مفردة قياسية");
    // --quiet logs nothing at all.
    EXPECT_TRUE(standin.standardError().isEmpty());
}

TEST_F(StandinProcessTest, ServesTheSameHotelFromTheAreaFilesTheBuiltFolderOrOneFile) {
    // One file holding every area's records, as the sample data once was.
    QTemporaryDir dir;
    // The merged document from SampleData::read is written as one indented file, to be served with
    // "--data" pointing at a file.
    const QString single = dir.filePath(QStringLiteral("sample-data.json"));
    {
        QString error;
        const auto document = SampleData::read(StandinProcess::sampleData(), &error);
        ASSERT_TRUE(document) << error.toStdString();
        QFile file(single);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(document->dump(1)));
    }
    // The middle case passes no "--data", leaving the program to find its data on its own.
    const struct {
        const char* name;
        QStringList arguments;
    } cases[] = {
        {"the source areas", {"--port", "0", "--quiet", "--data", StandinProcess::sampleData()}},
        {"the folder beside the program", {"--port", "0", "--quiet"}},
        {"one file", {"--port", "0", "--quiet", "--data", single}},
    };
    // The first case's reply becomes the reference, so all three must match it in full, not only
    // in room count.
    std::optional<Json> firstRooms;
    for (const auto& c : cases) {
        StandinProcess standin;
        ASSERT_TRUE(standin.startWith(c.arguments)) << c.name << ": " << standin.standardError().toStdString();
        AppState::apiUrl = standin.apiUrl();
        const Api::Result login = loginAsReception();
        ASSERT_TRUE(login.succeeded()) << c.name;
        AppState::authToken = QString::fromStdString(login.reply["token"].get<std::string>());
        const Api::Result rooms = sendAndWait(Api::get("/staff/rooms"));
        ASSERT_TRUE(rooms.succeeded()) << c.name;
        EXPECT_EQ(rooms.reply["data"].size(), 40u) << c.name;
        if (!firstRooms)
            firstRooms = rooms.reply;
        EXPECT_EQ(rooms.reply, *firstRooms) << c.name;
        // The token is cleared so each case logs in afresh against its own process.
        AppState::authToken.reset();
    }
}

TEST_F(StandinProcessTest, LogsOneLinePerRequestWithoutSecrets) {
    StandinProcess standin;
    ASSERT_TRUE(standin.start()) << standin.standardError().toStdString();
    AppState::apiUrl = standin.apiUrl();
    const Api::Result login = loginAsReception();
    ASSERT_TRUE(login.succeeded());
    AppState::authToken = QString::fromStdString(login.reply["token"].get<std::string>());
    // The query carries a marker word that must not reach the log.
    ASSERT_TRUE(sendAndWait(Api::get("/staff/guests?q=secret-search")).succeeded());
    // Logging can lag behind the reply, so this waits for two lines (the login and the guest
    // search) before reading the log.
    ASSERT_TRUE(StandinProcess::waitFor([&] { return standin.standardError().count('\n') >= 2; }, 3000));
    const QString log = standin.standardError();
    EXPECT_TRUE(log.contains(QStringLiteral("POST /api/auth/login 200"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("GET /api/staff/guests 200"))) << log.toStdString();
    // Neither the password, the token, nor the query string may appear in the log.
    EXPECT_FALSE(log.contains(receptionPassword()));
    EXPECT_FALSE(log.contains(*AppState::authToken));
    EXPECT_FALSE(log.contains(QStringLiteral("secret-search")));
}

TEST_F(StandinProcessTest, DelayOptionHoldsEveryReply) {
    StandinProcess standin;
    ASSERT_TRUE(standin.start({"--quiet", "--delay", "400"}));
    AppState::apiUrl = standin.apiUrl();
    QElapsedTimer clock;
    clock.start();
    // Even a refused, unauthenticated request is held by the delay.
    EXPECT_EQ(sendAndWait(Api::get("/staff/rooms")).status, 401);
    // 380 rather than 400 leaves 20 ms of slack for the clock's measurement.
    EXPECT_GE(clock.elapsed(), 380);
}

TEST_F(StandinProcessTest, ServesLargeGeneratedHotels) {
    StandinProcess standin;
    // Generating 2000 rooms and 5000 bookings takes longer, so the start is given 30 s.
    ASSERT_TRUE(standin.start({"--quiet", "--seed", "3", "--rooms", "2000", "--bookings", "5000"}, 30000))
        << standin.standardError().toStdString();
    AppState::apiUrl = standin.apiUrl();
    const Api::Result login = loginAsReception();
    ASSERT_TRUE(login.succeeded());
    AppState::authToken = QString::fromStdString(login.reply["token"].get<std::string>());
    const Api::Result rooms = sendAndWait(Api::get("/staff/rooms"));
    ASSERT_TRUE(rooms.succeeded());
    EXPECT_EQ(rooms.reply["data"].size(), 2000u);
    const Api::Result bookings = sendAndWait(Api::get("/staff/bookings?status=all"));
    ASSERT_TRUE(bookings.succeeded()) << bookings.error.toStdString();
    // The bookings list comes one level deeper, under data.data.
    EXPECT_EQ(bookings.reply["data"]["data"].size(), 5000u);
}

TEST_F(StandinProcessTest, EndsWithCodeTwoWhenThePortIsTaken) {
    // Holding a local port makes the program's attempt to listen on it fail; it must exit with 2
    // and name the port.
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    StandinProcess standin;
    EXPECT_EQ(
        standin.runToEnd({"--data", StandinProcess::sampleData(), "--port", QString::number(holder.serverPort())}), 2);
    EXPECT_TRUE(standin.standardError().contains(QString::number(holder.serverPort())))
        << standin.standardError().toStdString();
}

TEST_F(StandinProcessTest, EndsWithCodeTwoOnABadDataFileOrOption) {
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("broken.json"));
    const QString unusable = dir.filePath(QStringLiteral("unusable.json"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Truncated JSON that cannot parse.
        file.write("{\"hotel\": ");
        QFile other(unusable);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        // Valid JSON whose empty "users" list must be refused, with a message naming "users".
        other.write("{\"hotel\": {\"name\": \"x\", \"slug\": \"x\"}, \"users\": []}");
    }
    const struct {
        QStringList arguments;
        const char* says;
    } cases[] = {
        {{"--port", "0", "--data", broken}, "not valid JSON"},
        {{"--port", "0", "--data", unusable}, "users"},
        {{"--port", "0", "--data", dir.filePath(QStringLiteral("missing.json"))}, "cannot read"},
        {{"--port", "0", "--rooms", "many"}, "--rooms"},
    };
    for (const auto& c : cases) {
        StandinProcess standin;
        EXPECT_EQ(standin.runToEnd(c.arguments), 2) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(standin.standardError().contains(QString::fromUtf8(c.says)))
            << standin.standardError().toStdString();
    }
}
