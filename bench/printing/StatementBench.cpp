// A statement of 2,000 rows: the time to build its HTML, and saveDocument next to the bare browser
// command rendering the same page, alternating runs in one process (target: within 1.15 times),
// with the page count of the PDF.
#include "SaveBench.h"

#include "core/Guard.h"

#include <QRegularExpression>

namespace {

Json report(int rowCount) {
    Json rows = Json::array();
    double balance = 1500000;
    for (int i = 1; i <= rowCount; ++i) {
        const bool income = i % 3 != 0;
        const double amount = 1000 + (i * 37) % 9000 + 0.5;
        balance += income ? amount : -amount;
        // Dates use month 1 + i % 12 and day 1 + i % 28, zero-padded, so i = 13 gives 2025-02-14.
        // Inflow is a JSON number, while an expense's outflow is a two-decimal string. Currency is
        // SYP on odd rows and USD on even ones.
        Json row = {{"type", income ? "income" : "expense"},
                    {"date", QStringLiteral("2025-%1-%2")
                                 .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                 .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                 .toStdString()},
                    {"ref", QStringLiteral("INV-2025-%1").arg(i, 5, 10, QLatin1Char('0')).toStdString()},
                    {"title", "سداد فاتورة إقامة وخدمات - غرفة " + std::to_string(100 + i % 300)},
                    {"currency", i % 2 ? "SYP" : "USD"},
                    {"inflow", income ? Json(amount) : Json(0)},
                    {"outflow", income ? Json(0) : Json(QString::number(amount, 'f', 2).toStdString())},
                    {"balance", balance}};
        // Only every fourth row carries notes; the others have no such key at all.
        if (i % 4 == 0)
            row["notes"] = "إيراد إقامة فندقية";
        rows.push_back(row);
    }
    // The opening balance is a preformatted string, while the income total is a number.
    return Json{{"hotel_name", "فندق الياسمين الدمشقي"},
                {"hotel_address", "دمشق - شارع بغداد"},
                {"hotel_phone", "+963 11 231 4567"},
                {"period_label", "تقرير سنوي"},
                {"from", "2025-01-01"},
                {"to", "2025-12-31"},
                {"currency", "all"},
                {"opening_balance_syp", "1,500,000.00"},
                {"income_syp", 5250000.5},
                {"statement_rows", rows}};
}

// Returns 0 when pdfinfo is absent, runs past 20 s, or prints no "Pages:" line, so 0 means the
// count could not be read.
int pageCount(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(20000);
    const auto m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication app(argc, argv);
    // atoi of a non-number gives 0, which max raises to 1; with no argument there are 3 runs.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    constexpr int kRows = 2000;
    const Json data = report(kRows);

    std::vector<double> builds;
    QString html;
    // The HTML is built 20 times and the last result is kept. Dividing nsecsElapsed by 1e6 keeps
    // fractions of a millisecond, which elapsed() would round away.
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer t;
        t.start();
        html = NativePrintAndSaveService::buildStatementHtml(data);
        builds.push_back(t.nsecsElapsed() / 1e6);
    }
    // The size counts UTF-8 bytes, where each Arabic letter takes two.
    std::printf("statement_bench: %d rows, %lld KiB of HTML\n", kRows,
                static_cast<long long>(html.toUtf8().size() / 1024));
    std::printf("  buildStatementHtml  median %.1f ms over %zu builds\n", SaveBench::median(builds), builds.size());

    const auto exe = platform::browser().executable();
    if (!exe) {
        std::printf("  no browser installed: saveDocument not measured\n");
        return 1;
    }
    QTemporaryDir dir;
    // No bare timeout is passed, so the default of 120 s bounds the bare command.
    const SaveBench::Times t = SaveBench::saveAgainstBare(html, runs, dir.path(), *exe);
    const double s = SaveBench::median(t.service), b = SaveBench::median(t.bare);
    const double ratio = s / b;
    std::printf("  saveDocument        median %.0f ms over %d runs\n", s, runs);
    std::printf("  bare browser        median %.0f ms over %d runs\n", b, runs);
    // A failed save still adds its time to the service median, so any failure alone marks the
    // target missed.
    const bool met = t.failures == 0 && ratio <= 1.15;
    std::printf("  ratio               %.3f (target <= 1.15): %s%s\n", ratio, met ? "met" : "missed",
                t.failures ? " (saveDocument made no PDF in some runs)" : "");
    // The bare count is read from the last bare target even when that run made no file, which
    // yields 0.
    std::printf("  pages               %d (the bare command's PDF: %d)\n",
                t.servicePdf.isEmpty() ? 0 : pageCount(t.servicePdf), pageCount(t.barePdf));
    return 0;
}
