#include "HttpClientQt.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

namespace {

// No cookies are kept: the jar refuses everything.
class NoCookieJar : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

// An upload body that can be read once and never rewound.
class OneShotBody : public QIODevice {
public:
    explicit OneShotBody(QByteArray data) : m_data(std::move(data)) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_data.size() - m_read + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* out, qint64 max) override {
        const qint64 n = std::min<qint64>(max, m_data.size() - m_read);
        if (n <= 0)
            return m_read >= m_data.size() ? -1 : 0;
        std::memcpy(out, m_data.constData() + m_read, size_t(n));
        m_read += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_read = 0;
};

// The error Qt sets on a reply for its status: a refusal the back-end sent, not a failed exchange.
QNetworkReply::NetworkError errorOfStatus(int status) {
    switch (status) {
    case 307:
    case 308:
        // Qt readies a redirect that keeps the method by rewinding the body, which a write's cannot
        // do; the redirect is a refusal all the same (never followed).
        return QNetworkReply::ContentReSendError;
    case 400:
    case 418:
        return QNetworkReply::ProtocolInvalidOperationError;
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        if (status > 500)
            return QNetworkReply::UnknownServerError;
        if (status >= 400)
            return QNetworkReply::UnknownContentError;
        return QNetworkReply::NoError;
    }
}

// Whether the exchange failed on its way (a connection closed or reset before the whole body, a
// protocol or content error), whatever status line came first.
bool failedInTransport(QNetworkReply* reply, int status) {
    const QNetworkReply::NetworkError error = reply->error();
    return error != QNetworkReply::NoError && error != errorOfStatus(status);
}

} // namespace

// The client's side on its network thread: the manager, its replies and their bodies live there,
// so that reading a body of tens of megabytes never holds the UI thread up.
class HttpClientQt::Network : public QObject {
public:
    void exchange(const HttpRequest& request, std::function<void(HttpAnswer&&)> done);

private:
    QNetworkAccessManager* manager();

    QNetworkAccessManager* m_manager = nullptr;
};

QNetworkAccessManager* HttpClientQt::Network::manager() {
    if (!m_manager) {
        m_manager = new QNetworkAccessManager(this);
        m_manager->setCookieJar(new NoCookieJar(m_manager));
        m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return m_manager;
}

void HttpClientQt::Network::exchange(const HttpRequest& request, std::function<void(HttpAnswer&&)> done) {
    QNetworkRequest nr(request.url);
    nr.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    nr.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    nr.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    nr.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    nr.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    nr.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    for (const auto& [name, value] : request.headers)
        nr.setRawHeader(name, value);

    QNetworkReply* reply = nullptr;
    if (request.method != "GET") {
        // Qt's client sends a request again when the connection closes before the answer; a write
        // must never reach the server twice, so its body is one the client cannot rewind, and the
        // second attempt becomes an error instead.
        nr.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        nr.setHeader(QNetworkRequest::ContentLengthHeader, request.body.size());
        auto* body = new OneShotBody(request.body);
        reply = manager()->sendCustomRequest(nr, request.method, body);
        body->setParent(reply);
    } else {
        reply = manager()->sendCustomRequest(nr, request.method);
    }

    auto timedOut = std::make_shared<bool>(false);
    if (request.timeoutMs > 0) {
        auto* timer = new QTimer(reply);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, reply, [timedOut, reply] {
            *timedOut = true;
            reply->abort();
        });
        timer->start(request.timeoutMs);
    }

    QObject::connect(reply, &QNetworkReply::finished, reply, [timedOut, reply, done = std::move(done)]() mutable {
        reply->deleteLater();
        HttpAnswer answer;
        answer.timedOut = *timedOut;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // A status line followed by a cut-off body is no answer: the body may be any part of it.
        if (!answer.timedOut && status.isValid() && !failedInTransport(reply, status.toInt())) {
            answer.status = status.toInt();
            answer.body = reply->readAll();
            answer.contentType = reply->rawHeader("Content-Type");
        } else {
            answer.error = reply->errorString();
        }
        done(std::move(answer));
    });
}

namespace {

// Every client still running when the application ends stops its thread first.
std::vector<HttpClientQt*>& runningClients() {
    static std::vector<HttpClientQt*> clients;
    return clients;
}

void stopRunningClients() {
    for (HttpClientQt* client : std::vector<HttpClientQt*>(runningClients()))
        client->stop();
}

} // namespace

HttpClientQt::~HttpClientQt() {
    stop();
}

void HttpClientQt::start() {
    if (m_thread)
        return;
    // Answers come back to an object of the UI thread; with the application it goes, and so do
    // answers still on their way.
    m_home = new QObject(QCoreApplication::instance());
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("tarvelo-network"));
    m_network = new Network;
    m_network->moveToThread(m_thread);
    m_thread->start();
    if (runningClients().empty())
        qAddPostRoutine(stopRunningClients);
    runningClients().push_back(this);
}

void HttpClientQt::stop() {
    if (!m_thread)
        return;
    auto& clients = runningClients();
    clients.erase(std::remove(clients.begin(), clients.end(), this), clients.end());
    // The manager and its replies end on their own thread (an exchange still running is dropped).
    Network* network = std::exchange(m_network, nullptr);
    QMetaObject::invokeMethod(
        network, [network] { delete network; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete std::exchange(m_thread, nullptr);
    delete m_home.data();
    m_waiting.clear();
}

void HttpClientQt::send(const HttpRequest& request, Done done) {
    start();
    const quint64 id = ++m_lastId;
    m_waiting.emplace(id, std::move(done));
    // What crosses to the network thread is plain data; the callback stays here. The home object
    // outlives the thread (stop ends the thread first).
    QObject* home = m_home.data();
    Network* network = m_network;
    QMetaObject::invokeMethod(
        network,
        [this, network, home, id, request] {
            network->exchange(request, [this, home, id](HttpAnswer&& answer) {
                QMetaObject::invokeMethod(
                    home, [this, id, answer = std::move(answer)] { finish(id, answer); }, Qt::QueuedConnection);
            });
        },
        Qt::QueuedConnection);
}

void HttpClientQt::finish(quint64 id, const HttpAnswer& answer) {
    const auto it = m_waiting.find(id);
    if (it == m_waiting.end())
        return;
    const Done done = std::move(it->second);
    m_waiting.erase(it);
    if (done)
        done(answer);
}

} // namespace platform
