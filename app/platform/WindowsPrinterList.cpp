/*
 * Lists printer names on Windows. fetch runs PowerShell's Get-Printer through the process runner
 * within the given time limit and hands the split output to done. If PowerShell cannot be started
 * at all, it asks the spooler directly, and a run that does not succeed gives none. spoolerNames
 * sizes a buffer with one EnumPrinters call and fills it with a second.
 */
#include "WindowsPrinterList.h"

#include "ProcessRunner.h"

#include <windows.h>
#include <winspool.h>

#include <vector>

namespace platform {

QString WindowsPrinterList::powerShellCommand() {
    // UTF-8 output keeps printer names with non-ASCII letters intact when the standard output is
    // decoded.
    return QStringLiteral("[Console]::OutputEncoding = [System.Text.Encoding]::UTF8; "
                          "Get-Printer | Select-Object -ExpandProperty Name");
}

std::optional<QStringList> WindowsPrinterList::spoolerNames() {
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD needed = 0;
    DWORD count = 0;
    // First the size of the list: an empty list fits in nothing.
    if (EnumPrintersW(flags, nullptr, 4, nullptr, 0, &needed, &count))
        return QStringList{};
    // Any error other than a buffer that is too small means the spooler could not be asked.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0)
        return std::nullopt;
    std::vector<BYTE> buffer(needed);
    // If printers were added between the two calls, this call fails and the answer is none rather
    // than a partial list.
    if (!EnumPrintersW(flags, nullptr, 4, buffer.data(), needed, &needed, &count))
        return std::nullopt;
    QStringList names;
    const auto* printers = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        const QString name = QString::fromWCharArray(printers[i].pPrinterName).trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

void WindowsPrinterList::fetch(int timeoutMs, Done done) {
    processRunner().run(QStringLiteral("powershell"),
                        {QStringLiteral("-NoProfile"), QStringLiteral("-Command"), powerShellCommand()}, timeoutMs,
                        [done = std::move(done)](const ProcessResult& r) {
                            if (!r.started) {
                                done(spoolerNames());
                                return;
                            }
                            // A PowerShell that started but did not succeed gives none; the
                            // spooler is consulted only when PowerShell could not start.
                            if (!r.succeeded()) {
                                done(std::nullopt);
                                return;
                            }
                            done(splitPrinterNames(r.standardOutput));
                        });
}

} // namespace platform
