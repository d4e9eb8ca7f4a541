/*
 * Tests the request layer against a scripted backend: which headers and body each request carries,
 * how the decode and test settings turn a reply into Success, Failure or Error, charset and
 * malformed-body rules, query and path encoding, and network edge cases such as late replies,
 * timeouts, redirects, cookies and cut-off transfers. The ApiTest fixture installs the backend and
 * sets a token before each test, and resets AppState after it. exchange sends one request and
 * blocks on the event loop until its callback fires. Each test scripts replies first, sends, then
 * inspects both the Result and what the backend recorded.
 */
#include "ScriptedBackend.h"
#include "core/Api.h"
#include "core/AppState.h"
#include "core/TextForm.h"
#include "platform/ExecutableDir.h"
#include "platform/PlatformServices.h"
#include "platform/ProtectedStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace {

class ApiTest : public ::testing::Test {
protected:
    // Runs before every test, so each exchange reaches the scripted backend; the token set here is
    // what the Authorization check later expects as "Bearer tok123".
    void SetUp() override {
        backend.install();
        AppState::authToken = QStringLiteral("tok123");
    }
    // Resets AppState so a changed apiUrl or token from one test cannot leak into the next.
    void TearDown() override { AppState::resetForTests(); }

    // Sends and waits for the one callback.
    Api::Result exchange(Api::Request req, QObject* context = nullptr) {
        // Stays empty until the callback runs, which is how the wait below knows the reply came.
        std::optional<Api::Result> got;
        // Default context that outlives the whole wait. A deleted context drops its reply (see
        // LateReplyAfterCloseIsDropped), so the context must stay alive until the callback runs.
        QObject local;
        Api::send(context ? context : &local, std::move(req), [&](const Api::Result& r) { got = r; });
        // qWaitFor keeps the event loop turning for up to 5000 ms; on timeout the failure is
        // recorded but the test goes on.
        EXPECT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 5000));
        // A default Result is returned when no callback came, so callers can still read fields
        // without crashing.
        return got.value_or(Api::Result{});
    }

    ScriptedBackend backend;
};

// Keeps the application's headers in the order the request carries them, because the tests compare
// whole ordered lists. Cookie is matched in any letter case so no spelling of it slips past.
QList<QByteArray> ourHeaders(const HttpRequest& r) {
    // The headers the application sets; the transport's own (Host, Content-Length, ...) are not ours.
    QList<QByteArray> names;
    for (const auto& name : r.headerNames())
        if (name == "Authorization" || name == "Content-Type" || name == "Accept" ||
            name.compare("cookie", Qt::CaseInsensitive) == 0)
            names << name;
    return names;
}

} // namespace

// A GET carries Authorization then Accept and no body; a POST puts Content-Type between them.
// withAuth=false drops only Authorization.
TEST_F(ApiTest, HeaderSetsInOrderAndCompactBody) {
    backend.onJson("GET", "/staff/rooms", 200, R"({"data":[]})");
    exchange(Api::get("/staff/rooms"));
    EXPECT_EQ(backend.last().target, "/api/staff/rooms");
    EXPECT_EQ(backend.last().method, "GET");
    EXPECT_EQ(ourHeaders(backend.last()), (QList<QByteArray>{"Authorization", "Accept"}));
    EXPECT_EQ(backend.last().header("Authorization"), "Bearer tok123");
    EXPECT_EQ(backend.last().header("Accept"), "application/json");
    EXPECT_TRUE(backend.last().body.isEmpty());

    Json body = Json::object();
    body["room_id"] = 3;
    body["total_price"] = 150.0;
    body["notes"] = "غرفة مطلة";
    backend.onJson("POST", "/staff/bookings", 200, R"({"message":"ok"})");
    exchange(Api::post("/staff/bookings", body));
    EXPECT_EQ(ourHeaders(backend.last()), (QList<QByteArray>{"Authorization", "Content-Type", "Accept"}));
    EXPECT_EQ(backend.last().header("Content-Type"), "application/json");
    // The expected bytes show the body is compact, keeps key insertion order rather than sorting,
    // and keeps 150.0 with its decimal point.
    EXPECT_EQ(backend.last().body, QByteArray(R"({"room_id":3,"total_price":150.0,"notes":"غرفة مطلة"})"));

    Api::Request login = Api::post("/auth/login", Json::parse(R"({"email":"a@b.c"})"));
    login.withAuth = false;
    backend.onJson("POST", "/auth/login", 200, R"({"status":"success"})");
    exchange(login);
    EXPECT_EQ(ourHeaders(backend.last()), (QList<QByteArray>{"Content-Type", "Accept"}));
}

// A POST built without a body sends neither Content-Type nor bytes. A DELETE given a body sends it
// as JSON with Content-Type.
TEST_F(ApiTest, BodylessPostAndDeleteWithBody) {
    backend.onJson("POST", "/staff/bookings/7/cancel", 200, "{}");
    Api::Request cancel = Api::post("/staff/bookings/7/cancel");
    // Decode::None leaves the "{}" reply unread, so success here depends only on the status and
    // test.
    cancel.decode = Api::Decode::None;
    EXPECT_TRUE(exchange(cancel).succeeded());
    EXPECT_EQ(backend.last().method, "POST");
    EXPECT_FALSE(backend.last().hasHeader("Content-Type"));
    EXPECT_TRUE(backend.last().body.isEmpty());

    backend.onJson("DELETE", "/staff/invoices/9", 200, R"({"message":"حذف"})");
    exchange(Api::del("/staff/invoices/9", Json::parse(R"({"reason":"خطأ"})")));
    EXPECT_EQ(backend.last().method, "DELETE");
    EXPECT_EQ(backend.last().header("Content-Type"), "application/json");
    EXPECT_EQ(backend.last().body, QByteArray(R"({"reason":"خطأ"})"));
}

// Every reply below is run under every decode/test pairing, and the expected outcome is checked
// for each. Worked cases from the table: "204 empty" under AfterSuccess+Status200 is Failure,
// because 204 fails the 200 test before the body is read. Under First it is Error, because the
// empty body is decoded first and is not JSON. "200 empty" is Error under AfterSuccess but Success
// under None.
TEST_F(ApiTest, DecodingsTimesSuccessTests) {
    using D = Api::Decode;
    using T = Api::Test;
    using O = Api::Outcome;
    struct Reply {
        const char* name;
        int status;
        QByteArray type;
        QByteArray body;
    };
    const std::vector<Reply> replies = {
        {"200 success", 200, "application/json", R"({"status":"success","message":"تم"})"},
        {"201 success", 201, "application/json", R"({"status":"success"})"},
        {"204 empty", 204, "", ""},
        {"500 html", 500, "text/html", "<html>error</html>"},
        {"200 empty", 200, "application/json", ""},
        {"200 ok", 200, "application/json", R"({"status":"ok","message":"لا"})"},
        {"302 json", 302, "application/json", R"({"message":"moved"})"},
        {"400 json", 400, "application/json", R"({"message":"لا"})"},
        {"503 empty", 503, "", ""},
    };
    struct Way {
        D decode;
        T test;
        // Must have exactly one entry per reply; the loop asserts this so a shifted column cannot
        // pass unnoticed.
        std::vector<O> expected; // per reply, in the order above
    };
    // Status200 accepts only 200, so "201 success" fails it. StatusSuccess also needs
    // "status":"success", so "200 ok" passes Status200 but fails StatusSuccess.
    const std::vector<Way> ways = {
        {D::AfterSuccess, T::Status200,
         {O::Success, O::Failure, O::Failure, O::Failure, O::Error, O::Success, O::Failure, O::Failure, O::Failure}},
        {D::AfterSuccess, T::StatusSuccess,
         {O::Success, O::Failure, O::Failure, O::Failure, O::Error, O::Failure, O::Failure, O::Failure, O::Failure}},
        {D::First, T::Status200,
         {O::Success, O::Failure, O::Error, O::Error, O::Error, O::Success, O::Failure, O::Failure, O::Error}},
        {D::First, T::StatusSuccess,
         {O::Success, O::Failure, O::Error, O::Error, O::Error, O::Failure, O::Failure, O::Failure, O::Error}},
        {D::None, T::Status200,
         {O::Success, O::Failure, O::Failure, O::Failure, O::Success, O::Success, O::Failure, O::Failure, O::Failure}},
        // A write with no test: done unless the server answered with an error status.
        {D::None, T::None,
         {O::Success, O::Success, O::Success, O::Failure, O::Success, O::Success, O::Success, O::Failure, O::Failure}},
        {D::First, T::None,
         {O::Success, O::Success, O::Error, O::Error, O::Error, O::Success, O::Success, O::Failure, O::Error}},
    };
    for (const auto& way : ways) {
        ASSERT_EQ(way.expected.size(), replies.size());
        for (size_t i = 0; i < replies.size(); ++i) {
            HttpResponse res;
            res.status = replies[i].status;
            res.contentType = replies[i].type;
            res.body = replies[i].body;
            // The same path is scripted anew for each reply, so every exchange sees the reply of
            // its own row.
            backend.on("PUT", "/x", res);
            Api::Request req = Api::put("/x", Json::object());
            req.decode = way.decode;
            req.test = way.test;
            const Api::Result r = exchange(req);
            // Outcomes are compared as ints so a mismatch prints readable numbers, with the reply
            // name and way to locate the row.
            EXPECT_EQ(int(r.outcome), int(way.expected[i]))
                << replies[i].name << " decode " << int(way.decode) << " test " << int(way.test);
            EXPECT_EQ(r.status, replies[i].status) << replies[i].name;
            // Only rows whose body was decoded before a failure can show a server message; here
            // that is "200 ok" under StatusSuccess and "400 json".
            if (way.decode == D::First && r.outcome == O::Failure && replies[i].body.contains("لا")) {
                EXPECT_EQ(r.message("fallback"), QStringLiteral("لا")); // the failure shows the reply's message
            }
        }
    }
}

// "success" is compared exactly: no other case, no blanks, and only as a text.
TEST_F(ApiTest, StatusSuccessIsExact) {
    // Each fragment is spliced raw as the JSON value of "status". Only the exact string passes;
    // other case, padding, a longer word, a boolean, an array or null all give Failure.
    const std::pair<const char*, bool> statuses[] = {
        {R"("success")", true},    {R"("Success")", false},   {R"("SUCCESS")", false},    {R"(" success")", false},
        {R"("success ")", false},  {R"("success\n")", false}, {R"("successful")", false}, {"true", false},
        {R"(["success"])", false}, {"null", false},
    };
    for (const auto& [status, succeeds] : statuses) {
        // For example, the second row yields {"status":"Success"}.
        backend.onJson("POST", "/staff/room-types", 200, QByteArray(R"({"status":)") + status + "}");
        Api::Request req = Api::post("/staff/room-types", Json::object());
        req.test = Api::Test::StatusSuccess;
        EXPECT_EQ(exchange(req).outcome, succeeds ? Api::Outcome::Success : Api::Outcome::Failure) << status;
    }
}

// A read with no test (the settings tab's scanner test) takes the reply whatever its status.
TEST_F(ApiTest, ReadWithNoTestKeepsTheReplyOfAnyStatus) {
    // A 404 normally fails. With First decoding and no test it is still Success, and its message
    // stays readable.
    backend.onJson("GET", "/staff/scanner/lookup", 404, R"({"status":"error","message":"غير موجود"})");
    Api::Request req = Api::get("/staff/scanner/lookup?code=X1");
    req.decode = Api::Decode::First;
    req.test = Api::Test::None;
    const Api::Result r = exchange(req);
    EXPECT_EQ(r.outcome, Api::Outcome::Success);
    EXPECT_EQ(r.message("x"), QStringLiteral("غير موجود"));
}

TEST_F(ApiTest, MessageThatIsNotTextTakesTheErrorPath) {
    // The message is an object rather than a string, so reading it as text throws.
    backend.onJson("POST", "/staff/guests", 500, R"({"message":{"email":["taken"]}})");
    std::vector<Api::Outcome> seen;
    QObject ctx;
    Api::send(&ctx, Api::post("/staff/guests", Json::object()), [&](const Api::Result& r) {
        seen.push_back(r.outcome);
        // The Error call is skipped so reading the message cannot throw a second time.
        if (r.outcome != Api::Outcome::Error)
            (void)r.message("فشل"); // throws: present but not a text
    });
    // Two callbacks are expected: the throw inside the Failure callback leads to a second call
    // with Error.
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 2; }, 5000));
    EXPECT_EQ(seen[0], Api::Outcome::Failure);
    EXPECT_EQ(seen[1], Api::Outcome::Error);
}

TEST_F(ApiTest, ReplyCharsetRules) {
    const QByteArray arabicUtf8 = QStringLiteral("{\"message\":\"تم الحفظ\"}").toUtf8();
    // application/json defaults to UTF-8, while text/html and a missing type decode each byte as
    // one Latin-1 character. An explicit charset overrides both.
    EXPECT_EQ(*Api::decodeBody(arabicUtf8, "application/json"), QStringLiteral("{\"message\":\"تم الحفظ\"}"));
    EXPECT_EQ(*Api::decodeBody(arabicUtf8, "text/html"), QString::fromLatin1(arabicUtf8));
    EXPECT_EQ(*Api::decodeBody(arabicUtf8, ""), QString::fromLatin1(arabicUtf8));
    EXPECT_EQ(*Api::decodeBody(arabicUtf8, "text/plain; charset=utf-8"), QStringLiteral("{\"message\":\"تم الحفظ\"}"));
    EXPECT_EQ(*Api::decodeBody("caf\xe9", "application/json; charset=ISO-8859-1"), QStringLiteral("café"));
    // Bytes that are not valid UTF-8, or a charset name with no decoder, give no text at all
    // (nullopt) rather than a lossy string.
    EXPECT_FALSE(Api::decodeBody("\xff\xfe{}", "application/json").has_value());
    EXPECT_FALSE(Api::decodeBody("{}", "application/json; charset=no-such-charset").has_value());

    // Through the wire: Arabic under application/json reads; invalid UTF-8 is an error, not a reply.
    backend.onJson("GET", "/a", 200, arabicUtf8);
    EXPECT_EQ(exchange(Api::get("/a")).message("x"), QStringLiteral("تم الحفظ"));
    // A lone 0xff byte is invalid UTF-8, so the whole exchange becomes Error rather than a reply.
    backend.onJson("GET", "/b", 200, "{\"message\":\"\xff\"}");
    EXPECT_EQ(exchange(Api::get("/b")).outcome, Api::Outcome::Error);
    // UTF-8 bodies are read as they are: what the text decoder refuses is refused, a leading
    // byte-order mark is passed over, and a named charset still goes through its decoder.
    const std::pair<QByteArray, const char*> wire[] = {
        {"{\"message\":\"\xc0\xaf\"}", nullptr},     // an overlong "/"
        {"{\"message\":\"\xed\xa0\x80\"}", nullptr}, // a surrogate
        {"{\"message\":\"\xe2\x82\"}", nullptr},     // cut short
        {"\xef\xbb\xbf{\"message\":\"ok\"}", "ok"},  // the byte-order mark
        {"{\"message\":\"\xf0\x9f\x8f\xa8\"}", "🏨"},
    };
    for (const auto& [body, message] : wire) {
        backend.onJson("GET", "/c", 200, body);
        const Api::Result r = exchange(Api::get("/c"));
        if (!message)
            EXPECT_EQ(r.outcome, Api::Outcome::Error) << body.toHex().constData();
        else
            EXPECT_EQ(r.messageOr("x"), QString::fromUtf8(message)) << body.toHex().constData();
    }
    // A named Latin-1 charset is honoured on the wire as well, turning byte e9 into é.
    backend.on("GET", "/d",
               HttpResponse{200, "application/json; charset=ISO-8859-1", "{\"message\":\"caf\xe9\"}", 0, false});
    EXPECT_EQ(exchange(Api::get("/d")).messageOr("x"), QStringLiteral("café"));
}

// A reply nested deeper than any real one is unreadable instead of exhausting the stack of
// whoever reads it; ordinary nesting reads as before.
TEST(ApiDecoding, DeeplyNestedReplyIsUnreadable) {
    // The cut-off lies between 200 and 300 nesting levels; the test expects readable output only
    // below 256. The million-level case must fail cleanly rather than overflow the stack.
    for (int depth : {200, 300, 1000000}) {
        // Depth 2, for instance, gives {"a":[[]]}.
        const QByteArray body = "{\"a\":" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
        QString error;
        const auto reply = Api::decodeReply(body, "application/json", &error);
        EXPECT_EQ(reply.has_value(), depth < 256) << depth;
        if (reply) {
            // The body has no spaces, so a compact rewrite of the same length shows nothing was
            // dropped.
            EXPECT_EQ(TextForm::compactJson(*reply).size(), size_t(body.size()));
        } else {
            EXPECT_TRUE(error.startsWith("FormatException: ")) << error.toStdString();
        }
    }
}

// The JSON reader would stop at a NUL and take what came before it as the whole reply.
TEST(ApiDecoding, NulCharacterMakesTheReplyUnreadable) {
    // Lengths are given explicitly because a char literal alone would end at the first NUL. For
    // example, "{}\0\xff\xff" is 5 bytes, with the NUL after a complete object.
    const QByteArray bodies[] = {QByteArray("{}\0\xff\xff", 5), QByteArray("{\"message\":\"ok\"}\0", 17),
                                 QByteArray("{\"message\":\"o\0k\"}", 18)};
    for (const QByteArray& body : bodies) {
        // A raw NUL must be refused under every content type, including those decoded as Latin-1.
        for (const char* type : {"application/json", "text/html", "application/json; charset=ISO-8859-1"}) {
            QString error;
            EXPECT_FALSE(Api::decodeReply(body, type, &error).has_value()) << body.toHex().constData() << type;
            EXPECT_TRUE(error.startsWith("FormatException: ")) << error.toStdString();
        }
    }
    EXPECT_TRUE(Api::decodeReply("{\"message\":\"o\\u0000k\"}", "application/json").has_value());
}

TEST(ApiEncoding, FreeTextAndPathIds) {
    // encodeQueryText trims outer blanks and encodes inner spaces as %20, not '+'.
    EXPECT_EQ(Api::encodeQueryText("  two words "), "two%20words");
    // Arabic letters are encoded as their UTF-8 bytes in upper-case hex.
    EXPECT_EQ(Api::encodeQueryText("أحمد"), "%D8%A3%D8%AD%D9%85%D8%AF");
    EXPECT_EQ(Api::encodeQueryText("-_.!~*'()"), "-_.!~*'()");
    // Characters that would split or end a query (& = / ? # + %) are escaped, while the unreserved
    // marks in the line above pass through.
    EXPECT_EQ(Api::encodeQueryText("a&b=c/d?e#f+g%"), "a%26b%3Dc%2Fd%3Fe%23f%2Bg%25");
    // percentEncode does not trim, so the leading space and the tab are encoded too.
    EXPECT_EQ(Api::percentEncode(" two words\t"), "%20two%20words%09");
    EXPECT_EQ(Api::pathId(Json(42)), "42");
    // Escaping '/', '?' and '=' in ids keeps a string id from adding path segments or a query.
    EXPECT_EQ(Api::pathId(Json("1/../x")), "1%2F..%2Fx");
    EXPECT_EQ(Api::pathId(Json("7?a=b")), "7%3Fa%3Db");
}

// The context is deleted after the request went out but before its 150 ms delayed reply. Waiting
// 400 ms then shows the callback never runs.
TEST_F(ApiTest, LateReplyAfterCloseIsDropped) {
    HttpResponse slow = HttpResponse::json(200, R"({"data":[1]})");
    slow.delayMs = 150;
    backend.on("GET", "/slow", slow);
    bool called = false;
    auto* screen = new QObject;
    Api::send(screen, Api::get("/slow"), [&](const Api::Result&) { called = true; });
    // Waiting for the backend to see the request first makes this a test of a dropped reply, not
    // of a cancelled send.
    ASSERT_TRUE(backend.waitForRequests(1));
    delete screen;
    QTest::qWait(400);
    EXPECT_FALSE(called);
}

// Api delivers both replies (replies reaches 2); only the callback's LoadSequence check keeps the
// older, slower "old" reply from overwriting "new".
TEST_F(ApiTest, NewerOfTwoOverlappingLoadsWins) {
    HttpResponse older = HttpResponse::json(200, R"({"data":"old"})");
    older.delayMs = 250;
    // once scripts a reply for a single request, so the delayed "old" reply goes to whichever
    // request arrives first.
    backend.once("GET", "/list", older);
    backend.once("GET", "/list", HttpResponse::json(200, R"({"data":"new"})"));
    LoadSequence loads;
    QString shown;
    int replies = 0;
    QObject screen;
    for (int i = 0; i < 2; ++i) {
        const int ticket = loads.next();
        Api::send(&screen, Api::get("/list"), [&, ticket](const Api::Result& r) {
            ++replies;
            if (loads.isLatest(ticket) && r.succeeded())
                shown = qs(r.reply["data"].get<std::string>());
        });
        // Waiting here makes the first send take the delayed reply, so the older load really
        // finishes last.
        backend.waitForRequests(size_t(i + 1));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return replies == 2; }, 5000));
    EXPECT_EQ(shown, "new");
}

TEST_F(ApiTest, TimeOutConnectionRefusedAndBadBaseUrlAreErrors) {
    HttpResponse hang;
    hang.hang = true;
    backend.on("POST", "/staff/bookings/1/check-out", hang);
    Api::Request req = Api::post("/staff/bookings/1/check-out", Json::object());
    // A 200 ms limit against a reply that never comes gives Error whose text names Timeout.
    req.timeoutMs = 200;
    const Api::Result timedOut = exchange(req);
    EXPECT_EQ(timedOut.outcome, Api::Outcome::Error);
    EXPECT_TRUE(timedOut.error.contains("Timeout"));

    // Points at a closed local port, so the connection is refused; TearDown restores the URL.
    AppState::apiUrl = QStringLiteral("http://127.0.0.1:1/api"); // nothing listens there
    EXPECT_EQ(exchange(Api::get("/staff/rooms")).outcome, Api::Outcome::Error);

    const size_t before = backend.requests().size();
    // Empty, scheme-less and non-HTTP base URLs fail before sending: the backend's request count
    // must not change.
    for (const char* bad : {"", "/api", "hotel.example/api", "ftp://127.0.0.1/api"}) {
        AppState::apiUrl = QString::fromUtf8(bad);
        EXPECT_EQ(exchange(Api::get("/staff/rooms")).outcome, Api::Outcome::Error) << bad;
    }
    EXPECT_EQ(backend.requests().size(), before);
}

// A 3xx is a failure and is never followed, whatever the method; a cookie the server sets is never
// sent back.
TEST_F(ApiTest, RedirectIsNotFollowedAndNoCookiesAreKept) {
    backend.onJson("GET", "/target", 200, R"({"data":"followed"})");
    backend.onJson("POST", "/target", 200, R"({"data":"followed"})");
    // Each status is tried for both methods. The Location header points at a real scripted route,
    // so a followed redirect would show up as a request there.
    for (int status : {301, 302, 303, 307, 308}) {
        for (const char* method : {"GET", "POST"}) {
            SCOPED_TRACE(std::to_string(status) + " " + method);
            HttpResponse redirect = HttpResponse::json(status, "{}");
            redirect.headers = {{"Location", (backend.apiUrl() + "/target").toUtf8()}};
            backend.on(method, "/moved", redirect);
            // Clearing first makes the count of exactly one request cover only this exchange.
            backend.clearRequests();
            Api::Request req = QByteArray(method) == "GET" ? Api::get("/moved") : Api::post("/moved", Json::object());
            req.decode = Api::Decode::AfterSuccess;
            const Api::Result r = exchange(req);
            EXPECT_EQ(r.outcome, Api::Outcome::Failure);
            EXPECT_EQ(r.status, status);
            // The short pause gives a followed redirect time to arrive before the counts are
            // checked.
            QTest::qWait(20); // a followed redirect would arrive now
            EXPECT_EQ(backend.count(method, "/target"), 0);
            EXPECT_EQ(backend.requests().size(), 1u);
        }
    }

    HttpResponse withCookie = HttpResponse::json(200, R"({"data":[]})");
    // Two Set-Cookie headers whose paths (/ and /api) both match the later requests, so any kept
    // cookie would be sent back.
    withCookie.headers = {{"Set-Cookie", "session=abc123; Path=/"}, {"Set-Cookie", "other=1; Path=/api"}};
    backend.on("GET", "/cookie", withCookie);
    ASSERT_TRUE(exchange(Api::get("/cookie")).succeeded());
    // Confirms the request path lies under /api, so both cookie paths would apply.
    ASSERT_EQ(backend.last().target, "/api/cookie");
    exchange(Api::get("/cookie"));
    // A POST as well, to /moved, which still answers with the last scripted redirect.
    exchange(Api::post("/moved", Json::object()));
    for (const HttpRequest& r : backend.requests())
        EXPECT_FALSE(r.hasHeader("Cookie")) << r.target.constData();
}

// A connection closed before the answer is an error, and a write is never sent a second time
// (the toolkit's client would resend it on a fresh connection).
TEST_F(ApiTest, WriteIsNotSentAgainWhenTheConnectionCloses) {
    HttpResponse dropped;
    // drop closes the connection before any answer is written.
    dropped.drop = true;
    struct Write {
        Api::Request request;
        const char* method;
    } writes[] = {
        {Api::post("/w", Json::parse(R"({"amount":1.0})")), "POST"},
        {Api::post("/w"), "POST"},
        {Api::put("/w", Json::object()), "PUT"},
        {Api::del("/w", Json::parse(R"({"reason":"x"})")), "DELETE"},
        {Api::del("/w"), "DELETE"},
    };
    // Bodied and bodyless POST, PUT and DELETE must each end in Error with exactly one request
    // seen after a 50 ms pause.
    for (auto& w : writes) {
        SCOPED_TRACE(w.method);
        backend.on(w.method, "/w", dropped);
        backend.clearRequests();
        const Api::Result r = exchange(w.request);
        EXPECT_EQ(r.outcome, Api::Outcome::Error);
        QTest::qWait(50); // a second attempt would arrive now
        EXPECT_EQ(backend.count(w.method, "/w"), 1);
    }
}

// An exchange cut off after its status line failed on its way, whatever that line said and however
// much of the body came: every decoding and every test takes the error path, and nothing is resent.
// A complete refusal stays a refusal that names its status.
TEST_F(ApiTest, ATransferCutOffAfterItsStatusLineIsAnError) {
    const QByteArray json = R"({"status":"success","message":"تم"})";
    // Going by the row names, at is how many body bytes are sent before the cut, and reset picks a
    // reset over a close.
    auto cut = [](int status, const QByteArray& body, int at, bool reset) {
        return cutOff(HttpResponse::json(status, body), at, reset);
    };
    struct Reply {
        const char* name;
        HttpResponse response;
    } replies[] = {
        // What arrived reads as a whole reply; only the announced length tells it is not one.
        {"200, short body then closed", cut(200, json + QByteArray(64, ' '), int(json.size()), false)},
        {"200, short body then reset", cut(200, json + QByteArray(64, ' '), int(json.size()), true)},
        {"200, reset after the head", cut(200, json, 0, true)},
        {"200, closed after the head", cut(200, json, 0, false)},
        {"500 page, short then reset", cut(500, "<html><body>Internal Server Error</body></html>", 10, true)},
        {"404, short then closed", cut(404, R"({"message":"غير موجود"})", 5, false)},
    };
    const std::pair<Api::Decode, Api::Test> ways[] = {
        {Api::Decode::AfterSuccess, Api::Test::Status200}, {Api::Decode::First, Api::Test::StatusSuccess},
        {Api::Decode::First, Api::Test::Status200},        {Api::Decode::None, Api::Test::None},
        {Api::Decode::None, Api::Test::Status200},         {Api::Decode::First, Api::Test::None},
    };
    // Two methods times six replies times six ways makes 72 exchanges. Each must be Error with a
    // ClientException text and be sent only once.
    for (const char* method : {"GET", "POST"}) {
        for (const Reply& reply : replies) {
            for (const auto& [decode, test] : ways) {
                SCOPED_TRACE(std::string(method) + ", " + reply.name + ", decode " + std::to_string(int(decode)) +
                             ", test " + std::to_string(int(test)));
                backend.on(method, "/cut", reply.response);
                backend.clearRequests();
                Api::Request req = QByteArray(method) == "GET" ? Api::get("/cut") : Api::post("/cut");
                req.decode = decode;
                req.test = test;
                const Api::Result r = exchange(req);
                EXPECT_EQ(r.outcome, Api::Outcome::Error);
                EXPECT_TRUE(r.error.startsWith("ClientException: ")) << r.error.toStdString();
                EXPECT_EQ(backend.count(method, "/cut"), 1);
            }
        }
    }

    // Whole answers: a refusal is a failure that says its status, a success is one.
    struct Whole {
        int status;
        Api::Test test;
        QByteArray body;
        Api::Outcome outcome;
        QString error;
    } wholes[] = {
        {404, Api::Test::Status200, R"({"message":"غير موجود"})", Api::Outcome::Failure, "HTTP status 404"},
        {401, Api::Test::Status200, "{}", Api::Outcome::Failure, "HTTP status 401"},
        {500, Api::Test::Status200, "{}", Api::Outcome::Failure, "HTTP status 500"},
        {422, Api::Test::None, "{}", Api::Outcome::Failure, "HTTP status 422"},
        {200, Api::Test::StatusSuccess, R"({"status":"ok"})", Api::Outcome::Failure,
         R"(HTTP status 200 without "status": "success")"},
        {200, Api::Test::None, "", Api::Outcome::Success, ""},
    };
    for (const Whole& w : wholes) {
        SCOPED_TRACE(w.status);
        backend.onJson("POST", "/whole", w.status, w.body);
        Api::Request req = Api::post("/whole");
        // An empty body would fail First decoding as Error, so decoding is switched off for it to
        // reach Success.
        req.decode = w.body.isEmpty() ? Api::Decode::None : Api::Decode::First;
        req.test = w.test;
        const Api::Result r = exchange(req);
        EXPECT_EQ(r.outcome, w.outcome);
        EXPECT_EQ(r.status, w.status);
        EXPECT_EQ(r.error, w.error);
    }
}

namespace {

// The list readers, read from a reply kept (copied) and from one given up (moved): the same lists,
// the same refusals of a wrong shape.
TEST(ApiLists, CopiedOrMovedTheListsAndTheirRefusalsAgree) {
    // A nullptr list means the reader must throw, both for the kept reply and for a temporary
    // copy.
    struct Case {
        const char* reply;
        const char* list; // nullptr: refused as a wrong shape
    };
    // listOrPageItems accepts data as a list or as a page holding a data list. A missing or null
    // data, or a page without one, reads as empty. A string, a number, or a page whose data is an
    // object is refused.
    const Case pageOrList[] = {
        {R"({"data":[{"id":1},{"id":2}]})", R"([{"id":1},{"id":2}])"},
        {R"({"data":{"current_page":1,"data":[{"id":3}]}})", R"([{"id":3}])"},
        {R"({"data":{"current_page":1}})", "[]"},
        {R"({"status":"success"})", "[]"},
        {R"({"data":null})", "[]"},
        {R"({"data":"x"})", nullptr},
        {R"({"data":{"data":{"id":1}}})", nullptr},
        {R"({"data":7})", nullptr},
    };
    for (const Case& c : pageOrList) {
        const Json reply = Json::parse(c.reply);
        if (!c.list) {
            EXPECT_ANY_THROW(Api::listOrPageItems(reply)) << c.reply;
            // Json(reply) passes a temporary, exercising the moved-reply path on the same input.
            EXPECT_ANY_THROW(Api::listOrPageItems(Json(reply))) << c.reply;
            continue;
        }
        EXPECT_EQ(Api::listOrPageItems(reply), Json::parse(c.list)) << c.reply;
        EXPECT_EQ(Api::listOrPageItems(Json(reply)), Json::parse(c.list)) << c.reply;
    }
    // listAt reads as empty when the key is missing or null, or when the reply is not an object.
    // An object under the key is refused.
    const Case lists[] = {
        {R"({"stays":[1,2]})", "[1,2]"},   {R"({})", "[]"},  {R"({"stays":null})", "[]"},
        {R"({"stays":{"a":1}})", nullptr}, {R"([1])", "[]"},
    };
    for (const Case& c : lists) {
        const Json reply = Json::parse(c.reply);
        if (!c.list) {
            EXPECT_ANY_THROW(Api::listAt(reply, "stays")) << c.reply;
            EXPECT_ANY_THROW(Api::listAt(Json(reply), "stays")) << c.reply;
            continue;
        }
        EXPECT_EQ(Api::listAt(reply, "stays"), Json::parse(c.list)) << c.reply;
        EXPECT_EQ(Api::listAt(Json(reply), "stays"), Json::parse(c.list)) << c.reply;
    }
}

} // namespace

// The workstation loads the network and keyring services from data/platform.so (.dll) at the first
// request; without the file a request fails with the reason instead of the program failing.
class PlatformServicesTest : public ApiTest {
protected:
    // Restores the executable directory and the linked-in services entry before the base cleanup,
    // so later tests do not depend on a module file.
    void TearDown() override {
        platform::setExecutableDirForTests(QString());
        platform::setServicesEntry(&tarvelo_platform_services);
        ApiTest::TearDown();
    }
};

TEST_F(PlatformServicesTest, TheModuleFileIsLoadedAtTheFirstRequest) {
    const QString bin = qEnvironmentVariable("TARVELO_BIN_DIR");
    // The build must say where the binaries are (TARVELO_BIN_DIR) and place the module under data/
    // with the platform suffix.
    ASSERT_TRUE(QFile::exists(bin + QStringLiteral("/data/platform" TARVELO_MODULE_SUFFIX))) << bin.toStdString();
    platform::setExecutableDirForTests(bin);
    // With no entry set, the first request must load the module from the file.
    platform::setServicesEntry(nullptr);
    backend.onJson("GET", "/staff/rooms", 200, R"({"message":"from the module"})");
    const Api::Result r = exchange(Api::get("/staff/rooms"));
    EXPECT_EQ(r.outcome, Api::Outcome::Success) << r.error.toStdString();
    EXPECT_EQ(r.messageOr("x"), QStringLiteral("from the module"));
    ASSERT_NE(platform::services(), nullptr);
    // Checks that the services in use came from the loaded file, not from the linked-in entry.
    EXPECT_NE(platform::services(), tarvelo_platform_services()) << "the linked-in services answered";
}

TEST_F(PlatformServicesTest, WithoutTheModuleRequestsAndTheKeyringFailWithTheReason) {
    QTemporaryDir empty;
    // An empty directory holds no module, so loading must fail.
    platform::setExecutableDirForTests(empty.path());
    platform::setServicesEntry(nullptr);
    backend.onJson("GET", "/staff/rooms", 200, R"({"data":[]})");
    const Api::Result r = exchange(Api::get("/staff/rooms"));
    EXPECT_EQ(r.outcome, Api::Outcome::Error);
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("ClientException: the network services could not be loaded")))
        << r.error.toStdString();
    // Nothing reached the backend: the failure happens before any send.
    EXPECT_TRUE(backend.requests().empty());

    // The outer optional shows whether the callback ran; the inner one holds what it read.
    std::optional<std::optional<QString>> read;
    std::optional<bool> wrote;
    platform::protectedStore().read(QStringLiteral("k"), [&](const std::optional<QString>& s) { read = s; });
    platform::protectedStore().write(QStringLiteral("k"), QStringLiteral("v"), [&](bool ok) { wrote = ok; });
    // The keyring answers later, from the event loop, never inside the read call itself.
    EXPECT_FALSE(read.has_value()) << "answered inside the call";
    ASSERT_TRUE(QTest::qWaitFor([&] { return read.has_value() && wrote.has_value(); }, 2000));
    // Without the module, a read gives no value and a write reports false.
    EXPECT_FALSE(read->has_value());
    EXPECT_FALSE(*wrote);
}
