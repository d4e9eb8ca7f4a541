#pragma once

#include "PrinterList.h"

#include <QByteArray>

namespace platform {

// CUPS destinations as "lpstat -e" lists them, one name a line.
class CupsPrinterList : public PrinterList {
public:
    void fetch(int timeoutMs, Done done) override;

    // The output split at every run of CR and LF, each piece trimmed, empty pieces dropped.
    static QStringList parseNames(const QByteArray& output);
};

} // namespace platform
