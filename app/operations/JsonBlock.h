#pragma once

#include "core/Json.h"

#include <QPlainTextEdit>

// A look-up's record as people read JSON: indented by two spaces, selectable for copying, left to
// right whatever the screen's direction, in the monospace face; as tall as its lines up to a limit,
// then it scrolls.
class JsonBlock : public QPlainTextEdit {
public:
    JsonBlock(QWidget* parent, const QString& objectName, int maxHeight = 320);

    void setValue(const Json& value);

private:
    int m_maxHeight;
};
