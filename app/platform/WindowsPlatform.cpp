// The facilities of Windows: what each factory of the platform layer makes here.
#include "Browser.h"
#include "FileOpener.h"
#include "PrinterList.h"
#include "SaveFileDialog.h"
#include "WindowHints.h"
#include "WindowsBrowser.h"
#include "WindowsFileOpener.h"
#include "WindowsPrinterList.h"
#include "WindowsSaveFileDialog.h"
#include "WindowsWindowHints.h"

namespace platform {

// Each factory returns a new object that the caller owns; the process-wide dialog and hints keep
// theirs through saveFileDialog and windowHints.
std::unique_ptr<Browser> createBrowser() {
    return std::make_unique<WindowsBrowser>();
}

// Uses the default candidate paths, Edge before Chrome.
std::unique_ptr<FileOpener> createFileOpener() {
    return std::make_unique<WindowsFileOpener>();
}

std::unique_ptr<PrinterList> createPrinterList() {
    return std::make_unique<WindowsPrinterList>();
}

// The PowerShell dialog, which turns to the toolkit's dialog itself when PowerShell cannot start.
std::unique_ptr<SaveFileDialog> createSaveFileDialog() {
    return std::make_unique<WindowsSaveFileDialog>();
}

std::unique_ptr<WindowHints> createWindowHints() {
    return std::make_unique<WindowsWindowHints>();
}

} // namespace platform
