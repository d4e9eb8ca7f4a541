/*
 * Loads the sample data. A plain path is parsed as one JSON document. A folder is walked
 * recursively for readable "*.json" files; each must hold an object, and their top-level keys are
 * merged into one object. The first failure stops the load and writes its reason to *error, so
 * error must not be null.
 */
#include "SampleData.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <map>

std::optional<Json> SampleData::readFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the data file %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // The parse is called with exceptions disabled, so bad JSON yields a discarded value instead
    // of throwing.
    Json document = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (document.is_discarded()) {
        *error = QStringLiteral("the data file %1 is not valid JSON").arg(path);
        return std::nullopt;
    }
    return document;
}

std::optional<Json> SampleData::read(const QString& path, QString* error) {
    if (!QFileInfo(path).isDir())
        return readFile(path, error);

    QStringList files;
    QDirIterator it(path, {QStringLiteral("*.json")}, QDir::Files | QDir::Readable | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (it.hasNext())
        files << it.next();
    // Sorting by path gives a fixed order. Duplicates are refused, so the order only decides which
    // file is read first and which error is met first.
    std::sort(files.begin(), files.end());
    if (files.isEmpty()) {
        *error = QStringLiteral("the data folder %1 holds no .json file").arg(path);
        return std::nullopt;
    }

    Json merged = Json::object();
    std::map<std::string, QString> origin; // top-level key → the file that holds it
    for (const QString& file : files) {
        auto part = readFile(file, error);
        if (!part)
            return std::nullopt;
        if (!part->is_object()) {
            *error = QStringLiteral("the data file %1 must hold a JSON object").arg(file);
            return std::nullopt;
        }
        for (auto entry = part->begin(); entry != part->end(); ++entry) {
            // emplace fails on a key already seen, and held then names the earlier file. For
            // example, two files that both hold "rooms" are refused with both paths in the
            // message.
            auto [held, added] = origin.emplace(entry.key(), file);
            if (!added) {
                *error = QStringLiteral("the data files %1 and %2 both hold \"%3\"")
                             .arg(held->second, file, QString::fromStdString(entry.key()));
                return std::nullopt;
            }
            // The value is moved out of part, which is not read again after this loop.
            merged[entry.key()] = std::move(entry.value());
        }
    }
    return merged;
}
