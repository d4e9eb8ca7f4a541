/*
 * Drives the deletion-logs tab against a scripted backend and checks what it sends and what it
 * shows. The fixture answers every log GET with kLogs unless a test registers its own reply first,
 * opens the tab by waiting for logsLoaded, and reaches widgets by object name. The tests cover the
 * query built from the type filter and the search box, the summary cards and cells drawn from
 * loosely typed JSON, how text amounts are parsed, the empty and busy states, reloads that fail or
 * overlap, and the snapshot viewer each row opens.
 */
#include "OperationsTabsFixture.h"
#include "ui/ModalLayer.h"

#include "operations/DeletionLogsTab.h"
#include "operations/SnapshotPreviewDialog.h"

#include "ui/Badges.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Four entries that stress the cell formatting. The first is a full invoice carrying both a user
// object and an older user_name. The second is a booking whose room number is the integer 0 and
// whose user has no name. The third has a text amount, an empty room and no type or currency. The
// fourth is a refund with a negative amount. The summary mixes a numeric SYP total with a text USD
// total.
const char* kLogs = R"({"data":{"current_page":1,"data":[
 {"id":1,"record_type":"invoice","reference_number":"INV-2026-0901","guest_name":"رهف العظمة","room_number":"204",
  "amount":130.0,"currency":"USD","reason":"فاتورة مكررة","user":{"id":3,"name":"سامر"},"user_name":"قديم",
  "deleted_at":"2026-11-03 13:10:00","snapshot":{"id":901,"total":130.0}},
 {"id":2,"record_type":"booking","guest_name":"ماهر","room_number":0,"amount":1250000,"currency":"SYP","user":{"id":2}},
 {"id":3,"amount":"1,250.50","room_number":"","reason":"سبب"},
 {"id":4,"record_type":"refund","amount":-1234,"currency":"USD"}
]},"summary":{"total_count":4,"total_syp":5200000.0,"total_usd":"1,380.5"}})";

// Every helper reads the tab field, so open() must run before any of them.
class DeletionLogs : public OperationsTest {
protected:
    void SetUp() override {
        OperationsTest::SetUp();
        // A test that registers another onJson for this path before calling open() gets its own
        // reply instead, as the no-summary and text-amount tests do.
        backend.onJson("GET", "/staff/deletion-logs", 200, kLogs);
    }

    // Stores the tab in the field and waits for the first logsLoaded, so rows and cards are filled
    // when it returns.
    DeletionLogsTab* open() { return tab = openTab<DeletionLogsTab>(&DeletionLogsTab::logsLoaded); }
    Ui::RowTable* table() { return child<Ui::RowTable>(tab, "deletionLogsTable"); }
    QString cell(int row, int column) { return table()->cellText(row, column); }
    QString figure(const char* name) { return Ui::plain(child<QLabel>(tab, name)->text()); }

    // Runs a load trigger and waits for its load to end; answers the target it sent.
    QByteArray load(const std::function<void()>& trigger) {
        // The spy is created before the trigger runs, so the wait watches the load that this
        // trigger starts.
        QSignalSpy loaded(tab, &DeletionLogsTab::logsLoaded);
        // Clearing first leaves requests() holding only what the trigger sent. If nothing was
        // sent, an empty QByteArray comes back rather than an older target.
        backend.clearRequests();
        trigger();
        EXPECT_TRUE(loaded.wait(5000));
        return backend.requests().empty() ? QByteArray() : backend.requests().back().target;
    }

    void chooseType(const char* value) {
        auto* combo = child<QComboBox>(tab, "deletionLogsType");
        // The value must be item data that the combo holds; an unknown value gives index -1.
        const int index = combo->findData(QString::fromLatin1(value));
        combo->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt reserves for user choices, so it is
        // emitted here to make the tab react as if a user picked the filter.
        emit combo->activated(index);
    }

    SnapshotPreviewDialog* preview(int id) {
        click(tab, QStringLiteral("deletionLogPreview_%1").arg(id));
        // Returns nullptr when no dialog is active or the active one is not a
        // SnapshotPreviewDialog.
        return qobject_cast<SnapshotPreviewDialog*>(ModalLayer::activeDialog());
    }

    DeletionLogsTab* tab = nullptr;
};

TEST_F(DeletionLogs, EveryLoadSendsTheFilterAsItIsAndTheSearchEncodedAfterQ) {
    open();
    // The first load sends the default filter all and an empty q. Both parameters are always
    // present.
    EXPECT_EQ(backend.last().target, "/api/staff/deletion-logs?record_type=all&q=");
    expectHeaders(backend.last(), false);
    EXPECT_TRUE(backend.last().body.isEmpty());

    auto* search = child<QLineEdit>(tab, "deletionLogsSearch");
    EXPECT_EQ(search->placeholderText(), "بحث في سجل المحذوفات (رقم المرجع، النزيل، الغرفة، السبب)...");
    auto* combo = child<QComboBox>(tab, "deletionLogsType");
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), "جميع المحذوفات");
    EXPECT_EQ(combo->itemText(1), "الفواتير فقط");
    EXPECT_EQ(combo->itemText(2), "حجوزات النزلاء فقط");

    // Typing alone loads nothing.
    search->setText("رهف");
    // Editing the box alone sends nothing; only Enter, the apply button or a filter choice loads.
    EXPECT_TRUE(sendsNothing());

    struct Case {
        const char* filter; // nullptr: keep the current one
        const char* search;
        const char* trigger; // "enter", "button" or "filter"
        const char* target;
    };
    // Surrounding spaces and tabs are trimmed, so " \t " sends an empty q. Space becomes %20, &
    // becomes %26, / becomes %2F, # becomes %23 and ? becomes %3F, while _, (, ) and ! stay
    // literal. A null filter keeps the previous one, so the third case still sends invoice.
    const Case cases[] = {
        {nullptr, "  رهف & co ", "enter", "/api/staff/deletion-logs?record_type=all&q=%D8%B1%D9%87%D9%81%20%26%20co"},
        {"invoice", "  رهف & co ", "filter",
         "/api/staff/deletion-logs?record_type=invoice&q=%D8%B1%D9%87%D9%81%20%26%20co"},
        {nullptr, "INV-2026/09 #1?", "button",
         "/api/staff/deletion-logs?record_type=invoice&q=INV-2026%2F09%20%231%3F"},
        {"booking", "", "filter", "/api/staff/deletion-logs?record_type=booking&q="},
        {nullptr, " \t ", "button", "/api/staff/deletion-logs?record_type=booking&q="},
        {"all", "سبب_الحذف (مكرر)!", "filter",
         "/api/staff/"
         "deletion-logs?record_type=all&q=%D8%B3%D8%A8%D8%A8_%D8%A7%D9%84%D8%AD%D8%B0%D9%81%20(%D9%85%D9%83%D8%B1%D8%"
         "B1)!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        search->setText(QString::fromUtf8(c.search));
        const QByteArray target = load([&] {
            // A filter choice starts the load by itself and sends the current search text with it.
            // Enter and the button are used only when the filter is kept.
            if (c.filter)
                chooseType(c.filter);
            else if (QByteArray(c.trigger) == "enter")
                QTest::keyClick(search, Qt::Key_Return);
            else
                click(tab, "deletionLogsApply");
        });
        EXPECT_EQ(target, c.target);
        // Exactly one request per trigger.
        EXPECT_EQ(backend.requests().size(), 1u);
    }
}

TEST_F(DeletionLogs, SummaryCardsAndRows) {
    open();
    // The count card shows total_count; the SYP card shows two decimals with thousands separators;
    // the USD text "1,380.5" reads as 1,380.50.
    EXPECT_EQ(figure("deletionLogsCount"), "4 حركة");
    EXPECT_EQ(figure("deletionLogsSyp"), "5,200,000.00 ل.س");
    EXPECT_EQ(figure("deletionLogsUsd"), "$1,380.50 USD");

    const char* headers[] = {"نوع الحركة",       "رقم المرجع",     "النزيل / الغرفة", "القيمة",
                             "سبب الحذف الموثق", "الموظف المسؤول", "التاريخ والوقت",  "معاينة"};
    ASSERT_EQ(table()->columnCount(), 8);
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(table()->headerText(c), headers[c]);
    // The header row is filled with Ui::Palette::Red50.
    EXPECT_EQ(table()->headerFill(), Ui::Palette::Red50) << "a pale rose heading row";
    ASSERT_EQ(table()->rowCount(), 4);

    struct Row {
        const char* type;
        const char* reference;
        const char* guest;
        const char* amount;
        const char* reason;
        const char* user;
        const char* when;
    };
    // The reference falls back to "#id" when reference_number is missing. The guest cell is the
    // name, a newline and the room, or "—" when there is no guest name. Any type other than
    // invoice, including refund and a missing type, shows the booking label. A user's name comes
    // from user.name, so the first row shows سامر and not its user_name.
    const Row rows[] = {
        {"فاتورة", "INV-2026-0901", "رهف العظمة\nغرفة 204", "130.00 USD", "فاتورة مكررة", "سامر",
         "2026-11-03 13:10:00"},
        // A room number of zero is still a room; a user without a name is the manager.
        {"حجز نزيل", "#2", "ماهر\nغرفة 0", "1,250,000.00 SYP", "", "مدير الفندق", ""},
        // Text amounts keep their thousands; a missing currency is written as null.
        {"حجز نزيل", "#3", "—", "1,250.50 null", "سبب", "مدير الفندق", ""},
        {"حجز نزيل", "#4", "—", "-1,234.00 USD", "", "مدير الفندق", ""},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Row& r = rows[i];
        EXPECT_EQ(cell(i, 0), r.type);
        EXPECT_EQ(cell(i, 1), r.reference);
        EXPECT_EQ(cell(i, 2), r.guest);
        EXPECT_EQ(cell(i, 3), r.amount);
        EXPECT_EQ(cell(i, 4), r.reason);
        EXPECT_EQ(cell(i, 5), r.user);
        EXPECT_EQ(cell(i, 6), r.when);
        // Each row has a preview button named after its entry id; the ids here run 1 to 4 in row
        // order.
        EXPECT_EQ(child<QPushButton>(tab, QStringLiteral("deletionLogPreview_%1").arg(i + 1))->text(), "معاينة");
    }
    // Invoice rows get a Danger badge and booking rows a Warning badge.
    EXPECT_EQ(child<Ui::StatusBadge>(tab, "deletionLogType_1")->tone(), Ui::Tone::Danger);
    EXPECT_EQ(child<Ui::StatusBadge>(tab, "deletionLogType_2")->tone(), Ui::Tone::Warning);
}

// A text amount counts by its thousands groups; a decimal comma does not read and counts 0, never
// as a hundredfold or tenfold amount.
TEST_F(DeletionLogs, TextAmountsReadTheirCommasOnlyAsThousands) {
    // Commas count only as thousands separators. "1,250.50" reads as 1250.50 and " 1,000,000 " is
    // trimmed before parsing. "10,00", "1,5", ",100", "1,2345" and "0,500" all read as 0.
    // "1250.5", with no comma, parses directly.
    const std::pair<const char*, const char*> amounts[] = {
        {"10,00", "0.00 USD"},
        {"1,5", "0.00 USD"},
        {"1,250.50", "1,250.50 USD"},
        {"-1,234", "-1,234.00 USD"},
        {" 1,000,000 ", "1,000,000.00 USD"},
        {"0,500", "0.00 USD"},
        {",100", "0.00 USD"},
        {"1,2345", "0.00 USD"},
        {"1250.5", "1,250.50 USD"},
    };
    // Rows get ids 1 to 9 in the order of amounts, so row i pairs with amounts[i].
    Json rows = Json::array();
    for (size_t i = 0; i < std::size(amounts); ++i)
        rows.push_back({{"id", i + 1}, {"amount", amounts[i].first}, {"currency", "USD"}});
    // The totals follow the same rule: total_syp "10,00" shows 0.00 and total_usd "1,250.50" shows
    // 1,250.50.
    const Json reply = {{"data", {{"data", rows}}},
                        {"summary", {{"total_count", 9}, {"total_syp", "10,00"}, {"total_usd", "1,250.50"}}}};
    backend.onJson("GET", "/staff/deletion-logs", 200, QByteArray::fromStdString(reply.dump()));
    open();
    EXPECT_EQ(figure("deletionLogsSyp"), "0.00 ل.س");
    EXPECT_EQ(figure("deletionLogsUsd"), "$1,250.50 USD");
    ASSERT_EQ(table()->rowCount(), int(std::size(amounts)));
    for (int i = 0; i < table()->rowCount(); ++i)
        EXPECT_EQ(cell(i, 3), amounts[i].second) << amounts[i].first;
}

TEST_F(DeletionLogs, WithoutASummaryTheCardsReadZero) {
    // A null summary zeroes all three cards while the row still shows. The integer amount 5 with
    // no currency reads "5.00 null".
    backend.onJson("GET", "/staff/deletion-logs", 200, R"({"data":{"data":[{"id":1,"amount":5}]},"summary":null})");
    open();
    EXPECT_EQ(figure("deletionLogsCount"), "0 حركة");
    EXPECT_EQ(figure("deletionLogsSyp"), "0.00 ل.س");
    EXPECT_EQ(figure("deletionLogsUsd"), "$0.00 USD");
    EXPECT_EQ(table()->rowCount(), 1);
    EXPECT_EQ(cell(0, 3), "5.00 null");
}

TEST_F(DeletionLogs, AnEmptyLogSaysSoAndTheBusyIndicatorTakesTheTablesPlace) {
    open();
    backend.once(
        "GET", "/staff/deletion-logs",
        HttpResponse{200, "application/json", R"({"data":{"data":[]},"summary":{"total_count":0}})", 200, false});
    QSignalSpy loaded(tab, &DeletionLogsTab::logsLoaded);
    click(tab, "deletionLogsApply");
    // Right after the click, before the reply is handled, the busy indicator is shown and the
    // scroll area holding the table is hidden.
    EXPECT_TRUE(child<QWidget>(tab, "deletionLogsBusy")->isVisible());
    EXPECT_FALSE(child<QWidget>(tab, "deletionLogsScroll")->isVisible());
    ASSERT_TRUE(loaded.wait(5000));
    auto* empty = child<QLabel>(tab, "deletionLogsEmpty");
    // With no rows, the empty-state label replaces the table and the count card reads 0.
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), "لا توجد حركات محذوفة تطابق معايير البحث.");
    EXPECT_EQ(figure("deletionLogsCount"), "0 حركة");
}

TEST_F(DeletionLogs, AFailedReloadShowsTheSameRowsAndTotalsAgain) {
    open();
    // Each reply is one the tab rejects as a whole: an error page, no data, null data, a summary
    // that is an array even though the list is a valid empty one, data.data that is not an array,
    // and an empty body.
    const HttpResponse failures[] = {
        HttpResponse{500, "text/html", "<h1>Server Error</h1>", 0, false},
        HttpResponse::json(200, R"({"summary":{"total_count":9}})"), // no "data"
        HttpResponse::json(200, R"({"data":null,"summary":{"total_count":9}})"),
        HttpResponse::json(200, R"({"data":{"data":[]},"summary":[1,2]})"),
        HttpResponse::json(200, R"({"data":{"data":"rows"}})"),
        HttpResponse{200, "application/json", "", 0, false},
    };
    for (const HttpResponse& failure : failures) {
        SCOPED_TRACE(failure.body.constData());
        backend.once("GET", "/staff/deletion-logs", failure);
        load([&] { click(tab, "deletionLogsApply"); });
        // After each rejected reply the busy state ends, and the four kLogs rows and their count
        // stay in place.
        EXPECT_FALSE(child<QWidget>(tab, "deletionLogsBusy")->isVisible());
        EXPECT_EQ(table()->rowCount(), 4);
        EXPECT_EQ(figure("deletionLogsCount"), "4 حركة");
    }
}

TEST_F(DeletionLogs, TheNewestLoadWinsWhenTheFilterChangesDuringALoad) {
    open();
    // The first one-off reply answers the apply click and the second answers the invoice filter.
    // The first carries the larger fourth field (400 against the default).
    backend.once("GET", "/staff/deletion-logs",
                 HttpResponse{200, "application/json",
                              R"({"data":{"data":[{"id":50},{"id":51}]},"summary":{"total_count":2}})", 400, false});
    backend.once("GET", "/staff/deletion-logs",
                 HttpResponse::json(
                     200, R"({"data":{"data":[{"id":60,"record_type":"invoice"}]},"summary":{"total_count":1}})"));
    QSignalSpy loaded(tab, &DeletionLogsTab::logsLoaded);
    click(tab, "deletionLogsApply");
    chooseType("invoice");
    // Both loads emit logsLoaded, so the test waits for two emissions. The older load's two rows
    // must not replace the newer load's single invoice row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 2; }, 5000));
    EXPECT_EQ(table()->rowCount(), 1);
    EXPECT_EQ(cell(0, 1), "#60");
    EXPECT_EQ(figure("deletionLogsCount"), "1 حركة");
    EXPECT_EQ(child<QComboBox>(tab, "deletionLogsType")->currentData().toString(), "invoice");
}

TEST_F(DeletionLogs, TheViewerGetsACopyWithTheFlatUserName) {
    open();
    struct Case {
        int id;
        const char* user;
    };
    // The row's user replaces any "user_name" the entry carried; without a name it is the manager.
    for (const Case& c : {Case{1, "المسؤول: سامر"}, Case{2, "المسؤول: مدير الفندق"}, Case{3, "المسؤول: مدير الفندق"}}) {
        SCOPED_TRACE(c.id);
        // Entries 1 to 3 are tried in turn: 1 has a named user, 2 a user without a name, and 3 no
        // user at all.
        SnapshotPreviewDialog* dialog = preview(c.id);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(Ui::plain(child<QLabel>(dialog, "snapshotUser")->text()), c.user);
        // The test waits for the modal layer to clear so the next preview() does not find this
        // dialog still active.
        dialog->reject();
        EXPECT_TRUE(QTest::qWaitFor([] { return ModalLayer::activeDialog() == nullptr; }, 2000));
    }
    // The rest of the row travels as it is.
    SnapshotPreviewDialog* again = preview(1);
    ASSERT_NE(again, nullptr);
    // The title carries reference_number. The amount keeps its raw form 130.0 with its currency,
    // unlike the table's 130.00.
    EXPECT_EQ(Ui::plain(again->titleLabel()->text()), "نسخة البيانات المحذوفة (INV-2026-0901)");
    EXPECT_EQ(Ui::plain(child<QLabel>(again, "snapshotAmount")->text()), "القيمة: 130.0 USD");
    // Only the initial load was recorded, so opening previews sent nothing.
    EXPECT_EQ(backend.requests().size(), 1u); // the viewer loads nothing
}

} // namespace
