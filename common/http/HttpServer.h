#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QTcpSocket;

// One request exactly as it arrived: the header lines keep their order and spelling.
struct HttpRequest {
    QByteArray method;
    QByteArray target; // path and query as sent
    QByteArray path;   // target without the query
    QByteArray query;  // after '?', undecoded
    std::vector<std::pair<QByteArray, QByteArray>> headers = {};
    QByteArray body;

    QByteArray header(const QByteArray& name) const; // first match, case-insensitive
    bool hasHeader(const QByteArray& name) const;
    QList<QByteArray> headerNames() const;
    QString queryValue(const QString& key) const;               // percent-decoded; empty when absent
    std::optional<QString> queryItem(const QString& key) const; // likewise; none when absent
};

struct HttpResponse {
    int status = 200;
    QByteArray contentType = "application/json"; // empty: no Content-Type header
    QByteArray body;
    int delayMs = 0;   // answer after this long
    bool hang = false; // never answer (the client must time out)
    bool drop = false; // close the connection without an answer
    // A transfer cut off on its way: the head announces the whole body's Content-Length, then only
    // this many bytes of the body follow before the connection ends (-1: the whole body).
    int cutBodyAt = -1;
    bool resetAtCut = false; // the cut ends the connection with a reset instead of a close
    // Further header lines, written in this order after Content-Type (Location, Set-Cookie, ...).
    std::vector<std::pair<QByteArray, QByteArray>> headers = {};

    static HttpResponse json(int status, const QByteArray& body);
};

// A small HTTP/1.1 server on the UI loop: every connection carries one request and is closed after
// the answer, which is what the workstation's client expects.
class HttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    explicit HttpServer(Handler handler, QObject* parent = nullptr);
    ~HttpServer() override;

    // Listens on the loopback address; port 0 picks a free one. Returns false when the port is taken.
    bool listen(quint16 port = 0, const QHostAddress& address = QHostAddress::LocalHost);
    quint16 port() const;
    QString errorString() const;
    QString baseUrl() const; // "http://127.0.0.1:<port>"

    // A connection that delivers no byte for this long (or does not take its answer) is closed;
    // 0 or less keeps connections for ever. 30 s unless set.
    void setIdleTimeoutMs(int ms);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const HttpResponse& response);
    void restartIdle(QTcpSocket* socket, bool running);
    void drop(QTcpSocket* socket);

    Handler m_handler;
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers; // connections whose request is still being read
    int m_idleTimeoutMs = 30000;
};
