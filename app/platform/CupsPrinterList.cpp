/*
 * Lists printer names by running lpstat -e through the process runner, without blocking, and
 * parsing what it prints.
 */
#include "CupsPrinterList.h"

#include "ProcessRunner.h"

namespace platform {

void CupsPrinterList::fetch(int timeoutMs, Done done) {
    processRunner().run(QStringLiteral("lpstat"), {QStringLiteral("-e")}, timeoutMs,
                        [done = std::move(done)](const ProcessResult& r) {
                            // A failed run reports std::nullopt instead of an empty list, so
                            // callers can tell a failure from having no printers.
                            if (!r.succeeded()) {
                                done(std::nullopt);
                                return;
                            }
                            done(parseNames(r.standardOutput));
                        });
}

QStringList CupsPrinterList::parseNames(const QByteArray& output) {
    return splitPrinterNames(output);
}

} // namespace platform
