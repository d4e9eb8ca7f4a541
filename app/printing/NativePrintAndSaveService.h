#pragma once

#include "core/Json.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>

class QWidget;

// The workstation's bridge to printing and to saved documents: the invoice and statement documents, print windows
// through the browser, PDF rendering by the headless browser, the printer list, the save dialog and
// opening a saved file. Static operations only; nothing is kept between calls.
class NativePrintAndSaveService {
public:
    NativePrintAndSaveService() = delete;

    using PathDone = std::function<void(const std::optional<QString>& path)>;
    using PrintersDone = std::function<void(const QStringList& names)>;

    // The whole invoice document: the 80 mm receipt for exactly "thermal", the A4 invoice otherwise.
    static QString buildInvoiceHtml(const Json& invoice, const QString& format);

    // The whole account statement of one accounting report, every figure as received: an A4
    // right-to-left page. Throws std::runtime_error when "statement_rows" is not a list or holds a
    // row that is not an object.
    static QString buildStatementHtml(const Json& report);

    // The printer names, never empty (the fall-back names when none can be read). done runs from the
    // event loop and only while context exists.
    static void getConnectedPrinters(QObject* context, PrintersDone done);
    static QStringList fallbackPrinters();

    // Hands the document to a browser window whose script opens the print dialog (or, without a
    // browser, to the default program for pages). After one silent second attempt with the default
    // program, a failure is thrown as std::runtime_error.
    static void printWithNativeDialog(const QString& html);

    // Writes the document to filePath: as HTML when it ends in ".html", else as PDF rendered by the
    // headless browser; without a browser or without a PDF, as HTML at filePath + ".html". done gets
    // the path written or none; it runs from the event loop and only while context exists.
    static void saveDocument(QObject* context, const QString& html, const QString& filePath, PathDone done);

    // The desktop's save dialog over parent (the active window when null); done gets the chosen
    // path, with ".pdf" added when it ends in neither ".pdf" nor ".html", or none.
    static void showSaveFileDialog(QWidget* parent, const QString& defaultFileName, PathDone done,
                                   const QString& filter = defaultSaveFilter());
    static QString defaultSaveFilter();

    // Opens the file with its default program; nothing is reported.
    static void openFile(const QString& path);

    static std::optional<QString> _getBrowserExecutable();

    // The rules behind the operations above, open for tests.
    static QString htmlEscape(const QString& text);
    static QString qrImageUrl(const QString& link);
    // The QR image service's scheme, host and port: TARVELO_QR_SERVICE when it is an http(s)
    // address with a host (the stand-in, for a code that scans offline), else the build setting.
    static QString qrServiceBase();
    static QString printPageHtml(const QString& html);
    static QString cleanFileName(const QString& name);
    static QString withDocumentExtension(const QString& path);

    // The local clock of file names and of the document's default date.
    static QDateTime now();

    // How long the service waits for each outside party; an answer after its limit has no effect.
    struct Timeouts {
        int printerListMs = 4000;
        int saveDialogMs = 45000;
        int pdfMs = 25000;
    };
    static Timeouts timeouts();

    // Test seams.
    static void setClockForTests(std::function<QDateTime()> clock);
    static void setTimeoutsForTests(int pdfMs, int printerListMs);
    static void setTempDirForTests(const QString& dir);
    static void resetForTests();
};
