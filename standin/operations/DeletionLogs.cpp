// The deletion log with its totals.
#include "OperationsHandlers.h"

#include "HandlerSupport.h"
#include "RecordViews.h"

namespace standin::operations {

using JsonRead::num;
using JsonRead::qstr;
using JsonRead::str;

// Filters in two stages. The first tests record_type on the raw log; an empty value or "all" keeps
// every type. The second tests the text query against the built view. Only rows that survive both
// stages are added to the totals: SYP amounts go into one sum and any other currency into the USD
// sum.
Reply deletionLogs(StandinState& state, const Call& call) {
    const QString type = call.request->queryValue(QStringLiteral("record_type"));
    const QString query = call.request->queryValue(QStringLiteral("q")).trimmed();
    RecordViews views(state.store);
    Json items = Json::array();
    double syp = 0, usd = 0;
    for (auto it = state.store.deletionLogs.rbegin(); it != state.store.deletionLogs.rend(); ++it) {
        const Json& log = it->second;
        if (!type.isEmpty() && type != QLatin1String("all") && qstr(log, "record_type") != type)
            continue;
        Json view = views.deletionLog(log, false);
        if (!query.isEmpty()) {
            // room_number may be a string or a number in the view. A number is turned into its
            // JSON text, so the query "12" finds room 12; any other type matches nothing.
            const QString room = view["room_number"].is_string()   ? qstr(view, "room_number")
                                 : view["room_number"].is_number() ? QString::fromStdString(view["room_number"].dump())
                                                                   : QString();
            if (!containsFolded(str(view, "reference_number"), query) &&
                !containsFolded(str(view, "guest_name"), query) && !room.contains(query, Qt::CaseInsensitive) &&
                !containsFolded(str(view, "reason"), query))
                continue;
        }
        (str(log, "currency") == "SYP" ? syp : usd) += num(log, "amount");
        items.push_back(std::move(view));
    }
    // The count is taken before paging, so total_count and both sums cover every match, not just
    // the returned page.
    const size_t count = items.size();
    Reply reply = listReply(state.page(std::move(items)));
    reply.body["summary"] = Json{{"total_count", count}, {"total_syp", money(syp)}, {"total_usd", money(usd)}};
    return reply;
}

} // namespace standin::operations
