/*
 * Gathers finance's routes (invoices, cash-book entries and the accounting report), each as
 * method, path segments, required access and handler; all of them require Access::Finance.
 */
#include "Areas.h"
#include "FinanceHandlers.h"

namespace standin {

// The fourth field is true for the POST and DELETE routes, which change state, and false for the
// GET routes.
Routes financeRoutes() {
    using namespace finance;
    return {
        {"GET", {"staff", "invoices"}, Access::Finance, false, &invoicesList},
        {"POST", {"staff", "invoices"}, Access::Finance, true, &invoiceCreate},
        {"POST", {"staff", "invoices", "{id}", "pay"}, Access::Finance, true, &invoicePay},
        {"DELETE", {"staff", "invoices", "{id}"}, Access::Finance, true, &invoiceDelete},
        {"GET", {"staff", "accounts"}, Access::Finance, false, &accountsList},
        {"POST", {"staff", "accounts"}, Access::Finance, true, &accountCreate},
        {"DELETE", {"staff", "accounts", "{id}"}, Access::Finance, true, &accountDelete},
        {"GET", {"staff", "reports", "accounting"}, Access::Finance, false, &accountingReport},
    };
}

} // namespace standin
