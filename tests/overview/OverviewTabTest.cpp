/*
 * Exercises the overview tab by feeding it parsed JSON replies through showData and checking the
 * texts, tables, charts, links and layout it builds. Each test runs on the fixture, which places a
 * fresh tab in the host, records every section key the tab asks to open, and captures snapshot
 * previews through the application hook so no viewer is opened. Widgets are found by object name,
 * so the names used here are what ties the tests to the tab. Several tests grab widget pictures
 * and scan their pixel columns to check that text is drawn whole, at its start side and uncut.
 */
#include "OverviewTestSupport.h"

#include "core/AppHooks.h"
#include "shell/MonthlyBookingsTrendChart.h"
#include "shell/MonthlyRevenueBarChart.h"
#include "shell/OccupancyDonutChart.h"
#include "shell/OverviewTab.h"
#include "ui/Badges.h"
#include "ui/EmojiText.h"
#include "ui/FittedFigure.h"
#include "ui/RowTable.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <numbers>

namespace {

// Fixture shared by all tests. Its scroll field is where the tab keeps its vertical scroll
// position, so a second tab built on the same field can be checked to come back to the same place.
class OverviewTabTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The tall host leaves room for the whole page in most tests; the scroll and width tests
        // resize it again before showing data.
        host->resize(1400, 2600);
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The callback receives each section key the tab asks to open, and the pointer gives the
        // tab the int where it reads and writes its scroll position.
        tab = new OverviewTab([this](const QString& key) { keys << key; }, &scroll, host.get());
        layout->addWidget(tab);
        // With the hook replaced, every preview request is recorded with its parent and entry, so
        // tests can compare the exact JSON a row hands to the viewer.
        AppHooks::openSnapshotPreview = [this](QWidget* parent, const Json& entry) {
            previewParents.push_back(parent);
            previews.push_back(entry);
        };
    }
    void TearDown() override {
        // Cleared before the base teardown so nothing later calls a lambda that captures this
        // destroyed fixture.
        AppHooks::openSnapshotPreview = nullptr;
        DialogTest::TearDown();
    }

    // Processing events after showData lets queued layout and visibility changes land before a
    // test reads sizes or grabs pictures.
    void show(const char* json) {
        tab->showData(Json::parse(json));
        QApplication::processEvents();
    }
    QString text(const QString& name) const { return read(tab, name); }
    // isVisibleTo(tab) judges visibility relative to the tab, so the answer depends only on the
    // tab's own children and not on window state.
    bool shown(const QString& name) const {
        auto* w = tab->findChild<QWidget*>(name);
        return w && w->isVisibleTo(tab);
    }
    Ui::RowTable* table(const char* name) const { return tab->findChild<Ui::RowTable*>(name); }
    template <class T> T* chart(const char* name) const { return tab->findChild<T*>(name); }

    // Geometry in the tab's coordinates, so widgets in different cards can be compared directly.
    QRect rectIn(QWidget* w) const { return QRect(w->mapTo(tab, QPoint(0, 0)), w->size()); }
    // The first and last columns of a widget's picture that hold dark ink (text); -1 when none.
    static std::pair<int, int> inkColumns(QWidget* w) {
        const QImage image = w->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        int left = -1, right = -1;
        // Each column is scanned top to bottom and counted at its first mostly opaque, dark pixel;
        // columns with none are skipped, so left and right end up as the outermost inked columns.
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (const QColor c = image.pixelColor(x, y); c.alpha() > 128 && c.lightness() < 170) {
                    if (left < 0)
                        left = int(x / ratio);
                    right = int(x / ratio);
                    break;
                }
        return {left, right};
    }
    // The ink a text leaves when drawn with nothing to cut it, at a font and in a direction.
    static int freeInkWidth(const QString& text, const QFont& font, Qt::LayoutDirection direction) {
        // The 200 pixel margin beyond the text's advance keeps centring and side bearings from
        // cutting any ink, which gives the reference width that a clipped label cannot reach.
        QImage image(int(QFontMetricsF(font).horizontalAdvance(text)) + 200, 100, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(image.rect(),
                       Qt::AlignCenter |
                           (direction == Qt::RightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight),
                       text);
        }
        int left = -1, right = -1;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (const QColor c = image.pixelColor(x, y); c.alpha() > 128 && c.lightness() < 170) {
                    if (left < 0)
                        left = x;
                    right = x;
                    break;
                }
        // Inclusive width: ink in columns 10 through 59 gives 50, and a text leaving no ink gives
        // 0.
        return left < 0 ? 0 : right - left + 1;
    }

    OverviewTab* tab = nullptr;
    int scroll = 0;
    QStringList keys;
    std::vector<Json> previews;
    std::vector<QWidget*> previewParents;
};

// The twelve month labels both monthly charts fall back to when a reply gives none.
const QStringList kMonths = {"يناير", "فبراير", "مارس",   "أبريل",  "مايو",   "يونيو",
                             "يوليو", "أغسطس",  "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر"};

} // namespace

// Only a JSON object counts as data. Null, an array and a string each show the centred empty text
// and hide the content, while an empty object shows the whole page filled with defaults.
TEST_F(OverviewTabTest, NoDataShowsOnlyTheCentredText) {
    for (const char* json : {"null", "[]", "\"x\""}) {
        show(json);
        EXPECT_TRUE(shown("overviewEmpty")) << json;
        EXPECT_EQ(text("overviewEmpty"), "لا توجد بيانات متاحة حالياً.");
        EXPECT_FALSE(shown("overviewContent")) << json;
    }
    show("{}");
    EXPECT_FALSE(shown("overviewEmpty"));
    EXPECT_TRUE(shown("overviewContent"));
    show("null"); // a later reply without data empties the page again
    EXPECT_TRUE(shown("overviewEmpty"));
}

// Table of replies, each with the texts expected in named widgets. The cases run in turn on the
// same tab, so later cases also check that values from an earlier one do not remain, as when
// available goes from "12.0" back to "0".
TEST_F(OverviewTabTest, TextsOverSummaryFixtures) {
    struct Case {
        const char* name;
        const char* json;
        std::vector<std::pair<const char*, const char*>> texts;
    };
    // In the second case a rate of 66.67 appears as received in the occupied subtitle but rounded
    // to one decimal in the ring's text. 130.125 rounds to 130.13, "abc" as profit reads as 0.00,
    // and an expense of -250 shows as "--250.00" because the wallet's own minus goes before the
    // amount's sign.
    const Case cases[] = {
        {"an empty object shows the whole page with zeros",
         "{}",
         {{"figureValue_available", "0"},
          {"figureSubtitle_available", "من إجمالي 0 غرفة"},
          {"figureValue_occupied", "0"},
          {"figureSubtitle_occupied", "نسبة الإشغال: 0.0%"},
          {"figureValue_today_bookings", "0"},
          {"figureSubtitle_today_bookings", "حركة الحجز الفندقي"},
          {"overviewRevenueSyp", "🇸🇾 0.00 ل.س"},
          {"overviewRevenueUsd", "🇺🇸 $0.00 USD"},
          {"overviewOccupiedChip", "مشغول: 0"},
          {"overviewAvailableChip", "متاح: 0"},
          {"occupancyRateText", "0.0%"},
          {"overviewDeletionCount", "المحذوفات: 0 حركة"},
          {"overviewDeletionTotals", "🇸🇾 0.00 ل.س  |  🇺🇸 $0.00 USD"},
          {"wallet_syp_income", "+0.00"},
          {"wallet_syp_expense", "-0.00"},
          {"wallet_syp_profit", "0.00"},
          {"wallet_usd_income", "+$0.00"},
          {"wallet_usd_expense", "-$0.00"},
          {"wallet_usd_profit", "$0.00"},
          {"overviewDeletionEmpty",
           "لا توجد عمليات حذف مسجلة. جميع الحركات المحذوفة ستظهر هنا فور تنفيذها مع أسبابها الموثقة."},
          {"overviewInvoicesEmpty", "لا توجد فواتير مسجلة مؤخراً."},
          {"overviewComplaintsEmpty", "لا توجد شكاوى جديدة مسجلة حالياً."},
          {"overviewBookingsEmpty", "لا توجد حجوزات مسجلة حديثاً."}}},
        {"values shown as received and the money rule",
         R"({"rooms":{"available":12.0,"total":40,"occupied":7,"occupancy_rate":66.67},
             "today_stats":{"today_bookings":3,"today_revenue_syp":1200000.5,"today_revenue_usd":"1,500"},
             "wallets":{"syp":{"income":"2500","expense":-250,"profit":"abc"},
                        "usd":{"income":1234567.5,"expense":"  80 ","profit":-1234}},
             "deletion_logs_summary":{"count":14,"total_syp":"7100000","total_usd":130.125}})",
         {{"figureValue_available", "12.0"},
          {"figureSubtitle_available", "من إجمالي 40 غرفة"},
          {"figureValue_occupied", "7"},
          {"figureSubtitle_occupied", "نسبة الإشغال: 66.67%"},
          {"occupancyRateText", "66.7%"},
          {"figureValue_today_bookings", "3"},
          {"overviewRevenueSyp", "🇸🇾 1,200,000.50 ل.س"},
          // A text amount keeps its thousands, as the common money rule reads it everywhere.
          {"overviewRevenueUsd", "🇺🇸 $1,500.00 USD"},
          {"overviewOccupiedChip", "مشغول: 7"},
          {"overviewAvailableChip", "متاح: 12.0"},
          {"overviewDeletionCount", "المحذوفات: 14 حركة"},
          {"overviewDeletionTotals", "🇸🇾 7,100,000.00 ل.س  |  🇺🇸 $130.13 USD"},
          {"wallet_syp_income", "+2,500.00"},
          {"wallet_syp_expense", "--250.00"}, // the wallet's sign before a negative amount
          {"wallet_syp_profit", "0.00"},
          {"wallet_usd_income", "+$1,234,567.50"},
          {"wallet_usd_expense", "-$80.00"},
          {"wallet_usd_profit", "$-1,234.00"}}},
        {"a whole rate keeps its .0; nulls count as missing; large values as received",
         R"({"rooms":{"available":null,"total":123456789012,"occupied":"9","occupancy_rate":50},
             "today_stats":{"today_bookings":null,"today_revenue_syp":1e21,"today_revenue_usd":null},
             "deletion_logs_summary":{"count":null,"total_syp":null}})",
         {{"figureValue_available", "0"},
          {"figureSubtitle_available", "من إجمالي 123456789012 غرفة"},
          {"figureValue_occupied", "9"},
          {"figureSubtitle_occupied", "نسبة الإشغال: 50.0%"},
          {"occupancyRateText", "50.0%"},
          {"figureValue_today_bookings", "0"},
          {"overviewRevenueSyp", "🇸🇾 1,000,000,000,000,000,000,000.00 ل.س"},
          {"overviewRevenueUsd", "🇺🇸 $0.00 USD"},
          {"overviewDeletionCount", "المحذوفات: 0 حركة"}}},
        {"objects and lists of the wrong kind count as missing",
         R"({"rooms":[1,2],"today_stats":"x","wallets":{"syp":[],"usd":5},"deletion_logs_summary":{"recent":{"a":1}},
             "charts":7,"recent_invoices":{"x":1},"recent_complaints":"none","recent_bookings":null})",
         {{"figureValue_available", "0"},
          {"figureSubtitle_occupied", "نسبة الإشغال: 0.0%"},
          {"wallet_syp_income", "+0.00"},
          {"wallet_usd_profit", "$0.00"},
          {"overviewInvoicesEmpty", "لا توجد فواتير مسجلة مؤخراً."},
          {"overviewComplaintsEmpty", "لا توجد شكاوى جديدة مسجلة حالياً."}}},
    };
    // Each case's texts are compared right after that case is shown; the streamed case and widget
    // names tell which expectation failed.
    for (const Case& c : cases) {
        show(c.json);
        for (const auto& [name, expected] : c.texts)
            EXPECT_EQ(text(QString::fromLatin1(name)), QString::fromUtf8(expected)) << c.name << ": " << name;
    }
}

// With an empty object, every list shows its empty text and hides its table or list. Both monthly
// charts get the twelve default labels with zero series at a fixed height of 220.
TEST_F(OverviewTabTest, EmptyListsShowTheirTextsAndDefaultChartsTheMonths) {
    show("{}");
    for (const char* name :
         {"overviewDeletionEmpty", "overviewInvoicesEmpty", "overviewComplaintsEmpty", "overviewBookingsEmpty"})
        EXPECT_TRUE(shown(name)) << name;
    for (const char* name :
         {"overviewDeletionTable", "overviewInvoicesList", "overviewComplaintsList", "overviewBookingsTable"})
        EXPECT_FALSE(shown(name)) << name;
    auto* revenue = chart<MonthlyRevenueBarChart>("overviewRevenueChart");
    auto* bookings = chart<MonthlyBookingsTrendChart>("overviewBookingsChart");
    ASSERT_NE(revenue, nullptr);
    ASSERT_NE(bookings, nullptr);
    EXPECT_EQ(revenue->monthLabels(), kMonths);
    EXPECT_EQ(bookings->monthLabels(), kMonths);
    EXPECT_EQ(revenue->sypValues(), std::vector<double>(12, 0.0));
    EXPECT_EQ(bookings->monthlyCounts(), std::vector<long long>(12, 0));
    EXPECT_EQ(revenue->height(), 220);
    // The bar count checked next is twelve slots times two bars, 24, one bar for each of the
    // chart's two currency series per month.
    EXPECT_EQ(bookings->height(), 220);
    // Twelve slots of pairs on the chart as laid out.
    EXPECT_EQ(revenue->shapes(QSizeF(revenue->size())).bars.size(), 24u);
}

// The six labels set the slot count, so the revenue chart draws 6 × 2 = 12 bars and the bookings
// chart 6, while the revenue series it keeps still holds twelve default values.
TEST_F(OverviewTabTest, ChartInputsAreTakenIndependently) {
    // Six labels with the default series: six slots, the further zeros ignored.
    show(R"({"charts":{"months_labels":["a","b","c","d","e","f"]}})");
    auto* revenue = chart<MonthlyRevenueBarChart>("overviewRevenueChart");
    auto* bookings = chart<MonthlyBookingsTrendChart>("overviewBookingsChart");
    EXPECT_EQ(revenue->shapes(QSizeF(600, 220)).bars.size(), 12u);
    EXPECT_EQ(bookings->shapes(QSizeF(600, 220)).bars.size(), 6u);
    EXPECT_EQ(revenue->sypValues().size(), 12u);

    // Present lists are used whole; bookings are whole numbers cut toward zero; the ring counts
    // whole rooms, the others being the cleaned and maintained ones together.
    show(R"({"rooms":{"occupied":12.0,"available":"3","cleaning":2.9,"maintenance":1,"occupancy_rate":"66.666"},
             "charts":{"monthly_revenue_syp":[5,"7.5",null],"monthly_revenue_usd":[],
                       "monthly_bookings":[2.9,-1.5,"4"]}})");
    // The second reply has no labels, so they fall back to the twelve months: each reply replaces
    // the earlier chart input and does not merge with it.
    EXPECT_EQ(revenue->monthLabels(), kMonths);
    // The text "7.5" reads as 7.5 and null as 0, and the series keeps the received length of three
    // with no padding to twelve.
    EXPECT_EQ(revenue->sypValues(), (std::vector<double>{5, 7.5, 0}));
    EXPECT_TRUE(revenue->usdValues().empty());
    // 2.9 becomes 2 and -1.5 becomes -1, and the text "4" is parsed.
    EXPECT_EQ(bookings->monthlyCounts(), (std::vector<long long>{2, -1, 4}));
    auto* ring = chart<OccupancyDonutChart>("overviewOccupancyChart");
    // The ring takes 12 occupied, 3 available, and 2.9 cleaning cut to 2 plus 1 in maintenance,
    // giving 3. Of 18 rooms that is sweeps of 12/18, 3/18 and 3/18 of a full turn.
    const auto arcs = ring->shapes(QSizeF(150, 150)).ring.arcs;
    ASSERT_EQ(arcs.size(), 3u);
    const double turn = 2 * std::numbers::pi;
    EXPECT_NEAR(arcs[0].sweep, turn * 12 / 18, 1e-5);
    EXPECT_NEAR(arcs[1].sweep, turn * 3 / 18, 1e-5);
    EXPECT_NEAR(arcs[2].sweep, turn * 3 / 18, 1e-5);
    // The text rate "66.666" is parsed and shown with one decimal, while the occupied figure keeps
    // its received "12.0".
    EXPECT_EQ(text("occupancyRateText"), "66.7%");
    EXPECT_EQ(text("figureValue_occupied"), "12.0");
}

// A deletion summary with one complete entry and one whose values are missing, null or unparsable.
TEST_F(OverviewTabTest, DeletionRowsAndTheirArchivedCopies) {
    show(R"({"deletion_logs_summary":{"count":2,"recent":[
        {"id":5,"record_type":"invoice","reference_number":"INV-2026-0903","guest_name":"كندة الحمصي",
         "room_number":302,"amount":1900000,"currency":"SYP","reason":"إلغاء بالاتفاق","user_name":"يوسف",
         "deleted_at":"2026-12-12 17:25:00","snapshot":{"total":1900000}},
        {"id":6,"record_type":"booking","guest_name":null,"amount":"abc","reason":null}]}})");
    auto* t = table("overviewDeletionTable");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(shown("overviewDeletionTable"));
    EXPECT_FALSE(shown("overviewDeletionEmpty"));
    ASSERT_EQ(t->rowCount(), 2);
    const QStringList headers = {"نوع الحركة",       "رقم المرجع",     "النزيل / الغرفة",    "القيمة المحذوفة",
                                 "سبب الحذف الموثق", "الموظف المسؤول", "تاريخ وتوقيت الحذف", "معاينة النسخة"};
    for (int c = 0; c < t->columnCount(); ++c)
        EXPECT_EQ(t->headerText(c), headers[c]);
    // The header is filled with the palette's light red.
    EXPECT_EQ(t->headerFill(), Ui::Palette::Red50);

    // An invoice record gets the danger tone; the booking record in row 1 gets the warning tone.
    EXPECT_EQ(t->cellText(0, 0), "فاتورة");
    EXPECT_EQ(tab->findChild<Ui::StatusBadge*>("deletionKind_0")->tone(), Ui::Tone::Danger);
    EXPECT_EQ(t->cellText(0, 1), "INV-2026-0903");
    EXPECT_EQ(text("deletionGuest_0"), "كندة الحمصي");
    EXPECT_TRUE(shown("deletionRoom_0"));
    EXPECT_EQ(text("deletionRoom_0"), "غرفة 302");
    EXPECT_EQ(t->cellText(0, 3), "1,900,000.00 SYP");
    EXPECT_EQ(text("deletionReason_0"), "إلغاء بالاتفاق");
    // The guest cell's text joins the guest line and the room line with a newline.
    EXPECT_EQ(t->cellText(0, 2), "كندة الحمصي\nغرفة 302");
    EXPECT_EQ(t->cellText(0, 4), "إلغاء بالاتفاق");
    EXPECT_EQ(t->cellText(0, 5), "يوسف");
    EXPECT_EQ(t->cellText(0, 6), "2026-12-12 17:25:00");

    // Missing values: the amber kind, empty reference and reason, "—" for the guest, no room line,
    // the amount's text that does not parse as 0.00 and the missing currency as null, and the
    // hotel manager as the one responsible.
    EXPECT_EQ(t->cellText(1, 0), "حجز نزيل");
    EXPECT_EQ(tab->findChild<Ui::StatusBadge*>("deletionKind_1")->tone(), Ui::Tone::Warning);
    EXPECT_EQ(t->cellText(1, 1), "");
    EXPECT_EQ(text("deletionGuest_1"), "—");
    EXPECT_FALSE(shown("deletionRoom_1"));
    EXPECT_EQ(t->cellText(1, 2), "—");
    EXPECT_EQ(t->cellText(1, 3), "0.00 null");
    EXPECT_EQ(text("deletionReason_1"), "");
    EXPECT_EQ(t->cellText(1, 5), "مدير الفندق");
    EXPECT_EQ(t->cellText(1, 6), "");

    // The viewer gets the entry unchanged, without a "user_name" of the panel's own.
    click(tab, "deletionPreview_1");
    click(tab, "deletionPreview_0");
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_EQ(previews[0], Json::parse(R"({"id":6,"record_type":"booking","guest_name":null,"amount":"abc",
                                          "reason":null})"));
    EXPECT_FALSE(previews[0].contains("user_name"));
    EXPECT_EQ(previews[1]["snapshot"], Json::parse(R"({"total":1900000})"));
    EXPECT_EQ(previews[1]["user_name"], "يوسف");
    // The preview is opened with the tab as parent, and neither click asks the shell to open a
    // section.
    EXPECT_EQ(previewParents[0], tab);
    EXPECT_TRUE(keys.isEmpty());
}

// Recent invoices, complaints and bookings, each with one full entry and one with missing fields.
TEST_F(OverviewTabTest, InvoicesComplaintsAndBookings) {
    show(R"({"recent_invoices":[
                {"invoice_number":"INV-1","guest_name":"سارة","date":"2026-11-07","total":195,"currency":"USD","status":"paid"},
                {"invoice_number":"INV-2","total":"1500000","status":"unpaid"}],
             "recent_complaints":[{"title":"ضجيج","message":"سطر أول\nوسطر ثان","status":"closed"},{"title":null}],
             "recent_bookings":[
                {"id":58,"guest_name":"طارق","room_number":310,"check_in":"2026-12-06","check_out":"2026-12-08",
                 "total_price":360,"currency":"USD","status":"confirmed"},
                {"id":"B-9","status":"checked_in","total_price":null}]})");
    EXPECT_EQ(text("overviewInvoiceTitle_0"), "INV-1 — سارة");
    EXPECT_EQ(text("overviewInvoiceDate_0"), "2026-11-07");
    EXPECT_EQ(text("overviewInvoiceAmount_0"), "195.00 USD");
    EXPECT_EQ(text("overviewInvoiceStatus_0"), "مسددة");
    // A missing guest or currency is written as the word null, and the text total "1500000" is
    // read as a number and grouped into thousands.
    EXPECT_EQ(text("overviewInvoiceTitle_1"), "INV-2 — null");
    EXPECT_EQ(text("overviewInvoiceDate_1"), "");
    EXPECT_EQ(text("overviewInvoiceAmount_1"), "1,500,000.00 null");
    EXPECT_EQ(text("overviewInvoiceStatus_1"), "غير مسددة");
    EXPECT_FALSE(shown("overviewInvoicesEmpty"));

    // Every complaint carries "جديدة", whatever its status; its message stays on one line.
    EXPECT_EQ(text("overviewComplaintTitle_0"), "ضجيج");
    // The newline inside the message is replaced by a space, so the message fits on one line.
    EXPECT_EQ(Ui::plain(tab->findChild<Ui::EmojiLine*>("overviewComplaintMessage_0")->text()), "سطر أول وسطر ثان");
    EXPECT_EQ(text("overviewComplaintBadge_0"), "جديدة");
    // A null title falls back to the default complaint title.
    EXPECT_EQ(text("overviewComplaintTitle_1"), "شكوى");
    EXPECT_EQ(text("overviewComplaintBadge_1"), "جديدة");

    auto* t = table("overviewBookingsTable");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->rowCount(), 2);
    const QStringList row0 = {"#58", "طارق", "غرفة 310", "2026-12-06", "2026-12-08", "360.00 USD", "مؤكد"};
    // The second booking shows how gaps are drawn. A text id still gets '#', a missing room reads
    // "null", a null price reads "0.00 null", and a status with no translation appears as
    // received.
    const QStringList row1 = {"#B-9", "—", "غرفة null", "", "", "0.00 null", "checked_in"};
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(t->cellText(0, c), row0[c]) << c;
        EXPECT_EQ(t->cellText(1, c), row1[c]) << c;
    }
}

// Every link button must call the navigation callback once, with its section's key.
TEST_F(OverviewTabTest, LinksOpenTheirSections) {
    show(R"({"recent_bookings":[]})");
    const std::pair<const char*, const char*> links[] = {
        {"overviewQuick_room_rack", "room_rack"},  {"overviewQuick_bookings", "bookings"},
        {"overviewQuick_invoices", "invoices"},    {"overviewQuick_accounts", "accounts"},
        {"overviewDeletionLogs", "deletion_logs"}, {"overviewInvoicesLink", "invoices"},
        {"overviewComplaintsLink", "complaints"},  {"overviewBookingsLink", "bookings"},
    };
    for (const auto& [button, key] : links) {
        // Clearing before each click makes the expectation a list of exactly one key, so a button
        // that fired twice or fired another key too would fail.
        keys.clear();
        click(tab, QString::fromLatin1(button));
        EXPECT_EQ(keys, QStringList{QString::fromLatin1(key)}) << button;
    }
    const std::pair<const char*, const char*> names[] = {
        {"overviewQuick_room_rack", "لوحة الغرف وحالتها اللحظية"},
        {"overviewQuick_bookings", "إدارة الحجوزات"},
        {"overviewQuick_invoices", "الفواتير والمدفوعات"},
        {"overviewQuick_accounts", "دفتر اليومية والصندوق"},
        {"overviewDeletionLogs", "عرض كامل السجل"},
    };
    // The accessible names are the descriptive labels screen readers announce for the buttons.
    for (const auto& [button, name] : names)
        EXPECT_EQ(tab->findChild<QAbstractButton*>(button)->accessibleName(), QString::fromUtf8(name));

    // The room rack's link is filled green; the others are outlined in their colours.
    const struct {
        const char* button;
        const char* look;
        Ui::Tone tone;
    } looks[] = {
        {"overviewQuick_room_rack", "filled", Ui::Tone::Success},
        {"overviewQuick_bookings", "toneOutline", Ui::Tone::Primary},
        {"overviewQuick_invoices", "toneOutline", Ui::Tone::Teal},
        {"overviewQuick_accounts", "toneOutline", Ui::Tone::Warning},
        {"overviewDeletionLogs", "toneOutline", Ui::Tone::Danger},
    };
    // The look is read from the "kit" and "tone" dynamic properties each button carries.
    for (const auto& l : looks) {
        auto* b = tab->findChild<QAbstractButton*>(l.button);
        EXPECT_EQ(b->property("kit").toByteArray(), l.look) << l.button;
        EXPECT_EQ(b->property("tone").toByteArray(), Ui::toneName(l.tone)) << l.button;
    }
}

// Layout of one invoice row: the date sits below the title and shares its right edge.
TEST_F(OverviewTabTest, AnInvoicesDateStandsUnderItsTitleAtTheStartSide) {
    show(R"({"recent_invoices":[{"invoice_number":"INV-1","guest_name":"سارة","date":"2026-11-07","total":195,
             "currency":"USD","status":"paid"}]})");
    auto* title = tab->findChild<QLabel*>("overviewInvoiceTitle_0");
    auto* date = tab->findChild<QLabel*>("overviewInvoiceDate_0");
    auto* status = tab->findChild<QLabel*>("overviewInvoiceStatus_0");
    ASSERT_TRUE(title && date && status);
    const QRect t = rectIn(title), d = rectIn(date), st = rectIn(status);
    EXPECT_GE(d.top(), t.bottom()) << "below the title";
    // Equal right edges mean title and date start in the same column of a right-to-left row.
    EXPECT_EQ(d.right(), t.right()) << "in the title's column";
    EXPECT_EQ(date->property("kit").toByteArray(), "small") << "small grey type";
    // Its text is drawn at the start (the right), far from the status at the other end.
    const auto [left, right] = inkColumns(date);
    ASSERT_GE(left, 0) << "nothing drawn";
    // The last inked column lies within 6 pixels of the label's right edge, so the date text is
    // drawn at the right.
    EXPECT_GE(right, date->width() - 6);
    // At least 100 pixels must separate the date's first ink from the status label's right edge.
    EXPECT_GT(d.left() + left, st.right() + 100);
}

// At a host width of 1000 the three chart cards share the row as 5:4:3 (revenue, bookings,
// occupancy), which leaves the revenue card under 420 pixels wide.
TEST_F(OverviewTabTest, ANarrowRevenueCardWrapsItsTitleAndKeepsTheLegendAtTheFarEnd) {
    host->resize(1000, 2600); // the revenue card about as wide as in a 1280 wide window beside the side bar
    show("{}");
    auto* card = tab->findChild<QWidget*>("overviewRevenueCard");
    auto* bookings = tab->findChild<QWidget*>("overviewBookingsCard");
    auto* ring = tab->findChild<QWidget*>("overviewOccupancyCard");
    ASSERT_TRUE(card && bookings && ring);
    EXPECT_LT(card->width(), 420);
    EXPECT_NEAR(double(card->width()) / bookings->width(), 5.0 / 4.0, 0.05);
    EXPECT_NEAR(double(card->width()) / ring->width(), 5.0 / 3.0, 0.05);

    auto* title = tab->findChild<QLabel*>("overviewRevenueTitle");
    auto* legend = tab->findChild<QLabel*>("overviewRevenueLegendUsd");
    ASSERT_TRUE(title && legend);
    EXPECT_EQ(title->text(), "الإيرادات الشهرية (مفصولة بالعملتين)");
    // Every word of the title is drawn: its wrapped lines fit the label.
    const QRect needed = title->fontMetrics().boundingRect(QRect(0, 0, title->width(), 1000),
                                                           Qt::TextWordWrap | Qt::AlignRight, title->text());
    EXPECT_LE(needed.width(), title->width());
    EXPECT_LE(needed.height(), title->height());
    EXPECT_GT(needed.height(), title->fontMetrics().height()) << "more than one line at this width";
    // The legend stays on the title line, at its far end (the left).
    const QRect t = rectIn(title), l = rectIn(legend);
    // The legend lies wholly left of the title and overlaps it vertically, so it stays on the
    // title's line.
    EXPECT_LT(l.right(), t.left());
    EXPECT_LT(l.top(), t.bottom());
    EXPECT_GT(l.bottom(), t.top());
}

// Each figure label must show its whole text, possibly in a reduced font, at two host widths and
// for two replies.
TEST_F(OverviewTabTest, BigFiguresAreDrawnWholeInTheirBoxes) {
    // The sample's largest figures and twelve-digit ones, at the overview's width beside the side bar
    // of a 1280 wide window and in a narrower one.
    const char* const fixtures[] = {
        R"({"rooms":{"available":18,"occupied":10},"today_stats":{"today_bookings":0,"today_revenue_syp":2400000,
            "today_revenue_usd":250585},"wallets":{"syp":{"income":27800000,"expense":4850000,"profit":22950000},
            "usd":{"income":255875,"expense":1280,"profit":254595}}})",
        R"({"rooms":{"available":123456789012,"occupied":987654321098.5},"today_stats":{"today_bookings":123456789012,
            "today_revenue_syp":123456789012.5,"today_revenue_usd":987654321098.25},
            "wallets":{"syp":{"income":123456789012.5,"expense":-987654321098,"profit":-999999999999.99},
            "usd":{"income":987654321098.75,"expense":123456789012,"profit":-123456789012.34}}})",
    };
    const char* const figures[] = {"wallet_syp_income",    "wallet_syp_expense",        "wallet_syp_profit",
                                   "wallet_usd_income",    "wallet_usd_expense",        "wallet_usd_profit",
                                   "overviewRevenueSyp",   "overviewRevenueUsd",        "figureValue_available",
                                   "figureValue_occupied", "figureValue_today_bookings"};
    // Both widths are tried with both replies, and every listed figure is checked each time.
    for (const int width : {1000, 820}) {
        host->resize(width, 2600);
        for (const char* json : fixtures) {
            show(json);
            for (const char* name : figures) {
                const std::string what = std::string(name) + " at " + std::to_string(width) + " in " + json;
                auto* figure = tab->findChild<QLabel*>(name);
                ASSERT_NE(figure, nullptr) << what;
                // The whole figure is drawn: all the ink it leaves unclipped, none of it cut.
                const auto [left, right] = inkColumns(figure);
                ASSERT_GE(left, 0) << what;
                auto* fitted = qobject_cast<Ui::FittedFigure*>(figure);
                // A FittedFigure may shrink its font to fit, so the font it actually shows is the
                // one used to build the reference drawing.
                const QFont shown = fitted ? fitted->shownFont() : figure->font();
                // A cut figure leaves less ink than the same text drawn freely, so the two widths
                // must agree within 1 pixel.
                EXPECT_NEAR(right - left + 1, freeInkWidth(figure->text(), shown, figure->layoutDirection()), 1)
                    << what;
                // The text's advance in the shown font must also fit the contents rectangle.
                EXPECT_LE(QFontMetricsF(shown).horizontalAdvance(figure->text()), figure->contentsRect().width())
                    << what;
                ASSERT_NE(fitted, nullptr) << what;
                // Shrinking stops at the figure's floor size, even for the twelve-digit values.
                EXPECT_GE(shown.pixelSize(), fitted->floorPixelSize()) << what;
            }
            if (width == 1000) { // at the start size the page does not scroll sideways for it
                // At width 1000 the horizontal scroll bar's maximum is 0, so no figure forces the
                // page wider.
                EXPECT_EQ(tab->scrollArea()->horizontalScrollBar()->maximum(), 0) << json;
            }
            // The value keeps its reading order, its sign first.
            EXPECT_TRUE(Ui::plain(tab->findChild<QLabel*>("wallet_syp_income")->text()).startsWith('+'));
            // The raw text starts with U+2066, the Unicode left-to-right isolate, which keeps the
            // '+' before the digits inside the right-to-left page.
            EXPECT_TRUE(tab->findChild<QLabel*>("wallet_syp_income")->text().startsWith(QChar(0x2066)));
        }
    }
    // Where the figure fits, it keeps its full size.
    host->resize(1000, 2600);
    show(fixtures[0]);
    // The sample's smaller values fit at 1000, so this figure is not shrunk.
    EXPECT_EQ(
        qobject_cast<Ui::FittedFigure*>(tab->findChild<QLabel*>("figureValue_available"))->shownFont().pixelSize(),
        Ui::FontSize::FigureLarge);
}

// An identical reply keeps the existing rows, while a changed reply rebuilds them.
TEST_F(OverviewTabTest, RedrawsKeepTheRowsUntilTheDataChanges) {
    const char* json = R"({"recent_bookings":[{"id":1,"status":"confirmed"}],
                          "recent_invoices":[{"invoice_number":"A"}]})";
    show(json);
    QWidget* line = tab->findChild<QWidget*>("overviewInvoice_0");
    ASSERT_NE(line, nullptr);
    show(json); // a poll's redraw
    // Pointer equality proves the row widget was not destroyed and made again by the repeated
    // reply.
    EXPECT_EQ(tab->findChild<QWidget*>("overviewInvoice_0"), line);
    show(R"({"recent_invoices":[{"invoice_number":"B"},{"invoice_number":"C"}]})");
    // The second invoice has no guest, so its title ends in "null".
    EXPECT_EQ(text("overviewInvoiceTitle_1"), "C — null");
    // The third reply has no bookings, so the table is emptied and its empty text comes back.
    EXPECT_EQ(table("overviewBookingsTable")->rowCount(), 0);
    EXPECT_TRUE(shown("overviewBookingsEmpty"));
}

// The vertical bar is always shown, and moving it writes the position into the fixture's scroll
// field.
TEST_F(OverviewTabTest, ThePageScrollsUnderAnAlwaysVisibleBarAndKeepsItsPlace) {
    host->resize(1400, 600);
    show("{}");
    QScrollArea* area = tab->scrollArea();
    EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The wait lets the layout grow the scroll range past 300, so setting 300 next is not clamped
    // to a smaller maximum.
    ASSERT_TRUE(waitUntil([&] { return area->verticalScrollBar()->maximum() > 300; }));
    area->verticalScrollBar()->setValue(300);
    // The value is checked right after setValue, so the tab stores the position as the bar moves.
    EXPECT_EQ(scroll, 300);

    // The shell keeps the place: a page built afresh comes back to it.
    auto* again = new OverviewTab([](const QString&) {}, &scroll, host.get());
    host->layout()->addWidget(again);
    again->showData(Json::object());
    again->show();
    ASSERT_TRUE(waitUntil([&] { return again->scrollArea()->verticalScrollBar()->value() == 300; }));
}

// Entries that are not objects still draw one row each, with every field taking its fallback.
TEST_F(OverviewTabTest, EntriesOfAnotherKindStillDrawARow) {
    show(R"({"deletion_logs_summary":{"recent":[7,null]},"recent_invoices":["x"],"recent_complaints":[[1]],
             "recent_bookings":[false],"charts":{"months_labels":[1,null,"م"],"monthly_bookings":"x"}})");
    auto* deletions = table("overviewDeletionTable");
    ASSERT_EQ(deletions->rowCount(), 2);
    // The number 7 as a deletion entry falls back to the booking kind and to the manager as the
    // one responsible.
    EXPECT_EQ(deletions->cellText(0, 0), "حجز نزيل");
    EXPECT_EQ(deletions->cellText(0, 5), "مدير الفندق");
    EXPECT_EQ(text("overviewInvoiceTitle_0"), "null — null");
    EXPECT_EQ(text("overviewComplaintTitle_0"), "شكوى");
    EXPECT_EQ(table("overviewBookingsTable")->cellText(0, 0), "#null");
    auto* bookings = chart<MonthlyBookingsTrendChart>("overviewBookingsChart");
    // Non-text labels are written out as their JSON text, 1 and null, and the three labels are
    // kept as given.
    EXPECT_EQ(bookings->monthLabels(), (QStringList{"1", "null", "م"}));
    // A string in place of the bookings list leaves the twelve default zeros.
    EXPECT_EQ(bookings->monthlyCounts(), std::vector<long long>(12, 0));
    click(tab, "deletionPreview_0");
    ASSERT_EQ(previews.size(), 1u);
    // The viewer receives the raw value 7, unchanged.
    EXPECT_EQ(previews[0], Json(7));
}

namespace {

// The first and last columns of a picture that hold ink, and those that hold a flag's red.
struct FlagColumns {
    // Each field stays -1 when no column matched.
    int inkLeft = -1, inkRight = -1, redLeft = -1, redRight = -1;
};
FlagColumns flagColumns(QWidget* w) {
    const QImage image = w->grab().toImage();
    // The background is sampled at column 2, mid-height, and every other pixel is judged against
    // it.
    const QColor background = image.pixelColor(2, image.height() / 2);
    FlagColumns f;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() < 128)
                continue;
            const int hue = c.hsvHue();
            // Red means strongly saturated, bright, and within 12 degrees below or 15 above zero
            // on the hue circle, so a hue of 350 counts and 20 does not.
            if (c.hsvSaturation() > 120 && c.value() > 120 && (hue <= 12 || hue >= 345)) {
                f.redLeft = f.redLeft < 0 ? x : f.redLeft;
                f.redRight = x;
            }
            // Ink is any pixel whose lightness differs from the background by more than 60 or
            // whose hue differs by more than 30, which also counts the flag itself.
            if (std::abs(c.lightness() - background.lightness()) > 60 || std::abs(c.hue() - background.hue()) > 30) {
                // Because x rises through the loop, the first matching column fixes inkLeft.
                f.inkLeft = f.inkLeft < 0 ? x : std::min(f.inkLeft, x);
                f.inkRight = std::max(f.inkRight, x);
            }
        }
    return f;
}

} // namespace

// "🇸🇾 " + amount + " ل.س": read from the start side (the right), the flag, then the amount, then its
// sign; a flag is a left-to-right character and would otherwise join the amount.
TEST_F(OverviewTabTest, EachAmountLineReadsFlagAmountAndSignFromItsStartSide) {
    // The plain texts are checked first, so the pixel checks that follow test only how the lines
    // are drawn.
    show(R"({"today_stats":{"today_revenue_syp":1200000.5,"today_revenue_usd":250.75},
             "deletion_logs_summary":{"count":4,"total_syp":7100000,"total_usd":130.125}})");
    EXPECT_EQ(Ui::plain(text("overviewRevenueSyp")), "🇸🇾 1,200,000.50 ل.س");
    EXPECT_EQ(Ui::plain(text("overviewRevenueUsd")), "🇺🇸 $250.75 USD");
    EXPECT_EQ(Ui::plain(text("overviewDeletionTotals")), "🇸🇾 7,100,000.00 ل.س  |  🇺🇸 $130.13 USD");
    for (const char* name : {"overviewRevenueSyp", "overviewRevenueUsd", "overviewDeletionTotals"}) {
        SCOPED_TRACE(name);
        auto* w = tab->findChild<QWidget*>(name);
        ASSERT_NE(w, nullptr);
        // The flag's red must end within 4 pixels of the line's rightmost ink, and its red must
        // start more than the width of "USD" right of the leftmost ink, so the amount and sign lie
        // to the flag's left.
        const FlagColumns f = flagColumns(w);
        ASSERT_GE(f.redRight, 0) << "no flag drawn";
        EXPECT_LE(f.inkRight - f.redRight, 4) << "the flag first, at the right end";
        // The sign ("ل.س", "USD") ends the line at the left, after the amount.
        EXPECT_GT(f.redLeft - f.inkLeft, w->fontMetrics().horizontalAdvance(QStringLiteral("USD")));
    }
}
