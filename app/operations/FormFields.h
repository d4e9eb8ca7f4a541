#pragma once

#include <QPlainTextEdit>
#include <QString>

// A framed text field of a few lines, as the operations dialogs ask for notes and replies.
namespace FormFields {

inline QPlainTextEdit* textArea(const QString& objectName, int lines, QWidget* parent) {
    auto* field = new QPlainTextEdit(parent);
    field->setObjectName(objectName);
    field->setTabChangesFocus(true);
    field->setProperty("kit", QByteArray("field"));
    field->setFixedHeight(field->fontMetrics().lineSpacing() * lines + 24);
    return field;
}

} // namespace FormFields
