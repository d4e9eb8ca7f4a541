#include "AppState.h"

#include "Guard.h"
#include "TextForm.h"
#include "platform/ProtectedStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTimer>

// The remembered login: "auth_credentials.json" beside the executable holds the e-mail and the
// flag; the password lives only in the desktop's protected store. The keyring answers whenever it
// can, so nothing here waits for it.
namespace {

QString credentialsPath() {
    return AppState::configFilePath(QStringLiteral("auth_credentials.json"));
}

QString storeKey() {
    return QStringLiteral("remembered-login");
}

// The stored entry names the e-mail it belongs to: whatever order the file and the keyring are
// written in, and whichever of the two fails, a password is never filled in for another e-mail.
QString storedEntry(const QString& email, const QString& password) {
    Json entry = Json::object();
    entry["email"] = ss(email);
    entry["password"] = ss(password);
    return qs(TextForm::compactJson(entry));
}

std::optional<QString> passwordFromEntry(const std::optional<QString>& entry, const std::optional<QString>& email) {
    if (!entry || !email)
        return std::nullopt;
    Json parsed;
    try {
        parsed = Json::parse(entry->toStdString());
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const Json& storedEmail = jsonAt(parsed, "email");
    const Json& password = jsonAt(parsed, "password");
    if (!storedEmail.is_string() || !password.is_string() || qs(storedEmail.get<std::string>()) != *email)
        return std::nullopt;
    return qs(password.get<std::string>());
}

// The file alone; "password" is only an old file's clear one.
std::optional<SavedCredentialsRecord> readFile() {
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
    if (const Json& old = jsonAt(data, "password"); old.is_string())
        record.password = qs(old.get<std::string>());
    return record;
}

// Counts the saves, so that the clean-up after a refused write never undoes a newer save.
int s_saveGeneration = 0;

} // namespace

void AppState::loadSavedCredentials(QObject* context, std::function<void(const std::optional<SavedCredentialsRecord>&)> done) {
    QPointer<QObject> alive(context);
    auto deliver = [alive, done = std::move(done)](const std::optional<SavedCredentialsRecord>& record) {
        if (alive)
            Guard::run([&] { done(record); });
    };
    std::optional<SavedCredentialsRecord> fromFile = readFile();
    if (!fromFile) {
        QTimer::singleShot(0, context ? context : QCoreApplication::instance(), [deliver] { deliver(std::nullopt); });
        return;
    }
    platform::protectedStore().read(storeKey(), [deliver, record = *fromFile](const std::optional<QString>& entry) {
        SavedCredentialsRecord whole = record;
        // The stored password wins; an old file's clear one is used only when the store has none.
        if (auto stored = passwordFromEntry(entry, record.email))
            whole.password = stored;
        deliver(whole);
    });
}

void AppState::saveCredentials(const QString& email, const QString& password, bool remember) {
    const int generation = ++s_saveGeneration;
    const QString path = credentialsPath();
    if (!remember) {
        QFile::remove(path);
        platform::protectedStore().remove(storeKey(), nullptr);
        return;
    }
    const QString trimmed = TextForm::trim(email);
    Json data = Json::object();
    data["email"] = ss(trimmed);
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
    platform::protectedStore().write(storeKey(), storedEntry(trimmed, password), [generation](bool ok) {
        // A password that could not be stored must not leave the previous one behind.
        if (!ok && generation == s_saveGeneration)
            platform::protectedStore().remove(storeKey(), nullptr);
    });
}
