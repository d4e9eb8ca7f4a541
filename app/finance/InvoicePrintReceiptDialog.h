#pragma once

#include "core/Json.h"

#include "ui/Dialog.h"

#include <memory>

class InvoicePrintReceiptDialogState;

// Previews an invoice as an 80 mm receipt or an A4 invoice, prints the chosen layout through the
// browser, saves it where the user picks and opens the printer options for the same document.
class InvoicePrintReceiptDialog : public Ui::Dialog {
    Q_OBJECT
public:
    explicit InvoicePrintReceiptDialog(Json invoice, QWidget* parent = nullptr);
    ~InvoicePrintReceiptDialog() override;

    const Json& invoice() const { return m_invoice; }
    QString printMode() const;

    // Opens the dialog window-modal over parent; it deletes itself when closed.
    static InvoicePrintReceiptDialog* open(QWidget* parent, const Json& invoice);

private:
    void refreshView();
    void _buildView();
    void _showBuildError(const QString& error);
    void _showView(bool error);
    void _setPrintMode(const QString& mode);
    void _handlePrint();
    void _handleSavePdf();
    void _openPrinterOptions();
    QString _fileNumberLabel() const;

    Json m_invoice;
    std::unique_ptr<InvoicePrintReceiptDialogState> m_state;
};
