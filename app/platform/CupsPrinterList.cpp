#include "CupsPrinterList.h"

#include "ProcessRunner.h"

#include <QRegularExpression>

namespace platform {

void CupsPrinterList::fetch(int timeoutMs, Done done) {
    processRunner().run(QStringLiteral("lpstat"), {QStringLiteral("-e")}, timeoutMs,
                        [done = std::move(done)](const ProcessResult& r) {
                            if (!r.succeeded()) {
                                done(std::nullopt);
                                return;
                            }
                            done(parseNames(r.standardOutput));
                        });
}

QStringList CupsPrinterList::parseNames(const QByteArray& output) {
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    QStringList names;
    for (const QString& piece : QString::fromUtf8(output).split(lineBreaks)) {
        const QString name = piece.trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

} // namespace platform
