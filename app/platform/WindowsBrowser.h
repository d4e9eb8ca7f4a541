#pragma once

#include "Browser.h"

namespace platform {

// Microsoft Edge, else Google Chrome, at their installation paths; the first existing file wins.
class WindowsBrowser : public Browser {
public:
    explicit WindowsBrowser(QStringList candidates = defaultCandidates());

    static QStringList defaultCandidates();

    std::optional<QString> executable() const override;
    QStringList printWindowArguments(const QString& pageUrl) const override;
    QStringList pdfArguments(const QString& pageUrl, const QString& pdfPath, const QString& userDataDir) const override;

private:
    QStringList m_candidates;
};

} // namespace platform
