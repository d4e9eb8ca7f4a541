#pragma once

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

// The printers installed on the machine, by name.
class PrinterList {
public:
    virtual ~PrinterList() = default;

    using Done = std::function<void(const std::optional<QStringList>& names)>;

    // Calls done once from the event loop: the names in order (possibly empty), or none when the
    // list could not be read within timeoutMs.
    virtual void fetch(int timeoutMs, Done done) = 0;
};

std::unique_ptr<PrinterList> createPrinterList();

// A lister's output, one name a line: split at every run of CR and LF, each piece trimmed, empty
// pieces dropped.
QStringList splitPrinterNames(const QByteArray& output);

// The process-wide list (created on first use); tests put their own in place, nullptr restores.
PrinterList& printerList();
void setPrinterListForTests(std::unique_ptr<PrinterList> list);

} // namespace platform
