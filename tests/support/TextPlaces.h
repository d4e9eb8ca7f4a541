#pragma once

#include <QApplication>
#include <QFont>
#include <QGlyphRun>
#include <QString>
#include <QTextLayout>
#include <gtest/gtest.h>

// Where the character at index of text stands (the left of its glyph) when the text is laid out as
// one line of a paragraph in the given direction: for checking reading orders.
inline qreal xOf(const QString& text, int index, Qt::LayoutDirection direction,
                 const QFont& font = QApplication::font()) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1000);
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns(index, 1);
    EXPECT_FALSE(runs.isEmpty());
    return runs.isEmpty() ? 0 : runs.first().boundingRect().left();
}
