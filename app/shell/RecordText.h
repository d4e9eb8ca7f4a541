#pragma once

#include "core/Json.h"
#include "core/TextForm.h"

#include <QString>

// A record value shown on its own: the fallback when it is missing or none, texts as they are,
// anything else in its text form.
inline QString recordText(const Json& value, const QString& fallback = QString()) {
    return value.is_null() ? fallback : TextForm::qOf(value);
}
