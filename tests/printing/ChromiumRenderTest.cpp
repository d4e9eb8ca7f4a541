// Real renders through headless Chromium, read back with poppler: few, as each costs ~2 s.
#include "core/AppState.h"
#include "platform/Browser.h"
#include "printing/NativePrintAndSaveService.h"

#include "PrintingTestSupport.h"
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// pdftotext's words without the bidi controls it adds around runs.
QStringList tokens(const QString& pdf) {
    QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    static const QRegularExpression bidi(QStringLiteral("[\\x{202A}-\\x{202E}\\x{200E}\\x{200F}\\x{2066}-\\x{2069}]"));
    text.remove(bidi);
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

int pageCount(const QString& pdf) {
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Page width and height in points.
std::pair<double, double> pageSize(const QString& pdf) {
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
    return m.hasMatch() ? std::pair{m.captured(1).toDouble(), m.captured(2).toDouble()} : std::pair{0.0, 0.0};
}

class ChromiumRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!platform::browser().executable())
            GTEST_SKIP() << "no browser installed";
        ASSERT_TRUE(dir.isValid());
        NativePrintAndSaveService::setTempDirForTests(dir.path());
        AppState::apiUrl = QStringLiteral("http://127.0.0.1:9/api");
        AppState::currentUser = Json::parse(R"({"name":"سارة","hotel_name":"فندق النخيل"})");
    }
    void TearDown() override {
        NativePrintAndSaveService::resetForTests();
        AppState::resetForTests();
    }

    QString render(const QString& html, const QString& name) {
        const QString target = dir.filePath(name);
        std::optional<std::optional<QString>> saved;
        NativePrintAndSaveService::saveDocument(nullptr, html, target,
                                                [&](const std::optional<QString>& p) { saved = p; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return saved.has_value(); }, 30000));
        EXPECT_TRUE(saved.has_value() && *saved == target);
        return target;
    }

    QTemporaryDir dir;
};

const char* kInvoice = R"({"invoice_number":"INV-2024-77","amount":"1,000","service_amount":250,
    "service_description":"مطعم","tax":0,"currency":"USD","status":"paid","guest_name":"أحمد"})";

TEST_F(ChromiumRenderTest, ThermalReceiptIsAn80mmPageWithTheArabicTotal) {
    const QString pdf = render(NativePrintAndSaveService::buildInvoiceHtml(Json::parse(kInvoice), "thermal"),
                               QStringLiteral("receipt #1.pdf"));
    const auto [width, height] = pageSize(pdf);
    EXPECT_NEAR(width, 80 / 25.4 * 72, 1.5); // 226.8 pt, not Letter's 612
    EXPECT_GT(height, width);
    const QStringList words = tokens(pdf);
    // (poppler splits the lam-alef ligature of words such as the total's label, so those are not compared)
    for (const char* w : {"المسدد:", "1250.00", "USD", "1000.00", "250.00", "(مطعم):", "INV-2024-77", "أحمد"})
        EXPECT_TRUE(words.contains(QString::fromUtf8(w))) << w << "\n" << ss(words.join(' '));
    EXPECT_TRUE(words.join(' ').contains(QStringLiteral("PAID")));
}

// A roll printer feeds as much paper as the page is long: the receipt's page ends with the receipt.
TEST_F(ChromiumRenderTest, ThermalPageIsAsLongAsTheReceipt) {
    const Json shortOne = Json::parse(R"({"invoice_number":"INV-1","amount":10,"guest_name":"أحمد"})");
    const Json longOne = Json::parse(R"({"invoice_number":"INV-2","amount":10,"service_amount":5,"tax":2,
        "service_description":"غسيل ملابس وخدمة الغرف وعشاء خاص في المطعم مع حجز قاعة الاجتماعات لمدة يومين",
        "guest_name":"عبد الرحمن محمد الحسيني","room":{"room_number":"1204","room_type":"جناح ملكي بإطلالة بحرية"}})");
    const QString receipt = NativePrintAndSaveService::buildInvoiceHtml(longOne, "thermal");
    const auto [shortWidth, shortHeight] =
        pageSize(render(NativePrintAndSaveService::buildInvoiceHtml(shortOne, "thermal"), QStringLiteral("short.pdf")));
    const QString longPdf = render(receipt, QStringLiteral("long.pdf"));
    const auto [longWidth, longHeight] = pageSize(longPdf);
    constexpr double mm = 72 / 25.4;
    EXPECT_NEAR(shortWidth, 80 * mm, 1.5);
    EXPECT_NEAR(longWidth, 80 * mm, 1.5);
    EXPECT_GT(shortHeight, 60 * mm);
    EXPECT_LT(shortHeight, 200 * mm);
    EXPECT_LT(longHeight, 200 * mm);
    EXPECT_GT(longHeight, shortHeight + 10 * mm); // two service and tax rows, wrapped lines
    EXPECT_EQ(pageCount(longPdf), 1);             // the whole receipt on its one page
    // Inside the print page (the document in the body of the page that opens the print dialog) the
    // rule is set the same way.
    const QString wrapped = render(NativePrintAndSaveService::printPageHtml(receipt), QStringLiteral("wrapped.pdf"));
    EXPECT_NEAR(pageSize(wrapped).second, longHeight, 2 * mm);
    EXPECT_EQ(pageCount(wrapped), 1);
}

TEST_F(ChromiumRenderTest, A4InvoiceIsAnA4Page) {
    const QString pdf =
        render(NativePrintAndSaveService::buildInvoiceHtml(Json::parse(kInvoice), "a4"), QStringLiteral("a4.pdf"));
    const auto [width, height] = pageSize(pdf);
    EXPECT_NEAR(width, 595.3, 1.5);
    EXPECT_NEAR(height, 841.9, 1.5);
    const QStringList words = tokens(pdf);
    for (const char* w : {"النهائي:", "1250.00", "المستلم", "REF:"})
        EXPECT_TRUE(words.join(' ').contains(QString::fromUtf8(w))) << w << "\n" << ss(words.join(' '));
}

// The words of a PDF with the top edge of the line each stands on, in pdftotext's order.
struct PlacedWord {
    QString text;
    double top;
};
QList<PlacedWord> placedWords(const QString& pdf) {
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"[0-9.]+\">([^<]*)</word>"));
    static const QRegularExpression bidi(QStringLiteral("[\\x{202A}-\\x{202E}\\x{200E}\\x{200F}\\x{2066}-\\x{2069}]"));
    QList<PlacedWord> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        words.append({m.captured(2).remove(bidi), m.captured(1).toDouble()});
    }
    return words;
}

// Each amount is on the line of the code that follows it.
void expectEachAmountBesideItsCode(const QList<PlacedWord>& words, const QString& amount, const QString& code) {
    int seen = 0;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (words[i].text != amount)
            continue;
        ++seen;
        ASSERT_LT(i + 1, words.size());
        EXPECT_EQ(words[i + 1].text, code) << "after " << ss(amount);
        EXPECT_NEAR(words[i + 1].top, words[i].top, 2) << ss(amount) << " and its code on two lines";
    }
    EXPECT_GT(seen, 0) << ss(amount) << " not printed";
}

// A receipt row of a long service name and a large amount: the row's value cell gets little room, but
// the amount and its code stay one unit; a Latin name keeps its own order (its "." after "Jr").
TEST_F(ChromiumRenderTest, AnAmountStaysOnItsCodesLineAndALatinNameReadsInItsOrder) {
    const Json invoice = Json::parse(R"json({"invoice_number":"INV-9","guest_name":"John Smith Jr.","amount":1234567.25,
        "service_amount":7654321.75,"currency":"USD",
        "service_description":"غسيل ملابس وخدمة الغرف وعشاء خاص في المطعم مع حجز قاعة الاجتماعات",
        "room":{"room_number":"12","room_type":"Deluxe (Sea View)"}})json");
    for (const char* format : {"thermal", "a4"}) {
        SCOPED_TRACE(format);
        const QList<PlacedWord> words = placedWords(render(NativePrintAndSaveService::buildInvoiceHtml(invoice, format),
                                                           QString::fromLatin1(format) + QStringLiteral(".pdf")));
        expectEachAmountBesideItsCode(words, QStringLiteral("7654321.75"), QStringLiteral("USD"));
        expectEachAmountBesideItsCode(words, QStringLiteral("8888889.00"), QStringLiteral("USD"));
        QStringList texts;
        for (const PlacedWord& w : words)
            texts << w.text;
        const QString all = texts.join(' ');
        EXPECT_TRUE(all.contains(QStringLiteral("John Smith Jr."))) << ss(all);
        EXPECT_TRUE(all.contains(QStringLiteral("Deluxe (Sea View)"))) << ss(all);
    }
}

} // namespace

namespace {

// A statement with text amounts in the back-end's thousands form and rows in a non-date order.
Json statementReport(int rowCount) {
    Json rows = Json::array();
    for (int i = 1; i <= rowCount; ++i)
        rows.push_back(Json{{"type", i % 2 ? "income" : "expense"},
                            {"date", "2025-03-" + std::string(i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1)},
                            {"ref", QStringLiteral("R-%1").arg(i, 3, 10, QLatin1Char('0')).toStdString()},
                            {"title", "حركة مالية"},
                            {"currency", "SYP"},
                            {"inflow", "1,250.00"},
                            {"outflow", 75},
                            {"balance", 1000 + i}});
    return Json{{"hotel_name", "فندق الياسمين"},
                {"period_label", "تقرير شهري"},
                {"from", "2025-03-01"},
                {"to", "2025-03-31"},
                {"currency", "all"},
                {"opening_balance_syp", "1,200,000.50"},
                {"closing_balance_usd", -42},
                {"statement_rows", rows}};
}

// The reference of every ledger row, in the order the page reads.
QStringList refsInOrder(const QStringList& words) {
    QStringList refs;
    for (const QString& w : words)
        if (w.startsWith(QLatin1String("R-")))
            refs << w;
    return refs;
}

TEST_F(ChromiumRenderTest, StatementIsAnA4PageWithTheArabicTotalsAndTheRowsInOrder) {
    const QString pdf =
        render(NativePrintAndSaveService::buildStatementHtml(statementReport(3)), QStringLiteral("statement.pdf"));
    const auto [width, height] = pageSize(pdf);
    EXPECT_NEAR(width, 595.3, 1.5);
    EXPECT_NEAR(height, 841.9, 1.5);
    EXPECT_EQ(pageCount(pdf), 1);
    const QStringList words = tokens(pdf);
    const QString all = words.join(' ');
    // The comma amounts print their value; the totals carry both currencies.
    // (poppler runs an amount and its smaller suffix together, so those are looked for in the text)
    for (const char* w : {"1200000.50ل.س", "+1250.00", "-75.00", "1003.00", "$-42.00", "الياسمين", "الرصيد",
                          "الختامي", "الوارد", "الصادر", "المعتمد", "2025-03-01", "2025-03-31"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(w))) << w << "\n" << ss(all);
    EXPECT_EQ(all.count(QStringLiteral("USD")), 5); // four cards and the ribbon
    EXPECT_FALSE(all.contains(QStringLiteral("1,250")));
    EXPECT_EQ(refsInOrder(words), (QStringList{"R-001", "R-002", "R-003"}));
}

TEST_F(ChromiumRenderTest, ALongStatementRunsOnA4PagesInTheBackEndsOrder) {
    const QString pdf =
        render(NativePrintAndSaveService::buildStatementHtml(statementReport(90)), QStringLiteral("long statement.pdf"));
    EXPECT_GE(pageCount(pdf), 2);
    EXPECT_NEAR(pageSize(pdf).first, 595.3, 1.5);
    QStringList expected;
    for (int i = 1; i <= 90; ++i)
        expected << QStringLiteral("R-%1").arg(i, 3, 10, QLatin1Char('0'));
    const QStringList words = tokens(pdf);
    EXPECT_EQ(refsInOrder(words), expected);
    EXPECT_TRUE(words.contains(QStringLiteral("1090.00")));
    EXPECT_TRUE(words.contains(QString::fromUtf8("المعتمد"))); // the signatures after the last row
}

} // namespace
