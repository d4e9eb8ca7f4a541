#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// What a scanner reads from the QR codes in an image file (zbarimg, from Debian's zbar-tools): the
// bytes of each code found, one a line; none with the reason when zbarimg is missing or finds none.
std::optional<QByteArray> decodeQrImage(const QString& imagePath, QString* why = nullptr);
