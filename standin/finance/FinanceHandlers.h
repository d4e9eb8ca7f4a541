#pragma once

#include "Route.h"
#include "StandinState.h"

// Finance's requests: invoices, the cash book and the accounting report.
// Each is listed in FinanceRoutes.cpp with its path and rights.
namespace standin::finance {

// Invoices.cpp
Reply invoicesList(StandinState& state, const Call& call);
Reply invoiceCreate(StandinState& state, const Call& call);
Reply invoicePay(StandinState& state, const Call& call);
Reply invoiceDelete(StandinState& state, const Call& call);

// CashBook.cpp
Reply accountsList(StandinState& state, const Call& call);
Reply accountCreate(StandinState& state, const Call& call);
Reply accountDelete(StandinState& state, const Call& call);

// AccountingReport.cpp
Reply accountingReport(StandinState& state, const Call& call);

} // namespace standin::finance
