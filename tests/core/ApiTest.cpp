#include "ScriptedBackend.h"
#include "core/Api.h"
#include "core/AppState.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

class ApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend.install();
        AppState::authToken = QStringLiteral("tok123");
    }
    void TearDown() override { AppState::resetForTests(); }

    // Sends and waits for the one callback.
    Api::Result exchange(Api::Request req, QObject* context = nullptr) {
        std::optional<Api::Result> got;
        QObject local;
        Api::send(context ? context : &local, std::move(req), [&](const Api::Result& r) { got = r; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 5000));
        return got.value_or(Api::Result{});
    }

    ScriptedBackend backend;
};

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
    EXPECT_EQ(backend.last().body, QByteArray(R"({"room_id":3,"total_price":150.0,"notes":"غرفة مطلة"})"));

    Api::Request login = Api::post("/auth/login", Json::parse(R"({"email":"a@b.c"})"));
    login.withAuth = false;
    backend.onJson("POST", "/auth/login", 200, R"({"status":"success"})");
    exchange(login);
    EXPECT_EQ(ourHeaders(backend.last()), (QList<QByteArray>{"Content-Type", "Accept"}));
}

TEST_F(ApiTest, BodylessPostAndDeleteWithBody) {
    backend.onJson("POST", "/staff/bookings/7/cancel", 200, "{}");
    Api::Request cancel = Api::post("/staff/bookings/7/cancel");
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

TEST_F(ApiTest, DecodingsTimesSuccessTests) {
    using D = Api::Decode;
    using T = Api::Test;
    using O = Api::Outcome;
    struct Reply {
        const char* name;
        int status;
        QByteArray type;
        QByteArray body;
    } replies[] = {
        {"200 success", 200, "application/json", R"({"status":"success","message":"تم"})"},
        {"201 success", 201, "application/json", R"({"status":"success"})"},
        {"204 empty", 204, "", ""},
        {"500 html", 500, "text/html", "<html>error</html>"},
        {"200 empty", 200, "application/json", ""},
        {"200 ok", 200, "application/json", R"({"status":"ok","message":"لا"})"},
    };
    struct Way {
        D decode;
        T test;
        O expected[6]; // per reply, in the order above
    } ways[] = {
        {D::AfterSuccess, T::Status200, {O::Success, O::Failure, O::Failure, O::Failure, O::Error, O::Success}},
        {D::AfterSuccess, T::StatusSuccess, {O::Success, O::Failure, O::Failure, O::Failure, O::Error, O::Failure}},
        {D::First, T::Status200, {O::Success, O::Failure, O::Error, O::Error, O::Error, O::Success}},
        {D::First, T::StatusSuccess, {O::Success, O::Failure, O::Error, O::Error, O::Error, O::Failure}},
        {D::None, T::Status200, {O::Success, O::Failure, O::Failure, O::Failure, O::Success, O::Success}},
        {D::None, T::None, {O::Success, O::Success, O::Success, O::Success, O::Success, O::Success}},
    };
    for (const auto& way : ways) {
        for (int i = 0; i < 6; ++i) {
            HttpResponse res;
            res.status = replies[i].status;
            res.contentType = replies[i].type;
            res.body = replies[i].body;
            backend.on("PUT", "/x", res);
            Api::Request req = Api::put("/x", Json::object());
            req.decode = way.decode;
            req.test = way.test;
            const Api::Result r = exchange(req);
            EXPECT_EQ(int(r.outcome), int(way.expected[i]))
                << replies[i].name << " decode " << int(way.decode) << " test " << int(way.test);
            if (way.decode == D::First && r.outcome == O::Failure && i == 5) {
                EXPECT_EQ(r.message("fallback"), QStringLiteral("لا")); // the failure shows the reply's message
            }
        }
    }
}

TEST_F(ApiTest, MessageThatIsNotTextTakesTheErrorPath) {
    backend.onJson("POST", "/staff/guests", 500, R"({"message":{"email":["taken"]}})");
    std::vector<Api::Outcome> seen;
    QObject ctx;
    Api::send(&ctx, Api::post("/staff/guests", Json::object()), [&](const Api::Result& r) {
        seen.push_back(r.outcome);
        if (r.outcome != Api::Outcome::Error)
            (void)r.message("فشل"); // throws: present but not a text
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 2; }, 5000));
    EXPECT_EQ(seen[0], Api::Outcome::Failure);
    EXPECT_EQ(seen[1], Api::Outcome::Error);
}

TEST_F(ApiTest, ReplyCharsetRules) {
    const QByteArray arabicUtf8 = QStringLiteral("{\"message\":\"تم الحفظ\"}").toUtf8();
    EXPECT_EQ(*Api::decodeBody(arabicUtf8, "application/json"), QStringLiteral("{\"message\":\"تم الحفظ\"}"));
    EXPECT_EQ(*Api::decodeBody(arabicUtf8, "text/html"), QString::fromLatin1(arabicUtf8));
    EXPECT_EQ(*Api::decodeBody(arabicUtf8, ""), QString::fromLatin1(arabicUtf8));
    EXPECT_EQ(*Api::decodeBody(arabicUtf8, "text/plain; charset=utf-8"), QStringLiteral("{\"message\":\"تم الحفظ\"}"));
    EXPECT_EQ(*Api::decodeBody("caf\xe9", "application/json; charset=ISO-8859-1"), QStringLiteral("café"));
    EXPECT_FALSE(Api::decodeBody("\xff\xfe{}", "application/json").has_value());
    EXPECT_FALSE(Api::decodeBody("{}", "application/json; charset=no-such-charset").has_value());

    // Through the wire: Arabic under application/json reads; invalid UTF-8 is an error, not a reply.
    backend.onJson("GET", "/a", 200, arabicUtf8);
    EXPECT_EQ(exchange(Api::get("/a")).message("x"), QStringLiteral("تم الحفظ"));
    backend.onJson("GET", "/b", 200, "{\"message\":\"\xff\"}");
    EXPECT_EQ(exchange(Api::get("/b")).outcome, Api::Outcome::Error);
}

TEST(ApiEncoding, FreeTextAndPathIds) {
    EXPECT_EQ(Api::encodeQueryText("  two words "), "two%20words");
    EXPECT_EQ(Api::encodeQueryText("أحمد"), "%D8%A3%D8%AD%D9%85%D8%AF");
    EXPECT_EQ(Api::encodeQueryText("-_.!~*'()"), "-_.!~*'()");
    EXPECT_EQ(Api::encodeQueryText("a&b=c/d?e#f+g%"), "a%26b%3Dc%2Fd%3Fe%23f%2Bg%25");
    EXPECT_EQ(Api::pathId(Json(42)), "42");
    EXPECT_EQ(Api::pathId(Json("1/../x")), "1%2F..%2Fx");
    EXPECT_EQ(Api::pathId(Json("7?a=b")), "7%3Fa%3Db");
}

TEST_F(ApiTest, LateReplyAfterCloseIsDropped) {
    HttpResponse slow = HttpResponse::json(200, R"({"data":[1]})");
    slow.delayMs = 150;
    backend.on("GET", "/slow", slow);
    bool called = false;
    auto* screen = new QObject;
    Api::send(screen, Api::get("/slow"), [&](const Api::Result&) { called = true; });
    ASSERT_TRUE(backend.waitForRequests(1));
    delete screen;
    QTest::qWait(400);
    EXPECT_FALSE(called);
}

TEST_F(ApiTest, NewerOfTwoOverlappingLoadsWins) {
    HttpResponse older = HttpResponse::json(200, R"({"data":"old"})");
    older.delayMs = 250;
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
    req.timeoutMs = 200;
    const Api::Result timedOut = exchange(req);
    EXPECT_EQ(timedOut.outcome, Api::Outcome::Error);
    EXPECT_TRUE(timedOut.error.contains("Timeout"));

    AppState::apiUrl = QStringLiteral("http://127.0.0.1:1/api"); // nothing listens there
    EXPECT_EQ(exchange(Api::get("/staff/rooms")).outcome, Api::Outcome::Error);

    const size_t before = backend.requests().size();
    for (const char* bad : {"", "/api", "hotel.example/api", "ftp://127.0.0.1/api"}) {
        AppState::apiUrl = QString::fromUtf8(bad);
        EXPECT_EQ(exchange(Api::get("/staff/rooms")).outcome, Api::Outcome::Error) << bad;
    }
    EXPECT_EQ(backend.requests().size(), before);
}

TEST_F(ApiTest, RedirectIsNotFollowedAndNoCookiesAreKept) {
    HttpResponse redirect;
    redirect.status = 302;
    redirect.contentType = "application/json";
    redirect.body = "{}";
    backend.on("GET", "/moved", redirect);
    EXPECT_EQ(exchange(Api::get("/moved")).outcome, Api::Outcome::Failure);
    EXPECT_EQ(backend.requests().size(), 1u);
    exchange(Api::get("/moved"));
    EXPECT_FALSE(backend.last().hasHeader("Cookie"));
}

