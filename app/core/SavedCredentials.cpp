#include "AppState.h"

#include "TextForm.h"
#include "platform/ProtectedStore.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

// The remembered login: "auth_credentials.json" beside the executable holds the e-mail and the
// flag; the password lives only in the desktop's protected store.
namespace {

QString credentialsPath() {
    return AppState::configFilePath(QStringLiteral("auth_credentials.json"));
}

QString storeKey() {
    return QStringLiteral("remembered-login");
}

} // namespace

std::optional<SavedCredentialsRecord> AppState::loadSavedCredentials() {
    QFile file(credentialsPath());
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(file.readAll());
    if (utf8.hasError() || TextForm::trim(text).isEmpty())
        return std::nullopt;
    Json data;
    try {
        data = Json::parse(text.toStdString());
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!data.is_object())
        return std::nullopt;

    SavedCredentialsRecord record;
    if (const Json& email = jsonAt(data, "email"); email.is_string())
        record.email = qs(email.get<std::string>());
    const Json& remember = jsonAt(data, "remember_me");
    record.rememberMe = remember.is_boolean() && remember.get<bool>();
    record.password = platform::protectedStore().read(storeKey());
    // A file from an earlier version may still carry the password in clear; the next save drops it.
    if (!record.password)
        if (const Json& old = jsonAt(data, "password"); old.is_string())
            record.password = qs(old.get<std::string>());
    return record;
}

void AppState::saveCredentials(const QString& email, const QString& password, bool remember) {
    const QString path = credentialsPath();
    if (!remember) {
        QFile::remove(path);
        platform::protectedStore().remove(storeKey());
        return;
    }
    Json data = Json::object();
    data["email"] = ss(TextForm::trim(email));
    data["remember_me"] = true;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // Owner-only before the first byte is written; the rename keeps the mode.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return;
    }
    file.write(QByteArray::fromStdString(TextForm::compactJson(data)));
    // A failed save keeps the previous record whole: the store is only touched once the file is in place.
    if (!file.commit())
        return;
    // A password that could not be stored must not leave the previous one behind for the new e-mail.
    if (!platform::protectedStore().write(storeKey(), password))
        platform::protectedStore().remove(storeKey());
}
