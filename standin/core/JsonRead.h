#pragma once

#include "HotelStore.h"

#include <QString>
#include <string>

// Tolerant readers of stored and received records: a missing key or a value of another type
// gives the empty value instead of an exception.
namespace JsonRead {

inline Json at(const Json& record, const char* key) {
    if (!record.is_object())
        return Json();
    auto it = record.find(key);
    return it == record.end() ? Json() : *it;
}

inline std::string str(const Json& record, const char* key) {
    if (!record.is_object())
        return {};
    auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

inline QString qstr(const Json& record, const char* key) {
    return QString::fromStdString(str(record, key));
}

inline bool flag(const Json& record, const char* key) {
    if (!record.is_object())
        return false;
    auto it = record.find(key);
    return it != record.end() && it->is_boolean() && it->get<bool>();
}

// An integer id, or -1.
inline qint64 id(const Json& record, const char* key) {
    if (!record.is_object())
        return -1;
    auto it = record.find(key);
    return it != record.end() && it->is_number_integer() ? it->get<qint64>() : -1;
}

// A number, or a text holding one; anything else is 0.
inline double num(const Json& value) {
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        bool ok = false;
        const double parsed = QString::fromStdString(value.get<std::string>()).trimmed().toDouble(&ok);
        return ok ? parsed : 0.0;
    }
    return 0.0;
}

inline double num(const Json& record, const char* key) {
    return num(at(record, key));
}

} // namespace JsonRead
