#pragma once

#include "Json.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// The back-end conventions, written once: every screen builds its request where it sends it and
// hands it here.
namespace Api {

// How a reply is decoded: only after a successful status, before the status is tested, or never.
enum class Decode { AfterSuccess, First, None };
// What counts as success: status 200; status 200 and "status" == "success"; no test (a write then
// fails only on a status of 400 or more, a read never fails on its status).
enum class Test { Status200, StatusSuccess, None };

enum class Outcome {
    Success, // the success test passed
    Failure, // an HTTP reply that failed the test ("reply" is decoded when the request decodes first)
    Error,   // no connection, time-out, unreadable or undecodable body, bad URL, or a handler that threw
};

// What kind of error a request met, for the user's text of it (the error's own text is for the log).
enum class ErrorKind {
    None,         // it succeeded
    NoConnection, // no answer: no connection, a transfer cut off, a base URL that cannot be used
    Timeout,      // no answer within the time-out
    Server,       // the back-end answered and refused or failed (a failed status or success test)
    Unreadable,   // an answer that does not read (not JSON, invalid bytes, a value of the wrong shape)
};

struct Request {
    QByteArray method = "GET";
    QString path;             // begins with "/", joined to AppState::apiUrl as text
    std::optional<Json> body; // sent compact with Content-Type when present
    Decode decode = Decode::AfterSuccess;
    Test test = Test::Status200;
    bool withAuth = true; // false only for the login
    int timeoutMs = -1;   // -1: the default time-out
    // Turns the decoded reply of a successful exchange into what the screen keeps, before the
    // callback and off the UI thread when the reply is large: plain data in, plain data out (see
    // OffThread.h; it reads no widget and no AppState). What it returns reaches the callback as
    // Result::prepared; what it throws makes the exchange an error, as a callback that throws does.
    std::function<std::shared_ptr<void>(Json&& reply)> prepare;
};

struct Result {
    Outcome outcome = Outcome::Error;
    int status = 0;
    Json reply;                     // the decoded reply object where the request decoded it
    QString error;                  // what went wrong: the error's text, or the refused status ("HTTP status 422")
    std::shared_ptr<void> prepared; // what the request's prepare made of the reply (it has the reply then)
    ErrorKind kind = ErrorKind::None;

    bool succeeded() const { return outcome == Outcome::Success; }
    // The reply's "message" when it is a text, the fallback when it is missing or none.
    // Throws when it is present but not a text: the handler then runs again with Outcome::Error.
    QString message(const QString& fallback) const;
    // The reply's "message" when it is a text, else the fallback; never throws (a success stays a
    // success whatever the shape of its message).
    QString messageOr(const QString& fallback) const;
};

// The result is the callback's own: it may move the reply out (a large list is not copied).
using Callback = std::function<void(Result&)>;

// Sends the request. The callback runs on the UI loop, never before send returns, and only while
// context still exists (a reply after its screen has closed is dropped). When the callback throws
// while handling a success or a failure, it is called once more with Outcome::Error, as a
// try/catch around the whole exchange would; anything thrown then goes to the global guard.
// A large reply is decoded (and prepared) off the UI thread; the callbacks still run in the order
// in which the replies arrived, and what is left of a large reply is freed off the UI thread too.
void send(QObject* context, Request request, Callback onDone);

Request get(const QString& path);
Request post(const QString& path, std::optional<Json> body = std::nullopt);
Request put(const QString& path, std::optional<Json> body = std::nullopt);
Request del(const QString& path, std::optional<Json> body = std::nullopt);

// Free text typed by the user, trimmed and percent-encoded as a URL component
// (all but A-Z a-z 0-9 - _ . ! ~ * ' ( ) become %XX).
QString encodeQueryText(const QString& text);
// The same encoding of a text exactly as given, blanks around it included.
QString percentEncode(const QString& text);
// A record identifier in a path: its text form, encoded as a single path segment.
QString pathId(const Json& id);

// The list under key: missing or none → empty list; anything but a list throws (a wrong shape).
Json listAt(const Json& object, const char* key);
// The first page's items of a PageData under the reply's "data".
Json pageItems(const Json& reply);
// The reply's "data" as a list or as a PageData's items (the guest registry takes either).
Json listOrPageItems(const Json& reply);
// The same, moved out of a reply that is not needed any more.
Json listAt(Json&& object, const char* key);
Json pageItems(Json&& reply);
Json listOrPageItems(Json&& reply);
// The page's items of a reply whose "data" is a page; none for a reply without one (a list screen
// then keeps what it shows).
std::optional<Json> pageItemsIfPage(Json&& reply);

// Decodes reply bytes by their content type: UTF-8 for application/json without a charset, the
// named charset when there is one, Latin-1 otherwise. std::nullopt when the bytes are invalid.
std::optional<QString> decodeBody(const QByteArray& body, const QByteArray& contentType);
// The reply read as one JSON object (decodeBody, then the JSON text); std::nullopt with the reason in
// error when it is not one.
std::optional<Json> decodeReply(const QByteArray& body, const QByteArray& contentType, QString* error = nullptr);

// Test seams.
// Replies of at least this many bytes are decoded off the UI thread (64 KiB unless set; 0: all).
void setOffThreadBytes(qsizetype bytes);
qsizetype offThreadBytes();
// UTF-8 replies of at least this many bytes have their longest list read on several threads at once
// (1 MiB unless set; 0: all).
void setSplitReadingBytes(qsizetype bytes);
void setDefaultTimeoutMs(int ms);
int defaultTimeoutMs();
// Requests sent whose callback has not run yet (or been dropped).
int inFlightCount();
// Sees every exchange's request and its outcome, before the callback; empty: none.
void setObserverForTests(std::function<void(const Request&, const Result&)> observer);

} // namespace Api

// Numbers the loads of one screen so that only the newest reply is applied.
class LoadSequence {
public:
    int next() { return ++*m_latest; }
    bool isLatest(int ticket) const { return ticket == m_latest->load(); }
    // The same question for a worker that prepares a reply off the UI thread (it may outlive the
    // sequence).
    std::function<bool()> latestCheck(int ticket) const {
        return [latest = m_latest, ticket] { return latest->load() == ticket; };
    }

private:
    std::shared_ptr<std::atomic<int>> m_latest = std::make_shared<std::atomic<int>>(0);
};
