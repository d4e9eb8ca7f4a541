#pragma once

#include "platform/FileOpener.h"
#include "platform/PrinterList.h"
#include "platform/SaveFileDialog.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

// A save dialog that answers at once from the event loop with a preset path.
class FakeSaveFileDialog : public platform::SaveFileDialog {
public:
    std::optional<QString> answer;
    QStringList proposedNames;
    QStringList filters;
    QStringList titles;
    QList<int> timeouts;

    void ask(QWidget* parent, const QString& title, const QString& proposedName, const QString& filter, int timeoutMs,
             Done done) override;
};

// Records the files handed to the desktop; answers with a preset result.
class FakeFileOpener : public platform::FileOpener {
public:
    QStringList opened;
    bool result = true;
    bool open(const QString& path) override {
        opened << path;
        return result;
    }
};

// Never answers: a save stays under way.
class PendingSaveFileDialog : public platform::SaveFileDialog {
public:
    void ask(QWidget*, const QString&, const QString&, const QString&, int, Done) override {}
};

// Never answers: a printer options dialog stays detecting.
class SilentPrinterList : public platform::PrinterList {
public:
    void fetch(int, Done) override {}
};

// The desktop of a document dialog's test: the save dialog above, the recording file opener, no
// browser (until useBrowser), a silent printer list and the print pages in tempDir; all put back
// when it goes.
class DesktopFakes {
public:
    explicit DesktopFakes(const QString& tempDir);
    ~DesktopFakes();
    DesktopFakes(const DesktopFakes&) = delete;
    DesktopFakes& operator=(const DesktopFakes&) = delete;

    // The browser the service finds: a stand-in script, or a path where there is none.
    void useBrowser(const QString& path);

    FakeSaveFileDialog* saveDialog = nullptr;
    FakeFileOpener* files = nullptr;
};

// Writes an executable shell script (a stand-in browser or lpstat) and returns its path.
QString writeScript(const QString& dir, const QString& name, const QString& body);

// The fake browser: "pdf" writes a small PDF to the --print-to-pdf path, "empty" an empty file,
// "nothing" writes nothing, "hang" never ends by itself (it outlives any limit, however slow the
// machine), "held" writes the PDF once releaseFakeBrowser has let it. Every run appends its
// arguments, one a line, to <dir>/<name>.args.
QString writeFakeBrowser(const QString& dir, const QString& name, const QString& behaviour);
void releaseFakeBrowser(const QString& scriptPath);

// The arguments of the fake browser's runs so far.
QStringList recordedArguments(const QString& scriptPath);

#include "Wait.h"
