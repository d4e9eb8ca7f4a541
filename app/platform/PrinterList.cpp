#include "PrinterList.h"

#include "CupsPrinterList.h"

namespace platform {

namespace {
std::unique_ptr<PrinterList>& currentPrinterList() {
    static std::unique_ptr<PrinterList> list;
    return list;
}
} // namespace

std::unique_ptr<PrinterList> createPrinterList() {
    return std::make_unique<CupsPrinterList>();
}

PrinterList& printerList() {
    if (!currentPrinterList())
        currentPrinterList() = createPrinterList();
    return *currentPrinterList();
}

void setPrinterListForTests(std::unique_ptr<PrinterList> list) {
    currentPrinterList() = std::move(list);
}

} // namespace platform
