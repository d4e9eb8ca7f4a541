#pragma once

#include "HotelStore.h"
#include "JsonRead.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <cmath>
#include <optional>
#include <set>
#include <string>

// Small readers and formats that the handlers of every area share.
namespace standin {

inline QString nowText() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

inline QString todayText() {
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

inline std::string s(const QString& text) {
    return text.toStdString();
}

inline double money(double value) {
    return std::round(value * 100.0) / 100.0;
}

inline bool isDay(const QString& text) {
    return text.size() == 10 && QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

inline QString trimmed(const Json& body, const char* key) {
    return JsonRead::qstr(body, key).trimmed();
}

// A number sent as a JSON number or as a text with a number in it (commas allowed).
inline std::optional<double> numberIn(const Json& body, const char* key) {
    const Json value = JsonRead::at(body, key);
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        bool ok = false;
        const double parsed = QString::fromStdString(value.get<std::string>()).remove(',').trimmed().toDouble(&ok);
        if (ok)
            return parsed;
    }
    return std::nullopt;
}

inline bool containsFolded(const std::string& haystack, const QString& needle) {
    return QString::fromStdString(haystack).contains(needle, Qt::CaseInsensitive);
}

inline const std::set<std::string> kCurrencies = {"USD", "SYP"};

} // namespace standin
