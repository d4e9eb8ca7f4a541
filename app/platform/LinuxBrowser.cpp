/*
 * Finds an installed Edge, Chrome or Chromium and builds its command lines. The executable is the
 * first candidate, in list order, that is an existing executable file. Both argument builders add
 * --no-sandbox only when the effective user id is 0.
 */
#include "LinuxBrowser.h"

#include <QFileInfo>
#include <unistd.h>

namespace platform {

namespace {
// Chromium refuses to start as root without it.
bool runningAsRoot() {
    return ::geteuid() == 0;
}
} // namespace

LinuxBrowser::LinuxBrowser(QStringList candidates) : m_candidates(std::move(candidates)) {}

// Edge comes first, then Chrome, then Chromium, so a machine with both Chrome and Chromium uses
// Chrome.
QStringList LinuxBrowser::defaultCandidates() {
    return {
        QStringLiteral("/opt/microsoft/msedge/msedge"),
        QStringLiteral("/usr/bin/microsoft-edge-stable"),
        QStringLiteral("/usr/bin/microsoft-edge"),
        QStringLiteral("/opt/google/chrome/chrome"),
        QStringLiteral("/usr/bin/google-chrome-stable"),
        QStringLiteral("/usr/bin/google-chrome"),
        QStringLiteral("/usr/bin/chromium"),
        QStringLiteral("/usr/bin/chromium-browser"),
    };
}

std::optional<QString> LinuxBrowser::executable() const {
    for (const QString& path : m_candidates) {
        const QFileInfo info(path);
        // A folder, or a file without the execute bit, is skipped and the next candidate tried;
        // none left gives std::nullopt.
        if (info.isFile() && info.isExecutable())
            return path;
    }
    return std::nullopt;
}

QStringList LinuxBrowser::printWindowArguments(const QString& pageUrl) const {
    QStringList args;
    if (runningAsRoot())
        args << QStringLiteral("--no-sandbox");
    // --app= shows the page in a window of its own, without browser controls.
    args << QStringLiteral("--app=") + pageUrl << QStringLiteral("--new-window");
    return args;
}

QStringList LinuxBrowser::pdfArguments(const QString& pageUrl, const QString& pdfPath,
                                       const QString& userDataDir) const {
    QStringList args{QStringLiteral("--headless=new")};
    if (runningAsRoot())
        args << QStringLiteral("--no-sandbox");
    args << QStringLiteral("--disable-gpu") << QStringLiteral("--no-first-run")
         << QStringLiteral("--disable-background-networking") << QStringLiteral("--disable-component-update")
         << QStringLiteral("--disable-sync")
         << QStringLiteral("--disable-quic")
         // The throwaway profile must not ask the desktop keyring for its cookie key: with no
         // unlocked keyring the browser waits for a password prompt until the time-out.
         << QStringLiteral("--password-store=basic") << QStringLiteral("--user-data-dir=") + userDataDir
         << QStringLiteral("--no-pdf-header-footer") << QStringLiteral("--print-to-pdf=") + pdfPath << pageUrl;
    return args;
}

} // namespace platform
