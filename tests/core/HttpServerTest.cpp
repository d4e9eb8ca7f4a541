#include "HttpServer.h"
#include "Wait.h"

#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {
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
    ASSERT_TRUE(server.listen(0));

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
