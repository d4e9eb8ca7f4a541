// The QR images of printed invoices, as the stand-in draws them: a scanner reads back the link it
// was given, and a query that is bad or would make it draw a huge image is refused.
#include "QrDecode.h"
#include "StandinFixture.h"

#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

namespace {

class QrCodeImageTest : public StandinFixture {
protected:
    // The path and query that the printed invoice asks for, with the link encoded as it encodes it.
    static QByteArray target(const QString& link, const QByteArray& size = "140x140", const QByteArray& extra = {}) {
        // The excluded set "!*'()" stays literal next to the unreserved characters, while '&',
        // '=', '+', '#', '%', spaces and every non-ASCII byte are escaped, so no character of the
        // link can split or end the query. The extra bytes are appended after the data unescaped.
        return "/v1/create-qr-code/?size=" + size + "&margin=0&data=" + QUrl::toPercentEncoding(link, "!*'()") + extra;
    }

    // What a scanner reads from the image, after the page around it has given it its white border.
    std::optional<QByteArray> scan(const QByteArray& png, QString* why) {
        // Returns nullopt with why set when the bytes are not a PNG; otherwise why is filled by
        // decodeQrImage only if decoding fails.
        QImage image;
        if (!image.loadFromData(png, "PNG")) {
            *why = QStringLiteral("not a PNG");
            return std::nullopt;
        }
        // The page is 40 pixels wider and taller, so the code sits 20 pixels in from each edge.
        // The requests ask for margin=0, so the image alone has no quiet zone.
        QImage page(image.size() + QSize(40, 40), QImage::Format_Grayscale8);
        page.fill(Qt::white);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                page.setPixel(x + 20, y + 20, image.pixel(x, y));
        // The decoder takes a file path, so the padded page is written into the fixture's
        // temporary folder. Every call reuses the same file name and overwrites it.
        const QString path = dir.filePath(QStringLiteral("code.png"));
        page.save(path);
        return decodeQrImage(path, why);
    }

    // Created with each test's fixture and removed with it, taking the scanned file along.
    QTemporaryDir dir;
};

TEST_F(QrCodeImageTest, ThePngOfTheAskedSizeScansAsTheLinkItWasGiven) {
    // The cases cover non-ASCII text, the query's own separator and escape signs, a long payload
    // at 140 pixels and a non-square image.
    const struct {
        const char* name;
        QString link;
        QByteArray size;
    } cases[] = {
        {"an invoice's link", QStringLiteral("http://127.0.0.1:8000/yasmin/invoices/INV-2025-0001"), "140x140"},
        {"an Arabic link", QStringLiteral("http://127.0.0.1:8000/فندق-الياسمين/invoices/فاتورة ٧"), "140x140"},
        {"characters the query itself uses", QStringLiteral("https://h.example/a?b=c&d=e+f %25 #g/'(x)'!*~"),
         "200x200"},
        {"a long reference in a small image", QStringLiteral("http://127.0.0.1:8000/h/invoices/") + QString(90, 'R'),
         "140x140"},
        {"not square", QStringLiteral("http://127.0.0.1:8000/h/invoices/7"), "300x120"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpResponse answer = send("GET", target(c.link, c.size));
        ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
        EXPECT_EQ(answer.contentType, "image/png");
        const QImage image = QImage::fromData(answer.body, "PNG");
        // The expected size is parsed back from the requested "WxH" text, e.g. "300x120" gives
        // QSize(300, 120), so the PNG must match both sides exactly.
        const QList<QByteArray> sides = c.size.split('x');
        EXPECT_EQ(image.size(), QSize(sides[0].toInt(), sides[1].toInt()));
        QString why;
        const std::optional<QByteArray> read = scan(answer.body, &why);
        ASSERT_TRUE(read.has_value()) << why.toStdString();
        // Trimming drops whitespace the decoder may add around the text. The bytes are read as
        // UTF-8, so the Arabic link must survive encoding and decoding unchanged.
        EXPECT_EQ(QString::fromUtf8(*read).trimmed(), c.link);
    }
}

TEST_F(QrCodeImageTest, NeedsNoSessionAndTakesTheAddressWithoutItsClosingSlash) {
    // The path has no closing slash, no size, no margin and no token.
    const HttpResponse answer = send("GET", "/v1/create-qr-code?data=x");
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(QImage::fromData(answer.body, "PNG").size(), QSize(200, 200)); // the default size
    // The workstation's own requests still need their session.
    EXPECT_EQ(call("GET", "/api/staff/rooms").status, 401);
}

// Margin 101 is out of range, while 70 is refused only for leaving no room in a 140-pixel image.
// "A size too small" covers 9x9, below the smallest side allowed.
TEST_F(QrCodeImageTest, BadQueriesAndHugeImagesAreRefusedWithAMessage) {
    const QString link = QStringLiteral("http://127.0.0.1:8000/h/invoices/1");
    const struct {
        const char* name;
        QByteArray target;
    } cases[] = {
        {"no data", "/v1/create-qr-code/?size=140x140&margin=0"},
        {"empty data", "/v1/create-qr-code/?size=140x140&data="},
        {"a size too large", target(link, "1001x1001")},
        {"a huge size", target(link, "99999x99999")},
        {"one side too large", target(link, "140x5000")},
        {"a size too small", target(link, "9x9")},
        {"a zero size", target(link, "0x0")},
        {"a negative size", target(link, "-140x140")},
        {"one number", target(link, "140")},
        {"no height", target(link, "140x")},
        {"an empty size", target(link, "")},
        {"a size that is not a number", target(link, "axb")},
        {"a margin too large", "/v1/create-qr-code/?size=140x140&margin=101&data=x"},
        {"a margin that is not a number", "/v1/create-qr-code/?size=140x140&margin=-1&data=x"},
        {"more than a code holds", target(QString(4000, 'a'), "1000x1000")},
        {"an image too small for its code", target(link + QString(60, 'x'), "20x20")},
        {"a margin that leaves no room", "/v1/create-qr-code/?size=140x140&margin=70&data=x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpResponse answer = send("GET", c.target);
        EXPECT_EQ(answer.status, 400);
        EXPECT_EQ(answer.contentType, "application/json");
        // With exceptions off, a body that is not JSON parses to a discarded value, so is_object
        // fails with the body printed instead of throwing.
        const Json body = Json::parse(answer.body.constBegin(), answer.body.constEnd(), nullptr, false);
        ASSERT_TRUE(body.is_object()) << answer.body.toStdString();
        EXPECT_FALSE(body.value("message", std::string()).empty());
    }
    // A known path with the wrong method answers 405, not 404 or 400.
    EXPECT_EQ(send("POST", target(link)).status, 405);
}

} // namespace
