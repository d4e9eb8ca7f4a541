#include "PrinterList.h"

#include "CupsPrinterList.h"

namespace platform {

namespace {
std::unique_ptr<PrinterList>& current() {
    static std::unique_ptr<PrinterList> list;
    return list;
}
} // namespace

std::unique_ptr<PrinterList> createPrinterList() {
    return std::make_unique<CupsPrinterList>();
}

PrinterList& printerList() {
    if (!current())
        current() = createPrinterList();
    return *current();
}

void setPrinterListForTests(std::unique_ptr<PrinterList> list) {
    current() = std::move(list);
}

} // namespace platform
