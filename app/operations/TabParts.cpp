/*
 * Shared builders for the operations tabs. tableArea() stacks a busy indicator, an empty text and
 * a scroll page holding a row table in one column, and ListArea::show() later picks which of the
 * three is visible. pageRows() checks that a reply holds a page before reading its items.
 * loadOnFirstShow() defers a tab's first load until the tab is shown, through a one-shot event
 * filter.
 */
#include "TabParts.h"

#include "core/Api.h"
#include "ui/KeyboardPlace.h"
#include "ui/ProgressRing.h"
#include "ui/Widgets.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <stdexcept>

namespace TabParts {

namespace {

// A one-shot filter parented to the tab, so it is freed with the tab even if the tab is never
// shown.
class FirstShow : public QObject {
public:
    FirstShow(QWidget* tab, std::function<void()> load) : QObject(tab), m_load(std::move(load)) {
        tab->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the tab's own Show event counts. The filter detaches itself and schedules its
        // deletion before calling load, so load runs once even if it causes another Show.
        if (event->type() == QEvent::Show && watched == parent()) {
            watched->removeEventFilter(this);
            auto load = std::move(m_load);
            deleteLater();
            load();
        }
        // Returning false lets the Show event reach the tab as usual.
        return false;
    }

private:
    std::function<void()> m_load;
};

} // namespace

// The trailing stretch keeps a short table at the top of the page instead of spreading it over the
// page.
Ui::RowTable* pageTable(const Ui::ScrollPage& page, const QString& objectName, const QString& accessibleName,
                        std::vector<Ui::RowTable::Column> columns, std::function<void(Ui::TableRow&, int)> bindRow,
                        int rowHeight) {
    auto* table = new Ui::RowTable(page.area->widget(), std::move(columns), rowHeight);
    table->setObjectName(objectName);
    table->setAccessibleName(accessibleName);
    table->setPageViewport(page.area->viewport());
    table->bindRow = std::move(bindRow);
    page.column->addWidget(table);
    page.column->addStretch();
    return table;
}

void ListArea::show(bool loading, bool hasRows) const {
    Ui::showLoadState(loading, hasRows, busy, list, empty);
}

QLabel* emptyText(const QString& text, const QString& objectName, QWidget* parent) {
    QLabel* label = Ui::label(text, parent, Ui::Text::Muted);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// All three parts get stretch 1 in the same column, and ListArea::show keeps only one of them
// visible, so that one takes the whole space.
TableArea tableArea(QWidget* parent, QVBoxLayout* column, const QString& name, const QString& emptyLine,
                    const QString& accessibleName, std::vector<Ui::RowTable::Column> columns,
                    std::function<void(Ui::TableRow&, int)> bindRow, int rowHeight) {
    TableArea area;
    area.busy = Ui::busyState(parent, name + QStringLiteral("Busy"));
    column->addWidget(area.busy, 1);
    area.empty = emptyText(emptyLine, name + QStringLiteral("Empty"), parent);
    column->addWidget(area.empty, 1);
    const Ui::ScrollPage page = Ui::scrollPage(parent, name + QStringLiteral("Scroll"), 0);
    area.list = page.area;
    area.table = pageTable(page, name + QStringLiteral("Table"), accessibleName, std::move(columns), std::move(bindRow),
                           rowHeight);
    column->addWidget(page.area, 1);
    return area;
}

// A reply whose data is missing or not an object throws before Api::pageItems reads it; for
// example, data holding an array throws "'data' is not a page".
Json pageRows(const Json& reply) {
    if (!jsonAt(reply, "data").is_object())
        throw std::runtime_error("'data' is not a page");
    return Api::pageItems(reply);
}

// The filter is owned by the tab as its parent, so nothing needs to keep the new object.
void loadOnFirstShow(QWidget* tab, std::function<void()> load) {
    new FirstShow(tab, std::move(load));
}

} // namespace TabParts
