#pragma once

#include "HotelStore.h"

#include <QString>
#include <optional>

// The sample data document, from one JSON file or from a folder of them. A folder's files (every
// "*.json" in it and its subfolders, in path order) are merged into one document: each area of
// the stand-in keeps its own records beside its handlers, and a top-level key may be in one file
// only.
class SampleData {
public:
    // std::nullopt with a reason that names the file.
    static std::optional<Json> read(const QString& path, QString* error);

private:
    static std::optional<Json> readFile(const QString& path, QString* error);
};
