/*
 * Runs a one-request-per-connection HTTP server on the Qt event loop. Each accepted socket gets an
 * entry in m_buffers that collects its bytes until HttpRequestParser reports a verdict. The entry
 * is then removed, the handler runs once for a complete request, and the answer goes out with
 * Connection: close. A missing entry means the request has already been read, so any later bytes
 * are discarded. Each socket owns a timer named "idle" that drops stalled connections. It restarts
 * on every read and after writing, and stops while a reply is held back. The response fields drop,
 * hang, delayMs and cutBodyAt let a handler act as a failing server.
 */
#include "HttpServer.h"

#include "HttpRequestParser.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace {

// Any status not listed is still written, with the phrase "Status".
const char* reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 422: return "Unprocessable Entity";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

} // namespace

// Returns an empty array both when the header is missing and when its value is empty; hasHeader
// tells the two cases apart.
QByteArray HttpRequest::header(const QByteArray& name) const {
    for (const auto& [k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

bool HttpRequest::hasHeader(const QByteArray& name) const {
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QList<QByteArray> HttpRequest::headerNames() const {
    QList<QByteArray> names;
    for (const auto& h : headers)
        names << h.first;
    return names;
}

// The first pair whose decoded key matches wins, so "a=1&a=2" gives "1". A key with no '=' gives
// an empty value. '+' becomes a space before percent-decoding, so "%2B" still decodes to '+'.
QString HttpRequest::queryValue(const QString& key) const {
    for (const QByteArray& pair : query.split('&')) {
        const int eq = pair.indexOf('=');
        const QByteArray k = eq < 0 ? pair : pair.left(eq);
        if (QUrl::fromPercentEncoding(k) == key)
            return QUrl::fromPercentEncoding(eq < 0 ? QByteArray() : QByteArray(pair.mid(eq + 1)).replace('+', ' '));
    }
    return {};
}

HttpResponse HttpResponse::json(int status, const QByteArray& body) {
    HttpResponse r;
    r.status = status;
    r.body = body;
    return r;
}

HttpServer::HttpServer(Handler handler, QObject* parent) : QObject(parent), m_handler(std::move(handler)) {
    connect(&m_server, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
}

HttpServer::~HttpServer() {
    m_server.close();
}

bool HttpServer::listen(quint16 port, const QHostAddress& address) {
    return m_server.listen(address, port);
}

quint16 HttpServer::port() const {
    return m_server.serverPort();
}

QString HttpServer::errorString() const {
    return m_server.errorString();
}

QString HttpServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void HttpServer::setIdleTimeoutMs(int ms) {
    m_idleTimeoutMs = ms;
}

void HttpServer::onNewConnection() {
    // Drains every pending connection. Parenting each socket to the server means the server
    // deletes any sockets still open when it goes away.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        m_buffers.insert(socket, {});
        // A connection that sends nothing (or never reads its answer) is closed after a while.
        auto* idle = new QTimer(socket);
        idle->setObjectName(QStringLiteral("idle"));
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, this, [this, socket] { drop(socket); });
        // With a timeout of 0 or less, the timer exists but never starts.
        if (m_idleTimeoutMs > 0)
            idle->start(m_idleTimeoutMs);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void HttpServer::restartIdle(QTcpSocket* socket, bool running) {
    // restartIdle reads m_idleTimeoutMs each time it runs, so a new timeout also applies to
    // connections that are already open.
    if (auto* idle = socket->findChild<QTimer*>(QStringLiteral("idle"), Qt::FindDirectChildrenOnly)) {
        if (running && m_idleTimeoutMs > 0)
            idle->start(m_idleTimeoutMs);
        else
            idle->stop();
    }
}

void HttpServer::drop(QTcpSocket* socket) {
    m_buffers.remove(socket);
    // abort closes the socket at once and discards any unsent data. The buffer entry is removed
    // first, so no later read can parse for this socket.
    socket->abort();
    socket->deleteLater();
}

void HttpServer::onReadyRead(QTcpSocket* socket) {
    auto it = m_buffers.find(socket);
    if (it == m_buffers.end()) {
        socket->readAll(); // one request per connection: anything after it is not read
        return;
    }
    QByteArray& buf = it.value();
    buf += socket->readAll();
    // Every chunk that arrives resets the idle timer, so only a client that goes silent is
    // dropped, not a slow one.
    restartIdle(socket, true);

    using HttpRequestParser::State;
    HttpRequestParser::Result parsed = HttpRequestParser::parse(buf);
    switch (parsed.state) {
    case State::Incomplete:
        return;
    case State::HeaderTooLarge:
        drop(socket);
        return;
    case State::BadRequest:
        // The entry is removed before answering, so any bytes that follow the refused request are
        // discarded rather than parsed.
        m_buffers.remove(socket);
        answer(socket, HttpResponse::json(400, R"({"status":"error","message":"طلب غير صالح."})"));
        return;
    case State::BodyTooLarge:
        m_buffers.remove(socket);
        answer(socket, HttpResponse::json(413, R"({"status":"error","message":"الطلب أكبر من المسموح."})"));
        return;
    case State::Complete:
        break;
    }
    m_buffers.remove(socket);

    HttpResponse res = m_handler(parsed.request);
    if (res.drop) {
        drop(socket);
        return;
    }
    if (res.hang) {
        restartIdle(socket, false); // the socket stays open until the client gives up
        return;
    }
    if (res.delayMs > 0) {
        restartIdle(socket, false);
        // The socket can be deleted while the delay runs, for example by the peer disconnecting.
        // The QPointer becomes null in that case, and the delayed answer is skipped. The lambda
        // holds its own copy of res.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(res.delayMs, this, [this, guard, res] {
            if (guard)
                answer(guard, res);
        });
        return;
    }
    answer(socket, res);
}

void HttpServer::answer(QTcpSocket* socket, const HttpResponse& res) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(res.status) + ' ' + reasonPhrase(res.status) + "\r\n";
    if (!res.contentType.isEmpty())
        out += "Content-Type: " + res.contentType + "\r\n";
    for (const auto& [name, value] : res.headers)
        out += name + ": " + value + "\r\n";
    // Content-Length always states the full body size, even when cutBodyAt sends fewer bytes, so
    // the client sees a transfer that ends too early.
    out += "Content-Length: " + QByteArray::number(res.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += res.cutBodyAt >= 0 ? res.body.left(res.cutBodyAt) : res.body;
    socket->write(out);
    socket->flush();
    // SO_LINGER set to {on, 0 s} followed by abort ends the connection with a reset right after
    // the partial body.
    if (res.cutBodyAt >= 0 && res.resetAtCut) {
        // A zero linger time makes the close a reset (RST) rather than an orderly end.
        const linger reset{1, 0};
#ifdef _WIN32
        ::setsockopt(SOCKET(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&reset),
                     sizeof reset);
#else
        ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
#endif
        drop(socket);
        return;
    }
    // Restarting the timer drops a client that never reads its answer. disconnectFromHost closes
    // only once the pending bytes have been written.
    restartIdle(socket, true);
    socket->disconnectFromHost();
}
