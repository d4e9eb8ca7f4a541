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

} // namespace
