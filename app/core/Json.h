#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <initializer_list>
#include <string>

// Records are JSON objects read key by key; key order is kept and integers stay apart from floats.
using Json = nlohmann::ordered_json;

inline QString qs(const std::string& s) {
    return QString::fromStdString(s);
}
inline std::string ss(const QString& s) {
    return s.toStdString();
}

// The value under key, or a null JSON when the record is not an object or lacks the key.
inline const Json& jsonAt(const Json& record, const char* key) {
    static const Json none;
    if (!record.is_object())
        return none;
    auto it = record.find(key);
    return it == record.end() ? none : *it;
}

// The first value that is present (not missing, not null); null when none is.
inline const Json& firstPresent(std::initializer_list<const Json*> values) {
    static const Json none;
    for (const Json* v : values)
        if (!v->is_null())
            return *v;
    return none;
}
