#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <utility>

namespace platform {

// One exchange as the request conventions build it: the client adds nothing of its own (no
// cookies, no cache, no redirects followed, HTTP/1.1 only).
struct HttpRequest {
    QByteArray method;
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers; // sent in this order
    // Sent with every method but GET (empty for a POST without a body). It can be read once only:
    // a write is never sent a second time when its connection closes before the answer.
    QByteArray body;
    int timeoutMs = 0; // 0: no limit
};

struct HttpAnswer {
    bool timedOut = false; // the limit passed first; the exchange was aborted
    // none: no whole HTTP answer (refused, closed or reset, also after the status line, aborted)
    std::optional<int> status;
    QString error; // the transport's reason when there is no status
    QByteArray body;
    QByteArray contentType;
};

// The HTTP client (a platform facility). send returns at once; done runs once, later, on the UI
// loop (never inside the call).
class HttpClient {
public:
    using Done = std::function<void(const HttpAnswer& answer)>;

    virtual ~HttpClient() = default;
    virtual void send(const HttpRequest& request, Done done) = 0;
};

// The client in use. When the platform services cannot be loaded, every exchange fails with the
// reason.
HttpClient& httpClient();

} // namespace platform
