#pragma once

#include "Json.h"

#include <QString>

namespace Money {

// Exactly two decimals from the stored double, halves away from zero (0.125 → "0.13",
// 1.005 → "1.00" because its stored value lies below the half). No thousands separators.
QString fixed2(double value);

// Inserts "," between thousands groups of the integer part: "-1234.00" → "-1,234.00".
QString groupThousands(const QString& fixedText);

// The common money display: none → "0.00"; numbers as they are; anything else by its text form
// parsed as a decimal (blanks around allowed, "," not), 0 when it does not parse; two decimals and
// thousands separators.
QString formatNumber(const Json& value);

// The same rule for a value already converted to a double.
QString formatNumber(double value);

} // namespace Money
