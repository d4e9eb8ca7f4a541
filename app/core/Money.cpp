/*
 * Converts between doubles and decimal money text. fixed rounds the exact binary value half away
 * from zero, and groupThousands adds commas. parseTyped reads a user's entry strictly: either
 * plain or correctly grouped, at most 15 significant digits, and optionally refusing a minus sign.
 * parseReceived and amountOf read values that arrive in records, and amountOf turns a null or
 * unreadable value into zero.
 */
#include "Money.h"

#include "TextForm.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace Money {

QString fixed(double value, int decimals) {
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // The 0–20 range keeps the digit read after the kept ones inside the 1074 fractional digits
    // written.
    decimals = std::clamp(decimals, 0, 20);
    // The exact decimal expansion of the double (1074 fractional digits always suffice), then a
    // half-away-from-zero cut: the first digit after the kept ones alone decides.
    static thread_local std::string buf(1400, '\0');
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value), std::chars_format::fixed, 1074);
    std::string s(buf.data(), r.ptr);
    const auto dot = s.find('.');
    std::string intPart = s.substr(0, dot);
    std::string frac = s.substr(dot + 1, size_t(decimals));
    // Worked example: 2.675 with decimals 2 is stored as 2.67499999…, so the next digit is 4 and
    // the result is "2.67", not "2.68".
    const bool up = s[dot + 1 + size_t(decimals)] >= '5';
    std::string digits = intPart + frac;
    // The carry runs leftward through nines. For example, 0.999 with decimals 2 expands to
    // 0.998999…, rounds up, and "099" becomes "100", giving "1.00". For 9.999 with decimals 0, "9"
    // carries past the front and a 1 is prepended, giving "10".
    if (up) {
        int i = static_cast<int>(digits.size()) - 1;
        while (i >= 0) {
            if (digits[i] == '9') {
                digits[i] = '0';
                --i;
            } else {
                ++digits[i];
                break;
            }
        }
        if (i < 0)
            digits.insert(digits.begin(), '1');
    }
    std::string out = digits.substr(0, digits.size() - size_t(decimals));
    if (decimals > 0) {
        out += '.';
        out.append(digits, digits.size() - size_t(decimals));
    }
    // The minus sign is kept only when a non-zero digit remains, so -0.001 with decimals 2 gives
    // "0.00".
    const bool negative = std::signbit(value) && out.find_first_not_of("0.") != std::string::npos;
    return QString::fromStdString((negative ? "-" : "") + out);
}

QString fixed2(double value) {
    return fixed(value, 2);
}

QString groupThousands(const QString& fixedText) {
    qsizetype start = 0;
    while (start < fixedText.size() && !fixedText[start].isDigit())
        ++start;
    qsizetype end = start;
    while (end < fixedText.size() && fixedText[end].isDigit())
        ++end;
    QString intPart = fixedText.mid(start, end - start);
    // Commas go in from the right every three digits. In "-1234567.89" the leading minus is
    // skipped, and the result is "-1,234,567.89".
    for (qsizetype pos = intPart.size() - 3; pos > 0; pos -= 3)
        intPart.insert(pos, QLatin1Char(','));
    return fixedText.left(start) + intPart + fixedText.mid(end);
}

QString formatNumber(double value) {
    return groupThousands(fixed2(value));
}

namespace {

// A whole part in groups of three starts with 1-9, so that "0,500" (a comma typed as a decimal
// mark) does not read.
const QRegularExpression& groupedShape() {
    static const QRegularExpression shape(
        QRegularExpression::anchoredPattern(QStringLiteral(R"(-?[1-9][0-9]{0,2}(?:,[0-9]{3})+(?:\.[0-9]*)?)")));
    return shape;
}

// The digits between the first and the last non-zero one: what a double must hold exactly.
qsizetype significantDigits(const std::string& number) {
    std::string digits;
    for (const char c : number)
        if (c >= '0' && c <= '9')
            digits += c;
    const auto first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        return 0;
    return qsizetype(digits.find_last_not_of('0') - first + 1);
}

// Beyond 15 significant digits a double no longer holds every decimal: 99999999999999999999
// would be sent as 100000000000000000000.0.
constexpr qsizetype kMaxSignificantDigits = 15;

} // namespace

std::optional<double> parseTyped(const QString& text, Minus minus) {
    static const QRegularExpression plainShape(
        QRegularExpression::anchoredPattern(QStringLiteral(R"(-?[0-9]*(?:\.[0-9]*)?)")));
    const QString bare = TextForm::trim(text);
    // Both "1234.5" and "1,234.5" pass. "1,23" and "0,500" match neither shape.
    if (!plainShape.match(bare).hasMatch() && !groupedShape().match(bare).hasMatch())
        return std::nullopt;
    std::string plain = bare.toStdString();
    if (plain.find_first_of("0123456789") == std::string::npos)
        return std::nullopt; // "", "-", "."
    std::erase(plain, ',');
    const bool negative = plain.front() == '-';
    if (negative && minus == Minus::Refused)
        return std::nullopt;
    std::string digits = plain.substr(negative ? 1 : 0);
    // Only digits between the first and last non-zero digit count. "1000000000000000000000" has
    // one significant digit and passes.
    if (significantDigits(digits) > kMaxSignificantDigits)
        return std::nullopt;
    // The value is completed for from_chars: ".5" becomes "0.5" and "5." becomes "5".
    if (digits.front() == '.')
        digits.insert(digits.begin(), '0');
    if (digits.back() == '.')
        digits.pop_back();
    double value = 0;
    const auto [end, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed);
    if (ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt; // too large or too small for a double
    // "-0" gives negative zero.
    return negative ? -value : value;
}

std::optional<double> parseTypedBlankAsZero(const QString& text, Minus minus) {
    if (TextForm::trim(text).isEmpty())
        return 0.0;
    return parseTyped(text, minus);
}

std::optional<double> parseReceived(const QString& text) {
    QString bare = TextForm::trim(text);
    // A comma is accepted only in correct thousands grouping. After grouping is checked, the
    // commas are removed before the decimal parse.
    if (bare.contains(QLatin1Char(','))) {
        if (!groupedShape().match(bare).hasMatch())
            return std::nullopt;
        bare.remove(QLatin1Char(','));
    }
    return TextForm::parseDecimal(bare);
}

double amountOf(const Json& value) {
    // Null and unreadable text both give 0, so a missing amount and an unreadable amount both
    // count as zero.
    if (value.is_null())
        return 0.0;
    if (value.is_number())
        return value.get<double>();
    return parseReceived(TextForm::qOf(value)).value_or(0.0);
}

QString formatNumber(const Json& value) {
    return formatNumber(amountOf(value));
}

} // namespace Money
