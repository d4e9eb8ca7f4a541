/*
 * Implements the test doubles declared in PrintingTestSupport.h. FakeSaveFileDialog records every
 * request and answers later from the event loop. DesktopFakes installs it, a FakeFileOpener, a
 * browser path and a SilentPrinterList into the platform hooks, and clears them all on
 * destruction. The script helpers write executable shell scripts that log their arguments to
 * <name>.args and, when given --print-to-pdf, write output as the chosen behaviour says.
 * releaseFakeBrowser and recordedArguments reach a script only through files beside it.
 */
#include "PrintingTestSupport.h"

#include "platform/Browser.h"
#include "platform/LinuxBrowser.h"
#include "printing/NativePrintAndSaveService.h"

#include <QDir>
#include <QFile>
#include <QTimer>

void FakeSaveFileDialog::ask(QWidget*, const QString& title, const QString& proposedName, const QString& filter,
                             int timeoutMs, Done done) {
    // The lists grow in call order, so index n belongs to the n-th request.
    titles << title;
    timeouts << timeoutMs;
    proposedNames << proposedName;
    filters << filter;
    // answer is copied when ask runs, so changing it after a click leaves that request alone. done
    // runs on the next event loop pass, never inside ask, so the caller's busy state can be
    // checked first.
    QTimer::singleShot(0, [done, a = answer] { done(a); });
}

DesktopFakes::DesktopFakes(const QString& tempDir) {
    NativePrintAndSaveService::setTempDirForTests(tempDir);
    auto dialog = std::make_unique<FakeSaveFileDialog>();
    // Raw pointers kept for tests; the platform owns the objects until the destructor clears them.
    saveDialog = dialog.get();
    platform::setSaveFileDialogForTests(std::move(dialog));
    auto opener = std::make_unique<FakeFileOpener>();
    files = opener.get();
    platform::setFileOpenerForTests(std::move(opener));
    // Nothing here creates no-browser, so the browser path points at a missing file until
    // useBrowser is called again.
    useBrowser(QDir(tempDir).filePath(QStringLiteral("no-browser")));
    platform::setPrinterListForTests(std::make_unique<SilentPrinterList>());
}

DesktopFakes::~DesktopFakes() {
    NativePrintAndSaveService::resetForTests();
    platform::setBrowserForTests(nullptr);
    platform::setFileOpenerForTests(nullptr);
    platform::setSaveFileDialogForTests(nullptr);
    platform::setPrinterListForTests(nullptr);
}

void DesktopFakes::useBrowser(const QString& path) {
    platform::setBrowserForTests(std::make_unique<platform::LinuxBrowser>(QStringList{path}));
}

QString writeScript(const QString& dir, const QString& name, const QString& body) {
    const QString path = dir + QLatin1Char('/') + name;
    QFile f(path);
    // Truncate replaces an earlier script of the same name.
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write("#!/bin/sh\n" + body.toUtf8());
    f.close();
    // Owner read, write and execute are needed for the script to be run.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

QString writeFakeBrowser(const QString& dir, const QString& name, const QString& behaviour) {
    // Every run of the script appends to this file, so several runs share it.
    const QString args = dir + QLatin1Char('/') + name + QStringLiteral(".args");
    QString write;
    if (behaviour == QLatin1String("pdf"))
        write = QStringLiteral("printf '%%PDF-1.4 fake' > \"$out\"");
    else if (behaviour == QLatin1String("empty"))
        write = QStringLiteral(": > \"$out\"");
    else if (behaviour == QLatin1String("hang"))
        write = QStringLiteral("while :; do sleep 1; done");
    else if (behaviour == QLatin1String("held"))
        write = QStringLiteral("while [ ! -e '%1.go' ]; do sleep 0.05; done; printf '%%PDF-1.4 held' > \"$out\"")
                    .arg(dir + QLatin1Char('/') + name);
    else
        write = QStringLiteral(":");
    // The script logs each argument on its own line, keeps the value after --print-to-pdf= and
    // ends each run's log with a --end-- line. It runs the chosen write only when an output path
    // was given, and always exits 0. Both placeholders are filled in one arg call, so percent
    // signs inside the write command are not read as placeholders.
    return writeScript(dir, name,
                       QStringLiteral("out=\n"
                                      "for a in \"$@\"; do\n"
                                      "  printf '%s\\n' \"$a\" >> '%1'\n"
                                      "  case \"$a\" in --print-to-pdf=*) out=\"${a#--print-to-pdf=}\";; esac\n"
                                      "done\n"
                                      "printf -- '--end--\\n' >> '%1'\n"
                                      "[ -n \"$out\" ] && { %2; }\n"
                                      "exit 0\n")
                           .arg(args, write));
}

void releaseFakeBrowser(const QString& scriptPath) {
    QFile go(scriptPath + QStringLiteral(".go"));
    // Creating the empty .go file is the signal; nothing is written to it.
    go.open(QIODevice::WriteOnly);
}

QStringList recordedArguments(const QString& scriptPath) {
    QFile f(scriptPath + QStringLiteral(".args"));
    // Before any run the .args file is absent, so the list is empty.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Empty lines are skipped; the --end-- lines stay in the list and mark where each run ends.
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
