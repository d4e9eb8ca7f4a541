/*
 * Checks the HTML that NativePrintAndSaveService::buildInvoiceHtml makes from an invoice record
 * and a format name, by searching the output for fragments that must or must not appear. The
 * fixture fills AppState with an API address and a signed-in user (name, hotel name, hotel slug)
 * and pins the service's clock, so the staff, hotel, verification-path and date defaults are
 * fixed. TearDown resets both. A table of cases covers which record key wins when several could
 * hold a value. Separate tests cover layout choice, page rules, escaping, direction isolation and
 * the QR address built from the verification link.
 */
#include "core/AppState.h"
#include "printing/InvoiceFields.h"
#include "printing/NativePrintAndSaveService.h"

#include <QUrl>
#include <gtest/gtest.h>

namespace {

class InvoiceHtmlTest : public ::testing::Test {
protected:
    // Order matters: resetForTests runs first so the fields set after it are not wiped. The pinned
    // clock makes the fallback issue date read "2025-03-09 07:05" in the cases that have no date
    // of their own.
    void SetUp() override {
        AppState::resetForTests();
        // Only the scheme, host and port of this address reach the verification link, as
        // VerificationLinkAndQrAddress shows: the "/api" path is dropped and
        // "/<slug>/invoices/<number>" follows.
        AppState::apiUrl = QStringLiteral("http://127.0.0.1:8000/api");
        // These user fields feed the defaults: hotel_slug is the slug used when the invoice gives
        // none (the "/nakheel/invoices/..." expectations), name becomes the staff row and
        // hotel_name the heading.
        AppState::currentUser = Json::parse(R"({"name":"سارة","hotel_name":"فندق النخيل","hotel_slug":"nakheel"})");
        NativePrintAndSaveService::setClockForTests([] { return QDateTime(QDate(2025, 3, 9), QTime(7, 5, 42)); });
    }
    void TearDown() override {
        // Service overrides such as the clock are cleared here so later suites see the real ones.
        NativePrintAndSaveService::resetForTests();
        AppState::resetForTests();
    }
};

// One table row: an invoice JSON text, the format passed to buildInvoiceHtml, fragments that must
// occur in the output and fragments that must not.
struct Case {
    const char* name;
    const char* invoice;
    const char* format;
    // Entries are matched as raw substrings, so they must equal the escaped and isolated markup
    // exactly; the helpers below build that markup.
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

// Rows of the receipt put the label and the value in two spans.
std::string row(const std::string& label, const std::string& value) {
    return "<span>" + label + "</span><span>" + value + "</span>";
}

// A value that reads left to right, isolated in the right-to-left document.
std::string ltr(const std::string& value) {
    return "<bdi dir=\"ltr\">" + value + "</bdi>";
}

// A text shown as received (a name, the room), isolated in its own direction.
std::string iso(const std::string& value) {
    return "<bdi>" + value + "</bdi>";
}

// An amount with its code: one left-to-right run that does not break.
std::string amount(const std::string& value) {
    // For example amount("12.00 USD") yields <span class="amount"><bdi dir="ltr">12.00
    // USD</bdi></span>, so a code printed outside the isolated run fails the match.
    return "<span class=\"amount\">" + ltr(value) + "</span>";
}

TEST_F(InvoiceHtmlTest, ValuesFollowTheirKeyChainsAndDefaults) {
    // The guest name is bold inside a <bdi>; "نزيل محترم" is the default used when no non-blank
    // name is found along the key chain.
    const std::string guestB = row("النزيل:", "<b>" + iso("B") + "</b>");
    const std::string politeGuest = row("النزيل:", "<b>" + iso("نزيل محترم") + "</b>");
    // Worked numbers from the rows: 100 + "20.5" + 4.5 = 125, printed as "125.00 USD"; "1,250.5"
    // loses its comma and prints "1250.50". USD is the currency whenever neither the invoice nor
    // its booking names one. A "total" that does not parse falls back to the sum, 10 + 2 = 12.
    const std::vector<Case> cases = {
        {"booking guest wins over the invoice's nested guest",
         R"({"guest":{"name":"A"},"booking":{"guest":{"name":"B"}}})",
         "thermal",
         {guestB},
         {">A<"}},
        {"an empty nested name gives the default, not the flat name",
         R"({"guest":{"name":"  "},"guest_name":"Flat"})",
         "thermal",
         {politeGuest},
         {"Flat"}},
        {"a null nested guest lets the flat name through",
         R"({"guest":null,"guest_name":"Flat"})",
         "thermal",
         {"<b>" + iso("Flat") + "</b>"},
         {}},
        {"the invoice's room wins over the booking's room",
         R"({"room":{"room_number":"101"},"booking":{"room":{"room_number":"202"},"room_number":"303"}})",
         "thermal",
         {"رقم " + iso("101") + " (" + iso("غرفة فندقية") + ")"},
         {"رقم 202", "رقم 303"}},
        {"flat room keys only when nested ones are absent",
         R"({"room_number":"404","room_type":"Suite","booking":{"room_number":"505"}})",
         "thermal",
         {"رقم " + iso("404") + " (" + iso("Suite") + ")"},
         {"505"}},
        {"without a phone the dash", R"({"guest":{"name":"X"}})", "thermal", {row("هاتف النزيل:", "<bdi dir=\"ltr\">—</bdi>")}, {}},
        {"without a phone the dash in A4 too", R"({"guest":{"name":"X"},"guest_phone":null})", "a4",
         {"<div>الهاتف: <bdi dir=\"ltr\">—</bdi></div>"}, {}},
        {"the guest's phone before the flat one", R"({"guest":{"phone":"0933"},"guest_phone":"0944"})", "thermal",
         {row("هاتف النزيل:", "<bdi dir=\"ltr\">0933</bdi>")}, {"0944"}},
        {"a room type object prints its name",
         R"({"room":{"room_number":7,"room_type":{"name":"Deluxe"}}})",
         "a4",
         {"غرفة رقم " + iso("7"), "تصنيف: " + iso("Deluxe")},
         {}},
        {"without amount the booking's total price is the base",
         R"({"booking":{"total_price":"1,250.5","currency":"SYP"}})",
         "thermal",
         {"1250.50 SYP", row("الإجمالي المسدد:", amount("1250.50 SYP"))},
         {"1,250"}},
        {"without total it is base + service + tax",
         R"({"amount":100,"service_amount":"20.5","tax":4.5,"currency":"USD"})",
         "thermal",
         {row("الإجمالي المسدد:", amount("125.00 USD")), "خدمات (" + iso("خدمات إضافية") + "):", "الضريبة والرسوم:"},
         {}},
        {"a total with a comma prints without it", R"({"amount":1,"total":"1,500"})", "a4", {"1500.00 USD"}, {"1,500"}},
        {"an unreadable total falls back to the sum",
         R"({"amount":10,"tax":"2","total":"n/a"})",
         "thermal",
         {row("الإجمالي المسدد:", amount("12.00 USD"))},
         {}},
        {"a zero, negative or non-numeric service and tax give no line",
         R"({"amount":-50,"service_amount":-3,"tax":"abc","service_description":"Spa"})",
         "thermal",
         {"-50.00 USD"},
         {"Spa", "خدمات (", "الضريبة والرسوم:"}},
        {"no service or tax rows in A4 either",
         R"({"amount":5,"service_amount":0,"tax":0})",
         "a4",
         {},
         {"خدمات فندقية إضافية", "الضريبة والرسوم الفندقية", "الخدمات الإضافية:", "<span>الضريبة:</span>"}},
        {"service and tax rows in A4",
         R"({"amount":5,"service_amount":2,"tax":1,"service_description":"Spa"})",
         "a4",
         {"خدمات فندقية إضافية: " + iso("Spa"), "الضريبة والرسوم الفندقية", "الخدمات الإضافية:", "<span>الضريبة:</span>"},
         {}},
        {"without invoice number: # and the id",
         R"({"id":42})",
         "thermal",
         {"<title>فاتورة إيصال #42</title>", "/nakheel/invoices/42"},
         {}},
        {"with neither number nor id",
         R"({})",
         "thermal",
         {"<title>فاتورة إيصال #—</title>", "/nakheel/invoices/1<", politeGuest,
          "رقم " + iso("—") + " (" + iso("غرفة فندقية") + ")", row("أجرة الإقامة الأساسية:", amount("0.00 USD")),
          "⚠️ غير مسددة (UNPAID)"},
         {}},
        {"a blank number gives reference 1 and the default number",
         R"({"invoice_number":"   ","id":9})",
         "thermal",
         {"/nakheel/invoices/1<", "#9"},
         {}},
        {"status in another case is unpaid",
         R"({"status":"Paid"})",
         "a4",
         {"غير مسددة ⚠️"},
         {"مدفوعة بالكامل"}},
        {"paid badges", R"({"status":"paid"})", "thermal", {"✓ تم السداد بالكامل (PAID)"}, {"UNPAID"}},
        {"paid badge in A4", R"({"status":"paid"})", "a4", {"مدفوعة بالكامل ✓"}, {"غير مسددة"}},
        {"the date falls back to the local clock", R"({})", "thermal", {"2025-03-09 07:05"}, {}},
        {"paid_at before created_at",
         R"({"paid_at":"2024-01-02 10:00","created_at":"2023"})",
         "a4",
         {"تاريخ الإصدار: " + ltr("2024-01-02 10:00")},
         {"2023"}},
        {"texts with commas are kept",
         R"({"guest_name":"Smith, John","service_amount":1,"service_description":"a, b"})",
         "thermal",
         {"<b>" + iso("Smith, John") + "</b>", "خدمات (" + iso("a, b") + "):"},
         {}},
        {"currency from the booking",
         R"({"amount":1,"booking":{"currency":"SYP"}})",
         "a4",
         {"العملة المعتمدة: " + iso("SYP"), "1.00 SYP"},
         {}},
        {"slug from the hotel object before the flat and the user's",
         R"({"invoice_number":"INV-1","hotel":{"slug":"obj"},"hotel_slug":"flat"})",
         "thermal",
         {"/obj/invoices/INV-1"},
         {"/flat/", "/nakheel/"}},
        {"the flat slug before the user's",
         R"({"invoice_number":"INV-1","hotel_slug":"flat"})",
         "a4",
         {"/flat/invoices/INV-1"},
         {}},
    };
    // All cases share one test body, so SCOPED_TRACE labels each failure with the case's name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The invoice is parsed fresh for each case and the output is held as a std::string, so
        // the UTF-8 fragments compare byte for byte.
        const std::string html = ss(NativePrintAndSaveService::buildInvoiceHtml(Json::parse(c.invoice), c.format));
        // find returns npos when the fragment is missing, which fails this check.
        for (const std::string& p : c.present)
            EXPECT_NE(html.find(p), std::string::npos) << "missing: " << p;
        // Absent fragments guard the losing branch of each precedence rule, such as the flat guest
        // name or the booking's room number.
        for (const std::string& a : c.absent)
            EXPECT_EQ(html.find(a), std::string::npos) << "unexpected: " << a;
    }
}

// Every format other than lower-case "thermal", including "A4", "" and "Thermal", yields the A4
// layout. That layout is titled "فاتورة رسمية" and has a fixed A4 portrait page with 12 mm
// margins.
TEST_F(InvoiceHtmlTest, LayoutsAndPageRules) {
    for (const char* format : {"a4", "A4", "", "Thermal"}) {
        SCOPED_TRACE(format);
        const QString html = NativePrintAndSaveService::buildInvoiceHtml(Json::object(), format);
        EXPECT_TRUE(html.contains(QStringLiteral("<title>فاتورة رسمية #—</title>")));
        EXPECT_TRUE(html.contains(QStringLiteral("size: A4 portrait; margin: 12mm;")));
    }
    // The thermal receipt is a right-to-left Arabic UTF-8 document whose page rule starts at 80mm
    // by 297mm until its script replaces the height with the measured one.
    const QString thermal = NativePrintAndSaveService::buildInvoiceHtml(Json::object(), "thermal");
    EXPECT_TRUE(thermal.startsWith(QStringLiteral("<!DOCTYPE html>\n<html dir=\"rtl\" lang=\"ar\">")));
    EXPECT_TRUE(thermal.contains(QStringLiteral("<meta charset=\"UTF-8\">")));
    // The receipt's page follows its length: a script measures it at the printed width and sets the
    // rule (a page without scripts keeps a rule long enough for any receipt).
    EXPECT_TRUE(
        thermal.contains(QStringLiteral("<style id=\"receipt-page\">@page { size: 80mm 297mm; margin: 3mm; }")));
    EXPECT_TRUE(
        thermal.contains(QStringLiteral("rule.textContent = '@page { size: 80mm ' + mm + 'mm; margin: 3mm; }';")));
    // The height is always written as a number, either the fixed 297mm or the measured value, and
    // never as "auto".
    EXPECT_FALSE(thermal.contains(QStringLiteral("80mm auto")));
    // It opens no print dialog itself: the print page still wraps it in the one that does.
    EXPECT_FALSE(thermal.contains(QStringLiteral("window.print()")));
    // Because the receipt holds no window.print() call, printPageHtml must change it by wrapping
    // it in a page that does.
    EXPECT_NE(NativePrintAndSaveService::printPageHtml(thermal), thermal);
    // The QR image, the hotel name and the staff row all come from the fixture's AppState user.
    EXPECT_TRUE(thermal.contains(QStringLiteral("alt=\"QR Code\"")));
    EXPECT_TRUE(thermal.contains(QStringLiteral("فندق النخيل")));
    EXPECT_TRUE(thermal.contains(QStringLiteral("<span>الموظف:</span><span><bdi>سارة</bdi></span>")));
}

// With no current user, three defaults apply. The heading uses InvoiceFields::defaultHotelName().
// The issuer is "موظف الاستقبال". The slug is "hotel", so invoice id 3 verifies at
// "/hotel/invoices/3".
TEST_F(InvoiceHtmlTest, UserRecordMissingGivesDefaults) {
    AppState::currentUser = Json();
    const QString html = NativePrintAndSaveService::buildInvoiceHtml(Json::parse(R"({"id":3})"), "a4");
    EXPECT_TRUE(html.contains(QStringLiteral("🏨 <bdi>") + InvoiceFields::defaultHotelName() + QStringLiteral("</bdi>")));
    EXPECT_TRUE(html.contains(QStringLiteral("المصدر / المحاسب: <bdi>موظف الاستقبال</bdi>")));
    EXPECT_TRUE(html.contains(QStringLiteral("/hotel/invoices/3<")));
}

// Every text taken from the invoice or the user record is HTML-escaped in both layouts: <, >, &,
// double and single quotes become &lt; &gt; &amp; &quot; &#39;. The raw forms must be absent and
// the escaped ones present, including inside the verification path built from slug and number.
TEST_F(InvoiceHtmlTest, EveryRecordTextIsEscaped) {
    AppState::currentUser = Json::parse(R"({"name":"<i>staff</i>","hotel_name":"A&B 'Inn'","hotel_slug":"s\"x"})");
    const Json invoice = Json::parse(R"({"invoice_number":"<n>&1","guest_name":"<script>alert('x')</script>",
        "guest_phone":"\"0999\"","room_number":"<1>","room_type":"'T'","service_amount":1,
        "service_description":"a<b","currency":"U&S","created_at":"<d>"})");
    // Both layouts build their markup separately, so each is checked on its own.
    for (const char* format : {"thermal", "a4"}) {
        SCOPED_TRACE(format);
        const QString html = NativePrintAndSaveService::buildInvoiceHtml(invoice, format);
        for (const char* raw : {"<i>", "<script>alert", "<n>", "<1>", "'T'", "a<b", "U&S", "<d>", "A&B", "\"0999\""})
            EXPECT_FALSE(html.contains(QString::fromUtf8(raw))) << raw;
        for (const char* escaped :
             {"&lt;i&gt;staff&lt;/i&gt;", "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;", "&lt;n&gt;&amp;1",
              "&quot;0999&quot;", "&lt;1&gt;", "&#39;T&#39;", "a&lt;b", "U&amp;S", "&lt;d&gt;", "A&amp;B &#39;Inn&#39;",
              "/s&quot;x/invoices/&lt;n&gt;&amp;1"})
            EXPECT_TRUE(html.contains(QString::fromUtf8(escaped))) << escaped;
    }
}

// Left-to-right values (verification path, phone, date, invoice number, amount) are wrapped in
// <bdi dir="ltr"> in both layouts. Arabic names are not wrapped, and the <title> stays plain text
// because a title cannot hold elements.
TEST_F(InvoiceHtmlTest, LeftToRightValuesAreIsolatedInBothLayouts) {
    const Json invoice = Json::parse(R"({"invoice_number":"INV-2024-77","guest":{"name":"أحمد","phone":"+963954256684"},
        "created_at":"2026-12-16 10:30","amount":40,"room":{"room_number":"204","room_type":"جناح"}})");
    for (const char* format : {"thermal", "a4"}) {
        SCOPED_TRACE(format);
        const std::string html = ss(NativePrintAndSaveService::buildInvoiceHtml(invoice, format));
        for (const char* value :
             {"/nakheel/invoices/INV-2024-77", "+963954256684", "2026-12-16 10:30", "INV-2024-77", "40.00 USD"})
            EXPECT_NE(html.find(ltr(value)), std::string::npos) << value;
        EXPECT_EQ(html.find(ltr("أحمد")), std::string::npos); // right-to-left text stays as it is
        EXPECT_NE(html.find("<title>"), std::string::npos);
        EXPECT_EQ(html.find("<title><bdi"), std::string::npos); // a title holds no markup
    }
}

// The QR image address is the service's fixed QR image endpoint with the verification link as its
// data, percent-encoded: space becomes %20, "/" %2F and "ü" its UTF-8 bytes %C3%BC. The link shown
// on the page keeps the raw text.
TEST_F(InvoiceHtmlTest, VerificationLinkAndQrAddress) {
    const Json invoice = Json::parse(R"({"invoice_number":"INV 7/ü","hotel_slug":"my-hotel"})");
    const QString html = NativePrintAndSaveService::buildInvoiceHtml(invoice, "thermal");
    const QString expected = QStringLiteral("https://api.qrserver.com/v1/create-qr-code/?size=140x140&margin=0&data="
                                            "http%3A%2F%2F127.0.0.1%3A8000%2Fmy-hotel%2Finvoices%2FINV%207%2F%C3%BC");
    EXPECT_TRUE(html.contains(QStringLiteral("src=\"") + expected + QLatin1Char('"'))) << ss(html);
    EXPECT_TRUE(html.contains(QStringLiteral(">/my-hotel/invoices/INV 7/ü<")));
    // qrImageUrl leaves - _ . ! ~ * ' ( ) unencoded and encodes the space. This is the same kept
    // set that the fallback check below passes to toPercentEncoding.
    EXPECT_EQ(NativePrintAndSaveService::qrImageUrl(QStringLiteral("a-_.!~*'()b c")),
              QStringLiteral("https://api.qrserver.com/v1/create-qr-code/?size=140x140&margin=0&data=a-_.!~*'()b%20c"));

    // Without a usable base address the built-in site root starts the link.
    AppState::apiUrl = QStringLiteral("/api");
    // "/api" has no host, so the link starts from AppState::defaultSiteRoot, encoded with the same
    // kept characters, followed by the user's slug and the invoice id.
    const QString fallback = NativePrintAndSaveService::buildInvoiceHtml(Json::parse(R"({"id":5})"), "a4");
    const QString root = QString::fromLatin1(QUrl::toPercentEncoding(AppState::defaultSiteRoot, "!*'()"));
    EXPECT_TRUE(fallback.contains(QStringLiteral("data=") + root + QStringLiteral("%2Fnakheel%2Finvoices%2F5\"")));
}

} // namespace
