/*
 * Registers the three finance screens with the screen factory under the keys "invoices",
 * "accounts" and "reports", each with a lambda that builds its tab under the given parent, and
 * installs the application hook that opens the invoice receipt dialog. The invoices and accounts
 * entries also pass row actions built from object-name prefixes.
 */
#include "FinanceModule.h"

#include "CashBookTab.h"
#include "InvoicePrintReceiptDialog.h"
#include "InvoicesTab.h"
#include "ReportsTab.h"
#include "core/AppHooks.h"
#include "core/ScreenFactory.h"

namespace FinanceModule {

void registerScreens() {
    // Invoices: the first unpaid one paid; cash book: an income voucher booked.
    using ScreenFactory::pressFirst;
    using ScreenFactory::rowActions;
    ScreenFactory::registerScreen(
        QStringLiteral("invoices"), [](QWidget* parent) { return new InvoicesTab(parent); },
        rowActions(QStringLiteral("invoiceStatus_"), QStringLiteral("invoicePay_")));
    ScreenFactory::registerScreen(
        QStringLiteral("accounts"), [](QWidget* parent) { return new CashBookTab(parent); },
        rowActions(QStringLiteral("accountType_"), QStringLiteral("accountsCreate"), [](QWidget* dialog) {
            ScreenFactory::fill(dialog, QStringLiteral("voucherAmount"), QStringLiteral("25"));
            ScreenFactory::fill(dialog, QStringLiteral("voucherDescription"), QStringLiteral("إيجار قاعة"));
            pressFirst(dialog, QStringLiteral("voucherSubmit"));
        }));
    // The hook holds this lambda only after registerScreens has run; callers elsewhere reach the
    // receipt dialog through it without including the dialog's header.
    AppHooks::openInvoiceReceipt = [](QWidget* parent, const Json& invoice) {
        InvoicePrintReceiptDialog::open(parent, invoice);
    };
    ScreenFactory::registerScreen(QStringLiteral("reports"), [](QWidget* parent) { return new ReportsTab(parent); });
}

} // namespace FinanceModule
