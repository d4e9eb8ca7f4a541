#pragma once

// What the printing benchmarks share: the median, and saveDocument next to the bare browser
// command rendering the same page, alternating runs in one process.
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

namespace SaveBench {

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Times {
    std::vector<double> service; // ms per saveDocument
    std::vector<double> bare;    // ms per bare browser command
    QString servicePdf;          // the last PDF saveDocument made (empty when none)
    QString barePdf;             // the last PDF of the bare command
    int failures = 0;            // saves that made no PDF (the service's 25 s limit, for one)
};

// runs alternating runs of each into dir; barePageTimeoutMs bounds the bare command.
inline Times saveAgainstBare(const QString& html, int runs, const QString& dir, const QString& browser,
                             int barePageTimeoutMs = 120000) {
    Times t;
    const QString page = QDir(dir).filePath(QStringLiteral("bare.html"));
    {
        QFile f(page);
        f.open(QIODevice::WriteOnly);
        f.write(html.toUtf8());
    }
    for (int i = 0; i < runs; ++i) {
        const QString target = QDir(dir).filePath(QStringLiteral("service-%1.pdf").arg(i));
        QElapsedTimer clock;
        clock.start();
        QEventLoop loop;
        bool ok = false;
        NativePrintAndSaveService::saveDocument(nullptr, html, target, [&](const std::optional<QString>& p) {
            ok = p == target;
            loop.quit();
        });
        loop.exec();
        t.service.push_back(clock.elapsed());
        if (ok)
            t.servicePdf = target;
        else {
            ++t.failures;
            std::printf("  run %d: saveDocument made no PDF\n", i);
        }

        QTemporaryDir profile;
        const QString bareTarget = QDir(dir).filePath(QStringLiteral("bare-%1.pdf").arg(i));
        clock.restart();
        QProcess p;
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(browser, platform::browser().pdfArguments(QUrl::fromLocalFile(page).toString(QUrl::FullyEncoded),
                                                          bareTarget, profile.path()));
        p.waitForFinished(barePageTimeoutMs);
        t.bare.push_back(clock.elapsed());
        t.barePdf = bareTarget;
    }
    return t;
}

} // namespace SaveBench
