/*
 * Tests that the statement builder turns a JSON report into one complete right-to-left HTML page.
 * Each test parses a report literal, builds the page and searches it for exact fragments: a
 * fixture table checks headers, ribbon, cards and amount formats, one test compares ledger rows
 * whole, one covers escaping, and one covers malformed row lists. SetUp pins the service clock so
 * the generation time in the page is fixed, and TearDown resets that hook and the app state so no
 * test sees another's clock. The small helpers build the expected bidi-isolate wrappers and cut
 * the page into rows and counts.
 */
#include "core/AppState.h"
#include "printing/NativePrintAndSaveService.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The fixture's reset order matters: app state is cleared before the clock is pinned, and the
// clock hook is undone before the app state is cleared again.
class StatementHtmlTest : public ::testing::Test {
protected:
    // The pinned moment includes seconds, but the page is expected to show only hours and minutes,
    // so the seconds prove the timestamp is truncated to the minute.
    void SetUp() override {
        AppState::resetForTests();
        NativePrintAndSaveService::setClockForTests([] { return QDateTime(QDate(2025, 3, 9), QTime(7, 5, 42)); });
    }
    void TearDown() override {
        NativePrintAndSaveService::resetForTests();
        AppState::resetForTests();
    }

    // Parses the report literal and returns the built page as a std::string, so every check below
    // is a plain substring search or comparison.
    static std::string html(const char* report) {
        return ss(NativePrintAndSaveService::buildStatementHtml(Json::parse(report)));
    }
};

// Expected form of a value forced left to right inside the page, such as amounts, dates,
// references, currency codes and the phone, so digits and signs keep their order in right-to-left
// text.
std::string ltr(const std::string& value) {
    return "<bdi dir=\"ltr\">" + value + "</bdi>";
}

// A text of the report as received, in an isolate of its own direction.
std::string iso(const std::string& value) {
    return "<bdi>" + value + "</bdi>";
}

// The ledger's body rows, in order.
std::vector<std::string> bodyRows(const std::string& page) {
    // Collects one string per table row found between the body's opening and closing tags.
    std::vector<std::string> rows;
    const auto body = page.find("<tbody>");
    const auto end = page.find("</tbody>");
    size_t at = body;
    // Each search starts one past the previous row start, so a row is found once; the loop stops
    // at the first row start that lies beyond the closing body tag.
    while ((at = page.find("<tr", at + 1)) != std::string::npos && at < end) {
        const auto close = page.find("</tr>", at);
        // The cut ends just before the row's closing tag, which is why the expected rows in the
        // ledger test end with a cell and not with the closing tag.
        rows.push_back(page.substr(at, close - at));
    }
    return rows;
}

// Counts matches that do not overlap, because the next search starts after the whole match: "aaaa"
// holds "aa" twice, not three times.
int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// One fixture: a name reported on failure, a report literal, fragments that must appear and
// fragments that must not.
struct Case {
    const char* name;
    const char* report;
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

TEST_F(StatementHtmlTest, ReportFixtures) {
    // The amounts case shows how a value is read: 12 prints as 12.00, the text "1,250.00" loses
    // its comma to 1250.00, blanks around " 1,200,000.50 " are dropped, "abc" and null fall back
    // to 0.00, and 0.125 prints as 0.13; the absent "1,2" proves no thousands separator is ever
    // written back.
    const std::vector<Case> cases = {
        {"an empty report is a complete document with every default",
         "{}",
         {"<!DOCTYPE html>",
          "<html dir=\"rtl\" lang=\"ar\">",
          "<meta charset=\"utf-8\">",
          "<title>كشف حساب</title>",
          "size: A4 portrait; margin: 12mm;",
          "font-family: 'Segoe UI', Tahoma, Arial, sans-serif",
          "font-size: 12px",
          "color: #0f172a",
          "<div class=\"title\">🏢 <bdi>الفندق</bdi></div>",
          "قسم الإدارة المالية والمحاسبية · FINANCIAL DEPARTMENT",
          iso("الجمهورية العربية السورية") + " · هاتف: " + ltr("—"),
          "DOCUMENT TYPE: ACCOUNT STATEMENT",
          "تاريخ التوليد: " + ltr("2025-03-09 07:05"),
          "<span>نوع التقرير: " + iso("كشف حساب") + "</span>",
          "<span>الفترة:  ⬅️ </span>",
          "<span>العملة: جميع العملات (SYP + USD)</span>",
          "<span>العمليات: 0</span>",
          "<td colspan=\"8\" class=\"empty\">لا توجد حركات مالية مسجلة في هذه الفترة الزمنية.</td>",
          "<div class=\"who\">المحاسب المعتمد</div>",
          "<div class=\"who\">الختم الرسمي للفندق</div>",
          "<div class=\"who\">مدير الفندق / الإدارة المالية</div>",
          "<div class=\"sign-line\">"},
         {"<script", "window.print()"}},
        {"the report's texts in header and ribbon",
         R"({"hotel_name":"فندق الياسمين","hotel_address":"دمشق","hotel_phone":"+963 11 231 4567",
             "period_label":"تقرير شهري","from":"2025-03-01","to":"2025-03-31","currency":"all"})",
         {"<title>تقرير شهري</title>", "🏢 " + iso("فندق الياسمين") + "</div>",
          iso("دمشق") + " · هاتف: " + ltr("+963 11 231 4567"), "<span>نوع التقرير: " + iso("تقرير شهري") + "</span>",
          "<span>الفترة: " + ltr("2025-03-01") + " ⬅️ " + ltr("2025-03-31") + "</span>"},
         {}},
        {"one currency in the ribbon, both on every card",
         R"({"currency":"SYP","income_syp":5,"income_usd":7})",
         {"<span>العملة: " + ltr("SYP") + "</span>", ltr("5.00") + " <span class=\"suffix\">ل.س</span>",
          ltr("$7.00 <span class=\"suffix\">USD</span>")},
         {"جميع العملات"}},
        {"the four cards in order, each with its keys and colours",
         R"({"opening_balance_syp":1,"opening_balance_usd":2,"income_syp":3,"income_usd":4,
             "expense_syp":5,"expense_usd":6,"closing_balance_syp":7,"closing_balance_usd":8})",
         {"<div class=\"kpi-card opening\"><div class=\"kpi-title\">الرصيد الافتتاحي (السابق)</div><div "
          "class=\"kpi-val\">" +
              ltr("1.00") + " <span class=\"suffix\">ل.س</span></div><div class=\"kpi-val\">" +
              ltr("$2.00 <span class=\"suffix\">USD</span>"),
          "<div class=\"kpi-card inflow\"><div class=\"kpi-title\">إجمالي الوارد (دائن)</div><div "
          "class=\"kpi-val\">" +
              ltr("3.00"),
          ltr("$4.00 <span class=\"suffix\">USD</span>"),
          "<div class=\"kpi-card outflow\"><div class=\"kpi-title\">إجمالي الصادر (مدين)</div><div "
          "class=\"kpi-val\">" +
              ltr("5.00"),
          "<div class=\"kpi-card closing\"><div class=\"kpi-title\">الرصيد الختامي الحالي</div><div "
          "class=\"kpi-val\">" +
              ltr("7.00"),
          ltr("$8.00 <span class=\"suffix\">USD</span>"),
          ".kpi-card.inflow { background: #ecfdf5; border-color: #a7f3d0; }",
          ".kpi-card.outflow .kpi-val, .kpi-card.outflow .suffix { color: #dc2626; }",
          ".kpi-card.closing .kpi-title { color: #1e40af; }"},
         {}},
        {"amounts: numbers, numeric texts, thousands commas, blanks, negatives, failures",
         R"({"opening_balance_syp":12,"opening_balance_usd":"12.5","income_syp":"1,250.00",
             "income_usd":" 1,200,000.50 ","expense_syp":-1234.5,"expense_usd":"abc",
             "closing_balance_syp":null,"closing_balance_usd":0.125})",
         {ltr("12.00") + " <span", "<bdi dir=\"ltr\">$12.50 <span", ltr("1250.00") + " <span",
          "<bdi dir=\"ltr\">$1200000.50 <span", ltr("-1234.50") + " <span", "<bdi dir=\"ltr\">$0.00 <span",
          ltr("0.00") + " <span", "<bdi dir=\"ltr\">$0.13 <span"},
         {"1,2"}},
    };
    // Fragments are only looked up, not ordered against each other, so each case checks presence
    // and absence only.
    for (const Case& c : cases) {
        const std::string page = html(c.report);
        for (const std::string& p : c.present)
            EXPECT_NE(page.find(p), std::string::npos) << c.name << ": missing " << p;
        for (const std::string& a : c.absent)
            EXPECT_EQ(page.find(a), std::string::npos) << c.name << ": unexpected " << a;
    }
    // Every card carries both currencies whatever the report's currency.
    for (const char* currency : {R"({"currency":"USD"})", R"({"currency":"SYP"})", "{}"}) {
        const std::string page = html(currency);
        // Four matches, one per card, for each of the three report currencies including none at
        // all; these reports have no rows, so only the cards add to the count.
        EXPECT_EQ(occurrences(page, "<span class=\"suffix\">ل.س</span>"), 4) << currency;
        EXPECT_EQ(occurrences(page, "<span class=\"suffix\">USD</span>"), 4) << currency;
    }
}

// Checks the ledger row by row: rows keep the order given, dates included, and each balance is
// printed as received. Row classes alternate starting with "even" for the first row. An empty
// object still yields a row whose outflow cell shows "-0.00": a zero outflow keeps its minus sign.
TEST_F(StatementHtmlTest, LedgerRowsAreShownInTheGivenOrderWithTheirBalancesAsReceived) {
    // The cell printed on the side of a row that carries no amount.
    const std::string dash = "<td class=\"dash\">—</td>";
    // Balances that a workstation would "correct" if it computed anything: they are printed as sent.
    const std::string page = html(R"({"statement_rows":[
        {"type":"income","date":"2025-03-02","ref":"INV-7","title":"سداد","notes":"نقداً","currency":"USD",
         "inflow":100,"outflow":0,"balance":"1,100.00"},
        {"type":"expense","date":"2025-03-01","ref":"VCH-3","title":"كهرباء","currency":"SYP",
         "inflow":0,"outflow":250,"balance":-50},
        {"date":"2025-03-03","title":"بلا نوع","notes":"","outflow":"7.5","balance":999},
        {"type":"Income","title":"نوع بحرف كبير","inflow":5,"outflow":1},
        {}
    ]})");
    const auto rows = bodyRows(page);
    // Five rows, the last from the empty object; a count above five would mean stray row tags in
    // the page.
    ASSERT_EQ(rows.size(), 5u);
    // The ribbon's operation count equals the number of rows given.
    EXPECT_NE(page.find("<span>العمليات: 5</span>"), std::string::npos);
    // An income row puts its inflow as "+100.00" and a dash for outflow; its notes join the title
    // in parentheses inside one isolate, and the balance text "1,100.00" prints as 1100.00.
    EXPECT_EQ(rows[0], "<tr class=\"even\"><td class=\"c\">1</td><td class=\"c\">" + ltr("2025-03-02") +
                           "</td><td class=\"b\">" + ltr("INV-7") + "</td><td>" + iso("سداد (نقداً)") + "</td><td class=\"c\">" +
                           ltr("USD") + "</td><td class=\"in\">" + ltr("+100.00") + "</td>" +
                           "<td class=\"dash\">—</td><td class=\"bal\">" + ltr("1100.00") + "</td>");
    // An expense row shows its outflow negated as -250.00 and the negative balance as received.
    EXPECT_EQ(rows[1], "<tr class=\"odd\"><td class=\"c\">2</td><td class=\"c\">" + ltr("2025-03-01") +
                           "</td><td class=\"b\">" + ltr("VCH-3") + "</td><td>" + iso("كهرباء") + "</td><td class=\"c\">" +
                           ltr("SYP") + "</td><td class=\"dash\">—</td><td class=\"out\">" + ltr("-250.00") +
                           "</td><td class=\"bal\">" + ltr("-50.00") + "</td>");
    // No type is an outflow row; notes present but empty give empty parentheses.
    EXPECT_NE(rows[2].find("<td>" + iso("بلا نوع ()") + "</td>"), std::string::npos);
    // A numeric text outflow "7.5" is read as a number and printed negated with two decimals.
    EXPECT_NE(rows[2].find("<td class=\"out\">" + ltr("-7.50") + "</td>"), std::string::npos);
    // The balance 999 is printed as sent, not recomputed from the rows before it.
    EXPECT_NE(rows[2].find("<td class=\"bal\">" + ltr("999.00") + "</td>"), std::string::npos);
    // Only "income" exactly marks an inflow.
    EXPECT_NE(rows[3].find(dash + "<td class=\"out\">" + ltr("-1.00") + "</td>"), std::string::npos) << rows[3];
    // An empty row still prints, with empty texts and zero amounts.
    EXPECT_EQ(rows[4], "<tr class=\"even\"><td class=\"c\">5</td><td class=\"c\"></td><td class=\"b\"></td><td></td>"
                       "<td class=\"c\"></td><td class=\"dash\">—</td><td class=\"out\">" +
                           ltr("-0.00") + "</td><td class=\"bal\">" + ltr("0.00") + "</td>");
    // Once any row exists the empty-period placeholder cell is gone.
    EXPECT_EQ(page.find("class=\"empty\""), std::string::npos);
    // The eight headers with their widths.
    for (const char* th : {"<th style=\"width:5%\">#</th>", "<th style=\"width:12%\">التاريخ</th>",
                           "<th style=\"width:14%\">المرجع</th>", "<th style=\"width:29%\">البيان والتفاصيل</th>",
                           "<th style=\"width:8%\">العملة</th>", "<th style=\"width:11%\">الوارد (+)</th>",
                           "<th style=\"width:11%\">الصادر (-)</th>", "<th style=\"width:10%\">الرصيد</th>"})
        EXPECT_NE(page.find(th), std::string::npos) << th;
}

// Puts the same markup into every text field of the report and of one row, then checks that no raw
// markup survives and that each field appears escaped in its place.
TEST_F(StatementHtmlTest, EveryRecordTextIsEscaped) {
    const char* markup = R"(<b>&"'</b>)";
    // All five special characters are expected as entities, the single quote in its numeric form.
    const std::string escaped = "&lt;b&gt;&amp;&quot;&#39;&lt;/b&gt;";
    Json report = Json::object();
    for (const char* key : {"hotel_name", "hotel_address", "hotel_phone", "period_label", "from", "to", "currency"})
        report[key] = markup;
    Json row = Json::object();
    for (const char* key : {"date", "ref", "title", "notes", "currency"})
        row[key] = markup;
    report["statement_rows"] = Json::array({row});
    // Kept to compare after the build and show the builder leaves its input unchanged.
    const Json before = report;
    const std::string page = ss(NativePrintAndSaveService::buildStatementHtml(report));
    EXPECT_EQ(report, before); // the record is only read
    // No raw opening tag followed by an ampersand may reach the page.
    EXPECT_EQ(page.find("<b>&"), std::string::npos);
    EXPECT_EQ(page.find(markup), std::string::npos);
    EXPECT_NE(page.find("<title>" + escaped + "</title>"), std::string::npos);
    EXPECT_NE(page.find("<span>نوع التقرير: " + iso(escaped) + "</span>"), std::string::npos);
    EXPECT_NE(page.find("🏢 " + iso(escaped) + "</div>"), std::string::npos);
    // The address sits in an isolate of its own direction while the phone is forced left to right.
    EXPECT_NE(page.find(iso(escaped) + " · هاتف: " + ltr(escaped)), std::string::npos);
    EXPECT_NE(page.find("<span>العملة: " + ltr(escaped) + "</span>"), std::string::npos);
    // Title and notes share one isolate, so the parentheses are part of the escaped text.
    EXPECT_NE(page.find("<td>" + iso(escaped + " (" + escaped + ")") + "</td>"), std::string::npos);
    // hotel name, address, phone, title, label (in the title and the ribbon), from, to, currency;
    // the row's date, ref, title, notes and currency.
    EXPECT_EQ(occurrences(page, escaped), 13);
}

// Only a list of objects, or null, is accepted as the row list; anything else makes the build
// throw.
TEST_F(StatementHtmlTest, RowsThatAreNoListOrNoObjectsAreAnError) {
    EXPECT_THROW(html(R"({"statement_rows":"none"})"), std::runtime_error);
    EXPECT_THROW(html(R"({"statement_rows":{"a":1}})"), std::runtime_error);
    // One bad element fails the whole build even when the rows before it are valid objects; it is
    // not skipped.
    EXPECT_THROW(html(R"({"statement_rows":[{"title":"ok"}, 5]})"), std::runtime_error);
    // A null list is an absent one.
    EXPECT_NE(html(R"({"statement_rows":null})").find("class=\"empty\""), std::string::npos);
}

} // namespace
