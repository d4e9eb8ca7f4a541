// The facilities of the Linux desktop: what each factory of the platform layer makes here.
#include "Browser.h"
#include "CupsPrinterList.h"
#include "DesktopFileOpener.h"
#include "FileOpener.h"
#include "LinuxBrowser.h"
#include "PrinterList.h"
#include "QtSaveFileDialog.h"
#include "SaveFileDialog.h"
#include "WindowHints.h"
#include "X11WindowHints.h"

namespace platform {

std::unique_ptr<Browser> createBrowser() {
    return std::make_unique<LinuxBrowser>();
}

std::unique_ptr<FileOpener> createFileOpener() {
    return std::make_unique<DesktopFileOpener>();
}

std::unique_ptr<PrinterList> createPrinterList() {
    return std::make_unique<CupsPrinterList>();
}

std::unique_ptr<SaveFileDialog> createSaveFileDialog() {
    return std::make_unique<QtSaveFileDialog>();
}

std::unique_ptr<WindowHints> createWindowHints() {
    return std::make_unique<X11WindowHints>();
}

} // namespace platform
