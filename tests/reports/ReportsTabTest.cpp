/*
 * Drives the reports tab against the scripted back-end and checks both the accounting-report
 * requests it sends and how it shows the replies. Each test opens the tab through openTab, which
 * attaches a spy to reportLoaded so that waitLoads can count finished loads. The tests then act
 * through choose and pickDate, which repeat a user's picks in lists and date pickers, and compare
 * the query of the last GET to kPath. The fixture's day, 15 March 2025, is why the default month,
 * day and range all fall in 2025-03. A reply registered with once answers a single request ahead
 * of the standing onJson reply, so a test can script a slow, failing or replacement answer for one
 * load.
 */
#include "ReportsTestSupport.h"
#include "ui/ModalLayer.h"

#include "finance/AccountingStatementPrintDialog.h"
#include "finance/ReportsTab.h"
#include "ui/RowTable.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

namespace {

// Requests are recorded against this path. The target actually sent carries an /api prefix and the
// query string, as the first test shows.
const char* kPath = "/staff/reports/accounting";

// Mixes plain numbers, numeric strings with thousands separators, a non-numeric string, negatives
// and rows with missing fields, so the display test can trace each kind. For example, income_syp
// "abc" is shown as 0.00 and closing_balance_syp "12.5" as 12.50.
const char* kReport = R"({
    "hotel_name":"فندق الياسمين","hotel_address":"دمشق","hotel_phone":"+963 11 231 4567",
    "period_label":"تقرير شهري","from":"2025-03-01","to":"2025-03-31","currency":"SYP",
    "opening_balance_syp":1200000.5,"opening_balance_usd":"1,250.00","income_syp":"abc",
    "expense_usd":-1234,"closing_balance_syp":"12.5",
    "statement_rows":[
        {"type":"income","date":"2025-03-02","ref":"INV-7","title":"سداد","notes":"نقداً","currency":"USD",
         "inflow":100,"balance":"1,100.00"},
        {"type":"expense","title":"كهرباء","outflow":250.5,"balance":-50},
        {"title":"بلا نوع","notes":"","outflow":"2,000","balance":7}
    ]})";

class ReportsTabTest : public ReportsTest {
protected:
    // The tab is parented to the host but returned as a raw pointer; each test owns it, either
    // through a unique_ptr or by deleting it. The spy is made before the tab is shown, so even a
    // load that ends as soon as the tab appears is counted.
    ReportsTab* openTab() {
        auto* tab = new ReportsTab(host.get());
        tab->resize(1250, 880);
        // Replacing the spy restarts the count at zero for every tab opened.
        loaded = std::make_unique<QSignalSpy>(tab, &ReportsTab::reportLoaded);
        tab->show();
        return tab;
    }

    // Waits for the n-th load of the tab to end.
    void waitLoads(int n) { WAIT_TRUE(loaded->count() >= n, 5000); }

    // Picks a value in a list as the user does.
    static void choose(QWidget* tab, const char* comboName, const QVariant& value) {
        auto* combo = child<QComboBox>(tab, comboName);
        ASSERT_NE(combo, nullptr);
        // findData matches the item's data, not its text. The ASSERTs in this void helper only
        // leave the helper, not the calling test.
        const int index = combo->findData(value);
        ASSERT_GE(index, 0) << comboName << " " << value.toString().toStdString();
        combo->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt sends only for a user's pick, so it is
        // emitted here to run the tab's handling of a user choice.
        emit combo->activated(index);
    }

    // Presses a date button and, in the picker it opens, takes day (or closes it without one).
    static void pickDate(QWidget* tab, const char* buttonName, std::optional<QDate> day) {
        click(tab, buttonName);
        {
            // The picker must already be open as the active modal dialog right after the click.
            QWidget* picker = ModalLayer::activeDialog();
            ASSERT_NE(picker, nullptr);
            if (!day) {
                picker->findChild<QAbstractButton*>(QStringLiteral("datePickerCancel"))->click();
                return;
            }
            // Selecting a date on the calendar alone does not commit it; the OK button does.
            picker->findChild<QCalendarWidget*>(QStringLiteral("datePickerCalendar"))->setSelectedDate(*day);
            picker->findChild<QAbstractButton*>(QStringLiteral("datePickerOk"))->click();
        }
    }

    // Holds only after at least one GET to kPath has been recorded. The query is the part of the
    // target after the question mark.
    QByteArray lastQuery() const { return backend.requestsTo("GET", kPath).back().query; }

    // Counts finished loads of the latest tab. Failed loads and stale replies that are dropped are
    // counted too, as the failure and ordering tests rely on.
    std::unique_ptr<QSignalSpy> loaded;
};

TEST_F(ReportsTabTest, FirstLoadAsksForTheCurrentMonthInAllCurrenciesAndTypes) {
    backend.onJson("GET", kPath, 200, reportReply(Json::parse(kReport)));
    std::unique_ptr<ReportsTab> tab(openTab());
    waitLoads(1);
    ASSERT_EQ(backend.requests().size(), 1u);
    const HttpRequest& r = backend.last();
    EXPECT_EQ(r.method, "GET");
    // Fixes both the parameter order (period, currency, type, then the period's own key) and the
    // month taken from the fixture's day.
    EXPECT_EQ(r.target, "/api/staff/reports/accounting?period=monthly&currency=all&type=all&month=2025-03");
    EXPECT_TRUE(r.body.isEmpty());
    // Header names are case-insensitive in HTTP, so they are lowered before their order is
    // compared.
    QList<QByteArray> names = r.headerNames();
    for (QByteArray& n : names)
        n = n.toLower();
    EXPECT_LT(names.indexOf("authorization"), names.indexOf("accept"));
    // Without this check, a missing authorization header would give index -1 and the order check
    // above would still pass.
    EXPECT_GE(names.indexOf("authorization"), 0);
    EXPECT_EQ(r.header("Authorization"), "Bearer tok-1");
    EXPECT_EQ(r.header("Accept"), "application/json");
    // A GET with an empty body carries no Content-Type.
    EXPECT_FALSE(r.hasHeader("Content-Type"));
    EXPECT_EQ(read(tab.get(), "reportsHotel"), QStringLiteral("فندق الياسمين"));
}

TEST_F(ReportsTabTest, EachPeriodSendsItsOwnParametersInOrder) {
    backend.onJson("GET", kPath, 200, reportReply(Json::parse(kReport)));
    std::unique_ptr<ReportsTab> tab(openTab());
    waitLoads(1);
    struct Step {
        const char* combo;
        QVariant value;
        const char* query;
    };
    // Each step changes one control and causes exactly one load. The defaults trace from 15 March
    // 2025: daily and weekly use that day, yearly uses 2025, and custom runs from the first of the
    // month to the 15th.
    const std::vector<Step> steps = {
        {"reportsPeriod", "daily", "period=daily&currency=all&type=all&date=2025-03-15"},
        {"reportsPeriod", "weekly", "period=weekly&currency=all&type=all&week_date=2025-03-15"},
        {"reportsPeriod", "yearly", "period=yearly&currency=all&type=all&year=2025"},
        {"reportsYearly", 2027, "period=yearly&currency=all&type=all&year=2027"},
        {"reportsPeriod", "custom", "period=custom&currency=all&type=all&from=2025-03-01&to=2025-03-15"},
        {"reportsCurrency", "USD", "period=custom&currency=USD&type=all&from=2025-03-01&to=2025-03-15"},
        {"reportsType", "income", "period=custom&currency=USD&type=income&from=2025-03-01&to=2025-03-15"},
        // The year chosen for the yearly report is the monthly report's year too.
        {"reportsPeriod", "monthly", "period=monthly&currency=USD&type=income&month=2027-03"},
        {"reportsMonth", 7, "period=monthly&currency=USD&type=income&month=2027-07"},
        {"reportsYear", 2024, "period=monthly&currency=USD&type=income&month=2024-07"},
        {"reportsType", "expense", "period=monthly&currency=USD&type=expense&month=2024-07"},
    };
    // The first load, made when the tab opened, is already counted.
    int loads = 1;
    for (const Step& step : steps) {
        choose(tab.get(), step.combo, step.value);
        waitLoads(++loads);
        EXPECT_EQ(lastQuery(), QByteArray(step.query)) << step.combo << " " << step.value.toString().toStdString();
    }
    // The controls of the chosen period only.
    EXPECT_TRUE(child<QWidget>(tab.get(), "reportsMonthGroup")->isVisible());
    // Only the month and year groups of the monthly period stay visible.
    EXPECT_TRUE(child<QWidget>(tab.get(), "reportsYearGroup")->isVisible());
    for (const char* hidden : {"reportsDailyGroup", "reportsWeekGroup", "reportsYearlyGroup", "reportsFromGroup"})
        EXPECT_FALSE(child<QWidget>(tab.get(), hidden)->isVisible()) << hidden;
    // The refresh icon and the update button send the same query again.
    click(tab.get(), "reportsRefresh");
    click(tab.get(), "reportsUpdate");
    waitLoads(loads + 2);
    EXPECT_EQ(backend.count("GET", kPath), loads + 2);
    EXPECT_EQ(lastQuery(), QByteArray("period=monthly&currency=USD&type=expense&month=2024-07"));
}

TEST_F(ReportsTabTest, PickedDaysAreSentAsChosenAndEachPeriodKeepsItsOwn) {
    backend.onJson("GET", kPath, 200, reportReply(Json::parse(kReport)));
    std::unique_ptr<ReportsTab> tab(openTab());
    waitLoads(1);
    choose(tab.get(), "reportsPeriod", "daily");
    waitLoads(2);
    // A picked day triggers a load at once and also becomes the button's caption.
    pickDate(tab.get(), "reportsDaily", QDate(2025, 2, 10));
    waitLoads(3);
    EXPECT_EQ(lastQuery(), QByteArray("period=daily&currency=all&type=all&date=2025-02-10"));
    EXPECT_EQ(Ui::plain(child<QPushButton>(tab.get(), "reportsDaily")->text()), QStringLiteral("اليوم: 2025-02-10"));
    // Closing the picker without a day changes nothing and loads nothing.
    pickDate(tab.get(), "reportsDaily", std::nullopt);
    // Gives any load that cancelling might wrongly start time to reach the back-end before the
    // count is checked.
    QTest::qWait(100);
    EXPECT_EQ(backend.count("GET", kPath), 3);

    // A custom range whose start is after its end goes unchanged.
    choose(tab.get(), "reportsPeriod", "custom");
    waitLoads(4);
    pickDate(tab.get(), "reportsFrom", QDate(2025, 3, 20));
    waitLoads(5);
    // Only from changed; to keeps its default, 2025-03-15, even though it is now earlier than
    // from.
    EXPECT_EQ(lastQuery(), QByteArray("period=custom&currency=all&type=all&from=2025-03-20&to=2025-03-15"));
    pickDate(tab.get(), "reportsTo", QDate(2025, 3, 2));
    waitLoads(6);
    EXPECT_EQ(lastQuery(), QByteArray("period=custom&currency=all&type=all&from=2025-03-20&to=2025-03-02"));
    EXPECT_EQ(Ui::plain(child<QPushButton>(tab.get(), "reportsFrom")->text()), QStringLiteral("من: 2025-03-20"));
    EXPECT_EQ(Ui::plain(child<QPushButton>(tab.get(), "reportsTo")->text()), QStringLiteral("إلى: 2025-03-02"));

    // Back to the daily report: its day is still the one picked.
    choose(tab.get(), "reportsPeriod", "daily");
    waitLoads(7);
    // The daily day survives a trip through the custom period.
    EXPECT_EQ(lastQuery(), QByteArray("period=daily&currency=all&type=all&date=2025-02-10"));
    choose(tab.get(), "reportsPeriod", "weekly");
    waitLoads(8);
    pickDate(tab.get(), "reportsWeek", QDate(2024, 12, 31));
    waitLoads(9);
    // The picked day is sent as week_date exactly as chosen.
    EXPECT_EQ(lastQuery(), QByteArray("period=weekly&currency=all&type=all&week_date=2024-12-31"));
}

TEST_F(ReportsTabTest, TheNewestRequestsReplyWinsAndTheFirstReplyEndsTheBusyState) {
    // The first request's reply is held for 600 ms, so the second request, sent by the currency
    // change, is answered first.
    HttpResponse slow = HttpResponse::json(200, reportReply(Json{{"hotel_name", "قديم"}}));
    slow.delayMs = 600;
    backend.once("GET", kPath, slow);
    backend.onJson("GET", kPath, 200, reportReply(Json{{"hotel_name", "جديد"}}));
    std::unique_ptr<ReportsTab> tab(openTab());
    // Makes sure the first request is in flight before the second one is triggered.
    ASSERT_TRUE(backend.waitForRequests(1));
    EXPECT_TRUE(child<QWidget>(tab.get(), "reportsBusy")->isVisible());
    choose(tab.get(), "reportsCurrency", "SYP");
    waitLoads(1); // the newer, quick reply
    // The busy indicator goes away with the first reply to arrive, even while the older request is
    // still pending.
    EXPECT_FALSE(child<QWidget>(tab.get(), "reportsBusy")->isVisible());
    EXPECT_EQ(read(tab.get(), "reportsHotel"), QStringLiteral("جديد"));
    waitLoads(2); // the older reply arrives late and is dropped
    EXPECT_EQ(read(tab.get(), "reportsHotel"), QStringLiteral("جديد"));
    // The ribbon follows the currency filter that was sent last.
    EXPECT_EQ(read(tab.get(), "reportsRibbonCurrency"), QStringLiteral("العملة: SYP"));
}

TEST_F(ReportsTabTest, AFailedLoadKeepsTheStatementShownAndSaysNothing) {
    // Only the first load gets the report; each refresh below is answered by the fault queued just
    // before it.
    backend.once("GET", kPath, HttpResponse::json(200, reportReply(Json::parse(kReport))));
    std::unique_ptr<ReportsTab> tab(openTab());
    waitLoads(1);
    auto* table = child<Ui::RowTable>(tab.get(), "reportsLedger");
    ASSERT_EQ(table->rowCount(), 3);
    // Covers a non-JSON 500 reply, an empty body, truncated JSON, data as a list or a string,
    // statement_rows as an object or a string, a 201 status and a top-level list.
    const std::vector<HttpResponse> faults = {
        {500, "text/html", "<html><body>Server Error</body></html>"},
        HttpResponse::json(200, ""),
        HttpResponse::json(200, R"({"status":"success","data":{"hotel_name":"x")"),
        HttpResponse::json(200, R"({"status":"success","data":[]})"),
        HttpResponse::json(200, R"({"status":"success","data":"none"})"),
        HttpResponse::json(200, R"({"status":"success","data":{"hotel_name":"x","statement_rows":{"a":1}}})"),
        HttpResponse::json(200, R"({"status":"success","data":{"hotel_name":"x","statement_rows":"none"}})"),
        HttpResponse::json(201, R"({"status":"success","data":{"hotel_name":"x"}})"),
        HttpResponse::json(200, R"([{"hotel_name":"x"}])"),
    };
    int loads = 1;
    for (const HttpResponse& fault : faults) {
        backend.once("GET", kPath, fault);
        click(tab.get(), "reportsRefresh");
        // Each failed load still ends a load, so the spy count rises for every fault.
        waitLoads(++loads);
        EXPECT_EQ(read(tab.get(), "reportsHotel"), QStringLiteral("فندق الياسمين")) << fault.body.constData();
        EXPECT_EQ(table->rowCount(), 3) << fault.body.constData();
        EXPECT_TRUE(child<QWidget>(tab.get(), "reportsStatement")->isVisible());
    }
    // None of the faults raises a message bar.
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
    // A reply without "data" is an empty report: the defaults show.
    backend.once("GET", kPath, HttpResponse::json(200, R"({"status":"success"})"));
    click(tab.get(), "reportsRefresh");
    waitLoads(++loads);
    // The default hotel label shows, and the ledger empties because the reply has no rows.
    EXPECT_EQ(read(tab.get(), "reportsHotel"), QStringLiteral("الفندق"));
    EXPECT_EQ(read(tab.get(), "reportsRibbonCount"), QStringLiteral("عدد العمليات: 0"));
    EXPECT_EQ(table->rowCount(), 0);
}

TEST_F(ReportsTabTest, TheStatementShowsTheFiguresAsReceived) {
    backend.onJson("GET", kPath, 200, reportReply(Json::parse(kReport)));
    std::unique_ptr<ReportsTab> tab(openTab());
    waitLoads(1);
    QWidget* t = tab.get();
    EXPECT_EQ(read(t, "reportsAddress"), QStringLiteral("دمشق · هاتف: +963 11 231 4567"));
    // The reference is built from the fixture's day, 2025-03-15, not from the report's from/to
    // range.
    EXPECT_EQ(read(t, "reportsRef"), QStringLiteral("REF: STMT-20250315"));
    EXPECT_EQ(read(t, "reportsRibbonLabel"), QStringLiteral("نوع التقرير: تقرير شهري"));
    EXPECT_EQ(read(t, "reportsRibbonPeriod"), QStringLiteral("الفترة: 2025-03-01 ⬅️ 2025-03-31"));
    // The ribbon follows the tab's filter, not the report's "currency".
    EXPECT_EQ(read(t, "reportsRibbonCurrency"), QStringLiteral("العملة: جميع العملات (SYP + USD)"));
    // The count is the number of statement_rows, here 3.
    EXPECT_EQ(read(t, "reportsRibbonCount"), QStringLiteral("عدد العمليات: 3"));
    struct Figure {
        const char* label;
        const char* text;
    };
    // Amounts are shown with thousands separators and two decimals whether they arrive as numbers
    // or strings: 1200000.5 becomes 1,200,000.50. USD amounts get a leading $ with the sign after
    // it (-1234 becomes $-1,234.00). A missing or non-numeric amount shows as zero.
    for (const Figure& f : std::vector<Figure>{{"reportsKpi_opening_syp", "1,200,000.50"},
                                               {"reportsKpi_opening_usd", "$1,250.00"},
                                               {"reportsKpi_income_syp", "0.00"},
                                               {"reportsKpi_income_usd", "$0.00"},
                                               {"reportsKpi_expense_usd", "$-1,234.00"},
                                               {"reportsKpi_closing_syp", "12.50"}})
        EXPECT_EQ(read(t, f.label), QString::fromUtf8(f.text)) << f.label;

    auto* table = child<Ui::RowTable>(t, "reportsLedger");
    ASSERT_EQ(table->rowCount(), 3);
    // The columns are index, date, ref, title with its notes in parentheses, currency, inflow with
    // a plus sign, outflow with a minus sign, and balance. A missing field shows as an em dash,
    // and empty notes still add "()".
    const std::vector<std::vector<const char*>> cells = {
        {"1", "2025-03-02", "INV-7", "سداد (نقداً)", "USD", "+100.00", "—", "1,100.00"},
        {"2", "—", "—", "كهرباء", "—", "—", "-250.50", "-50.00"},
        {"3", "—", "—", "بلا نوع ()", "—", "—", "-2,000.00", "7.00"},
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(table->cellText(r, c), QString::fromUtf8(cells[size_t(r)][size_t(c)])) << r << "," << c;
    EXPECT_TRUE(table->striped());
    // Checks that the ledger gets at least 800 pixels of content width.
    EXPECT_GE(table->contentWidth(), 800);

    // Choosing dollars hides every Syrian pound line and names USD in the ribbon.
    choose(t, "reportsCurrency", "USD");
    waitLoads(2);
    EXPECT_EQ(read(t, "reportsRibbonCurrency"), QStringLiteral("العملة: USD"));
    // isVisibleTo(t) checks the labels against the tab, not against the whole window's state.
    for (const char* kind : {"opening", "income", "expense", "closing"}) {
        const QString name = QStringLiteral("reportsKpi_") + QLatin1String(kind);
        EXPECT_FALSE(t->findChild<QLabel*>(name + QStringLiteral("_syp"))->isVisibleTo(t)) << kind;
        EXPECT_TRUE(t->findChild<QLabel*>(name + QStringLiteral("_usd"))->isVisibleTo(t)) << kind;
    }
    // SYP flips the choice: the SYP line shows and the USD line hides.
    choose(t, "reportsCurrency", "SYP");
    waitLoads(3);
    EXPECT_TRUE(t->findChild<QLabel*>(QStringLiteral("reportsKpi_opening_syp"))->isVisibleTo(t));
    EXPECT_FALSE(t->findChild<QLabel*>(QStringLiteral("reportsKpi_opening_usd"))->isVisibleTo(t));
}

TEST_F(ReportsTabTest, ThePreviewOpensOnlyWithALoadedReportAndKeepsItsOwnCopy) {
    // A reply that never comes leaves the tab with no loaded report, so print and PDF must open
    // nothing.
    HttpResponse hang;
    hang.hang = true;
    backend.once("GET", kPath, hang);
    std::unique_ptr<ReportsTab> tab(openTab());
    ASSERT_TRUE(backend.waitForRequests(1));
    click(tab.get(), "reportsPrint");
    click(tab.get(), "reportsPdf");
    // Gives a wrongly opened dialog time to appear before checking that none did.
    QTest::qWait(50);
    EXPECT_EQ(ModalLayer::activeDialog(), nullptr);

    backend.onJson("GET", kPath, 200, reportReply(Json::parse(kReport)));
    click(tab.get(), "reportsRefresh");
    // The hung load never ends, so the refresh's load is the first one the spy counts.
    waitLoads(1);
    for (const char* button : {"reportsPrint", "reportsPdf"}) {
        click(tab.get(), button);
        auto* dialog = qobject_cast<AccountingStatementPrintDialog*>(ModalLayer::activeDialog());
        ASSERT_NE(dialog, nullptr) << button;
        // The dialog holds the report's data object itself, not the status wrapper around it.
        EXPECT_EQ(dialog->report(), Json::parse(kReport));
        // A reload of the tab does not reach the open dialog.
        backend.once("GET", kPath, HttpResponse::json(200, reportReply(Json{{"hotel_name", "آخر"}})));
        click(tab.get(), "reportsRefresh");
        // Waits on the label, since this loop does not track the load count.
        WAIT_EQ(read(tab.get(), "reportsHotel"), QStringLiteral("آخر"));
        EXPECT_EQ(dialog->report(), Json::parse(kReport));
        EXPECT_EQ(read(dialog, "statementHotel"), QStringLiteral("فندق الياسمين"));
        // Deleting the dialog means the next button's dialog is the one found as the active
        // dialog.
        delete dialog;
        // Brings the tab back to kReport before the other button is tried.
        backend.onJson("GET", kPath, 200, reportReply(Json::parse(kReport)));
        click(tab.get(), "reportsRefresh");
        WAIT_EQ(read(tab.get(), "reportsHotel"), QStringLiteral("فندق الياسمين"));
    }
}

TEST_F(ReportsTabTest, AReplyAfterTheTabHasClosedIsDropped) {
    HttpResponse slow = HttpResponse::json(200, reportReply(Json::parse(kReport)));
    slow.delayMs = 200;
    backend.on("GET", kPath, slow);
    // A raw pointer, so the tab can be deleted while its request is still pending.
    auto* tab = openTab();
    ASSERT_TRUE(backend.waitForRequests(1));
    delete tab;
    // Waits past the 200 ms delay, so the reply arrives after the tab is gone.
    QTest::qWait(400);
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
}

} // namespace
