#pragma once

#include "Json.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QNetworkAccessManager;

// The back-end conventions, written once: every screen builds its request where it sends it and
// hands it here.
namespace Api {

// How a reply is decoded: only after a successful status, before the status is tested, or never.
enum class Decode { AfterSuccess, First, None };
// What counts as success: status 200; status 200 and "status" == "success"; no test at all.
enum class Test { Status200, StatusSuccess, None };

enum class Outcome {
    Success, // the success test passed
    Failure, // an HTTP reply that failed the test ("reply" is decoded when the request decodes first)
    Error,   // no connection, time-out, unreadable or undecodable body, bad URL, or a handler that threw
};

struct Request {
    QByteArray method = "GET";
    QString path;             // begins with "/", joined to AppState::apiUrl as text
    std::optional<Json> body; // sent compact with Content-Type when present
    Decode decode = Decode::AfterSuccess;
    Test test = Test::Status200;
    bool withAuth = true; // false only for the login
    int timeoutMs = -1;   // -1: the default time-out
};

struct Result {
    Outcome outcome = Outcome::Error;
    int status = 0;
    Json reply; // the decoded reply object where the request decoded it
    QString error;

    bool succeeded() const { return outcome == Outcome::Success; }
    // The reply's "message" when it is a text, the fallback when it is missing or none.
    // Throws when it is present but not a text: the handler then runs again with Outcome::Error.
    QString message(const QString& fallback) const;
};

using Callback = std::function<void(const Result&)>;

// Sends the request. The callback runs on the UI loop, never before send returns, and only while
// context still exists (a reply after its screen has closed is dropped). When the callback throws
// while handling a success or a failure, it is called once more with Outcome::Error, as a
// try/catch around the whole exchange would; anything thrown then goes to the global guard.
void send(QObject* context, Request request, Callback onDone);

Request get(const QString& path);
Request post(const QString& path, std::optional<Json> body = std::nullopt);
Request put(const QString& path, std::optional<Json> body = std::nullopt);
Request del(const QString& path, std::optional<Json> body = std::nullopt);

// Free text typed by the user, trimmed and percent-encoded as a URL component
// (all but A-Z a-z 0-9 - _ . ! ~ * ' ( ) become %XX).
QString encodeQueryText(const QString& text);
// A record identifier in a path: its text form, encoded as a single path segment.
QString pathId(const Json& id);

// The list under key: missing or none → empty list; anything but a list throws (a wrong shape).
Json listAt(const Json& object, const char* key);
// The first page's items of a PageData under the reply's "data".
Json pageItems(const Json& reply);
// The reply's "data" as a list or as a PageData's items (the guest registry takes either).
Json listOrPageItems(const Json& reply);

// Decodes reply bytes by their content type: UTF-8 for application/json without a charset, the
// named charset when there is one, Latin-1 otherwise. std::nullopt when the bytes are invalid.
std::optional<QString> decodeBody(const QByteArray& body, const QByteArray& contentType);

// Test seams.
void setNetworkAccessManager(QNetworkAccessManager* manager); // nullptr: the built-in one
void setDefaultTimeoutMs(int ms);
int defaultTimeoutMs();

} // namespace Api

// Numbers the loads of one screen so that only the newest reply is applied.
class LoadSequence {
public:
    int next() { return ++m_latest; }
    bool isLatest(int ticket) const { return ticket == m_latest; }

private:
    int m_latest = 0;
};
