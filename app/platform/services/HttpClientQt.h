#pragma once

#include "platform/HttpClient.h"

class QNetworkAccessManager;

namespace platform {

// The HTTP client over Qt's QNetworkAccessManager: no cookie jar, no cache, redirects not followed,
// HTTP/1.1, a body that cannot be rewound for every write, and the time limit as a single-shot
// timer that aborts the reply (Qt's own transfer time-out only measures inactivity).
class HttpClientQt : public HttpClient {
public:
    void send(const HttpRequest& request, Done done) override;

private:
    QNetworkAccessManager* manager();

    QNetworkAccessManager* m_manager = nullptr;
};

} // namespace platform
