/*
 * Runs zbarimg on an image file and returns the raw bytes it prints for the QR codes it finds.
 * Failure yields nullopt, with the reason in *why when a pointer is given. The cases are: the tool
 * is not on the path, it does not end in time (scaled 30 s), or it exits abnormally or non-zero.
 */
#include "QrDecode.h"

#include "TestTime.h"

#include <QProcess>
#include <QStandardPaths>

std::optional<QByteArray> decodeQrImage(const QString& imagePath, QString* why) {
    // The reason is written only when the caller passed somewhere to put it.
    const auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbarimg.isEmpty())
        return fail(QStringLiteral("zbarimg is missing: run scripts/install-deps.sh (zbar-tools)"));
    QProcess scan;
    // The code's bytes as stored, not re-read in a guessed character set.
    scan.start(zbarimg, {QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sbinary"),
                         QStringLiteral("-Sqrcode.enable"), imagePath});
    if (!scan.waitForFinished(scaledMs(30000)))
        return fail(QStringLiteral("zbarimg did not end"));
    const QByteArray found = scan.readAllStandardOutput();
    // A non-zero exit is reported as no code found, with zbarimg's error output attached.
    if (scan.exitStatus() != QProcess::NormalExit || scan.exitCode() != 0)
        return fail(QStringLiteral("zbarimg found no code (exit %1): %2")
                        .arg(scan.exitCode())
                        .arg(QString::fromUtf8(scan.readAllStandardError())));
    return found;
}
