/*
 * Tests for HttpServer, driven over raw TCP on a port the system picks: header order and query
 * decoding, refusal of oversized and ambiguous bodies, and closing of idle connections.
 * exchangeRaw writes bytes exactly as given and gathers the reply until the server closes the
 * socket. A counter in each handler shows which requests reached application code.
 */
#include "HttpServer.h"
#include "Wait.h"

#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {
// An empty result means the connection never opened. The reply counts as complete only once the
// server closes, which is awaited for up to 3 seconds before the last bytes are read.
QByteArray exchangeRaw(quint16 port, const QByteArray& bytes) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 3000))
        return {};
    socket.write(bytes);
    QByteArray reply;
    (void)QTest::qWaitFor(
        [&] {
            reply += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        3000);
    return reply + socket.readAll();
}
} // namespace

TEST(HttpServerTest, KeepsHeaderOrderAndRefusesOversizedBodies) {
    int handled = 0;
    HttpRequest seen;
    HttpServer server([&](const HttpRequest& r) {
        ++handled;
        seen = r;
        return HttpResponse::json(200, "{}");
    });
    // Port 0 asks for any free port; server.port() then gives the one taken.
    ASSERT_TRUE(server.listen(0));

    // Headers are sent out of alphabetical order and are expected back in arrival order, and %20
    // in the query is expected to decode to a space.
    const QByteArray ok = exchangeRaw(server.port(), "POST /api/x?q=a%20b HTTP/1.1\r\nHost: h\r\nZeta: 1\r\nAlpha: 2\r\n"
                                                     "Content-Length: 2\r\n\r\n{}");
    EXPECT_TRUE(ok.startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_EQ(seen.headerNames(), (QList<QByteArray>{"Host", "Zeta", "Alpha", "Content-Length"}));
    EXPECT_EQ(seen.path, "/api/x");
    EXPECT_EQ(seen.queryValue("q"), "a b");
    EXPECT_EQ(seen.body, "{}");

    const QByteArray big =
        exchangeRaw(server.port(), "POST /api/x HTTP/1.1\r\nHost: h\r\nContent-Length: 999999999\r\n\r\n{");
    EXPECT_TRUE(big.startsWith("HTTP/1.1 413 ")) << big.constData();
    EXPECT_EQ(handled, 1);
}

// A request whose body length cannot be known is answered 400 and never handed on.
TEST(HttpServerTest, AmbiguousContentLengthIsABadRequest) {
    int handled = 0;
    HttpServer server([&](const HttpRequest&) {
        ++handled;
        return HttpResponse::json(200, "{}");
    });
    ASSERT_TRUE(server.listen(0));
    // Each entry is unreadable in its own way: not digits, too large for a 64-bit signed or
    // unsigned count, signed, several values, hexadecimal, or empty. The last three repeat the
    // header under different letter cases, which is refused even when the values agree.
    const char* lengths[] = {
        "Content-Length: abc\r\n",
        "Content-Length: 9223372036854775808\r\n",  // 2^63
        "Content-Length: 18446744073709551618\r\n", // past 2^64
        "Content-Length: -1\r\n",
        "Content-Length: +2\r\n",
        "Content-Length: 2 2\r\n",
        "Content-Length: 2, 2\r\n",
        "Content-Length: 0x2\r\n",
        "Content-Length:\r\n",
        "Content-Length: 2\r\nContent-Length: 2\r\n",
        "Content-Length: 2\r\ncontent-length: 0\r\n",
        "Content-Length: 0\r\nCONTENT-LENGTH: 2\r\n",
    };
    for (const char* length : lengths) {
        const QByteArray reply =
            exchangeRaw(server.port(), QByteArray("POST /api/x HTTP/1.1\r\nHost: h\r\n") + length + "\r\n{}");
        EXPECT_TRUE(reply.startsWith("HTTP/1.1 400 ")) << length << reply.constData();
    }
    EXPECT_EQ(handled, 0);

    // Blanks around a single length are allowed.
    const QByteArray ok = exchangeRaw(server.port(), "POST /api/x HTTP/1.1\r\nContent-Length:   2  \r\n\r\n{}");
    EXPECT_TRUE(ok.startsWith("HTTP/1.1 200 ")) << ok.constData();
    EXPECT_EQ(handled, 1);
}

TEST(HttpServerTest, IdleConnectionsAreClosed) {
    int handled = 0;
    HttpServer server([&](const HttpRequest&) {
        ++handled;
        return HttpResponse::json(200, "{}");
    });
    // The 400 ms idle limit keeps the three silent cases short; each one must close within the
    // 5-second wait.
    server.setIdleTimeoutMs(400);
    ASSERT_TRUE(server.listen(0));
    // Silent from the start, silent after half a header, silent in the middle of a body.
    for (const QByteArray& sent : {QByteArray(), QByteArray("GET /api/x HTTP/1.1\r\nHo"),
                                   QByteArray("POST /api/x HTTP/1.1\r\nContent-Length: 10\r\n\r\n{")}) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        ASSERT_TRUE(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 3000));
        socket.write(sent);
        EXPECT_TRUE(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000))
            << sent.constData();
        EXPECT_TRUE(socket.readAll().isEmpty()) << "no answer to an unfinished request";
    }
    EXPECT_EQ(handled, 0);

    // A connection that keeps sending is not idle, however long the whole request takes.
    QTcpSocket slow;
    slow.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(QTest::qWaitFor([&] { return slow.state() == QAbstractSocket::ConnectedState; }, 3000));
    const QByteArray request = "GET /api/x HTTP/1.1\r\nHost: h\r\n\r\n";
    // One byte every 20 ms over the 32-byte request takes about 640 ms, more than the 400 ms
    // limit. The request still succeeds, so idleness is measured between bytes, not over the whole
    // request.
    for (char c : request) {
        slow.write(&c, 1);
        slow.flush();
        QTest::qWait(20);
    }
    QByteArray reply;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            reply += slow.readAll();
            return slow.state() == QAbstractSocket::UnconnectedState;
        },
        5000));
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 200 ")) << reply.constData();
    EXPECT_EQ(handled, 1);
}
