#pragma once

#include "BindSlices.h"
#include "Style.h"
#include "TabChain.h"

#include <QFont>
#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <functional>
#include <map>
#include <vector>

class QAbstractButton;
class QLabel;
class QPushButton;
class QToolButton;

namespace Ui {

class StatusBadge;

// The action buttons of one table row. A screen asks for its buttons by key on every bind; buttons
// it does not ask for in a bind are hidden, so recycled rows show exactly this row's actions.
class RowActions : public QWidget {
    Q_OBJECT
public:
    explicit RowActions(QWidget* parent);

    QPushButton* button(const QString& key, const QString& text, const QString& objectName,
                        std::function<void()> onClick, Button look = Button::Outline, Tone tone = Tone::Primary);
    QToolButton* icon(const QString& key, const QString& glyph, const QString& tooltip, const QString& objectName,
                      std::function<void()> onClick, Tone tone = Tone::Neutral);
    // A plain text in place of buttons (a read-only user's "معاينة فقط").
    QLabel* text(const QString& key, const QString& text, const QString& objectName = QString());

    void beginBind();
    void endBind();

private:
    struct Entry {
        QWidget* widget;
        std::function<void()> onClick;
        bool used;
    };
    Entry& entry(const QString& key, QWidget* (*make)(RowActions*));
    std::map<QString, Entry> m_entries;
    std::vector<QString> m_order; // keys in the order of this bind
};

// One row of a RowTable: a widget per column cell, laid out at the columns' offsets.
class TableRow : public QWidget {
    Q_OBJECT
public:
    TableRow(QWidget* parent, const class RowTable* table);

    int index() const { return m_index; }

    // A text cell (one line, in the reading order of its value: see Ui::cellText).
    QLabel* setText(int column, const QString& text, bool bold = false);
    // A text cell in a tone's colour (grey "—", a red amount).
    QLabel* setToneText(int column, const QString& text, Tone tone, bool bold = false);
    StatusBadge* badge(int column);
    RowActions* actions(int column);
    // Any other widget, made once per recycled row by make.
    QWidget* widget(int column, const std::function<QWidget*(QWidget* parent)>& make);
    // What a widget cell reads (the row's accessible name, cellText); set after widget() in each bind.
    void setPlainText(int column, const QString& text);
    // What a cell reads (texts without bidi marks; empty for widget cells).
    QString plainText(int column) const;
    // The width a cell would like (text advance or widget size hint); 0 when unused.
    int cellHint(int column) const;

    // Used by the table.
    void beginBind(int index);
    void endBind();
    // The end of a bind that only measures the cells: the widgets are neither placed nor named.
    void endMeasure();
    void place();
    void release();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Cell {
        QWidget* widget = nullptr;
        QString plain;
        bool used = false;
    };
    Cell& cell(int column);

    const RowTable* m_table;
    int m_index = -1;
    std::vector<Cell> m_cells;
};

// A table card: a header and widget rows in a frame that scrolls sideways under an always-visible
// bar. Rows are widgets (their buttons are reachable by keyboard and by assistive technologies)
// kept only for the rows in view of the page's viewport, recycled as it scrolls. The row that has
// the keyboard stays bound while the page scrolls it away; Tab, Shift+Tab, Up and Down walk the rows
// to the table's ends, each brought into view (see ListKeyboard). The table is a stop of its own, for
// Left and Right to scroll it sideways; it reads as its headings unless named otherwise.
class RowTable : public QScrollArea {
    Q_OBJECT
public:
    struct Column {
        QString header;
        int width = 0; // a fixed width, or 0: fit the header and the texts of measureText
        int minWidth = 110;
    };

    explicit RowTable(QWidget* parent, std::vector<Column> columns, int rowHeight = 48);

    // The vertical scroll area's viewport the table lives in.
    void setPageViewport(QWidget* viewport);

    // Fills a row for a record index (0 .. rowCount-1).
    std::function<void(TableRow& row, int index)> bindRow;
    // How many records the screen's data holds right now. No index from there on is bound, whatever
    // runs between a change of the data and setRowCount (a reload that empties it first, a scroll
    // while the table is hidden); without it, the row count is taken on trust.
    std::function<int()> dataCount;
    // The text of a cell, for fitting the column widths (columns of width 0); optional.
    std::function<QString(int index, int column)> measureText;
    // Widget cells take at least this width (badges, action buttons); measured from a bound row
    // when not given.
    void setColumnMinimum(int column, int width);

    // The number of rows; rebind: the records behind indexes changed; remeasure: the column widths
    // are fitted again (new data; a filtered view of the same data keeps them).
    void setRowCount(int count, bool rebind, bool remeasure);
    int rowCount() const { return m_count; }

    // The row widget of an index in view, or that has the keyboard (nullptr otherwise).
    TableRow* rowAt(int index) const;
    // Scrolls the page so that a row is in view (binding it).
    void scrollToRow(int index);
    // What a cell reads, also for rows out of view.
    QString cellText(int index, int column);

    int columnCount() const { return int(m_columns.size()); }
    QString headerText(int column) const { return m_columns[size_t(column)].header; }
    int columnX(int column) const { return m_offsets[size_t(column)]; }
    int columnWidth(int column) const { return m_widths[size_t(column)]; }
    int rowHeight() const { return m_rowHeight; }
    // Every row takes this height (cells that wrap onto further lines need more than one line).
    void setRowHeight(int height);
    // The heading row's background (a light grey unless set: a pale rose over a panel of deletions).
    void setHeaderFill(QRgb rgb);
    QRgb headerFill() const { return m_headerFill; }
    int contentWidth() const;
    void updateVisibleRows();
    // How wide a cell's text is in its label's font, remembered by text: fitting the columns to a
    // few hundred records after every load measures each distinct text once.
    int textWidth(const QLabel* label) const;
    // Ledgers: every second row (index 1, 3, ...) on the light grey of the header, and a line
    // between the columns.
    void setStriped(bool striped);
    bool striped() const { return m_striped; }
    void setColumnLines(bool lines);
    bool columnLines() const { return m_columnLines; }
    // The columns of a fixed width keep their ratio and widen together to the table's width (a ledger
    // across a sheet); the sideways bar shows only when they need more room than the table has.
    void setColumnsFillWidth(bool fill);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void measure();
    void fillWidth();
    void placeColumns();
    void relayout();
    TableRow* takeRow();
    void bindVisibleRows();
    // The indexes that may be bound now: the row count, within what the data still holds.
    int bindableCount() const;

    std::vector<Column> m_columns;
    std::vector<int> m_widths;
    std::vector<int> m_offsets;
    std::vector<int> m_minimums;
    int m_rowHeight;
    QRgb m_headerFill = Colour::SurfaceAlt;
    int m_count = 0;
    quint64 m_generation = 0;
    QWidget* m_canvas;
    TableRow* m_header;
    TableRow* m_scratch = nullptr;
    QPointer<QWidget> m_pageViewport;
    struct Bound {
        TableRow* row;
        quint64 generation;
    };
    std::map<int, Bound> m_active;
    std::vector<TableRow*> m_free;
    bool m_striped = false;
    bool m_columnLines = false;
    bool m_fillWidth = false;
    struct TextWidths {
        QFont font;
        QHash<QString, int> widths;
    };
    mutable TextWidths m_textWidths[2]; // regular, bold
    ListKeyboard m_keys{this};
    BindSlices* m_slices;
};

} // namespace Ui
