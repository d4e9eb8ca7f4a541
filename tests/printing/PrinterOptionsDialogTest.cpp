/*
 * Drives PrinterOptionsDialog through its printer detection, paper tiles, button layout and save
 * path, with every platform hook replaced by test doubles. The fixture shows a parent window
 * registered as AppState::navigatorKey and builds DesktopFakes for the save dialog, file opener
 * and missing browser. It then swaps in ManualPrinterList, so each detection callback waits in a
 * vector until a test calls it. Tests open a dialog, press its widgets by object name and answer
 * pending detections or save requests. They then check widget state, the files handed to the
 * opener and the message bar.
 */
#include "printing/PrinterOptionsDialog.h"
#include "MessageBars.h"
#include "PrintingTestSupport.h"
#include "ScreenActions.h"
#include "core/AppState.h"
#include "ui/MessageBar.h"
#include "platform/Browser.h"
#include "platform/LinuxBrowser.h"
#include "platform/PrinterList.h"
#include "printing/NativePrintAndSaveService.h"
#include "ui/ProgressRing.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Keeps every detection pending until the test answers it.
class ManualPrinterList : public platform::PrinterList {
public:
    // One entry per fetch call, in call order: index 0 is the detection started when the dialog
    // opens, and later indices come from refresh clicks.
    std::vector<Done> pending;
    // The int argument is ignored. The callback is stored and not run, so the dialog keeps
    // detecting until a test invokes it with a list or std::nullopt.
    void fetch(int, Done done) override { pending.push_back(std::move(done)); }
};

class PrinterOptionsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        MessageBar::resetForTests();
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        window->show();
        AppState::navigatorKey = window.get();
        desktop = std::make_unique<DesktopFakes>(dir.path());
        saveDialog = desktop->saveDialog;
        files = desktop->files;
        // Installed after DesktopFakes, whose constructor sets a SilentPrinterList. In the other
        // order the silent list would stay in place and pending would stay empty. The raw pointer
        // stays valid while the platform owns the list, which lasts until DesktopFakes' destructor
        // clears it.
        auto list = std::make_unique<ManualPrinterList>();
        printers = list.get();
        platform::setPrinterListForTests(std::move(list));
    }
    void TearDown() override {
        MessageBar::resetForTests();
        AppState::navigatorKey = nullptr;
        // The window goes first, so dialogs parented to it are destroyed while the save dialog,
        // opener and printer list they may call are still installed.
        window.reset();
        desktop.reset();
    }

    // The dialog is heap-allocated with the window as parent and deletes itself on close. The
    // returned QPointer therefore turns null once it is gone, and tests wait on that to see it
    // close. The HTML passed here is what the print test later finds in the opened page.
    QPointer<PrinterOptionsDialog> openDialog(const QString& kind, const QString& paper = QStringLiteral("thermal")) {
        auto* d = new PrinterOptionsDialog(QStringLiteral("خيارات"), kind, paper, QStringLiteral("<p>THE DOCUMENT</p>"),
                                           QStringLiteral("فاتورة_1.pdf"), window.get());
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->open();
        return d;
    }

    QTemporaryDir dir;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<DesktopFakes> desktop;
    ManualPrinterList* printers = nullptr;
    FakeSaveFileDialog* saveDialog = nullptr;
    FakeFileOpener* files = nullptr;
};

TEST_F(PrinterOptionsDialogTest, NewestDetectionWins) {
    auto d = openDialog(QStringLiteral("invoice"));
    // Opening the dialog starts exactly one detection.
    ASSERT_EQ(printers->pending.size(), 1u);
    auto* combo = d->findChild<QComboBox*>(QStringLiteral("printerCombo"));
    // The list stays hidden until a detection answers.
    EXPECT_FALSE(combo->isVisible());
    d->findChild<QPushButton*>(QStringLiteral("printerRefresh"))->click();
    ASSERT_EQ(printers->pending.size(), 2u);
    // The refresh's detection answers first, with two names.
    printers->pending[1](QStringList{QStringLiteral("New A"), QStringLiteral("New B")});
    printers->pending[0](QStringList{QStringLiteral("Old")}); // late answer of the first detection
    EXPECT_TRUE(combo->isVisible());
    // Only the newest detection's two names are listed; the later one-name answer to the first
    // detection was dropped.
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), QStringLiteral("New A"));

    // A failed detection shows the fall-back names with the first selected.
    d->findChild<QPushButton*>(QStringLiteral("printerRefresh"))->click();
    // std::nullopt reports a failed detection.
    printers->pending.back()(std::nullopt);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("طابعة النظام الافتراضية (Default Printer)"));
    EXPECT_EQ(combo->currentIndex(), 0);
}

TEST_F(PrinterOptionsDialogTest, TilesOnlyForInvoicesAndTheyChangeNothingPrinted) {
    auto statement = openDialog(QStringLiteral("statement"), QStringLiteral("a4"));
    // The statement kind builds no paper tiles at all.
    EXPECT_EQ(statement->findChild<QRadioButton*>(QStringLiteral("paperThermal")), nullptr);
    statement->close();

    auto d = openDialog(QStringLiteral("invoice"));
    auto* thermal = d->findChild<QRadioButton*>(QStringLiteral("paperThermal"));
    auto* a4 = d->findChild<QRadioButton*>(QStringLiteral("paperA4"));
    // The thermal tile starts checked because openDialog passes thermal as the paper.
    EXPECT_TRUE(thermal->isChecked());
    a4->click();
    EXPECT_TRUE(a4->isChecked());
    EXPECT_FALSE(thermal->isChecked());
    // Print after picking A4: the page handed on must still be the constructor's HTML.
    d->findChild<QPushButton*>(QStringLiteral("printerOptionsPrint"))->click();
    WAIT_TRUE(d.isNull(), 5000);        // closes before printing
    // The browser path set by DesktopFakes does not exist, so the page goes to the file opener and
    // is recorded once.
    ASSERT_EQ(files->opened.size(), 1); // no browser: the default program
    QFile page(files->opened[0]);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(page.readAll().contains("<p>THE DOCUMENT</p>"));
}

// A screen reader's "Toggle" flips a tile without a click: the tile it names is the one chosen, and a
// chosen tile stays chosen.
TEST_F(PrinterOptionsDialogTest, ATileToggledThroughAnAssistiveToolIsTheOneChosen) {
    auto d = openDialog(QStringLiteral("invoice"));
    auto* thermal = d->findChild<QRadioButton*>(QStringLiteral("paperThermal"));
    auto* a4 = d->findChild<QRadioButton*>(QStringLiteral("paperA4"));
    // Checks that each tile's "selected" property agrees with isChecked, then returns the names of
    // the checked tiles joined by commas. A single name means exactly one tile is on.
    auto chosen = [&] {
        QStringList on;
        for (QRadioButton* tile : {thermal, a4}) {
            EXPECT_EQ(tile->isChecked(), tile->property("selected").toBool()) << tile->objectName().toStdString();
            if (tile->isChecked())
                on << tile->objectName();
        }
        return on.join(QLatin1Char(','));
    };
    EXPECT_EQ(chosen(), QStringLiteral("paperThermal"));
    toggleAsAssistiveTool(d, QStringLiteral("paperA4"));
    EXPECT_EQ(chosen(), QStringLiteral("paperA4"));
    // Toggling the tile that is already chosen leaves it chosen rather than clearing it.
    toggleAsAssistiveTool(d, QStringLiteral("paperA4"));
    EXPECT_EQ(chosen(), QStringLiteral("paperA4"));
    toggleAsAssistiveTool(d, QStringLiteral("paperThermal"));
    EXPECT_EQ(chosen(), QStringLiteral("paperThermal"));
    a4->click(); // a click does the same
    EXPECT_EQ(chosen(), QStringLiteral("paperA4"));
    // Clicking the chosen tile again also leaves it chosen.
    a4->click();
    EXPECT_EQ(chosen(), QStringLiteral("paperA4"));
}

// At the dialog's 500 pixels every action shows its whole label, in the order cancel, save, print.
TEST_F(PrinterOptionsDialogTest, ActionsKeepTheirLabelsAtTheDialogsWidth) {
    auto d = openDialog(QStringLiteral("invoice"));
    // Widths are only settled after the dialog is shown and pending layout events have run.
    WAIT_TRUE(d->isVisible(), 5000);
    QApplication::processEvents();
    EXPECT_EQ(d->width(), 500);
    auto* cancel = d->findChild<QPushButton*>(QStringLiteral("printerOptionsCancel"));
    auto* save = d->findChild<QPushButton*>(QStringLiteral("printerOptionsSave"));
    auto* print = d->findChild<QPushButton*>(QStringLiteral("printerOptionsPrint"));
    for (QPushButton* b : {cancel, save, print}) {
        // A button narrower than its size hint would cut its label.
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->objectName().toStdString();
        EXPECT_GE(b->x(), 0);
        EXPECT_LE(b->x() + b->width(), d->width());
        // No action is default or auto-default, so Enter triggers none of them.
        EXPECT_FALSE(b->isDefault() || b->autoDefault()) << b->objectName().toStdString();
    }
    EXPECT_GT(cancel->x(), save->x()); // right to left
    // Print sits on a row below save.
    EXPECT_GT(print->y(), save->y());
    EXPECT_EQ(print->accessibleName(), QStringLiteral("طباعة الآن (نافذة الطابعات)"));
    // Detecting shows the ring; the answer shows the list.
    auto* ring = d->findChild<Ui::ProgressRing*>(QStringLiteral("printerDetecting"));
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisible());
    // The newest detection is answered; with one pending, that is the one started on opening.
    printers->pending.back()(QStringList{QStringLiteral("Roll")});
    EXPECT_FALSE(ring->isVisible());
    EXPECT_TRUE(d->findChild<QComboBox*>(QStringLiteral("printerCombo"))->isVisible());
}

TEST_F(PrinterOptionsDialogTest, SavingShowsTheRingInPlaceOfTheIcon) {
    // An empty answer makes the save dialog report a cancel on the next event loop pass.
    saveDialog->answer = std::nullopt;
    auto d = openDialog(QStringLiteral("statement"), QStringLiteral("a4"));
    auto* save = d->findChild<Ui::BusyButton*>(QStringLiteral("printerOptionsSave"));
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->text(), QStringLiteral("💾 اختيار مكان الحفظ وحفظ PDF"));
    save->click();
    // FakeSaveFileDialog answers from a zero-delay timer, so right after the click the button is
    // still busy. It is disabled, its text lacks the leading emoji and an icon is set in its
    // place.
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(save->text(), QStringLiteral("اختيار مكان الحفظ وحفظ PDF"));
    EXPECT_FALSE(save->icon().isNull());
    // Cancelling the save dialog gives the button back with its icon.
    WAIT_TRUE(save->isEnabled(), 5000);
    EXPECT_EQ(save->text(), QStringLiteral("💾 اختيار مكان الحفظ وحفظ PDF"));
    EXPECT_TRUE(save->icon().isNull());
}

TEST_F(PrinterOptionsDialogTest, FailedSaveStaysOpenAndSuccessCloses) {
    // A regular file named plain makes plain/x/doc.pdf impossible to create, because its parent
    // folder would have to sit inside a file. This forces the write to fail.
    QFile blocker(dir.filePath(QStringLiteral("plain")));
    blocker.open(QIODevice::WriteOnly);
    blocker.close();
    auto d = openDialog(QStringLiteral("invoice"));
    auto* save = d->findChild<QPushButton*>(QStringLiteral("printerOptionsSave"));
    saveDialog->answer = dir.filePath(QStringLiteral("plain/x/doc.pdf"));
    save->click();
    WAIT_EQ(MessageBar::visibleText(), QStringLiteral("تعذر حفظ الملف، يرجى التحقق من أذونات المجلد."));
    EXPECT_EQ(lastShownBar().tone, Ui::Tone::Danger) << "a red bar";
    // A failed save keeps the dialog open and the button usable for another try.
    ASSERT_FALSE(d.isNull());
    EXPECT_TRUE(save->isEnabled());
    // The save dialog was offered the name given to the dialog and the PDF-and-HTML filter string.
    EXPECT_EQ(saveDialog->proposedNames.value(0), QStringLiteral("فاتورة_1.pdf"));
    EXPECT_EQ(saveDialog->filters.value(0), QStringLiteral("ملف PDF (*.pdf)|*.pdf|ملف HTML (*.html)|*.html"));
    MessageBar::dismissVisible();

    // Choosing an .html name writes the document under exactly that name.
    saveDialog->answer = dir.filePath(QStringLiteral("doc.html"));
    save->click();
    WAIT_TRUE(d.isNull(), 5000);
    WAIT_EQ(MessageBar::visibleText(),
            savedFileText(QStringLiteral("✓ تم حفظ المستند بنجاح في:"), dir.filePath(QStringLiteral("doc.html"))));
    EXPECT_EQ(lastShownBar().tone, Ui::Tone::Success) << "a green bar";
    // The success bar's action hands the saved path to the file opener.
    MessageBar::triggerVisibleAction();
    EXPECT_EQ(files->opened, QStringList{dir.filePath(QStringLiteral("doc.html"))});
}

} // namespace
