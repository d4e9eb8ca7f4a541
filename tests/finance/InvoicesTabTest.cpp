/*
 * Drives the invoices tab against the scripted back-end. It covers the list query, the summary
 * figures and chip counts, how rows render, the issue dialog and its request body, paying, audited
 * deletion, printing and downloading, the English locale, and where keyboard focus goes. The
 * Invoices class builds on FinanceTabTest, and its SetUp installs standing replies for the invoice
 * list and the rooms. Each test opens the tab through openTab, which waits for the first
 * invoicesLoaded. Tests then press widgets found by object name and check what the back-end
 * recorded, which bars were shown, and which dialogs opened. Replies for a single case are
 * scripted with backend.once, and standing replies with onJson or on.
 */
#include "FinanceTestSupport.h"
#include "KeyboardUse.h"
#include "Wait.h"
#include "ui/ModalLayer.h"
#include "ui/WriteAction.h"
#include <QRegularExpression>

#include "core/ScreenFactory.h"
#include "finance/CashBookTab.h"
#include "finance/FinanceModule.h"
#include "finance/InvoicePrintReceiptDialog.h"
#include "finance/InvoicesTab.h"
#include "ui/Badges.h"
#include "ui/Bidi.h"
#include "ui/Dialog.h"
#include "ui/RowTable.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QToolButton>

namespace {

// Five invoices in the shapes the tab must cope with: amounts as numbers and as texts with
// thousands commas, no invoice_number (id 3), a capitalised "Paid" (id 4, treated as unpaid), no
// currency (ids 4 and 5, shown as dollars), and a room on the invoice that differs from the
// booking's room (id 2). The paid figure works out as 120.5 + 7.25 = $127.75 from ids 1 and 5,
// plus 1,250.00 pounds from id 3.
const char* kInvoices = R"({"data":{"current_page":1,"data":[
 {"id":1,"invoice_number":"INV-1","status":"paid","amount":100,"service_amount":20.5,"total":120.5,"currency":"USD",
  "booking":{"guest":{"name":"Omar"},"room":{"room_number":"101"}}},
 {"id":2,"invoice_number":"INV-2","status":"unpaid","amount":"50","total":"50","currency":"SYP",
  "room":{"room_number":202},"booking":{"room":{"room_number":"999"}}},
 {"id":3,"status":"paid","amount":"1,000.00","total":"1,250.00","currency":"SYP"},
 {"id":4,"invoice_number":"INV-4","status":"Paid","total":10},
 {"id":5,"invoice_number":"INV-5","total":"7.25","status":"paid"}
]}})";

// Two rooms, one with its number as text and one with a number. The first becomes combo index 1 in
// the issue dialog and sends room_id 7.
const char* kRooms =
    R"({"data":[{"id":7,"room_number":"101","room_type":"Suite"},{"id":8,"room_number":102,"room_type":"Double"}]})";

// Object names of the deletion reason dialog, its text field and its confirm button, as the shared
// deletion helpers expect them.
const ReasonDialog kInvoiceReason = {"deleteInvoiceDialog", "deleteInvoiceReason", "deleteInvoiceConfirm"};

class Invoices : public FinanceTabTest<InvoicesTab> {
protected:
    // Paths given to backend.count are without the "/api" base; the recorded targets carry it, as
    // in "/api/staff/invoices?status=all&q=".
    Invoices() : FinanceTabTest("/staff/invoices", QStringLiteral("invoicesTable"), QStringLiteral("invoicesBusy")) {}

    void SetUp() override {
        // The base SetUp installs the back-end, and the standing replies can only be scripted
        // after that.
        FinanceTest::SetUp();
        backend.onJson("GET", "/staff/invoices", 200, kInvoices);
        backend.onJson("GET", "/staff/rooms", 200, kRooms);
    }

    // Sets tab as well as returning it, because the helpers of the base class read the tab through
    // that field.
    InvoicesTab* openTab() { return open(&InvoicesTab::invoicesLoaded); }

    QString buttonText(const char* name) const {
        auto* b = tab->findChild<QAbstractButton*>(QString::fromLatin1(name));
        return b ? b->text() : QStringLiteral("<none>");
    }
    // Looks for the receipt dialog as a child of the tab. It is null until the dialog is built and
    // again once it has been deleted.
    InvoicePrintReceiptDialog* receipt() const { return tab->findChild<InvoicePrintReceiptDialog*>(); }

    // Opens the issue dialog (after its room load) and returns it.
    Ui::Dialog* openIssueDialog() {
        click(tab, "invoicesCreate");
        Ui::Dialog* d = nullptr;
        waitUntil([&] { return (d = modal<Ui::Dialog>("issueInvoiceDialog")) != nullptr; });
        EXPECT_NE(d, nullptr);
        return d;
    }
};

TEST_F(Invoices, TheStatusAndTheSearchTravelInTheQueryOnlyWhenAsked) {
    openTab();
    // The first load always sends both parameters, even with no filter chosen and an empty search.
    EXPECT_EQ(backend.last().target, "/api/staff/invoices?status=all&q=");
    expectHeaders(backend.last(), false);
    EXPECT_TRUE(backend.last().body.isEmpty());

    auto* search = tab->findChild<QLineEdit*>(QStringLiteral("invoicesSearch"));
    // The spaces around the text are trimmed before sending, and the ampersand is percent-encoded
    // as %26, so it does not split the query.
    search->setText(QStringLiteral("  A&B "));
    QTest::qWait(50);
    EXPECT_EQ(loads(), 1); // typing alone sends nothing
    // Only Return, the search button or refresh start a load. Each action therefore raises the
    // expected count of loads by one.
    QTest::keyClick(search, Qt::Key_Return);
    waitForLoads(2);
    EXPECT_EQ(backend.last().target, "/api/staff/invoices?status=all&q=A%26B");

    click(tab, "invoicesChip_unpaid");
    waitForLoads(3);
    // Choosing a chip changes the status but keeps the search text from before.
    EXPECT_EQ(backend.last().target, "/api/staff/invoices?status=unpaid&q=A%26B");
    EXPECT_TRUE(tab->findChild<QPushButton*>(QStringLiteral("invoicesChip_unpaid"))->isChecked());
    click(tab, "invoicesChip_unpaid"); // the chosen chip loads again and stays chosen
    waitForLoads(4);
    EXPECT_TRUE(tab->findChild<QPushButton*>(QStringLiteral("invoicesChip_unpaid"))->isChecked());
    EXPECT_FALSE(tab->findChild<QPushButton*>(QStringLiteral("invoicesChip_all"))->isChecked());

    // Arabic letters and an Arabic-Indic digit go out as UTF-8 percent-encoding, with the blanks
    // sent as %20.
    search->setText(QStringLiteral("فندق ١ x"));
    click(tab, "invoicesSearchButton");
    waitForLoads(5);
    EXPECT_EQ(backend.last().target, "/api/staff/invoices?status=unpaid&q=%D9%81%D9%86%D8%AF%D9%82%20%D9%A1%20x");
    // A search made only of blanks is sent as an empty q.
    search->setText(QStringLiteral("   "));
    click(tab, "invoicesRefresh");
    waitForLoads(6);
    EXPECT_EQ(backend.last().target, "/api/staff/invoices?status=unpaid&q=");
}

// One list reply for the summary cards: items is the JSON array placed under data.data, paidFigure
// is the dollars and pounds label, and paid and unpaid are the counts expected in the chips.
struct FigureCase {
    const char* name;
    const char* items;
    const char* paidFigure;
    int paid;
    int unpaid;
};

TEST_F(Invoices, FiguresAndChipCountsDescribeTheLoadedList) {
    // The rounding case shows that it works on the stored double: 0.125 is exact and becomes
    // $0.13, while 1.005 is stored just below that and becomes 1.00. Totals that are not numbers
    // still count as paid invoices but add 0. EUR is added to the pounds side. A capitalised
    // "Paid", a missing status and a null status all count as unpaid. A negative total keeps its
    // sign along with the grouping.
    const FigureCase cases[] = {
        {"empty", "[]", "$0.00 / 0.00 ل.س", 0, 0},
        {"integers",
         R"([{"status":"paid","total":1234567,"currency":"USD"},{"status":"paid","total":3,"currency":"SYP"}])",
         "$1,234,567.00 / 3.00 ل.س", 2, 0},
        {"halves as stored", R"([{"status":"paid","total":0.125},{"status":"paid","total":1.005,"currency":"SYP"}])",
         "$0.13 / 1.00 ل.س", 2, 0},
        {"plain text", R"([{"status":"paid","total":" 250.5 ","currency":"SYP"}])", "$0.00 / 250.50 ل.س", 1, 0},
        {"text with thousands",
         R"([{"status":"paid","total":"1,250.50"},{"status":"paid","total":"2,000,000","currency":"SYP"}])",
         "$1,250.50 / 2,000,000.00 ل.س", 2, 0},
        {"not a number", R"([{"status":"paid","total":"abc"},{"status":"paid","total":null},{"status":"paid"}])",
         "$0.00 / 0.00 ل.س", 3, 0},
        {"other code counts as pounds", R"([{"status":"paid","total":5,"currency":"EUR"}])", "$0.00 / 5.00 ل.س", 1, 0},
        {"unpaid adds nothing",
         R"([{"status":"unpaid","total":9},{"status":"Paid","total":9},{"total":9},{"status":null,"total":9}])",
         "$0.00 / 0.00 ل.س", 0, 4},
        {"negative", R"([{"status":"paid","total":-1234}])", "$-1,234.00 / 0.00 ل.س", 1, 0},
    };
    openTab();
    for (const FigureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the standing list reply for each case, so the refresh below loads that case's
        // items.
        backend.onJson("GET", "/staff/invoices", 200, QByteArray(R"({"data":{"data":)") + c.items + "}}");
        const int before = loads();
        click(tab, "invoicesRefresh");
        waitForLoads(before + 1);
        // The total card and the visibility of the empty state are derived from the number of
        // items in the case, not from a value stored in the case.
        const int count = int(Json::parse(c.items).size());
        EXPECT_EQ(text("invoicesTotalFigure"), QString::number(count) + QStringLiteral(" فاتورة"));
        EXPECT_EQ(text("invoicesPaidFigure"), QString::fromUtf8(c.paidFigure));
        EXPECT_EQ(text("invoicesUnpaidFigure"), QString::number(c.unpaid) + QStringLiteral(" معلقة"));
        EXPECT_EQ(buttonText("invoicesChip_all"), QStringLiteral("الكل"));
        EXPECT_EQ(buttonText("invoicesChip_paid"), QStringLiteral("المسددة (%1)").arg(c.paid));
        EXPECT_EQ(buttonText("invoicesChip_unpaid"), QStringLiteral("غير مسددة (%1)").arg(c.unpaid));
        EXPECT_EQ(tab->findChild<QWidget*>(QStringLiteral("invoicesEmpty"))->isVisible(), count == 0);
        EXPECT_EQ(table()->isVisible(), count > 0);
    }
    // The empty-state label still has its text, although the last case (one item) has hidden it.
    EXPECT_EQ(text("invoicesEmpty"), QStringLiteral("لا توجد فواتير تطابق شروط البحث."));
}

TEST_F(Invoices, RowsShowTheRecordAsReceived) {
    openTab();
    auto* t = table();
    // Nine columns in all: the header of column 7 is the printing and download column, and column
    // 8 holds the actions.
    ASSERT_EQ(t->columnCount(), 9);
    EXPECT_EQ(t->headerText(0), QStringLiteral("رقم الفاتورة"));
    EXPECT_EQ(t->headerText(7), QStringLiteral("الطباعة والتنزيل"));
    EXPECT_EQ(t->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    ASSERT_EQ(t->rowCount(), 5);
    EXPECT_EQ(text("invoicesTotalFigure"), QStringLiteral("5 فاتورة"));
    EXPECT_EQ(text("invoicesPaidFigure"), QStringLiteral("$127.75 / 1,250.00 ل.س"));
    EXPECT_EQ(text("invoicesUnpaidFigure"), QStringLiteral("2 معلقة"));

    struct Row {
        QString reference, base, services, total, currency, status;
    };
    // Amounts are shown as they arrive: text keeps its commas and numbers get no padded decimals.
    // A missing base amount shows "—", missing services show "0", and a missing currency shows
    // USD. The reference falls back to "#" and the id, and the status of id 4 reads as unpaid.
    const Row rows[] = {
        {"#INV-1", "100", "20.5", "120.5", "USD", "مسددة"},  {"#INV-2", "50", "0", "50", "SYP", "غير مسددة"},
        {"#3", "1,000.00", "0", "1,250.00", "SYP", "مسددة"}, {"#INV-4", "—", "0", "10", "USD", "غير مسددة"},
        {"#INV-5", "—", "0", "7.25", "USD", "مسددة"},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cell(i, 0), rows[i].reference);
        EXPECT_EQ(cell(i, 2), rows[i].base);
        EXPECT_EQ(cell(i, 3), rows[i].services);
        EXPECT_EQ(cell(i, 4), rows[i].total);
        EXPECT_EQ(cell(i, 5), rows[i].currency);
        EXPECT_EQ(cell(i, 6), rows[i].status);
    }
    // The guest cell joins the guest's name and the room label with a newline. Without a booking
    // it shows the fallback guest text.
    EXPECT_EQ(cell(0, 1), QStringLiteral("Omar\nغرفة 101"));
    EXPECT_EQ(cell(2, 1), QStringLiteral("نزيل"));
    EXPECT_EQ(text("invoiceGuest_1"), QStringLiteral("Omar"));
    EXPECT_EQ(text("invoiceRoom_1"), QStringLiteral("غرفة 101"));
    EXPECT_EQ(text("invoiceGuest_2"), QStringLiteral("نزيل"));
    EXPECT_EQ(text("invoiceRoom_2"), QStringLiteral("غرفة 202")); // the invoice's room before the stay's
    // An invoice that has no room at all keeps its room label hidden rather than empty.
    EXPECT_FALSE(tab->findChild<QLabel*>(QStringLiteral("invoiceRoom_3"))->isVisible());

    // Blue for dollars, green for any other code.
    auto colourOf = [&](int row, const QString& shown) { return textColour(t->rowAt(row), shown); };
    EXPECT_EQ(colourOf(0, QStringLiteral("USD")), Ui::strong(Ui::Tone::Primary));
    EXPECT_EQ(colourOf(1, QStringLiteral("SYP")), Ui::strong(Ui::Tone::Success));
    EXPECT_EQ(colourOf(4, QStringLiteral("USD")), Ui::strong(Ui::Tone::Primary)); // missing: dollars
    // The status badge is a StatusBadge, so its tone can be read: success for a paid invoice and
    // danger for the capitalised "Paid" of id 4.
    EXPECT_EQ(static_cast<Ui::StatusBadge*>(tab->findChild<QLabel*>(QStringLiteral("invoiceStatus_1")))->tone(),
              Ui::Tone::Success);
    EXPECT_EQ(static_cast<Ui::StatusBadge*>(tab->findChild<QLabel*>(QStringLiteral("invoiceStatus_4")))->tone(),
              Ui::Tone::Danger);

    // Pay only for the unpaid ones; print, download and delete for every row.
    for (int id = 1; id <= 5; ++id) {
        // The pay button exists exactly for the rows the tab counts as unpaid, which are ids 2 and
        // 4 in kInvoices.
        const bool unpaid = id == 2 || id == 4;
        EXPECT_EQ(tab->findChild<QPushButton*>(QStringLiteral("invoicePay_%1").arg(id)) != nullptr, unpaid) << id;
        EXPECT_NE(tab->findChild<QPushButton*>(QStringLiteral("invoicePrint_%1").arg(id)), nullptr) << id;
        EXPECT_NE(tab->findChild<QPushButton*>(QStringLiteral("invoiceDownload_%1").arg(id)), nullptr) << id;
        auto* del = tab->findChild<QToolButton*>(QStringLiteral("invoiceDelete_%1").arg(id));
        ASSERT_NE(del, nullptr) << id;
        EXPECT_EQ(del->accessibleName(), QStringLiteral("حذف وتوثيق في سجل المحذوفات"));
    }
}

TEST_F(Invoices, AFailedLoadKeepsTheListAndEndsTheBusyState) {
    // The check runs once for each load fault and once for a refused connection. After each, the
    // five rows, the first reference and the paid figure must still be those of the first load.
    openTab();
    refreshThroughFaults("invoicesRefresh", QStringLiteral("invoicesTable"), [&] {
        EXPECT_EQ(table()->rowCount(), 5);
        EXPECT_EQ(cell(0, 0), QStringLiteral("#INV-1"));
        EXPECT_EQ(text("invoicesPaidFigure"), QStringLiteral("$127.75 / 1,250.00 ل.س"));
    });
}

TEST_F(Invoices, TheNewestLoadWins) {
    openTab();
    // The reply for the paid chip is held for 400 ms. The unpaid chip's reply comes at once with
    // two rows, so the older reply arrives last.
    HttpResponse slow = HttpResponse::json(200, R"({"data":{"data":[{"id":90,"status":"paid"}]}})");
    slow.delayMs = 400;
    backend.once("GET", "/staff/invoices", slow);
    backend.once("GET", "/staff/invoices", HttpResponse::json(200, R"({"data":{"data":[{"id":91},{"id":92}]}})"));
    click(tab, "invoicesChip_paid");
    click(tab, "invoicesChip_unpaid");
    // Three loads: the first open, the paid chip and the unpaid chip.
    ASSERT_TRUE(waitUntil([&] { return loads() == 3; }));
    ASSERT_TRUE(waitUntil([&] { return !busy() && table()->rowCount() == 2; }));
    QTest::qWait(600); // the slow, older reply has arrived meanwhile and was dropped
    EXPECT_EQ(table()->rowCount(), 2);
    // The reply has no invoice number, so the reference falls back to the id.
    EXPECT_EQ(cell(0, 0), QStringLiteral("#91"));
}

TEST_F(Invoices, TheIssueDialogOffersTheRoomsAndRefusesAnAmountThatIsNotPositive) {
    openTab();
    Ui::Dialog* d = openIssueDialog();
    ASSERT_NE(d, nullptr);
    // Opening the dialog loads the rooms once, with a GET that has no body.
    EXPECT_EQ(backend.requestsTo("GET", "/staff/rooms").size(), 1u);
    expectHeaders(backend.requestsTo("GET", "/staff/rooms").front(), false);
    EXPECT_EQ(d->titleLabel()->text(), QStringLiteral("إصدار فاتورة إقامة أو خدمات جديدة"));
    EXPECT_EQ(d->width(), 480);
    auto* rooms = d->findChild<QComboBox*>(QStringLiteral("issueRoom"));
    // A leading "no room" entry plus one entry for each room. The current index is -1, so the
    // placeholder shows until a choice is made.
    ASSERT_EQ(rooms->count(), 3);
    EXPECT_EQ(rooms->itemText(0), QStringLiteral("بدون تحديد غرفة (خدمات عامة)"));
    EXPECT_EQ(rooms->itemText(1), QStringLiteral("غرفة 101 (Suite)"));
    EXPECT_EQ(rooms->itemText(2), QStringLiteral("غرفة 102 (Double)"));
    EXPECT_EQ(rooms->currentIndex(), -1);
    EXPECT_EQ(rooms->placeholderText(), QStringLiteral("بدون تحديد غرفة (خدمات عامة / Walk-in)"));
    // The defaults are a base of 100, services of 0, dollars and paid, which are the values the
    // "defaults" body sends.
    EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("issueAmount"))->text(), QStringLiteral("100"));
    EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("issueServices"))->text(), QStringLiteral("0"));
    EXPECT_TRUE(d->findChild<QPushButton*>(QStringLiteral("issueCurrency_USD"))->isChecked());
    EXPECT_TRUE(d->findChild<QPushButton*>(QStringLiteral("issueStatus_paid"))->isChecked());

    auto* amount = d->findChild<QLineEdit*>(QStringLiteral("issueAmount"));
    // Zero, negatives, non-numbers, empty text, blanks and 0.0 are all refused in place: the
    // dialog stays open and the amount field is marked invalid.
    for (const char* refused : {"0", "-5", "abc", "", "   ", "0.0"}) {
        amount->setText(QString::fromUtf8(refused));
        click(d, "issueSubmit");
        QTest::qWait(30);
        EXPECT_TRUE(d->isVisible()) << refused;
        EXPECT_TRUE(amount->property("invalid").toBool()) << refused;
    }
    EXPECT_EQ(backend.count("POST", "/staff/invoices"), 0);
    // Cancelling must not send either; the second count after the dialog has gone shows that.
    click(d, "issueCancel");
    ASSERT_TRUE(waitUntil([&] { return !modal<Ui::Dialog>("issueInvoiceDialog"); }));
    QTest::qWait(50);
    EXPECT_EQ(backend.count("POST", "/staff/invoices"), 0);
}

// Checks the exact byte order of the JSON body: room_id, amount, service_amount,
// service_description, currency, status.
TEST_F(Invoices, TheIssueBodyKeepsItsKeysInOrder) {
    struct Case {
        const char* name;
        std::function<void(Ui::Dialog*)> fill;
        QByteArray body;
    };
    const Case cases[] = {
        {"defaults", [](Ui::Dialog*) {},
         R"({"room_id":null,"amount":100.0,"service_amount":0.0,"service_description":"","currency":"USD","status":"paid"})"},
        {"room, pounds, unpaid, commas",
         [](Ui::Dialog* d) {
             // Index 1 is the first real room, which is id 7. Commas between groups are read ("
             // 1,250.5 " becomes 1250.5), the description is trimmed, and its quotes are escaped
             // in the body.
             d->findChild<QComboBox*>(QStringLiteral("issueRoom"))->setCurrentIndex(1);
             d->findChild<QLineEdit*>(QStringLiteral("issueAmount"))->setText(QStringLiteral(" 1,250.5 "));
             d->findChild<QLineEdit*>(QStringLiteral("issueServices"))->setText(QStringLiteral("1,500"));
             d->findChild<QLineEdit*>(QStringLiteral("issueDescription"))->setText(QStringLiteral("  ميني بار \"x\" "));
             click(d, "issueCurrency_SYP");
             click(d, "issueStatus_unpaid");
         },
         R"({"room_id":7,"amount":1250.5,"service_amount":1500.0,"service_description":"ميني بار \"x\"","currency":"SYP","status":"unpaid"})"},
        {"room chosen then none, services blank",
         [](Ui::Dialog* d) {
             auto* rooms = d->findChild<QComboBox*>(QStringLiteral("issueRoom"));
             rooms->setCurrentIndex(2);
             // setCurrentIndex does not emit activated, so the signal is emitted by hand, as a
             // user's pick would emit it. Going back to the "no room" entry sends null, and blank
             // services send 0.0.
             rooms->setCurrentIndex(0);
             emit rooms->activated(0);
             d->findChild<QLineEdit*>(QStringLiteral("issueAmount"))->setText(QStringLiteral("3"));
             d->findChild<QLineEdit*>(QStringLiteral("issueServices"))->setText(QStringLiteral("  "));
         },
         R"({"room_id":null,"amount":3.0,"service_amount":0.0,"service_description":"","currency":"USD","status":"paid"})"},
    };
    // A refused reply does not reload the list (see IssueOutcomes), so each case starts from the
    // same tab.
    backend.onJson("POST", "/staff/invoices", 422, R"({"message":"x"})");
    openTab();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what was recorded, so a count of exactly one belongs to this case.
        backend.clearRequests();
        Ui::Dialog* d = openIssueDialog();
        ASSERT_NE(d, nullptr);
        c.fill(d);
        click(d, "issueSubmit");
        ASSERT_TRUE(waitUntil([&] { return backend.count("POST", "/staff/invoices") == 1; }));
        // The dialog is already gone by the time the request is recorded.
        EXPECT_EQ(modal<Ui::Dialog>("issueInvoiceDialog"), nullptr); // closed before sending
        const HttpRequest r = backend.requestsTo("POST", "/staff/invoices").front();
        EXPECT_EQ(r.target, "/api/staff/invoices");
        EXPECT_EQ(r.body, c.body);
        expectHeaders(r, true);
    }
}

TEST_F(Invoices, BothAmountsReadCommasOnlyBetweenGroupsOfThreeAndARefusalStaysInTheDialog) {
    // Each amount field refuses the five texts from refusedIn. The services field also refuses
    // "abc" and "-5". The fragments that are sent include neighbouring keys, so they also show the
    // other field's default, for example an amount of 100.0 when only the services were typed.
    std::vector<TypedAmount> cases = refusedIn({"issueAmount", "issueServices"});
    cases.insert(cases.end(), {
                                  {"issueServices", "abc", nullptr},
                                  {"issueServices", "-5", nullptr},
                                  {"issueAmount", "1,500", R"("amount":1500.0,"service_amount":0.0,)"},
                                  {"issueAmount", " 1,250,000.50 ", R"("amount":1250000.5,)"},
                                  {"issueServices", "1,500", R"("amount":100.0,"service_amount":1500.0,)"},
                                  {"issueServices", ".5", R"("service_amount":0.5,)"},
                              });
    backend.onJson("POST", "/staff/invoices", 422, R"({"message":"x"})");
    openTab();
    for (const TypedAmount& c : cases) {
        Ui::Dialog* d = openIssueDialog();
        ASSERT_NE(d, nullptr);
        submitTypedAmount(d, c, "issueSubmit", "/staff/invoices", {"issueAmount", "issueServices"});
        // The next case can only open its dialog once the form has closed, whether it sent or was
        // rejected.
        ASSERT_TRUE(waitUntil([&] { return !ModalLayer::activeDialog(); }));
    }
}

// reloads: the list loads again; receipt: the receipt dialog opens; error: the global error dialog
// shows; refused: the text of the red bar.
struct IssueCase {
    const char* name;
    HttpResponse reply;
    bool reloads;
    bool receipt;
    bool error;
    QString refused = {}; // the red bar of a refusal; empty: none
};

namespace {
// An error dialog's text after its heading: the Arabic text of the kind of error, never the
// transport's words.
void expectArabicAfter(const QString& message, const QString& heading) {
    // The message must begin with the heading and go on with some text, and that text may hold no
    // Latin letter.
    EXPECT_TRUE(message.startsWith(heading)) << message.toStdString();
    const QString rest = message.mid(heading.size());
    EXPECT_FALSE(rest.isEmpty());
    EXPECT_FALSE(rest.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << message.toStdString();
}
} // namespace

TEST_F(Invoices, IssueOutcomes) {
    // Shortens the default timeout, so the "hang" case ends inside the wait of errorDialog.
    Api::setDefaultTimeoutMs(scaledMs(1000)); // a hang ends soon, a loaded machine still answers in time
    // A success with an invoice reloads the list and opens the receipt, while a success without
    // one only reloads. A 422 shows the server's message in red, and a 201 counts as a server
    // error, also shown as a red bar. An HTML page, an empty 200 and a hang each open the error
    // dialog.
    const IssueCase cases[] = {
        {"issued",
         HttpResponse::json(200, R"({"message":"ok","invoice":{"id":77,"invoice_number":"INV-77","total":"1,500"}})"),
         true, true, false},
        {"issued without invoice", HttpResponse::json(200, R"({"message":"ok"})"), true, false, false},
        {"refused", HttpResponse::json(422, R"({"message":"المبلغ غير صالح"})"), false, false, false,
         QStringLiteral("المبلغ غير صالح")},
        {"201", HttpResponse::json(201, R"({"invoice":{"id":1}})"), false, false, false,
         WriteAction::kindText(Api::ErrorKind::Server)},
        {"html error page", HttpResponse{500, "text/html", "<html>oops</html>", 0, false}, false, false, true},
        {"empty 200", HttpResponse{200, "application/json", "", 0, false}, false, false, true},
        {"hang", HttpResponse{200, "application/json", "", 0, true}, false, false, true},
    };
    openTab();
    for (const IssueCase& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBar::resetForTests();
        backend.once("POST", "/staff/invoices", c.reply);
        const int before = loads();
        Ui::Dialog* d = openIssueDialog();
        ASSERT_NE(d, nullptr);
        click(d, "issueSubmit");
        if (c.error) {
            const auto [message, title] = errorDialog();
            expectArabicAfter(message, QStringLiteral("حدث خطأ أثناء إصدار الفاتورة: "));
            EXPECT_EQ(title, QStringLiteral("تنبيه أثناء إصدار الفاتورة"));
            // Deletes the error dialog, so the next case finds a new one and the check for no
            // dialog is not misled.
            delete host->findChild<QWidget*>(QStringLiteral("globalErrorDialog"));
        } else if (c.reloads) {
            waitForLoads(before + 1);
        }
        if (c.receipt) {
            ASSERT_TRUE(waitUntil([&] { return receipt() != nullptr; }));
            // The receipt gets the reply's invoice object just as it came, with its total still as
            // text.
            EXPECT_EQ(receipt()->invoice(), Json::parse(R"({"id":77,"invoice_number":"INV-77","total":"1,500"})"));
            EXPECT_EQ(ModalLayer::activeDialog(), receipt()); // modal: the windows beneath take no input
            delete receipt();
        } else {
            // Gives a receipt time to appear, if one wrongly would, before checking that there is
            // none.
            QTest::qWait(300);
            EXPECT_EQ(receipt(), nullptr);
        }
        // Only the successes reload the list.
        EXPECT_EQ(loads(), before + (c.reloads ? 1 : 0));
        // The receipt is the only confirmation; a refusal is said in red.
        if (c.refused.isEmpty())
            EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
        else
            WAIT_EQ(lastShownBar(), (ShownBar{c.refused, Ui::Tone::Danger}));
    }
}

TEST_F(Invoices, TheIssueDialogOpensWithoutRoomsWhenTheyCannotBeLoaded) {
    Api::setDefaultTimeoutMs(scaledMs(1000)); // a hang ends soon, a loaded machine still answers in time
    openTab();
    for (const LoadFault& f : loadFaults()) {
        // A data list is the normal shape of the rooms reply, so that fault would load one room
        // rather than fail.
        if (f.name == std::string("data a list"))
            continue; // the rooms' own shape
        SCOPED_TRACE(f.name);
        backend.once("GET", "/staff/rooms", f.reply);
        Ui::Dialog* d = openIssueDialog();
        ASSERT_NE(d, nullptr);
        // One entry: only "no room" remains, and the dialog still opens.
        EXPECT_EQ(d->findChild<QComboBox*>(QStringLiteral("issueRoom"))->count(), 1);
        d->reject();
        ASSERT_TRUE(waitUntil([&] { return !ModalLayer::activeDialog(); }));
    }
    // A standing reply without a data key gives the same single entry.
    backend.onJson("GET", "/staff/rooms", 200, R"({"message":"no rooms key"})");
    Ui::Dialog* d = openIssueDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->findChild<QComboBox*>(QStringLiteral("issueRoom"))->count(), 1);
}

struct PayCase {
    const char* name;
    HttpResponse reply;
    bool paid;
    bool receipt;
    bool error;
    QString refused = {}; // the red bar of a refusal; empty: none
};

// A success reloads the list and shows a green bar, plus a receipt when the reply carries an
// invoice. A 409 shows the server's message in red, and an HTML 500 shows the server kind text in
// red without reading the body. An HTML 200 and a hang open the error dialog.
TEST_F(Invoices, PayingSendsNoBodyAndDecodesOnlyASuccess) {
    Api::setDefaultTimeoutMs(scaledMs(1000)); // a hang ends soon, a loaded machine still answers in time
    const PayCase cases[] = {
        {"paid", HttpResponse::json(200, R"({"message":"server text","invoice":{"id":2,"status":"paid"}})"), true, true,
         false},
        {"paid without invoice", HttpResponse::json(200, R"({})"), true, false, false},
        {"refused", HttpResponse::json(409, R"({"message":"مسددة مسبقاً"})"), false, false, false,
         QStringLiteral("مسددة مسبقاً")},
        {"html 500 is not read", HttpResponse{500, "text/html", "<html/>", 0, false}, false, false, false,
         WriteAction::kindText(Api::ErrorKind::Server)},
        {"html 200", HttpResponse{200, "text/html", "<html/>", 0, false}, false, false, true},
        {"hang", HttpResponse{200, "application/json", "", 0, true}, false, false, true},
    };
    openTab();
    for (const PayCase& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBar::resetForTests();
        backend.once("POST", "/staff/invoices/2/pay", c.reply);
        // Clearing the recorded requests also resets the GET count, so a reload is expected as
        // load 1 below.
        backend.clearRequests();
        click(tab, "invoicePay_2");
        ASSERT_TRUE(waitUntil([&] { return backend.count("POST", "/staff/invoices/2/pay") == 1; }));
        const HttpRequest r = backend.requestsTo("POST", "/staff/invoices/2/pay").front();
        EXPECT_EQ(r.target, "/api/staff/invoices/2/pay");
        // The payment is a POST without a body, so it carries no Content-Type.
        EXPECT_TRUE(r.body.isEmpty());
        expectHeaders(r, false);
        if (c.error) {
            const auto [message, title] = errorDialog();
            expectArabicAfter(message, QStringLiteral("حدث خطأ أثناء سداد الفاتورة: "));
            EXPECT_EQ(title, QStringLiteral("تنبيه أثناء سداد الفاتورة"));
            delete host->findChild<QWidget*>(QStringLiteral("globalErrorDialog"));
        }
        if (c.paid) {
            // The count is 1 rather than before + 1, because the requests were cleared above.
            waitForLoads(1);
            EXPECT_EQ(lastShownBar(),
                      (ShownBar{QStringLiteral("تم سداد الفاتورة وإيداع القيد المحاسبي بنجاح."), Ui::Tone::Success}))
                << "a green bar";
        } else {
            QTest::qWait(200);
            EXPECT_EQ(loads(), 0);
            if (c.refused.isEmpty())
                EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
            else
                EXPECT_EQ(lastShownBar(), (ShownBar{c.refused, Ui::Tone::Danger}));
        }
        if (c.receipt) {
            ASSERT_TRUE(waitUntil([&] { return receipt() != nullptr; }));
            // The receipt holds the invoice from the reply, not the row's record from the list.
            EXPECT_EQ(receipt()->invoice(), Json::parse(R"({"id":2,"status":"paid"})"));
            delete receipt();
        } else {
            QTest::qWait(250);
            EXPECT_EQ(receipt(), nullptr);
        }
    }
}

// Keyboard alone: a closed dialog gives the keyboard back to the button that opened it, or to the
// tab when the reload took that button away (a paid row has no "سداد"), never to the side bar.
TEST_F(Invoices, AClosedDialogGivesTheKeyboardBackToItsOpenerOrTheTab) {
    // A side-bar button on the main window is a focus target that the dialogs must never return
    // to.
    QPushButton* sidebar = Ui::button(QStringLiteral("لوحة المؤشرات"), QStringLiteral("sidebarOverview"), host.get());
    sidebar->show();
    openTab();
    auto* create = tab->findChild<QPushButton*>(QStringLiteral("invoicesCreate"));
    QTest::mouseClick(create, Qt::LeftButton);
    QPointer<Ui::Dialog> issue;
    ASSERT_TRUE(waitUntil([&] { return (issue = modal<Ui::Dialog>("issueInvoiceDialog")) != nullptr; }));
    // Escape closes the issue dialog, and focus goes back to the create button that opened it.
    pressKeyIn(issue, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == host.get(); }));
    EXPECT_EQ(QApplication::focusWidget(), create);

    // The reload after the payment shows invoice 2 as paid, so its pay button, the dialog's
    // opener, no longer exists.
    backend.once("POST", "/staff/invoices/2/pay", HttpResponse::json(200, R"({"invoice":{"id":2,"status":"paid"}})"));
    backend.once("GET", "/staff/invoices",
                 HttpResponse::json(200, R"({"data":{"data":[{"id":2,"invoice_number":"INV-2","status":"paid"}]}})"));
    QTest::mouseClick(tab->findChild<QPushButton*>(QStringLiteral("invoicePay_2")), Qt::LeftButton);
    QPointer<InvoicePrintReceiptDialog> shown;
    ASSERT_TRUE(waitUntil([&] { return (shown = receipt()) != nullptr && shown->isVisible(); }));
    ASSERT_EQ(tab->findChild<QPushButton*>(QStringLiteral("invoicePay_2")), nullptr) << "the paid row has no pay";
    pressKeyIn(shown, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == host.get(); }));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    // With the opener gone, focus must land on a control inside the tab, not on the side bar and
    // not on the tab's scroll area.
    EXPECT_NE(focus, sidebar);
    EXPECT_TRUE(tab->isAncestorOf(focus)) << focus->objectName().toStdString();
    EXPECT_EQ(qobject_cast<QScrollArea*>(focus), nullptr) << "a control of the tab, not its page";
}

TEST_F(Invoices, DeletingAsksForTheReasonAndSendsItTrimmed) {
    openTab();
    // A standing reply, so the blank attempt and the real confirmation meet the same answer.
    backend.onJson("DELETE", "/staff/invoices/2", 200, R"({"message":"حُذفت"})");
    QString title, warning, prefill;
    bool stayedOpen = false;
    click(tab, "invoiceDelete_2");
    {
        auto* d = modal<QDialog>("deleteInvoiceDialog");
        ASSERT_NE(d, nullptr);
        title = Ui::plain(static_cast<Ui::Dialog*>(d)->titleLabel()->text());
        warning = Ui::plain(d->findChild<QLabel*>(QStringLiteral("deleteInvoiceDialogText"))->text());
        auto* reason = d->findChild<QPlainTextEdit*>(QStringLiteral("deleteInvoiceReason"));
        prefill = reason->toPlainText();
        // A reason made only of blanks and a newline is refused, and the dialog stays open.
        reason->setPlainText(QStringLiteral("  \n "));
        click(d, "deleteInvoiceConfirm");
        stayedOpen = d->isVisible();
        // Leading and trailing spaces and the newline are trimmed before the reason goes into the
        // body.
        reason->setPlainText(QStringLiteral("  خطأ في الإدخال \n"));
        click(d, "deleteInvoiceConfirm");
    }
    // The title uses the invoice number, with a "#" put in front of it.
    EXPECT_EQ(title, QStringLiteral("🗑️ حذف الفاتورة رقم #INV-2"));
    EXPECT_EQ(warning, QStringLiteral("تنبيه: سيتم نقل هذه الفاتورة إلى سجل المحذوفات والرقابة الإدارية مع حفظ نسخة "
                                      "Snapshot كاملة منها ولن تحذف من السجلات الرقابية نهائياً."));
    // The reason field opens with a default text already filled in.
    EXPECT_EQ(prefill, QStringLiteral("إلغاء الفاتورة بالاتفاق مع الإدارة"));
    EXPECT_TRUE(stayedOpen);
    ASSERT_TRUE(waitUntil([&] { return backend.count("DELETE", "/staff/invoices/2") == 1; }));
    const HttpRequest r = backend.requestsTo("DELETE", "/staff/invoices/2").front();
    EXPECT_EQ(r.target, "/api/staff/invoices/2");
    EXPECT_EQ(r.body, QByteArray(R"({"reason":"خطأ في الإدخال"})"));
    // The deletion has a body, so Content-Type follows Authorization and Accept.
    expectHeaders(r, true);
    // Two loads: the first open and the reload after a successful deletion.
    waitForLoads(2);
    EXPECT_EQ(lastShownBar(), (ShownBar{QStringLiteral("حُذفت"), Ui::Tone::Success})) << "a green bar";

    // Cancelling sends nothing; a reference without a number is the id.
    click(tab, "invoiceDelete_3");
    {
        auto* d = modal<QDialog>("deleteInvoiceDialog");
        title = Ui::plain(static_cast<Ui::Dialog*>(d)->titleLabel()->text());
        click(d, "deleteInvoiceCancel");
    }
    EXPECT_EQ(title, QStringLiteral("🗑️ حذف الفاتورة رقم #3"));
    QTest::qWait(100);
    EXPECT_EQ(backend.count("DELETE", "/staff/invoices/3"), 0);
}

TEST_F(Invoices, DeleteOutcomes) {
    constexpr Ui::Tone green = Ui::Tone::Success, red = Ui::Tone::Danger;
    // A success shows the server's message, or a fixed text when the message is missing or is not
    // a text, and it reloads. A refusal shows the server's message in red, or the tab's own
    // failure text when the message is null or the body is HTML, and it does not reload.
    const DeleteCase cases[] = {
        {"deleted", HttpResponse::json(200, R"({"message":"تم الحذف"})"), "تم الحذف", green, true},
        {"deleted without message", HttpResponse::json(200, R"({})"),
         "تم حذف الفاتورة وتوثيق العملية في سجل المحذوفات.", green, true},
        {"refused", HttpResponse::json(422, R"({"message":"لا يمكن"})"), "لا يمكن", red, false},
        {"refused without message", HttpResponse::json(500, R"({"message":null})"), "تعذر حذف الفاتورة.", red, false},
        // What does not read is said too, in the screen's own words for the failure.
        {"html", HttpResponse{500, "text/html", "<html/>", 0, false}, "تعذر حذف الفاتورة.", red, false},
        // Deleted whatever the shape of its "message": the fixed text, and the list reloads.
        {"deleted, message not a text", HttpResponse::json(200, R"({"message":{"a":1}})"),
         "تم حذف الفاتورة وتوثيق العملية في سجل المحذوفات.", green, true},
    };
    openTab();
    // The standing list reply stays the same, so every case ends with the same five rows.
    deleteThroughCases({std::begin(cases), std::end(cases)}, QStringLiteral("invoiceDelete_1"), "/staff/invoices/1",
                       kInvoiceReason, QStringLiteral("invoicesTable"), 5);
}

TEST_F(Invoices, AfterADeletionTheOldRowsStayUntilTheReloadAnswers) {
    openTab();
    // The reload answers with a single row, and the five old rows must stay shown until it
    // arrives.
    expectOldRowsUntilTheReloadAnswers(QStringLiteral("invoiceDelete_1"), "/staff/invoices/1", kInvoiceReason,
                                       R"({"data":{"data":[{"id":2}]}})", 5);
}

TEST_F(Invoices, TheOwnerMayPrintAndSaveButNotWrite) {
    openTab();
    // The role changes after the tab is already open; the check for write rights is made when a
    // button is pressed.
    loginAsOwner();
    backend.clearRequests();
    // Create, pay and delete open no dialog and send nothing for the owner, and they show no bar.
    EXPECT_EQ(dialogsOpenedBy(tab, {"invoicesCreate", "invoicePay_2", "invoiceDelete_2"}), 0);
    EXPECT_EQ(ModalLayer::activeDialog(), nullptr);
    EXPECT_TRUE(backend.requests().empty());
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
    // The buttons are there and enabled for the owner too.
    EXPECT_TRUE(tab->findChild<QPushButton*>(QStringLiteral("invoicePay_2"))->isEnabled());

    // Printing and saving are still allowed: the print opens one file, and the download writes the
    // chosen file.
    click(tab, "invoicePrint_1");
    EXPECT_EQ(files->opened.size(), 1);
    saveDialog->answer = dir.filePath(QStringLiteral("owner.html"));
    click(tab, "invoiceDownload_1");
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(dir.filePath(QStringLiteral("owner.html"))); }));
}

TEST_F(Invoices, PrintingHandsTheA4DocumentToThePrintService) {
    openTab();
    click(tab, "invoicePrint_1");
    ASSERT_EQ(files->opened.size(), 1); // no browser: the page goes to the default program
    QFile page(files->opened.first());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    // The printed page is HTML, with the invoice number in its title and the guest's name in its
    // body.
    EXPECT_TRUE(html.contains(QStringLiteral("<title>فاتورة رسمية INV-1</title>")));
    EXPECT_TRUE(html.contains(QStringLiteral("Omar")));
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());

    // A failed opener turns the print into the global error dialog, not into a bar.
    files->result = false; // nothing can show the page
    click(tab, "invoicePrint_1");
    const auto [message, title] = errorDialog();
    EXPECT_TRUE(message.startsWith(QStringLiteral("تعذر تشغيل أمر الطباعة: "))) << message.toStdString();
    EXPECT_EQ(title, QStringLiteral("تنبيه أثناء طباعة الفاتورة"));
}

TEST_F(Invoices, DownloadingProposesTheNumberAndNamesTheFileWritten) {
    // Numbers with "#" characters, a missing number and a blank number test the name proposed for
    // the saved file.
    backend.onJson("GET", "/staff/invoices", 200, R"({"data":{"data":[
        {"id":11,"invoice_number":"#INV-7"},{"id":12},{"id":13,"invoice_number":"  "},{"id":14,"invoice_number":"A#1#"}]}})");
    openTab();
    // The save dialog is cancelled, so only the proposed names are recorded and no bar appears.
    saveDialog->answer = std::nullopt; // cancelled
    for (int id : {11, 12, 13, 14})
        click(tab, QStringLiteral("invoiceDownload_%1").arg(id));
    ASSERT_TRUE(waitUntil([&] { return saveDialog->proposedNames.size() == 4; }));
    // The "#" characters are removed from the number, and a missing or blank number falls back to
    // the id.
    EXPECT_EQ(saveDialog->proposedNames,
              (QStringList{"فاتورة_INV-7.pdf", "فاتورة_12.pdf", "فاتورة_13.pdf", "فاتورة_A1.pdf"}));
    // Label and pattern pairs separated by "|": PDF first, then HTML, then all files.
    EXPECT_EQ(saveDialog->filters.first(),
              QStringLiteral("ملفات PDF (*.pdf)|*.pdf|ملفات HTML (*.html)|*.html|جميع الملفات (*.*)|*.*"));
    QTest::qWait(50);
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());

    // Without a browser a PDF cannot be made: the document is kept as HTML beside the chosen name,
    // and the bar names and opens that file.
    saveDialog->answer = dir.filePath(QStringLiteral("out/inv.pdf"));
    click(tab, "invoiceDownload_11");
    // ".html" is appended to the chosen name, because no PDF can be produced.
    const QString written = dir.filePath(QStringLiteral("out/inv.pdf.html"));
    ASSERT_TRUE(waitUntil([&] { return !MessageBar::shownTexts().isEmpty(); }));
    EXPECT_EQ(lastShownBar(), (ShownBar{savedFileText(QStringLiteral("✓ تم حفظ وتنزيل الفاتورة بنجاح في:"), written),
                                        Ui::Tone::Success}))
        << "a green bar";
    QFile saved(written);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(saved.readAll()).contains(QStringLiteral("<title>فاتورة رسمية #INV-7</title>")));
    QTest::qWait(4500); // the bar with an action stays
    EXPECT_EQ(MessageBar::visibleText(), lastBar());
    // The bar's action opens the written file through the file opener.
    MessageBar::triggerVisibleAction();
    EXPECT_EQ(files->opened, QStringList{written});

    MessageBar::resetForTests();
    // A path in a directory that does not exist cannot be written, which gives the red failure
    // bar.
    saveDialog->answer = QStringLiteral("/proc/no-such-dir/x.html");
    click(tab, "invoiceDownload_12");
    ASSERT_TRUE(waitUntil([&] { return !MessageBar::shownTexts().isEmpty(); }));
    EXPECT_EQ(lastShownBar(), (ShownBar{QStringLiteral("تعذر حفظ الفاتورة، يرجى المحاولة مجدداً."), Ui::Tone::Danger}))
        << "a red bar";
}

TEST_F(Invoices, ADelayedReceiptOrALateReplyIsDroppedWhenTheTabHasClosed) {
    // Any receipt dialog that gets built is counted, whoever its parent.
    struct Watch : QObject {
        int built = 0;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Polish && qobject_cast<InvoicePrintReceiptDialog*>(o))
                ++built;
            return false;
        }
    } watch;
    // Installed on the application, so the filter sees every object whatever its parent.
    qApp->installEventFilter(&watch);

    // The issue succeeds with an invoice, which would lead to a receipt.
    backend.onJson("POST", "/staff/invoices", 200, R"({"invoice":{"id":5}})");
    openTab();
    Ui::Dialog* d = openIssueDialog();
    ASSERT_NE(d, nullptr);
    // The reply starts the reload (the busy state, held here by a reload that never answers) and
    // the receipt's 150 ms wait at once: the tab closes within that wait.
    backend.once("GET", "/staff/invoices", HttpResponse{200, "application/json", "", 0, true});
    click(d, "issueSubmit");
    ASSERT_TRUE(waitUntil([&] { return busy(); }));
    // The tab is deleted within the receipt's 150 ms wait, so its delayed step must find the tab
    // gone.
    delete tab;
    tab = nullptr;
    // 400 ms is well past that 150 ms wait.
    QTest::qWait(400);
    EXPECT_EQ(watch.built, 0);

    // A payment answered after the tab closed shows nothing.
    HttpResponse late = HttpResponse::json(200, R"({"invoice":{"id":2}})");
    // The payment reply comes 200 ms after the request, once the tab below has already been
    // deleted.
    late.delayMs = 200;
    backend.once("POST", "/staff/invoices/2/pay", late);
    openTab();
    click(tab, "invoicePay_2");
    ASSERT_TRUE(waitUntil([&] { return backend.count("POST", "/staff/invoices/2/pay") == 1; }));
    delete tab;
    tab = nullptr;
    QTest::qWait(600);
    EXPECT_EQ(watch.built, 0);
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
    EXPECT_FALSE(hasErrorDialog());
    // The filter is removed before watch, a local, goes out of scope, so the application keeps no
    // pointer to it.
    qApp->removeEventFilter(&watch);
}

TEST_F(Invoices, EnglishSwitchesTheToolsAndTheTableButNotTheCardsDialogsAndMessages) {
    openTab();
    // Switching the locale relabels the tab that is already open, without a reload.
    AppLocale::setLocale(QStringLiteral("en"));
    EXPECT_EQ(buttonText("invoicesChip_all"), QStringLiteral("All"));
    // The counts are unchanged from the Arabic run of kInvoices: three paid and two unpaid.
    EXPECT_EQ(buttonText("invoicesChip_paid"), QStringLiteral("Paid (3)"));
    EXPECT_EQ(buttonText("invoicesChip_unpaid"), QStringLiteral("Unpaid (2)"));
    EXPECT_EQ(tab->findChild<QPushButton*>(QStringLiteral("invoicesCreate"))->accessibleName(),
              QStringLiteral("New Invoice"));
    EXPECT_EQ(buttonText("invoicesSearchButton"), QStringLiteral("Search"));
    EXPECT_EQ(tab->findChild<QLineEdit*>(QStringLiteral("invoicesSearch"))->placeholderText(),
              QStringLiteral("Search by invoice # or guest..."));
    EXPECT_EQ(tab->findChild<QToolButton*>(QStringLiteral("invoicesRefresh"))->toolTip(), QStringLiteral("Refresh"));
    // The table is checked for null and waited on, because its headers only switch a moment after
    // the locale changes.
    ASSERT_TRUE(waitUntil([&] { return table() && table()->headerText(0) == QStringLiteral("Invoice #"); }));
    EXPECT_EQ(table()->headerText(8), QStringLiteral("Actions"));
    EXPECT_EQ(cell(0, 6), QStringLiteral("Paid"));
    EXPECT_EQ(cell(1, 6), QStringLiteral("Unpaid"));
    EXPECT_EQ(text("invoiceRoom_1"), QStringLiteral("Room 101"));
    // The fallback guest text stays Arabic in English.
    EXPECT_EQ(text("invoiceGuest_2"), QStringLiteral("نزيل"));
    EXPECT_EQ(buttonText("invoicePay_2"), QStringLiteral("Pay"));
    EXPECT_EQ(tab->findChild<QToolButton*>(QStringLiteral("invoiceDelete_2"))->toolTip(),
              QStringLiteral("Delete & Record in Audit Log"));
    // The cards stay Arabic.
    EXPECT_EQ(text("invoicesTotalFigure"), QStringLiteral("5 فاتورة"));
    EXPECT_EQ(text("invoicesUnpaidFigure"), QStringLiteral("2 معلقة"));

    // The payment's success bar stays in Arabic.
    backend.onJson("POST", "/staff/invoices/2/pay", 200, R"({})");
    click(tab, "invoicePay_2");
    ASSERT_TRUE(waitUntil([&] { return !MessageBar::shownTexts().isEmpty(); }));
    EXPECT_EQ(lastShownBar(),
              (ShownBar{QStringLiteral("تم سداد الفاتورة وإيداع القيد المحاسبي بنجاح."), Ui::Tone::Success}));

    MessageBar::resetForTests();
    // The save failure bar follows the locale.
    saveDialog->answer = QStringLiteral("/proc/no-such-dir/x.html");
    click(tab, "invoiceDownload_1");
    ASSERT_TRUE(waitUntil([&] { return !MessageBar::shownTexts().isEmpty(); }));
    EXPECT_EQ(lastShownBar(),
              (ShownBar{QStringLiteral("Failed to save invoice, please try again."), Ui::Tone::Danger}));
    MessageBar::resetForTests();
    saveDialog->answer = dir.filePath(QStringLiteral("en.html"));
    click(tab, "invoiceDownload_1");
    ASSERT_TRUE(waitUntil([&] { return !MessageBar::shownTexts().isEmpty(); }));
    // The save success text follows the locale too, and is built with the written path.
    EXPECT_EQ(lastShownBar(), (ShownBar{savedFileText(QStringLiteral("✓ Invoice downloaded and saved successfully at:"),
                                                      dir.filePath("en.html")),
                                        Ui::Tone::Success}));

    // The issue dialog's title stays Arabic.
    Ui::Dialog* d = openIssueDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->titleLabel()->text(), QStringLiteral("إصدار فاتورة إقامة أو خدمات جديدة"));
}

TEST_F(Invoices, BothFinanceListsAreRegisteredSubTabs) {
    // Registers the finance screens under the names that buildRegistered looks up.
    FinanceModule::registerScreens();
    std::unique_ptr<QWidget> invoices(ScreenFactory::buildRegistered(QStringLiteral("invoices"), host.get()));
    std::unique_ptr<QWidget> accounts(ScreenFactory::buildRegistered(QStringLiteral("accounts"), host.get()));
    EXPECT_NE(dynamic_cast<InvoicesTab*>(invoices.get()), nullptr);
    EXPECT_NE(dynamic_cast<CashBookTab*>(accounts.get()), nullptr);
    // The invoices tab is built right to left.
    EXPECT_EQ(invoices->layoutDirection(), Qt::RightToLeft);
}

// A keyboard user pays an invoice with Space: the list reloads, the receipt opens and is closed, and
// the keyboard is back on that invoice's row, whether the reload ends before the receipt opens or
// while it is open; when the invoice has left the list, on the control nearest its row's place; never
// in the side bar.
TEST_F(Invoices, AfterPayingByKeyboardAndClosingTheReceiptTheKeyboardIsBackOnTheRow) {
    // The same list with invoice 2 marked paid, so its pay button disappears after the reload.
    const QByteArray paidList = QByteArray(kInvoices).replace(R"("id":2,"invoice_number":"INV-2","status":"unpaid")",
                                                              R"("id":2,"invoice_number":"INV-2","status":"paid")");
    // Shows that the replacement found its text; otherwise both lists would be the same.
    ASSERT_NE(paidList, QByteArray(kInvoices));
    // The paid invoice leaves the list (an "unpaid" filter): the invoice after it moves up to its row.
    const QByteArray otherList = R"({"data":{"data":[
 {"id":1,"invoice_number":"INV-1","status":"paid","total":10},
 {"id":6,"invoice_number":"INV-6","status":"unpaid","total":60}]}})";
    // reloadDelayMs decides whether the reload ends before the receipt opens (0) or while it is
    // open (500). record is the end of the object name of the control that must end up with focus.
    struct Case {
        const char* name;
        int reloadDelayMs;
        QByteArray reload;
        const char* record; // the record whose control takes the keyboard
    };
    // "_2" accepts any remaining control of invoice 2, since its pay button has gone. With the
    // other list, invoice 6 has moved up into row 2, so its pay button takes focus.
    const Case cases[] = {{"reload before the receipt", 0, paidList, "_2"},
                          {"reload while the receipt is open", 500, paidList, "_2"},
                          {"record gone, reload before the receipt", 0, otherList, "invoicePay_6"},
                          {"record gone, reload while the receipt is open", 500, otherList, "invoicePay_6"}};
    QPushButton* sidebar = KeyboardUse::addSidebar(host.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.onJson("GET", "/staff/invoices", 200, kInvoices);
        tab = KeyboardUse::openBelowSidebar<InvoicesTab>(host.get(), &InvoicesTab::invoicesLoaded);
        // The spy is made after the first load, so it counts only the reload that follows the
        // payment.
        QSignalSpy loaded(tab, &InvoicesTab::invoicesLoaded);
        backend.once("POST", "/staff/invoices/2/pay",
                     HttpResponse::json(200, R"({"invoice":{"id":2,"status":"paid"}})"));
        backend.on("GET", "/staff/invoices", HttpResponse{200, "application/json", c.reload, c.reloadDelayMs, false});

        // Gives focus the way the Tab key would, so the button reacts to Space as it does for a
        // keyboard user.
        KeyboardUse::focusAsByTab(tab->findChild<QWidget*>(QStringLiteral("invoicePay_2")));
        KeyboardUse::press(Qt::Key_Space);
        ASSERT_TRUE(waitUntil([&] { return receipt() != nullptr; }));
        // With a delayed reload, the receipt is already open while the list is still busy.
        if (c.reloadDelayMs > 0) {
            EXPECT_TRUE(busy()) << "the receipt opens while the list reloads";
        }
        ASSERT_TRUE(waitUntil([&] { return loaded.count() == 1; }));
        // Whichever list arrives, invoice 2 no longer has a pay button.
        EXPECT_EQ(buttonText("invoicePay_2"), QStringLiteral("<none>")) << "the reload shows it paid";
        receipt()->reject();
        ASSERT_TRUE(waitUntil([&] { return receipt() == nullptr || !receipt()->isVisible(); }));
        ASSERT_TRUE(waitUntil([&] { return KeyboardUse::focusName().endsWith(QLatin1String(c.record)); }))
            << "on " << KeyboardUse::focusName().toStdString();
        EXPECT_TRUE(KeyboardUse::focusInside(table()));
        EXPECT_NE(QApplication::focusWidget(), sidebar);
        // Deletes the tab and clears the bars and pending requests, so the next case starts from a
        // new tab.
        delete tab;
        tab = nullptr;
        MessageBar::resetForTests();
        drainRequests();
    }
}

} // namespace
