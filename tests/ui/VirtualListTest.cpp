/*
 * Tests a virtual list that creates widgets through its createItem, bindItem and unbindItem
 * callbacks only for the rows near the view, and also tests a bubble row's side placement and an
 * avatar's initial. ListFixture builds a 400×400 window holding the list, with margins 8,6,8,6 and
 * spacing 4. Each bound FixedItem is sized by heightOf(index) and named after its index, and the
 * fixture counts creations and binds. From outside the list, the tests can then check layout
 * arithmetic, recycling and rebinding. shown() reads back which indices currently have a widget
 * and where each sits in the viewport.
 */
#include "ui/VirtualList.h"
#include "ui/Avatar.h"
#include "ui/Bubble.h"

#include "QtPrinters.h"
#include "Wait.h"

#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>

namespace {

// Items of known, differing heights: item i is heightOf(i) tall.
int heightOf(int i) {
    // Heights cycle through seven values in steps of 15: index 0 is 20 tall, index 3 is 65, index
    // 6 is 110, and index 7 is 20 again, so neighbouring rows never share a height.
    return 20 + (i % 7) * 15;
}

// A widget whose preferred height is whatever bindItem last stored in h; the list still lays it
// out at the viewport's width, not at the hint's 100.
class FixedItem : public QWidget {
public:
    using QWidget::QWidget;
    int h = 10;
    QSize sizeHint() const override { return QSize(100, h); }
};

struct ListFixture {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    Ui::VirtualList* list = nullptr;
    // Counts bind calls per index, so a test can tell a rebind (count 2) from a kept binding
    // (still 1).
    std::map<int, int> binds; // index → times bound
    // The number of createItem calls; it stays small while widgets are recycled.
    int created = 0;
    // Every widget passed to unbindItem, which also clears that widget's object name.
    std::set<QWidget*> unbound;

    explicit ListFixture(int count, Qt::LayoutDirection dir = Qt::LeftToRight) {
        window->setLayoutDirection(dir);
        window->resize(400, 400);
        auto* col = new QVBoxLayout(window.get());
        col->setContentsMargins(0, 0, 0, 0);
        list = new Ui::VirtualList(window.get(), 40);
        list->setMargins(QMargins(8, 6, 8, 6));
        list->setSpacing(4);
        // Each created widget counts once; bindItem then sets its height and name for its row.
        list->createItem = [this](QWidget* parent) {
            ++created;
            return new FixedItem(parent);
        };
        list->bindItem = [this](QWidget* item, int index) {
            static_cast<FixedItem*>(item)->h = heightOf(index);
            // The name lets tests find a row's widget with findChild and see it disappear once
            // unbindItem clears it.
            item->setObjectName(QStringLiteral("item_%1").arg(index));
            ++binds[index];
        };
        list->unbindItem = [this](QWidget* item) {
            item->setObjectName(QString());
            unbound.insert(item);
        };
        col->addWidget(list);
        // The count is set before show, so the first layout pass already has rows to fill.
        list->setCount(count);
        window->show();
        // Waits for exposure so that the viewport sizes the tests read are the real ones.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    QWidget* viewport() const { return list->viewport(); }
    // The bound items in view, top to bottom, with their geometry in the viewport.
    std::vector<std::pair<int, QRect>> shown() const {
        std::vector<std::pair<int, QRect>> out;
        // Visits every index; itemAt gives null for rows that have no bound widget.
        for (int i = 0; i < list->count(); ++i)
            if (QWidget* w = list->itemAt(i))
                out.push_back({i, w->geometry()});
        return out;
    }
};

TEST(VirtualList, KeepsWidgetsOnlyForTheItemsInViewLaidOutInOrder) {
    ListFixture f(5000);
    const auto items = f.shown();
    ASSERT_FALSE(items.empty());
    EXPECT_LT(f.created, 40) << "widgets for a screenful, not for 5,000 items";
    EXPECT_EQ(items.front().first, 0);
    EXPECT_EQ(items.front().second.top(), 6);
    // Starts one spacing above the top margin, so the first row is expected at 2 + 4 = 6; after
    // that, bottom holds the exclusive bottom of the previous row.
    int bottom = 6 - 4;
    for (const auto& [index, r] : items) {
        EXPECT_EQ(r.top(), bottom + 4) << index; // the spacing apart, no overlap
        EXPECT_EQ(r.height(), heightOf(index)) << index;
        EXPECT_EQ(r.left(), 8);
        // The 8-pixel left and right margins come off the viewport width.
        EXPECT_EQ(r.width(), f.viewport()->width() - 16);
        bottom = r.bottom() + 1;
    }
    // The last row reaches at least the viewport's bottom, so no gap is left in view.
    EXPECT_GE(bottom, f.viewport()->height()) << "the view is filled";
    EXPECT_LT(items.front().second.top(), f.viewport()->height());

    // Scrolling to the middle binds those items, from recycled widgets, and releases the others' names.
    const int before = f.created;
    // Half the scroll range of 5000 rows lands past row 1000.
    f.list->verticalScrollBar()->setValue(f.list->verticalScrollBar()->maximum() / 2);
    const auto middle = f.shown();
    ASSERT_FALSE(middle.empty());
    EXPECT_GT(middle.front().first, 1000);
    // Allows at most two extra widgets; the rest must come from rows that went out of view.
    EXPECT_LE(f.created, before + 2);
    // The widget that showed row 0 was either unbound, which cleared its name, or rebound under
    // another row's name.
    EXPECT_EQ(f.window->findChild<QWidget*>(QStringLiteral("item_0")), nullptr);
    EXPECT_NE(f.window->findChild<QWidget*>(QStringLiteral("item_%1").arg(middle.front().first)), nullptr);
    for (const auto& [index, r] : middle)
        EXPECT_TRUE(r.intersects(f.viewport()->rect())) << index;
}

TEST(VirtualList, ItemsOnScreenStayPutWhileThoseAboveThemAreMeasured) {
    ListFixture f(3000);
    QScrollBar* bar = f.list->verticalScrollBar();
    // The rows just above the target stay unmeasured after this jump, as the assertion on watched
    // − 3 confirms.
    bar->setValue(bar->maximum() / 3); // a jump: the items around it were never measured
    const auto before = f.shown();
    ASSERT_GE(before.size(), 3u);
    // The second visible row is watched because the rows above it are about to be measured.
    const int watched = before[1].first;
    const int top = before[1].second.top();
    ASSERT_FALSE(f.list->isMeasured(watched - 3));

    // A small scroll up brings unmeasured items (whose real heights differ from the estimate) into view.
    bar->setValue(bar->value() - 25);
    QWidget* w = f.list->itemAt(watched);
    ASSERT_NE(w, nullptr);
    // Only the 25-pixel scroll may move the watched row; any gap between measured and assumed
    // heights above it must be absorbed without shifting what is on screen.
    EXPECT_EQ(w->geometry().top(), top + 25) << "moved by the scroll, not by the measuring";
    const auto after = f.shown();
    // After measuring, consecutive rows stay exactly the spacing of 4 apart.
    for (size_t i = 1; i < after.size(); ++i)
        EXPECT_EQ(after[i].second.top(), after[i - 1].second.bottom() + 1 + 4);
}

TEST(VirtualList, ScrollToEndKeepsTheLastItemAtTheBottomUntilScrolled) {
    // Both layout directions must give the same vertical result.
    for (Qt::LayoutDirection dir : {Qt::LeftToRight, Qt::RightToLeft}) {
        ListFixture f(2000, dir);
        f.list->scrollToEnd();
        QWidget* last = f.list->itemAt(1999);
        ASSERT_NE(last, nullptr);
        // The last row's exclusive bottom sits on the bottom margin: the viewport height minus 6.
        EXPECT_EQ(last->geometry().bottom() + 1, f.viewport()->height() - 6);
        EXPECT_EQ(f.list->verticalScrollBar()->value(), f.list->verticalScrollBar()->maximum());

        // A taller view still ends at the last item.
        f.window->resize(400, 600);
        // Waits until the resize reaches the viewport; while the list still follows the end, row
        // 1999 must sit at the new bottom.
        WAIT_EQ(f.viewport()->height() > 500, true);
        ASSERT_NE(f.list->itemAt(1999), nullptr);
        EXPECT_EQ(f.list->itemAt(1999)->geometry().bottom() + 1, f.viewport()->height() - 6);

        // Once the user scrolls, the list stays where it was put.
        f.list->verticalScrollBar()->setValue(100);
        // A scroll by the user turns off following the end, so the next resize must leave the
        // value at 100.
        EXPECT_FALSE(f.list->keepsToEnd());
        f.window->resize(400, 500);
        WAIT_EQ(f.list->verticalScrollBar()->value(), 100);

        f.list->scrollToStart();
        EXPECT_EQ(f.list->verticalScrollBar()->value(), 0);
        ASSERT_NE(f.list->itemAt(0), nullptr);
        // The first row starts right after the 6-pixel top margin.
        EXPECT_EQ(f.list->itemAt(0)->geometry().top(), 6);
    }
}

TEST(VirtualList, NewDataBindsAndMeasuresAgainAndAShorterListDropsItsItems) {
    ListFixture f(50);
    ASSERT_EQ(f.binds[0], 1);
    // Passing true with the same count treats the data as changed and binds row 0 again; passing
    // false keeps the existing binding.
    f.list->setCount(50, true);
    EXPECT_EQ(f.binds[0], 2) << "rebound for the new data";
    f.list->setCount(50, false);
    EXPECT_EQ(f.binds[0], 2) << "the same data binds nothing again";
    f.list->setCount(2, true);
    EXPECT_EQ(f.shown().size(), 2u);
    // Row 5 was bound before the list shrank to 2; its widget lost its name when unbound.
    EXPECT_EQ(f.window->findChild<QWidget*>(QStringLiteral("item_5")), nullptr);
    f.list->setCount(0, true);
    EXPECT_TRUE(f.shown().empty());
    // With no rows, the content is just the top and bottom margins: 6 + 6 = 12.
    EXPECT_EQ(f.list->contentHeight(), 12);
}

// Uses a word-wrapped label, so an item's height depends on the width it gets rather than on a
// fixed hint.
TEST(VirtualList, HeightsFollowTheWidthOfWrappingItems) {
    auto window = std::make_unique<QWidget>();
    window->resize(600, 300);
    auto* col = new QVBoxLayout(window.get());
    auto* list = new Ui::VirtualList(window.get(), 30);
    list->createItem = [](QWidget* parent) {
        auto* w = new QWidget(parent);
        auto* l = new QLabel(w);
        l->setWordWrap(true);
        l->setObjectName(QStringLiteral("text"));
        (new QVBoxLayout(w))->addWidget(l);
        return w;
    };
    list->bindItem = [](QWidget* item, int) {
        item->findChild<QLabel*>(QStringLiteral("text"))->setText(QString(QStringLiteral("word ")).repeated(40));
    };
    col->addWidget(list);
    list->setCount(3);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_NE(list->itemAt(0), nullptr);
    const int wide = list->itemAt(0)->height();
    window->resize(250, 300);
    // Narrowing the window from 600 to 250 wraps the same 40 words onto more lines, so row 0 must
    // be measured again at the new width.
    WAIT_TRUE(list->itemAt(0) && list->itemAt(0)->height() > wide, 3000);
}

TEST(BubbleRow, StandsAtItsPhysicalSideWhateverTheDirection) {
    for (Qt::LayoutDirection dir : {Qt::LeftToRight, Qt::RightToLeft}) {
        QWidget host;
        host.setLayoutDirection(dir);
        host.resize(800, 200);
        auto* row = new Ui::BubbleRow(&host, 300);
        auto* text = new QLabel(QStringLiteral("مرحبا"), row->bubble());
        text->setWordWrap(true);
        row->bubble()->content()->addWidget(text);
        row->setGeometry(0, 0, 800, row->heightForWidth(800));
        host.show();

        row->setSide(Qt::AlignLeft);
        // Left means the physical left edge at x 0, even when the host lays out right to left.
        EXPECT_EQ(row->bubble()->geometry().left(), 0) << int(dir);
        row->setSide(Qt::AlignRight);
        // QRect's right() is inclusive, so a bubble flush with an 800-wide row ends at 799.
        EXPECT_EQ(row->bubble()->geometry().right(), 799) << int(dir);
        EXPECT_LT(row->bubble()->width(), 200) << "a short text makes a narrow bubble";

        text->setText(QString(QStringLiteral("كلمة ")).repeated(200));
        row->refit();
        // Once the text is long, the 300 passed to the constructor caps the width.
        EXPECT_EQ(row->bubble()->width(), 300) << "at most its maximum width";
        // A height of more than three lines shows that the text wraps inside the capped width
        // instead of stretching the bubble.
        EXPECT_GT(row->heightForWidth(800), 3 * text->fontMetrics().height()) << "the text wraps";
        EXPECT_EQ(row->bubble()->geometry().right(), 799);
    }
}

TEST(Avatar, TheInitialIsAWholeFirstCharacterOrU) {
    // An empty name falls back to U; otherwise the initial is the whole first character as a
    // reader sees it, so a joined emoji sequence, or a letter with its combining accent, stays
    // together.
    struct Case {
        QString name;
        QString letter;
    } cases[] = {
        {QString(), QStringLiteral("U")},
        {QStringLiteral("سامر الحلبي"), QStringLiteral("س")},
        {QStringLiteral("Rana"), QStringLiteral("R")},
        {QStringLiteral("👩‍⚕️ Dr"), QStringLiteral("👩‍⚕️")},
        {QStringLiteral("é"), QStringLiteral("é")}, // e and a combining accent
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ui::Avatar::initialOf(c.name), c.letter) << c.name.toStdString();
}

} // namespace
