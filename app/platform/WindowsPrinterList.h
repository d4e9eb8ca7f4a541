#pragma once

#include "PrinterList.h"

namespace platform {

// The printers as Windows PowerShell's Get-Printer lists them; where PowerShell cannot be started
// (a machine without it), the print spooler's own list (EnumPrinters).
class WindowsPrinterList : public PrinterList {
public:
    void fetch(int timeoutMs, Done done) override;

    static QString powerShellCommand();
    // The local printers and the connections to shared ones, as the spooler names them; none when
    // the spooler cannot be asked.
    static std::optional<QStringList> spoolerNames();
};

} // namespace platform
