#include "WindowsSaveFileDialog.h"

#include "ProcessRunner.h"
#include "QtSaveFileDialog.h"

#include <QPointer>
#include <QWidget>
#include <windows.h>

namespace platform {

QString WindowsSaveFileDialog::powerShellScript() {
    // The owner keeps the dialog above the workstation's window (a child process's window would
    // otherwise open behind it).
    return QStringLiteral(
        "Add-Type -AssemblyName System.Windows.Forms; "
        "$dialog = New-Object System.Windows.Forms.SaveFileDialog; "
        "$dialog.Title = $env:TARVELO_SAVE_TITLE; "
        "$dialog.Filter = $env:TARVELO_SAVE_FILTER; "
        "$dialog.FileName = $env:TARVELO_SAVE_NAME; "
        "$dialog.AddExtension = $true; "
        "$dialog.DefaultExt = 'pdf'; "
        "$dialog.InitialDirectory = [Environment]::GetFolderPath('Desktop'); "
        "$owner = New-Object System.Windows.Forms.NativeWindow; "
        "if ($env:TARVELO_SAVE_OWNER) { $owner.AssignHandle([IntPtr][Int64]$env:TARVELO_SAVE_OWNER) }; "
        "if ($dialog.ShowDialog($owner) -eq [System.Windows.Forms.DialogResult]::OK) { "
        "[Console]::OutputEncoding = [System.Text.Encoding]::UTF8; "
        "[Console]::Out.Write($dialog.FileName) }");
}

QMap<QString, QString> WindowsSaveFileDialog::scriptEnvironment(const QString& title, const QString& proposedName,
                                                                const QString& filter, quintptr ownerWindow) {
    QMap<QString, QString> variables{{QStringLiteral("TARVELO_SAVE_TITLE"), title},
                                     {QStringLiteral("TARVELO_SAVE_FILTER"), filter},
                                     {QStringLiteral("TARVELO_SAVE_NAME"), proposedName}};
    if (ownerWindow)
        variables.insert(QStringLiteral("TARVELO_SAVE_OWNER"), QString::number(ownerWindow));
    return variables;
}

std::optional<QString> WindowsSaveFileDialog::chosenPath(const QByteArray& output) {
    QString path = QString::fromUtf8(output);
    if (path.startsWith(QChar(0xFEFF)))
        path.remove(0, 1);
    path = path.trimmed();
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

void WindowsSaveFileDialog::ask(QWidget* parent, const QString& title, const QString& proposedName,
                                const QString& filter, int timeoutMs, Done done) {
    // The dialog disables its owner while it is open and enables it when it closes; a dialog ended
    // at the time limit does not, so the owner gets back the state it had.
    HWND owner = parent ? GetAncestor(reinterpret_cast<HWND>(parent->window()->winId()), GA_ROOT) : nullptr;
    const bool ownerEnabled = owner && IsWindowEnabled(owner);
    processRunner().runWithEnvironment(
        QStringLiteral("powershell"), {QStringLiteral("-NoProfile"), QStringLiteral("-Command"), powerShellScript()},
        scriptEnvironment(title, proposedName, filter, reinterpret_cast<quintptr>(owner)), timeoutMs,
        [parent = QPointer<QWidget>(parent), hadParent = parent != nullptr, owner, ownerEnabled, title, proposedName,
         filter, timeoutMs, done = std::move(done)](const ProcessResult& r) {
            if (ownerEnabled && IsWindow(owner))
                EnableWindow(owner, TRUE);
            if (!r.started) {
                // No PowerShell on this machine: the toolkit's own dialog (it has no time limit).
                if (hadParent && !parent) {
                    done(std::nullopt);
                    return;
                }
                static QtSaveFileDialog native;
                native.ask(parent, title, proposedName, filter, timeoutMs, done);
                return;
            }
            done(r.succeeded() ? chosenPath(r.standardOutput) : std::nullopt);
        });
}

} // namespace platform
