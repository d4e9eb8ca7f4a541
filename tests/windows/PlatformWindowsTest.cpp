// The platform layer's Windows side, under Wine: what Wine runs is run (the credential store, the
// spooler's printer list, the job that ends children, the toolkit's save dialog, cmd.exe as a child);
// PowerShell and the browsers are not there, so their commands are checked through a runner that
// records them.
#include "Wait.h"
#include "platform/ProcessRunner.h"
#include "platform/QProcessRunner.h"
#include "platform/StackTrace.h"
#include "platform/WindowsBrowser.h"
#include "platform/WindowsFileOpener.h"
#include "platform/WindowsPrinterList.h"
#include "platform/WindowsSaveFileDialog.h"
#include "platform/services/WindowsProtectedStore.h"
#include "printing/NativePrintAndSaveService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTest>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <windows.h>

#include <wincred.h>

namespace {

// Answers every run with a preset result, later on the loop, and keeps what it was asked.
class RecordingRunner : public platform::ProcessRunner {
public:
    // One recorded request: the program, its arguments, the extra variables (empty when it came
    // through run) and the time limit. Tests compare these with what the code under test should
    // have launched.
    struct Call {
        QString program;
        QStringList arguments;
        QMap<QString, QString> environment;
        int timeoutMs = 0;
    };

    // The answer every call gets. Each call copies it when the call is made, so a test that
    // changes it between calls, as AFailedOrTimedOutPowerShellGivesNoList does, affects only later
    // calls.
    platform::ProcessResult result;
    // Every request in call order. RunnerTest installs a new recorder per test, so the list starts
    // empty in each test.
    QList<Call> calls;

    // Forwards with an empty environment, so requests through either entry point are recorded in
    // one place.
    void run(const QString& program, const QStringList& arguments, int timeoutMs, Done done) override {
        runWithEnvironment(program, arguments, {}, timeoutMs, std::move(done));
    }
    void runWithEnvironment(const QString& program, const QStringList& arguments,
                            const QMap<QString, QString>& environment, int timeoutMs, Done done) override {
        // The request is recorded before the answer is queued, so calls is already filled when the
        // code under test returns from its call.
        calls << Call{program, arguments, environment, timeoutMs};
        // A zero-delay timer delivers the copied result on a later pass of the event loop, never
        // inside the call. Code under test therefore meets an answer that comes afterwards, as
        // from a real child.
        QTimer::singleShot(0, [done, r = result] { done(r); });
    }
    // Detached starts report failure and are not recorded.
    bool startDetached(const QString&, const QStringList&) override { return false; }
};

// Builds the result of a child that started and exited with code and output. The other fields keep
// the defaults of ProcessResult.
platform::ProcessResult exited(int code, const QByteArray& output) {
    platform::ProcessResult r;
    r.started = true;
    r.exitCode = code;
    r.standardOutput = output;
    return r;
}

// Puts a new RecordingRunner in place for each test through setProcessRunnerForTests, so code that
// calls platform::processRunner() reaches the recorder.
class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto owned = std::make_unique<RecordingRunner>();
        // The raw pointer is taken before the unique_ptr is moved away, because owned is empty
        // afterwards.
        runner = owned.get();
        platform::setProcessRunnerForTests(std::move(owned));
    }
    // Runs after every test, including one whose assertion failed, so each test's recorder is
    // handed back with nullptr.
    void TearDown() override { platform::setProcessRunnerForTests(nullptr); }

    RecordingRunner* runner = nullptr;
};

// Pumps the event loop until the callback fires or scaledMs(10000) passes. The outer optional
// separates "no answer yet" from an answer of "no list" (inner nullopt). Without any answer the
// expectation fails and nullopt is returned.
std::optional<QStringList> fetchPrinters(int timeoutMs = 4000) {
    platform::WindowsPrinterList list;
    std::optional<std::optional<QStringList>> answer;
    list.fetch(timeoutMs, [&](const std::optional<QStringList>& names) { answer = names; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, scaledMs(10000)));
    return answer.value_or(std::nullopt);
}

} // namespace

// ---------------------------------------------------------------- the credential store

class CredentialStoreTest : public ::testing::Test {
protected:
    // A service of the test's own, so that the workstation's entry is never touched.
    QString service = QStringLiteral("tarvelo-tests-%1").arg(QCoreApplication::applicationPid());

    // Deletes both keys the tests use, whatever the test left behind, straight through the Win32
    // call. The result is ignored, so an entry that was never written does no harm.
    void TearDown() override {
        for (const QString& key : {QStringLiteral("remembered-login"), QStringLiteral("other")})
            CredDeleteW(platform::WindowsProtectedStore(service).targetName(key).toStdWString().c_str(),
                        CRED_TYPE_GENERIC, 0);
    }

    // First checks that the store does not answer within the call, then waits up to
    // scaledMs(5000). With no answer it returns nullopt, the same as a missing secret.
    std::optional<QString> read(platform::WindowsProtectedStore& store, const QString& key) {
        std::optional<std::optional<QString>> answer;
        store.read(key, [&](const std::optional<QString>& secret) { answer = secret; });
        EXPECT_FALSE(answer.has_value()) << "answered inside the call";
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, scaledMs(5000)));
        return answer.value_or(std::nullopt);
    }
    // Waits for the callback; a write that never answers counts as false.
    bool write(platform::WindowsProtectedStore& store, const QString& key, const QString& secret) {
        std::optional<bool> answer;
        store.write(key, secret, [&](bool ok) { answer = ok; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, scaledMs(5000)));
        return answer.value_or(false);
    }
    // Same wait as write; a removal that never answers counts as false.
    bool remove(platform::WindowsProtectedStore& store, const QString& key) {
        std::optional<bool> answer;
        store.remove(key, [&](bool ok) { answer = ok; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, scaledMs(5000)));
        return answer.value_or(false);
    }
};

TEST_F(CredentialStoreTest, AnArabicSecretIsWrittenReadByAnotherStoreAndRemoved) {
    // JSON quoting, Arabic text and a character outside the basic plane, so the round trip must
    // keep every code unit unchanged.
    const QString secret = QStringLiteral(R"({"email":"a@b.c","password":"كلمة سر 🔑 \"x\""})");
    {
        platform::WindowsProtectedStore writer(service);
        EXPECT_TRUE(write(writer, QStringLiteral("remembered-login"), secret));
    }
    platform::WindowsProtectedStore store(service);
    EXPECT_EQ(read(store, QStringLiteral("remembered-login")), secret);
    // A key that was never written reads as nullopt, not as an empty string.
    EXPECT_EQ(read(store, QStringLiteral("other")), std::nullopt);

    // A generic credential of this user, under the service's name, holding no clear text of its key.
    PCREDENTIALW credential = nullptr;
    // Reads the entry directly under the store's target name. CredReadW allocates the structure,
    // which CredFree releases below.
    ASSERT_TRUE(CredReadW(store.targetName(QStringLiteral("remembered-login")).toStdWString().c_str(),
                          CRED_TYPE_GENERIC, 0, &credential));
    // Local-machine persistence keeps the entry across this user's logon sessions on this machine.
    EXPECT_EQ(credential->Persist, DWORD(CRED_PERSIST_LOCAL_MACHINE));
    // The target name is the service, a slash and the key, e.g.
    // "tarvelo-tests-<pid>/remembered-login".
    EXPECT_EQ(QString::fromWCharArray(credential->TargetName), service + QStringLiteral("/remembered-login"));
    CredFree(credential);

    EXPECT_TRUE(remove(store, QStringLiteral("remembered-login")));
    EXPECT_EQ(read(store, QStringLiteral("remembered-login")), std::nullopt);
    // Removing a key that is already gone still reports true.
    EXPECT_TRUE(remove(store, QStringLiteral("remembered-login"))) << "nothing left is a removal done";
}

// All four requests are queued before any answer comes. The expected order shows that they run one
// after another, in the order they were called.
TEST_F(CredentialStoreTest, AnswersComeInCallOrderAndAnOversizedSecretIsRefused) {
    platform::WindowsProtectedStore store(service);
    QStringList order;
    store.write(QStringLiteral("other"), QStringLiteral("first"),
                [&](bool ok) { order << QStringLiteral("w%1").arg(ok); });
    store.read(QStringLiteral("other"),
               [&](const std::optional<QString>& s) { order << s.value_or(QStringLiteral("-")); });
    // A true ok formats as "1", so a successful write and removal show as "w1" and "r1"; a read
    // that finds nothing adds "-".
    store.remove(QStringLiteral("other"), [&](bool ok) { order << QStringLiteral("r%1").arg(ok); });
    store.read(QStringLiteral("other"),
               [&](const std::optional<QString>& s) { order << s.value_or(QStringLiteral("-")); });
    WAIT_TRUE(order.size() == 4, 5000);
    EXPECT_EQ(order, (QStringList{"w1", "first", "r1", "-"}));

    // Beyond what the store keeps (2,560 bytes): refused, and the secret before it stays.
    EXPECT_TRUE(write(store, QStringLiteral("other"), QStringLiteral("kept")));
    // 2561 characters exceed the 2,560-byte limit in any encoding that takes at least one byte per
    // character. The read below shows that "kept" survives the refusal.
    EXPECT_FALSE(write(store, QStringLiteral("other"), QString(2561, QLatin1Char('x'))));
    EXPECT_EQ(read(store, QStringLiteral("other")), QStringLiteral("kept"));
}

// ---------------------------------------------------------------- the browser

TEST(WindowsBrowserTest, EdgeThenChromeAtTheirInstallationPaths) {
    // The list is fixed: the first browser's two installation paths, then the second's, in this
    // order.
    EXPECT_EQ(platform::WindowsBrowser::defaultCandidates(),
              (QStringList{"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe",
                           "C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe",
                           "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe",
                           "C:\\Program Files (x86)\\Google\\Chrome\\Application\\chrome.exe"}));
    // Wine has neither.
    EXPECT_EQ(platform::WindowsBrowser().executable(), std::nullopt);

    // Candidates are tried in order and the first existing file wins. missing is skipped and
    // chrome, an empty file, is returned, so only existence is checked.
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("msedge.exe"));
    const QString chrome = dir.filePath(QStringLiteral("chrome.exe"));
    // The temporary QFile creates the empty file and closes at the end of the statement.
    QFile(chrome).open(QIODevice::WriteOnly);
    EXPECT_EQ(platform::WindowsBrowser({missing, chrome}).executable(), chrome);
    EXPECT_EQ(platform::WindowsBrowser({missing}).executable(), std::nullopt);
}

TEST(WindowsBrowserTest, PrintWindowAndHeadlessPdfArguments) {
    const platform::WindowsBrowser browser;
    const QString page = QStringLiteral("file:///C:/Users/a%20b/AppData/Local/Temp/hotel_print_1.html");
    // Exactly two arguments: app mode on the page, then a new window.
    EXPECT_EQ(browser.printWindowArguments(page), (QStringList{"--app=" + page, "--new-window"}));

    // The output path contains a space and Arabic and is given with forward slashes. The expected
    // arguments carry backslashes and hold the whole path in one argument, without quotes.
    const QStringList pdf =
        browser.pdfArguments(page, QStringLiteral("C:/Users/a b/فاتورة.pdf"), QStringLiteral("C:/Temp/profile"));
    // Only the first and last positions are fixed; the flags in between are checked by membership.
    EXPECT_EQ(pdf.first(), QStringLiteral("--headless=new"));
    EXPECT_EQ(pdf.last(), page);
    for (const char* expected : {"--disable-gpu", "--no-pdf-header-footer", "--print-to-pdf=C:\\Users\\a b\\فاتورة.pdf",
                                 "--user-data-dir=C:\\Temp\\profile"})
        EXPECT_TRUE(pdf.contains(QString::fromUtf8(expected))) << expected << " in " << pdf.join(' ').toStdString();
    EXPECT_FALSE(pdf.contains(QStringLiteral("--no-sandbox")));
}

// ---------------------------------------------------------------- the printer list

TEST_F(RunnerTest, PrintersComeFromGetPrinterThroughPowerShell) {
    // The output has leading bytes, CRLF and LF line ends, blank lines and a padded name. The
    // expected list keeps three trimmed names in their order and drops the blank lines.
    runner->result = exited(0, "\xEF\xBB\xBFMicrosoft Print to PDF\r\n\r\n  طابعة الاستقبال  \r\nFax\n\n");
    EXPECT_EQ(fetchPrinters(), (QStringList{"Microsoft Print to PDF", "طابعة الاستقبال", "Fax"}));
    ASSERT_EQ(runner->calls.size(), 1);
    EXPECT_EQ(runner->calls[0].program, QStringLiteral("powershell"));
    EXPECT_EQ(runner->calls[0].arguments,
              (QStringList{"-NoProfile", "-Command",
                           "[Console]::OutputEncoding = [System.Text.Encoding]::UTF8; Get-Printer | Select-Object "
                           "-ExpandProperty Name"}));
    // The default 4000 ms of fetchPrinters reaches the runner unchanged.
    EXPECT_EQ(runner->calls[0].timeoutMs, 4000);
}

TEST_F(RunnerTest, AFailedOrTimedOutPowerShellGivesNoList) {
    // A nonzero exit gives no list even though the output holds a name. After that, a timeout with
    // exit code 0 gives none either.
    runner->result = exited(1, "Microsoft Print to PDF\r\n");
    EXPECT_EQ(fetchPrinters(), std::nullopt);
    runner->result.timedOut = true;
    runner->result.exitCode = 0;
    EXPECT_EQ(fetchPrinters(), std::nullopt);
}

// Wine has no PowerShell: the spooler's own list answers (empty or not), and the service turns an
// empty one into its fall-back names.
TEST(WindowsPrinterListTest, WithoutPowerShellTheSpoolerLists) {
    // The spooler is asked directly and must give a list, which may be empty.
    const std::optional<QStringList> spooler = platform::WindowsPrinterList::spoolerNames();
    ASSERT_TRUE(spooler.has_value());
    // Without the recorder, the real fetch must end with exactly the spooler's list.
    EXPECT_EQ(fetchPrinters(), spooler);

    std::optional<QStringList> shown;
    NativePrintAndSaveService::getConnectedPrinters(nullptr, [&](const QStringList& names) { shown = names; });
    WAIT_TRUE(shown.has_value(), 10000);
    // An empty spooler list is shown as the service's fallback names; otherwise the spooler's
    // names are shown as they are.
    EXPECT_EQ(*shown, spooler->isEmpty() ? NativePrintAndSaveService::fallbackPrinters() : *spooler);
}

// ---------------------------------------------------------------- the save dialog

TEST_F(RunnerTest, TheSaveDialogsTextsReachPowerShellAsDataNeverAsCommandText) {
    // The name holds a subexpression, a statement separator, both kinds of quotes and an
    // ampersand. Passed as data, none of them can change the script.
    const QString name = QStringLiteral("فاتورة $(Remove-Item C:\\x); 'a' & \"b\"");
    const QString filter = NativePrintAndSaveService::defaultSaveFilter();
    runner->result = exited(0, "\xEF\xBB\xBF  C:\\Users\\a\\Desktop\\فاتورة.pdf\r\n");
    platform::WindowsSaveFileDialog dialog;
    std::optional<std::optional<QString>> chosen;
    dialog.ask(nullptr, QStringLiteral("اختر مكان حفظ الملف"), name, filter, 45000,
               [&](const std::optional<QString>& path) { chosen = path; });
    WAIT_TRUE(chosen.has_value(), 5000);
    // Leading bytes, spaces and the trailing CRLF are stripped from the chosen path.
    EXPECT_EQ(*chosen, QStringLiteral("C:\\Users\\a\\Desktop\\فاتورة.pdf"));

    ASSERT_EQ(runner->calls.size(), 1);
    const RecordingRunner::Call& call = runner->calls[0];
    EXPECT_EQ(call.program, QStringLiteral("powershell"));
    ASSERT_EQ(call.arguments.size(), 3);
    EXPECT_EQ(call.arguments[0], QStringLiteral("-NoProfile"));
    EXPECT_EQ(call.arguments[1], QStringLiteral("-Command"));
    // The script is the same fixed text for every request. The checks below confirm that neither
    // the name nor the filter was spliced into it.
    EXPECT_EQ(call.arguments[2], platform::WindowsSaveFileDialog::powerShellScript());
    EXPECT_FALSE(call.arguments[2].contains(QStringLiteral("فاتورة")));
    EXPECT_FALSE(call.arguments[2].contains(filter));
    // Name, filter and title travel in the child's environment variables instead.
    EXPECT_EQ(call.environment.value(QStringLiteral("TARVELO_SAVE_NAME")), name);
    EXPECT_EQ(call.environment.value(QStringLiteral("TARVELO_SAVE_FILTER")), filter);
    EXPECT_EQ(call.environment.value(QStringLiteral("TARVELO_SAVE_TITLE")), QStringLiteral("اختر مكان حفظ الملف"));
    EXPECT_EQ(call.timeoutMs, 45000);
    // The script builds a forms save dialog that adds the pdf extension, starts at the desktop and
    // writes UTF-8.
    for (const char* part : {"System.Windows.Forms.SaveFileDialog", "$dialog.AddExtension = $true",
                             "$dialog.DefaultExt = 'pdf'", "GetFolderPath('Desktop')", "[System.Text.Encoding]::UTF8"})
        EXPECT_TRUE(call.arguments[2].contains(QString::fromUtf8(part))) << part;
}

TEST_F(RunnerTest, ACancelledFailedOrEmptySaveDialogGivesNone) {
    // Blank output, a nonzero exit with a path, and empty output each give no path.
    for (const platform::ProcessResult& result : {exited(0, "  \r\n"), exited(1, "C:\\a.pdf"), exited(0, "")}) {
        runner->result = result;
        // A new dialog and a new answer slot each round keep one round's answer out of the next.
        platform::WindowsSaveFileDialog dialog;
        std::optional<std::optional<QString>> chosen;
        dialog.ask(nullptr, QStringLiteral("t"), QStringLiteral("a.pdf"), QStringLiteral("PDF|*.pdf"), 45000,
                   [&](const std::optional<QString>& path) { chosen = path; });
        WAIT_TRUE(chosen.has_value(), 5000);
        EXPECT_EQ(*chosen, std::nullopt) << result.standardOutput.toStdString();
    }
}

// Wine has no PowerShell: the toolkit's dialog (Windows' own on a PC) asks instead, and goes at its
// limit without an answer.
TEST(WindowsSaveFileDialogTest, WithoutPowerShellTheToolkitsDialogAsks) {
    // The owner is shown so the dialog has a visible parent, and findChild on it can locate the
    // dialog.
    QWidget owner;
    owner.show();
    platform::WindowsSaveFileDialog dialog;
    std::optional<std::optional<QString>> chosen;
    dialog.ask(&owner, QStringLiteral("اختر مكان حفظ الملف"), QStringLiteral("a.pdf"),
               NativePrintAndSaveService::defaultSaveFilter(), 200,
               [&](const std::optional<QString>& path) { chosen = path; });
    // Waits until the toolkit's dialog, under the object name saveFileDialog, exists below the
    // owner.
    WAIT_TRUE(owner.findChild<QFileDialog*>(QStringLiteral("saveFileDialog")) != nullptr, 10000);
    // The limit is the child process's: the toolkit's dialog stays the user's past it.
    QTest::qWait(600);
    auto* shown = owner.findChild<QFileDialog*>(QStringLiteral("saveFileDialog"));
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(chosen.has_value());
    // Rejecting the dialog is what answers, with no path.
    shown->reject();
    WAIT_TRUE(chosen.has_value(), 10000);
    EXPECT_EQ(*chosen, std::nullopt);
}

// ---------------------------------------------------------------- saving without a browser

TEST(WindowsSavingTest, WithoutABrowserThePdfIsKeptAsHtmlBesideTheChosenName) {
    QTemporaryDir dir;
    std::optional<std::optional<QString>> saved;
    // The chosen path lies in a subfolder that does not exist yet and has a space and Arabic in
    // its name.
    const QString chosen = dir.filePath(QStringLiteral("فواتير/فاتورة 1.pdf"));
    NativePrintAndSaveService::saveDocument(nullptr, QStringLiteral("<p>فاتورة</p>"), chosen,
                                            [&](const std::optional<QString>& path) { saved = path; });
    WAIT_TRUE(saved.has_value(), 10000);
    // The answer is the chosen name with ".html" appended, e.g. "فاتورة 1.pdf.html", and no file
    // exists under the PDF name.
    EXPECT_EQ(*saved, chosen + QStringLiteral(".html"));
    QFile html(chosen + QStringLiteral(".html"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(html.readAll()), QStringLiteral("<p>فاتورة</p>"));
    EXPECT_FALSE(QFile::exists(chosen));
}

// ---------------------------------------------------------------- children and the open call

// A child's environment carries the variables given to it (cmd.exe reads one back).
TEST(WindowsProcessTest, VariablesReachTheChildsEnvironment) {
    // The real runner, not the recorder, so cmd.exe actually starts.
    platform::QProcessRunner runner;
    std::optional<platform::ProcessResult> result;
    // cmd expands %TARVELO_PROBE% only when the variable is in the child's environment; otherwise
    // echo prints the text unchanged.
    runner.runWithEnvironment(QStringLiteral("cmd.exe"), {QStringLiteral("/c"), QStringLiteral("echo %TARVELO_PROBE%")},
                              {{QStringLiteral("TARVELO_PROBE"), QStringLiteral("probe-value")}}, 20000,
                              [&](const platform::ProcessResult& r) { result = r; });
    WAIT_TRUE(result.has_value(), 25000);
    ASSERT_TRUE(result->succeeded());
    // trimmed removes the line end that echo writes.
    EXPECT_EQ(result->standardOutput.trimmed(), QByteArray("probe-value"));
}

namespace {

// Returns nullopt while the file is missing, and also while it is empty, since toULong fails on
// empty content.
std::optional<DWORD> readPid(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    const DWORD pid = DWORD(f.readAll().toULong(&ok));
    return ok ? std::optional<DWORD>(pid) : std::nullopt;
}

// Polls with a zero wait, so qWaitFor keeps the event loop running; true once the process handle
// is signalled.
bool processEnds(HANDLE process, int ms) {
    return QTest::qWaitFor([&] { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }, ms);
}

} // namespace

// A converter or a query ends with the workstation, also when the workstation is killed; a print
// window is the user's and stays.
TEST(WindowsProcessTest, ChildrenEndWithAKilledParentButADetachedOneStays) {
    QTemporaryDir dir;
    // TARVELO_JOB_PROBE is a string literal joined at compile time; the probe sits next to the
    // test executable.
    const QString probe = QCoreApplication::applicationDirPath() + QStringLiteral("/" TARVELO_JOB_PROBE);
    QProcess parent;
    // The probe appends "/runner.pid" and "/detached.pid" to this folder.
    parent.start(probe, {QStringLiteral("parent"), QDir::toNativeSeparators(dir.path())});
    ASSERT_TRUE(parent.waitForStarted(20000));
    std::optional<DWORD> runnerChild, detachedChild;
    // Assigning inside the condition keeps both ids. The loop repeats until both files hold a
    // number.
    WAIT_TRUE((runnerChild = readPid(dir.filePath(QStringLiteral("runner.pid")))) &&
                  (detachedChild = readPid(dir.filePath(QStringLiteral("detached.pid")))),
              30000);
    // SYNCHRONIZE lets the test wait on the process and PROCESS_TERMINATE lets it clean up. Both
    // handles are opened before the kill, so they keep pointing at these processes.
    HANDLE runnerHandle = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, *runnerChild);
    HANDLE detachedHandle = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, *detachedChild);
    ASSERT_NE(runnerHandle, nullptr);
    ASSERT_NE(detachedHandle, nullptr);
    // The runner's child is still running before the kill, so its end afterwards follows the
    // parent's death.
    EXPECT_EQ(WaitForSingleObject(runnerHandle, 0), DWORD(WAIT_TIMEOUT)) << "the runner's child runs";

    parent.kill(); // TerminateProcess: no chance to end anything itself
    ASSERT_TRUE(parent.waitForFinished(20000));
    // The runner's child must end within the scaled 20 s after its parent is killed.
    EXPECT_TRUE(processEnds(runnerHandle, scaledMs(20000))) << "the runner's child outlived its parent";
    EXPECT_EQ(WaitForSingleObject(detachedHandle, 0), DWORD(WAIT_TIMEOUT)) << "the detached child ended";

    // Cleans up both children; terminating the one that has already ended is ignored.
    TerminateProcess(detachedHandle, 0);
    TerminateProcess(runnerHandle, 0);
    CloseHandle(detachedHandle);
    CloseHandle(runnerHandle);
}

// open returns false for a path that does not exist inside an existing folder.
TEST(WindowsFileOpenerTest, AMissingFileIsNotOpened) {
    QTemporaryDir dir;
    EXPECT_FALSE(platform::WindowsFileOpener().open(dir.filePath(QStringLiteral("missing.pdf"))));
}

// A stack trace names each frame's module and offset, innermost first.
TEST(WindowsStackTraceTest, FramesNameTheirModule) {
    // The first frame must belong to the test executable, named as the module plus a hex offset.
    const QStringList frames = platform::stackFrames();
    ASSERT_FALSE(frames.isEmpty());
    EXPECT_TRUE(frames.first().startsWith(QStringLiteral("platform_windows_tests.exe+0x")))
        << frames.first().toStdString();
}
