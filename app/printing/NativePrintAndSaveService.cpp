#include "NativePrintAndSaveService.h"

#include "InvoiceFields.h"
#include "core/AppState.h"
#include "core/Guard.h"
#include "core/Money.h"
#include "platform/Browser.h"
#include "platform/FileOpener.h"
#include "platform/PrinterList.h"
#include "platform/ProcessRunner.h"
#include "platform/SaveFileDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <memory>

#ifndef TARVELO_QR_SERVICE_URL
#define TARVELO_QR_SERVICE_URL "https://api.qrserver.com"
#endif

namespace {

constexpr int kPdfTimeoutMs = 25000;
constexpr int kPrinterListTimeoutMs = 4000;

struct Seams {
    std::function<QDateTime()> clock;
    int pdfTimeoutMs = kPdfTimeoutMs;
    int printerListTimeoutMs = kPrinterListTimeoutMs;
    QString tempDir;
};

Seams& seams() {
    static Seams s;
    return s;
}

QString tempDir() {
    return seams().tempDir.isEmpty() ? QDir::tempPath() : seams().tempDir;
}

// Runs done only while the caller's context exists; a null context always runs it.
template <class Fn> auto whileAlive(QObject* context, Fn done) {
    return [hadContext = context != nullptr, ctx = QPointer<QObject>(context), done = std::move(done)](auto&&... a) {
        if (hadContext && !ctx)
            return;
        done(std::forward<decltype(a)>(a)...);
    };
}

// ---------------------------------------------------------------- the invoice document

QString money(double value, const QString& escapedCurrency) {
    return Money::fixed2(value) + QLatin1Char(' ') + escapedCurrency;
}

QString thermalRow(const QString& label, const QString& value, bool bold = false) {
    return QStringLiteral("<div class=\"row%1\"><span>%2</span><span>%3</span></div>\n")
        .arg(bold ? QStringLiteral(" bold") : QString(), label, value);
}

struct Escaped {
    QString number, date, hotel, staff, guest, phone, roomNumber, roomType, serviceDescription, currency, linkPath;
};

Escaped escapeAll(const InvoiceFields& f) {
    auto e = &NativePrintAndSaveService::htmlEscape;
    return {e(f.invoiceNumber),
            e(f.date),
            e(f.hotelName),
            e(f.staffName),
            e(f.guestName),
            e(f.guestPhone),
            e(f.roomNumber),
            e(f.roomType),
            e(f.serviceDescription),
            e(f.currency),
            e(QStringLiteral("/") + f.hotelSlug + QStringLiteral("/invoices/") + f.reference)};
}

const char* kFontFamily = "'Segoe UI', Tahoma, Arial, sans-serif";

QString thermalHtml(const InvoiceFields& f, const Escaped& x, const QString& qrUrl) {
    QString css = QStringLiteral(
                      // "80mm auto" is not a valid size and silently gives Letter: the width is what matters, the
                      // height leaves room for the longest receipt on one page.
                      "@page { size: 80mm 297mm; margin: 3mm; }\n"
                      "* { box-sizing: border-box; }\n"
                      "body { font-family: %1; font-size: 12px; color: #000; margin: 0; }\n"
                      ".center { text-align: center; }\n"
                      ".logo { font-size: 20px; }\n"
                      ".hotel { font-size: 16px; font-weight: bold; }\n"
                      ".subtitle { font-size: 11px; color: #555; }\n"
                      ".row { display: flex; justify-content: space-between; gap: 6px; margin: 3px 0; }\n"
                      ".bold { font-weight: bold; }\n"
                      ".divider { border-top: 1px dashed #000; margin: 6px 0; }\n"
                      ".double-divider { border-top: 2px solid #000; margin: 6px 0; }\n"
                      ".total { font-size: 15px; font-weight: bold; }\n"
                      ".badge { display: inline-block; border: 1px solid #000; border-radius: 6px; padding: 3px 10px;"
                      " font-size: 11px; font-weight: bold; margin: 6px 0; }\n"
                      ".qr { display: block; margin: 4px auto; width: 90px; height: 90px; }\n"
                      ".link { font-size: 8.5px; color: #555; text-align: center; word-break: break-all; }\n"
                      ".footer { font-size: 10px; color: #555; text-align: center; }\n")
                      .arg(QLatin1String(kFontFamily));

    QString body;
    body += QStringLiteral("<div class=\"center\"><div class=\"logo\">🏨</div><div class=\"hotel\">") + x.hotel +
            QStringLiteral("</div><div class=\"subtitle\">إيصال سداد إقامة وخدمات فندقية</div></div>\n");
    body += QStringLiteral("<div class=\"divider\"></div>\n");
    body += thermalRow(QStringLiteral("رقم الفاتورة:"), QStringLiteral("<b>") + x.number + QStringLiteral("</b>"));
    body += thermalRow(QStringLiteral("التاريخ والوقت:"), x.date);
    body += thermalRow(QStringLiteral("الموظف:"), x.staff);
    body += QStringLiteral("<div class=\"divider\"></div>\n");
    body += thermalRow(QStringLiteral("النزيل:"), QStringLiteral("<b>") + x.guest + QStringLiteral("</b>"));
    body += thermalRow(QStringLiteral("هاتف النزيل:"), x.phone);
    body += thermalRow(QStringLiteral("الغرفة:"),
                       QStringLiteral("رقم ") + x.roomNumber + QStringLiteral(" (") + x.roomType + QLatin1Char(')'));
    body += QStringLiteral("<div class=\"divider\"></div>\n");
    body += thermalRow(QStringLiteral("أجرة الإقامة الأساسية:"), money(f.baseAmount, x.currency));
    if (f.hasServiceLine())
        body += thermalRow(QStringLiteral("خدمات (") + x.serviceDescription + QStringLiteral("):"),
                           money(f.serviceAmount, x.currency));
    if (f.hasTaxLine())
        body += thermalRow(QStringLiteral("الضريبة والرسوم:"), money(f.tax, x.currency));
    body += QStringLiteral("<div class=\"double-divider\"></div>\n");
    body += QStringLiteral("<div class=\"row total\"><span>الإجمالي المسدد:</span><span>") +
            money(f.total, x.currency) + QStringLiteral("</span></div>\n");
    body +=
        QStringLiteral("<div class=\"center\"><span class=\"badge\">") +
        (f.paid ? QStringLiteral("✓ تم السداد بالكامل (PAID)") : QStringLiteral("⚠️ غير مسددة (UNPAID)")) +
        QStringLiteral("</span></div>\n");
    body += QStringLiteral("<div class=\"divider\"></div>\n");
    body += QStringLiteral("<img class=\"qr\" src=\"") + qrUrl + QStringLiteral("\" alt=\"QR Code\">\n");
    body += QStringLiteral("<div class=\"link\">") + x.linkPath + QStringLiteral("</div>\n");
    body += QStringLiteral("<div class=\"divider\"></div>\n");
    body += QStringLiteral("<div class=\"footer\">شكراً لإقامتكم معنا | نتمنى لكم رحلة سعيدة<br>"
                           "يرجى الاحتفاظ بهذا الإيصال للمراجعة</div>\n");

    return QStringLiteral("<!DOCTYPE html>\n<html dir=\"rtl\" lang=\"ar\">\n<head>\n<meta charset=\"UTF-8\">\n"
                          "<title>فاتورة إيصال ") +
           x.number + QStringLiteral("</title>\n<style>\n") + css + QStringLiteral("</style>\n</head>\n<body>\n") +
           body + QStringLiteral("</body>\n</html>\n");
}

QString a4ItemRow(const QString& item, const QString& price) {
    return QStringLiteral("<tr><td>%1</td><td>1</td><td>%2</td><td><b>%2</b></td></tr>\n").arg(item, price);
}

QString a4Html(const InvoiceFields& f, const Escaped& x, const QString& qrUrl) {
    const QString css =
        QStringLiteral(
            "@page { size: A4 portrait; margin: 12mm; }\n"
            "* { box-sizing: border-box; }\n"
            "body { font-family: %1; font-size: 13px; color: #1E293B; background: #FFFFFF; margin: 0; }\n"
            ".header { display: flex; justify-content: space-between; align-items: flex-start;"
            " border-bottom: 2px solid #1E293B; padding-bottom: 10px; margin-bottom: 14px; }\n"
            ".hotel { font-size: 22px; font-weight: bold; }\n"
            ".muted { color: #64748B; margin-top: 4px; }\n"
            ".badge { display: inline-block; padding: 5px 14px; border-radius: 14px; font-weight: bold; }\n"
            ".paid { color: #166534; background: #DCFCE7; }\n"
            ".unpaid { color: #B91C1C; background: #FEE2E2; }\n"
            ".ref { font-size: 11px; text-align: left; margin-top: 6px; }\n"
            ".panel { display: flex; gap: 10px; background: #F8FAFC; border: 1px solid #E2E8F0; border-radius: 8px;"
            " padding: 10px; margin-bottom: 14px; }\n"
            ".panel > div { flex: 1; }\n"
            ".panel h4 { margin: 0 0 6px 0; font-size: 12px; color: #475569; }\n"
            "table { width: 100%; border-collapse: collapse; margin-bottom: 14px; }\n"
            "th, td { border: 1px solid #CBD5E1; padding: 7px; text-align: right; }\n"
            "th { background: #F1F5F9; }\n"
            ".bottom { display: flex; justify-content: space-between; align-items: flex-start; }\n"
            ".qrbox { width: 170px; text-align: center; }\n"
            ".qr { display: block; margin: 0 auto; width: 105px; height: 105px; }\n"
            ".qrlabel { font-size: 10px; font-weight: bold; margin-top: 4px; }\n"
            ".link { font-size: 8.5px; word-break: break-all; }\n"
            ".totals { width: 300px; border: 1px solid #E2E8F0; border-radius: 8px; padding: 10px; }\n"
            ".line { display: flex; justify-content: space-between; margin: 4px 0; }\n"
            ".grand { border-top: 1px solid #CBD5E1; padding-top: 6px; font-size: 15px; font-weight: bold;"
            " color: #1D4ED8; }\n"
            ".signatures { display: flex; justify-content: space-around; margin-top: 50px; }\n"
            ".signature { text-align: center; }\n"
            ".signature .dots { width: 160px; border-bottom: 1px dotted #1E293B; height: 36px; }\n"
            ".footer { border-top: 1px solid #E2E8F0; margin-top: 24px; padding-top: 8px; font-size: 11px;"
            " color: #64748B; text-align: center; }\n")
            .arg(QLatin1String(kFontFamily));

    const QString room = x.roomNumber + QStringLiteral(" (") + x.roomType + QLatin1Char(')');
    QString body;
    body += QStringLiteral("<div class=\"header\">\n<div>\n<div class=\"hotel\">🏨 ") + x.hotel +
            QStringLiteral("</div>\n<div class=\"muted\">نظام الإدارة الفندقية المتكامل · قسم المحاسبة والفوترة "
                           "الرسمية</div>\n<div class=\"muted\">المصدر / المحاسب: ") +
            x.staff + QStringLiteral(" · تاريخ الإصدار: ") + x.date + QStringLiteral("</div>\n</div>\n<div>\n");
    body += f.paid ? QStringLiteral("<span class=\"badge paid\">مدفوعة بالكامل ✓</span>\n")
                   : QStringLiteral("<span class=\"badge unpaid\">غير مسددة ⚠️</span>\n");
    body += QStringLiteral("<div class=\"ref\">REF: ") + x.number + QStringLiteral("</div>\n</div>\n</div>\n");

    body += QStringLiteral("<div class=\"panel\">\n<div><h4>بيانات النزيل المستفيد</h4><div><b>") + x.guest +
            QStringLiteral("</b></div><div>الهاتف: ") + x.phone + QStringLiteral("</div></div>\n");
    body += QStringLiteral("<div><h4>بيانات الغرفة والإقامة</h4><div>غرفة رقم ") + x.roomNumber +
            QStringLiteral("</div><div>تصنيف: ") + x.roomType + QStringLiteral("</div></div>\n");
    body += QStringLiteral("<div><h4>رقم الفاتورة والمرجع</h4><div><b>") + x.number +
            QStringLiteral("</b></div><div>العملة المعتمدة: ") + x.currency + QStringLiteral("</div></div>\n</div>\n");

    body += QStringLiteral("<table>\n<tr><th style=\"width:50%\">بيان الخدمة / بند الإقامة</th>"
                           "<th style=\"width:15%\">الكمية</th><th style=\"width:15%\">السعر الفردي</th>"
                           "<th style=\"width:20%\">الإجمالي</th></tr>\n");
    body += a4ItemRow(QStringLiteral("إقامة فندقية - غرفة رقم ") + room, money(f.baseAmount, x.currency));
    if (f.hasServiceLine())
        body += a4ItemRow(QStringLiteral("خدمات فندقية إضافية: ") + x.serviceDescription,
                          money(f.serviceAmount, x.currency));
    if (f.hasTaxLine())
        body += a4ItemRow(QStringLiteral("الضريبة والرسوم الفندقية"), money(f.tax, x.currency));
    body += QStringLiteral("</table>\n");

    body += QStringLiteral("<div class=\"bottom\">\n<div class=\"qrbox\"><img class=\"qr\" src=\"") + qrUrl +
            QStringLiteral("\" alt=\"QR Code\"><div class=\"qrlabel\">رمز التحقق الرقمي من الفاتورة</div>"
                           "<div class=\"link\">") +
            x.linkPath + QStringLiteral("</div></div>\n<div class=\"totals\">\n");
    body += QStringLiteral("<div class=\"line\"><span>المجموع الفرعي للإقامة:</span><span>") +
            money(f.baseAmount, x.currency) + QStringLiteral("</span></div>\n");
    if (f.hasServiceLine())
        body += QStringLiteral("<div class=\"line\"><span>الخدمات الإضافية:</span><span>") +
                money(f.serviceAmount, x.currency) + QStringLiteral("</span></div>\n");
    if (f.hasTaxLine())
        body += QStringLiteral("<div class=\"line\"><span>الضريبة:</span><span>") + money(f.tax, x.currency) +
                QStringLiteral("</span></div>\n");
    body += QStringLiteral("<div class=\"line grand\"><span>المبلغ الإجمالي النهائي:</span><span>") +
            money(f.total, x.currency) + QStringLiteral("</span></div>\n</div>\n</div>\n");

    body += QStringLiteral("<div class=\"signatures\">\n");
    for (const char* who : {"توقيع النزيل المستلم", "المحاسب المسؤول", "ختم وتوقيع إدارة الفندق"})
        body += QStringLiteral("<div class=\"signature\"><div>") + QString::fromUtf8(who) +
                QStringLiteral("</div><div class=\"dots\"></div></div>\n");
    body += QStringLiteral("</div>\n");
    body += QStringLiteral("<div class=\"footer\"><div>") + x.hotel +
            QStringLiteral(" · نظام الإدارة الفندقية الموحد</div><div>شكراً لاختياركم فندقنا · نتمنى لكم إقامة "
                           "سعيدة ومميزة</div></div>\n");

    return QStringLiteral("<!DOCTYPE html>\n<html dir=\"rtl\" lang=\"ar\">\n<head>\n<meta charset=\"UTF-8\">\n"
                          "<title>فاتورة رسمية ") +
           x.number + QStringLiteral("</title>\n<style>\n") + css + QStringLiteral("</style>\n</head>\n<body>\n") +
           body + QStringLiteral("</body>\n</html>\n");
}

// ---------------------------------------------------------------- files

// A new page in the temporary folder, created exclusively and readable by the owner only: it
// holds guests' data. Throws when no page can be written.
QString writeTemporaryPage(const QString& prefix, const QString& html) {
    const QString stem =
        QDir(tempDir()).filePath(prefix + QString::number(NativePrintAndSaveService::now().toMSecsSinceEpoch()));
    const QByteArray bytes = html.toUtf8();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path =
            stem + (attempt ? QStringLiteral("_%1").arg(attempt) : QString()) + QStringLiteral(".html");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            if (file.exists())
                continue; // taken: try the next name
            throw std::runtime_error("cannot create " + path.toStdString() + ": " + file.errorString().toStdString());
        }
        if (file.write(bytes) != bytes.size() || !file.flush())
            throw std::runtime_error("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
        return path;
    }
    throw std::runtime_error("no free temporary page name at " + stem.toStdString());
}

bool writeDocument(const QString& path, const QString& html) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = html.toUtf8();
    return file.write(bytes) == bytes.size() && file.commit();
}

QString pageUrl(const QString& path) {
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

// One save that renders a PDF: the paths it made and the callers' answer.
struct SaveJob {
    QString html;
    QString filePath;
    QString exportPage;
    QString asidePath; // the earlier document at filePath, moved out of the way while rendering
    std::unique_ptr<QTemporaryDir> profile;
    NativePrintAndSaveService::PathDone done;
    bool answered = false;

    void answer(const std::optional<QString>& path) {
        if (answered)
            return;
        answered = true;
        done(path);
    }

    // A non-empty file already at the chosen path must not pass for the new document.
    bool setAsideEarlierDocument() {
        const QFileInfo info(filePath);
        if (!info.isFile() || info.size() == 0)
            return true;
        for (int n = 0; n < 100; ++n) {
            const QString candidate =
                info.absoluteDir().filePath(QStringLiteral(".%1.previous-%2").arg(info.fileName()).arg(n));
            if (QFileInfo::exists(candidate))
                continue;
            if (!QFile::rename(filePath, candidate))
                return false;
            asidePath = candidate;
            return true;
        }
        return false;
    }

    void putBackEarlierDocument() {
        if (asidePath.isEmpty())
            return;
        QFile::remove(filePath);
        QFile::rename(asidePath, filePath);
        asidePath.clear();
    }

    void dropEarlierDocument() {
        if (!asidePath.isEmpty())
            QFile::remove(asidePath);
        asidePath.clear();
    }

    // After the rendering (or without a browser): judge by what lies at the chosen path.
    void finish() {
        const QFileInfo info(filePath);
        if (info.isFile() && info.size() > 0) {
            dropEarlierDocument();
            QFile::remove(exportPage);
            answer(filePath);
            return;
        }
        if (!info.exists()) {
            putBackEarlierDocument();
            const QString htmlPath = filePath + QStringLiteral(".html");
            answer(writeDocument(htmlPath, html) ? std::optional<QString>(htmlPath) : std::nullopt);
            return;
        }
        putBackEarlierDocument();
        answer(std::nullopt);
    }
};

void deliverLater(NativePrintAndSaveService::PathDone done, std::optional<QString> path) {
    QTimer::singleShot(0, qApp, Guard::wrap([done = std::move(done), path] { done(path); }));
}

} // namespace

// ---------------------------------------------------------------- the document

QString NativePrintAndSaveService::htmlEscape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        case '\'':
            out += QStringLiteral("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString NativePrintAndSaveService::qrImageUrl(const QString& link) {
    // The setting may carry the service's path; only its scheme and host count.
    const QUrl service(QStringLiteral(TARVELO_QR_SERVICE_URL));
    const QString base = service.isValid() && !service.host().isEmpty()
                             ? service.scheme() + QStringLiteral("://") + service.authority()
                             : QStringLiteral(TARVELO_QR_SERVICE_URL);
    return base + QStringLiteral("/v1/create-qr-code/?size=140x140&margin=0&data=") +
           QString::fromLatin1(QUrl::toPercentEncoding(link, "!*'()"));
}

QString NativePrintAndSaveService::buildInvoiceHtml(const Json& invoice, const QString& format) {
    const InvoiceFields f = InvoiceFields::read(invoice);
    QString root = AppState::serverBaseUrl();
    if (root.isEmpty())
        root = AppState::defaultSiteRoot;
    const QString link = root + QStringLiteral("/") + f.hotelSlug + QStringLiteral("/invoices/") + f.reference;
    const QString qr = qrImageUrl(link);
    const Escaped x = escapeAll(f);
    return format == QLatin1String("thermal") ? thermalHtml(f, x, qr) : a4Html(f, x, qr);
}

// ---------------------------------------------------------------- printers

QStringList NativePrintAndSaveService::fallbackPrinters() {
    return {QStringLiteral("طابعة النظام الافتراضية (Default Printer)"), QStringLiteral("Microsoft Print to PDF")};
}

void NativePrintAndSaveService::getConnectedPrinters(QObject* context, PrintersDone done) {
    auto deliver = whileAlive(context, std::move(done));
    try {
        platform::printerList().fetch(seams().printerListTimeoutMs,
                                      Guard::wrap([deliver](const std::optional<QStringList>& names) {
                                          deliver(names && !names->isEmpty() ? *names : fallbackPrinters());
                                      }));
    } catch (...) {
        QTimer::singleShot(0, qApp, Guard::wrap([deliver] { deliver(fallbackPrinters()); }));
    }
}

// ---------------------------------------------------------------- printing

QString NativePrintAndSaveService::printPageHtml(const QString& html) {
    if (html.contains(QLatin1String("window.print()")))
        return html;
    return QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"UTF-8\">\n<script>\n"
                          "window.addEventListener('load', function () {\n"
                          "  setTimeout(function () { window.print(); }, 400);\n"
                          "});\n</script>\n</head>\n<body>\n") +
           html + QStringLiteral("\n</body>\n</html>\n");
}

std::optional<QString> NativePrintAndSaveService::_getBrowserExecutable() {
    return platform::browser().executable();
}

void NativePrintAndSaveService::printWithNativeDialog(const QString& html) {
    try {
        const QString page = writeTemporaryPage(QStringLiteral("hotel_print_"), printPageHtml(html));
        if (const auto exe = _getBrowserExecutable()) {
            if (!platform::processRunner().startDetached(*exe, platform::browser().printWindowArguments(pageUrl(page))))
                throw std::runtime_error("the browser could not be started: " + exe->toStdString());
        } else if (!platform::fileOpener().open(page)) {
            throw std::runtime_error("no program opened " + page.toStdString());
        }
        return;
    } catch (...) {
        // One more try with the default program for pages.
    }
    const QString page = writeTemporaryPage(QStringLiteral("hotel_print_"), printPageHtml(html));
    if (!platform::fileOpener().open(page))
        throw std::runtime_error("no program could open the print page " + page.toStdString());
}

// ---------------------------------------------------------------- saving

void NativePrintAndSaveService::saveDocument(QObject* context, const QString& html, const QString& filePath,
                                             PathDone done) {
    auto deliver = whileAlive(context, std::move(done));
    try {
        const QFileInfo target(filePath);
        if (filePath.isEmpty() || !QDir().mkpath(target.absolutePath()))
            return deliverLater(deliver, std::nullopt);
        if (filePath.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
            return deliverLater(deliver,
                                writeDocument(filePath, html) ? std::optional<QString>(filePath) : std::nullopt);

        auto job = std::make_shared<SaveJob>();
        job->html = html;
        job->filePath = filePath;
        job->done = deliver;
        job->exportPage = writeTemporaryPage(QStringLiteral("hotel_export_"), html);
        if (!job->setAsideEarlierDocument())
            return deliverLater(deliver, std::nullopt);

        const auto exe = _getBrowserExecutable();
        if (!exe) {
            QTimer::singleShot(0, qApp, Guard::wrap([job] { job->finish(); }));
            return;
        }
        job->profile =
            std::make_unique<QTemporaryDir>(QDir(tempDir()).filePath(QStringLiteral("hotel_browser_XXXXXX")));
        if (!job->profile->isValid()) {
            job->putBackEarlierDocument();
            return deliverLater(deliver, std::nullopt);
        }
        const QStringList args =
            platform::browser().pdfArguments(pageUrl(job->exportPage), filePath, job->profile->path());
        platform::processRunner().run(*exe, args, seams().pdfTimeoutMs,
                                      Guard::wrap([job](const platform::ProcessResult& r) {
                                          // Whatever happens, the caller gets one answer.
                                          struct Ensure {
                                              SaveJob& j;
                                              ~Ensure() { j.answer(std::nullopt); }
                                          } ensure{*job};
                                          job->profile.reset();
                                          if (r.timedOut) {
                                              job->putBackEarlierDocument();
                                              return;
                                          }
                                          job->finish();
                                      }));
    } catch (...) {
        deliverLater(deliver, std::nullopt);
    }
}

// ---------------------------------------------------------------- the save dialog

QString NativePrintAndSaveService::defaultSaveFilter() {
    return QStringLiteral("ملفات PDF (*.pdf)|*.pdf|ملفات HTML (*.html)|*.html|جميع الملفات (*.*)|*.*");
}

QString NativePrintAndSaveService::cleanFileName(const QString& name) {
    static const QString forbidden = QStringLiteral("\"'<>:/\\|?*");
    QString out;
    for (const QChar c : name)
        if (!forbidden.contains(c) && c.category() != QChar::Other_Control)
            out += c;
    return out;
}

QString NativePrintAndSaveService::withDocumentExtension(const QString& path) {
    if (path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ||
        path.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
        return path;
    return path + QStringLiteral(".pdf");
}

void NativePrintAndSaveService::showSaveFileDialog(QWidget* parent, const QString& defaultFileName, PathDone done,
                                                   const QString& filter) {
    QWidget* over = parent;
    if (!over)
        over = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    auto deliver = whileAlive(parent, std::move(done));
    try {
        platform::saveFileDialog().ask(over, QStringLiteral("اختر مكان حفظ الملف"), cleanFileName(defaultFileName),
                                       filter, Guard::wrap([deliver](const std::optional<QString>& path) {
                                           const QString chosen = path ? path->trimmed() : QString();
                                           deliver(chosen.isEmpty() ? std::nullopt
                                                                    : std::optional(withDocumentExtension(chosen)));
                                       }));
    } catch (...) {
        deliverLater(deliver, std::nullopt);
    }
}

// ---------------------------------------------------------------- opening

void NativePrintAndSaveService::openFile(const QString& path) {
    try {
        platform::fileOpener().open(path);
    } catch (...) {
    }
}

// ---------------------------------------------------------------- seams

QDateTime NativePrintAndSaveService::now() {
    return seams().clock ? seams().clock() : QDateTime::currentDateTime();
}

void NativePrintAndSaveService::setClockForTests(std::function<QDateTime()> clock) {
    seams().clock = std::move(clock);
}

void NativePrintAndSaveService::setTimeoutsForTests(int pdfMs, int printerListMs) {
    seams().pdfTimeoutMs = pdfMs;
    seams().printerListTimeoutMs = printerListMs;
}

void NativePrintAndSaveService::setTempDirForTests(const QString& dir) {
    seams().tempDir = dir;
}

void NativePrintAndSaveService::resetForTests() {
    seams() = Seams{};
}
