/*
 * Exercises NativePrintAndSaveService's outside work against fakes and small shell scripts. That
 * work covers saving documents as PDF through a headless browser with an HTML fallback, opening a
 * print window, listing printers through lpstat, asking for a save path and the time limit each
 * outside process gets. The fixture points the service's temp folder at a path containing "#",
 * "%", "?" and spaces, installs a fake file opener and a browser path that does not exist, and
 * tests swap in script browsers through useBrowser. Answers arrive later through callbacks, so
 * tests poll until they have run. TearDown removes every injected platform piece so tests stay
 * independent.
 */
#include "PrintingTestSupport.h"
#include "platform/Browser.h"
#include "platform/CupsPrinterList.h"
#include "platform/LinuxBrowser.h"
#include "platform/PrinterList.h"
#include "platform/ProcessRunner.h"
#include "platform/QtSaveFileDialog.h"
#include "printing/NativePrintAndSaveService.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <csignal>
#include <gtest/gtest.h>

namespace {

using Service = NativePrintAndSaveService;

class PrintServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The awkward characters make sure page addresses are built as real file URLs;
        // RenderedPdfIsReportedAndTheExportPageGoes decodes one back to this folder.
        tmp = dir.filePath(QStringLiteral("tmp #1 %20?"));
        QDir().mkpath(tmp);
        Service::setTempDirForTests(tmp);
        // A raw pointer is kept after ownership moves to the platform layer, so tests can read
        // which pages were opened and set whether opening succeeds.
        auto opener = std::make_unique<FakeFileOpener>();
        files = opener.get();
        platform::setFileOpenerForTests(std::move(opener));
        // Tests that install no script therefore exercise the no-browser path.
        useBrowser(std::nullopt);
    }
    void TearDown() override {
        Service::resetForTests();
        platform::setBrowserForTests(nullptr);
        platform::setFileOpenerForTests(nullptr);
        platform::setSaveFileDialogForTests(nullptr);
        platform::setPrinterListForTests(nullptr);
    }

    // With no script the browser is a path in the temporary folder that nothing creates, so
    // starting it fails.
    void useBrowser(const std::optional<QString>& script) {
        platform::setBrowserForTests(std::make_unique<platform::LinuxBrowser>(
            script ? QStringList{*script} : QStringList{dir.filePath(QStringLiteral("no-such-browser"))}));
    }

    // Runs saveDocument and waits for its one answer.
    std::optional<QString> save(const QString& html, const QString& path, int waitMs = 10000) {
        // The callback must run exactly once and only after saveDocument has returned; either
        // breach fails the test. Ten seconds covers a real script browser run.
        bool answered = false;
        std::optional<QString> result;
        Service::saveDocument(nullptr, html, path, [&](const std::optional<QString>& p) {
            EXPECT_FALSE(answered) << "answered twice";
            answered = true;
            result = p;
        });
        EXPECT_FALSE(answered) << "answered before returning";
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, waitMs));
        return result;
    }

    // Counts the service's temporary pages by prefix, to check when it deletes or keeps them.
    QStringList tempPages(const QString& prefix) const {
        return QDir(tmp).entryList({prefix + QStringLiteral("*.html")}, QDir::Files);
    }

    // The open result is not checked, so a missing file reads as an empty array, which the
    // expectations then compare against.
    static QByteArray readAll(const QString& path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    QTemporaryDir dir;
    QString tmp;
    FakeFileOpener* files = nullptr;
};

// A browser script that writes a PDF fills the target even inside folders that did not exist yet,
// and the temporary export page is then removed.
TEST_F(PrintServiceTest, RenderedPdfIsReportedAndTheExportPageGoes) {
    const QString browser = writeFakeBrowser(dir.path(), QStringLiteral("browser"), QStringLiteral("pdf"));
    useBrowser(browser);
    const QString target = dir.filePath(QStringLiteral("new folder/sub/فاتورة #1.pdf"));
    EXPECT_EQ(save(QStringLiteral("<p>x</p>"), target), target);
    EXPECT_EQ(readAll(target), QByteArray("%PDF-1.4 fake"));
    EXPECT_TRUE(tempPages(QStringLiteral("hotel_export_")).isEmpty());

    const QStringList args = recordedArguments(browser);
    for (const char* flag : {"--headless=new", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                             "--disable-component-update", "--disable-sync", "--disable-quic", "--password-store=basic",
                             "--no-pdf-header-footer"})
        EXPECT_TRUE(args.contains(QString::fromLatin1(flag))) << flag;
    // The rest checks the recorded command line: headless flags, --print-to-pdf with the target,
    // the page URL just before the "--end--" marker, and a per-run --user-data-dir.
    EXPECT_TRUE(args.contains(QStringLiteral("--print-to-pdf=") + target));
    // The page address survives "#", "%", "?" and spaces in the folder name.
    const QString url = args.value(args.indexOf(QStringLiteral("--end--")) - 1);
    EXPECT_TRUE(url.startsWith(QStringLiteral("file:///")));
    // toLocalFile undoes the URL encoding, so the decoded path must begin with the temp folder
    // despite its "#", "%" and "?".
    EXPECT_EQ(QUrl(url).toLocalFile().left(tmp.size()), tmp);
    // A fresh profile folder per run, gone afterwards.
    const auto profile = std::find_if(args.begin(), args.end(),
                                      [](const QString& a) { return a.startsWith(QLatin1String("--user-data-dir=")); });
    ASSERT_NE(profile, args.end());
    // mid(16) strips the 16 characters of "--user-data-dir=", leaving the profile folder, which
    // must no longer exist.
    EXPECT_FALSE(QFileInfo::exists(profile->mid(16)));
}

// When no PDF appears, the HTML is written to the chosen name plus ".html" and that path is the
// answer. The export page is kept in this case.
TEST_F(PrintServiceTest, NoPdfFallsBackToHtmlBesideTheChosenName) {
    const QString target = dir.filePath(QStringLiteral("out.pdf"));
    // The browser runs but writes nothing.
    useBrowser(writeFakeBrowser(dir.path(), QStringLiteral("quiet"), QStringLiteral("nothing")));
    EXPECT_EQ(save(QStringLiteral("<p>one</p>"), target), target + QStringLiteral(".html"));
    EXPECT_EQ(readAll(target + QStringLiteral(".html")), QByteArray("<p>one</p>"));
    EXPECT_EQ(tempPages(QStringLiteral("hotel_export_")).size(), 1); // kept after a failed PDF
    EXPECT_FALSE(QFileInfo::exists(target));

    // No browser installed at all.
    useBrowser(std::nullopt);
    // Non-ASCII text reaches the fallback file unchanged as UTF-8.
    EXPECT_EQ(save(QStringLiteral("<p>two ✓</p>"), target), target + QStringLiteral(".html"));
    EXPECT_EQ(QString::fromUtf8(readAll(target + QStringLiteral(".html"))), QStringLiteral("<p>two ✓</p>"));
}

// An empty PDF counts as failure: the answer is nullopt and, unlike the "nothing" case, no HTML
// fallback is written.
TEST_F(PrintServiceTest, EmptyPdfIsNothingSaved) {
    useBrowser(writeFakeBrowser(dir.path(), QStringLiteral("empty"), QStringLiteral("empty")));
    const QString target = dir.filePath(QStringLiteral("out.pdf"));
    EXPECT_EQ(save(QStringLiteral("<p/>"), target), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".html")));
}

// A file already at the target must never be reported as the new result. For each failing browser
// it is restored byte for byte, while the answer follows the rules above: nothing gives the HTML
// fallback, empty gives none, and no browser gives the HTML fallback.
TEST_F(PrintServiceTest, AnEarlierDocumentNeverPassesForTheNewOne) {
    const QString target = dir.filePath(QStringLiteral("report.pdf"));
    auto writeOld = [&] {
        QFile f(target);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write("OLD DOCUMENT");
    };
    struct Step {
        const char* behaviour;
        std::optional<QString> expected;
    };
    const Step steps[] = {{"nothing", target + QStringLiteral(".html")},
                          {"empty", std::nullopt},
                          {nullptr, target + QStringLiteral(".html")}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.behaviour ? step.behaviour : "no browser");
        writeOld();
        useBrowser(step.behaviour ? std::optional(writeFakeBrowser(dir.path(), QString::fromLatin1(step.behaviour),
                                                                   QString::fromLatin1(step.behaviour)))
                                  : std::nullopt);
        EXPECT_EQ(save(QStringLiteral("<p>new</p>"), target), step.expected);
        EXPECT_EQ(readAll(target), QByteArray("OLD DOCUMENT")); // put back
    }
    // A real new PDF replaces it, and nothing is left beside it.
    writeOld();
    useBrowser(writeFakeBrowser(dir.path(), QStringLiteral("pdf"), QStringLiteral("pdf")));
    EXPECT_EQ(save(QStringLiteral("<p>new</p>"), target), target);
    EXPECT_EQ(readAll(target), QByteArray("%PDF-1.4 fake"));
    // Hidden files are listed too, so no file whose name holds "previous" may remain beside the
    // target after a successful replace.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_FALSE(left.join(' ').contains(QStringLiteral("previous"))) << ss(left.join(' '));

    // A browser past the time limit is stopped, and the earlier document is put back too.
    Service::setTimeoutsForTests(400, 4000);
    writeOld();
    useBrowser(writeFakeBrowser(dir.path(), QStringLiteral("slow"), QStringLiteral("slow")));
    EXPECT_EQ(save(QStringLiteral("<p>new</p>"), target), std::nullopt);
    EXPECT_EQ(readAll(target), QByteArray("OLD DOCUMENT"));
}

// Past the limit the answer is nullopt well before the script could finish: under 2.5 s with a 400
// ms limit. The export page stays, and no HTML fallback is written even if a PDF appears later.
TEST_F(PrintServiceTest, RenderingPastTheLimitGivesNoneEvenIfTheFileComesLater) {
    Service::setTimeoutsForTests(400, 4000);
    useBrowser(writeFakeBrowser(dir.path(), QStringLiteral("slow"), QStringLiteral("slow")));
    const QString target = dir.filePath(QStringLiteral("late.pdf"));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(save(QStringLiteral("<p/>"), target), std::nullopt);
    EXPECT_LT(clock.elapsed(), 2500);
    EXPECT_EQ(tempPages(QStringLiteral("hotel_export_")).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".html")));
}

// Targets ending in .html, in any letter case, are written directly. The browser records no
// arguments, so it never ran, and no export page is made.
TEST_F(PrintServiceTest, HtmlPathsAreWrittenDirectlyWithoutABrowser) {
    const QString browser = writeFakeBrowser(dir.path(), QStringLiteral("browser"), QStringLiteral("pdf"));
    useBrowser(browser);
    for (const char* name : {"a.HTML", "b.Html", "c.html"}) {
        const QString target = dir.filePath(QString::fromLatin1(name));
        EXPECT_EQ(save(QStringLiteral("<p>h</p>"), target), target);
        EXPECT_EQ(readAll(target), QByteArray("<p>h</p>"));
    }
    EXPECT_TRUE(recordedArguments(browser).isEmpty());
    EXPECT_TRUE(tempPages(QStringLiteral("hotel_export_")).isEmpty());
}

// A regular file standing where a folder must be created makes the path unwritable, and the answer
// is nullopt.
TEST_F(PrintServiceTest, UnwritableFolderGivesNone) {
    QFile blocker(dir.filePath(QStringLiteral("plainfile")));
    blocker.open(QIODevice::WriteOnly);
    blocker.close();
    EXPECT_EQ(save(QStringLiteral("<p/>"), dir.filePath(QStringLiteral("plainfile/sub/x.pdf"))), std::nullopt);
}

// If the context object is deleted before the answer arrives, the callback is dropped, but the
// file is still written.
TEST_F(PrintServiceTest, AnswerIsDroppedWhenTheContextHasGone) {
    auto* context = new QObject;
    bool called = false;
    Service::saveDocument(context, QStringLiteral("<p/>"), dir.filePath(QStringLiteral("gone.html")),
                          [&](const std::optional<QString>&) { called = true; });
    delete context;
    // Gives a queued answer time to arrive if it were going to.
    QTest::qWait(50);
    EXPECT_FALSE(called);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("gone.html")))); // the work itself is done
}

// With a browser, printing opens a new app window on a hotel_print_* page in the temp folder that
// only its owner may read or write. The page wraps the given HTML in a body whose script calls
// window.print() after 400 ms, and the file opener is not used.
TEST_F(PrintServiceTest, PrintWindowGetsTheWrappedPrivatePage) {
    const QString browser = writeFakeBrowser(dir.path(), QStringLiteral("window"), QStringLiteral("nothing"));
    useBrowser(browser);
    Service::printWithNativeDialog(QStringLiteral("<html dir=\"rtl\"><body>x</body></html>"));
    WAIT_TRUE(recordedArguments(browser).contains(QStringLiteral("--end--")), 5000);
    const QStringList args = recordedArguments(browser);
    EXPECT_TRUE(args.contains(QStringLiteral("--new-window")));
    const auto app = std::find_if(args.begin(), args.end(), [](const QString& a) { return a.startsWith("--app="); });
    ASSERT_NE(app, args.end());
    // mid(6) drops "--app=", leaving the page's file URL.
    const QString page = QUrl(app->mid(6)).toLocalFile();
    EXPECT_TRUE(QFileInfo(page).fileName().startsWith(QStringLiteral("hotel_print_")));
    EXPECT_EQ(QFileInfo(page).absolutePath(), tmp);
    EXPECT_EQ(QFile::permissions(page), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                            QFileDevice::WriteUser); // nobody else may read guests' data
    const QString content = QString::fromUtf8(readAll(page));
    EXPECT_TRUE(content.contains(QStringLiteral("setTimeout(function () { window.print(); }, 400)")));
    EXPECT_TRUE(content.contains(QStringLiteral("<body>\n<html dir=\"rtl\"><body>x</body></html>")));
    EXPECT_TRUE(files->opened.isEmpty());
}

// Without a browser, the page goes to the default program through the file opener. HTML that
// already calls window.print() is written unwrapped. When opening fails, a second fresh page is
// tried, and then std::runtime_error reaches the caller.
TEST_F(PrintServiceTest, PrintWithoutBrowserUsesTheDefaultProgramAndRetriesOnce) {
    const QString marked = QStringLiteral("<script>window.print()</script>");
    Service::printWithNativeDialog(marked);
    ASSERT_EQ(files->opened.size(), 1);
    EXPECT_EQ(readAll(files->opened[0]), marked.toUtf8()); // already printing itself: not wrapped

    // Nothing can open the page: one more attempt, then the error reaches the caller.
    files->opened.clear();
    files->result = false;
    EXPECT_THROW(Service::printWithNativeDialog(QStringLiteral("<p/>")), std::runtime_error);
    EXPECT_EQ(files->opened.size(), 2);
    EXPECT_NE(files->opened[0], files->opened[1]); // a fresh page for the second attempt
}

// lpstat is found through PATH, so a script placed first on it stands in for the real one.
TEST_F(PrintServiceTest, PrinterListFromLpstatOnPath) {
    const QString bin = dir.filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8() + ':' + oldPath);
    struct Case {
        const char* name;
        QString script;
        QStringList expected;
    };
    // This list is the answer whenever lpstat yields no names, fails, overruns the limit or is
    // absent.
    const QStringList fallback = Service::fallbackPrinters();
    // In the "names" case, CR LF endings and surrounding spaces are trimmed and blank lines
    // dropped, so "\r\n\r\n  Front Desk  \n" contributes just "Front Desk". The "failure" case
    // shows that output from a failed run, such as "Ghost", is ignored.
    const Case cases[] = {
        {"names",
         QStringLiteral("printf 'Office_Laser\\r\\n\\r\\n  Front Desk  \\nThermal-80\\n'"),
         {QStringLiteral("Office_Laser"), QStringLiteral("Front Desk"), QStringLiteral("Thermal-80")}},
        {"blank lines only", QStringLiteral("printf '\\n \\r\\n\\t\\n'"), fallback},
        {"failure", QStringLiteral("echo 'lpstat: scheduler not responding' >&2; echo Ghost; exit 1"), fallback},
        {"too slow", QStringLiteral("sleep 3; echo Late"), fallback},
    };
    // The 500 ms printer-list limit is what makes the "too slow" script (sleep 3) end in the
    // fallback.
    Service::setTimeoutsForTests(25000, 500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The script exits 9 unless its first argument is "-e", so the names case also proves the
        // service passes that flag.
        writeScript(bin, QStringLiteral("lpstat"), QStringLiteral("[ \"$1\" = -e ] || exit 9\n") + c.script + '\n');
        std::optional<QStringList> got;
        Service::getConnectedPrinters(nullptr, [&](const QStringList& names) { got = names; });
        WAIT_TRUE(got.has_value(), 5000);
        EXPECT_EQ(*got, c.expected);
    }
    QFile::remove(bin + QStringLiteral("/lpstat"));
    // PATH then holds only the emptied bin folder, covering a missing lpstat.
    qputenv("PATH", bin.toUtf8()); // no lpstat anywhere
    std::optional<QStringList> got;
    Service::getConnectedPrinters(nullptr, [&](const QStringList& names) { got = names; });
    WAIT_TRUE(got.has_value(), 5000);
    EXPECT_EQ(*got, fallback);
    qputenv("PATH", oldPath);
}

// The proposed name loses quotes, angle brackets, colon, slashes, pipe, question mark, star and
// tab. A chosen path without .pdf or .html, in any case, gets ".pdf" appended, and a blank or
// cancelled answer gives nullopt.
TEST_F(PrintServiceTest, SaveDialogCleansTheNameAndAddsTheExtension) {
    auto dialog = std::make_unique<FakeSaveFileDialog>();
    FakeSaveFileDialog* fake = dialog.get();
    platform::setSaveFileDialogForTests(std::move(dialog));
    struct Case {
        std::optional<QString> answer;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {QStringLiteral("/home/u/invoice"), QStringLiteral("/home/u/invoice.pdf")},
        {QStringLiteral("/home/u/a.PDF"), QStringLiteral("/home/u/a.PDF")},
        {QStringLiteral("/home/u/a.HtMl"), QStringLiteral("/home/u/a.HtMl")},
        {QStringLiteral("/home/u/a.txt"), QStringLiteral("/home/u/a.txt.pdf")},
        {QStringLiteral("   "), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        fake->answer = c.answer;
        std::optional<std::optional<QString>> got;
        Service::showSaveFileDialog(nullptr, QStringLiteral("فاتورة_\"a'b<c>d:e/f\\g|h?i*j\tk.pdf"),
                                    [&](const std::optional<QString>& p) { got = p; });
        WAIT_TRUE(got.has_value(), 5000);
        EXPECT_EQ(*got, c.expected);
    }
    // The title, proposed name and filter handed to the dialog are recorded per call, so only the
    // first call's values are checked.
    EXPECT_EQ(fake->proposedNames.value(0), QStringLiteral("فاتورة_abcdefghijk.pdf"));
    EXPECT_EQ(fake->titles.value(0), QStringLiteral("اختر مكان حفظ الملف"));
    EXPECT_EQ(fake->filters.value(0), Service::defaultSaveFilter());
}

// The shipped limits, as the service uses them when nothing overrides them: each outside party gets
// its own, and each reaches that party.
TEST_F(PrintServiceTest, EachOutsidePartyWaitsForItsShippedLimit) {
    // Clearing the overrides exposes the shipped limits. The temp folder is set again so pages
    // still land in the fixture's folder.
    Service::resetForTests();
    Service::setTempDirForTests(tmp);
    const Service::Timeouts shipped = Service::timeouts();
    EXPECT_EQ(shipped.printerListMs, 4000);
    EXPECT_EQ(shipped.saveDialogMs, 45000);
    EXPECT_EQ(shipped.pdfMs, 25000);

    // Records the limit each fetch receives and answers nullopt on the next event-loop turn; the
    // service then answers with its fallback list.
    class RecordingPrinterList : public platform::PrinterList {
    public:
        QList<int> limits;
        void fetch(int timeoutMs, Done done) override {
            limits << timeoutMs;
            QTimer::singleShot(0, [done] { done(std::nullopt); });
        }
    };
    auto list = std::make_unique<RecordingPrinterList>();
    RecordingPrinterList* printers = list.get();
    platform::setPrinterListForTests(std::move(list));
    std::optional<QStringList> names;
    Service::getConnectedPrinters(nullptr, [&](const QStringList& got) { names = got; });
    WAIT_TRUE(names.has_value(), 5000);
    EXPECT_EQ(printers->limits, QList<int>{4000});

    auto dialog = std::make_unique<FakeSaveFileDialog>();
    FakeSaveFileDialog* saveDialog = dialog.get();
    platform::setSaveFileDialogForTests(std::move(dialog));
    std::optional<std::optional<QString>> chosen;
    Service::showSaveFileDialog(nullptr, QStringLiteral("a.pdf"), [&](const std::optional<QString>& p) { chosen = p; });
    WAIT_TRUE(chosen.has_value(), 5000);
    EXPECT_EQ(saveDialog->timeouts, QList<int>{45000});

    // Reports every run as started but timed out without running anything, so the save answers
    // nullopt. startDetached always fails.
    class RecordingRunner : public platform::ProcessRunner {
    public:
        QList<int> limits;
        void run(const QString&, const QStringList&, int timeoutMs, Done done) override {
            limits << timeoutMs;
            platform::ProcessResult timedOut;
            timedOut.started = true;
            timedOut.timedOut = true;
            QTimer::singleShot(0, [done, timedOut] { done(timedOut); });
        }
        bool startDetached(const QString&, const QStringList&) override { return false; }
    };
    auto runner = std::make_unique<RecordingRunner>();
    RecordingRunner* pdf = runner.get();
    platform::setProcessRunnerForTests(std::move(runner));
    // The browser script only supplies a path; the recording runner intercepts the run and sees
    // the 25000 ms PDF limit.
    useBrowser(writeFakeBrowser(dir.path(), QStringLiteral("browser"), QStringLiteral("pdf")));
    EXPECT_EQ(save(QStringLiteral("<p/>"), dir.filePath(QStringLiteral("limit.pdf"))), std::nullopt);
    EXPECT_EQ(pdf->limits, QList<int>{25000});
    platform::setProcessRunnerForTests(nullptr);
}

// The toolkit's dialog is the user's while they work in it: it has no time limit, and its question
// before replacing a file runs no nested event loop. Left open past the limit the service gives a
// dialog (it used to close the dialog under the question, and the program went with it), the
// question is still there and either answer counts.
TEST(QtSaveFileDialogTest, TheReplaceQuestionOpenPastTheLimitIsAnsweredEitherWay) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString existing = folder.filePath(QStringLiteral("فاتورة_INV-7.pdf"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4 older");
    }
    // 100 ms is the limit passed to ask. pastTheLimit waits three times that on a local timer, so
    // the event loop keeps running while the limit passes.
    const int limit = 100;
    auto pastTheLimit = [limit] {
        QTimer past;
        past.setSingleShot(true);
        QSignalSpy passed(&past, &QTimer::timeout);
        past.start(3 * limit);
        ASSERT_TRUE(passed.wait(scaledMs(5000)));
    };
    for (const bool replace : {true, false}) {
        SCOPED_TRACE(replace ? "replace" : "keep");
        platform::QtSaveFileDialog dialogs;
        QWidget owner;
        owner.show();
        std::optional<std::optional<QString>> answer;
        dialogs.ask(&owner, QStringLiteral("اختر مكان حفظ الملف"), QStringLiteral("فاتورة_INV-7.pdf"),
                    NativePrintAndSaveService::defaultSaveFilter(), limit,
                    [&](const std::optional<QString>& path) { answer = path; });
        // The dialog and its question are found by object name, so QtSaveFileDialog must keep
        // "saveFileDialog" and "replaceFileQuestion" as their names.
        QPointer<QFileDialog> shown = owner.findChild<QFileDialog*>(QStringLiteral("saveFileDialog"));
        ASSERT_TRUE(shown);
        shown->setDirectory(folder.path());
        shown->selectFile(existing);
        pastTheLimit();
        ASSERT_TRUE(shown && shown->isVisible()) << "the dialog stays past the limit";
        EXPECT_FALSE(answer.has_value());

        auto* buttons = shown->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        QPushButton* save = buttons->button(QDialogButtonBox::Save);
        ASSERT_NE(save, nullptr);
        save->click(); // returns at once: the question waits on its own
        QPointer<QMessageBox> question = shown->findChild<QMessageBox*>(QStringLiteral("replaceFileQuestion"));
        ASSERT_TRUE(question);
        WAIT_TRUE(question->isVisible(), 2000);
        pastTheLimit();
        ASSERT_TRUE(shown && shown->isVisible()) << "the dialog did not close under its question";
        ASSERT_TRUE(question && question->isVisible());
        EXPECT_FALSE(answer.has_value());

        // Yes makes the existing path the answer and closes the dialog. No only closes the
        // question, and Cancel then answers nullopt.
        question->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
        if (replace) {
            WAIT_TRUE(answer.has_value(), 2000);
            EXPECT_EQ(QFileInfo(answer->value_or(QString())).absoluteFilePath(),
                      QFileInfo(existing).absoluteFilePath());
            WAIT_TRUE(!shown || !shown->isVisible(), 2000);
            continue;
        }
        // Kept: back in the dialog, free to choose another name or to cancel.
        WAIT_TRUE(!question || !question->isVisible(), 2000);
        ASSERT_TRUE(shown && shown->isVisible());
        EXPECT_FALSE(answer.has_value());
        buttons->button(QDialogButtonBox::Cancel)->click();
        WAIT_TRUE(answer.has_value(), 2000);
        EXPECT_EQ(*answer, std::nullopt);
    }
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // After both rounds the existing file still holds its old bytes.
    EXPECT_EQ(file.readAll(), QByteArray("%PDF-1.4 older")) << "the dialog only answers: nothing is written yet";
}

// toQtFilter turns each "label|pattern;pattern" entry into Qt's "label (pattern pattern)" form and
// joins the entries with ";;".
TEST(QtSaveFileDialogTest, FilterBecomesTheToolkitForm) {
    EXPECT_EQ(platform::QtSaveFileDialog::toQtFilter(NativePrintAndSaveService::defaultSaveFilter()),
              QStringLiteral("ملفات PDF (*.pdf);;ملفات HTML (*.html);;جميع الملفات (*.*)"));
    EXPECT_EQ(platform::QtSaveFileDialog::toQtFilter(QStringLiteral("Pages|*.htm;*.html")),
              QStringLiteral("Pages (*.htm *.html)"));
}

// A converter or a printer query ends with the workstation, also when the workstation is killed;
// a print window is the user's and stays.
TEST_F(PrintServiceTest, ChildrenEndWithTheWorkstationButThePrintWindowStays) {
    const QString probe = QStringLiteral(TARVELO_PARENT_DEATH_PROBE);
    auto runner = platform::createProcessRunner();
    std::optional<platform::ProcessResult> result;
    // A child started through run reports SIGTERM as its parent-death signal, so it ends when this
    // process ends.
    runner->run(probe, {}, 5000, [&](const platform::ProcessResult& r) { result = r; });
    WAIT_TRUE(result.has_value(), 5000);
    ASSERT_TRUE(result->succeeded());
    EXPECT_EQ(result->standardOutput.trimmed(), QByteArray::number(SIGTERM));

    const QString written = dir.filePath(QStringLiteral("detached"));
    // A detached child reports 0, meaning no such signal, so it outlives this process. It writes
    // to a file because its output is not captured.
    ASSERT_TRUE(runner->startDetached(probe, {written}));
    QByteArray answer;
    // Polls until the line is complete, because the file can exist before its newline is written.
    WAIT_TRUE((answer = readAll(written)).endsWith('\n'), 5000);
    EXPECT_EQ(answer.trimmed(), "0");
}

} // namespace
