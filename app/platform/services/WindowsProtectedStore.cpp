/*
 * Keeps secrets in Windows' Credential Manager, one generic credential per key, named by
 * targetName. The Win32 calls finish before returning. Each method still hands its result to
 * later, so callers always get the answer on the loop, as the keyring version does. serviceStore
 * returns the single instance for the process.
 */
#include "WindowsProtectedStore.h"

#include "ServiceStore.h"

#include <QCoreApplication>
#include <QTimer>
#include <windows.h>

#include <wincred.h>

namespace platform {

namespace {

// The credential calls answer at once; the interface answers later, on the loop, in call order.
template <class Fn> void later(Fn fn) {
    // A zero-delay timer on the application runs fn after the current call returns. Timers started
    // in sequence fire in that sequence, which keeps the answers in call order.
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(fn));
}

std::wstring wide(const QString& text) {
    return text.toStdWString();
}

} // namespace

WindowsProtectedStore::WindowsProtectedStore(QString service) : m_service(std::move(service)) {}

QString WindowsProtectedStore::targetName(const QString& key) const {
    return m_service + QLatin1Char('/') + key;
}

void WindowsProtectedStore::read(const QString& key, ReadDone done) {
    std::optional<QString> secret;
    PCREDENTIALW credential = nullptr;
    if (CredReadW(wide(targetName(key)).c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
        // write stores the secret as UTF-8 bytes, so the blob is decoded the same way. The blob is
        // wiped before CredFree releases it.
        secret = QString::fromUtf8(reinterpret_cast<const char*>(credential->CredentialBlob),
                                   qsizetype(credential->CredentialBlobSize));
        SecureZeroMemory(credential->CredentialBlob, credential->CredentialBlobSize);
        CredFree(credential);
    }
    later([done = std::move(done), secret] {
        if (done)
            done(secret);
    });
}

void WindowsProtectedStore::write(const QString& key, const QString& secret, WriteDone done) {
    std::wstring target = wide(targetName(key));
    std::wstring user = wide(key);
    QByteArray blob = secret.toUtf8();
    // A secret whose UTF-8 form is larger than the credential blob limit is refused without
    // calling CredWriteW, and the answer is false.
    bool ok = blob.size() <= CRED_MAX_CREDENTIAL_BLOB_SIZE;
    if (ok) {
        CREDENTIALW credential = {};
        credential.Type = CRED_TYPE_GENERIC;
        credential.TargetName = target.data();
        // The credential's user name is the key itself. The target name is what tells credentials
        // apart.
        credential.UserName = user.data();
        credential.CredentialBlobSize = DWORD(blob.size());
        credential.CredentialBlob = reinterpret_cast<LPBYTE>(blob.data());
        // This machine only: a roaming profile does not carry it to another one.
        credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
        ok = CredWriteW(&credential, 0) != FALSE;
    }
    // The UTF-8 copy of the secret is wiped whether or not it was stored.
    SecureZeroMemory(blob.data(), size_t(blob.size()));
    later([done = std::move(done), ok] {
        if (done)
            done(ok);
    });
}

void WindowsProtectedStore::remove(const QString& key, WriteDone done) {
    // A credential that was never there (ERROR_NOT_FOUND) counts as removed, so removing twice
    // succeeds both times.
    const bool ok =
        CredDeleteW(wide(targetName(key)).c_str(), CRED_TYPE_GENERIC, 0) || GetLastError() == ERROR_NOT_FOUND;
    later([done = std::move(done), ok] {
        if (done)
            done(ok);
    });
}

ProtectedStore* serviceStore() {
    static WindowsProtectedStore store(QStringLiteral("tarvelo-workstation"));
    return &store;
}

} // namespace platform
