/*
 * Tests the printer and scanner settings tab against a scripted backend. Each test builds the tab
 * through the fixture and waits for its settingsLoaded and, usually, printersDetected signals. It
 * then drives the printer fields, paper tiles, scanner combo, auto-print switch, printer chips and
 * test buttons, and checks the requests sent, the message bars and the tab's one-line state from
 * shown(). SetUp pins the print service's temp directory and clock, puts a scripted lpstat first
 * on PATH, and installs the fake save dialog, file opener and browser. TearDown deletes the tab,
 * runs the base teardown, then restores PATH and resets every hook it installed.
 */
#include "AdminTestSupport.h"
#include "CaptureStdout.h"
#include "PrintingTestSupport.h"
#include "ui/ModalLayer.h"
#include "ui/WriteAction.h"

#include "core/TextForm.h"
#include "operations/JsonBlock.h"
#include "operations/PrinterScannerTab.h"
#include "platform/Browser.h"
#include "platform/LinuxBrowser.h"
#include "printing/NativePrintAndSaveService.h"
#include "ui/Bidi.h"
#include "ui/Chips.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

using Service = NativePrintAndSaveService;

// A complete successful settings reply. The non-Latin invoice printer name checks that such text
// survives loading and display; shown() renders this reply as that name followed by "|Office
// A4|a4|camera|on".
const QByteArray kStored =
    R"({"status":"success","data":{"invoice_printer":"طابعة الاستقبال الحرارية",)"
    R"("report_printer":"Office A4","invoice_format":"a4","scanner_source":"camera","auto_print":true}})";

class PrinterScannerTabTest : public AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        // If the temporary directory could not be made, the ASSERT stops SetUp so that no later
        // path points into nothing.
        ASSERT_TRUE(dir.isValid());
        temp = dir.filePath(QStringLiteral("tmp"));
        QDir().mkpath(temp);
        // Print pages are written under dir/tmp so printPages() can list them. The fixed clock
        // makes testInvoice's paid_at field constant, as the invoice test checks to the minute.
        Service::setTempDirForTests(temp);
        Service::setClockForTests([] { return QDateTime(QDate(2026, 12, 16), QTime(9, 5, 30)); });
        // The installed printers come from a stand-in lpstat first on the PATH.
        const QString bin = dir.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        // The script exits with 9 unless it is called as "lpstat -e". It then prints two queue
        // names, one per line, which the tab shows in that order as printerName_0 and
        // printerName_1.
        writeScript(
            bin, QStringLiteral("lpstat"),
            QStringLiteral("[ \"$1\" = -e ] || exit 9\nprintf 'Front_Desk_TM-T20\\nHP LaserJet 4 (Office)\\n'\n"));
        oldPath = qgetenv("PATH");
        // Prepending makes this script win over any other lpstat on the PATH; TearDown puts
        // oldPath back.
        qputenv("PATH", bin.toUtf8() + ':' + oldPath);
        auto save = std::make_unique<FakeSaveFileDialog>();
        // The raw pointer stays usable after ownership moves into platform, until TearDown
        // replaces the hook with nullptr.
        saveDialog = save.get();
        platform::setSaveFileDialogForTests(std::move(save));
        auto opener = std::make_unique<FakeFileOpener>();
        // Tests set files->result and read files->opened through this pointer while the opener is
        // installed.
        files = opener.get();
        platform::setFileOpenerForTests(std::move(opener));
        // Every test starts with a browser that does "nothing"; tests switch it with useBrowser
        // before the action that needs another behaviour.
        useBrowser(QStringLiteral("nothing"));
    }

    void TearDown() override {
        // The tab is deleted first, before the base teardown and before the hooks it may call are
        // reset below. The spies still refer to it but are not read again.
        delete tab;
        AdminTest::TearDown();
        qputenv("PATH", oldPath);
        // Undoes the temp directory and clock overrides set in SetUp.
        Service::resetForTests();
        platform::setBrowserForTests(nullptr);
        platform::setFileOpenerForTests(nullptr);
        platform::setSaveFileDialogForTests(nullptr);
    }

    // behaviour as the fake browser takes it ("pdf", "empty", "nothing"), or "none": no browser.
    void useBrowser(const QString& behaviour) {
        // For "none" the browser path is one the fixture never creates, so LinuxBrowser has
        // nothing to launch. Any other behaviour is passed to writeFakeBrowser as both of its last
        // two arguments.
        browser = behaviour == QLatin1String("none") ? dir.filePath(QStringLiteral("no-browser"))
                                                     : writeFakeBrowser(dir.path(), behaviour, behaviour);
        platform::setBrowserForTests(std::make_unique<platform::LinuxBrowser>(QStringList{browser}));
    }

    PrinterScannerTab* openTab(const QByteArray& settings = kStored, bool waitForPrinters = true) {
        // Registers the GET reply before the tab exists, so the request sent when the tab is shown
        // already finds it.
        backend.onJson("GET", "/staff/printer-settings", 200, settings);
        return openTabAsScripted(waitForPrinters);
    }

    PrinterScannerTab* openTabAsScripted(bool waitForPrinters = true) {
        // Each call replaces the previous tab, and the spies are rebuilt below, so their counts
        // start again at zero for the new tab.
        delete tab;
        // The host gets its layout only on the first call; later calls reuse it.
        if (!host->layout())
            new QVBoxLayout(host.get());
        tab = new PrinterScannerTab(host.get());
        host->layout()->addWidget(tab);
        loaded = std::make_unique<QSignalSpy>(tab, &PrinterScannerTab::settingsLoaded);
        detected = std::make_unique<QSignalSpy>(tab, &PrinterScannerTab::printersDetected);
        saved = std::make_unique<QSignalSpy>(tab, &PrinterScannerTab::settingsSaved);
        tested = std::make_unique<QSignalSpy>(tab, &PrinterScannerTab::lookupTested);
        tab->show();
        // EXPECT rather than ASSERT: a timeout is reported but the tab is still returned, so the
        // calling test goes on and fails at its own checks.
        EXPECT_TRUE(QTest::qWaitFor([&] { return loaded->count() == 1; }, 5000));
        // Passing false is for replies that may never lead to detection, or for tests that do not
        // need the printer chips.
        if (waitForPrinters) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return detected->count() == 1; }, 5000));
        }
        return tab;
    }

    // Controls are found by object name. child<> yields nullptr for a name that is absent, which
    // the owner test relies on for the save button.
    QLineEdit* invoicePrinter() const { return child<QLineEdit>(tab, "invoicePrinterField"); }
    QLineEdit* reportPrinter() const { return child<QLineEdit>(tab, "reportPrinterField"); }
    QComboBox* scanner() const { return child<QComboBox>(tab, "scannerSourceCombo"); }
    QCheckBox* autoPrint() const { return child<QCheckBox>(tab, "autoPrintSwitch"); }
    Ui::SelectionTile* tile(const char* format) const {
        return child<Ui::SelectionTile>(tab, QStringLiteral("paperTile_") + format);
    }
    QAbstractButton* saveButton() const { return child<QAbstractButton>(tab, "printerSettingsSave"); }

    // The check state of the controls, in one line.
    QString shown() const {
        QString tiles;
        for (const char* f : {"thermal_80mm", "a4"})
            if (tile(f)->isSelectedTile())
                tiles += QString::fromLatin1(f);
        return invoicePrinter()->text() + '|' + reportPrinter()->text() + '|' + (tiles.isEmpty() ? "-" : tiles) + '|' +
               (scanner()->currentIndex() < 0 ? QStringLiteral("-") : scanner()->currentData().toString()) + '|' +
               (autoPrint()->isChecked() ? "on" : "off");
    }

    QStringList printPages() const {
        // Only files matching hotel_print_*.html directly in temp, sorted by name, so a before and
        // after pair of listings shows which page was new.
        return QDir(temp).entryList({QStringLiteral("hotel_print_*.html")}, QDir::Files, QDir::Name);
    }
    QString readPage(const QString& name) const {
        QFile f(QDir(temp).filePath(name));
        // The result of open is not checked. An unreadable file gives an empty string, which then
        // fails the callers' contains checks.
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

    void lookUp(QLineEdit* field, const QString& text) {
        field->setText(text);
        // Return submits the lookup with the field text exactly as set, including surrounding
        // blanks.
        QTest::keyClick(field, Qt::Key_Return);
    }

    QTemporaryDir dir;
    QString temp;
    QString browser;
    QByteArray oldPath;
    FakeSaveFileDialog* saveDialog = nullptr;
    FakeFileOpener* files = nullptr;
    PrinterScannerTab* tab = nullptr;
    // Recreated for each tab in openTabAsScripted: loaded, detected, saved and tested count
    // settingsLoaded, printersDetected, settingsSaved and lookupTested.
    std::unique_ptr<QSignalSpy> loaded, detected, saved, tested;
};

TEST_F(PrinterScannerTabTest, TheStoredSettingsAndTheInstalledPrintersFillTheTab) {
    // The 300 ms delay keeps the load in flight long enough to see the busy state and the disabled
    // save button.
    HttpResponse slow = HttpResponse::json(200, kStored);
    slow.delayMs = 300;
    backend.on("GET", "/staff/printer-settings", slow);
    delete tab;
    new QVBoxLayout(host.get());
    tab = new PrinterScannerTab(host.get());
    host->layout()->addWidget(tab);
    QSignalSpy loadedSpy(tab, &PrinterScannerTab::settingsLoaded);
    tab->show();
    // Waiting for the request to reach the backend makes sure the tab has started loading before
    // its busy state is checked.
    ASSERT_TRUE(backend.waitForRequests(1));
    EXPECT_TRUE(child<QWidget>(tab, "printerSettingsBusy")->isVisible());
    EXPECT_FALSE(child<QWidget>(tab, "printerScannerCards")->isVisible());
    ASSERT_NE(saveButton(), nullptr);
    EXPECT_TRUE(saveButton()->isVisible());
    EXPECT_FALSE(saveButton()->isEnabled()) << "no save before the stored settings are on screen";
    WAIT_TRUE(loadedSpy.count() == 1, 5000);

    const HttpRequest& r = backend.requests().at(0);
    EXPECT_EQ(r.method, "GET");
    // The tab asks for /staff/printer-settings; the backend records the full target with the /api
    // prefix.
    EXPECT_EQ(r.target, "/api/staff/printer-settings");
    expectHeaders(r, false);
    EXPECT_EQ(shown(), "طابعة الاستقبال الحرارية|Office A4|a4|camera|on");
    EXPECT_TRUE(saveButton()->isEnabled());
    EXPECT_TRUE(child<QWidget>(tab, "printerScannerCards")->isVisible());

    // The chips come from lpstat separately from the settings load, so the test waits for the
    // second one.
    WAIT_TRUE(child<QLabel>(tab, "printerName_1") != nullptr, 5000);
    EXPECT_EQ(Ui::plain(child<QLabel>(tab, "printerName_0")->text()), "Front_Desk_TM-T20");
    EXPECT_EQ(Ui::plain(child<QLabel>(tab, "printerName_1")->text()), "HP LaserJet 4 (Office)");
    EXPECT_FALSE(child<QWidget>(tab, "detectingPrinters")->isVisible());
    // A chip's buttons copy its printer name into a field: chip 1 goes to the report printer and
    // chip 0 to the invoice printer.
    click(tab, "printerForReports_1");
    click(tab, "printerForInvoices_0");
    EXPECT_EQ(shown(), "Front_Desk_TM-T20|HP LaserJet 4 (Office)|a4|camera|on");
    // Detecting again keeps the chips until the new list arrives.
    click(tab, "detectPrinters");
    // Detection disables its own button while it runs, but the chips from the first run stay until
    // the new list arrives.
    EXPECT_FALSE(child<QAbstractButton>(tab, "detectPrinters")->isEnabled());
    EXPECT_NE(child<QWidget>(tab, "printerChip_0"), nullptr);
}

// Replies whose data is an object, or that have no data at all, are applied: missing or null
// values take the default names, thermal_80mm, scanner_hardware and off. The string "true" is not
// a boolean, so the switch stays off. A wrongly typed field, a list, HTML, status 201 or truncated
// JSON rejects the whole reply and leaves the fields empty. Saving is then disabled, and no bar is
// shown.
TEST_F(PrinterScannerTabTest, ALoadIsAppliedWholeOrNotAtAllAndOnlyAWholeOneAllowsSaving) {
    const struct {
        const char* name;
        HttpResponse reply;
        const char* shown;
        bool canSave;
    } cases[] = {
        {"empty data: the defaults", HttpResponse::json(200, R"({"data":{}})"),
         "طابعة الفواتير الافتراضية|طابعة التقارير الافتراضية|thermal_80mm|scanner_hardware|off", true},
        {"no data at all", HttpResponse::json(200, R"({"status":"success"})"),
         "طابعة الفواتير الافتراضية|طابعة التقارير الافتراضية|thermal_80mm|scanner_hardware|off", true},
        {"nulls take the defaults",
         HttpResponse::json(200, R"({"data":{"invoice_printer":null,"report_printer":"R",)"
                                 R"("invoice_format":null,"scanner_source":null,"auto_print":null}})"),
         "طابعة الفواتير الافتراضية|R|thermal_80mm|scanner_hardware|off", true},
        {"the text true is off", HttpResponse::json(200, R"({"data":{"invoice_format":"a4","auto_print":"true"}})"),
         "طابعة الفواتير الافتراضية|طابعة التقارير الافتراضية|a4|scanner_hardware|off", true},
        {"a number for a printer",
         HttpResponse::json(200, R"({"data":{"invoice_printer":"P","report_printer":5,"invoice_format":"a4"}})"),
         "||thermal_80mm|scanner_hardware|off", false},
        {"an object for the source",
         HttpResponse::json(200, R"({"data":{"invoice_printer":"P","scanner_source":{"v":"camera"}}})"),
         "||thermal_80mm|scanner_hardware|off", false},
        {"a list for data", HttpResponse::json(200, R"({"data":[{"invoice_printer":"P"}]})"),
         "||thermal_80mm|scanner_hardware|off", false},
        {"html error page",
         {500, "text/html", "<html>Server Error</html>"},
         "||thermal_80mm|scanner_hardware|off",
         false},
        {"201", HttpResponse::json(201, kStored), "||thermal_80mm|scanner_hardware|off", false},
        {"truncated", HttpResponse::json(200, R"({"data":{"invoice_printer":"P")"),
         "||thermal_80mm|scanner_hardware|off", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend.on("GET", "/staff/printer-settings", c.reply);
        // Printers are not awaited, because these cases check only the load result.
        openTabAsScripted(false);
        EXPECT_EQ(shown(), QString::fromUtf8(c.shown));
        EXPECT_EQ(saveButton()->isEnabled(), c.canSave);
        EXPECT_TRUE(child<QWidget>(tab, "printerScannerCards")->isVisible()) << "the cards come back in any case";
    }
    // A rejected load is silent: no case added any message bar.
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
    EXPECT_EQ(backend.count("POST", "/staff/printer-settings"), 0);
}

TEST_F(PrinterScannerTabTest, SaveSendsWhatTheTabShowsAndKeepsItAfterwards) {
    openTab(R"({"data":{"invoice_printer":" P1 ","report_printer":"R","invoice_format":"roll_58mm",)"
            R"("scanner_source":"usb_hid","auto_print":false}})");
    // roll_58mm and usb_hid match no tile or combo entry, so nothing is selected. The save below
    // still sends them unchanged. The printer text keeps its surrounding spaces on screen.
    EXPECT_EQ(shown(), " P1 |R|-|-|off") << "values the tab does not offer select nothing";
    // The edits are sent trimmed: "  Thermal-80\t" becomes "Thermal-80" and "   " becomes "" in
    // the body checked below.
    invoicePrinter()->setText("  Thermal-80\t");
    reportPrinter()->setText("   ");
    HttpResponse ok =
        HttpResponse::json(200, R"({"status":"success","message":"تم حفظ إعدادات الطباعة والسكنر بنجاح."})");
    // The delay lets the test see the busy state and the hidden cards while the save is in flight.
    ok.delayMs = 200;
    backend.once("POST", "/staff/printer-settings", ok);
    click(tab, "printerSettingsSave");
    // Request 0 was the settings GET and request 1 is this POST.
    ASSERT_TRUE(backend.waitForRequests(2));
    EXPECT_TRUE(child<QWidget>(tab, "printerSettingsBusy")->isVisible());
    EXPECT_FALSE(child<QWidget>(tab, "printerScannerCards")->isVisible());
    WAIT_TRUE(saved->count() == 1, 5000);
    const HttpRequest& r = backend.requests().at(1);
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/api/staff/printer-settings");
    expectHeaders(r, true);
    EXPECT_EQ(r.body, R"({"invoice_printer":"Thermal-80","report_printer":"","invoice_format":"roll_58mm",)"
                      R"("scanner_source":"usb_hid","auto_print":false})");
    // The toolkit's default colours.
    EXPECT_EQ(shownBars(), (QList<ShownBar>{{"تم حفظ إعدادات الطباعة والسكنر بنجاح.", Ui::Tone::Neutral}}));
    // After a save the fields keep their untrimmed text and the tab sends no second GET.
    EXPECT_EQ(shown(), "  Thermal-80\t|   |-|-|off") << "nothing reloads";
    EXPECT_EQ(backend.count("GET", "/staff/printer-settings"), 1);

    // The user's picks travel; without a message the fixed text.
    MessageBar::dismissVisible();
    scanner()->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, so the signal is sent here as a user's pick
    // would send it. The body below shows that index 1 carries "camera".
    emit scanner()->activated(1);
    autoPrint()->click();
    // Picking the thermal tile replaces the unoffered roll_58mm that was kept so far.
    tile("thermal_80mm")->click();
    backend.once("POST", "/staff/printer-settings", HttpResponse::json(200, R"({"status":"success"})"));
    click(tab, "printerSettingsSave");
    WAIT_TRUE(saved->count() == 2, 5000);
    EXPECT_EQ(backend.last().body,
              R"({"invoice_printer":"Thermal-80","report_printer":"","invoice_format":"thermal_80mm",)"
              R"("scanner_source":"camera","auto_print":true})");
    // A success reply without a message shows the tab's fixed success text.
    EXPECT_EQ(lastShownBar(), (ShownBar{"تم الحفظ بنجاح", Ui::Tone::Neutral}));

    // A saved reply whose "message" is not a text is a success too: the fixed text, and the cards back.
    for (const char* reply : {R"({"status":"success","message":7})", R"({"status":"success","message":{"ar":"x"}})"}) {
        SCOPED_TRACE(reply);
        MessageBar::dismissVisible();
        saved->clear();
        // The bar count is taken first, so the check below proves exactly one new bar per reply.
        const qsizetype bars = MessageBar::shownTexts().size();
        backend.once("POST", "/staff/printer-settings", HttpResponse::json(200, reply));
        click(tab, "printerSettingsSave");
        WAIT_TRUE(saved->count() == 1, 5000);
        EXPECT_EQ(MessageBar::shownTexts().size(), bars + 1);
        EXPECT_EQ(lastShownBar(), (ShownBar{"تم الحفظ بنجاح", Ui::Tone::Neutral}));
        EXPECT_TRUE(child<QWidget>(tab, "printerScannerCards")->isVisible());
    }
    MessageBar::dismissVisible();

    // A save that does not go through says so in red, in the reply's words or else in Arabic of its
    // kind; the cards keep what was sent.
    const struct {
        HttpResponse reply;
        QString bar;
    } failures[] = {
        {HttpResponse::json(200, R"({"status":"ok","message":"لم يحفظ"})"), "لم يحفظ"},
        {HttpResponse::json(422, R"({"status":"error","message":"مقاس غير معروف"})"), "مقاس غير معروف"},
        {HttpResponse::json(422, R"({"status":"error"})"), WriteAction::kindText(Api::ErrorKind::Server)},
        {{500, "text/html", "<html/>"}, WriteAction::kindText(Api::ErrorKind::Unreadable)},
    };
    for (const auto& f : failures) {
        saved->clear();
        // Clearing the bars makes shownBars() hold only the bar from this attempt.
        MessageBar::resetForTests();
        backend.once("POST", "/staff/printer-settings", f.reply);
        click(tab, "printerSettingsSave");
        WAIT_TRUE(saved->count() == 1, 5000);
        EXPECT_TRUE(child<QWidget>(tab, "printerScannerCards")->isVisible());
        EXPECT_EQ(shownBars(), (QList<ShownBar>{{f.bar, Ui::Tone::Danger}})) << f.bar.toStdString();
        // A failed save leaves the fields, tile, scanner and switch as the user last set them.
        EXPECT_EQ(shown(), "  Thermal-80\t|   |thermal_80mm|camera|on");
    }
}

// A screen reader's "Toggle" turns the switch without a click: what it shows is what is saved.
TEST_F(PrinterScannerTabTest, TheSwitchTurnedThroughAnAssistiveToolIsSavedAsShown) {
    openTab(R"({"data":{"invoice_printer":"P","report_printer":"R","invoice_format":"a4",)"
            R"("scanner_source":"camera","auto_print":false}})");
    // The switch is toggled without a click; both saves must send the state the switch displays.
    toggleAsAssistiveTool(tab, "autoPrintSwitch");
    EXPECT_EQ(shown(), "P|R|a4|camera|on");
    backend.once("POST", "/staff/printer-settings", HttpResponse::json(200, R"({"status":"success"})"));
    click(tab, "printerSettingsSave");
    WAIT_TRUE(saved->count() == 1, 5000);
    EXPECT_TRUE(backend.last().body.endsWith(R"("auto_print":true})")) << backend.last().body.constData();
    // After the reply, the switch still shows the value that was sent.
    EXPECT_EQ(shown(), "P|R|a4|camera|on") << "the switch keeps what was sent";

    toggleAsAssistiveTool(tab, "autoPrintSwitch");
    EXPECT_EQ(shown(), "P|R|a4|camera|off");
    backend.once("POST", "/staff/printer-settings", HttpResponse::json(200, R"({"status":"success"})"));
    click(tab, "printerSettingsSave");
    WAIT_TRUE(saved->count() == 2, 5000);
    EXPECT_TRUE(backend.last().body.endsWith(R"("auto_print":false})")) << backend.last().body.constData();
}

TEST_F(PrinterScannerTabTest, TheReadOnlyOwnerChangesNothingButFillsAndTests) {
    // The owner login makes the tab read-only: no save button, and every editing control is
    // disabled. Printer chips still fill the fields, the test print and test save stay enabled,
    // and the lookup test still works; no POST is sent.
    loginAsOwner();
    openTab();
    EXPECT_EQ(saveButton(), nullptr) << "no save button at all";
    for (QWidget* w : std::initializer_list<QWidget*>{invoicePrinter(), reportPrinter(), scanner(), autoPrint(),
                                                      tile("thermal_80mm"), tile("a4")})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // A click on the disabled tile leaves the a4 selection from kStored in place.
    tile("thermal_80mm")->click();
    EXPECT_EQ(shown(), "طابعة الاستقبال الحرارية|Office A4|a4|camera|on");
    WAIT_TRUE(child<QWidget>(tab, "printerForInvoices_1") != nullptr, 5000);
    click(tab, "printerForInvoices_1");
    click(tab, "printerForReports_0");
    EXPECT_EQ(shown(), "HP LaserJet 4 (Office)|Front_Desk_TM-T20|a4|camera|on");
    EXPECT_TRUE(child<QAbstractButton>(tab, "testPrintInvoice")->isEnabled());
    EXPECT_TRUE(child<QAbstractButton>(tab, "testSaveInvoice")->isEnabled());
    backend.onJson("GET", "/staff/scanner/lookup", 200, R"({"status":"success","title":"غرفة 101"})");
    lookUp(child<QLineEdit>(tab, "lookupTestField"), "101");
    WAIT_TRUE(tested->count() == 1, 5000);
    EXPECT_EQ(Ui::plain(child<QLabel>(tab, "lookupTestResultText")->text()), "غرفة 101");
    EXPECT_EQ(backend.count("POST", "/staff/printer-settings"), 0);
}

TEST_F(PrinterScannerTabTest, TheTestInvoiceIsPrintedInThePaperOnScreen) {
    // testInvoice is static and does not need a tab. Its total equals amount plus service, 150 +
    // 25 = 175, with tax 0, and paid_at comes from the fixed clock.
    const Json invoice = PrinterScannerTab::testInvoice();
    EXPECT_EQ(TextForm::compactJson(invoice),
              R"({"invoice_number":"INV-TEST-001","guest_name":"نزيل تجريبي","guest_phone":"+963 11 000 0000",)"
              R"("room_number":"101","room_type":"جناح فندقي تنفيذي","amount":150.0,"service_amount":25.0,)"
              R"("service_description":"إفطار وضيافة","tax":0.0,"total":175.0,"currency":"USD","status":"paid",)"
              R"("paid_at":"2026-12-16 09:05"})");
    openTab(R"({"data":{"invoice_format":"thermal_80mm"}})");
    // Returns the contents of the one page that appears during the click, found by comparing the
    // listings taken before and after. It returns an empty string when no new page is found.
    auto printAndRead = [&] {
        const QStringList before = printPages();
        click(tab, "testPrintInvoice");
        const QStringList after = printPages();
        EXPECT_EQ(after.size(), before.size() + 1);
        for (const QString& p : after)
            if (!before.contains(p))
                return readPage(p);
        return QString();
    };
    // The thermal_80mm setting prints with the "thermal" layout of buildInvoiceHtml.
    EXPECT_TRUE(printAndRead().contains(Service::buildInvoiceHtml(invoice, "thermal")));
    WAIT_TRUE(recordedArguments(browser).join('\n').contains("--app=file://"), 5000);
    // The A4 tile, not saved, is what the next test print uses.
    tile("a4")->click();
    EXPECT_TRUE(printAndRead().contains(Service::buildInvoiceHtml(invoice, "a4")));
    EXPECT_EQ(backend.count("POST", "/staff/printer-settings"), 0);
    // A paper the tab does not know prints as A4.
    openTab(R"({"data":{"invoice_format":"roll_58mm"}})");
    // roll_58mm has no tile, so it falls back to the a4 layout, and the button stays usable.
    EXPECT_TRUE(printAndRead().contains(Service::buildInvoiceHtml(invoice, "a4")));
    EXPECT_TRUE(child<QAbstractButton>(tab, "testPrintInvoice")->isEnabled());
}

TEST_F(PrinterScannerTabTest, AFailedTestPrintIsLoggedNotShown) {
    // The print fails twice over: there is no browser to launch, and the file opener reports
    // failure.
    openTab();
    useBrowser(QStringLiteral("none"));
    files->result = false; // nothing can open the page either
    CaptureStdout out;
    click(tab, "testPrintInvoice");
    // The failure only reaches the log on stdout; there is no dialog and no bar, and the button is
    // enabled again.
    EXPECT_TRUE(out.text().contains("Global Zone Unhandled Error:")) << out.text().constData();
    EXPECT_TRUE(child<QAbstractButton>(tab, "testPrintInvoice")->isEnabled());
    EXPECT_EQ(ModalLayer::activeDialog(), nullptr);
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
}

TEST_F(PrinterScannerTabTest, TheTestSaveProposesTheLayoutsNameAndReportsTheFileWritten) {
    openTab(R"({"data":{"invoice_format":"thermal_80mm"}})");
    // Cancelled: nothing more.
    saveDialog->answer.reset();
    click(tab, "testSaveInvoice");
    WAIT_TRUE(saveDialog->proposedNames.size() == 1, 5000);
    EXPECT_EQ(saveDialog->proposedNames[0], "فاتورة_تجريبية_حراري.pdf");
    EXPECT_EQ(saveDialog->filters[0], Service::defaultSaveFilter());
    QTest::qWait(50);
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());

    // Switching to a4 changes the suffix of each proposed name that follows.
    tile("a4")->click();
    // "pdf" writes the PDF at the chosen path. "none" keeps the HTML under the chosen name plus
    // .html. "empty" saves nothing and ends in a red bar.
    const struct {
        const char* browser;
        const char* file;
        QString saved; // empty: nothing saved
    } cases[] = {
        {"pdf", "out/تجربة 1.pdf", dir.filePath("out/تجربة 1.pdf")},
        {"none", "out/تجربة 2.pdf", dir.filePath("out/تجربة 2.pdf.html")},
        {"empty", "out/تجربة 3.pdf", QString()},
    };
    // Starts at 1 because the cancelled attempt above used proposedNames[0].
    int names = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.browser);
        MessageBar::resetForTests();
        useBrowser(QString::fromLatin1(c.browser));
        saveDialog->answer = dir.filePath(QString::fromUtf8(c.file));
        click(tab, "testSaveInvoice");
        // Up to 10 s is allowed here, because this path waits on the browser run before any bar
        // appears.
        WAIT_TRUE(!MessageBar::shownTexts().isEmpty(), 10000);
        EXPECT_EQ(saveDialog->proposedNames.at(names++), "فاتورة_تجريبية_A4.pdf");
        if (c.saved.isEmpty()) {
            EXPECT_EQ(lastShownBar(), (ShownBar{"تعذر حفظ الملف.", Ui::Tone::Danger})) << "a red bar";
            continue;
        }
        EXPECT_EQ(lastShownBar(),
                  (ShownBar{savedFileText(QStringLiteral("✓ تم حفظ الفاتورة التجريبية بنجاح في:"), c.saved),
                            Ui::Tone::Success}))
            << "a green bar";
        ASSERT_TRUE(QFile::exists(c.saved));
        files->opened.clear();
        // The green bar's action opens exactly the saved path through the file opener.
        MessageBar::triggerVisibleAction();
        EXPECT_EQ(files->opened, QStringList{c.saved});
    }
    // The HTML kept without a browser is the A4 test invoice.
    QFile html(dir.filePath("out/تجربة 2.pdf.html"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    // The HTML kept without a browser equals the a4 layout of the test invoice byte for byte.
    EXPECT_EQ(QString::fromUtf8(html.readAll()), Service::buildInvoiceHtml(PrinterScannerTab::testInvoice(), "a4"));
}

// Return sends the field text untouched, percent-encoded: " INV 1#& " becomes %20INV%201%23%26%20.
// The search icon sends it trimmed. The chips send their own fixed codes, INV- and 09, and leave
// the field as it is. Blanks sent with the icon, and an empty field sent with Return, send
// nothing.
TEST_F(PrinterScannerTabTest, TheLookupTestSendsEnterUntrimmedTheIconTrimmedAndTheChipsAsTheyAre) {
    openTab();
    backend.onJson("GET", "/staff/scanner/lookup", 200, R"({"status":"success","title":"x"})");
    auto* field = child<QLineEdit>(tab, "lookupTestField");
    auto* icon = field->findChild<QAction*>("lookupTestSearch");
    ASSERT_NE(icon, nullptr);
    int n = 0;
    // Waits until lookupTested has fired n times, then returns the target of the backend's last
    // request.
    auto lastTarget = [&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return tested->count() == n; }, 5000));
        return backend.last().target;
    };
    lookUp(field, " INV 1#& ");
    ++n;
    EXPECT_EQ(lastTarget(), "/api/staff/scanner/lookup?code=%20INV%201%23%26%20");
    expectHeaders(backend.last(), false);
    icon->trigger();
    ++n;
    EXPECT_EQ(lastTarget(), "/api/staff/scanner/lookup?code=INV%201%23%26");
    click(tab, "lookupTestChip_INV");
    ++n;
    EXPECT_EQ(lastTarget(), "/api/staff/scanner/lookup?code=INV-");
    click(tab, "lookupTestChip_09");
    ++n;
    EXPECT_EQ(lastTarget(), "/api/staff/scanner/lookup?code=09");
    EXPECT_EQ(field->text(), " INV 1#& ") << "the chips leave the field alone";
    // Blanks: the icon sends nothing, Enter sends them as they stand.
    field->setText("  ");
    icon->trigger();
    QTest::qWait(50);
    EXPECT_EQ(backend.count("GET", "/staff/scanner/lookup"), n);
    lookUp(field, "  ");
    ++n;
    EXPECT_EQ(lastTarget(), "/api/staff/scanner/lookup?code=%20%20");
    field->clear();
    QTest::keyClick(field, Qt::Key_Return);
    QTest::qWait(50);
    EXPECT_EQ(backend.count("GET", "/staff/scanner/lookup"), n);
}

// Any JSON reply, whatever its status, shows the result panel. Its text is the title or the
// message, possibly empty, and its tone is "success" only when something was found. The data block
// appears only when data is an object and is printed with two-space indentation. A reply that is
// not JSON, or an empty body, hides the panel. No case shows a message bar.
TEST_F(PrinterScannerTabTest, TheLookupTestShowsWhateverTheBackEndAnswered) {
    openTab();
    auto* field = child<QLineEdit>(tab, "lookupTestField");
    const struct {
        const char* name;
        HttpResponse reply;
        bool panel;
        // Cases that give only a name, a reply and the panel flag take these defaults: empty text,
        // not found and no data block.
        QString text = {};
        bool found = false;
        QString data = {}; // empty: no data block
    } cases[] = {
        {"found",
         HttpResponse::json(
             200, R"({"status":"success","type":"room","title":"غرفة 101","data":{"room_number":"101","floor":1}})"),
         true, "غرفة 101", true, "{\n  \"room_number\": \"101\",\n  \"floor\": 1\n}"},
        {"404 with a message",
         HttpResponse::json(404, R"({"status":"error","message":"لم يتم العثور على أي سجل مطابق للرمز: 09"})"),
         true,
         "لم يتم العثور على أي سجل مطابق للرمز: 09",
         false,
         {}},
        {"neither title nor message", HttpResponse::json(500, R"({"data":null})"), true, "", false, {}},
        {"html error page", {502, "text/html", "<html>Bad Gateway</html>"}, false},
        {"empty body", {200, "application/json", ""}, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend.once("GET", "/staff/scanner/lookup", c.reply);
        lookUp(field, "09");
        ++n;
        WAIT_TRUE(tested->count() == n, 5000);
        auto* panel = child<QWidget>(tab, "lookupTestResult");
        EXPECT_EQ(panel->isVisible(), c.panel);
        if (!c.panel)
            continue;
        EXPECT_EQ(Ui::plain(child<QLabel>(tab, "lookupTestResultText")->text()), c.text);
        // The panel's tone is a dynamic property holding "success" or "danger".
        EXPECT_EQ(panel->property("tone").toByteArray(), c.found ? "success" : "danger");
        auto* data = child<JsonBlock>(tab, "lookupTestResultData");
        EXPECT_EQ(data->isVisible(), !c.data.isEmpty());
        if (!c.data.isEmpty()) {
            EXPECT_EQ(data->toPlainText(), c.data);
        }
    }
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
}

} // namespace
