#pragma once

#include "Browser.h"

namespace platform {

// Edge, Chrome or Chromium as installed on Linux; the first existing executable wins.
class LinuxBrowser : public Browser {
public:
    explicit LinuxBrowser(QStringList candidates = defaultCandidates());

    static QStringList defaultCandidates();

    std::optional<QString> executable() const override;
    QStringList printWindowArguments(const QString& pageUrl) const override;
    QStringList pdfArguments(const QString& pageUrl, const QString& pdfPath, const QString& userDataDir) const override;

private:
    QStringList m_candidates;
};

} // namespace platform
