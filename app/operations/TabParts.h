#pragma once

#include "core/Json.h"
#include "ui/RowTable.h"
#include "ui/ScrollPage.h"

#include <QString>
#include <functional>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// The parts the operations tabs are built from alike.
namespace TabParts {

// A row table at the top of a scroll page, bound to the page's viewport.
Ui::RowTable* pageTable(const Ui::ScrollPage& page, const QString& objectName, const QString& accessibleName,
                        std::vector<Ui::RowTable::Column> columns, std::function<void(Ui::TableRow&, int)> bindRow,
                        int rowHeight = 48);

// Where a list stands: the busy indicator while it loads, else its empty text or the list itself
// (Ui::showLoadState: give the list its count first).
struct ListArea {
    QWidget* busy = nullptr;
    QWidget* empty = nullptr;
    QWidget* list = nullptr;
    void show(bool loading, bool hasRows) const;
};

// A list area of a tab, added to column: the busy indicator, the empty text and a scroll page with
// the table, named name + "Busy", "Empty", "Scroll" and "Table".
struct TableArea : ListArea {
    Ui::RowTable* table = nullptr; // in the scroll page that is the area's list
};
TableArea tableArea(QWidget* parent, QVBoxLayout* column, const QString& name, const QString& emptyText,
                    const QString& accessibleName, std::vector<Ui::RowTable::Column> columns,
                    std::function<void(Ui::TableRow&, int)> bindRow, int rowHeight);

// A centred grey text where a list has nothing.
QLabel* emptyText(const QString& text, const QString& objectName, QWidget* parent);

// The first page's rows of a reply's PageData; a reply without its page throws, so that the load
// keeps what it showed.
Json pageRows(const Json& reply);

// Runs load once, when the tab is first shown.
void loadOnFirstShow(QWidget* tab, std::function<void()> load);

} // namespace TabParts
