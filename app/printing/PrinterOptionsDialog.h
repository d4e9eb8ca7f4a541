#pragma once

#include "ui/Dialog.h"

#include <QString>
#include <memory>

class PrinterOptionsDialogState;

// Printer list, paper style and the print/save actions for a document its opener has already built.
// The chosen printer and paper style are shown only: the document printed or saved is the one given.
class PrinterOptionsDialog : public Ui::Dialog {
    Q_OBJECT
public:
    PrinterOptionsDialog(QString dialogTitle, QString documentKind, QString paperFormat, QString htmlContent,
                         QString defaultFileName, QWidget* parent = nullptr);
    ~PrinterOptionsDialog() override;

    const QString& dialogTitle() const { return m_dialogTitle; }
    const QString& documentKind() const { return m_documentKind; }
    const QString& paperFormat() const { return m_paperFormat; }
    const QString& htmlContent() const { return m_htmlContent; }
    const QString& defaultFileName() const { return m_defaultFileName; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshView();
    void _detectPrinters();
    void _printNow();
    void _savePdf();

    QString m_dialogTitle;
    QString m_documentKind;
    QString m_paperFormat;
    QString m_htmlContent;
    QString m_defaultFileName;
    std::unique_ptr<PrinterOptionsDialogState> m_state;
};
