// Printer and scanner settings.
#include "OperationsHandlers.h"

#include "HandlerSupport.h"

namespace standin::operations {

using JsonRead::str;

// Returns the stored settings object unchanged.
Reply printerSettings(StandinState& state, const Call&) {
    return ok(Json{{"status", "success"}, {"data", state.store.printerSettings}});
}

// Works as a partial update: every check runs before any write, and only keys present in the body
// change. An empty invoice_format or scanner_source is treated as absent, so those two cannot be
// cleared. The two printer names, by contrast, can be set to an empty string.
Reply printerSettingsSave(StandinState& state, const Call& call) {
    static const std::set<std::string> sources = {"scanner_hardware", "camera", "custom"};
    const Json& body = call.body;
    const std::string format = str(body, "invoice_format");
    const std::string source = str(body, "scanner_source");
    if (!format.empty() && format != "thermal_80mm" && format != "a4")
        return failure(422, QStringLiteral("مقاس ورق الفواتير غير معروف."));
    if (!source.empty() && !sources.count(source))
        return failure(422, QStringLiteral("مصدر السكنر غير معروف."));
    // auto_print must be a real JSON boolean, so the text "true" is rejected.
    if (body.contains("auto_print") && !body["auto_print"].is_boolean())
        return failure(422, QStringLiteral("قيمة الطباعة التلقائية غير صالحة."));
    Json& settings = state.store.printerSettings;
    for (const char* key : {"invoice_printer", "report_printer"})
        if (body.contains(key))
            settings[key] = s(trimmed(body, key));
    if (!format.empty())
        settings["invoice_format"] = format;
    if (!source.empty())
        settings["scanner_source"] = source;
    if (body.contains("auto_print"))
        settings["auto_print"] = body["auto_print"];
    return success(QStringLiteral("تم حفظ إعدادات الطباعة والسكنر بنجاح."), Json{{"data", settings}});
}

} // namespace standin::operations
