#include "ui/CardGrid.h"
#include "ui/RowTable.h"
#include "ui/VirtualList.h"

#include "ListSubjects.h"
#include "Wait.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// The kit's recycling lists bind only records the screen's data still holds, whatever runs between
// a change of the data and the new count: a reload that empties the data first, hides the list
// while a button in it has the keyboard (Qt then moves the keyboard and scrolls), a scroll while it
// is hidden, a refill that shows it before the count is set.
namespace {

using namespace ListSubjects;

// The three recycling lists, each in the window that scrolls it.
std::vector<std::pair<const char*, std::function<std::unique_ptr<Subject>()>>> allSubjects() {
    return {{"card grid", guardedGrid}, {"row table", [] { return guardedTable(); }}, {"virtual list", guardedList}};
}

TEST(ListData, NoListBindsARecordTheDataNoLongerHoldsThroughAnEmptyingReload) {
    const auto subjects = allSubjects();
    for (const auto& [name, make] : subjects) {
        SCOPED_TRACE(name);
        std::unique_ptr<Subject> s = make();
        s->showWith(300, QStringLiteral("old "));
        if (HasFatalFailure())
            return;

        // The keyboard on a record far down the list.
        s->bar->setValue(s->bar->maximum() / 2);
        QCoreApplication::processEvents();
        int focused = -1;
        for (int p = 40; p < 300 && focused < 0; ++p)
            if (QPushButton* b = s->buttonAt(p); b && b->isVisible())
                focused = p;
        ASSERT_GE(focused, 0);
        s->buttonAt(focused)->setFocus(Qt::TabFocusReason);
        WAIT_TRUE(QApplication::focusWidget() == s->buttonAt(focused), 2000);
        ASSERT_EQ(s->bindsBeyondData, 0);

        // The reload empties the data, then hides the list that has the keyboard.
        s->data.clear();
        s->list->hide();
        QCoreApplication::processEvents();
        EXPECT_EQ(s->bindsBeyondData, 0) << "hidden with the keyboard inside";
        // Scrolled meanwhile (the wheel, a focus move elsewhere in the page).
        s->bar->setValue(0);
        QCoreApplication::processEvents();
        EXPECT_EQ(s->bindsBeyondData, 0) << "scrolled while hidden and empty";
        // Refilled with fewer records and shown before the new count is set.
        s->data = listRecords(20, QStringLiteral("new "));
        s->list->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(s->bindsBeyondData, 0) << "shown before the count";
        s->setCount(20);
        QCoreApplication::processEvents();
        EXPECT_EQ(s->bindsBeyondData, 0);
        ASSERT_NE(s->buttonAt(0), nullptr);
        EXPECT_EQ(s->buttonAt(0)->text(), QStringLiteral("new 0"));
        EXPECT_EQ(s->buttonAt(20), nullptr);
    }
}

// Recycled cards, rows and items take the Tab order of their positions: Tab from the first record's
// button reaches every record in turn, scrolling each into view down to the last one, and Shift+Tab
// walks back up; Down and Up do the same one record at a time.
TEST(ListData, TabAndTheArrowsWalkEveryRecordInOrderBringingEachIntoView) {
    const auto subjects = allSubjects();
    struct Keys {
        const char* name;
        Qt::Key forward;
        Qt::Key back;
        bool grid; // the grid's arrows go a row of cards at a time
    };
    const Keys keys[] = {{"Tab", Qt::Key_Tab, Qt::Key_Backtab, false}, {"arrows", Qt::Key_Down, Qt::Key_Up, true}};
    for (const auto& [name, make] : subjects)
        for (const Keys& k : keys) {
            SCOPED_TRACE(std::string(name) + ", " + k.name);
            const bool byRows = k.grid && std::string(name) == "card grid";
            std::unique_ptr<Subject> s = make();
            s->showWith(80, QStringLiteral("r"));
            if (HasFatalFailure())
                return;
            // Down and back up first, so that the widgets in view have served other positions before.
            s->bar->setValue(s->bar->maximum());
            QCoreApplication::processEvents();
            s->bar->setValue(0);
            QCoreApplication::processEvents();

            ASSERT_NE(s->buttonAt(0), nullptr);
            s->buttonAt(0)->setFocus(Qt::TabFocusReason);
            WAIT_TRUE(QApplication::focusWidget() == s->buttonAt(0), 2000);
            const auto walk = [&](Qt::Key key, int steps) {
                QStringList reached;
                for (int i = 0; i < steps; ++i) {
                    QTest::keyClick(QApplication::focusWidget(), key);
                    QCoreApplication::processEvents();
                    auto* b = qobject_cast<QPushButton*>(QApplication::focusWidget());
                    reached << (b && s->list->isAncestorOf(b) ? b->text() : QStringLiteral("(left the list)"));
                    EXPECT_TRUE(b && !b->visibleRegion().isEmpty()) << "out of view at " << reached.back().toStdString();
                }
                return reached;
            };
            // The grid's Down goes to the card below: every record of the first column, in turn.
            const int columns = byRows ? static_cast<Ui::CardGrid*>(s->list)->columns() : 1;
            QStringList down;
            for (int i = columns; i < 80; i += columns)
                down << QStringLiteral("r%1").arg(i);
            EXPECT_EQ(walk(k.forward, int(down.size())), down);
            QStringList up;
            for (int i = int(down.size()) - 2; i >= 0; --i)
                up << down[i];
            up << QStringLiteral("r0");
            EXPECT_EQ(walk(k.back, int(up.size())), up);
        }
}

// PageDown, the bar or the wheel scroll the item that has the keyboard out of view: the keyboard
// stays on it (never on whatever Qt would hand it to), Space still presses that record and brings it
// back into view, and Tab brings the next record into view.
TEST(ListData, TheKeyboardKeepsItsRecordWhileTheListScrollsItAway) {
    const auto subjects = allSubjects();
    struct Way {
        const char* name;
        std::function<void(Subject&)> scroll;
    };
    const Way ways[] = {
        {"PageDown",
         [](Subject&) {
             for (int i = 0; i < 4; ++i) {
                 QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
                 QCoreApplication::processEvents();
             }
         }},
        {"the bar to the end",
         [](Subject& s) {
             s.bar->setValue(s.bar->maximum());
             QCoreApplication::processEvents();
         }},
    };
    for (const auto& [name, make] : subjects)
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(name) + ", " + way.name);
            std::unique_ptr<Subject> s = make();
            s->showWith(300, QStringLiteral("r"));
            if (HasFatalFailure())
                return;
            QPushButton* start = s->buttonAt(2);
            ASSERT_NE(start, nullptr);
            start->setFocus(Qt::TabFocusReason);
            WAIT_TRUE(QApplication::focusWidget() == start, 2000);
            int presses = 0;
            QObject::connect(start, &QPushButton::clicked, [&] { ++presses; });

            way.scroll(*s);
            EXPECT_GT(s->bar->value(), 0) << "the list scrolled";
            auto* now = qobject_cast<QPushButton*>(QApplication::focusWidget());
            ASSERT_NE(now, nullptr) << "the keyboard reaches nothing";
            EXPECT_EQ(now, start);
            EXPECT_EQ(now->text(), QStringLiteral("r2")) << "the same record";
            EXPECT_EQ(s->buttonAt(2), start);
            EXPECT_EQ(s->bindsBeyondData, 0);
            EXPECT_TRUE(now->visibleRegion().isEmpty()) << "scrolled out of view";
            QTest::keyClick(now, Qt::Key_Space);
            EXPECT_EQ(presses, 1);
            EXPECT_FALSE(now->visibleRegion().isEmpty()) << "Space brought it back into view";

            // Tab (or Down) from it goes on to the next record, brought back into view.
            QTest::keyClick(now, Qt::Key_Tab);
            QCoreApplication::processEvents();
            auto* next = qobject_cast<QPushButton*>(QApplication::focusWidget());
            ASSERT_NE(next, nullptr);
            EXPECT_EQ(next->text(), QStringLiteral("r3"));
            EXPECT_FALSE(next->visibleRegion().isEmpty());
        }
}

// A rebind of the records in view (new data, a selection redrawn) keeps the keyboard on its record:
// on the widget that shows it now when it has moved, on the one in its place when it has gone.
TEST(ListData, ARebindKeepsTheKeyboardOnItsRecordWhereverItNowStands) {
    const auto subjects = allSubjects();
    struct Case {
        const char* name;
        std::vector<int> after;
        const char* focus;
    } cases[] = {
        {"moved up", {0, 3, 4, 5, 6, 7}, "r3"},
        {"moved down", {0, 1, 2, 9, 3, 4}, "r3"},
        {"gone", {0, 1, 2, 4, 5, 6}, "r4"},
    };
    for (const auto& [name, make] : subjects)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + ", " + c.name);
            std::unique_ptr<Subject> s = make();
            s->showWith(10, QStringLiteral("r"));
            if (HasFatalFailure())
                return;
            s->buttonAt(3)->setFocus(Qt::TabFocusReason);
            WAIT_TRUE(QApplication::focusWidget() == s->buttonAt(3), 2000);
            s->data.clear();
            for (int id : c.after)
                s->data.push_back(QStringLiteral("r%1").arg(id));
            s->setCount(int(s->data.size()));
            QCoreApplication::processEvents();
            auto* now = qobject_cast<QPushButton*>(QApplication::focusWidget());
            ASSERT_NE(now, nullptr);
            EXPECT_TRUE(s->list->isAncestorOf(now));
            EXPECT_EQ(now->text(), QString::fromLatin1(c.focus));
        }
}

} // namespace
