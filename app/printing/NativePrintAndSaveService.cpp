/*
 * Builds the printable HTML for invoices, as an 80 mm roll receipt or an A4 page, and for account
 * statements, then carries pages to a printer or to a file. Invoice values come from InvoiceFields
 * and are escaped once into Escaped; thermalHtml or a4Html then lays them out. Statements come
 * from StatementFields. Printing writes a private temporary page and opens it in a browser print
 * window or the default program. Saving writes HTML directly, or lets a headless browser render a
 * PDF through SaveJob, which sets any earlier file aside and judges the result by what lies at the
 * path. The clock, time limits and temporary folder live in the shared Seams, which tests replace.
 */
#include "NativePrintAndSaveService.h"

#include "InvoiceFields.h"
#include "StatementFields.h"
#include "core/AppState.h"
#include "core/Guard.h"
#include "ui/ModalLayer.h"
#include "core/Money.h"
#include "platform/Browser.h"
#include "platform/FileOpener.h"
#include "platform/PrinterList.h"
#include "platform/ProcessRunner.h"
#include "platform/SaveFileDialog.h"
#include "ui/Bidi.h"
#include "ui/Tokens.h"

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
// The default base of the QR image service. qrImageUrl keeps only its scheme and authority.
#define TARVELO_QR_SERVICE_URL "https://api.qrserver.com"
#endif

namespace {

// The replaceable clock, time limits and temporary folder, shared by every call of the service. An
// empty clock or folder means the real one: see now() and tempDir(). resetForTests puts back the
// defaults.
struct Seams {
    std::function<QDateTime()> clock;
    NativePrintAndSaveService::Timeouts timeouts;
    QString tempDir;
};

// A function-local static, built on first use, so the seams exist before any call needs them,
// whatever the order of static initialisation.
Seams& seams() {
    static Seams s;
    return s;
}

// An empty setting means the system's temporary folder.
QString tempDir() {
    return seams().tempDir.isEmpty() ? QDir::tempPath() : seams().tempDir;
}

// Runs done only while the caller's context exists; a null context always runs it.
template <class Fn> auto whileAlive(QObject* context, Fn done) {
    // hadContext tells "no context given" from "context destroyed", because the QPointer is null
    // in both cases. Example: getConnectedPrinters called with a dialog that closes before the
    // list arrives drops the answer. Called with nullptr, it always answers.
    return [hadContext = context != nullptr, ctx = QPointer<QObject>(context), done = std::move(done)](auto&&... a) {
        if (hadContext && !ctx)
            return;
        done(std::forward<decltype(a)>(a)...);
    };
}

// ---------------------------------------------------------------- the invoice document

// A value that reads left to right (a date, a phone, a code, an amount, the link path) in its own
// isolate: in the right-to-left document "+963…" would print "963…+" and "/a/b" "a/b/".
QString ltrValue(const QString& escaped) {
    // A value that reads right to left is returned as it is. Only left-to-right values are
    // wrapped.
    return Ui::readsLeftToRight(escaped) ? Ui::htmlLtr(escaped) : escaped;
}

// An amount and its currency on one line: the amount a left-to-right run; a Latin code goes with it
// ("1250.00 USD"), an Arabic currency text follows it in the page's reading order.
QString money(double value, const QString& escapedCurrency) {
    // Money::fixed2 formats the amount with two decimals. The .amount span is nowrap in every
    // style sheet here, so an amount never breaks away from its currency.
    return QStringLiteral("<span class=\"amount\">") + Ui::htmlAmountText(Money::fixed2(value), escapedCurrency) +
           QStringLiteral("</span>");
}

// The document's colours by the names its style sheet uses ("{muted}"), from the tokens.
QString withColours(QString css, std::initializer_list<std::pair<const char*, QRgb>> colours) {
    // Every occurrence of each "{name}" placeholder is replaced. The rules' own braces have a
    // space after "{", so they never match a placeholder. A placeholder missing from the list
    // stays in the CSS as it is.
    for (const auto& [name, rgb] : colours)
        css.replace(QLatin1Char('{') + QLatin1String(name) + QLatin1Char('}'), Ui::css(rgb));
    return css;
}

QString thermalRow(const QString& label, const QString& value, bool bold = false) {
    // label and value go in as given, so callers must pass escaped or built HTML. The
    // three-argument arg replaces %1 to %3 in one pass, so a "%2" inside a value is not
    // substituted again.
    return QStringLiteral("<div class=\"row%1\"><span>%2</span><span>%3</span></div>\n")
        .arg(bold ? QStringLiteral(" bold") : QString(), label, value);
}

struct Escaped {
    // Each text of the invoice after htmlEscape, built once by escapeAll and shared by both
    // layouts. Fields that came as received are also direction-isolated.
    QString number, date, hotel, staff, guest, phone, roomNumber, roomType, serviceDescription, currency, linkPath;
};

// Texts shown as received (names, the room) are isolated in their own direction: a Latin "Smith Jr."
// keeps its "." in the right-to-left page.
Escaped escapeAll(const InvoiceFields& f) {
    // The link path is the QR link without the server root. Example: slug "grand" and reference
    // "INV-7" give "/grand/invoices/INV-7", escaped like every other field.
    auto e = &NativePrintAndSaveService::htmlEscape;
    auto isolated = [e](const QString& text) { return Ui::htmlIsolate(e(text)); };
    return {e(f.invoiceNumber),
            e(f.date),
            isolated(f.hotelName),
            isolated(f.staffName),
            isolated(f.guestName),
            e(f.guestPhone),
            isolated(f.roomNumber),
            isolated(f.roomType),
            isolated(f.serviceDescription),
            e(f.currency),
            e(QStringLiteral("/") + f.hotelSlug + QStringLiteral("/invoices/") + f.reference)};
}

// The font stack that all three documents insert through %1.
const char* kFontFamily = "'Segoe UI', Tahoma, Arial, sans-serif";

// A roll printer feeds as much paper as the page is long: the receipt's page is 80 mm wide and as
// long as the receipt. No page size can say "as long as the content" ("80mm auto" is invalid and
// silently gives Letter), so the script below measures the receipt at the printed width and sets
// the rule; it runs in the print window and under the headless PDF rendering alike. The rule in
// the head is what a page without scripts gets.
const char* kReceiptPageRule = "<style id=\"receipt-page\">@page { size: 80mm 297mm; margin: 3mm; }</style>\n";
// fit() runs once as the script is parsed, which is after #receipt because the script follows it
// in the body. It runs again on load and before printing, so late images and fonts are counted.
// Example: a receipt 600 CSS px tall at 74 mm gives ceil(600 × 25.4 / 96) = 159 mm, plus 8, which
// is a page 80 mm × 167 mm.
const char* kReceiptPageScript =
    "<script>\n"
    "(function () {\n"
    "  function fit() {\n"
    "    var receipt = document.getElementById('receipt');\n"
    "    var rule = document.getElementById('receipt-page');\n"
    "    if (!receipt || !rule) return;\n"
    "    var width = receipt.style.width;\n"
    "    receipt.style.width = '74mm';\n" // 80 mm less the two 3 mm margins
    "    var height = receipt.getBoundingClientRect().height;\n"
    "    receipt.style.width = width;\n"
    "    var mm = Math.ceil(height * 25.4 / 96) + 6 + 2;\n" // both margins and a little slack
    "    rule.textContent = '@page { size: 80mm ' + mm + 'mm; margin: 3mm; }';\n"
    "  }\n"
    "  fit();\n"
    "  window.addEventListener('load', fit);\n"
    "  window.addEventListener('beforeprint', fit);\n"
    "})();\n"
    "</script>\n";

// The roll receipt. The body goes inside #receipt, because that is the element the page script
// measures. The fixed page rule sits in the head and the script after the receipt, so a page
// without scripts still prints on an 80 mm page.
QString thermalHtml(const InvoiceFields& f, const Escaped& x, const QString& qrUrl) {
    QString css =
        QStringLiteral("* { box-sizing: border-box; }\n"
                       "#receipt { display: flow-root; }\n"
                       "body { font-family: %1; font-size: 12px; color: #000; margin: 0; }\n"
                       ".center { text-align: center; }\n"
                       ".logo { font-size: 20px; }\n"
                       ".hotel { font-size: 16px; font-weight: bold; }\n"
                       ".subtitle { font-size: 11px; color: #555; }\n"
                       ".row { display: flex; justify-content: space-between; gap: 6px; margin: 3px 0; }\n"
                       ".amount { white-space: nowrap; }\n"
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

    // The hotel name is already escaped and isolated; every value in these rows comes from Escaped
    // or money().
    QString body;
    body += QStringLiteral("<div class=\"center\"><div class=\"logo\">🏨</div><div class=\"hotel\">") + x.hotel +
            QStringLiteral("</div><div class=\"subtitle\">إيصال سداد إقامة وخدمات فندقية</div></div>\n");
    body += QStringLiteral("<div class=\"divider\"></div>\n");
    body += thermalRow(QStringLiteral("رقم الفاتورة:"),
                       QStringLiteral("<b>") + ltrValue(x.number) + QStringLiteral("</b>"));
    body += thermalRow(QStringLiteral("التاريخ والوقت:"), ltrValue(x.date));
    body += thermalRow(QStringLiteral("الموظف:"), x.staff);
    body += QStringLiteral("<div class=\"divider\"></div>\n");
    body += thermalRow(QStringLiteral("النزيل:"), QStringLiteral("<b>") + x.guest + QStringLiteral("</b>"));
    body += thermalRow(QStringLiteral("هاتف النزيل:"), ltrValue(x.phone));
    body += thermalRow(QStringLiteral("الغرفة:"),
                       QStringLiteral("رقم ") + x.roomNumber + QStringLiteral(" (") + x.roomType + QLatin1Char(')'));
    body += QStringLiteral("<div class=\"divider\"></div>\n");
    body += thermalRow(QStringLiteral("أجرة الإقامة الأساسية:"), money(f.baseAmount, x.currency));
    // A service line appears only when its amount is above 0. The tax line below follows the same
    // rule, so a zero or negative amount prints no line, while the total still counts it.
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
    // The same QR image URL is used by both layouts. The data it encodes is the full link built in
    // buildInvoiceHtml.
    body += QStringLiteral("<img class=\"qr\" src=\"") + qrUrl + QStringLiteral("\" alt=\"QR Code\">\n");
    body += QStringLiteral("<div class=\"link\">") + ltrValue(x.linkPath) + QStringLiteral("</div>\n");
    body += QStringLiteral("<div class=\"divider\"></div>\n");
    body += QStringLiteral("<div class=\"footer\">شكراً لإقامتكم معنا | نتمنى لكم رحلة سعيدة<br>"
                           "يرجى الاحتفاظ بهذا الإيصال للمراجعة</div>\n");

    // The title carries the escaped invoice number. The page rule is placed after the style sheet,
    // and the script after the receipt, for the reasons given above the page script.
    return QStringLiteral("<!DOCTYPE html>\n<html dir=\"rtl\" lang=\"ar\">\n<head>\n<meta charset=\"UTF-8\">\n"
                          "<title>فاتورة إيصال ") +
           x.number + QStringLiteral("</title>\n<style>\n") + css + QStringLiteral("</style>\n") +
           QLatin1String(kReceiptPageRule) + QStringLiteral("</head>\n<body>\n<div id=\"receipt\">\n") + body +
           QStringLiteral("</div>\n") + QLatin1String(kReceiptPageScript) + QStringLiteral("</body>\n</html>\n");
}

// The quantity is always 1, so the unit price and the line total are the same amount, and %2 is
// used twice.
QString a4ItemRow(const QString& item, const QString& price) {
    return QStringLiteral("<tr><td>%1</td><td>1</td><td>%2</td><td><b>%2</b></td></tr>\n").arg(item, price);
}

// The A4 invoice. Its page size comes from the fixed @page rule, so no measuring script is needed.
// Colours come from the UI's theme tokens through withColours.
QString a4Html(const InvoiceFields& f, const Escaped& x, const QString& qrUrl) {
    const QString css = withColours(
        QStringLiteral(
            "@page { size: A4 portrait; margin: 12mm; }\n"
            "* { box-sizing: border-box; }\n"
            "body { font-family: %1; font-size: 13px; color: {ink}; background: {paper}; margin: 0; }\n"
            ".header { display: flex; justify-content: space-between; align-items: flex-start;"
            " border-bottom: 2px solid {ink}; padding-bottom: 10px; margin-bottom: 14px; }\n"
            ".hotel { font-size: 22px; font-weight: bold; }\n"
            ".muted { color: {muted}; margin-top: 4px; }\n"
            ".badge { display: inline-block; padding: 5px 14px; border-radius: 14px; font-weight: bold; }\n"
            ".paid { color: {paidInk}; background: {paidTint}; }\n"
            ".unpaid { color: {unpaidInk}; background: {unpaidTint}; }\n"
            ".ref { font-size: 11px; text-align: left; margin-top: 6px; }\n"
            ".panel { display: flex; gap: 10px; background: {panel}; border: 1px solid {line}; border-radius: 8px;"
            " padding: 10px; margin-bottom: 14px; }\n"
            ".panel > div { flex: 1; }\n"
            ".panel h4 { margin: 0 0 6px 0; font-size: 12px; color: {caption}; }\n"
            "table { width: 100%; border-collapse: collapse; margin-bottom: 14px; }\n"
            "th, td { border: 1px solid {rule}; padding: 7px; text-align: right; }\n"
            "th { background: {head}; }\n"
            ".bottom { display: flex; justify-content: space-between; align-items: flex-start; }\n"
            ".qrbox { width: 170px; text-align: center; }\n"
            ".qr { display: block; margin: 0 auto; width: 105px; height: 105px; }\n"
            ".qrlabel { font-size: 10px; font-weight: bold; margin-top: 4px; }\n"
            ".link { font-size: 8.5px; word-break: break-all; }\n"
            ".totals { width: 300px; border: 1px solid {line}; border-radius: 8px; padding: 10px; }\n"
            ".line { display: flex; justify-content: space-between; margin: 4px 0; }\n"
            ".amount { white-space: nowrap; }\n"
            ".grand { border-top: 1px solid {rule}; padding-top: 6px; font-size: 15px; font-weight: bold;"
            " color: {accent}; }\n"
            ".signatures { display: flex; justify-content: space-around; margin-top: 50px; }\n"
            ".signature { text-align: center; }\n"
            ".signature .dots { width: 160px; border-bottom: 1px dotted {ink}; height: 36px; }\n"
            ".footer { border-top: 1px solid {line}; margin-top: 24px; padding-top: 8px; font-size: 11px;"
            " color: {muted}; text-align: center; }\n")
            .arg(QLatin1String(kFontFamily)),
        {{"ink", Ui::Colour::TextStrong},
         {"paper", Ui::Colour::Surface},
         {"muted", Ui::Colour::TextMuted},
         {"paidInk", Ui::toneColours(Ui::Tone::Success).text},
         {"paidTint", Ui::toneColours(Ui::Tone::Success).tint},
         {"unpaidInk", Ui::Palette::Red700},
         {"unpaidTint", Ui::toneColours(Ui::Tone::Danger).tint},
         {"panel", Ui::Colour::SurfaceAlt},
         {"line", Ui::Colour::BorderSoft},
         {"caption", Ui::Colour::TextSecondary},
         {"rule", Ui::Colour::Border},
         {"head", Ui::Colour::Page},
         {"accent", Ui::Colour::Accent}});

    // The room number and type, both already escaped and isolated, shown as "number (type)" in the
    // first item row.
    const QString room = x.roomNumber + QStringLiteral(" (") + x.roomType + QLatin1Char(')');
    QString body;
    body += QStringLiteral("<div class=\"header\">\n<div>\n<div class=\"hotel\">🏨 ") + x.hotel +
            QStringLiteral("</div>\n<div class=\"muted\">نظام الإدارة الفندقية المتكامل · قسم المحاسبة والفوترة "
                           "الرسمية</div>\n<div class=\"muted\">المصدر / المحاسب: ") +
            x.staff + QStringLiteral(" · تاريخ الإصدار: ") + ltrValue(x.date) +
            QStringLiteral("</div>\n</div>\n<div>\n");
    // The paid and unpaid badges differ only in class and text. Their colours are the
    // paidInk/paidTint and unpaidInk/unpaidTint tokens above.
    body += f.paid ? QStringLiteral("<span class=\"badge paid\">مدفوعة بالكامل ✓</span>\n")
                   : QStringLiteral("<span class=\"badge unpaid\">غير مسددة ⚠️</span>\n");
    // A Latin line: the label and the number in one isolate, the colon stays between them.
    body += QStringLiteral("<div class=\"ref\">") + ltrValue(QStringLiteral("REF: ") + x.number) +
            QStringLiteral("</div>\n</div>\n</div>\n");

    body += QStringLiteral("<div class=\"panel\">\n<div><h4>بيانات النزيل المستفيد</h4><div><b>") + x.guest +
            QStringLiteral("</b></div><div>الهاتف: ") + ltrValue(x.phone) + QStringLiteral("</div></div>\n");
    body += QStringLiteral("<div><h4>بيانات الغرفة والإقامة</h4><div>غرفة رقم ") + x.roomNumber +
            QStringLiteral("</div><div>تصنيف: ") + x.roomType + QStringLiteral("</div></div>\n");
    body += QStringLiteral("<div><h4>رقم الفاتورة والمرجع</h4><div><b>") + ltrValue(x.number) +
            QStringLiteral("</b></div><div>العملة المعتمدة: ") + Ui::htmlIsolate(x.currency) +
            QStringLiteral("</div></div>\n</div>\n");

    body += QStringLiteral("<table>\n<tr><th style=\"width:50%\">بيان الخدمة / بند الإقامة</th>"
                           "<th style=\"width:15%\">الكمية</th><th style=\"width:15%\">السعر الفردي</th>"
                           "<th style=\"width:20%\">الإجمالي</th></tr>\n");
    // The stay is always the first row. The service and tax rows follow it only when their amounts
    // are positive, the same rule the totals box uses below.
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
            ltrValue(x.linkPath) + QStringLiteral("</div></div>\n<div class=\"totals\">\n");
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
    // Three fixed signature boxes, each a caption over a dotted line.
    for (const char* who : {"توقيع النزيل المستلم", "المحاسب المسؤول", "ختم وتوقيع إدارة الفندق"})
        body += QStringLiteral("<div class=\"signature\"><div>") + QString::fromUtf8(who) +
                QStringLiteral("</div><div class=\"dots\"></div></div>\n");
    body += QStringLiteral("</div>\n");
    body += QStringLiteral("<div class=\"footer\"><div>") + x.hotel +
            QStringLiteral(" · نظام الإدارة الفندقية الموحد</div><div>شكراً لاختياركم فندقنا · نتمنى لكم إقامة "
                           "سعيدة ومميزة</div></div>\n");

    // Unlike the receipt, no page rule or script is added: the A4 @page rule in the style sheet is
    // enough.
    return QStringLiteral("<!DOCTYPE html>\n<html dir=\"rtl\" lang=\"ar\">\n<head>\n<meta charset=\"UTF-8\">\n"
                          "<title>فاتورة رسمية ") +
           x.number + QStringLiteral("</title>\n<style>\n") + css + QStringLiteral("</style>\n</head>\n<body>\n") +
           body + QStringLiteral("</body>\n</html>\n");
}

// ---------------------------------------------------------------- the account statement

// A text of the report or a row as received, escaped for the page.
QString escapedText(const Json& record, const char* key) {
    // The value is read through StatementFields::text, then escaped. Isolating it is left to the
    // caller.
    return NativePrintAndSaveService::htmlEscape(StatementFields::text(record, key));
}

// Two decimals without thousands separators; a text amount is read as every screen reads it
// ("1,250.00" is 1250), 0 when it cannot be read.
QString statementAmount(const Json& value) {
    // Every statement amount goes through here, so cards and rows format alike. Example: the text
    // "1,250.00" prints "1250.00", and an unreadable value prints "0.00".
    return Money::fixed2(Money::amountOf(value));
}

// %1 takes the font stack. The {name} placeholders are filled by statementCss from fixed palette
// colours.
const char* kStatementCss =
    "@page { size: A4 portrait; margin: 12mm; }\n"
    "* { box-sizing: border-box; }\n"
    "body { font-family: %1; font-size: 12px; direction: rtl; color: {ink}; background: {paper}; margin: 0; }\n"
    ".header { display: flex; justify-content: space-between; align-items: flex-start;"
    " border-bottom: 2px solid {ink}; padding-bottom: 10px; margin-bottom: 12px; }\n"
    ".header .end { text-align: left; }\n"
    ".title { font-size: 20px; font-weight: bold; }\n"
    ".subtitle { font-size: 11px; color: {muted}; margin-top: 3px; }\n"
    ".badge { display: inline-block; border: 1px solid {ink}; border-radius: 4px; padding: 3px 8px;"
    " font-size: 10px; font-weight: bold; }\n"
    ".ribbon { display: flex; justify-content: space-between; gap: 10px; background: {pale};"
    " border: 1px solid {light}; border-radius: 6px; padding: 8px 12px; margin-bottom: 12px;"
    " font-size: 11px; font-weight: bold; }\n"
    ".kpi-row { display: flex; gap: 8px; margin-bottom: 14px; }\n"
    ".kpi-card { flex: 1 1 0; border: 1px solid {rule}; border-radius: 6px; padding: 8px 10px; background: {pale}; }\n"
    ".kpi-title { font-size: 10px; font-weight: bold; color: {caption}; margin-bottom: 4px; }\n"
    ".kpi-val { font-size: 14px; font-weight: bold; margin-top: 2px; white-space: nowrap; }\n"
    ".suffix { font-size: 10px; color: {muted}; }\n"
    ".kpi-card.inflow { background: {greenTint}; border-color: {greenBorder}; }\n"
    ".kpi-card.inflow .kpi-title { color: {greenCaption}; }\n"
    ".kpi-card.inflow .kpi-val, .kpi-card.inflow .suffix { color: {green}; }\n"
    ".kpi-card.outflow { background: {redTint}; border-color: {redBorder}; }\n"
    ".kpi-card.outflow .kpi-title { color: {redCaption}; }\n"
    ".kpi-card.outflow .kpi-val, .kpi-card.outflow .suffix { color: {red}; }\n"
    ".kpi-card.closing { background: {blueTint}; border-color: {blueBorder}; }\n"
    ".kpi-card.closing .kpi-title { color: {blueCaption}; }\n"
    ".kpi-card.closing .kpi-val, .kpi-card.closing .suffix { color: {blue}; }\n"
    "table { width: 100%; border-collapse: collapse; }\n"
    "th, td { border: 1px solid {rule}; padding: 5px 6px; }\n"
    "th { font-size: 11px; font-weight: bold; background: {head}; }\n"
    "td { font-size: 11px; }\n"
    "tr { page-break-inside: avoid; }\n"
    "tr.even td { background: {paper}; }\n"
    "tr.odd td { background: {pale}; }\n"
    ".c { text-align: center; }\n"
    ".b { font-weight: bold; }\n"
    ".in { font-weight: bold; color: {green}; }\n"
    ".out { font-weight: bold; color: {red}; }\n"
    ".dash { color: {black}; }\n"
    ".bal { font-weight: bold; color: {balance}; }\n"
    ".empty { text-align: center; font-weight: bold; color: {muted}; }\n"
    ".signatures { display: flex; justify-content: space-around; text-align: center; margin-top: 60px;"
    " page-break-inside: avoid; }\n"
    ".signatures .who { font-size: 11px; font-weight: bold; color: {caption}; }\n"
    ".sign-line { width: 150px; margin: 36px auto 0 auto; border-bottom: 1px dotted {signLine}; }\n";

// The statement uses fixed palette shades, not the theme's tokens, so it prints the same whatever
// the screen theme is.
QString statementCss() {
    using namespace Ui::Palette;
    return withColours(QString::fromUtf8(kStatementCss).arg(QLatin1String(kFontFamily)),
                       {{"ink", Slate900},
                        {"paper", White},
                        {"muted", Slate500},
                        {"pale", Slate50},
                        {"light", Slate200},
                        {"rule", Slate300},
                        {"caption", Slate600},
                        {"head", Slate100},
                        {"signLine", Slate400},
                        {"balance", Slate800},
                        {"black", QColor(Qt::black).rgba()},
                        {"greenTint", Emerald50},
                        {"greenBorder", Emerald200},
                        {"greenCaption", Emerald800},
                        {"green", Emerald600},
                        {"redTint", Red50},
                        {"redBorder", Red200},
                        {"redCaption", Red800},
                        {"red", Red600},
                        {"blueTint", Blue50},
                        {"blueBorder", Blue200},
                        {"blueCaption", Blue800},
                        {"blue", Blue700}});
}

// One total card: its caption, the Syrian pound line and the dollar line, always both.
QString statementCard(const Json& report, const char* look, const char* caption, const char* kind) {
    // kind selects a Total that holds the report keys of the two currencies. The Syrian pound
    // amount is a left-to-right isolate with its suffix after it. The whole dollar line is one
    // left-to-right bdi, so it reads "$1250.00 USD" inside the right-to-left card.
    const StatementFields::Total& total = StatementFields::total(kind);
    return QStringLiteral("<div class=\"kpi-card %1\"><div class=\"kpi-title\">%2</div>"
                          "<div class=\"kpi-val\">%3 <span class=\"suffix\">ل.س</span></div>"
                          "<div class=\"kpi-val\"><bdi dir=\"ltr\">$%4 <span class=\"suffix\">USD</span></bdi></div>"
                          "</div>\n")
        .arg(QLatin1String(look), QString::fromUtf8(caption),
             Ui::htmlLtr(statementAmount(jsonAt(report, total.sypKey))), statementAmount(jsonAt(report, total.usdKey)));
}

void appendStatementRow(QString& out, const Json& row, int index) {
    // Stripes follow the zero-based index: the first row (index 0) is "even" and shows the number
    // 1.
    out += index % 2 ? QStringLiteral("<tr class=\"odd\">") : QStringLiteral("<tr class=\"even\">");
    out += QStringLiteral("<td class=\"c\">") + QString::number(index + 1) + QStringLiteral("</td>");
    out += QStringLiteral("<td class=\"c\">") + ltrValue(escapedText(row, "date")) + QStringLiteral("</td>");
    out += QStringLiteral("<td class=\"b\">") + ltrValue(escapedText(row, "ref")) + QStringLiteral("</td>");
    // The description comes from StatementFields::description, is escaped, then isolated, so a
    // Latin text keeps its order.
    out += QStringLiteral("<td>") + Ui::htmlIsolate(NativePrintAndSaveService::htmlEscape(StatementFields::description(row))) +
           QStringLiteral("</td>");
    out += QStringLiteral("<td class=\"c\">") + ltrValue(escapedText(row, "currency")) + QStringLiteral("</td>");
    const QString dash = QStringLiteral("<td class=\"dash\">—</td>");
    // Each row fills exactly one of the two flow columns, and the other gets a dash. Example: an
    // inflow of 1250 prints "+1250.00" then "—". An outflow prints "—" then "-1250.00".
    if (StatementFields::isInflow(row))
        out += QStringLiteral("<td class=\"in\">") +
               Ui::htmlLtr(QLatin1Char('+') + statementAmount(jsonAt(row, "inflow"))) + QStringLiteral("</td>") + dash;
    else
        out += dash + QStringLiteral("<td class=\"out\">") +
               Ui::htmlLtr(QLatin1Char('-') + statementAmount(jsonAt(row, "outflow"))) + QStringLiteral("</td>");
    // The running balance is printed as the row gives it and is not computed here.
    out += QStringLiteral("<td class=\"bal\">") + Ui::htmlLtr(statementAmount(jsonAt(row, "balance"))) +
           QStringLiteral("</td></tr>\n");
}

// ---------------------------------------------------------------- files

// A new page in the temporary folder, created exclusively and readable by the owner only: it
// holds guests' data. Throws when no page can be written.
QString writeTemporaryPage(const QString& prefix, const QString& html) {
    // The name is the prefix plus the clock's milliseconds. On a clash it becomes
    // "<prefix><ms>_1.html", then "_2", and so on up to "_99".
    const QString stem =
        QDir(tempDir()).filePath(prefix + QString::number(NativePrintAndSaveService::now().toMSecsSinceEpoch()));
    const QByteArray bytes = html.toUtf8();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path =
            stem + (attempt ? QStringLiteral("_%1").arg(attempt) : QString()) + QStringLiteral(".html");
        QFile file(path);
        // NewOnly never opens an existing file. The owner-only permissions apply to the file this
        // call creates.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            // An existing file means the name is taken, so the next one is tried. Any other
            // failure to create the file ends the call with an exception.
            if (file.exists())
                continue; // taken: try the next name
            throw std::runtime_error("cannot create " + path.toStdString() + ": " + file.errorString().toStdString());
        }
        // A short write or a failed flush throws. The partial file is left where it is.
        if (file.write(bytes) != bytes.size() || !file.flush())
            throw std::runtime_error("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
        return path;
    }
    // All 100 names were taken.
    throw std::runtime_error("no free temporary page name at " + stem.toStdString());
}

// QSaveFile writes to a temporary file and replaces the target only on commit. A failed write
// therefore leaves any earlier file at path untouched.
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
    // Kept so the HTML fallback in finish can write the page next to the chosen path.
    QString html;
    QString filePath;
    // The temporary page the browser renders. It is removed only after a successful PDF.
    QString exportPage;
    QString asidePath; // the earlier document at filePath, moved out of the way while rendering
    // The browser's throwaway profile folder. Resetting the pointer deletes the folder.
    std::unique_ptr<QTemporaryDir> profile;
    NativePrintAndSaveService::PathDone done;
    // Set by the first answer. Every later answer is ignored, so the caller gets exactly one.
    bool answered = false;

    void answer(const std::optional<QString>& path) {
        if (answered)
            return;
        answered = true;
        done(path);
    }

    // A non-empty file already at the chosen path must not pass for the new document.
    bool setAsideEarlierDocument() {
        // Nothing to set aside when there is no file, or when the file is empty. An empty file
        // cannot pass for a rendered document anyway.
        const QFileInfo info(filePath);
        if (!info.isFile() || info.size() == 0)
            return true;
        // The earlier file moves to a hidden name in the same folder, such as
        // ".report.pdf.previous-0", then "-1" and so on. After 100 taken names, or a failed
        // rename, the save is refused.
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

    // Whatever now lies at the path (a partial render or nothing) is removed before the earlier
    // document moves back.
    void putBackEarlierDocument() {
        if (asidePath.isEmpty())
            return;
        QFile::remove(filePath);
        QFile::rename(asidePath, filePath);
        asidePath.clear();
    }

    // Called only after a good render, when the earlier document is no longer needed.
    void dropEarlierDocument() {
        if (!asidePath.isEmpty())
            QFile::remove(asidePath);
        asidePath.clear();
    }

    // After the rendering (or without a browser): judge by what lies at the chosen path.
    void finish() {
        // Three outcomes. A non-empty file is the new PDF. No file at all means no browser or no
        // output, and the HTML is saved as "<path>.html" instead: "report.pdf" becomes
        // "report.pdf.html". An empty file is a failure.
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
        // An empty file was left at the path: the earlier document comes back and the caller gets
        // nothing.
        putBackEarlierDocument();
        answer(std::nullopt);
    }
};

void deliverLater(NativePrintAndSaveService::PathDone done, std::optional<QString> path) {
    // Answers on the next loop turn, so no caller ever gets its answer inside its own call.
    QTimer::singleShot(0, qApp, Guard::wrap([done = std::move(done), path] { done(path); }));
}

} // namespace

// ---------------------------------------------------------------- the document

QString NativePrintAndSaveService::htmlEscape(const QString& text) {
    // Replaces the five characters that HTML treats as markup, which makes the text safe inside
    // element content and quoted attributes. The single quote becomes a numeric reference.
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

// The link is percent-encoded with "!*'()" also left as they are. Example: "/" becomes "%2F" and a
// space "%20", so the link survives as one query value. The size is fixed at 140×140 pixels with
// no margin.
QString NativePrintAndSaveService::qrImageUrl(const QString& link) {
    // The setting may carry the service's path; only its scheme and host count.
    const QUrl service(QStringLiteral(TARVELO_QR_SERVICE_URL));
    // If the setting does not parse to a URL with a host, it is used exactly as written.
    const QString base = service.isValid() && !service.host().isEmpty()
                             ? service.scheme() + QStringLiteral("://") + service.authority()
                             : QStringLiteral(TARVELO_QR_SERVICE_URL);
    return base + QStringLiteral("/v1/create-qr-code/?size=140x140&margin=0&data=") +
           QString::fromLatin1(QUrl::toPercentEncoding(link, "!*'()"));
}

QString NativePrintAndSaveService::buildInvoiceHtml(const Json& invoice, const QString& format) {
    const InvoiceFields f = InvoiceFields::read(invoice);
    // Without a configured server the link uses the application's default site root.
    QString root = AppState::serverBaseUrl();
    if (root.isEmpty())
        root = AppState::defaultSiteRoot;
    // The same path as the printed link path, with the server root in front. This is the text the
    // QR image encodes.
    const QString link = root + QStringLiteral("/") + f.hotelSlug + QStringLiteral("/invoices/") + f.reference;
    const QString qr = qrImageUrl(link);
    const Escaped x = escapeAll(f);
    // Any format other than "thermal", including an empty one, gives the A4 page.
    return format == QLatin1String("thermal") ? thermalHtml(f, x, qr) : a4Html(f, x, qr);
}

QString NativePrintAndSaveService::buildStatementHtml(const Json& report) {
    // The rows are taken from the report as they are. Every entry must be an object, or the loop
    // below throws.
    const Json& rows = StatementFields::rows(report);
    const StatementFields f = StatementFields::read(report);
    // The report's own texts as received, each in its own direction (a Latin hotel name keeps its order).
    const QString label = htmlEscape(f.periodLabel);
    // "all" prints a fixed text naming both currencies. Any other value is printed escaped, as a
    // left-to-right value.
    const QString currencyText = f.currency == QLatin1String("all") ? QStringLiteral("جميع العملات (SYP + USD)")
                                                                    : ltrValue(htmlEscape(f.currency));

    QString body;
    // A size estimate only: about 640 characters for each row on top of the header.
    body.reserve(4096 + int(rows.size()) * 640);
    body += QStringLiteral("<div class=\"header\">\n<div>\n<div class=\"title\">🏢 ") + Ui::htmlIsolate(htmlEscape(f.hotelName)) +
            QStringLiteral("</div>\n");
    body += QStringLiteral("<div class=\"subtitle\">قسم الإدارة المالية والمحاسبية · FINANCIAL DEPARTMENT</div>\n");
    body += QStringLiteral("<div class=\"subtitle\">") + Ui::htmlIsolate(htmlEscape(f.hotelAddress)) +
            QStringLiteral(" · هاتف: ") +
            ltrValue(htmlEscape(f.hotelPhone)) + QStringLiteral("</div>\n</div>\n");
    // The generation time comes from the service clock, so tests that set the clock get a fixed
    // stamp.
    body += QStringLiteral("<div class=\"end\">\n<div class=\"badge\">DOCUMENT TYPE: ACCOUNT STATEMENT</div>\n"
                           "<div class=\"subtitle\">تاريخ التوليد: ") +
            Ui::htmlLtr(now().toString(QStringLiteral("yyyy-MM-dd HH:mm"))) +
            QStringLiteral("</div>\n</div>\n</div>\n");

    body += QStringLiteral("<div class=\"ribbon\">\n<span>نوع التقرير: ") + Ui::htmlIsolate(label) + QStringLiteral("</span>\n");
    body += QStringLiteral("<span>الفترة: ") + ltrValue(htmlEscape(f.from)) + QStringLiteral(" ⬅️ ") +
            ltrValue(htmlEscape(f.to)) + QStringLiteral("</span>\n");
    body += QStringLiteral("<span>العملة: ") + currencyText + QStringLiteral("</span>\n");
    // The count covers every entry in rows. A non-object entry makes the build throw before the
    // page is returned.
    body += QStringLiteral("<span>العمليات: ") + QString::number(rows.size()) + QStringLiteral("</span>\n</div>\n");

    body += QStringLiteral("<div class=\"kpi-row\">\n");
    // The four cards share one layout: the look picks the colour class, and the kind picks the
    // report keys through StatementFields::total.
    body += statementCard(report, "opening", "الرصيد الافتتاحي (السابق)", "opening");
    body += statementCard(report, "inflow", "إجمالي الوارد (دائن)", "income");
    body += statementCard(report, "outflow", "إجمالي الصادر (مدين)", "expense");
    body += statementCard(report, "closing", "الرصيد الختامي الحالي", "closing");
    body += QStringLiteral("</div>\n");

    body += QStringLiteral("<table>\n<thead><tr>"
                           "<th style=\"width:5%\">#</th>"
                           "<th style=\"width:12%\">التاريخ</th>"
                           "<th style=\"width:14%\">المرجع</th>"
                           "<th style=\"width:29%\">البيان والتفاصيل</th>"
                           "<th style=\"width:8%\">العملة</th>"
                           "<th style=\"width:11%\">الوارد (+)</th>"
                           "<th style=\"width:11%\">الصادر (-)</th>"
                           "<th style=\"width:10%\">الرصيد</th>"
                           "</tr></thead>\n<tbody>\n");
    // Counts from 0. appendStatementRow prints index + 1, and the error message uses the same
    // numbering.
    int index = 0;
    for (const Json& row : rows) {
        // A row that is not an object aborts the whole statement, so the caller never gets a page
        // with rows missing.
        if (!row.is_object())
            throw std::runtime_error("statement row " + std::to_string(index + 1) + " is not an object");
        appendStatementRow(body, row, index++);
    }
    // With no rows, a single row spanning all 8 columns says there were no movements.
    if (rows.empty())
        body += QStringLiteral("<tr><td colspan=\"8\" class=\"empty\">لا توجد حركات مالية مسجلة في هذه الفترة "
                               "الزمنية.</td></tr>\n");
    body += QStringLiteral("</tbody>\n</table>\n");

    body += QStringLiteral("<div class=\"signatures\">\n");
    for (const char* who : {"المحاسب المعتمد", "الختم الرسمي للفندق", "مدير الفندق / الإدارة المالية"})
        body += QStringLiteral("<div><div class=\"who\">") + QString::fromUtf8(who) +
                QStringLiteral("</div><div class=\"sign-line\"></div></div>\n");
    body += QStringLiteral("</div>\n");

    // The statement's @page rule lives in its style sheet, so it gets no script, just like the A4
    // invoice.
    return QStringLiteral(
               "<!DOCTYPE html>\n<html dir=\"rtl\" lang=\"ar\">\n<head>\n<meta charset=\"utf-8\">\n<title>") +
           label + QStringLiteral("</title>\n<style>\n") + statementCss() +
           QStringLiteral("</style>\n</head>\n<body>\n") + body + QStringLiteral("</body>\n</html>\n");
}

// ---------------------------------------------------------------- printers

QStringList NativePrintAndSaveService::fallbackPrinters() {
    // Shown whenever the system's list is missing, empty or failed to load.
    return {QStringLiteral("طابعة النظام الافتراضية (Default Printer)"), QStringLiteral("Microsoft Print to PDF")};
}

// The list is asked for within the printerListMs limit. An empty or missing answer becomes the
// fallback list. If fetch throws, the fallback list is delivered on the next loop turn. Every
// answer is dropped when context has been destroyed.
void NativePrintAndSaveService::getConnectedPrinters(QObject* context, PrintersDone done) {
    auto deliver = whileAlive(context, std::move(done));
    try {
        platform::printerList().fetch(seams().timeouts.printerListMs,
                                      Guard::wrap([deliver](const std::optional<QStringList>& names) {
                                          deliver(names && !names->isEmpty() ? *names : fallbackPrinters());
                                      }));
    } catch (...) {
        QTimer::singleShot(0, qApp, Guard::wrap([deliver] { deliver(fallbackPrinters()); }));
    }
}

// ---------------------------------------------------------------- printing

QString NativePrintAndSaveService::printPageHtml(const QString& html) {
    // A page that already calls window.print() is used as it is. Any other page gets a small
    // wrapper that opens the print dialog 400 ms after load.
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
        // With a browser, the page opens in its print window. Without one, the system's default
        // program for .html files opens it.
        if (const auto exe = _getBrowserExecutable()) {
            if (!platform::processRunner().startDetached(*exe, platform::browser().printWindowArguments(pageUrl(page))))
                throw std::runtime_error("the browser could not be started: " + exe->toStdString());
        } else if (!platform::fileOpener().open(page)) {
            throw std::runtime_error("no program opened " + page.toStdString());
        }
        // Any failure above, including a failure to write the page, falls through to one second
        // attempt.
        return;
    } catch (...) {
        // One more try with the default program for pages.
    }
    // A fresh page is written and opened with the default program. If this also fails, the
    // exception reaches the caller.
    const QString page = writeTemporaryPage(QStringLiteral("hotel_print_"), printPageHtml(html));
    if (!platform::fileOpener().open(page))
        throw std::runtime_error("no program could open the print page " + page.toStdString());
}

// ---------------------------------------------------------------- saving

void NativePrintAndSaveService::saveDocument(QObject* context, const QString& html, const QString& filePath,
                                             PathDone done) {
    // Every path out of this call answers through deliver, either later or from the renderer's
    // callback, and never inside the call itself.
    auto deliver = whileAlive(context, std::move(done));
    try {
        const QFileInfo target(filePath);
        // An empty path, or a folder that cannot be created, gets an empty answer.
        if (filePath.isEmpty() || !QDir().mkpath(target.absolutePath()))
            return deliverLater(deliver, std::nullopt);
        // HTML needs no rendering: it is written in place, and the answer is the path or nothing.
        if (filePath.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
            return deliverLater(deliver,
                                writeDocument(filePath, html) ? std::optional<QString>(filePath) : std::nullopt);

        auto job = std::make_shared<SaveJob>();
        job->html = html;
        job->filePath = filePath;
        job->done = deliver;
        // The export page is written before the earlier document is moved. If the write throws,
        // the earlier file stays where it was.
        job->exportPage = writeTemporaryPage(QStringLiteral("hotel_export_"), html);
        if (!job->setAsideEarlierDocument())
            return deliverLater(deliver, std::nullopt);

        const auto exe = _getBrowserExecutable();
        // Without a browser, finish finds no file at the path, puts the earlier document back, and
        // saves the HTML next to it as "<path>.html".
        if (!exe) {
            QTimer::singleShot(0, qApp, Guard::wrap([job] { job->finish(); }));
            return;
        }
        job->profile =
            std::make_unique<QTemporaryDir>(QDir(tempDir()).filePath(QStringLiteral("hotel_browser_XXXXXX")));
        // Without a private profile folder the browser is not started, so the earlier document
        // goes back at once.
        if (!job->profile->isValid()) {
            job->putBackEarlierDocument();
            return deliverLater(deliver, std::nullopt);
        }
        const QStringList args =
            platform::browser().pdfArguments(pageUrl(job->exportPage), filePath, job->profile->path());
        // The browser renders the PDF to filePath within the pdfMs limit. The job is held only by
        // the callback from here on, so it lives until the callback has run.
        platform::processRunner().run(*exe, args, seams().timeouts.pdfMs,
                                      Guard::wrap([job](const platform::ProcessResult& r) {
                                          // Whatever happens, the caller gets one answer.
                                          struct Ensure {
                                              // Its destructor answers with nothing when the
                                              // callback leaves without an answer: on time-out, or
                                              // if finish throws. Because answer works only once,
                                              // it does nothing after a finish that already
                                              // answered.
                                              SaveJob& j;
                                              ~Ensure() { j.answer(std::nullopt); }
                                          } ensure{*job};
                                          // The profile folder is deleted as soon as the browser
                                          // is done, whatever the outcome.
                                          job->profile.reset();
                                          // On time-out no HTML fallback is written: the earlier
                                          // document goes back and the caller gets nothing.
                                          if (r.timedOut) {
                                              job->putBackEarlierDocument();
                                              return;
                                          }
                                          job->finish();
                                      }));
    } catch (...) {
        // Any exception, for example from writeTemporaryPage, gives an empty answer on the next
        // loop turn.
        deliverLater(deliver, std::nullopt);
    }
}

// ---------------------------------------------------------------- the save dialog

QString NativePrintAndSaveService::defaultSaveFilter() {
    // Pairs of shown text and pattern, separated by "|": PDF, HTML, then all files.
    return QStringLiteral("ملفات PDF (*.pdf)|*.pdf|ملفات HTML (*.html)|*.html|جميع الملفات (*.*)|*.*");
}

QString NativePrintAndSaveService::cleanFileName(const QString& name) {
    // Removes quotes, angle brackets, colons, slashes, the pipe, "?", "*" and control characters.
    // Example: "Invoice 12/3: A" becomes "Invoice 123 A", and "#" stays.
    static const QString forbidden = QStringLiteral("\"'<>:/\\|?*");
    QString out;
    for (const QChar c : name)
        if (!forbidden.contains(c) && c.category() != QChar::Other_Control)
            out += c;
    return out;
}

// Only .pdf and .html, in any case, are kept as they are. Any other name gets ".pdf" added:
// "report" becomes "report.pdf", and "report.txt" becomes "report.txt.pdf".
QString NativePrintAndSaveService::withDocumentExtension(const QString& path) {
    if (path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ||
        path.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
        return path;
    return path + QStringLiteral(".pdf");
}

void NativePrintAndSaveService::showSaveFileDialog(QWidget* parent, const QString& defaultFileName, PathDone done,
                                                   const QString& filter) {
    // With no parent, the dialog sits over the active modal dialog if there is one, otherwise over
    // the active window.
    QWidget* over = parent;
    if (!over)
        over = ModalLayer::activeDialog() ? ModalLayer::activeDialog() : QApplication::activeWindow();
    // Liveness follows the caller's parent, not the chosen window, so a null parent always gets
    // its answer.
    auto deliver = whileAlive(parent, std::move(done));
    try {
        platform::saveFileDialog().ask(over, QStringLiteral("اختر مكان حفظ الملف"), cleanFileName(defaultFileName),
                                       filter, seams().timeouts.saveDialogMs,
                                       Guard::wrap([deliver](const std::optional<QString>& path) {
                                           // A cancelled dialog and a blank or whitespace-only
                                           // path both give an empty answer. Example: " report "
                                           // becomes "report.pdf".
                                           const QString chosen = path ? path->trimmed() : QString();
                                           deliver(chosen.isEmpty() ? std::nullopt
                                                                    : std::optional(withDocumentExtension(chosen)));
                                       }));
    } catch (...) {
        // A dialog that cannot be shown counts as cancelled, and the answer comes on the next loop
        // turn.
        deliverLater(deliver, std::nullopt);
    }
}

// ---------------------------------------------------------------- opening

void NativePrintAndSaveService::openFile(const QString& path) {
    // Opening is best effort: a false result or an exception is ignored.
    try {
        platform::fileOpener().open(path);
    } catch (...) {
    }
}

// ---------------------------------------------------------------- seams

QDateTime NativePrintAndSaveService::now() {
    // Uses the test clock while one is set, otherwise local time.
    return seams().clock ? seams().clock() : QDateTime::currentDateTime();
}

void NativePrintAndSaveService::setClockForTests(std::function<QDateTime()> clock) {
    seams().clock = std::move(clock);
}

NativePrintAndSaveService::Timeouts NativePrintAndSaveService::timeouts() {
    return seams().timeouts;
}

// Sets the PDF and printer-list limits; saveDialogMs keeps its current value.
void NativePrintAndSaveService::setTimeoutsForTests(int pdfMs, int printerListMs) {
    seams().timeouts.pdfMs = pdfMs;
    seams().timeouts.printerListMs = printerListMs;
}

void NativePrintAndSaveService::setTempDirForTests(const QString& dir) {
    seams().tempDir = dir;
}

void NativePrintAndSaveService::resetForTests() {
    // Restores every seam at once: the real clock, the default time limits and the system
    // temporary folder.
    seams() = Seams{};
}
