/*
 * Converts between Json values and text. formatDouble gives a double's shortest round-trip digits,
 * in fixed or exponent form; of builds the display form of any value, and appendJson writes JSON
 * text for compactJson and indentedJson, escaping with appendString. head cuts a text to a count
 * of UTF-16 units without splitting a surrogate pair or a UTF-8 sequence. trim and parseDecimal
 * prepare and read numbers, and parseDecimal checks a strict pattern before from_chars.
 */
#include "TextForm.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <regex>

namespace TextForm {

namespace {

// to_chars writes "1e-07"; the text form drops the exponent's leading zeros and signs positive ones.
std::string tidyExponent(const std::string& s) {
    // Example: "1e-07" splits into "1" and "-07", the sign is taken off and the zero dropped,
    // giving "1e-7"; "1.5e+21" comes back unchanged.
    const auto e = s.find('e');
    if (e == std::string::npos)
        return s;
    std::string mantissa = s.substr(0, e);
    std::string exp = s.substr(e + 1);
    char sign = '+';
    if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
        sign = exp[0];
        exp = exp.substr(1);
    }
    // At least one digit stays, so "e+00" becomes "e+0".
    while (exp.size() > 1 && exp[0] == '0')
        exp.erase(0, 1);
    return mantissa + "e" + sign + exp;
}

void appendString(std::string& out, const std::string& s) {
    out += '"';
    // Bytes other than the escaped ones pass through unchanged, so UTF-8 text such as Arabic stays
    // unescaped; unsigned char keeps bytes above 0x7F out of the c < 0x20 test.
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

// indent < 0: compact, no white space between tokens; else one item a line, indent spaces a level.
void appendJson(std::string& out, const Json& v, int indent, int depth) {
    const auto newline = [&out, indent](int level) {
        if (indent < 0)
            return;
        out += '\n';
        out.append(size_t(level * indent), ' ');
    };
    // Empty objects and arrays do not count as containers here, so they print as "{}" and "[]"
    // with no newline inside.
    const bool container = (v.is_object() || v.is_array()) && !v.empty();
    if (container) {
        out += v.is_object() ? '{' : '[';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first)
                out += ',';
            first = false;
            newline(depth + 1);
            if (v.is_object()) {
                appendString(out, it.key());
                out += indent < 0 ? ":" : ": ";
            }
            appendJson(out, it.value(), indent, depth + 1);
        }
        newline(depth);
        out += v.is_object() ? '}' : ']';
        return;
    }
    switch (v.type()) {
    case Json::value_t::object: out += "{}"; break;
    case Json::value_t::array: out += "[]"; break;
    case Json::value_t::string: appendString(out, v.get<std::string>()); break;
    case Json::value_t::number_float: {
        const double d = v.get<double>();
        // JSON has no NaN or Infinity: they travel as null, as the usual encoders do.
        out += std::isfinite(d) ? formatDouble(d) : "null";
        break;
    }
    default: out += v.dump(); // integers, booleans, null
    }
}

} // namespace

std::string formatDouble(double value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0)
        return std::signbit(value) ? "-0.0" : "0.0";
    // The shortest digits that read back as the same double, then placed: fixed notation would
    // otherwise spell out the exact binary value (999999999999999868928 for 9.999999999999999e20).
    char buf[64];
    // Scientific to_chars with no precision gives the shortest digits that read back the same,
    // e.g. 1234.5 as "1.2345e+03".
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string sci(buf, r.ptr);
    const double mag = std::fabs(value);
    if (mag < 1e-6 || mag >= 1e21)
        return tidyExponent(sci);
    const auto e = sci.find('e');
    const bool negative = sci[0] == '-';
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < e; ++i)
        if (sci[i] != '.')
            digits += sci[i];
    const int point = std::stoi(sci.substr(e + 1)) + 1; // digits before the decimal point
    const int n = int(digits.size());
    std::string out = negative ? "-" : "";
    // Worked cases: 1234.5 has digits "12345" and exponent 3, so point 4 gives "1234.5"; 0.00123
    // has exponent -3, so point -2 gives "0." + "00" + "123"; 100 has digits "1" and point 3,
    // giving "100.0".
    if (point <= 0)
        out += "0." + std::string(size_t(-point), '0') + digits;
    else if (point >= n)
        out += digits + std::string(size_t(point - n), '0') + ".0";
    else
        out += digits.substr(0, size_t(point)) + "." + digits.substr(size_t(point));
    return out;
}

// Strings come out without quotes or escapes and object keys bare, so this is display text, not
// JSON.
std::string of(const Json& v) {
    switch (v.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded: return "null";
    case Json::value_t::boolean: return v.get<bool>() ? "true" : "false";
    case Json::value_t::string: return v.get<std::string>();
    case Json::value_t::number_integer: return std::to_string(v.get<std::int64_t>());
    case Json::value_t::number_unsigned: return std::to_string(v.get<std::uint64_t>());
    case Json::value_t::number_float: return formatDouble(v.get<double>());
    case Json::value_t::array: {
        std::string out = "[";
        bool first = true;
        for (const auto& item : v) {
            if (!first)
                out += ", ";
            first = false;
            out += of(item);
        }
        return out + "]";
    }
    case Json::value_t::object: {
        std::string out = "{";
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first)
                out += ", ";
            first = false;
            out += it.key() + ": " + of(it.value());
        }
        return out + "}";
    }
    case Json::value_t::binary: return "binary";
    }
    return "null";
}

QString qOf(const Json& value) {
    return QString::fromStdString(of(value));
}

QString head(const QString& text, qsizetype maxChars, bool* cut) {
    const bool longer = text.size() > maxChars;
    if (cut)
        *cut = longer;
    if (!longer)
        return text;
    qsizetype n = std::max<qsizetype>(maxChars, 0);
    // A high surrogate as the last kept unit would split its pair, so the cut moves one unit
    // earlier: a limit of 3 on "ab" plus an emoji keeps "ab".
    if (n > 0 && text[n - 1].isHighSurrogate())
        --n;
    return text.left(n);
}

QString head(const Json& value, qsizetype maxChars, bool* cut) {
    if (!value.is_string())
        return head(qOf(value), maxChars, cut);
    const std::string& text = value.get_ref<const std::string&>();
    // A UTF-16 unit takes at least one byte: no more than maxChars characters come from as many
    // bytes (cut before a continuation byte, so that no character is split).
    size_t bytes = std::min(text.size(), size_t(std::max<qsizetype>(maxChars, 0)) * 4);
    // Steps back over continuation bytes (10xxxxxx) so the slice ends at the start of a character:
    // a cut inside a three-byte character moves back to its first byte.
    while (bytes < text.size() && bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
        --bytes;
    bool shortened = false;
    QString out = head(QString::fromUtf8(text.data(), qsizetype(bytes)), maxChars, &shortened);
    // Something was left out when the decoded slice was cut again or when the byte slice stopped
    // before the end of the string.
    if (cut)
        *cut = shortened || bytes < text.size();
    return out;
}

QString trim(const QString& text) {
    // QChar::isSpace covers Unicode white space; U+FEFF is tested apart because it is not a space
    // character.
    auto blank = [](QChar c) { return c.isSpace() || c.unicode() == 0xFEFF; };
    qsizetype start = 0, end = text.size();
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

std::optional<double> parseDecimal(const std::string& text) {
    // Accepts "5", "5.", ".5" and "-1.2e3"; rejects a lone ".", blanks, commas and hex.
    static const std::regex number(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)");
    static const std::regex special(R"(^[+-]?(NaN|Infinity)$)");
    if (std::regex_match(text, special)) {
        // Only an exact NaN or Infinity with an optional sign gets here, so finding "NaN" means
        // NaN; a sign on NaN is dropped.
        if (text.find("NaN") != std::string::npos)
            return std::nan("");
        return text[0] == '-' ? -INFINITY : INFINITY;
    }
    if (!std::regex_match(text, number))
        return std::nullopt;
    const char* begin = text.data();
    if (*begin == '+')
        ++begin;
    double out = 0;
    auto r = std::from_chars(begin, text.data() + text.size(), out, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars reports overflow and underflow; the decimal still reads as ±Infinity or 0.
        const bool neg = text[0] == '-';
        const auto e = text.find_first_of("eE");
        // After a match the character after e is a sign or a digit, so text[e + 1] exists; a
        // negative exponent means underflow, else overflow: "1e400" gives Infinity and "-1e-400"
        // gives -0.0.
        const bool tiny = e != std::string::npos && text[e + 1] == '-';
        return tiny ? (neg ? -0.0 : 0.0) : (neg ? -INFINITY : INFINITY);
    }
    if (r.ec != std::errc())
        return std::nullopt;
    return out;
}

std::optional<double> parseDecimal(const QString& text) {
    return parseDecimal(text.toStdString());
}

std::string compactJson(const Json& value) {
    std::string out;
    appendJson(out, value, -1, 0);
    return out;
}

std::string indentedJson(const Json& value, int indent) {
    std::string out;
    // A negative indent becomes 0, which still puts each item on its own line, only without
    // leading spaces.
    appendJson(out, value, qMax(0, indent), 0);
    return out;
}

} // namespace TextForm
