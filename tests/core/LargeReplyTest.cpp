#include "ScriptedBackend.h"
#include "Wait.h"
#include "core/Api.h"
#include "core/AppState.h"
#include "core/ListLoad.h"
#include "core/OffThread.h"
#include "core/TextForm.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QThread>
#include <QUrlQuery>

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A list reply of n records, each naming the list it belongs to.
QByteArray listBody(const std::string& tag, int records) {
    std::string body = R"({"data":[)";
    for (int i = 0; i < records; ++i) {
        if (i)
            body += ',';
        body += R"({"id":)" + std::to_string(i) + R"(,"list":")" + tag + R"(","name":"غرفة رقم )" + std::to_string(i) +
                R"("})";
    }
    body += "]}";
    return QByteArray::fromStdString(body);
}

// Records enough for a reply over the size that is decoded off the UI thread (about 200 KB).
constexpr int kLargeRecords = 3000;

std::string listTag(const Json& reply) {
    const Json& list = jsonAt(reply, "data");
    return list.is_array() && !list.empty() ? jsonAt(list[0], "list").get<std::string>() : std::string();
}

// Holds the workers that wait on it until the test opens it (or for a while at the most, so that a
// failing test never hangs). Shared with the work that waits, so that it outlives it.
struct Gate {
    QSemaphore passes;
    void wait() { passes.tryAcquire(1, scaledMs(20000)); }
    void open() { passes.release(1000); }
};

class LargeReplyTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend.install();
        AppState::authToken = QStringLiteral("tok123");
        m_offThreadBytes = Api::offThreadBytes();
    }
    void TearDown() override {
        Api::setOffThreadBytes(m_offThreadBytes);
        OffThread::waitForIdle();
        AppState::resetForTests();
    }

    Api::Result exchange(Api::Request req) {
        std::optional<Api::Result> got;
        QObject screen;
        Api::send(&screen, std::move(req), [&](const Api::Result& r) { got = r; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, scaledMs(5000)));
        return got.value_or(Api::Result{});
    }

    // Every request not scripted is answered with the list its query asks for (see listPath).
    void answerFromQuery() {
        backend.otherwise([](const HttpRequest& r) {
            HttpResponse res = HttpResponse::json(200, listBody(r.queryValue(QStringLiteral("tag")).toStdString(),
                                                                r.queryValue(QStringLiteral("records")).toInt()));
            res.delayMs = r.queryValue(QStringLiteral("delay")).toInt();
            return res;
        });
    }
    static QString listPath(const QString& tag, int records, int delayMs) {
        return QStringLiteral("/list?tag=%1&records=%2&delay=%3").arg(tag).arg(records).arg(delayMs);
    }

    ScriptedBackend backend;

private:
    qsizetype m_offThreadBytes = 0;
};

// The reading of a reply does not depend on where it runs: every outcome, status, error text and
// reply is the same when it is read on the UI thread and when it is read on a worker, and what the
// request prepares is made on the worker.
TEST_F(LargeReplyTest, ReplyReadsTheSameOnAWorker) {
    struct Reply {
        const char* name;
        int status;
        QByteArray type;
        QByteArray body;
    };
    const std::vector<Reply> replies = {
        {"list", 200, "application/json", listBody("a", 20)},
        {"empty body", 200, "application/json", ""},
        {"not an object", 200, "application/json", "[1,2]"},
        {"ill-formed UTF-8", 200, "application/json", "{\"message\":\"\xff\"}"},
        {"nested too deeply", 200, "application/json", "{\"a\":" + QByteArray(300, '[') + QByteArray(300, ']') + "}"},
        {"NUL", 200, "application/json", QByteArray("{}\0x", 4)},
        {"named charset", 200, "application/json; charset=ISO-8859-1", "{\"message\":\"caf\xe9\"}"},
        {"refused", 422, "application/json", R"({"message":"لا"})"},
        {"html error", 500, "text/html", "<html>error</html>"},
    };
    for (const Reply& reply : replies) {
        for (Api::Decode decode : {Api::Decode::AfterSuccess, Api::Decode::First}) {
            HttpResponse res;
            res.status = reply.status;
            res.contentType = reply.type;
            res.body = reply.body;
            backend.on("GET", "/x", res);
            std::vector<Api::Result> results;
            std::vector<bool> preparedOnWorker;
            for (qsizetype threshold : {qsizetype(1) << 30, qsizetype(0)}) {
                Api::setOffThreadBytes(threshold);
                Api::Request req = Api::get(QStringLiteral("/x"));
                req.decode = decode;
                auto onWorker = std::make_shared<std::optional<bool>>();
                req.prepare = [onWorker](Json&& json) -> std::shared_ptr<void> {
                    *onWorker = QThread::currentThread() != qApp->thread();
                    return std::make_shared<Json>(std::move(json));
                };
                results.push_back(exchange(req));
                preparedOnWorker.push_back(onWorker->value_or(threshold == 0));
            }
            const Api::Result &inline_ = results[0], &worker = results[1];
            const std::string what = std::string(reply.name) + " decode " + std::to_string(int(decode));
            EXPECT_EQ(worker.outcome, inline_.outcome) << what;
            EXPECT_EQ(worker.status, inline_.status) << what;
            EXPECT_EQ(worker.error, inline_.error) << what;
            EXPECT_EQ(TextForm::compactJson(worker.reply), TextForm::compactJson(inline_.reply)) << what;
            EXPECT_EQ(bool(worker.prepared), bool(inline_.prepared)) << what;
            if (worker.prepared && inline_.prepared) {
                EXPECT_EQ(TextForm::compactJson(*static_cast<Json*>(worker.prepared.get())),
                          TextForm::compactJson(*static_cast<Json*>(inline_.prepared.get())))
                    << what;
            }
            EXPECT_EQ(preparedOnWorker, (std::vector<bool>{false, true})) << what;
        }
    }
}

// The reply reader builds what the JSON library's own reading builds, in the same member order,
// and refuses what it refuses: on one thread, and with its longest list read on several.
TEST(ReplyReading, BuildsWhatTheLibraryReads) {
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    const std::string bodies[] = {
        R"({})",
        R"({"b":1,"a":2,"c":{"z":[],"y":{}}})",
        R"({"a":1,"b":2,"a":3})",                         // a repeated key keeps its first place, its last value
        R"({"list":[{"k":1,"k":{"x":[1,{"k":2}]}},{}]})", // repeated keys inside records
        R"({"n":[0,-0,1.0,1.5e3,-9223372036854775808,18446744073709551615,0.1]})",
        R"({"t":"\u00e9\ud83c\udfe8\"\\\/\n","\u0041":null,"f":false,"tr":true})",
        R"({"a":[[[[[]]]]],"b":[{"c":[{"d":[]}]}]})",
        R"({"a":})",
        R"({"a":1}x)",
        R"({"a":1,})",
        R"({"a" 1})",
        R"([1,2)",
        // Lists whose items hold what a scan for brackets must see through.
        R"({"data":{"data":[{"a":"],[\"{"},{"b":"\\"},{"c":[1,{"d":"}"}]}],"total":3},"x":[1]})",
        R"({"data":[1,2,3],"data":[4,5]})",
        R"({"list":[[1,2],[3],[]],"other":[[],[],[],[],[]]})",
        R"({"a":[1,,2]})",
        R"({"a":[1,2,]})",
        R"({"a":[1 2,3]})",
        R"({"a":[1,2}})",
        R"({"a":[1,"x],[2]})",
        "{\"a\":[1,\xEF\xBB\xBF" "2]}", // a byte order mark inside the list
        "\xEF\xBB\xBF{\"a\":[1,2]}", // and at the start, as the library reads it
        R"({"a":[1,2]} [3,4])",
        "{\"a\":[1,2],\"deep\":" + deep + "}",
        "{\"a\":[" + deep + "," + deep + "]}",
        R"([{"a":1},{"b":2}])",
    };
    auto read = [](const std::string& body, qsizetype split, QString* error) {
        Api::setSplitReadingBytes(split);
        std::optional<Json> out = Api::decodeReply(QByteArray::fromStdString(body), "application/json", error);
        Api::setSplitReadingBytes(1024 * 1024);
        return out;
    };
    for (const std::string& body : bodies) {
        const bool tooDeep = body.find(deep) != std::string::npos; // the library reads any depth
        QString error, splitError;
        const std::optional<Json> one = read(body, 1024 * 1024, &error);
        const std::optional<Json> split = read(body, 0, &splitError);
        const std::string what = body.substr(0, 80);
        if (!tooDeep) {
            std::optional<Json> library;
            try {
                library = Json::parse(body);
                if (!library->is_object())
                    library.reset();
            } catch (const std::exception&) {
            }
            ASSERT_EQ(one.has_value(), library.has_value()) << what << " " << error.toStdString();
            if (one) {
                EXPECT_EQ(one->dump(), library->dump()) << what;
            }
        }
        ASSERT_EQ(split.has_value(), one.has_value()) << what;
        if (one) {
            EXPECT_EQ(split->dump(), one->dump()) << what;
        } else {
            EXPECT_TRUE(error.startsWith(QStringLiteral("FormatException: "))) << what;
        }
        EXPECT_EQ(splitError, error) << what;
    }
}

// A large reply still waiting for its reading holds back the callbacks of replies that came after
// it: the callbacks run in the order in which the replies came.
TEST_F(LargeReplyTest, CallbacksRunInTheOrderTheRepliesCame) {
    backend.onJson("GET", "/large", 200, listBody("large", kLargeRecords));
    HttpResponse small = HttpResponse::json(200, listBody("small", 2));
    small.delayMs = 50; // after the large one
    backend.on("GET", "/small", small);

    auto gate = std::make_shared<Gate>();
    std::vector<std::string> order;
    QObject screen;
    Api::Request large = Api::get(QStringLiteral("/large"));
    large.prepare = [gate](Json&& reply) -> std::shared_ptr<void> {
        gate->wait();
        return std::make_shared<std::string>(listTag(reply));
    };
    bool onUiThread = true;
    Api::send(&screen, large, [&](const Api::Result& r) {
        onUiThread = onUiThread && QThread::currentThread() == qApp->thread();
        ASSERT_TRUE(r.prepared);
        order.push_back(*static_cast<std::string*>(r.prepared.get()));
    });
    Api::send(&screen, Api::get(QStringLiteral("/small")), [&](const Api::Result& r) {
        onUiThread = onUiThread && QThread::currentThread() == qApp->thread();
        order.push_back(listTag(r.reply));
    });
    ASSERT_TRUE(backend.waitForRequests(2));
    QTest::qWait(300); // the small reply has come by now; its callback waits
    EXPECT_TRUE(order.empty());
    gate->open();
    WAIT_TRUE(order.size() == 2, 5000);
    EXPECT_EQ(order, (std::vector<std::string>{"large", "small"}));
    EXPECT_TRUE(onUiThread);
}

// What the request's prepare throws makes the exchange an error with its text, called once, on the
// UI thread and off it alike.
TEST_F(LargeReplyTest, PrepareThatThrowsIsAnError) {
    for (int records : {2, kLargeRecords}) {
        backend.onJson("GET", "/list", 200, listBody("t", records));
        Api::Request req = Api::get(QStringLiteral("/list"));
        req.prepare = [](Json&&) -> std::shared_ptr<void> { throw std::runtime_error("record 7 has no id"); };
        std::vector<Api::Result> calls;
        QObject screen;
        Api::send(&screen, req, [&](const Api::Result& r) { calls.push_back(r); });
        WAIT_TRUE(!calls.empty(), 5000);
        QTest::qWait(50);
        ASSERT_EQ(calls.size(), 1u) << records;
        EXPECT_EQ(calls[0].outcome, Api::Outcome::Error) << records;
        EXPECT_EQ(calls[0].status, 200) << records;
        EXPECT_TRUE(calls[0].error.contains(QStringLiteral("record 7 has no id"))) << calls[0].error.toStdString();
    }
}

// A screen that closes while its reply is read on a worker gets nothing of it.
TEST_F(LargeReplyTest, ReplyReadWhileTheScreenClosesIsDropped) {
    backend.onJson("GET", "/large", 200, listBody("large", kLargeRecords));
    auto gate = std::make_shared<Gate>();
    auto reading = std::make_shared<std::atomic<bool>>(false);
    Api::Request req = Api::get(QStringLiteral("/large"));
    req.prepare = [gate, reading](Json&& reply) -> std::shared_ptr<void> {
        *reading = true;
        gate->wait();
        return std::make_shared<Json>(std::move(reply));
    };
    bool called = false;
    auto* screen = new QObject;
    Api::send(screen, req, [&](const Api::Result&) { called = true; });
    WAIT_TRUE(reading->load(), 5000);
    delete screen;
    gate->open();
    WAIT_TRUE(Api::inFlightCount() == 0, 5000);
    OffThread::waitForIdle();
    QTest::qWait(50);
    EXPECT_FALSE(called);
}

// Two loads of one list overlap: whichever reply comes first, the newer load's data is shown, the
// older reply is not even prepared, and both loads end.
TEST_F(LargeReplyTest, NewerLoadWinsWhicheverReplyComesFirst) {
    answerFromQuery();
    for (bool olderLate : {true, false}) {
        for (int records : {2, kLargeRecords}) {
            const std::string what = (olderLate ? "older late, " : "newer late, ") + std::to_string(records);
            ListLoad load;
            std::vector<std::string> applied;
            auto prepares = std::make_shared<std::atomic<int>>(0);
            int ended = 0;
            QObject screen;
            // Both are sent before either reply can come in.
            for (const char* tag : {"old", "new"}) {
                const bool late = olderLate == (std::string(tag) == "old");
                load.start<std::string>(
                    &screen, Api::get(listPath(tag, records, late ? 200 : 0)),
                    [prepares](Json&& reply) -> std::optional<std::string> {
                        ++*prepares;
                        return listTag(reply);
                    },
                    [&](std::string&& tag) { applied.push_back(std::move(tag)); }, {},
                    [&](const Api::Result&) { ++ended; });
            }
            WAIT_TRUE(ended == 2, 5000);
            EXPECT_EQ(applied, (std::vector<std::string>{"new"})) << what;
            EXPECT_EQ(prepares->load(), 1) << what;
            EXPECT_FALSE(load.busy()) << what;
        }
    }
}

// A reply the screen's prepare passes over, and a refused one, keep what is shown; each load ends.
TEST_F(LargeReplyTest, ReplyWithoutTheListKeepsWhatIsShown) {
    backend.once("GET", "/list", HttpResponse::json(200, listBody("a", kLargeRecords)));
    backend.once("GET", "/list", HttpResponse::json(200, R"({"message":"no list"})"));
    backend.once("GET", "/list", HttpResponse::json(500, R"({"message":"down"})"));
    ListLoad load;
    std::vector<std::string> applied;
    std::vector<Api::Outcome> ends;
    QObject screen;
    for (int i = 0; i < 3; ++i) {
        load.start<std::string>(
            &screen, Api::get(QStringLiteral("/list")),
            [](Json&& reply) -> std::optional<std::string> {
                if (!jsonAt(reply, "data").is_array())
                    return std::nullopt;
                return listTag(reply);
            },
            [&](std::string&& tag) { applied.push_back(std::move(tag)); }, {},
            [&](const Api::Result& r) { ends.push_back(r.outcome); });
        WAIT_TRUE(ends.size() == size_t(i + 1), 5000);
    }
    EXPECT_EQ(applied, (std::vector<std::string>{"a"}));
    EXPECT_EQ(ends, (std::vector<Api::Outcome>{Api::Outcome::Success, Api::Outcome::Success, Api::Outcome::Failure}));
}

// Many screens load large and small lists at once, replies come in any order, and screens close
// while their replies are read and freed (the sanitizer build runs this too): every screen still
// open ends up showing its newest load, never goes back to an older one, and a closed screen is
// never called.
TEST_F(LargeReplyTest, OverlappingLoadsOnScreensThatOpenAndClose) {
    answerFromQuery();
    struct Data {
        std::string tag;
        Json records;
    };
    struct Screen : QObject {
        int id = 0;
        ListLoad load;
        Json records = Json::array();
        std::vector<int> shown; // the loads applied, in order
        int started = 0, ended = 0, lastStarted = 0;
    };
    std::map<int, Screen*> open;
    std::set<int> closed;
    int callsAfterClose = 0;
    int nextScreen = 0;
    const auto openScreen = [&] {
        auto* s = new Screen;
        s->id = ++nextScreen;
        open[s->id] = s;
    };
    for (int i = 0; i < 6; ++i)
        openScreen();

    QRandomGenerator random(35);
    int nextLoad = 0;
    std::map<int, size_t> recordsOf; // each load's number of records
    for (int step = 0; step < 240; ++step) {
        auto it = std::next(open.begin(), random.bounded(int(open.size())));
        Screen* s = it->second;
        if (random.bounded(8) == 0) {
            closed.insert(s->id);
            open.erase(it);
            delete s;
            openScreen();
        } else {
            const int n = ++nextLoad;
            const int records = random.bounded(3) == 0 ? 2 : kLargeRecords;
            recordsOf[n] = size_t(records);
            const QString path = listPath(QString::number(n), records, random.bounded(40));
            ++s->started;
            s->lastStarted = n;
            const int id = s->id;
            s->load.start<Data>(
                s, Api::get(path),
                [](Json&& reply) -> std::optional<Data> {
                    Data d{listTag(reply), Api::listAt(std::move(reply), "data")};
                    return d;
                },
                [&, s, id](Data&& d) {
                    if (closed.count(id)) {
                        ++callsAfterClose;
                        return;
                    }
                    s->shown.push_back(std::stoi(d.tag));
                    OffThread::replace(s->records, std::move(d.records));
                },
                {},
                [&, s, id](const Api::Result&) {
                    if (closed.count(id))
                        ++callsAfterClose;
                    else
                        ++s->ended;
                });
        }
        if (random.bounded(3) == 0)
            QTest::qWait(random.bounded(6));
    }
    WAIT_TRUE(std::all_of(open.begin(), open.end(), [](const auto& e) { return e.second->ended == e.second->started; }),
              60000);
    WAIT_TRUE(Api::inFlightCount() == 0, 10000);
    OffThread::waitForIdle();
    EXPECT_EQ(callsAfterClose, 0);
    for (const auto& [id, s] : open) {
        EXPECT_FALSE(s->load.busy()) << id;
        EXPECT_TRUE(std::is_sorted(s->shown.begin(), s->shown.end())) << id;
        EXPECT_EQ(std::set<int>(s->shown.begin(), s->shown.end()).size(), s->shown.size()) << id;
        if (s->started > 0) {
            ASSERT_FALSE(s->shown.empty()) << id;
            EXPECT_EQ(s->shown.back(), s->lastStarted) << id;
            EXPECT_EQ(s->records.size(), recordsOf[s->lastStarted]) << id;
        }
    }
    for (const auto& [id, s] : open)
        delete s;
}

} // namespace
