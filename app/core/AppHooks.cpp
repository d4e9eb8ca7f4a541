/*
 * Holds the hook functions the header declares; each stays empty until something assigns it.
 */
#include "AppHooks.h"

namespace AppHooks {
std::function<void(QWidget*, const Json&)> openInvoiceReceipt;
std::function<void(QWidget*, const Json&)> openSnapshotPreview;
std::function<void(QWidget*)> openScannerLookup;
} // namespace AppHooks
