// The finance screens against the running stand-in: an accountant issues, pays, prints, saves and
// deletes an invoice, and books, views and deletes a voucher in the cash book.
#include "FinanceTestSupport.h"
#include "StandinProcess.h"
#include "StandinSignIn.h"

#include "core/TextForm.h"
#include "finance/CashBookTab.h"
#include "finance/InvoicePrintReceiptDialog.h"
#include "finance/InvoicesTab.h"
#include "ui/Dialog.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>

namespace {

class FinanceStandin : public FinanceTest {
protected:
    void SetUp() override {
        FinanceTest::SetUp();
        ASSERT_TRUE(m_standin.start({"--quiet"})) << m_standin.standardError().toStdString();
        AppState::apiUrl = m_standin.apiUrl();
        // Turns a fatal failure inside signInAs into one that also stops SetUp here.
        ASSERT_NO_FATAL_FAILURE(signInAs("accountant@yasmin-hotel.test"));
    }

    static QString label(QWidget* tab, const char* name) {
        auto* l = tab->findChild<QLabel*>(QString::fromLatin1(name));
        return l ? Ui::plain(l->text()) : QStringLiteral("<none>");
    }

    // The receipt that opens after an issue or a payment; closed again once read.
    static Json takeReceipt(QWidget* tab) {
        InvoicePrintReceiptDialog* receipt = nullptr;
        // Polls until the receipt dialog exists. The assignment inside the lambda keeps the found
        // pointer. On timeout a null Json is returned, which the callers' checks then reject.
        if (!waitUntil([&] { return (receipt = tab->findChild<InvoicePrintReceiptDialog*>()) != nullptr; }))
            return Json();
        Json invoice = receipt->invoice();
        // Deleting the receipt keeps findChild from returning this stale dialog when the next
        // receipt is awaited.
        delete receipt;
        return invoice;
    }

    StandinProcess m_standin;
};

TEST_F(FinanceStandin, AnAccountantIssuesPaysPrintsSavesAndDeletesAnInvoice) {
    auto* tab = openScreen<InvoicesTab>(&InvoicesTab::invoicesLoaded);
    auto* table = tab->findChild<Ui::RowTable*>(QStringLiteral("invoicesTable"));
    const int before = table->rowCount();
    ASSERT_GT(before, 0);
    // The unpaid figure must change once the invoice is issued and return to this value after it
    // is paid.
    const QString unpaidBefore = label(tab, "invoicesUnpaidFigure");

    click(tab, QStringLiteral("invoicesCreate"));
    Ui::Dialog* d = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (d = modal<Ui::Dialog>("issueInvoiceDialog")) != nullptr; }));
    EXPECT_GT(d->findChild<QComboBox*>(QStringLiteral("issueRoom"))->count(), 1); // the hotel's rooms
    d->findChild<QLineEdit*>(QStringLiteral("issueAmount"))->setText(QStringLiteral("250"));
    // The thousands separator is part of the input. 250 plus 1,020 gives the 1270.0 total checked
    // below.
    d->findChild<QLineEdit*>(QStringLiteral("issueServices"))->setText(QStringLiteral("1,020"));
    d->findChild<QLineEdit*>(QStringLiteral("issueDescription"))->setText(QStringLiteral("مشروبات"));
    click(d, QStringLiteral("issueCurrency_SYP"));
    click(d, QStringLiteral("issueStatus_unpaid"));
    // The spy is made before submitting so that a reload emitted while takeReceipt waits is still
    // counted. Hence the check accepts either an earlier count or a new signal.
    QSignalSpy loaded(tab, &InvoicesTab::invoicesLoaded);
    click(d, QStringLiteral("issueSubmit"));
    const Json issued = takeReceipt(tab);
    ASSERT_TRUE(issued.is_object());
    EXPECT_EQ(issued["total"], Json(1270.0));
    EXPECT_EQ(issued["status"], Json("unpaid"));
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(5000));
    ASSERT_EQ(table->rowCount(), before + 1);
    const QString id = TextForm::qOf(issued["id"]);
    // The new invoice is the first row, and its first cell is "#" followed by the invoice number.
    EXPECT_EQ(table->cellText(0, 0), QStringLiteral("#") + qs(issued["invoice_number"].get<std::string>()));
    EXPECT_NE(label(tab, "invoicesUnpaidFigure"), unpaidBefore);

    // After clearing, only the reload caused by paying is counted.
    loaded.clear();
    click(tab, QStringLiteral("invoicePay_") + id);
    const Json paid = takeReceipt(tab);
    EXPECT_EQ(paid["status"], Json("paid"));
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(5000));
    EXPECT_EQ(lastShownBar(),
              (ShownBar{QStringLiteral("تم سداد الفاتورة وإيداع القيد المحاسبي بنجاح."), Ui::Tone::Success}));
    EXPECT_EQ(label(tab, "invoicesUnpaidFigure"), unpaidBefore);
    // A paid invoice no longer has a pay button bearing its id.
    EXPECT_EQ(tab->findChild<QAbstractButton*>(QStringLiteral("invoicePay_") + id), nullptr);
    // Clears the recorded bars so the wait below sees only the one from the download.
    MessageBar::resetForTests();

    click(tab, QStringLiteral("invoicePrint_") + id);
    // Printing opens exactly one file through the test's file opener, and that page must carry the
    // invoice number.
    ASSERT_EQ(files->opened.size(), 1);
    QFile page(files->opened.first());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(page.readAll()).contains(qs(issued["invoice_number"].get<std::string>())));

    // The save dialog returns this path without asking.
    saveDialog->answer = dir.filePath(QStringLiteral("invoice.html"));
    click(tab, QStringLiteral("invoiceDownload_") + id);
    ASSERT_TRUE(waitUntil([&] { return !MessageBar::shownTexts().isEmpty(); }));
    EXPECT_EQ(lastShownBar(), (ShownBar{savedFileText(QStringLiteral("✓ تم حفظ وتنزيل الفاتورة بنجاح في:"),
                                                      dir.filePath("invoice.html")),
                                        Ui::Tone::Success}));
    MessageBar::resetForTests();

    loaded.clear();
    click(tab, QStringLiteral("invoiceDelete_") + id);
    {
        auto* question = modal<QDialog>("deleteInvoiceDialog");
        ASSERT_NE(question, nullptr);
        // Confirms without typing, so the reason already in the dialog is sent.
        click(question, QStringLiteral("deleteInvoiceConfirm")); // the prefilled reason
    }
    // This is a wait and not a count check, because the spy was cleared and the reload after the
    // delete has yet to come.
    ASSERT_TRUE(loaded.wait(5000));
    EXPECT_TRUE(lastBar().startsWith(QStringLiteral("تم حذف الفاتورة"))) << lastBar().toStdString();
    EXPECT_EQ(lastShownBar().tone, Ui::Tone::Success) << "a green bar";
    // The row disappears after the reload, so the count is polled back to its starting value.
    ASSERT_TRUE(waitUntil([&] { return table->rowCount() == before; }));
}

TEST_F(FinanceStandin, AnAccountantBooksViewsAndDeletesAVoucher) {
    auto* tab = openScreen<CashBookTab>(&CashBookTab::entriesLoaded);
    auto* table = tab->findChild<Ui::RowTable*>(QStringLiteral("accountsTable"));
    const int before = table->rowCount();
    ASSERT_GT(before, 0);
    // The SYP box's payments figure must change after the expense and return to this value once
    // the voucher is deleted.
    const QString paymentsBefore = label(tab, "accountsSypBoxPayments");

    click(tab, QStringLiteral("accountsCreate"));
    auto* d = modal<Ui::Dialog>("voucherDialog");
    ASSERT_NE(d, nullptr);
    click(d, QStringLiteral("voucherType_expense"));
    click(d, QStringLiteral("voucherCurrency_SYP"));
    // Index 1 is the category that column 3 must show afterwards.
    d->findChild<QComboBox*>(QStringLiteral("voucherCategory"))->setCurrentIndex(1);
    d->findChild<QLineEdit*>(QStringLiteral("voucherAmount"))->setText(QStringLiteral("1,250"));
    // The surrounding spaces are trimmed: column 6 shows the text without them.
    d->findChild<QLineEdit*>(QStringLiteral("voucherDescription"))->setText(QStringLiteral(" شراء قرطاسية "));
    QSignalSpy loaded(tab, &CashBookTab::entriesLoaded);
    click(d, QStringLiteral("voucherSubmit"));
    ASSERT_TRUE(loaded.wait(5000));
    ASSERT_EQ(table->rowCount(), before + 1);
    // A successful voucher shows no message bar.
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
    // Today's entry comes first.
    EXPECT_EQ(table->cellText(0, 2), QStringLiteral("صرف (مصروف)"));
    EXPECT_EQ(table->cellText(0, 3), QStringLiteral("مشتريات مواد تنظيف وضيافة"));
    EXPECT_EQ(table->cellText(0, 4), QStringLiteral("1,250.00"));
    EXPECT_EQ(table->cellText(0, 5), QStringLiteral("SYP"));
    EXPECT_EQ(table->cellText(0, 6), QStringLiteral("شراء قرطاسية"));
    EXPECT_NE(label(tab, "accountsSypBoxPayments"), paymentsBefore);
    // Column 0 holds "#" and the id; mid(1) drops the "#" to form the button names.
    const QString id = table->cellText(0, 0).mid(1);

    click(tab, QStringLiteral("accountView_") + id);
    auto* details = modal<Ui::Dialog>("voucherDetailsDialog");
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(Ui::plain(details->findChild<QLabel*>(QStringLiteral("voucherDetailsAmount"))->text()),
              QStringLiteral("1,250.00 SYP"));
    // The details dialog is closed unread beyond its amount.
    details->reject();

    // An entry made from a paid invoice is refused here.
    QString linked;
    for (int i = 0; i < table->rowCount() && linked.isEmpty(); ++i)
        if (Ui::plain(table->cellText(i, 6)).startsWith(QStringLiteral("سداد الفاتورة")))
            linked = table->cellText(i, 0).mid(1);
    ASSERT_FALSE(linked.isEmpty());
    click(tab, QStringLiteral("accountDelete_") + linked);
    ASSERT_NE(modal<QDialog>("linkedEntryNotice"), nullptr);
    // Dismisses the notice. The entry stays and the row count is unchanged.
    click(modal<QDialog>("linkedEntryNotice"), QStringLiteral("linkedEntryOk"));

    loaded.clear();
    click(tab, QStringLiteral("accountDelete_") + id);
    {
        auto* question = modal<QDialog>("deleteEntryDialog");
        ASSERT_NE(question, nullptr);
        // Unlike the invoice, this dialog gets its reason typed before confirming.
        question->findChild<QPlainTextEdit*>(QStringLiteral("deleteEntryReason"))->setPlainText(QStringLiteral("مكرر"));
        click(question, QStringLiteral("deleteEntryConfirm"));
    }
    ASSERT_TRUE(loaded.wait(5000));
    // The success text carries the deleted entry's id.
    EXPECT_EQ(lastShownBar(), (ShownBar{QStringLiteral("تم حذف القيد المالي #%1 وتوثيقه في سجل المحذوفات.").arg(id),
                                        Ui::Tone::Success}));
    ASSERT_TRUE(waitUntil([&] { return table->rowCount() == before; }));
    // With the voucher gone, the payments figure is back to its starting value.
    EXPECT_EQ(label(tab, "accountsSypBoxPayments"), paymentsBefore);
}

} // namespace
