/*
 * Finds a browser on Windows and builds its command lines. executable walks the candidate paths in
 * order and returns the first that is an existing file. The two argument builders give an
 * app-style window for printing and a headless run that prints the page to a PDF. The candidates
 * come from the constructor, so tests can pass their own list.
 */
#include "WindowsBrowser.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

WindowsBrowser::WindowsBrowser(QStringList candidates) : m_candidates(std::move(candidates)) {}

QStringList WindowsBrowser::defaultCandidates() {
    return {
        QStringLiteral("C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe"),
        QStringLiteral("C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe"),
        QStringLiteral("C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe"),
        QStringLiteral("C:\\Program Files (x86)\\Google\\Chrome\\Application\\chrome.exe"),
    };
}

std::optional<QString> WindowsBrowser::executable() const {
    for (const QString& path : m_candidates) {
        // isFile turns away directories and missing paths; with no match at all the caller gets
        // none, meaning no browser is installed.
        if (QFileInfo(path).isFile())
            return path;
    }
    return std::nullopt;
}

QStringList WindowsBrowser::printWindowArguments(const QString& pageUrl) const {
    // --app shows the page in a window of its own, without the browser's tabs and address bar.
    return {QStringLiteral("--app=") + pageUrl, QStringLiteral("--new-window")};
}

QStringList WindowsBrowser::pdfArguments(const QString& pageUrl, const QString& pdfPath,
                                         const QString& userDataDir) const {
    // A profile of its own: with the user's profile in use by an open Edge window, a headless Edge
    // hands the page to that window and ends without writing the file.
    return {QStringLiteral("--headless=new"),
            QStringLiteral("--disable-gpu"),
            QStringLiteral("--no-first-run"),
            QStringLiteral("--disable-background-networking"),
            QStringLiteral("--disable-component-update"),
            QStringLiteral("--disable-sync"),
            QStringLiteral("--user-data-dir=") + QDir::toNativeSeparators(userDataDir),
            QStringLiteral("--no-pdf-header-footer"),
            QStringLiteral("--print-to-pdf=") + QDir::toNativeSeparators(pdfPath),
            pageUrl};
}

} // namespace platform
