#pragma once

#include "core/Json.h"

#include <QWidget>
#include <memory>

class PrinterScannerTabState;

// The hotel's printer and scanner settings as kept on the back-end (the two printer names, the
// invoice paper, the scanner's source, printing after payment), with help to fill the printer
// names from the installed printers, a test print and test save of a sample invoice in the chosen
// paper, and a test of the scanner look-up.
class PrinterScannerTab : public QWidget {
    Q_OBJECT
public:
    explicit PrinterScannerTab(QWidget* parent = nullptr);
    ~PrinterScannerTab() override;

    // The sample invoice of the two tests, built afresh (its payment time is now).
    static Json testInvoice();

signals:
    // The settings load has ended (whatever its outcome) and the tab has been redrawn.
    void settingsLoaded();
    // A save has ended (whatever its outcome).
    void settingsSaved();
    // The printer list has arrived and its chips are drawn.
    void printersDetected();
    // A lookup test has ended.
    void lookupTested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<PrinterScannerTabState> d;
    friend class PrinterScannerTabState;
};
