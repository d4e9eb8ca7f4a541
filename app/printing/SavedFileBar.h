#pragma once

#include <QString>

class QWidget;

// The confirmation of a saved document: a green bar with the text (which names the file) and the
// action "📂 فتح الملف", which opens path; a bar with an action stays until it is used or dismissed.
namespace SavedFileBar {
void show(QWidget* from, const QString& text, const QString& path);
}
