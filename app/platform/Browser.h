#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace platform {

// The installed web browser that shows print windows and renders documents to PDF.
class Browser {
public:
    virtual ~Browser() = default;

    // The first installed candidate, or none.
    virtual std::optional<QString> executable() const = 0;
    // A window of its own showing the page (its script opens the print dialog).
    virtual QStringList printWindowArguments(const QString& pageUrl) const = 0;
    // A headless run that prints the page to pdfPath, with a profile folder of its own.
    virtual QStringList pdfArguments(const QString& pageUrl, const QString& pdfPath,
                                     const QString& userDataDir) const = 0;
};

std::unique_ptr<Browser> createBrowser();

// The process-wide browser (created on first use); tests put their own in place, nullptr restores.
const Browser& browser();
void setBrowserForTests(std::unique_ptr<Browser> browser);

} // namespace platform
