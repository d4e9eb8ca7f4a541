#pragma once

#include "Json.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

// The remembered login: the e-mail, the flag and the password from the protected store.
struct SavedCredentialsRecord {
    std::optional<QString> email;
    std::optional<QString> password;
    bool rememberMe = false;
};

// Process-wide state of the workstation, for the whole run. Static members only.
class AppState {
public:
    AppState() = delete;

    static const QString defaultApiUrl;
    static const QString defaultSiteRoot;

    static QString apiUrl;
    static std::optional<QString> authToken;
    static Json currentUser;               // null when nobody is logged in
    static QPointer<QWidget> navigatorKey; // the root view; dialogs without a screen open over it

    static void loadSavedConfig();
    static void saveApiUrl(const QString& url);

    // The remembered login: the file is read at once; done gets the record (none without a usable
    // file) once the protected store has answered for its password, on the UI loop, and only while
    // context exists.
    static void loadSavedCredentials(QObject* context,
                                     std::function<void(const std::optional<SavedCredentialsRecord>&)> done);
    // Writes (or deletes) the file at once; the protected store follows in the background.
    static void saveCredentials(const QString& email, const QString& password, bool remember);

    // None → fallback; numbers as they are; a text as Money::parseReceived reads it, else fallback.
    static double safeDouble(const Json& value, double fallback = 0.0);
    static QString safeString(const Json& value, const QString& fallback = QString());
    // The object itself (shared, not copied), or an empty object for anything else.
    static const Json& safeMap(const Json& value);

    static bool hasPermission(const QString& key);
    static bool isReadOnlyOwner();
    static QString serverBaseUrl();

    // Modal, right-to-left error dialog over the navigator (nothing when there is none). It opens
    // and returns at once; callers do not wait for it.
    static void showGlobalErrorDialog(const QString& message, const QString& title);

    // "server_config.txt" / "auth_credentials.json" beside the executable.
    static QString configFilePath(const QString& name);

    static void resetForTests();
};
