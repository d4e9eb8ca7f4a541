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

// An amount as typed or sent as text: blanks around and thousands commas allowed ("1,250.50").
std::optional<double> parseAmount(const QString& text);

// The value of an amount as received: none → 0; numbers as they are; anything else by its text form
// read by parseAmount, 0 when it does not parse.
double amountOf(const Json& value);

// The common money display: none → "0.00"; numbers as they are; anything else by its text form
// read by parseAmount (so "1,250.00" is 1250, as every screen and the statement read it), 0 when it
// does not parse; two decimals and thousands separators.
QString formatNumber(const Json& value);

// The same rule for a value already converted to a double.
QString formatNumber(double value);

} // namespace Money
