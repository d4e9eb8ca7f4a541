#pragma once

#include "Json.h"

#include <QString>
#include <optional>

namespace Money {

// Exactly two decimals from the stored double, halves away from zero (0.125 → "0.13",
// 1.005 → "1.00" because its stored value lies below the half). No thousands separators.
QString fixed2(double value);
// The same cut to any number of decimals (the occupancy ring's one decimal).
QString fixed(double value, int decimals);

// Inserts "," between thousands groups of the integer part: "-1234.00" → "-1,234.00".
QString groupThousands(const QString& fixedText);

// Whether a typed amount may carry a leading "-" (it never carries a "+").
enum class Minus { Refused, Allowed };

// An amount as a user types it: blanks around, ASCII digits with "," only between groups of three
// ("1,500", "1,250,000.50") and at most one "."; ".5" is 0.5 and "5." or "1,500." are whole.
// Anything else does not read ("1,5", "10,00", "1 500", "1e3", "١٥٠٠"): a comma typed as a decimal
// mark must never become another number. Nor does an amount of more than 15 significant digits,
// which a double cannot hold as typed.
std::optional<double> parseTyped(const QString& text, Minus minus = Minus::Refused);
// The same for a field that counts 0 when left blank (a services amount).
std::optional<double> parseTypedBlankAsZero(const QString& text, Minus minus = Minus::Refused);

// An amount received as text: blanks around, then a decimal number (sign, exponent, NaN and Infinity
// as TextForm::parseDecimal reads them); with commas only in the grouping that typed amounts allow
// ("1,250.50", "-1,234"). Any other comma ("10,00", "1,5") does not read.
std::optional<double> parseReceived(const QString& text);

// The value of an amount as received: none → 0; numbers as they are; anything else by its text form
// read by parseReceived, 0 when it does not parse.
double amountOf(const Json& value);

// The common money display: none → "0.00"; numbers as they are; anything else by its text form
// read by parseReceived (so "1,250.00" is 1250 and "10,00" is 0, as every screen and the statement
// read them), 0 when it does not parse; two decimals and thousands separators.
QString formatNumber(const Json& value);

// The same rule for a value already converted to a double.
QString formatNumber(double value);

} // namespace Money
