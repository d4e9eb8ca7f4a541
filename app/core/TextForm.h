#pragma once

#include "Json.h"

#include <QString>
#include <optional>
#include <string>

// The text form of JSON values, as shown or joined into texts everywhere in the workstation.
namespace TextForm {

// Shortest decimal that reads back to the same double; whole values get ".0"; exponent form below
// 1e-6 and from 1e21 ("1e-7", "1.5e+21"); "NaN", "Infinity", "-Infinity".
std::string formatDouble(double value);

// none → "null", texts as they are, integers as digits, floats as formatDouble, lists and objects
// in brackets and braces with ", " between items and "key: value" pairs.
std::string of(const Json& value);
QString qOf(const Json& value);

// The first maxChars UTF-16 units of a text, a surrogate pair kept whole; *cut tells whether anything
// was left out.
QString head(const QString& text, qsizetype maxChars, bool* cut = nullptr);
// The same of a value's text form, without converting a long text whole.
QString head(const Json& value, qsizetype maxChars, bool* cut = nullptr);

// Removes leading and trailing Unicode white space and the byte-order mark U+FEFF.
QString trim(const QString& text);

// Decimal number: optional sign, digits with an optional point, optional exponent, or NaN/Infinity.
// No thousands separators and no surrounding blanks (trim first).
std::optional<double> parseDecimal(const std::string& text);
std::optional<double> parseDecimal(const QString& text);

// The JSON text of a body: compact, keys in order, Arabic unescaped, numbers in their text form.
std::string compactJson(const Json& value);
// The same JSON text laid out for reading: one member or item per line, indent spaces per level,
// ": " after keys; empty lists and objects stay "[]" and "{}".
std::string indentedJson(const Json& value, int indent = 2);

} // namespace TextForm
