// Loading server_config.txt: whatever the file holds, the base URL is the default or a trimmed
// http(s) address taken from it.
#include "FuzzSupport.h"

#include "core/AppState.h"
#include "core/TextForm.h"
#include "platform/ExecutableDir.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Made once per process and shared by every input, so each run overwrites the same file.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tarvelo-fuzz-XXXXXX"));
    static const bool ready = [] {
        platform::setExecutableDirForTests(dir.path());
        return dir.isValid();
    }();
    FUZZ_CHECK(ready, "no scratch folder");
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile file(dir.filePath(QStringLiteral("server_config.txt")));
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the file");
        file.write(bytes);
    }
    // Set first so that a load which never assigns the address fails the check instead of passing
    // with an earlier run's value.
    AppState::apiUrl = QStringLiteral("left over");
    AppState::loadSavedConfig();

    // Stateless, so hasError reflects only this input's bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    const QString trimmed = TextForm::trim(text);
    const bool usable = !utf8.hasError() && (trimmed.startsWith(QLatin1String("http://")) ||
                                             trimmed.startsWith(QLatin1String("https://")));
    if (usable) {
        FUZZ_CHECK(AppState::apiUrl == trimmed, "the address was not taken");
    } else {
        FUZZ_CHECK(AppState::apiUrl == AppState::defaultApiUrl, "an unusable file changed the address");
    }
    FUZZ_CHECK(TextForm::trim(AppState::apiUrl) == AppState::apiUrl, "untrimmed address");

    // Saving what was loaded and loading it again changes nothing.
    const QString loaded = AppState::apiUrl;
    AppState::saveApiUrl(loaded);
    AppState::loadSavedConfig();
    FUZZ_CHECK(AppState::apiUrl == loaded, "save and load changed the address");
    return 0;
}
