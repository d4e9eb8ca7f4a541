#include "Money.h"

#include "TextForm.h"

#include <charconv>
#include <cmath>
#include <string>

namespace Money {

QString fixed2(double value) {
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // The exact decimal expansion of the double (1074 fractional digits always suffice), then a
    // half-away-from-zero cut after two decimals: the third digit alone decides.
    static thread_local std::string buf(1400, '\0');
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value), std::chars_format::fixed, 1074);
    std::string s(buf.data(), r.ptr);
    const auto dot = s.find('.');
    std::string intPart = s.substr(0, dot);
    std::string frac = s.substr(dot + 1, 2);
    const bool up = s[dot + 3] >= '5';
    std::string digits = intPart + frac;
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
    std::string out = digits.substr(0, digits.size() - 2) + "." + digits.substr(digits.size() - 2);
    const bool negative = std::signbit(value) && out != "0.00";
    return QString::fromStdString((negative ? "-" : "") + out);
}

QString groupThousands(const QString& fixedText) {
    qsizetype start = 0;
    while (start < fixedText.size() && !fixedText[start].isDigit())
        ++start;
    qsizetype end = start;
    while (end < fixedText.size() && fixedText[end].isDigit())
        ++end;
    QString intPart = fixedText.mid(start, end - start);
    for (qsizetype pos = intPart.size() - 3; pos > 0; pos -= 3)
        intPart.insert(pos, QLatin1Char(','));
    return fixedText.left(start) + intPart + fixedText.mid(end);
}

QString formatNumber(double value) {
    return groupThousands(fixed2(value));
}

QString formatNumber(const Json& value) {
    if (value.is_null())
        return QStringLiteral("0.00");
    double number = 0;
    if (value.is_number()) {
        number = value.get<double>();
    } else {
        const auto parsed = TextForm::parseDecimal(TextForm::trim(TextForm::qOf(value)));
        number = parsed.value_or(0.0);
    }
    return formatNumber(number);
}

} // namespace Money
