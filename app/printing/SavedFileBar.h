#pragma once

#include <QString>

class QWidget;

// The confirmation of a saved document: a green bar with the heading, a line break and the path
// the file was saved at, and an action ("📂 فتح الملف" unless given) that opens it; a bar with an
// action stays until it is used or dismissed. The path is a left-to-right value: set apart, an
// Arabic file name inside it cannot reorder it.
namespace SavedFileBar {
void show(QWidget* from, const QString& heading, const QString& path, int durationMs = 6000,
          const QString& actionText = QStringLiteral("📂 فتح الملف"));
// The bar's text.
QString text(const QString& heading, const QString& path);
} // namespace SavedFileBar
