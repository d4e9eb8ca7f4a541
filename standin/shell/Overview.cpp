// The overview: room counts, today's figures, wallets, charts and the recent records.
#include "ShellHandlers.h"

#include "HandlerSupport.h"
#include "RecordViews.h"

namespace standin::shell {

using JsonRead::flag;
using JsonRead::num;
using JsonRead::qstr;
using JsonRead::str;

// Builds the staff overview from the store alone and ignores the call. It only reads state,
// walking each collection once to fill room counts, today's figures, wallets, monthly charts and
// short recent lists.
Reply dashboard(StandinState& state, const Call&) {
    RecordViews views(state.store);
    // The buckets need not add up to total. A room with an unlisted status counts only in total,
    // and a room flagged needs_cleaning also counts in cleaning whatever its status. For example,
    // an occupied room with the flag adds one to both occupied and cleaning.
    int total = 0, available = 0, occupied = 0, booked = 0, cleaning = 0, maintenance = 0;
    for (const auto& [id, room] : state.store.rooms) {
        ++total;
        const std::string status = str(room, "status");
        // Each comparison yields a bool that adds 0 or 1 to its counter.
        available += status == "available";
        occupied += status == "occupied";
        booked += status == "booked";
        maintenance += status == "maintenance";
        cleaning += status == "cleaning" || flag(room, "needs_cleaning");
    }
    // A booking counts as made today only when the first ten characters of its created_at equal
    // this text exactly.
    const std::string today = s(todayText());
    const int year = QDate::currentDate().year();
    int todayBookings = 0;
    Json monthlyBookings = Json::array();
    std::vector<int> bookingsByMonth(12, 0);
    for (const auto& [id, booking] : state.store.bookings) {
        if (str(booking, "created_at").substr(0, 10) == today)
            ++todayBookings;
        // Only check_in dates that parse as yyyy-MM-dd and fall in the current year reach the
        // chart, at index month−1 (January is 0). Cancelled bookings are left out of the chart but
        // still count toward today's bookings above.
        const QDate in = QDate::fromString(qstr(booking, "check_in"), QStringLiteral("yyyy-MM-dd"));
        if (in.isValid() && in.year() == year && str(booking, "status") != "cancelled")
            ++bookingsByMonth[in.month() - 1];
    }
    for (int n : bookingsByMonth)
        monthlyBookings.push_back(n);

    double todaySyp = 0, todayUsd = 0;
    double incomeSyp = 0, incomeUsd = 0, expenseSyp = 0, expenseUsd = 0;
    std::vector<double> revenueSyp(12, 0.0), revenueUsd(12, 0.0);
    for (const auto& [id, entry] : state.store.entries) {
        // Any type other than "income" is booked as an expense, and any currency other than "SYP"
        // goes to the USD side.
        const bool income = str(entry, "type") == "income";
        const bool syp = str(entry, "currency") == "SYP";
        const double amount = num(entry, "amount");
        (income ? (syp ? incomeSyp : incomeUsd) : (syp ? expenseSyp : expenseUsd)) += amount;
        if (!income)
            continue;
        const QString day = qstr(entry, "transaction_date");
        // Here the whole transaction_date must equal today's text, not just a ten-character prefix
        // as with created_at.
        if (day.toStdString() == today)
            (syp ? todaySyp : todayUsd) += amount;
        const QDate date = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
        if (date.isValid() && date.year() == year)
            (syp ? revenueSyp : revenueUsd)[date.month() - 1] += amount;
    }
    Json chartSyp = Json::array(), chartUsd = Json::array();
    for (int m = 0; m < 12; ++m) {
        // Every month gets a value, so each chart always has twelve points, zero where nothing was
        // earned.
        chartSyp.push_back(money(revenueSyp[m]));
        chartUsd.push_back(money(revenueUsd[m]));
    }

    double deletedSyp = 0, deletedUsd = 0;
    // The totals cover every deletion log, with the same SYP-or-else-USD split as the entries.
    for (const auto& [id, log] : state.store.deletionLogs)
        (str(log, "currency") == "SYP" ? deletedSyp : deletedUsd) += num(log, "amount");
    Json recentDeletions = Json::array();
    // Walking from the end takes up to five records from the tail of the store's order.
    for (auto it = state.store.deletionLogs.rbegin();
         it != state.store.deletionLogs.rend() && recentDeletions.size() < 5; ++it)
        recentDeletions.push_back(views.deletionLog(it->second, true));

    Json recentInvoices = Json::array();
    for (auto it = state.store.invoices.rbegin(); it != state.store.invoices.rend() && recentInvoices.size() < 5; ++it)
        recentInvoices.push_back(views.invoiceShort(it->second));
    Json recentComplaints = Json::array();
    // The size check counts only complaints that were added. The loop therefore keeps walking past
    // handled ones until it has five with status "new" or no status, or the store runs out.
    for (auto it = state.store.complaints.rbegin(); it != state.store.complaints.rend() && recentComplaints.size() < 5;
         ++it)
        if (str(it->second, "status") == "new" || str(it->second, "status").empty())
            recentComplaints.push_back(views.complaint(it->second));
    Json recentBookings = Json::array();
    for (auto it = state.store.bookings.rbegin(); it != state.store.bookings.rend() && recentBookings.size() < 5;
         ++it) {
        Json flat = views.bookingFlat(it->second);
        // Recent bookings leave out the nested invoice that bookingFlat includes.
        flat.erase("invoice");
        recentBookings.push_back(flat);
    }

    // occupancy_rate is a percentage rounded to one decimal. For example, 3 occupied of 7 gives
    // 3000/7 ≈ 428.57, which rounds to 429 and becomes 42.9. With no rooms it is 0.0 rather than a
    // division by zero.
    Json data =
        Json{{"rooms", Json{{"total", total},
                            {"available", available},
                            {"occupied", occupied},
                            {"booked", booked},
                            {"cleaning", cleaning},
                            {"maintenance", maintenance},
                            {"occupancy_rate", total ? std::round(occupied * 1000.0 / total) / 10.0 : 0.0}}},
             {"today_stats", Json{{"today_bookings", todayBookings},
                                  {"today_revenue_syp", money(todaySyp)},
                                  {"today_revenue_usd", money(todayUsd)}}},
             {"wallets", Json{{"syp", Json{{"income", money(incomeSyp)},
                                           {"expense", money(expenseSyp)},
                                           {"profit", money(incomeSyp - expenseSyp)}}},
                              {"usd", Json{{"income", money(incomeUsd)},
                                           {"expense", money(expenseUsd)},
                                           {"profit", money(incomeUsd - expenseUsd)}}}}},
             {"deletion_logs_summary", Json{{"count", state.store.deletionLogs.size()},
                                            {"total_syp", money(deletedSyp)},
                                            {"total_usd", money(deletedUsd)},
                                            {"recent", recentDeletions}}},
             {"charts", Json{{"months_labels", Json::array({"يناير", "فبراير", "مارس", "أبريل", "مايو", "يونيو",
                                                            "يوليو", "أغسطس", "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر"})},
                             {"monthly_revenue_syp", chartSyp},
                             {"monthly_revenue_usd", chartUsd},
                             {"monthly_bookings", monthlyBookings}}},
             {"recent_invoices", recentInvoices},
             {"recent_complaints", recentComplaints},
             {"recent_bookings", recentBookings}};
    return ok(Json{{"status", "success"}, {"data", data}});
}

} // namespace standin::shell
