/*
 * Exercises InvoicePrintReceiptDialog, opened from a JSON invoice record. It covers proposed file
 * names per layout, saving through the save-dialog hook with the message bars that follow, the
 * preview's formatting, width and scroll place, busy buttons, print failure, the printer options
 * dialog it opens and the hook that opens it. The fixture resets AppState before and after each
 * test, shows a parent window as AppState::navigatorKey and installs DesktopFakes. As a result no
 * browser is found, saves write HTML beside the chosen name, pages go to the recording file opener
 * and any printer options dialog keeps detecting. Tests set the save dialog's answer before
 * clicking, then wait for the button or bar.
 */
#include "MessageBars.h"
#include "PrintingTestSupport.h"
#include "core/AppHooks.h"
#include "core/AppState.h"
#include "ui/MessageBar.h"
#include "ui/ModalLayer.h"
#include "finance/FinanceModule.h"
#include "finance/InvoicePrintReceiptDialog.h"
#include "platform/Browser.h"
#include "platform/LinuxBrowser.h"
#include "platform/PrinterList.h"
#include "printing/NativePrintAndSaveService.h"
#include "printing/PrinterOptionsDialog.h"
#include "ui/Bidi.h"
#include "ui/ProgressRing.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ReceiptDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        AppState::resetForTests();
        MessageBar::resetForTests();
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        window->show();
        AppState::navigatorKey = window.get();
        // The options dialog opened from the receipt stays detecting.
        desktop = std::make_unique<DesktopFakes>(dir.path());
        saveDialog = desktop->saveDialog;
        files = desktop->files;
    }
    void TearDown() override {
        MessageBar::resetForTests();
        AppState::navigatorKey = nullptr;
        window.reset();
        // Destroying the window before DesktopFakes keeps the platform hooks in place while the
        // dialogs under it go.
        desktop.reset();
        AppState::resetForTests();
    }

    // Opens the dialog with the window as parent; the record is parsed from JSON text, so each
    // test lists only the fields it needs.
    InvoicePrintReceiptDialog* openDialog(const char* invoice) {
        auto* d = InvoicePrintReceiptDialog::open(window.get(), Json::parse(invoice));
        return d;
    }

    // A missing child is a non-fatal failure that names the object, and nullptr is returned.
    template <class T> static T* child(QWidget* w, const char* name) {
        T* found = w->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QTemporaryDir dir;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<DesktopFakes> desktop;
    FakeSaveFileDialog* saveDialog = nullptr;
    FakeFileOpener* files = nullptr;
};

TEST_F(ReceiptDialogTest, ProposedFileNamesFollowTheLayout) {
    // A cancel, so no file is written and no bar is shown.
    saveDialog->answer = std::nullopt;
    auto* d = openDialog(R"({"invoice_number":"#INV-7","amount":10})");
    auto* save = child<QPushButton>(d, "receiptSave");
    save->click();
    WAIT_EQ(saveDialog->proposedNames.size(), 1);
    // The proposed name is built from invoice_number without its leading #, plus a suffix for the
    // thermal layout.
    EXPECT_EQ(saveDialog->proposedNames[0], QStringLiteral("فاتورة_INV-7_حراري.pdf"));
    EXPECT_EQ(saveDialog->filters[0], NativePrintAndSaveService::defaultSaveFilter());
    // Cancelling shows nothing and gives the button back.
    WAIT_TRUE(save->isEnabled(), 5000);
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());

    // Switching to A4 changes printMode, the print label and, below, the suffix of the proposed
    // name.
    child<QPushButton>(d, "receiptChipA4")->click();
    EXPECT_EQ(d->printMode(), QStringLiteral("a4"));
    EXPECT_EQ(child<QPushButton>(d, "receiptPrint")->text(),
              QStringLiteral("🖨️ طباعة A4 (نافذة الطابعات)"));
    save->click();
    WAIT_EQ(saveDialog->proposedNames.size(), 2);
    EXPECT_EQ(saveDialog->proposedNames[1], QStringLiteral("فاتورة_INV-7_A4.pdf"));

    // With no invoice_number, the id gives the number in the title and file name.
    auto* byId = openDialog(R"({"id":12})");
    // Values that read left to right are isolated in the right-to-left texts; what is read stays.
    EXPECT_EQ(Ui::plain(child<QLabel>(byId, "receiptTitle")->text()),
              QStringLiteral("🖨️ فاتورة وإيصال سداد رقم #12"));
    child<QPushButton>(byId, "receiptSave")->click();
    WAIT_EQ(saveDialog->proposedNames.size(), 3);
    EXPECT_EQ(saveDialog->proposedNames[2], QStringLiteral("فاتورة_12_حراري.pdf"));
}

TEST_F(ReceiptDialogTest, SavedFileIsNamedAndOpenedByTheReturnedPath) {
    // No browser: the HTML beside the chosen name is what the bar names and opens.
    const QString chosen = dir.filePath(QStringLiteral("receipt.pdf"));
    saveDialog->answer = chosen;
    auto* d = openDialog(R"({"invoice_number":"INV-8","amount":1500000,"currency":"SYP"})");
    auto* save = child<QPushButton>(d, "receiptSave");
    save->click();
    // The save dialog answers from the event loop, so right after the click the button is still
    // disabled.
    EXPECT_FALSE(save->isEnabled());
    // With no browser found, the HTML is written beside the chosen path with .html appended to the
    // full name, giving receipt.pdf.html here.
    const QString saved = chosen + QStringLiteral(".html");
    WAIT_EQ(MessageBar::visibleText(), savedFileText(QStringLiteral("✓ تم حفظ الفاتورة بنجاح في:"), saved));
    EXPECT_EQ(lastShownBar().tone, Ui::Tone::Success) << "a green bar";
    EXPECT_TRUE(save->isEnabled());
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    // The saved HTML writes the amount with two decimals and the currency code, without the
    // thousands grouping the preview uses.
    EXPECT_TRUE(html.contains(QStringLiteral("1500000.00 SYP")));
    EXPECT_TRUE(html.contains(QStringLiteral("فاتورة إيصال INV-8")));
    // The bar stays until its action is used.
    QTest::qWait(50);
    EXPECT_EQ(MessageBar::visibleText(), savedFileText(QStringLiteral("✓ تم حفظ الفاتورة بنجاح في:"), saved));
    MessageBar::triggerVisibleAction();
    EXPECT_EQ(files->opened, QStringList{saved});
}

// Saving redraws the dialog for its busy button and its bar: the preview stays the one the user
// scrolled, at the place they scrolled it to, save after save.
TEST_F(ReceiptDialogTest, ThePreviewKeepsItsScrollPlaceWhileSaving) {
    saveDialog->answer = dir.filePath(QStringLiteral("receipt.pdf"));
    auto* d = openDialog(R"({"invoice_number":"INV-8","amount":100,"service_amount":20,"tax":5})");
    WAIT_TRUE(d->isVisible(), 5000);
    auto* area = child<QScrollArea>(d, "receiptPreviewArea");
    auto* save = child<Ui::BusyButton>(d, "receiptSave");
    QScrollBar* bar = area->verticalScrollBar();
    // The loop needs room to scroll: a maximum above 40 gives distinct middle and end places.
    WAIT_TRUE(bar->maximum() > 40, 5000); // the thermal receipt is longer than its area
    // Two places, middle and end, are each saved from in turn, and the previous save's bar is
    // dismissed first.
    for (const int place : {bar->maximum() / 2, bar->maximum()}) {
        SCOPED_TRACE(place);
        MessageBar::dismissVisible();
        bar->setValue(place);
        QWidget* preview = area->widget();
        save->click();
        EXPECT_TRUE(save->isBusy());
        // Comparing the widget pointer shows whether the preview was rebuilt, which would lose the
        // scroll value.
        EXPECT_EQ(area->widget(), preview) << "not rebuilt for the busy state";
        EXPECT_EQ(bar->value(), place);
        WAIT_TRUE(!save->isBusy(), 5000);
        WAIT_TRUE(MessageBar::visibleText().contains(QStringLiteral("receipt.pdf")), 5000);
        EXPECT_EQ(area->widget(), preview);
        EXPECT_EQ(bar->value(), place);
    }
}

TEST_F(ReceiptDialogTest, FailedSaveShowsTheFolderMessage) {
    // plain is created as a file, so the folder plain/x cannot be made and the write fails.
    QFile blocker(dir.filePath(QStringLiteral("plain")));
    blocker.open(QIODevice::WriteOnly);
    blocker.close();
    saveDialog->answer = dir.filePath(QStringLiteral("plain/x/receipt.pdf"));
    auto* d = openDialog(R"({"id":1})");
    child<QPushButton>(d, "receiptSave")->click();
    WAIT_EQ(MessageBar::visibleText(), QStringLiteral("تعذر حفظ الفاتورة، يرجى التحقق من أذونات المجلد."));
    EXPECT_EQ(lastShownBar().tone, Ui::Tone::Danger) << "a red bar";
    // The button is usable again after the failure.
    EXPECT_TRUE(child<QPushButton>(d, "receiptSave")->isEnabled());
}

// Saves one after another: each result shows its own bar, a failure is never covered by the bar of an
// earlier success, and that earlier bar comes back with its action once the later ones have gone.
// Each save's result ends the one before it for good: after a failure no older file is named.
TEST_F(ReceiptDialogTest, EachSaveShowsItsOwnResultAndEndsTheOlderOne) {
    QFile blocker(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto* d = openDialog(R"({"invoice_number":"INV-3"})");
    auto* save = child<QPushButton>(d, "receiptSave");
    auto saveTo = [&](const QString& name) {
        // Each save waits for the button to be enabled again, since a disabled Qt button ignores
        // clicks.
        WAIT_TRUE(save->isEnabled(), 5000);
        saveDialog->answer = dir.filePath(name);
        save->click();
    };
    // No browser: each save writes the HTML beside the chosen name.
    const QString heading = QStringLiteral("✓ تم حفظ الفاتورة بنجاح في:");
    // With no browser, the HTML lands at the chosen name plus .html, which the success text names.
    const QString first = savedFileText(heading, dir.filePath(QStringLiteral("first.pdf.html")));
    const QString failed = QStringLiteral("تعذر حفظ الفاتورة، يرجى التحقق من أذونات المجلد.");
    const QString third = savedFileText(heading, dir.filePath(QStringLiteral("third.pdf.html")));

    saveTo(QStringLiteral("first.pdf"));
    WAIT_EQ(MessageBar::visibleText(), first);
    saveTo(QStringLiteral("plain/x/second.pdf"));
    WAIT_EQ(MessageBar::visibleText(), failed);
    ASSERT_NE(MessageBar::visibleBar(), nullptr);
    // The failure bar is shown in the receipt dialog's window.
    EXPECT_EQ(MessageBar::visibleBar()->window(), d);
    // Dismissing the failure brings no older bar back.
    MessageBar::dismissVisible();
    QTest::qWait(50);
    EXPECT_EQ(MessageBar::visibleText(), QString());

    // The same failing path again gives a second, identical failure bar.
    saveTo(QStringLiteral("plain/x/second.pdf"));
    WAIT_EQ(MessageBar::visibleText(), failed);
    saveTo(QStringLiteral("third.pdf"));
    WAIT_EQ(MessageBar::visibleText(), third); // the newer result replaces the failure at once
    // shownBars lists every bar shown, in order, so the repeated failure appears twice.
    EXPECT_EQ(shownBars(), (QList<ShownBar>{{first, Ui::Tone::Success},
                                            {failed, Ui::Tone::Danger},
                                            {failed, Ui::Tone::Danger},
                                            {third, Ui::Tone::Success}}));
    // Its action opens the third file; then nothing is left.
    auto* open = MessageBar::visibleBar()->findChild<QPushButton*>(QStringLiteral("messageBarAction"));
    ASSERT_NE(open, nullptr);
    // A real mouse click on the bar's action button, not a direct call.
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(files->opened, QStringList{dir.filePath(QStringLiteral("third.pdf.html"))});
    QTest::qWait(50);
    // Using the action leaves no bar visible.
    EXPECT_EQ(MessageBar::visibleText(), QString());
}

TEST_F(ReceiptDialogTest, PreviewsGroupThousandsAndHideZeroServices) {
    // Zero service, zero tax and no currency: the preview falls back to USD.
    auto* d = openDialog(R"({"invoice_number":"INV-9","amount":1500000,"service_amount":0,"tax":0})");
    // 1500000 is grouped by thousands and shown with two decimals.
    EXPECT_EQ(Ui::plain(child<QLabel>(d, "previewBase")->text()), QStringLiteral("1,500,000.00 USD"));
    EXPECT_EQ(Ui::plain(child<QLabel>(d, "previewTotal")->text()), QStringLiteral("1,500,000.00 USD"));
    // The thermal preview drops a service line whose amount is zero.
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("previewService")), nullptr);
    EXPECT_NE(d->findChild<QWidget*>(QStringLiteral("receiptBarcode")), nullptr);
    child<QPushButton>(d, "receiptChipA4")->click();
    // The A4 preview is built on a later pass, so the test waits for it to appear.
    WAIT_TRUE(d->findChild<QWidget*>(QStringLiteral("a4Preview")) != nullptr, 5000);
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("previewService")), nullptr);
    // The A4 layout shows services and tax on one line even when both are zero.
    EXPECT_EQ(Ui::plain(child<QLabel>(d, "previewServicesAndTax")->text()), QStringLiteral("0.00 USD"));
    // Record texts stay plain text in the preview.
    auto* markup = openDialog(R"({"guest_name":"<b>x</b>"})");
    // Markup in guest_name is shown as text, not rendered.
    EXPECT_EQ(child<QLabel>(markup, "previewGuest")->textFormat(), Qt::PlainText);
}

// The preview must fit its fixed-width area: a right-to-left scroll area clips what overflows on
// the left, with no scroll bar to reach it.
TEST_F(ReceiptDialogTest, PreviewsFitTheirAreaInBothLayouts) {
    // A long number, large amounts and long Arabic texts stress the widths of both layouts.
    auto* d = openDialog(R"({"invoice_number":"INV-2024-000123","amount":1500000,"service_amount":250,
        "service_description":"غسيل ملابس وخدمة الغرف","tax":15,"guest_name":"عبد الرحمن محمد الحسيني",
        "room":{"room_number":"1204","room_type":"جناح ملكي بإطلالة بحرية"}})");
    WAIT_TRUE(d->isVisible(), 5000);
    auto* area = child<QScrollArea>(d, "receiptPreviewArea");
    for (const char* chip : {"receiptChipThermal", "receiptChipA4"}) {
        child<QPushButton>(d, chip)->click();
        QApplication::processEvents();
        // Shrinking the dialog to its minimum size gives the narrowest area the preview must fit.
        d->resize(d->minimumSizeHint());
        QApplication::processEvents();
        QWidget* content = area->widget();
        ASSERT_NE(content, nullptr);
        // The viewport width is the room left inside the scroll area.
        const int room = area->viewport()->width();
        EXPECT_LE(content->minimumSizeHint().width(), room) << chip;
        EXPECT_LE(content->width(), room) << chip;
        // A negative x would put part of the content past the left edge, out of reach.
        EXPECT_GE(content->x(), 0) << chip;
        for (const QLabel* line : content->findChildren<QLabel*>()) {
            // Wrapping labels can narrow themselves, so only single-line labels must get their
            // full hinted width.
            if (line->wordWrap())
                continue;
            EXPECT_LE(line->sizeHint().width(), line->width()) << chip << " " << line->text().toStdString();
        }
    }
}

TEST_F(ReceiptDialogTest, SelectedChipChangesNothing) {
    auto* d = openDialog(R"({"id":3})");
    auto* area = child<QScrollArea>(d, "receiptPreviewArea");
    auto* thermal = child<QPushButton>(d, "receiptChipThermal");
    QWidget* preview = area->widget();
    // Clicks the chip that is already selected.
    thermal->click();
    EXPECT_TRUE(thermal->isChecked());
    EXPECT_FALSE(child<QPushButton>(d, "receiptChipA4")->isChecked());
    EXPECT_EQ(area->widget(), preview); // not rebuilt
    EXPECT_EQ(d->printMode(), QStringLiteral("thermal"));
}

TEST_F(ReceiptDialogTest, SavingShowsTheRingInPlaceOfTheIconAndEnterPrintsNothing) {
    // A save dialog that never answers keeps the save under way for the rest of the test; it
    // replaces the one DesktopFakes installed.
    platform::setSaveFileDialogForTests(std::make_unique<PendingSaveFileDialog>());
    auto* d = openDialog(R"({"invoice_number":"INV-3"})");
    WAIT_TRUE(d->isVisible(), 5000);
    auto* save = child<Ui::BusyButton>(d, "receiptSave");
    EXPECT_EQ(save->text(), QStringLiteral("💾 حفظ PDF (اختيار المكان)"));
    save->click();
    EXPECT_TRUE(save->isBusy());
    EXPECT_FALSE(save->isEnabled());
    // While busy, the text drops its leading emoji and an icon takes its place; the accessible
    // name matches that text.
    EXPECT_EQ(save->text(), QStringLiteral("حفظ PDF (اختيار المكان)"));
    EXPECT_FALSE(save->icon().isNull());
    EXPECT_EQ(save->accessibleName(), QStringLiteral("حفظ PDF (اختيار المكان)"));
    // Printing and the layout chips stay usable meanwhile.
    EXPECT_TRUE(child<QPushButton>(d, "receiptPrint")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(d, "receiptChipA4")->isEnabled());

    // No button of the dialog is pressed by Enter: nothing is printed.
    for (auto* b : d->findChildren<QPushButton*>())
        EXPECT_FALSE(b->isDefault() || b->autoDefault()) << b->objectName().toStdString();
    // Return goes to the dialog itself, where a default button would take it and print.
    QTest::keyClick(d, Qt::Key_Return);
    QApplication::processEvents();
    // Printing would hand a page to the file opener, so an empty list means nothing was printed.
    EXPECT_TRUE(files->opened.isEmpty());
    EXPECT_TRUE(d->isVisible());
}

TEST_F(ReceiptDialogTest, PrintFailureOpensTheErrorDialog) {
    // The opener reports failure, so the page cannot be shown.
    files->result = false; // nothing can show the page
    auto* d = openDialog(R"({"id":1})");
    child<QPushButton>(d, "receiptPrint")->click();
    QWidget* error = nullptr;
    // The error dialog is searched for under the parent window, not the receipt dialog.
    WAIT_TRUE((error = window->findChild<QWidget*>(QStringLiteral("globalErrorDialog"))) != nullptr, 5000);
    const QString message = error->findChild<QLabel*>(QStringLiteral("globalErrorMessage"))->text();
    // Only the start and end of the message are fixed; the reason between them is not checked.
    EXPECT_TRUE(message.startsWith(QStringLiteral("تعذر تشغيل نافذة الطباعة: ")));
    EXPECT_TRUE(message.endsWith(QStringLiteral("\nيمكنك حفظ الفاتورة كملف PDF كخيار بديل ومضمون.")));
    EXPECT_EQ(error->windowTitle(), QStringLiteral("تنبيه أثناء طباعة الفاتورة"));
}

TEST_F(ReceiptDialogTest, PrinterOptionsGetTheCurrentDocument) {
    auto* d = openDialog(R"({"invoice_number":"INV-5"})");
    // A4 is chosen first, so the options dialog must receive the current layout.
    child<QPushButton>(d, "receiptChipA4")->click();
    child<QPushButton>(d, "receiptPrinterOptions")->click();
    PrinterOptionsDialog* options = nullptr;
    WAIT_TRUE((options = d->findChild<PrinterOptionsDialog*>()) != nullptr, 5000);
    EXPECT_EQ(Ui::plain(options->dialogTitle()), QStringLiteral("إعدادات وخيارات الطباعة للفاتورة INV-5"));
    EXPECT_EQ(options->documentKind(), QStringLiteral("invoice"));
    EXPECT_EQ(options->paperFormat(), QStringLiteral("a4"));
    // Unlike the receipt's own save, this name carries no layout suffix.
    EXPECT_EQ(options->defaultFileName(), QStringLiteral("فاتورة_INV-5.pdf"));
    // The HTML handed on is the invoice document for INV-5, recognised by its title element.
    EXPECT_TRUE(options->htmlContent().contains(QStringLiteral("<title>فاتورة رسمية INV-5</title>")));
}

TEST_F(ReceiptDialogTest, ReceptionOpensTheDialogThroughTheHook) {
    // Registering the finance screens sets the openInvoiceReceipt hook checked below.
    FinanceModule::registerScreens();
    ASSERT_TRUE(AppHooks::openInvoiceReceipt);
    AppHooks::openInvoiceReceipt(window.get(), Json::parse(R"({"invoice_number":"R-1"})"));
    InvoicePrintReceiptDialog* d = nullptr;
    WAIT_TRUE((d = window->findChild<InvoicePrintReceiptDialog*>()) != nullptr, 5000);
    EXPECT_EQ(ModalLayer::activeDialog(), d); // modal: the windows beneath take no input
    // The dialog opens right to left and in the thermal layout.
    EXPECT_EQ(d->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(d->printMode(), QStringLiteral("thermal"));
}

} // namespace
