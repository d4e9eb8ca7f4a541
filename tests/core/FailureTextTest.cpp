// What a failed request tells the user: the reply's "message" where it is a text, else the screen's
// own text for the failure, else the Arabic text of the error's kind. The error's own words go to
// standard output, never to the user.

#include "CaptureStdout.h"
#include "ScriptedBackend.h"
#include "core/Api.h"
#include "core/AppState.h"
#include "ui/WriteAction.h"

#include <QObject>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

using Kind = Api::ErrorKind;

bool readsAsArabic(const QString& text) {
    static const QRegularExpression arabic(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    return text.contains(arabic) && !text.contains(latin);
}

class FailureTextTest : public ::testing::Test {
protected:
    void SetUp() override { backend.install(); }
    void TearDown() override { AppState::resetForTests(); }

    // Sends and keeps the last result the callback saw (a handler that throws sees a second one).
    Api::Result exchange(Api::Request req, std::function<void(const Api::Result&)> handle = {}) {
        std::optional<Api::Result> got;
        QObject context;
        Api::send(&context, std::move(req), [&](const Api::Result& r) {
            got = r;
            if (handle)
                handle(r);
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return got.has_value() && Api::inFlightCount() == 0; }, 5000));
        return got.value_or(Api::Result{});
    }

    ScriptedBackend backend;
};

HttpResponse reply(int status, const QByteArray& contentType, const QByteArray& body) {
    HttpResponse r;
    r.status = status;
    r.contentType = contentType;
    r.body = body;
    return r;
}

} // namespace

// Each kind of error has its own Arabic text, and none of them is the error's own words.
TEST(FailureText, EachKindHasItsOwnArabicText) {
    QSet<QString> texts;
    for (Kind kind : {Kind::NoConnection, Kind::Timeout, Kind::Server, Kind::Unreadable}) {
        const QString text = WriteAction::kindText(kind);
        EXPECT_TRUE(readsAsArabic(text)) << text.toStdString();
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), 4);
}

// Real exchanges, one per way a write can fail: the kind each takes, and the text the user reads with
// and without a text of the screen's own.
TEST_F(FailureTextTest, AFailureSaysTheRepliesMessageElseTheScreensTextElseItsKind) {
    const QString own = QStringLiteral("فشل حفظ الغرفة.");
    const QString refusedMessage = QStringLiteral("الغرفة محجوزة في هذه الفترة");
    struct Case {
        const char* name;
        std::function<Api::Request()> prepare; // scripts the back-end, gives the request
        Api::Outcome outcome;
        Kind kind;
        QString message; // the reply's own text, shown before anything else; empty: none
    };
    const Case cases[] = {
        {"a refusal with a message",
         [&] {
             backend.onJson("PUT", "/staff/rooms/4", 422, R"({"message":"الغرفة محجوزة في هذه الفترة"})");
             return Api::put("/staff/rooms/4", Json::object());
         },
         Api::Outcome::Failure, Kind::Server, refusedMessage},
        {"a refusal of a write that is not decoded still says its message",
         [&] {
             backend.onJson("PUT", "/staff/maintenance/2/status", 403, R"({"message":"الغرفة محجوزة في هذه الفترة"})");
             Api::Request r = Api::put("/staff/maintenance/2/status", Json::object());
             r.decode = Api::Decode::None;
             r.test = Api::Test::None;
             return r;
         },
         Api::Outcome::Failure, Kind::Server, refusedMessage},
        {"a refusal with an error page",
         [&] {
             backend.on("POST", "/staff/invoices/9/pay", reply(500, "text/html", "<h1>500 Internal Server Error</h1>"));
             Api::Request r = Api::post("/staff/invoices/9/pay");
             r.decode = Api::Decode::AfterSuccess;
             return r;
         },
         Api::Outcome::Failure,
         Kind::Server,
         {}},
        {"a refusal whose message is no text",
         [&] {
             backend.onJson("POST", "/staff/guests", 422, R"({"message":{"phone":["taken"]}})");
             return Api::post("/staff/guests", Json::object());
         },
         Api::Outcome::Failure,
         Kind::Server,
         {}},
        {"an empty answer where one is read",
         [&] {
             backend.on("POST", "/staff/bookings", reply(200, "application/json", ""));
             return Api::post("/staff/bookings", Json::object());
         },
         Api::Outcome::Error,
         Kind::Unreadable,
         {}},
        {"a success whose message cannot be shown",
         [&] {
             backend.onJson("POST", "/staff/cleaning/3/complete", 200, R"({"message":[1,2]})");
             return Api::post("/staff/cleaning/3/complete");
         },
         Api::Outcome::Error,
         Kind::Unreadable,
         {}},
        {"no answer in time",
         [&] {
             HttpResponse hang;
             hang.hang = true;
             backend.on("POST", "/staff/bookings/1/check-in", hang);
             Api::Request r = Api::post("/staff/bookings/1/check-in");
             r.timeoutMs = 200;
             return r;
         },
         Api::Outcome::Error,
         Kind::Timeout,
         {}},
        {"nothing listens",
         [&] {
             AppState::apiUrl = QStringLiteral("http://127.0.0.1:1/api");
             return Api::post("/staff/bookings/1/cancel");
         },
         Api::Outcome::Error,
         Kind::NoConnection,
         {}},
        {"a base address that cannot be used",
         [&] {
             AppState::apiUrl = QStringLiteral("hotel.example/api");
             return Api::post("/staff/bookings/1/cancel");
         },
         Api::Outcome::Error,
         Kind::NoConnection,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppState::resetForTests();
        backend.install();
        CaptureStdout out;
        // A handler that reads the message as the screens do (it throws on one that is no text).
        const Api::Result r = exchange(c.prepare(), [](const Api::Result& result) {
            if (result.outcome == Api::Outcome::Success)
                (void)result.message(QStringLiteral("تم"));
        });
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.kind, c.kind);
        ASSERT_FALSE(r.error.isEmpty()) << "the error's own words are kept for the log";

        const QString withOwn = WriteAction::failureText(r, own);
        const QString withoutOwn = WriteAction::failureText(r);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(withOwn, c.message);
            EXPECT_EQ(withoutOwn, c.message);
            continue;
        }
        EXPECT_EQ(withOwn, own);
        EXPECT_EQ(withoutOwn, WriteAction::kindText(c.kind));
        EXPECT_FALSE(withoutOwn.contains(r.error));
        EXPECT_TRUE(out.text().contains(r.error.toUtf8())) << "the error's words go to standard output";
    }
}
