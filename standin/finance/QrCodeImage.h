#pragma once

#include "HttpServer.h"

#include <QByteArray>

// The QR image service that printed invoices embed, answered by the stand-in so that a receipt
// printed on this machine carries a code that scans without the internet. Outside "/api" and
// without a session, as the outside service is.
namespace standin::finance {

// "/v1/create-qr-code", with or without its closing "/".
bool isQrCodeImagePath(const QByteArray& path);

// GET with "data" (the text to encode, UTF-8), "size" ("WxH" in pixels, each 10 to 1000; 200x200
// when absent) and "margin" (white pixels kept clear on every side, 0 to 100; 0 when absent): a PNG
// of that size with the code drawn as large as whole pixels per module allow, centred. A bad query,
// or a text too long for a code of that size, is answered 400 with a message.
HttpResponse qrCodeImage(const HttpRequest& request);

} // namespace standin::finance
