/*
 * Holds the process-wide printer list, which the platform factory creates lazily, and splits a
 * lister's text output into names.
 */
#include "PrinterList.h"

#include <QRegularExpression>

namespace platform {

namespace {
std::unique_ptr<PrinterList>& currentPrinterList() {
    static std::unique_ptr<PrinterList> list;
    return list;
}
} // namespace

PrinterList& printerList() {
    if (!currentPrinterList())
        currentPrinterList() = createPrinterList();
    return *currentPrinterList();
}

// For a byte-order mark followed by "laser\r\n\r\n  ink jet \n", the names are laser and ink jet.
// The mark is removed, both line-break runs split the text, trimming removes the spaces and the
// empty tail is dropped.
QStringList splitPrinterNames(const QByteArray& output) {
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    QString text = QString::fromUtf8(output);
    if (text.startsWith(QChar(0xFEFF))) // a byte-order mark before the first name
        text.remove(0, 1);
    QStringList names;
    for (const QString& piece : text.split(lineBreaks)) {
        const QString name = piece.trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

void setPrinterListForTests(std::unique_ptr<PrinterList> list) {
    currentPrinterList() = std::move(list);
}

} // namespace platform
