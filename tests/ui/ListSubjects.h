#pragma once

// The kit's three recycling lists (card grid, row table, virtual list), each in the window that
// scrolls it, behind one face for the tests: records by position, a button per record named after it.
#include "ScrollingPage.h"
#include "ui/CardGrid.h"
#include "ui/RowTable.h"
#include "ui/VirtualList.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace ListSubjects {

inline std::vector<QString> listRecords(int n, const QString& prefix) {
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
    std::function<void()> onBind;     // runs in every bind (a bind that takes its time)
    std::function<bool(int)> inView;  // whether a position lies in the page's view (grid, table)

    // A position's text, checked against what the data holds at the moment of the bind.
    QString bind(int position) {
        ++binds;
        if (onBind)
            onBind();
        if (position < 0 || size_t(position) >= data.size()) {
            ++bindsBeyondData;
            return QStringLiteral("gone");
        }
        return data[size_t(position)];
    }

    // A record's button, named after it as screens name theirs.
    void bindButton(QPushButton* button, int position) {
        const QString text = bind(position);
        button->setText(text);
        button->setObjectName(QStringLiteral("item_") + text);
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

    std::vector<int> positionsInView() const {
        std::vector<int> out;
        for (int p = 0; p < int(data.size()); ++p)
            if (inView(p))
                out.push_back(p);
        return out;
    }

    // A page that scrolls as a whole: a control above, then the list.
    QVBoxLayout* page(QScrollArea*& area) {
        QVBoxLayout* col = scrollingPage(window.get(), area);
        bar = area->verticalScrollBar();
        return col;
    }
};

inline std::unique_ptr<Subject> guardedGrid() {
    auto s = std::make_unique<Subject>();
    QScrollArea* area = nullptr;
    QVBoxLayout* col = s->page(area);
    auto* grid = new Ui::CardGrid(area->widget(), {200, 120, 0.0, 8});
    grid->setViewport(area->viewport());
    grid->createCard = [](QWidget* parent) { return new ButtonItem(parent); };
    Subject* raw = s.get();
    grid->bindCard = [raw](QWidget* card, int position) { raw->bindButton(static_cast<ButtonItem*>(card)->button, position); };
    grid->dataCount = [raw] { return int(raw->data.size()); };
    col->addWidget(grid);
    col->addStretch();
    s->list = grid;
    s->setCount = [grid](int n) { grid->setCount(n, true); };
    s->buttonAt = [grid](int p) {
        QWidget* card = grid->cardAt(p);
        return card ? static_cast<ButtonItem*>(card)->button : nullptr;
    };
    s->inView = [grid, area](int p) {
        const int top = grid->mapTo(area->widget(), QPoint(0, (p / grid->columns()) * (grid->cardHeight() + 8))).y() -
                        area->verticalScrollBar()->value();
        return top + grid->cardHeight() > 0 && top < area->viewport()->height();
    };
    return s;
}

// remeasure: each new count fits the columns again (a new load), else a view of the same data.
inline std::unique_ptr<Subject> guardedTable(bool remeasure = true) {
    auto s = std::make_unique<Subject>();
    QScrollArea* area = nullptr;
    QVBoxLayout* col = s->page(area);
    auto* table = new Ui::RowTable(area->widget(), {{QStringLiteral("الإجراءات"), 200}});
    table->setPageViewport(area->viewport());
    Subject* raw = s.get();
    table->bindRow = [raw](Ui::TableRow& row, int index) {
        const QString text = raw->bind(index);
        row.actions(0)->button(QStringLiteral("go"), text, QStringLiteral("item_") + text, [] {});
    };
    table->dataCount = [raw] { return int(raw->data.size()); };
    col->addWidget(table);
    col->addStretch();
    s->list = table;
    s->setCount = [table, remeasure](int n) { table->setRowCount(n, true, remeasure); };
    s->buttonAt = [table](int p) {
        Ui::TableRow* row = table->rowAt(p);
        return row ? row->findChild<QPushButton*>() : nullptr;
    };
    s->inView = [table, area](int p) {
        const int top = table->mapTo(area->widget(), QPoint(0, 40 + p * table->rowHeight())).y() -
                        area->verticalScrollBar()->value();
        return top + table->rowHeight() > 0 && top < area->viewport()->height();
    };
    return s;
}

inline std::unique_ptr<Subject> guardedList() {
    auto s = std::make_unique<Subject>();
    auto* col = new QVBoxLayout(s->window.get());
    col->addWidget(new QPushButton(QStringLiteral("first"), s->window.get()));
    auto* list = new Ui::VirtualList(s->window.get(), 40);
    list->createItem = [](QWidget* parent) { return new ButtonItem(parent); };
    Subject* raw = s.get();
    list->bindItem = [raw](QWidget* item, int index) { raw->bindButton(static_cast<ButtonItem*>(item)->button, index); };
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

} // namespace ListSubjects
