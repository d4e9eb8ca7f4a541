#include "FinanceModule.h"

#include "InvoicePrintReceiptDialog.h"
#include "core/AppHooks.h"
#include "core/ScreenFactory.h"

namespace FinanceModule {

void registerScreens() {
    AppHooks::openInvoiceReceipt = [](QWidget* parent, const Json& invoice) {
        InvoicePrintReceiptDialog::open(parent, invoice);
    };
}

} // namespace FinanceModule
