/*
 * Holds the workstation's process-wide settings in static members and turns loosely typed JSON
 * into usable values. loadSavedConfig reads the server URL from server_config.txt beside the
 * executable, saveApiUrl writes it back, and serverBaseUrl derives the site root from it. The
 * permission checks read the currentUser object. resetForTests restores URL, token and user but
 * leaves navigatorKey.
 */
#include "AppState.h"

#include "Money.h"
#include "TextForm.h"
#include "platform/ExecutableDir.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QUrl>

#ifndef TARVELO_DEFAULT_API_URL
// A build can define this macro to replace the default API address; the site-root default below
// works the same way.
#define TARVELO_DEFAULT_API_URL "https://api.tarvelo.example/api"
#endif
#ifndef TARVELO_DEFAULT_SITE_ROOT
#define TARVELO_DEFAULT_SITE_ROOT "https://api.tarvelo.example"
#endif

const QString AppState::defaultApiUrl = QStringLiteral(TARVELO_DEFAULT_API_URL);
const QString AppState::defaultSiteRoot = QStringLiteral(TARVELO_DEFAULT_SITE_ROOT);

QString AppState::apiUrl = AppState::defaultApiUrl;
std::optional<QString> AppState::authToken;
Json AppState::currentUser;
QPointer<QWidget> AppState::navigatorKey;

QString AppState::configFilePath(const QString& name) {
    const QString dir = platform::executableDir();
    // Without a known executable directory the bare name is used, so it resolves against the
    // working directory.
    return dir.isEmpty() ? name : dir + QLatin1Char('/') + name;
}

void AppState::loadSavedConfig() {
    // Reset first, so a missing, unreadable, non-UTF-8 or non-http(s) file leaves the default
    // rather than an earlier value.
    apiUrl = defaultApiUrl;
    QFile file(configFilePath(QStringLiteral("server_config.txt")));
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return;
    const QString trimmed = TextForm::trim(text);
    if (trimmed.startsWith(QLatin1String("http://")) || trimmed.startsWith(QLatin1String("https://")))
        apiUrl = trimmed;
}

void AppState::saveApiUrl(const QString& url) {
    apiUrl = TextForm::trim(url);
    QSaveFile file(configFilePath(QStringLiteral("server_config.txt")));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(apiUrl.toUtf8());
    // QSaveFile replaces the target only on commit, so a failed write leaves the old file as it
    // was.
    file.commit();
}

double AppState::safeDouble(const Json& value, double fallback) {
    if (value.is_null())
        return fallback;
    if (value.is_number())
        return value.get<double>();
    // Booleans are not read as 1 or 0: true gives the fallback.
    if (value.is_boolean() || value.is_array() || value.is_object())
        return fallback;
    // Read as every received amount is: thousands commas in their groups, any other comma unread.
    return Money::parseReceived(TextForm::qOf(value)).value_or(fallback);
}

QString AppState::safeString(const Json& value, const QString& fallback) {
    if (value.is_null())
        return fallback;
    if (value.is_string()) {
        const QString text = qs(value.get<std::string>());
        // Blank or whitespace-only text gives the fallback, but other text comes back untrimmed.
        return TextForm::trim(text).isEmpty() ? fallback : text;
    }
    if (value.is_object()) {
        // The first of these keys with a non-null value wins, in this order:
        // {"title":"Suite","name":null} gives "Suite".
        for (const char* key : {"name", "title", "label"}) {
            auto it = value.find(key);
            if (it != value.end() && !it->is_null())
                return TextForm::qOf(*it);
        }
        return fallback;
    }
    return TextForm::qOf(value);
}

const Json& AppState::safeMap(const Json& value) {
    static const Json empty = Json::object();
    return value.is_object() ? value : empty;
}

bool AppState::hasPermission(const QString& key) {
    const Json& role = jsonAt(currentUser, "role");
    const QString r = role.is_string() ? qs(role.get<std::string>()) : QString();
    // These three roles pass every check without consulting the permissions list.
    if (r == QLatin1String("hotel_admin") || r == QLatin1String("admin") || r == QLatin1String("super_admin"))
        return true;
    const Json& permissions = jsonAt(currentUser, "permissions");
    if (!permissions.is_array())
        return false;
    const std::string k = key.toStdString();
    // Only exact, case-sensitive string entries match; other entries are skipped.
    for (const auto& p : permissions)
        if (p.is_string() && p.get<std::string>() == k)
            return true;
    return false;
}

bool AppState::isReadOnlyOwner() {
    if (!currentUser.is_object())
        return false;
    const Json& owner = jsonAt(currentUser, "is_owner");
    if (owner.is_boolean() && owner.get<bool>())
        return true;
    const Json& role = jsonAt(currentUser, "role");
    return role.is_string() && role.get<std::string>() == "hotel_owner";
}

QString AppState::serverBaseUrl() {
    const QUrl url(apiUrl, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.authority().isEmpty())
        return defaultSiteRoot;
    // Scheme and authority exactly as written in the base URL.
    const QString schemeSep = url.scheme() + QStringLiteral("://");
    // QUrl reports the scheme in lower case, so it is matched case-insensitively, while the
    // returned text keeps the case as written.
    if (!apiUrl.startsWith(schemeSep, Qt::CaseInsensitive))
        return defaultSiteRoot;
    const QString rest = apiUrl.mid(schemeSep.size());
    qsizetype end = rest.size();
    for (QChar c : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype i = rest.indexOf(c);
        if (i >= 0 && i < end)
            end = i;
    }
    return apiUrl.left(schemeSep.size()) + rest.left(end);
}

void AppState::resetForTests() {
    apiUrl = defaultApiUrl;
    authToken.reset();
    currentUser = Json();
}
