#pragma once

#include "SaveFileDialog.h"

#include <QByteArray>
#include <QMap>

namespace platform {

// Windows' save dialog, shown by Windows PowerShell (System.Windows.Forms.SaveFileDialog) over the
// window that asks; where PowerShell cannot be started, the same dialog through the toolkit (its
// native Windows dialog). The title, filter, proposed name and owner window reach the script as
// environment variables, never as part of its command text.
class WindowsSaveFileDialog : public SaveFileDialog {
public:
    void ask(QWidget* parent, const QString& title, const QString& proposedName, const QString& filter, int timeoutMs,
             Done done) override;

    static QString powerShellScript();
    static QMap<QString, QString> scriptEnvironment(const QString& title, const QString& proposedName,
                                                    const QString& filter, quintptr ownerWindow);
    // The script's answer: its output as UTF-8, trimmed; none when it is empty.
    static std::optional<QString> chosenPath(const QByteArray& output);
};

} // namespace platform
