/*
 * Checks the accounting statement dialog: the file name it proposes, saving through the fake save
 * dialog, printing through a browser or the default program, the printer options dialog, and the
 * preview's labels and ledger. Each test opens the dialog with
 * AccountingStatementPrintDialog::open on a parsed report and presses its buttons by object name.
 * It then checks the message bars, the global error dialog, the fakes' records or the files
 * written under the temporary directory. The fixture's clock, 15 March 2025 at 10:30, sets the
 * reference and the document date.
 */
#include "ReportsTestSupport.h"
#include "ui/ModalLayer.h"

#include "CaptureStdout.h"
#include "finance/AccountingStatementPrintDialog.h"
#include "printing/PrinterOptionsDialog.h"
#include "ui/ProgressRing.h"
#include "ui/RowTable.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// Currency "all" makes both the SYP and USD lines show, and the amounts mix formatted strings with
// plain numbers.
const char* kReport = R"({
    "hotel_name":"فندق الياسمين","hotel_address":"دمشق","hotel_phone":"+963 11 231 4567",
    "period_label":"تقرير شهري","from":"2025-03-01","to":"2025-03-31","currency":"all",
    "opening_balance_syp":"1,200,000.50","income_usd":99.5,
    "statement_rows":[
        {"type":"income","date":"2025-03-02","ref":"INV-7","title":"سداد","notes":"نقداً","currency":"USD",
         "inflow":"1,250","balance":"1,250.00"},
        {"type":"expense","date":"2025-03-03","ref":"VCH-3","title":"كهرباء","currency":"SYP",
         "outflow":250,"balance":-250}
    ]})";

class StatementDialogTest : public ReportsTest {
protected:
    AccountingStatementPrintDialog* openDialog(const char* report = kReport) {
        return AccountingStatementPrintDialog::open(host.get(), Json::parse(report));
    }

    // Polls the host for up to 5 s. On timeout it fails an expectation and returns null, so
    // callers assert on the result.
    QWidget* waitForErrorDialog() {
        QWidget* error = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return (error = host->findChild<QWidget*>(QStringLiteral("globalErrorDialog"))) != nullptr; }, 5000));
        return error;
    }
};

TEST_F(StatementDialogTest, TheProposedFileNameJoinsThePeriodWithSpacesTurnedIntoUnderscores) {
    struct Case {
        const char* report;
        const char* name;
    };
    // The period's from and to are joined with underscores and every space becomes an underscore,
    // so a trailing space in to leaves an underscore before .pdf. A missing field gives an empty
    // part, so "{}" leaves two underscores in a row.
    for (const Case& c : std::vector<Case>{
             {R"({"from":"2025-03-01","to":"2025-03-31"})", "كشف_حساب_2025-03-01_2025-03-31.pdf"},
             {"{}", "كشف_حساب__.pdf"},
             {R"({"from":"2025-03-01 08:00","to":"2025-03-31 23:59 "})",
              "كشف_حساب_2025-03-01_08:00_2025-03-31_23:59_.pdf"},
             {R"({"from":"2025-03-01"})", "كشف_حساب_2025-03-01_.pdf"},
         })
        EXPECT_EQ(AccountingStatementPrintDialog::suggestedFileName(Json::parse(c.report)), QString::fromUtf8(c.name))
            << c.report;

    // The save dialog gets it (without what a file name cannot hold) with the statement's filter.
    saveDialog->answer = std::nullopt;
    auto* d = openDialog(R"({"from":"2025-03-01 08:00","to":"2025-03-31"})");
    click(d, "statementSave");
    WAIT_EQ(saveDialog->proposedNames.size(), 1);
    // The colon in 08:00 is dropped on the way to the save dialog, giving 0800.
    EXPECT_EQ(saveDialog->proposedNames[0], QStringLiteral("كشف_حساب_2025-03-01_0800_2025-03-31.pdf"));
    // Each filter is a label followed by its pattern, and the parts are separated by pipes.
    EXPECT_EQ(saveDialog->filters[0],
              QStringLiteral("ملفات PDF (*.pdf)|*.pdf|ملفات HTML (*.html)|*.html|جميع الملفات (*.*)|*.*"));
    // A cancelled save says nothing and gives the button back.
    auto* save = child<Ui::BusyButton>(d, "statementSave");
    // After a cancel, the button must be both enabled and no longer busy.
    WAIT_TRUE(save->isEnabled() && !save->isBusy(), 5000);
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
}

TEST_F(StatementDialogTest, ASavedStatementIsNamedAndOpenedByThePathWritten) {
    // No browser: the HTML beside the chosen name is what the bar names and opens.
    const QString chosen = dir.filePath(QStringLiteral("out/كشف.pdf"));
    saveDialog->answer = chosen;
    auto* d = openDialog();
    click(d, "statementSave");
    WAIT_EQ(MessageBar::shownTexts().size(), 1);
    // With no browser installed, the statement is written as HTML at the chosen path with .html
    // appended.
    const QString written = chosen + QStringLiteral(".html");
    EXPECT_EQ(lastShownBar(),
              (ShownBar{savedFileText(QStringLiteral("✓ تم حفظ كشف الحساب بنجاح في:"), written), Ui::Tone::Success}))
        << "a green bar";
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds exactly the HTML that buildStatementHtml makes for the report.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), NativePrintAndSaveService::buildStatementHtml(Json::parse(kReport)));
    EXPECT_TRUE(child<Ui::BusyButton>(d, "statementSave")->isEnabled());
    // The bar stays until its action is used, in the dialog that is still open, and its action
    // opens the file that was written.
    EXPECT_EQ(MessageBar::visibleText(), lastBar());
    ASSERT_NE(MessageBar::visibleBar(), nullptr);
    // The bar belongs to the dialog's window, not the host's.
    EXPECT_EQ(MessageBar::visibleBar()->window(), d);
    auto* open = MessageBar::visibleBar()->findChild<QAbstractButton*>(QStringLiteral("messageBarAction"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), QStringLiteral("📂 فتح الملف"));
    QTest::mouseClick(open, Qt::LeftButton);
    // The bar's action opens the path that was actually written, not the one chosen.
    EXPECT_EQ(files->opened, QStringList{written});

    // A folder that cannot be written: the red bar of the statement.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    saveDialog->answer = dir.filePath(QStringLiteral("blocker/x.pdf"));
    click(d, "statementSave");
    WAIT_EQ(MessageBar::shownTexts().size(), 2);
    EXPECT_EQ(lastShownBar(),
              (ShownBar{QStringLiteral("تعذر حفظ كشف الحساب، يرجى التحقق من أذونات المجلد."), Ui::Tone::Danger}));
    // The button comes back after the failure too.
    WAIT_TRUE(child<Ui::BusyButton>(d, "statementSave")->isEnabled(), 5000);
}

TEST_F(StatementDialogTest, WhileSavingTheSaveButtonIsBusyAndPrintingStillPrints) {
    // Keeps the save waiting on its dialog, so the busy state can be seen.
    platform::setSaveFileDialogForTests(std::make_unique<PendingSaveFileDialog>());
    auto* d = openDialog();
    click(d, "statementSave");
    auto* save = child<Ui::BusyButton>(d, "statementSave");
    EXPECT_TRUE(save->isBusy());
    EXPECT_FALSE(save->isEnabled());
    // Without a browser the print page goes to the default program.
    click(d, "statementPrint");
    // The print page is handed to the file opener exactly once.
    ASSERT_EQ(files->opened.size(), 1);
    QFile page(files->opened[0]);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString printed = QString::fromUtf8(page.readAll());
    // The page holds the statement HTML together with a call that opens the print dialog.
    EXPECT_TRUE(printed.contains(QStringLiteral("window.print()")));
    EXPECT_TRUE(printed.contains(NativePrintAndSaveService::buildStatementHtml(Json::parse(kReport))));
    EXPECT_EQ(ModalLayer::activeDialog(), d); // the dialog stays open
}

TEST_F(StatementDialogTest, ClosingDuringASaveLetsItFinishWithoutAMessage) {
    const QString browser = writeFakeBrowser(dir.path(), QStringLiteral("browser"), QStringLiteral("held"));
    useBrowser(browser);
    const QString chosen = dir.filePath(QStringLiteral("statement.pdf"));
    saveDialog->answer = chosen;
    auto* d = openDialog();
    // QPointer turns null if the dialog is deleted on close.
    QPointer<QWidget> alive(d);
    click(d, "statementSave");
    WAIT_TRUE(recordedArguments(browser).contains(QStringLiteral("--end--")), 5000); // the rendering has begun
    d->close();
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
    // Letting the held browser finish allows the PDF to be made after the dialog has gone.
    releaseFakeBrowser(browser);
    WAIT_TRUE(QFile::exists(chosen), 10000);
    // The save has finished once its export page is gone (only a made PDF removes it).
    const auto exportPages = [this] {
        return QDir(dir.path()).entryList({QStringLiteral("hotel_export_*.html")}, QDir::Files);
    };
    WAIT_TRUE(exportPages().isEmpty(), 10000);
    // A save that ends after the dialog has closed shows no bar.
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
}

TEST_F(StatementDialogTest, PrintAndSaveErrorsAreReportedWithTheStatementsTexts) {
    // Rows that are not a list cannot make a document.
    const char* broken = R"({"from":"2025-03-01","to":"2025-03-31","statement_rows":"none"})";
    auto* d = openDialog(broken);
    click(d, "statementPrint");
    // A print error goes to the global error dialog, with a title and message prefix of its own.
    QWidget* error = waitForErrorDialog();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->windowTitle(), QStringLiteral("تنبيه أثناء طباعة كشف الحساب"));
    EXPECT_TRUE(read(error, "globalErrorMessage").startsWith(QStringLiteral("تعذر تشغيل أمر الطباعة: ")));
    // Deleted so that the next wait finds the error dialog of the save.
    delete error;

    saveDialog->answer = dir.filePath(QStringLiteral("s.pdf"));
    click(d, "statementSave");
    error = waitForErrorDialog();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->windowTitle(), QStringLiteral("تنبيه أثناء حفظ كشف الحساب"));
    EXPECT_TRUE(read(error, "globalErrorMessage").startsWith(QStringLiteral("تعذر حفظ كشف الحساب: ")));
    // A save error shows the error dialog and no message bar.
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
    WAIT_TRUE(child<Ui::BusyButton>(d, "statementSave")->isEnabled(), 5000);
    delete error;

    // A print that fails twice (no browser, and the default program opens nothing).
    files->result = false;
    auto* good = openDialog();
    click(good, "statementPrint");
    error = waitForErrorDialog();
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(read(error, "globalErrorMessage").startsWith(QStringLiteral("تعذر تشغيل أمر الطباعة: ")));
}

TEST_F(StatementDialogTest, PrinterOptionsGetTheStatementDocument) {
    auto* d = openDialog();
    click(d, "statementPrinterOptions");
    // The options dialog is made as a child of the statement dialog.
    auto* options = d->findChild<PrinterOptionsDialog*>();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->dialogTitle(), QStringLiteral("إعدادات وخيارات طباعة كشف الحساب"));
    EXPECT_EQ(options->documentKind(), QStringLiteral("statement"));
    EXPECT_EQ(options->paperFormat(), QStringLiteral("a4"));
    // The default name comes from the same rule as suggestedFileName, applied to kReport's range.
    EXPECT_EQ(options->defaultFileName(), QStringLiteral("كشف_حساب_2025-03-01_2025-03-31.pdf"));
    EXPECT_EQ(options->htmlContent(), NativePrintAndSaveService::buildStatementHtml(Json::parse(kReport)));
    delete options;

    // A document that cannot be made opens nothing; the error is only logged.
    CaptureStdout out;
    // A row that is a number rather than an object stops the document from being made.
    auto* broken = openDialog(R"({"statement_rows":[1]})");
    click(broken, "statementPrinterOptions");
    EXPECT_EQ(broken->findChild<PrinterOptionsDialog*>(), nullptr);
    EXPECT_EQ(host->findChild<QWidget*>(QStringLiteral("globalErrorDialog")), nullptr);
    EXPECT_TRUE(out.text().contains("Global Zone Unhandled Error: "));
}

TEST_F(StatementDialogTest, ThePreviewFollowsTheReportsCurrencyAndFormatsAmounts) {
    auto* d = openDialog();
    EXPECT_EQ(d->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(d->width(), 960);
    EXPECT_LE(d->height(), 850);
    // The vertical bar is always shown.
    EXPECT_EQ(child<QScrollArea>(d, "statementSheetScroll")->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(read(d, "statementRef"), QStringLiteral("REF: STMT-20250315"));
    // The document date comes from the clock, to the minute.
    EXPECT_EQ(read(d, "statementDate"), QStringLiteral("تاريخ المستند: 2025-03-15 10:30"));
    EXPECT_EQ(read(d, "statementRibbonPeriod"),
              QStringLiteral("الفترة الزمنية: 2025-03-01 ⬅️ 2025-03-31"));
    EXPECT_EQ(read(d, "statementRibbonCurrency"), QStringLiteral("العملة: جميع العملات (SYP + USD)"));
    EXPECT_EQ(read(d, "statementRibbonCount"), QStringLiteral("عدد العمليات: 2"));
    // SYP amounts carry a suffix, while USD amounts get a leading $ and a USD suffix. closing_usd
    // is missing, so it shows $0.00 USD.
    EXPECT_EQ(read(d, "statementKpi_opening_syp"), QStringLiteral("1,200,000.50 ل.س"));
    EXPECT_EQ(read(d, "statementKpi_income_usd"), QStringLiteral("$99.50 USD"));
    EXPECT_EQ(read(d, "statementKpi_closing_usd"), QStringLiteral("$0.00 USD"));
    auto* table = child<Ui::RowTable>(d, "statementLedger");
    const std::vector<std::vector<const char*>> cells = {
        {"1", "2025-03-02", "INV-7", "سداد (نقداً)", "USD", "+1,250.00", "—", "1,250.00"},
        {"2", "2025-03-03", "VCH-3", "كهرباء", "SYP", "—", "-250.00", "-250.00"},
    };
    ASSERT_EQ(table->rowCount(), 2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(table->cellText(r, c), QString::fromUtf8(cells[size_t(r)][size_t(c)])) << r << "," << c;
    // The columns stand in the ratio 0.8 : 1.8 : 2.2 : 4.2 : 1.2 : 2.2 : 2.2 : 2.4 (the first wide enough
    // for four digits).
    EXPECT_NEAR(double(table->columnWidth(1)) / table->columnWidth(7), 1.8 / 2.4, 0.02);
    EXPECT_NEAR(double(table->columnWidth(2)) / table->columnWidth(5), 1.0, 0.02);

    // A dollar report shows only the dollar lines; its printed document still carries both.
    const char* usd = R"({"currency":"USD","statement_rows":[]})";
    auto* u = openDialog(usd);
    EXPECT_EQ(read(u, "statementRibbonCurrency"), QStringLiteral("العملة: USD"));
    for (const char* kind : {"opening", "income", "expense", "closing"}) {
        const QString name = QStringLiteral("statementKpi_") + QLatin1String(kind);
        // In a dollar report the SYP labels are not made at all, where the tab only hides them.
        EXPECT_EQ(u->findChild<QLabel*>(name + QStringLiteral("_syp")), nullptr) << kind;
        EXPECT_NE(u->findChild<QLabel*>(name + QStringLiteral("_usd")), nullptr) << kind;
    }
    // The HTML made for printing still holds four SYP amounts, although the preview shows none.
    EXPECT_EQ(NativePrintAndSaveService::buildStatementHtml(Json::parse(usd)).count(QStringLiteral("ل.س</span>")), 4);
    // No rows: one message row, and a count of 0.
    EXPECT_EQ(read(u, "statementRibbonCount"), QStringLiteral("عدد العمليات: 0"));
    auto* empty = child<Ui::RowTable>(u, "statementLedger");
    ASSERT_EQ(empty->rowCount(), 1);
    EXPECT_EQ(empty->cellText(0, 3), QStringLiteral("لا توجد حركات مالية مسجلة في هذه الفترة."));
    // The message row leaves the index column empty.
    EXPECT_EQ(empty->cellText(0, 0), QString());
}

TEST_F(StatementDialogTest, ADateWithItsTimeIsShownWholeAndTheLedgerFitsTheSheetWithoutASidewaysBar) {
    auto* d = openDialog(R"({"statement_rows":[
        {"type":"income","date":"2025-03-03 14:30","ref":"INV-7","title":"سداد","currency":"USD","inflow":5,"balance":5},
        {"type":"expense","date":"2025-03-04","ref":"VCH-3","title":"كهرباء","currency":"SYP","outflow":2,"balance":3}]})");
    // Lets layout run, so widths and scroll bars reflect the sheet's size.
    QApplication::processEvents();
    auto* table = child<Ui::RowTable>(d, "statementLedger");
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(table->horizontalScrollBar()->isVisible());
    // Content width equal to the viewport width means the columns fill the sheet exactly.
    EXPECT_EQ(table->contentWidth(), table->viewport()->width()) << "the columns take the sheet's width";
    EXPECT_NEAR(double(table->columnWidth(7)) / table->columnWidth(1), 2.4 / 1.8, 0.02);

    Ui::TableRow* row = table->rowAt(0);
    ASSERT_NE(row, nullptr);
    QLabel* date = nullptr;
    // Finds the visible label in the first row that shows the whole date with its time.
    for (auto* l : row->findChildren<QLabel*>())
        if (l->isVisibleTo(row) && Ui::plain(l->text()) == QStringLiteral("2025-03-03 14:30"))
            date = l;
    ASSERT_NE(date, nullptr);
    // Its lines hold every character: the time goes under the date rather than being cut (a label
    // that does not wrap cuts what its width does not hold).
    EXPECT_TRUE(date->wordWrap());
    // Measures the wrapped text at the label's width. Both the width and the height must fit, so
    // no character is cut.
    const QRect needed = date->fontMetrics().boundingRect(QRect(0, 0, date->width(), 1000),
                                                          Qt::TextWordWrap | Qt::AlignCenter, date->text());
    EXPECT_LE(needed.width(), date->width());
    EXPECT_LE(needed.height(), date->height());
}

} // namespace
