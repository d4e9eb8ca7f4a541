// Wall time of saveDocument for one receipt next to the bare browser command rendering the same
// page, alternating runs in one process. Target: within 1.15 times the bare command.
#include "SaveBench.h"

#include "core/AppState.h"
#include "core/Guard.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const auto exe = platform::browser().executable();
    if (!exe) {
        std::printf("no browser installed\n");
        return 1;
    }
    QTemporaryDir dir;
    AppState::apiUrl = QStringLiteral("http://127.0.0.1:9/api");
    const QString html = NativePrintAndSaveService::buildInvoiceHtml(
        Json::parse(R"({"invoice_number":"INV-1","amount":1000,"service_amount":250,"currency":"USD"})"), "thermal");
    const SaveBench::Times t = SaveBench::saveAgainstBare(html, runs, dir.path(), *exe, 60000);
    const double s = SaveBench::median(t.service), b = SaveBench::median(t.bare);
    std::printf("printing_bench: %d runs each, one thermal receipt\n", runs);
    std::printf("  saveDocument   median %.0f ms\n", s);
    std::printf("  bare browser   median %.0f ms\n", b);
    std::printf("  ratio          %.3f   goal <= 1.15   %s\n", s / b, s / b <= 1.15 ? "met" : "MISSED");
    return 0;
}
