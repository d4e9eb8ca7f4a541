#pragma once

#include "ui/Dialog.h"

#include <QString>
#include <memory>

class ScannerLookupDialogState;

// The quick look-up behind the top bar's scanner button: a code typed or scanned into the field is
// looked up on the back-end, and what it found (title, kind and record) is shown below.
class ScannerLookupDialog : public Ui::Dialog {
    Q_OBJECT
public:
    explicit ScannerLookupDialog(QWidget* parent = nullptr);
    ~ScannerLookupDialog() override;

    // Opens the dialog window-modal over parent; it deletes itself when closed.
    static ScannerLookupDialog* open(QWidget* parent);

    // The look-up request's path for a code, which travels exactly as given, percent-encoded.
    static QString lookupPath(const QString& code);

signals:
    // A look-up has ended (whatever its outcome) and the result area has been redrawn.
    void lookupFinished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<ScannerLookupDialogState> d;
    friend class ScannerLookupDialogState;
};
