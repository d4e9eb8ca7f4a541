#pragma once

#include "Json.h"

#include <QWidget>
#include <functional>

// Dialogs one subsystem opens for another, set by the application module at start so that the
// libraries do not depend on each other in a circle.
namespace AppHooks {

// Opens the invoice receipt dialog (finance) for an invoice record; modal.
extern std::function<void(QWidget* parent, const Json& invoice)> openInvoiceReceipt;
// Opens the deletion snapshot viewer (operations) for one deletion-log entry; modal.
extern std::function<void(QWidget* parent, const Json& entry)> openSnapshotPreview;
// Opens the scanner lookup dialog (operations); modal.
extern std::function<void(QWidget* parent)> openScannerLookup;

} // namespace AppHooks
