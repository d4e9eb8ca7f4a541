// Wall time of saveDocument for one receipt next to the bare browser command rendering the same
// page, alternating runs in one process. Target: within 1.15 times the bare command.
#include "core/AppState.h"
#include "core/Guard.h"
#include "platform/Browser.h"
#include "printing/NativePrintAndSaveService.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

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
    const QString page = dir.filePath(QStringLiteral("bare.html"));
    {
        QFile f(page);
        f.open(QIODevice::WriteOnly);
        f.write(html.toUtf8());
    }

    std::vector<double> service, bare;
    for (int i = 0; i < runs; ++i) {
        const QString target = dir.filePath(QStringLiteral("service-%1.pdf").arg(i));
        QElapsedTimer t;
        t.start();
        QEventLoop loop;
        bool ok = false;
        NativePrintAndSaveService::saveDocument(nullptr, html, target, [&](const std::optional<QString>& p) {
            ok = p == target;
            loop.quit();
        });
        loop.exec();
        service.push_back(t.elapsed());
        if (!ok)
            std::printf("run %d: saveDocument made no PDF\n", i);

        QTemporaryDir profile;
        const QString bareTarget = dir.filePath(QStringLiteral("bare-%1.pdf").arg(i));
        t.restart();
        QProcess p;
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(*exe, platform::browser().pdfArguments(QUrl::fromLocalFile(page).toString(QUrl::FullyEncoded),
                                                       bareTarget, profile.path()));
        p.waitForFinished(60000);
        bare.push_back(t.elapsed());
    }
    const double s = median(service), b = median(bare);
    std::printf("printing_bench: %d runs each, one thermal receipt\n", runs);
    std::printf("  saveDocument   median %.0f ms\n", s);
    std::printf("  bare browser   median %.0f ms\n", b);
    std::printf("  ratio          %.3f (target <= 1.15)\n", s / b);
    return 0;
}
