#include "HttpServer.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Nothing the workstation sends comes near this; a larger announcement is refused, not buffered.
constexpr qsizetype kMaxBodyBytes = 16 * 1024 * 1024;
constexpr qsizetype kMaxHeaderBytes = 64 * 1024;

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

void HttpServer::onNewConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void HttpServer::onReadyRead(QTcpSocket* socket) {
    auto it = m_buffers.find(socket);
    if (it == m_buffers.end())
        return;
    QByteArray& buf = it.value();
    buf += socket->readAll();
    const int headerEnd = buf.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        if (buf.size() > kMaxHeaderBytes) {
            m_buffers.remove(socket);
            socket->abort();
        }
        return;
    }

    HttpRequest req;
    const QList<QByteArray> lines = buf.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    req.method = requestLine.value(0);
    req.target = requestLine.value(1);
    const int q = req.target.indexOf('?');
    req.path = q < 0 ? req.target : req.target.left(q);
    req.query = q < 0 ? QByteArray() : req.target.mid(q + 1);
    qsizetype contentLength = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        QByteArray name = line.left(colon);
        QByteArray value = line.mid(colon + 1).trimmed();
        if (name.compare("content-length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
        req.headers.emplace_back(std::move(name), std::move(value));
    }
    if (contentLength < 0 || contentLength > kMaxBodyBytes) {
        m_buffers.remove(socket);
        answer(socket, HttpResponse::json(413, R"({"status":"error","message":"الطلب أكبر من المسموح."})"));
        return;
    }
    if (buf.size() - (headerEnd + 4) < contentLength)
        return; // wait for the rest of the body
    req.body = buf.mid(headerEnd + 4, contentLength);
    buf.clear();
    m_buffers.remove(socket);

    HttpResponse res = m_handler(req);
    if (res.hang)
        return; // the socket stays open until the client gives up
    if (res.delayMs > 0) {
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
    out += "Content-Length: " + QByteArray::number(res.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += res.body;
    socket->write(out);
    socket->flush();
    socket->disconnectFromHost();
}
