#pragma once

#include "ui/MessageBar.h"
#include "ui/Bidi.h"
#include "ui/Tokens.h"

#include <QList>
#include <QString>
#include <gtest/gtest.h>
#include <ostream>

// The message bars that reached the screen with the kind each was shown in (its colour), so that a
// success shown as an error, or the other way round, fails a test that reads only the text.

struct ShownBar {
    QString text;
    Ui::Tone tone = Ui::Tone::Neutral;
    bool operator==(const ShownBar& other) const = default;
};

inline void PrintTo(const ShownBar& bar, std::ostream* os) {
    *os << '{' << Ui::toneName(bar.tone) << " \"" << bar.text.toStdString() << "\"}";
}

// A saved file's bar: its heading, a line break and the path set apart as a left-to-right value
// (an Arabic file name inside it would otherwise reorder it).
inline QString savedFileText(const QString& heading, const QString& path) {
    return heading + QLatin1Char('\n') + Ui::ltrPath(path);
}

// Every bar that reached the screen, in the order shown.
inline QList<ShownBar> shownBars() {
    // What was asked (with its kind, queued bars too), matched in order to what was shown.
    QList<MessageBar::Requested> asked = MessageBar::requestedBars();
    QList<ShownBar> bars;
    for (const QString& text : MessageBar::shownTexts()) {
        qsizetype at = 0;
        while (at < asked.size() && asked[at].text != text)
            ++at;
        if (at == asked.size()) {
            ADD_FAILURE() << "a bar shown but never asked for: " << text.toStdString();
            bars.push_back({text, Ui::Tone::Neutral});
            continue;
        }
        bars.push_back({text, asked[at].tone});
        asked.removeAt(at);
    }
    return bars;
}

// The last bar that reached the screen; an empty neutral one when none did.
inline ShownBar lastShownBar() {
    const QList<ShownBar> bars = shownBars();
    return bars.isEmpty() ? ShownBar{} : bars.last();
}
