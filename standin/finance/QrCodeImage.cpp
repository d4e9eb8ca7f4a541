/*
 * Answers the QR image request: reads and range-checks data, size and margin from the query, then,
 * in a build with TARVELO_STANDIN_QR, encodes the bytes with libqrencode, scales each module to
 * whole pixels and returns a centred grayscale PNG. In a build without that switch, every request
 * that passes the checks gets 404. Each refusal goes through the same failure reply the API
 * handlers use.
 */
#include "QrCodeImage.h"

#include "HotelStore.h"
#include "Route.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <memory>
#include <optional>
#if TARVELO_STANDIN_QR
#include <qrencode.h>
#endif

namespace standin::finance {

namespace {

constexpr int kMinSide = 10;
constexpr int kMaxSide = 1000; // the largest image one request can make the stand-in allocate
constexpr int kMaxMargin = 100;

HttpResponse refused(int status, const QString& message) {
    return httpResponse(failure(status, message));
}

// "WxH" with both sides in range; a missing value gives the default.
std::optional<QSize> readSize(const HttpRequest& request) {
    const std::optional<QString> text = request.queryItem(QStringLiteral("size"));
    // No size at all means 200x200; a size given but empty fails the pattern and is refused.
    if (!text)
        return QSize(200, 200);
    // At most four digits a side keeps toInt from overflowing before the range check: 300x150
    // passes, while 5x5 and 2000x200 match but fall outside 10 to 1000.
    static const QRegularExpression shape(QStringLiteral("^([0-9]{1,4})x([0-9]{1,4})$"));
    const auto match = shape.match(*text);
    if (!match.hasMatch())
        return std::nullopt;
    const QSize size(match.captured(1).toInt(), match.captured(2).toInt());
    const auto inRange = [](int side) { return side >= kMinSide && side <= kMaxSide; };
    return inRange(size.width()) && inRange(size.height()) ? std::optional(size) : std::nullopt;
}

std::optional<int> readMargin(const HttpRequest& request) {
    const std::optional<QString> text = request.queryItem(QStringLiteral("margin"));
    if (!text)
        return 0;
    static const QRegularExpression shape(QStringLiteral("^[0-9]{1,3}$"));
    // Up to three digits are allowed, so 101 to 999 get past the pattern and are refused by
    // kMaxMargin.
    if (!shape.match(*text).hasMatch() || text->toInt() > kMaxMargin)
        return std::nullopt;
    return text->toInt();
}

} // namespace

bool isQrCodeImagePath(const QByteArray& path) {
    return path == "/v1/create-qr-code" || path == "/v1/create-qr-code/";
}

HttpResponse qrCodeImage(const HttpRequest& request) {
    if (request.method.toUpper() != "GET")
        return refused(405, QStringLiteral("هذا الطلب غير مدعوم."));
    const QByteArray data = request.queryValue(QStringLiteral("data")).toUtf8();
    if (data.isEmpty())
        return refused(400, QStringLiteral("لا يوجد نص لرمز QR."));
    const std::optional<QSize> size = readSize(request);
    if (!size)
        return refused(400, QStringLiteral("حجم الصورة غير صالح: من %1x%1 إلى %2x%2.").arg(kMinSide).arg(kMaxSide));
    const std::optional<int> margin = readMargin(request);
    if (!margin)
        return refused(400, QStringLiteral("الهامش غير صالح: من 0 إلى %1.").arg(kMaxMargin));

#if !TARVELO_STANDIN_QR
    return refused(404, QStringLiteral("لا يرسم هذا البناء رموز QR."));
#else
    // Any bytes (a NUL too) in 8-bit mode, the smallest version that holds them.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(data.size()), reinterpret_cast<const unsigned char*>(data.constData()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    // libqrencode returns null when the bytes fit no version at level M.
    if (!code)
        return refused(400, QStringLiteral("النص أطول مما يتسع له رمز QR."));
    const int modules = code->width;
    // Worked: 200x200 with margin 10 and a 25-module code gives room 180, scale 7, a 175-pixel
    // code and left = top = 12; centring in the whole image makes the margin a minimum.
    const int room = qMin(size->width(), size->height()) - 2 * *margin;
    const int scale = room / modules;
    if (scale < 1)
        return refused(400, QStringLiteral("الصورة أصغر من أن تتسع لرمز هذا النص."));

    QImage image(*size, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    const int left = (size->width() - modules * scale) / 2;
    const int top = (size->height() - modules * scale) / 2;
    for (int y = 0; y < modules; ++y)
        for (int x = 0; x < modules; ++x)
            if (code->data[y * modules + x] & 1) // the lowest bit marks a dark module
                for (int dy = 0; dy < scale; ++dy)
                    std::fill_n(image.scanLine(top + y * scale + dy) + left + x * scale, scale, uchar(0));

    HttpResponse response;
    response.contentType = "image/png";
    // The PNG is written straight into the response body.
    QBuffer buffer(&response.body);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return refused(500, QStringLiteral("تعذر إنشاء صورة رمز QR."));
    return response;
#endif
}

} // namespace standin::finance
