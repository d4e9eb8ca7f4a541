#pragma once

#include "platform/HttpClient.h"

#include <QPointer>
#include <unordered_map>

class QObject;
class QThread;

namespace platform {

// The HTTP client over Qt's QNetworkAccessManager: no cookie jar, no cache, redirects not followed,
// HTTP/1.1, a body that cannot be rewound for every write, and the time limit as a single-shot
// timer that aborts the reply (Qt's own transfer time-out only measures inactivity). The exchanges
// run on a thread of their own, from the first send until the application ends; each answer, its
// body read whole there, comes back to the UI loop.
class HttpClientQt : public HttpClient {
public:
    ~HttpClientQt() override;
    void send(const HttpRequest& request, Done done) override;

    // Ends the network thread (the application's end does it); answers still on their way are
    // dropped.
    void stop();

private:
    class Network;

    void start();
    void finish(quint64 id, const HttpAnswer& answer);

    QThread* m_thread = nullptr;
    Network* m_network = nullptr; // lives on m_thread
    QPointer<QObject> m_home;     // on the UI thread: where answers come back
    quint64 m_lastId = 0;
    std::unordered_map<quint64, Done> m_waiting; // the callbacks, kept on the UI thread
};

} // namespace platform
