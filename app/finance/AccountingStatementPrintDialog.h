#pragma once

#include "core/Json.h"

#include "ui/Dialog.h"

#include <memory>

class AccountingStatementPrintDialogState;

// The paper-like preview of an account statement, with its three actions on the printed document:
// print it through a browser window, save it where the user picks, or open the printer options.
class AccountingStatementPrintDialog : public Ui::Dialog {
    Q_OBJECT
public:
    explicit AccountingStatementPrintDialog(Json report, QWidget* parent = nullptr);
    ~AccountingStatementPrintDialog() override;

    const Json& report() const { return m_report; }

    // Opens the dialog window-modal over parent; it deletes itself when closed.
    static AccountingStatementPrintDialog* open(QWidget* parent, const Json& report);

    // "كشف_حساب_" + from + "_" + to + ".pdf", every space turned into "_".
    static QString suggestedFileName(const Json& report);

private:
    void refreshView();
    void _buildView();
    void _handlePrint();
    void _handleSavePdf();
    void _openPrinterOptions();

    Json m_report;
    std::unique_ptr<AccountingStatementPrintDialogState> m_state;
};
