#pragma once

#include "core/Json.h"
#include "core/TextForm.h"

#include <QString>

// How the operations screens write a record value into a cell or a line.
namespace RecordText {

// The value's text form, or the fallback when it is missing or none.
inline QString orFallback(const Json& value, const QString& fallback) {
    return value.is_null() ? fallback : TextForm::qOf(value);
}

inline QString orDash(const Json& value) {
    return orFallback(value, QStringLiteral("—"));
}

inline QString orEmpty(const Json& value) {
    return orFallback(value, QString());
}

} // namespace RecordText
