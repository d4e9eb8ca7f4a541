// The invoice document over random records: no text from a record or from the user record reaches
// the HTML unescaped, and the document stays well formed.
#include "FuzzSupport.h"

#include "core/AppState.h"
#include "printing/NativePrintAndSaveService.h"

#include <QSet>
#include <fuzzer/FuzzedDataProvider.h>
#include <vector>

namespace {

// Every character that needs escaping is fenced by a marker the template never writes, so that an
// unescaped one shows as "zq<zq" (and so on) in the document.
std::string fenced(std::string text) {
    std::string out;
    for (char c : text) {
        if (c == '<' || c == '>' || c == '&' || c == '"' || c == '\'')
            out += std::string("zq") + c + "zq";
        else
            out += c;
    }
    return out;
}

const char* const kKeys[] = {"amount",     "booking",      "created_at",   "currency",        "guest",
                             "guest_name", "guest_phone",  "hotel",        "hotel_name",      "hotel_slug",
                             "id",         "invoice_number", "name",       "paid_at",         "phone",
                             "room",       "room_number",  "room_type",    "service_amount",  "service_description",
                             "status",     "tax",          "total",        "total_price",     "type",
                             "user",       "title",        "label"};

Json randomValue(FuzzedDataProvider& in, int depth) {
    switch (in.ConsumeIntegralInRange<int>(0, depth > 2 ? 5 : 7)) {
    case 0: return nullptr;
    case 1: return in.ConsumeBool();
    case 2: return in.ConsumeIntegral<int64_t>();
    case 3: return in.ConsumeFloatingPoint<double>();
    case 4:
    case 5: return fenced(in.ConsumeRandomLengthString(40));
    case 6: {
        Json list = Json::array();
        for (int n = in.ConsumeIntegralInRange<int>(0, 3); n > 0; --n)
            list.push_back(randomValue(in, depth + 1));
        return list;
    }
    default: {
        Json object = Json::object();
        for (int n = in.ConsumeIntegralInRange<int>(0, 6); n > 0; --n)
            object[kKeys[in.ConsumeIntegralInRange<size_t>(0, std::size(kKeys) - 1)]] = randomValue(in, depth + 1);
        return object;
    }
    }
}

// Tags nest and close, attribute values are quoted without a stray quote, and text holds no raw
// "<", ">" or bare "&". The text outside tags is collected into text.
bool wellFormed(const QString& html, QString* why, QString* text) {
    static const QSet<QString> voidTags = {"meta", "br", "img", "hr", "link", "input", "!doctype"};
    std::vector<QString> open;
    qsizetype i = 0;
    auto fail = [&](const QString& reason) {
        *why = reason + QStringLiteral(" at ") + QString::number(i) + QStringLiteral(": ") + html.mid(i - 40, 100);
        return false;
    };
    while (i < html.size()) {
        const QChar c = html[i];
        if (c == QLatin1Char('>'))
            return fail(QStringLiteral("raw >"));
        if (c == QLatin1Char('&')) {
            const qsizetype semi = html.indexOf(QLatin1Char(';'), i);
            const QString entity = semi < 0 ? QString() : html.mid(i, semi - i + 1);
            static const QSet<QString> known = {"&amp;", "&lt;", "&gt;", "&quot;", "&#39;", "&#x27;", "&nbsp;"};
            if (!known.contains(entity))
                return fail(QStringLiteral("bare &"));
            *text += entity;
            i = semi + 1;
            continue;
        }
        if (c != QLatin1Char('<')) {
            *text += c;
            ++i;
            continue;
        }
        if (html.mid(i, 4) == QLatin1String("<!--")) {
            const qsizetype end = html.indexOf(QLatin1String("-->"), i);
            if (end < 0)
                return fail(QStringLiteral("open comment"));
            i = end + 3;
            continue;
        }
        // A tag: name, then attributes whose values are in double quotes.
        qsizetype j = i + 1;
        const bool closing = j < html.size() && html[j] == QLatin1Char('/');
        if (closing)
            ++j;
        const qsizetype nameStart = j;
        while (j < html.size() && (html[j].isLetterOrNumber() || html[j] == QLatin1Char('!')))
            ++j;
        const QString name = html.mid(nameStart, j - nameStart).toLower();
        if (name.isEmpty())
            return fail(QStringLiteral("raw <"));
        bool inQuote = false;
        while (j < html.size() && (inQuote || html[j] != QLatin1Char('>'))) {
            if (html[j] == QLatin1Char('"'))
                inQuote = !inQuote;
            else if (html[j] == QLatin1Char('<'))
                return fail(QStringLiteral("< inside a tag"));
            ++j;
        }
        if (j >= html.size())
            return fail(QStringLiteral("unterminated tag"));
        i = j + 1;
        if (closing) {
            if (open.empty() || open.back() != name)
                return fail(QStringLiteral("</") + name + QStringLiteral("> closes ") +
                            (open.empty() ? QStringLiteral("nothing") : open.back()));
            open.pop_back();
        } else if (!voidTags.contains(name) && html[j - 1] != QLatin1Char('/')) {
            open.push_back(name);
            if (name == QLatin1String("style") || name == QLatin1String("script")) {
                const qsizetype end = html.indexOf(QStringLiteral("</") + name, i);
                if (end < 0)
                    return fail(QStringLiteral("open ") + name);
                i = end;
            }
        }
    }
    if (!open.empty())
        return fail(QStringLiteral("unclosed <") + open.back() + QStringLiteral(">"));
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    AppState::resetForTests();
    AppState::apiUrl = QString::fromStdString(fenced(in.ConsumeRandomLengthString(30)));
    Json user = randomValue(in, 1);
    AppState::currentUser = user;
    const QString format = in.ConsumeBool() ? QStringLiteral("thermal") : QStringLiteral("a4");
    Json invoice = Json::object();
    while (in.remaining_bytes() > 0)
        invoice[kKeys[in.ConsumeIntegralInRange<size_t>(0, std::size(kKeys) - 1)]] = randomValue(in, 0);

    const QString html = NativePrintAndSaveService::buildInvoiceHtml(invoice, format);
    // Anywhere: these would end a quoted attribute or open a tag.
    for (const char* raw : {"zq<zq", "zq>zq", "zq\"zq"})
        FUZZ_CHECK(!html.contains(QLatin1String(raw)), "unescaped %s in\n%s", raw, qPrintable(html));
    QString why;
    QString text;
    FUZZ_CHECK(wellFormed(html, &why, &text), "%s", qPrintable(why));
    // In the text, every character of a record is written as the escaper writes it. (Inside a
    // double-quoted address, "&" and "'" are part of the address.)
    for (const char* raw : {"zq&zq", "zq'zq"})
        FUZZ_CHECK(!text.contains(QLatin1String(raw)), "unescaped %s in the text of\n%s", raw, qPrintable(html));
    return 0;
}
