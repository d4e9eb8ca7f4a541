/*
 * Tests the cash book tab against a fake backend that answers GET /staff/accounts with the six
 * entries in kEntries. Each test opens the tab and waits for entriesLoaded. It then drives the tab
 * by object name (chips, search, the voucher and delete dialogs) and checks table cells, the six
 * currency boxes, request bodies and message bars. A reply registered with onJson or once must be
 * in place before the click that sends its request. loads() counts completed loads, and
 * waitForLoads(n) blocks until that count reaches n.
 */
#include "FinanceTestSupport.h"
#include "KeyboardUse.h"
#include "ui/ModalLayer.h"
#include "ui/WriteAction.h"

#include "finance/CashBookTab.h"
#include "ui/Badges.h"
#include "ui/Bidi.h"
#include "ui/Dialog.h"
#include "ui/RowTable.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

namespace {

// Six entries, each with an edge case. Entry 1 has both transaction_date and date, and the table
// shows transaction_date. Entry 2 has a comma amount string and notes but no description. Entry 3
// has no category or description. Entry 4 has no type and no currency. Entry 5 has the unknown
// type refund and the currency EUR. Entry 6 carries an invoice_id, which blocks its deletion. With
// these entries the USD box reads receipts 100+50.5=150.50, payments 12.25 and balance 138.25. The
// SYP box reads receipts 2000, payments 1250.50+40=1290.50 and balance 709.50.
const char* kEntries = R"({"data":{"current_page":1,"data":[
 {"id":1,"type":"income","amount":100,"currency":"USD","category":"إيراد إقامة فندقية","title":"Room 101",
  "description":"Stay of Omar","notes":"secret","transaction_date":"2026-12-15","date":"2026-12-14"},
 {"id":2,"type":"expense","amount":"1,250.50","currency":"SYP","category":"مصروفات نثرية","title":"Cleaning",
  "notes":"note only","date":"2026-12-10"},
 {"id":3,"type":"income","amount":"2000","currency":"SYP","title":"Laundry"},
 {"id":4,"amount":12.25,"description":"no type"},
 {"id":5,"type":"refund","amount":40,"currency":"EUR","category":"Misc"},
 {"id":6,"type":"income","amount":50.5,"currency":"USD","invoice_id":44,"description":"سداد الفاتورة INV-44"}
]}})";

// Object names of the delete-reason dialog, its reason field and its confirm button, in that
// order, read as .dialog, .field and .confirm by the shared delete helpers.
const ReasonDialog kEntryReason = {"deleteEntryDialog", "deleteEntryReason", "deleteEntryConfirm"};

// Fixture that gives FinanceTabTest the endpoint path and the object names it uses to find the
// table and the busy marker.
class CashBook : public FinanceTabTest<CashBookTab> {
protected:
    CashBook() : FinanceTabTest("/staff/accounts", QStringLiteral("accountsTable"), QStringLiteral("accountsBusy")) {}

    // The GET reply is registered before any test opens the tab, so the first load gets kEntries.
    // Tests that need another list replace it with onJson before a refresh.
    void SetUp() override {
        FinanceTest::SetUp();
        backend.onJson("GET", "/staff/accounts", 200, kEntries);
    }

    // Returns only after the entriesLoaded signal, so every test starts from a filled table.
    CashBookTab* openTab() { return open(&CashBookTab::entriesLoaded); }

    // The references the table lists, in order.
    QStringList listed() const {
        // An empty list also means the table is hidden, which is how the tab shows that the
        // filters match nothing; hidden rows are never read.
        QStringList refs;
        if (!table()->isVisible())
            return refs;
        for (int i = 0; i < table()->rowCount(); ++i)
            refs << table()->cellText(i, 0);
        return refs;
    }

    // Same order as BoxCase.boxes: SYP balance, receipts and payments, then the same three for
    // USD.
    QStringList boxes() const {
        return {text("accountsSypBoxBalance"), text("accountsSypBoxReceipts"), text("accountsSypBoxPayments"),
                text("accountsUsdBoxBalance"), text("accountsUsdBoxReceipts"), text("accountsUsdBoxPayments")};
    }

    // EXPECT rather than ASSERT because gtest ASSERT_* only works in functions returning void;
    // callers assert on the result again.
    Ui::Dialog* openVoucherDialog() {
        click(tab, "accountsCreate");
        auto* d = modal<Ui::Dialog>("voucherDialog");
        EXPECT_NE(d, nullptr);
        return d;
    }
};

TEST_F(CashBook, LoadsOnceWithoutAQueryAndShowsEightColumns) {
    openTab();
    ASSERT_EQ(backend.requests().size(), 1u);
    EXPECT_EQ(backend.last().method, "GET");
    EXPECT_EQ(backend.last().target, "/api/staff/accounts");
    expectHeaders(backend.last(), false);
    auto* t = table();
    ASSERT_EQ(t->columnCount(), 8);
    // Eight headers, of which only the first seven hold entry data; the eighth holds the action
    // buttons checked at the end of the test.
    const QStringList headers = {"رقم السند", "التاريخ", "نوع الحركة",     "التصنيف",
                                 "المبلغ",    "العملة",  "البيان / الوصف", "الإجراءات"};
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(t->headerText(c), headers[c]);
    EXPECT_EQ(t->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(tab->findChild<QScrollArea*>(QStringLiteral("accountsScroll"))->verticalScrollBarPolicy(),
              Qt::ScrollBarAlwaysOn);

    struct Row {
        QString ref, date, type, category, amount, currency, statement;
    };
    // Expected cells per entry. A missing category falls back to the title (#3), and a missing
    // type, like refund, reads as a payment (#4, #5). A missing currency reads as USD (#4). The
    // statement falls back from description to notes to title, else to a dash (#5).
    const Row rows[] = {
        {"#1", "2026-12-15", "قبض (إيراد)", "إيراد إقامة فندقية", "100.00", "USD", "Stay of Omar"},
        {"#2", "2026-12-10", "صرف (مصروف)", "مصروفات نثرية", "1,250.50", "SYP", "note only"},
        {"#3", "", "قبض (إيراد)", "Laundry", "2,000.00", "SYP", "Laundry"},
        {"#4", "", "صرف (مصروف)", "—", "12.25", "USD", "no type"},
        {"#5", "", "صرف (مصروف)", "Misc", "40.00", "EUR", "—"},
        {"#6", "", "قبض (إيراد)", "—", "50.50", "USD", "سداد الفاتورة INV-44"},
    };
    ASSERT_EQ(t->rowCount(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const QString got[] = {cell(i, 0), cell(i, 1), cell(i, 2), cell(i, 3), cell(i, 4), cell(i, 5), cell(i, 6)};
        const QString want[] = {rows[i].ref,    rows[i].date,     rows[i].type,     rows[i].category,
                                rows[i].amount, rows[i].currency, rows[i].statement};
        for (int c = 0; c < 7; ++c)
            EXPECT_EQ(got[c], want[c]) << c;
    }
    // Finds the colour of the text shown in a row. Amounts take green for receipts and red for
    // payments; USD cells take the primary tone, and other codes take the success tone.
    auto colourOf = [&](int row, const QString& shown) { return textColour(t->rowAt(row), shown); };
    EXPECT_EQ(colourOf(0, QStringLiteral("100.00")), Ui::strong(Ui::Tone::Success));
    EXPECT_EQ(colourOf(1, QStringLiteral("1,250.50")), Ui::strong(Ui::Tone::Danger));
    EXPECT_EQ(colourOf(3, QStringLiteral("USD")), Ui::strong(Ui::Tone::Primary)); // no currency: dollars
    EXPECT_EQ(colourOf(4, QStringLiteral("EUR")), Ui::strong(Ui::Tone::Success));
    // Entry 4, with no type, gets a danger badge like any payment.
    EXPECT_EQ(static_cast<Ui::StatusBadge*>(tab->findChild<QLabel*>(QStringLiteral("accountType_4")))->tone(),
              Ui::Tone::Danger);
    EXPECT_EQ(tab->findChild<QToolButton*>(QStringLiteral("accountView_1"))->accessibleName(),
              QStringLiteral("معاينة السند"));
    EXPECT_EQ(tab->findChild<QToolButton*>(QStringLiteral("accountDelete_1"))->accessibleName(),
              QStringLiteral("حذف القيد وتوثيقه في سجل المحذوفات"));
}

struct BoxCase {
    const char* name;
    const char* items;
    QStringList boxes; // SYP balance, receipts, payments, then USD
};

TEST_F(CashBook, TheBoxesAddUpEveryLoadedEntry) {
    // Totals are kept per currency: only an exact "USD" or a missing code counts as dollars, so
    // EUR and lowercase "usd" go to pounds. In "halves and blanks", 0.125 shows as +$0.13, " 1.005
    // " shows as -$1.00 and a null amount adds nothing, so the balance is 0.125-1.005 = -0.88.
    // Amounts as strings may carry comma thousands and surrounding spaces.
    const BoxCase cases[] = {
        {"empty",
         "[]",
         {"صافي: 0.00 ل.س", "الوارد: +0.00 ل.س", "المنصرف: -0.00 ل.س", "صافي: $0.00", "الوارد: +$0.00",
          "المنصرف: -$0.00"}},
        {"mixed amounts",
         nullptr,
         {"صافي: 709.50 ل.س", "الوارد: +2,000.00 ل.س", "المنصرف: -1,290.50 ل.س", "صافي: $138.25", "الوارد: +$150.50",
          "المنصرف: -$12.25"}},
        {"a code other than USD counts in pounds",
         R"([{"type":"income","amount":5,"currency":"EUR"},{"type":"expense","amount":2,"currency":"usd"},
             {"type":"income","amount":7,"currency":"USD"}])",
         {"صافي: 3.00 ل.س", "الوارد: +5.00 ل.س", "المنصرف: -2.00 ل.س", "صافي: $7.00", "الوارد: +$7.00",
          "المنصرف: -$0.00"}},
        {"integers and thousands",
         R"([{"type":"income","amount":1234567,"currency":"SYP"},{"type":"income","amount":"2,500,000.75","currency":"SYP"},
             {"type":"income","amount":3}])",
         {"صافي: 3,734,567.75 ل.س", "الوارد: +3,734,567.75 ل.س", "المنصرف: -0.00 ل.س", "صافي: $3.00", "الوارد: +$3.00",
          "المنصرف: -$0.00"}},
        {"halves and blanks",
         R"([{"type":"income","amount":0.125},{"type":"expense","amount":" 1.005 "},{"type":"expense","amount":null}])",
         {"صافي: 0.00 ل.س", "الوارد: +0.00 ل.س", "المنصرف: -0.00 ل.س", "صافي: $-0.88", "الوارد: +$0.13",
          "المنصرف: -$1.00"}},
        {"negative balance",
         R"([{"type":"expense","amount":1234.5,"currency":"USD"}])",
         {"صافي: 0.00 ل.س", "الوارد: +0.00 ل.س", "المنصرف: -0.00 ل.س", "صافي: $-1,234.50", "الوارد: +$0.00",
          "المنصرف: -$1,234.50"}},
    };
    openTab();
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A case with null items reinstates kEntries; the others are wrapped into a page body with
        // the list under data.data.
        if (c.items)
            backend.onJson("GET", "/staff/accounts", 200, QByteArray(R"({"data":{"data":)") + c.items + "}}");
        else
            backend.onJson("GET", "/staff/accounts", 200, kEntries);
        const int before = loads();
        // The refresh makes exactly one more load, and waiting for it keeps one case's reply from
        // being read as the next one's.
        click(tab, "accountsRefresh");
        waitForLoads(before + 1);
        EXPECT_EQ(boxes(), c.boxes);
        // The filters change the table, never the boxes.
        click(tab, "accountsType_expense");
        click(tab, "accountsCurrency_SYP");
        tab->findChild<QLineEdit*>(QStringLiteral("accountsSearch"))->setText(QStringLiteral("zzz"));
        EXPECT_EQ(boxes(), c.boxes);
        EXPECT_TRUE(tab->findChild<QWidget*>(QStringLiteral("accountsEmpty"))->isVisible());
        EXPECT_FALSE(table()->isVisible());
        // Undoes the filters. A second click on the chosen currency chip clears it, so clicking
        // SYP again returns to all currencies.
        tab->findChild<QLineEdit*>(QStringLiteral("accountsSearch"))->clear();
        click(tab, "accountsType_all");
        click(tab, "accountsCurrency_SYP");
    }
    // After the loop the last case, "negative balance", is still loaded.
    EXPECT_EQ(text("accountsEmpty"), QStringLiteral("لا توجد قيود مالية مسجلة تطابق الفلاتر."));
    EXPECT_EQ(tab->findChild<QLabel*>(QStringLiteral("accountsUsdBoxBalance"))->text(),
              QStringLiteral("صافي: ") + Ui::ltr(QStringLiteral("$-1,234.50"))); // the amount keeps its order
}

// Filtering works on the loaded list alone, so the last check is that it sent no request.
TEST_F(CashBook, TheChipsAndTheSearchFilterTheTableOnTheWorkstation) {
    openTab();
    auto* search = tab->findChild<QLineEdit*>(QStringLiteral("accountsSearch"));
    struct Step {
        const char* name;
        std::function<void()> act;
        QStringList refs;
    };
    // The type chips match the raw type, so #4 and #5 are left out under payments even though the
    // table shows them as payments. The currency chips treat a missing code as dollars, and EUR
    // matches neither chip. Clicking the chosen type keeps it, while clicking the chosen currency
    // clears it. The search is trimmed, ignores case and looks only at title, description and
    // category.
    const Step steps[] = {
        {"everything", [] {}, {"#1", "#2", "#3", "#4", "#5", "#6"}},
        {"receipts", [&] { click(tab, "accountsType_income"); }, {"#1", "#3", "#6"}},
        {"payments: only the type expense", [&] { click(tab, "accountsType_expense"); }, {"#2"}},
        {"the chosen type again", [&] { click(tab, "accountsType_expense"); }, {"#2"}},
        {"all types, dollars",
         [&] {
             click(tab, "accountsType_all");
             click(tab, "accountsCurrency_USD");
         },
         {"#1", "#4", "#6"}},
        {"dollars again clears", [&] { click(tab, "accountsCurrency_USD"); }, {"#1", "#2", "#3", "#4", "#5", "#6"}},
        {"pounds: not the other code", [&] { click(tab, "accountsCurrency_SYP"); }, {"#2", "#3"}},
        {"pounds and receipts", [&] { click(tab, "accountsType_income"); }, {"#3"}},
        {"reset",
         [&] {
             click(tab, "accountsType_all");
             click(tab, "accountsCurrency_SYP");
         },
         {"#1", "#2", "#3", "#4", "#5", "#6"}},
        {"title, any case", [&] { search->setText(QStringLiteral(" ROOM ")); }, {"#1"}},
        {"description", [&] { search->setText(QStringLiteral("omar")); }, {"#1"}},
        {"category", [&] { search->setText(QStringLiteral("نثرية")); }, {"#2"}},
        {"category of another", [&] { search->setText(QStringLiteral("mIsC")); }, {"#5"}},
        {"notes are not searched", [&] { search->setText(QStringLiteral("secret")); }, {}},
        {"nor the amount", [&] { search->setText(QStringLiteral("40")); }, {}},
        {"nor the date", [&] { search->setText(QStringLiteral("2026")); }, {}},
        {"blanks list everything",
         [&] { search->setText(QStringLiteral("   ")); },
         {"#1", "#2", "#3", "#4", "#5", "#6"}},
        {"search with a chip",
         [&] {
             // "A" alone matches #1, #2 and #3; the receipts chip then drops #2, an expense.
             search->setText(QStringLiteral("A"));
             click(tab, "accountsType_income");
         },
         {"#1", "#3"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        EXPECT_EQ(listed(), s.refs);
    }
    // The reset step clicked SYP a second time, so no currency chip is left checked.
    EXPECT_TRUE(tab->findChild<QPushButton*>(QStringLiteral("accountsType_income"))->isChecked());
    EXPECT_FALSE(tab->findChild<QPushButton*>(QStringLiteral("accountsType_all"))->isChecked());
    EXPECT_FALSE(tab->findChild<QPushButton*>(QStringLiteral("accountsCurrency_SYP"))->isChecked());
    EXPECT_EQ(loads(), 1); // the filters send nothing
}

TEST_F(CashBook, AFailedLoadKeepsTheEntriesAndEndsTheBusyState) {
    openTab();
    // Run by the helper after each failed refresh: the six rows and their USD balance from
    // kEntries must remain.
    refreshThroughFaults("accountsRefresh", QStringLiteral("accountsScroll"), [&] {
        EXPECT_EQ(table()->rowCount(), 6);
        EXPECT_EQ(text("accountsUsdBoxBalance"), QStringLiteral("صافي: $138.25"));
    });

    // A page without a list is an empty book.
    backend.onJson("GET", "/staff/accounts", 200, R"({"data":{"current_page":1}})");
    click(tab, "accountsRefresh");
    // Waits until the busy state has ended and the empty notice is shown, not just for a reply.
    ASSERT_TRUE(waitUntil([&] { return !busy() && tab->findChild<QWidget*>("accountsEmpty")->isVisible(); }));
    EXPECT_EQ(text("accountsUsdBoxBalance"), QStringLiteral("صافي: $0.00"));
}

TEST_F(CashBook, TheVoucherDialogOffersTheCategoriesOfItsType) {
    openTab();
    Ui::Dialog* d = openVoucherDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->titleLabel()->text(), QStringLiteral("تسجيل قيد مالي (سند قبض / سند صرف)"));
    EXPECT_EQ(d->width(), 480);
    auto* category = d->findChild<QComboBox*>(QStringLiteral("voucherCategory"));
    auto items = [&] {
        QStringList l;
        for (int i = 0; i < category->count(); ++i)
            l << category->itemText(i);
        return l;
    };
    // A new voucher starts as a USD receipt with an empty amount and the first receipt category.
    EXPECT_TRUE(d->findChild<QPushButton*>(QStringLiteral("voucherType_income"))->isChecked());
    EXPECT_TRUE(d->findChild<QPushButton*>(QStringLiteral("voucherCurrency_USD"))->isChecked());
    EXPECT_TRUE(d->findChild<QLineEdit*>(QStringLiteral("voucherAmount"))->text().isEmpty());
    EXPECT_EQ(items(), (QStringList{"إيراد إقامة فندقية", "إيراد خدمات إضافية وميني بار", "إيراد غسيل ومطعم",
                                    "إيرادات أخرى متنوعة"}));
    EXPECT_EQ(category->currentText(), QStringLiteral("إيراد إقامة فندقية"));
    // Clicking the type that is already chosen still refills the category list, so the selection
    // returns to index 0.
    category->setCurrentIndex(2);
    click(d, "voucherType_income"); // the chosen type again puts its first category back
    EXPECT_EQ(category->currentIndex(), 0);
    click(d, "voucherType_expense");
    EXPECT_TRUE(d->findChild<QPushButton*>(QStringLiteral("voucherType_expense"))->isChecked());
    EXPECT_FALSE(d->findChild<QPushButton*>(QStringLiteral("voucherType_income"))->isChecked());
    EXPECT_EQ(items(), (QStringList{"مصاريف تشغيل وصيانة", "مشتريات مواد تنظيف وضيافة", "فواتير كهرباء وماء وإنترنت",
                                    "رواتب ومكافآت موظفين", "مصروفات نثرية"}));
    EXPECT_EQ(category->currentText(), QStringLiteral("مصاريف تشغيل وصيانة"));

    auto* amount = d->findChild<QLineEdit*>(QStringLiteral("voucherAmount"));
    auto* description = d->findChild<QLineEdit*>(QStringLiteral("voucherDescription"));
    // The first four pairs refuse the amount (zero, negative, not a number, empty). The last two
    // refuse a description that is empty or only blanks.
    const std::pair<const char*, const char*> refused[] = {{"0", "x"}, {"-3", "x"}, {"abc", "x"},
                                                           {"", "x"},  {"5", ""},   {"5", "  \t "}};
    for (const auto& [a, desc] : refused) {
        amount->setText(QString::fromUtf8(a));
        description->setText(QString::fromUtf8(desc));
        click(d, "voucherSubmit");
        QTest::qWait(20);
        EXPECT_TRUE(d->isVisible()) << a << "/" << desc;
        // Only the amount is marked, and only when it is the amount that is refused.
        EXPECT_EQ(amount->property("invalid").toBool(), std::string(a) != "5") << a << "/" << desc;
    }
    click(d, "voucherCancel");
    QTest::qWait(50);
    EXPECT_EQ(backend.count("POST", "/staff/accounts"), 0);
}

// Keys go in the order amount, type, category, currency, description, title, date. " 1,250.5 " is
// trimmed and loses its comma to become the number 1250.5, and the trimmed description is repeated
// as the title.
TEST_F(CashBook, TheVoucherBodyHasItsSevenKeysInOrder) {
    backend.onJson("POST", "/staff/accounts", 200, R"({"message":"ok"})");
    openTab();
    Ui::Dialog* d = openVoucherDialog();
    ASSERT_NE(d, nullptr);
    click(d, "voucherType_expense");
    d->findChild<QComboBox*>(QStringLiteral("voucherCategory"))->setCurrentIndex(1);
    click(d, "voucherCurrency_SYP");
    d->findChild<QLineEdit*>(QStringLiteral("voucherAmount"))->setText(QStringLiteral(" 1,250.5 "));
    d->findChild<QLineEdit*>(QStringLiteral("voucherDescription"))->setText(QStringLiteral("  شراء \"منظفات\" "));
    // Today's date is taken before and after the click, so a day change during the submit still
    // matches one of the two.
    const QString before = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    click(d, "voucherSubmit");
    const QString after = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(modal<Ui::Dialog>("voucherDialog"), nullptr); // closed before sending
    ASSERT_TRUE(waitUntil([&] { return backend.count("POST", "/staff/accounts") == 1; }));
    const HttpRequest r = backend.requestsTo("POST", "/staff/accounts").front();
    EXPECT_EQ(r.target, "/api/staff/accounts");
    auto expected = [](const QString& day) {
        return QByteArray(
                   R"({"amount":1250.5,"type":"expense","category":"مشتريات مواد تنظيف وضيافة","currency":"SYP",)"
                   R"("description":"شراء \"منظفات\"","title":"شراء \"منظفات\"","date":")") +
               day.toUtf8() + "\"}";
    };
    EXPECT_TRUE(r.body == expected(before) || r.body == expected(after)) << r.body.constData();
    expectHeaders(r, true);
    // A recorded voucher makes the second load.
    waitForLoads(2);

    d = openVoucherDialog();
    d->findChild<QLineEdit*>(QStringLiteral("voucherAmount"))->setText(QStringLiteral("150"));
    d->findChild<QLineEdit*>(QStringLiteral("voucherDescription"))->setText(QStringLiteral("x"));
    click(d, "voucherSubmit");
    ASSERT_TRUE(waitUntil([&] { return backend.count("POST", "/staff/accounts") == 2; }));
    // The second dialog starts again from the defaults: receipt, first category, USD. The whole
    // amount 150 is written as 150.0.
    EXPECT_TRUE(
        backend.requestsTo("POST", "/staff/accounts")
            .back()
            .body.startsWith(
                R"({"amount":150.0,"type":"income","category":"إيراد إقامة فندقية","currency":"USD","description":"x","title":"x","date":")"));
}

TEST_F(CashBook, TheAmountReadsCommasOnlyBetweenGroupsOfThreeAndARefusalStaysInTheDialog) {
    // Starts from the shared refused amounts and adds accepted ones: "1,500" gives 1500.0,
    // "12,345.50" gives 12345.5 and ".5" gives 0.5.
    std::vector<TypedAmount> cases = refusedIn({"voucherAmount"});
    cases.insert(cases.end(), {
                                  {"voucherAmount", "1,500", R"({"amount":1500.0,)"},
                                  {"voucherAmount", "12,345.50", R"({"amount":12345.5,)"},
                                  {"voucherAmount", ".5", R"({"amount":0.5,)"},
                              });
    backend.onJson("POST", "/staff/accounts", 200, R"({"message":"ok"})");
    openTab();
    for (const TypedAmount& c : cases) {
        const int before = loads();
        Ui::Dialog* d = openVoucherDialog();
        ASSERT_NE(d, nullptr);
        d->findChild<QLineEdit*>(QStringLiteral("voucherDescription"))->setText(QStringLiteral("x"));
        submitTypedAmount(d, c, "voucherSubmit", "/staff/accounts", {"voucherAmount"});
        // Only a sent voucher reloads; waiting for that reload keeps the next dialog from opening
        // while a load is running.
        if (c.sent)
            waitForLoads(before + 1);
    }
}

struct VoucherCase {
    const char* name;
    HttpResponse reply;
    bool reloads;
    QString bar; // the red bar; empty: none
};

// The dialog is gone by the time the voucher is sent: what does not go through is said in red.
TEST_F(CashBook, AVoucherReloadsTheBookWhenTheRequestCompletesAndSaysWhatDidNotGoThrough) {
    Api::setDefaultTimeoutMs(scaledMs(1000)); // a hang ends soon, a loaded machine still answers in time
    // Any full reply, whatever its status, reloads the book. A hang or a reply cut short does not.
    // A refusal shows the server's message; otherwise the bar names the kind of failure.
    const VoucherCase cases[] = {
        {"recorded", HttpResponse::json(200, R"({"message":"تم"})"), true, ""},
        {"recorded, not JSON", HttpResponse{200, "text/plain", "ok", 0, false}, true, ""},
        // In Arabic: the refusal's own message (read although a success's is not), else the kind of
        // what went wrong; never the transport's words.
        {"refused", HttpResponse::json(422, R"({"message":"المبلغ مرفوض"})"), true, "المبلغ مرفوض"},
        {"server error page", HttpResponse{500, "text/html", "<html/>", 0, false}, true,
         WriteAction::kindText(Api::ErrorKind::Server)},
        {"hang", HttpResponse{200, "application/json", "", 0, true}, false,
         WriteAction::kindText(Api::ErrorKind::Timeout)},
        {"200 cut off after its head", cutOff(HttpResponse::json(200, R"({"message":"تم"})")), false,
         WriteAction::kindText(Api::ErrorKind::NoConnection)},
        {"200 with a short body", cutOff(HttpResponse::json(200, R"({"message":"تم"})"), 3, false), false,
         WriteAction::kindText(Api::ErrorKind::NoConnection)},
    };
    openTab();
    auto send = [&] {
        Ui::Dialog* d = openVoucherDialog();
        ASSERT_NE(d, nullptr);
        d->findChild<QLineEdit*>(QStringLiteral("voucherAmount"))->setText(QStringLiteral("10"));
        d->findChild<QLineEdit*>(QStringLiteral("voucherDescription"))->setText(QStringLiteral("x"));
        click(d, "voucherSubmit");
    };
    auto expectBar = [](const QString& bar) {
        if (bar.isEmpty()) {
            EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
            return;
        }
        ASSERT_TRUE(waitUntil([] { return !MessageBar::shownTexts().isEmpty(); }));
        EXPECT_EQ(MessageBar::shownTexts().last(), bar);
        EXPECT_EQ(MessageBar::requestedBars().last().tone, Ui::Tone::Danger);
    };
    for (const VoucherCase& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBar::resetForTests();
        backend.once("POST", "/staff/accounts", c.reply);
        const int before = loads();
        const int posts = backend.count("POST", "/staff/accounts");
        send();
        // The POST count is checked first, so the wait below starts only once the request has
        // really gone out.
        ASSERT_TRUE(waitUntil([&] { return backend.count("POST", "/staff/accounts") == posts + 1; }));
        if (c.reloads)
            waitForLoads(before + 1);
        else
            QTest::qWait(700);
        EXPECT_EQ(loads(), before + (c.reloads ? 1 : 0));
        expectBar(c.bar);
        EXPECT_FALSE(hasErrorDialog());
    }
    // No connection: no reload either.
    MessageBar::resetForTests();
    // A URL whose connection is refused fails before any reply, so there is no reload and the busy
    // state must still end.
    AppState::apiUrl = refusedApiUrl();
    const int before = loads();
    send();
    expectBar(WriteAction::kindText(Api::ErrorKind::NoConnection));
    EXPECT_EQ(loads(), before);
    EXPECT_FALSE(busy());
}

TEST_F(CashBook, TheDetailsShowTheVoucherWithoutSendingAnything) {
    openTab();
    // Collects the visible, non-empty label texts of the details dialog in child order as plain
    // text. A value can then be found as the text that follows its label.
    auto details = [&](int id) {
        click(tab, QStringLiteral("accountView_%1").arg(id));
        auto* d = modal<Ui::Dialog>("voucherDetailsDialog");
        EXPECT_NE(d, nullptr);
        QStringList texts;
        for (QLabel* l : d->findChildren<QLabel*>())
            if (l->isVisibleTo(d) && !l->text().isEmpty())
                texts << Ui::plain(l->text());
        return std::make_pair(d, texts);
    };
    auto after = [](const QStringList& texts, const QString& label) {
        const int at = texts.indexOf(label);
        return at >= 0 && at + 1 < texts.size() ? texts[at + 1] : QStringLiteral("<none>");
    };
    {
        auto [d, texts] = details(1);
        EXPECT_EQ(Ui::plain(d->titleLabel()->text()), QStringLiteral("↓ سند قبض مالي #1"));
        EXPECT_EQ(d->width(), 420);
        EXPECT_EQ(after(texts, "المبلغ المقبوض:"), QStringLiteral("100.00 USD"));
        EXPECT_EQ(after(texts, "التاريخ:"), QStringLiteral("2026-12-15"));
        EXPECT_EQ(after(texts, "التصنيف:"), QStringLiteral("إيراد إقامة فندقية"));
        EXPECT_EQ(after(texts, "البيان / الشرح:"), QStringLiteral("Stay of Omar"));
        EXPECT_FALSE(texts.contains(QStringLiteral("مرتبط بفاتورة رقم:")));
        click(d, "voucherDetailsClose");
    }
    {
        auto [d, texts] = details(2);
        EXPECT_EQ(Ui::plain(d->titleLabel()->text()), QStringLiteral("↑ سند صرف مالي #2"));
        EXPECT_EQ(after(texts, "المبلغ المصروف:"), QStringLiteral("1,250.50 SYP"));
        EXPECT_EQ(after(texts, "التاريخ:"), QStringLiteral("2026-12-10"));
        EXPECT_EQ(after(texts, "البيان / الشرح:"), QStringLiteral("note only"));
        d->reject();
    }
    {
        // Unlike the table, the details do not fall back to the title for the statement. They also
        // show a dash for the missing date.
        auto [d, texts] = details(3); // the title is no statement here
        EXPECT_EQ(after(texts, "التاريخ:"), QStringLiteral("—"));
        EXPECT_EQ(after(texts, "التصنيف:"), QStringLiteral("Laundry"));
        EXPECT_EQ(after(texts, "البيان / الشرح:"), QStringLiteral("—"));
        d->reject();
    }
    {
        auto [d, texts] = details(6);
        EXPECT_EQ(after(texts, "مرتبط بفاتورة رقم:"), QStringLiteral("#44"));
        d->reject();
    }
    // Viewing details sends nothing, so only the first GET is on record.
    EXPECT_EQ(backend.requests().size(), 1u);
}

TEST_F(CashBook, AnEntryFromAnInvoiceIsNeverDeletedHere) {
    openTab();
    // Entry 6 has an invoice_id, so delete opens a notice instead of the reason dialog.
    click(tab, "accountDelete_6");
    auto* notice = modal<Ui::Dialog>("linkedEntryNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(Ui::plain(notice->titleLabel()->text()), QStringLiteral("ⓘ تنبيه قيد مرتبط بفاتورة"));
    EXPECT_EQ(Ui::plain(notice->findChild<QLabel*>(QStringLiteral("linkedEntryText"))->text()),
              QStringLiteral("هذا القيد المحاسبي مرتبط بفاتورة حجز نزيل مسددة.\nلحذف هذا القيد المالي، يرجى التوجه "
                             "لتبويب الفواتير وحذف الفاتورة نفسها حيث سيتم توثيق ذلك تلقائياً في سجل المحذوفات."));
    click(notice, "linkedEntryOk");
    ASSERT_TRUE(waitUntil([&] { return !ModalLayer::activeDialog(); }));
    // A second try is closed by reject rather than the OK button, and must send nothing either.
    click(tab, "accountDelete_6");
    modal<QDialog>("linkedEntryNotice")->reject(); // closed any other way
    QTest::qWait(100);
    EXPECT_EQ(backend.requests().size(), 1u);
    EXPECT_FALSE(busy());
}

TEST_F(CashBook, DeletingAsksForAReasonAndSendsItTrimmed) {
    backend.onJson("DELETE", "/staff/accounts/2", 200, R"({"message":"تم حذف القيد #2"})");
    openTab();
    QString title, question, prefill;
    bool stayedOpen = false;
    click(tab, "accountDelete_2");
    {
        auto* d = modal<QDialog>("deleteEntryDialog");
        ASSERT_NE(d, nullptr);
        title = Ui::plain(static_cast<Ui::Dialog*>(d)->titleLabel()->text());
        question = Ui::plain(d->findChild<QLabel*>(QStringLiteral("deleteEntryDialogText"))->text());
        auto* reason = d->findChild<QPlainTextEdit*>(QStringLiteral("deleteEntryReason"));
        prefill = reason->toPlainText();
        // Confirming with an empty reason keeps the dialog open; the reason is then given with a
        // leading newline and outer spaces, which are trimmed before sending.
        click(d, "deleteEntryConfirm");
        stayedOpen = d->isVisible();
        reason->setPlainText(QStringLiteral("\n قيد مكرر  "));
        click(d, "deleteEntryConfirm");
    }
    EXPECT_EQ(title, QStringLiteral("⚠️ حذف القيد المالي #2 وتوثيقه"));
    // The question shows the amount formatted as in the table, with its currency code.
    EXPECT_EQ(question,
              QStringLiteral("هل أنت متأكد من رغبتك في حذف القيد المالي بمبلغ 1,250.50 SYP؟\nسيتم إزالة القيد "
                             "وتوثيقه كاملاً في سجل المحذوفات والرقابة."));
    EXPECT_TRUE(prefill.isEmpty());
    EXPECT_TRUE(stayedOpen);
    ASSERT_TRUE(waitUntil([&] { return backend.count("DELETE", "/staff/accounts/2") == 1; }));
    const HttpRequest r = backend.requestsTo("DELETE", "/staff/accounts/2").front();
    EXPECT_EQ(r.target, "/api/staff/accounts/2");
    EXPECT_EQ(r.body, QByteArray(R"({"reason":"قيد مكرر"})"));
    expectHeaders(r, true);
    // A successful delete makes the second load and shows the server's message in green.
    waitForLoads(2);
    EXPECT_EQ(lastShownBar(), (ShownBar{QStringLiteral("تم حذف القيد #2"), Ui::Tone::Success})) << "a green bar";

    // The question of an entry without a currency names dollars.
    click(tab, "accountDelete_4");
    {
        auto* d = modal<QDialog>("deleteEntryDialog");
        question = Ui::plain(d->findChild<QLabel*>(QStringLiteral("deleteEntryDialogText"))->text());
        click(d, "deleteEntryCancel");
    }
    EXPECT_TRUE(question.startsWith(QStringLiteral("هل أنت متأكد من رغبتك في حذف القيد المالي بمبلغ 12.25 USD؟")));
    QTest::qWait(100);
    EXPECT_EQ(backend.count("DELETE", "/staff/accounts/4"), 0);
}

TEST_F(CashBook, DeleteOutcomes) {
    constexpr Ui::Tone green = Ui::Tone::Success, red = Ui::Tone::Danger;
    // When the server gives no usable message, a success uses the tab's own success text and any
    // failure uses its own failure text. A message that is not a string counts as unusable, as do
    // an HTML page and an empty 200.
    const DeleteCase cases[] = {
        {"deleted", HttpResponse::json(200, R"({"message":"حُذف"})"), "حُذف", green, true},
        {"deleted without message", HttpResponse::json(200, R"({})"), "تم حذف القيد وتوثيقه في سجل المحذوفات.", green,
         true},
        {"refused", HttpResponse::json(422, R"({"message":"مرتبط"})"), "مرتبط", red, false},
        {"refused without message", HttpResponse::json(403, R"({})"), "تعذر حذف القيد المحاسبي.", red, false},
        // What does not read is said too, in the screen's own words for the failure.
        {"html", HttpResponse{500, "text/html", "<html/>", 0, false}, "تعذر حذف القيد المحاسبي.", red, false},
        {"empty 200", HttpResponse{200, "application/json", "", 0, false}, "تعذر حذف القيد المحاسبي.", red, false},
        {"message not a text", HttpResponse::json(422, R"({"message":[1]})"), "تعذر حذف القيد المحاسبي.", red, false},
    };
    openTab();
    deleteThroughCases({std::begin(cases), std::end(cases)}, QStringLiteral("accountDelete_1"), "/staff/accounts/1",
                       kEntryReason, QStringLiteral("accountsScroll"), 6);
}

TEST_F(CashBook, AfterADeletionTheOldEntriesStayUntilTheReloadAnswers) {
    openTab();
    // After the reload the only entry is a 5 receipt with no currency, which counts as dollars.
    expectOldRowsUntilTheReloadAnswers(QStringLiteral("accountDelete_1"), "/staff/accounts/1", kEntryReason,
                                       R"({"data":{"data":[{"id":2,"type":"income","amount":5}]}})", 6);
    EXPECT_EQ(text("accountsUsdBoxBalance"), QStringLiteral("صافي: $5.00"));
}

TEST_F(CashBook, TheOwnerMayLookAndFilterButNotWrite) {
    openTab();
    loginAsOwner();
    backend.clearRequests();
    // For the owner, create and delete open no dialog and send no request; viewing, filtering and
    // refreshing still work.
    EXPECT_EQ(dialogsOpenedBy(tab, {"accountsCreate", "accountDelete_2", "accountDelete_6"}), 0);
    EXPECT_EQ(ModalLayer::activeDialog(), nullptr);
    EXPECT_TRUE(backend.requests().empty());

    click(tab, "accountView_2");
    ASSERT_NE(modal<QDialog>("voucherDetailsDialog"), nullptr);
    modal<QDialog>("voucherDetailsDialog")->reject();
    click(tab, "accountsType_income");
    EXPECT_EQ(listed(), (QStringList{"#1", "#3", "#6"}));
    click(tab, "accountsRefresh");
    waitForLoads(1);
}

TEST_F(CashBook, RepliesAfterTheTabClosedAreDropped) {
    openTab();
    HttpResponse late = HttpResponse::json(200, R"({"message":"x"})");
    // The reply is held back 200 ms so that it arrives after the tab has been deleted.
    late.delayMs = 200;
    backend.once("DELETE", "/staff/accounts/1", late);
    deleteWithReason(QStringLiteral("accountDelete_1"), kEntryReason, QStringLiteral("سبب"));
    ASSERT_TRUE(waitUntil([&] { return backend.count("DELETE", "/staff/accounts/1") == 1; }));
    delete tab;
    tab = nullptr;
    QTest::qWait(500);
    // No bar and no reload come from a reply whose tab is gone.
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
    EXPECT_EQ(loads(), 1);
}

// The cash book worked with the keyboard: a refresh by Space and a deletion from a row (after its
// reason) reload the page, and the keyboard stays on the page, never in the side bar.
TEST_F(CashBook, TheKeyboardStaysOnThePageThroughAReloadFromTheKeyboard) {
    struct Case {
        const char* name;
        const char* control;
        bool withReason;
        const char* keyboardAfter; // the control, or the table the keyboard stays in
    };
    const Case cases[] = {
        {"refresh", "accountsRefresh", false, "accountsRefresh"},
        {"delete", "accountDelete_2", true, "accountsTable"},
    };
    // The side bar is placed before the tab so that a lost focus would land on it, which the check
    // at the end would catch.
    QPushButton* sidebar = KeyboardUse::addSidebar(host.get());
    tab = KeyboardUse::openBelowSidebar<CashBookTab>(host.get(), &CashBookTab::entriesLoaded);
    backend.onJson("DELETE", "/staff/accounts/2", 200, "{}");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int loadsBefore = loads();
        // Focus as if reached by the Tab key, so Space activates the control as a keyboard user
        // would.
        KeyboardUse::focusAsByTab(tab->findChild<QWidget*>(QString::fromLatin1(c.control)));
        KeyboardUse::press(Qt::Key_Space);
        if (c.withReason) {
            QDialog* d = nullptr;
            // Space on a delete button opens the reason dialog; the case goes on only after the
            // dialog has appeared.
            ASSERT_TRUE(waitUntil([&] { return (d = modal<QDialog>(kEntryReason.dialog)) != nullptr; }));
            d->findChild<QPlainTextEdit*>(QString::fromLatin1(kEntryReason.field))->setPlainText("خطأ إدخال");
            click(d, QString::fromLatin1(kEntryReason.confirm));
        }
        waitForLoads(loadsBefore + 1);
        // Handles pending events, so any focus move queued by the reload has happened before focus
        // is checked.
        QCoreApplication::processEvents();
        KeyboardUse::expectKeyboardOn(tab, QString::fromLatin1(c.keyboardAfter));
        EXPECT_NE(QApplication::focusWidget(), sidebar);
        // Clears the bars so that the next case starts with none shown.
        MessageBar::resetForTests();
    }
}

} // namespace
