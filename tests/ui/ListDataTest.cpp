#include "ui/CardGrid.h"
#include "ui/RowTable.h"
#include "ui/VirtualList.h"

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

// The kit's recycling lists bind only records the screen's data still holds, whatever runs between
// a change of the data and the new count: a reload that empties the data first, hides the list
// while a button in it has the keyboard (Qt then moves the keyboard and scrolls), a scroll while it
// is hidden, a refill that shows it before the count is set.
namespace {

std::vector<QString> listRecords(int n, const QString& prefix) {
    std::vector<QString> out;
    for (int i = 0; i < n; ++i)
        out.push_back(prefix + QString::number(i));
    return out;
}

class ButtonItem : public QWidget {
public:
    explicit ButtonItem(QWidget* parent) : QWidget(parent), button(new QPushButton(this)) {
        button->setGeometry(4, 4, 120, 30);
    }
    QSize sizeHint() const override { return QSize(200, 40); }
    QPushButton* button;
};

// One list of the kit, behind the face the steps use.
struct Subject {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QWidget* list = nullptr;                   // what a screen shows and hides
    QScrollBar* bar = nullptr;                 // what scrolls it (the page's bar, or its own)
    std::function<void(int)> setCount;         // the screen's new count
    std::function<QPushButton*(int)> buttonAt; // the button of a position in view, else null
    std::vector<QString> data;
    int bindsBeyondData = 0;
    int binds = 0;

    // A position's text, checked against what the data holds at the moment of the bind.
    QString bind(int position) {
        ++binds;
        if (position < 0 || size_t(position) >= data.size()) {
            ++bindsBeyondData;
            return QStringLiteral("gone");
        }
        return data[size_t(position)];
    }

    // The list with n records, shown in its active window.
    void showWith(int n, const QString& prefix) {
        data = listRecords(n, prefix);
        setCount(n);
        window->resize(700, 500);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QCoreApplication::processEvents();
    }

    // A page that scrolls as a whole: a control above, then the list.
    QVBoxLayout* page(QScrollArea*& area) {
        auto* col = new QVBoxLayout(window.get());
        col->addWidget(new QPushButton(QStringLiteral("first"), window.get()));
        area = new QScrollArea(window.get());
        area->setWidgetResizable(true);
        auto* content = new QWidget;
        auto* contentCol = new QVBoxLayout(content);
        area->setWidget(content);
        col->addWidget(area, 1);
        bar = area->verticalScrollBar();
        return contentCol;
    }
};

std::unique_ptr<Subject> guardedGrid() {
    auto s = std::make_unique<Subject>();
    QScrollArea* area = nullptr;
    QVBoxLayout* col = s->page(area);
    auto* grid = new Ui::CardGrid(area->widget(), {200, 120, 0.0, 8});
    grid->setViewport(area->viewport());
    grid->createCard = [](QWidget* parent) { return new ButtonItem(parent); };
    Subject* raw = s.get();
    grid->bindCard = [raw](QWidget* card, int position) {
        static_cast<ButtonItem*>(card)->button->setText(raw->bind(position));
    };
    grid->dataCount = [raw] { return int(raw->data.size()); };
    col->addWidget(grid);
    col->addStretch();
    s->list = grid;
    s->setCount = [grid](int n) { grid->setCount(n, true); };
    s->buttonAt = [grid](int p) {
        QWidget* card = grid->cardAt(p);
        return card ? static_cast<ButtonItem*>(card)->button : nullptr;
    };
    return s;
}

std::unique_ptr<Subject> guardedTable() {
    auto s = std::make_unique<Subject>();
    QScrollArea* area = nullptr;
    QVBoxLayout* col = s->page(area);
    auto* table = new Ui::RowTable(area->widget(), {{QStringLiteral("الإجراءات"), 200}});
    table->setPageViewport(area->viewport());
    Subject* raw = s.get();
    table->bindRow = [raw](Ui::TableRow& row, int index) {
        row.actions(0)->button(QStringLiteral("go"), raw->bind(index), QStringLiteral("rowButton"), [] {});
    };
    table->dataCount = [raw] { return int(raw->data.size()); };
    col->addWidget(table);
    col->addStretch();
    s->list = table;
    s->setCount = [table](int n) { table->setRowCount(n, true, true); };
    s->buttonAt = [table](int p) {
        Ui::TableRow* row = table->rowAt(p);
        return row ? row->findChild<QPushButton*>(QStringLiteral("rowButton")) : nullptr;
    };
    return s;
}

std::unique_ptr<Subject> guardedList() {
    auto s = std::make_unique<Subject>();
    auto* col = new QVBoxLayout(s->window.get());
    col->addWidget(new QPushButton(QStringLiteral("first"), s->window.get()));
    auto* list = new Ui::VirtualList(s->window.get(), 40);
    list->createItem = [](QWidget* parent) { return new ButtonItem(parent); };
    Subject* raw = s.get();
    list->bindItem = [raw](QWidget* item, int index) {
        static_cast<ButtonItem*>(item)->button->setText(raw->bind(index));
    };
    list->dataCount = [raw] { return int(raw->data.size()); };
    col->addWidget(list, 1);
    s->list = list;
    s->bar = list->verticalScrollBar();
    s->setCount = [list](int n) { list->setCount(n, true); };
    s->buttonAt = [list](int p) {
        QWidget* item = list->itemAt(p);
        return item ? static_cast<ButtonItem*>(item)->button : nullptr;
    };
    return s;
}

TEST(ListData, NoListBindsARecordTheDataNoLongerHoldsThroughAnEmptyingReload) {
    const std::pair<const char*, std::function<std::unique_ptr<Subject>()>> subjects[] = {
        {"card grid", guardedGrid},
        {"row table", guardedTable},
        {"virtual list", guardedList},
    };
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

// Recycled cards and rows take the Tab order of their positions: Tab from the first record's button
// reaches every record in turn, scrolling the page down to the last one.
TEST(ListData, TabGoesThroughTheRecordsInTheirOrderWhateverWidgetsShowThem) {
    const std::pair<const char*, std::function<std::unique_ptr<Subject>()>> subjects[] = {
        {"card grid", guardedGrid},
        {"row table", guardedTable},
    };
    for (const auto& [name, make] : subjects) {
        SCOPED_TRACE(name);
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
        QStringList reached{QApplication::focusWidget()->property("text").toString()};
        for (int i = 1; i < 80; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCoreApplication::processEvents();
            auto* b = qobject_cast<QPushButton*>(QApplication::focusWidget());
            reached << (b ? b->text() : QStringLiteral("(left the list)"));
        }
        const std::vector<QString> all = listRecords(80, QStringLiteral("r"));
        EXPECT_EQ(reached, QStringList(all.begin(), all.end()));
    }
}

} // namespace
