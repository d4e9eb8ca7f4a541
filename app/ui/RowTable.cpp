/*
 * Shows a table whose rows are widgets bound on demand. RowTable scrolls sideways itself and is
 * exactly as tall as all its rows, while the page around it does the vertical scrolling. Only the
 * rows under the page's viewport, plus up to six on each side, hold a TableRow; rows that leave
 * are released to a free list and taken again for other indexes. Each bind runs bindRow between a
 * row's beginBind and endBind; TableRow keeps a cell's widget while its kind still matches and
 * hides the cells the callback did not touch, and RowActions does the same for buttons kept by
 * key. A generation counter marks every bound row stale when the data changes. Column widths come
 * from the header, from a scratch row bound off screen and, when given, from measureText, and they
 * widen later when a visible row needs more room.
 */
#include "RowTable.h"

#include "Badges.h"
#include "Bidi.h"
#include "Controls.h"
#include "KeyboardPlace.h"
#include "TabChain.h"
#include "Widgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

namespace Ui {

namespace {
// Padding on each side of a cell: the cell's widget gets the column width minus 16.
constexpr int kCellPadding = 8;
// Rows bound beyond each edge of the view, so that a short scroll finds them already bound.
constexpr int kOverscanRows = 6;
// When measureText is given, the scratch row binds only 30 rows for the widget cells, because the
// text of every row is measured through measureText.
constexpr int kMeasuredWidgetRows = 30;
// Rows bound off screen at each load to fit the columns (a list shows fewer at once); a row that
// needs more room widens its column when it comes into view.
constexpr int kMeasuredTextRows = 60;
// The header row's height; row i starts at 40 + i * rowHeight on the canvas.
constexpr int kHeaderHeight = 40;
} // namespace

// ---- RowActions -------------------------------------------------------------------------------

RowActions::RowActions(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The stretch always stays after the buttons: endBind inserts widgets at positions counted
    // from 0, so the buttons pack at the leading edge.
    row->addStretch();
}

// A key's widget is made once by make and kept for the row's whole life. A button's click looks up
// the key's current onClick at the moment of the click, so a rebind replaces the handler without
// connecting again.
RowActions::Entry& RowActions::entry(const QString& key, QWidget* (*make)(RowActions*)) {
    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        QWidget* w = make(this);
        it = m_entries.emplace(key, Entry{w, {}, false}).first;
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            QObject::connect(b, &QAbstractButton::clicked, this, [this, key] {
                auto e = m_entries.find(key);
                if (e != m_entries.end() && e->second.onClick) {
                    auto run = e->second.onClick; // the handler may rebind this row
                    run();
                }
            });
    }
    it->second.used = true;
    m_order.push_back(key);
    return it->second;
}

QPushButton* RowActions::button(const QString& key, const QString& text, const QString& objectName,
                                std::function<void()> onClick, Button look, Tone tone) {
    Entry& e = entry(key, [](RowActions* self) -> QWidget* { return new PushButton(self); });
    auto* b = static_cast<QPushButton*>(e.widget);
    e.onClick = std::move(onClick);
    b->setObjectName(objectName);
    // Text and accessible name are set only when they change, so rebinding the same record costs
    // no relayout.
    if (b->text() != text) {
        b->setText(text);
        b->setAccessibleName(withoutIcons(text));
    }
    // setButton runs only when the button's kit or tone property differs from the look and tone
    // asked for this time.
    if (b->property("kit").toByteArray() != QByteArray(look == Button::Filled ? "filled"
                                                       : look == Button::Soft ? "soft"
                                                       : look == Button::Link ? "link"
                                                                              : "outline") ||
        b->property("tone").toByteArray() != toneName(tone))
        setButton(b, look, tone);
    return b;
}

QToolButton* RowActions::icon(const QString& key, const QString& glyph, const QString& tooltip,
                              const QString& objectName, std::function<void()> onClick, Tone tone) {
    Entry& e =
        entry(key, [](RowActions* self) -> QWidget* { return iconButton(QString(), QString(), QString(), self); });
    auto* b = static_cast<QToolButton*>(e.widget);
    e.onClick = std::move(onClick);
    b->setObjectName(objectName);
    if (b->text() != glyph)
        b->setText(glyph);
    if (b->toolTip() != tooltip) {
        b->setToolTip(tooltip);
        b->setAccessibleName(tooltip);
    }
    setTone(b, tone);
    return b;
}

QLabel* RowActions::text(const QString& key, const QString& text, const QString& objectName) {
    Entry& e = entry(key, [](RowActions* self) -> QWidget* { return label(QString(), self, Text::Muted); });
    auto* l = static_cast<QLabel*>(e.widget);
    l->setObjectName(objectName);
    l->setText(text);
    return l;
}

// Every entry starts the bind unused; each button, icon or text call marks its own entry used
// again.
void RowActions::beginBind() {
    for (auto& [key, e] : m_entries)
        e.used = false;
    m_order.clear();
}

void RowActions::endBind() {
    auto* row = static_cast<QHBoxLayout*>(layout());
    // Keep the layout in the order the screen asked for the buttons this time.
    int at = 0;
    // Each widget's place in the layout becomes its position in m_order, and it is moved only when
    // its index differs.
    for (const QString& key : m_order) {
        QWidget* w = m_entries[key].widget;
        if (row->indexOf(w) != at) {
            row->removeWidget(w);
            row->insertWidget(at, w);
        }
        ++at;
    }
    for (auto& [key, e] : m_entries) {
        // Entries this bind did not ask for are hidden, and their names are cleared so that
        // nothing finds them under a stale name.
        e.widget->setVisible(e.used);
        if (!e.used)
            e.widget->setObjectName(QString());
    }
}

// ---- TableRow ---------------------------------------------------------------------------------

TableRow::TableRow(QWidget* parent, const RowTable* table) : QWidget(parent), m_table(table) {
    // One cell per column, fixed at construction; cell() and setPlainText do no bounds check, so
    // the column must be below columnCount.
    m_cells.resize(size_t(table->columnCount()));
}

TableRow::Cell& TableRow::cell(int column) {
    Cell& c = m_cells[size_t(column)];
    c.used = true;
    return c;
}

QLabel* TableRow::setText(int column, const QString& text, bool bold) {
    Cell& c = cell(column);
    auto* l = qobject_cast<QLabel*>(c.widget);
    if (!l) {
        delete c.widget;
        l = label(QString(), this);
        l->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        c.widget = l;
    }
    // The label shows the cellText form of the text, while plain keeps the text as given, for the
    // row's accessible name and for plainText.
    const QString shown = Ui::cellText(text);
    if (l->text() != shown)
        l->setText(shown);
    if (l->font().bold() != bold) {
        QFont f = l->font();
        f.setBold(bold);
        l->setFont(f);
    }
    // The row's palette is set back whenever the text colour differs, which undoes a tone that
    // setToneText left from an earlier bind.
    if (l->palette().color(QPalette::WindowText) != palette().color(QPalette::WindowText))
        l->setPalette(palette());
    c.plain = text;
    return l;
}

QLabel* TableRow::setToneText(int column, const QString& text, Tone tone, bool bold) {
    QLabel* l = setText(column, text, bold);
    QPalette p = l->palette();
    // Neutral uses the muted text colour; every other tone uses its strong colour.
    p.setColor(QPalette::WindowText, tone == Tone::Neutral ? colour(Colour::TextMuted) : strong(tone));
    l->setPalette(p);
    return l;
}

StatusBadge* TableRow::badge(int column) {
    Cell& c = cell(column);
    auto* b = dynamic_cast<StatusBadge*>(c.widget);
    if (!b) {
        delete c.widget;
        b = new StatusBadge(this);
        c.widget = b;
    }
    // plain is cleared because a badge's text is read from the badge itself, both in plainText and
    // in endBind.
    c.plain.clear();
    return b;
}

RowActions* TableRow::actions(int column) {
    Cell& c = cell(column);
    auto* a = dynamic_cast<RowActions*>(c.widget);
    if (!a) {
        delete c.widget;
        a = new RowActions(this);
        c.widget = a;
    }
    // The actions' beginBind runs here, and their endBind runs in the row's endMeasure, so the
    // caller fills them in between.
    a->beginBind();
    c.plain.clear();
    return a;
}

QWidget* TableRow::widget(int column, const std::function<QWidget*(QWidget* parent)>& make) {
    Cell& c = cell(column);
    // A widget from any make function is marked with kitMadeCell and then kept, whichever function
    // made it; any other widget, such as a label from setText, is deleted and replaced.
    if (!c.widget || c.widget->property("kitMadeCell").toBool() == false) {
        delete c.widget;
        c.widget = make(this);
        c.widget->setProperty("kitMadeCell", true);
    }
    c.plain.clear();
    return c.widget;
}

// It must come after widget(), which clears plain for that cell.
void TableRow::setPlainText(int column, const QString& text) {
    m_cells[size_t(column)].plain = text;
}

// An unused or empty cell asks for 0. A label that is not a badge asks for its cached text width
// plus 4, and any other widget asks for its size hint width.
int TableRow::cellHint(int column) const {
    const Cell& c = m_cells[size_t(column)];
    if (!c.widget || !c.used)
        return 0;
    if (auto* l = qobject_cast<QLabel*>(c.widget); l && !dynamic_cast<StatusBadge*>(c.widget))
        return m_table->textWidth(l) + 4;
    return c.widget->sizeHint().width();
}

QString TableRow::plainText(int column) const {
    if (column < 0 || size_t(column) >= m_cells.size())
        return {};
    const Cell& c = m_cells[size_t(column)];
    if (auto* badge = dynamic_cast<StatusBadge*>(c.widget))
        return badge->text();
    return c.used ? c.plain : QString();
}

// Index -1 is the header, painted with the header fill; release sets -2.
void TableRow::beginBind(int index) {
    m_index = index;
    for (Cell& c : m_cells)
        c.used = false;
}

void TableRow::endBind() {
    // endMeasure runs first: it finishes the action rows and hides the cells that were not used,
    // before the spoken name is built.
    endMeasure();
    QStringList spoken;
    for (const Cell& c : m_cells) {
        if (!c.widget || !c.used)
            continue;
        if (!c.plain.isEmpty())
            spoken << c.plain;
        else if (auto* badge = dynamic_cast<StatusBadge*>(c.widget))
            spoken << badge->text();
    }
    // The accessible name lists the plain texts of the used cells, or a badge's text, in column
    // order.
    setAccessibleName(spoken.join(QStringLiteral(" ، ")));
    place();
}

void TableRow::endMeasure() {
    for (Cell& c : m_cells) {
        if (!c.widget)
            continue;
        if (auto* a = dynamic_cast<RowActions*>(c.widget); a && c.used)
            a->endBind();
        c.widget->setVisible(c.used);
    }
}

void TableRow::release() {
    hide();
    m_index = -2;
    // Nothing may find a recycled row by the name of the record it showed.
    for (QWidget* w : findChildren<QWidget*>())
        if (!w->objectName().isEmpty())
            w->setObjectName(QString());
}

// A label fills its column minus the padding at full height. Any other widget gets its size hint,
// capped by the room and by the height minus 4, and is centred vertically. For example, a column
// at x 100 that is 120 wide gives a rect from 108 that is 104 wide, and a 80 by 30 button in a
// 40-pixel row sits at y 5. visualRect mirrors the result in right-to-left layouts.
void TableRow::place() {
    const QRect whole(0, 0, width(), height());
    for (size_t i = 0; i < m_cells.size(); ++i) {
        QWidget* w = m_cells[i].widget;
        if (!w || !m_cells[i].used)
            continue;
        const int col = int(i);
        QRect r(m_table->columnX(col) + kCellPadding, 0, m_table->columnWidth(col) - 2 * kCellPadding, height());
        if (!qobject_cast<QLabel*>(w) || dynamic_cast<StatusBadge*>(w)) {
            const QSize hint = w->sizeHint();
            const int h = qMin(height() - 4, hint.height());
            const int wdt = qMin(r.width(), hint.width());
            r = QRect(r.left(), (height() - h) / 2, wdt, h);
        }
        w->setGeometry(QStyle::visualRect(layoutDirection(), whole, r));
    }
}

void TableRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Negative indexes are the header (-1) and released rows (-2); stripes fall on odd rows only
    // when the table is striped.
    if (m_index < 0)
        p.fillRect(rect(), colour(m_table->headerFill()));
    else if (m_index % 2 == 1 && m_table->striped())
        p.fillRect(rect(), colour(Colour::SurfaceAlt));
    p.setPen(colour(Colour::BorderSoft));
    p.drawLine(0, height() - 1, width(), height() - 1);
    if (m_table->columnLines())
        for (int c = 1; c < m_table->columnCount(); ++c) {
            // A divider at each column's start except the first, mirrored in right-to-left
            // layouts.
            const int x = QStyle::visualRect(layoutDirection(), rect(), QRect(m_table->columnX(c), 0, 1, 1)).x();
            p.drawLine(x, 0, x, height());
        }
}

// ---- RowTable ---------------------------------------------------------------------------------

RowTable::RowTable(QWidget* parent, std::vector<Column> columns, int rowHeight)
    : QScrollArea(parent), m_columns(std::move(columns)), m_rowHeight(rowHeight),
      m_slices(new BindSlices(this, [this] { updateVisibleRows(); })) {
    installStyle();
    setProperty("kit", QByteArray("panel"));
    setFrameShape(QFrame::NoFrame);
    // The table scrolls sideways itself, but never vertically: relayout fixes its height to fit
    // every row, and the page scrolls it.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The canvas is sized by relayout, not by the area.
    setWidgetResizable(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_widths.assign(m_columns.size(), 0);
    m_offsets.assign(m_columns.size(), 0);
    m_minimums.assign(m_columns.size(), 0);
    m_canvas = new QWidget(this);
    m_canvas->setObjectName(QStringLiteral("rowTableCanvas"));
    m_canvas->setAutoFillBackground(true);
    QPalette p = m_canvas->palette();
    p.setColor(QPalette::Window, colour(Colour::Surface));
    m_canvas->setPalette(p);
    setWidget(m_canvas);
    m_header = new TableRow(m_canvas, this);
    m_header->setObjectName(QStringLiteral("rowTableHeader"));
    // A stop of its own (Left and Right scroll it sideways), named for assistive tools by its
    // headings until its screen names it.
    setObjectName(QStringLiteral("rowTable"));
    QStringList headings;
    for (const Column& c : m_columns)
        headings << withoutIcons(c.header);
    // Headings made only of icons come out empty and are left out of the name.
    headings.removeAll(QString());
    setAccessibleName(headings.join(QStringLiteral(" ، ")));
    // m_keys finds rows through these callbacks: positionOf returns the index of the bound row
    // that is or contains the widget (-1 for none), and show scrolls first because the row may not
    // be bound yet.
    m_keys.count = [this] { return bindableCount(); };
    m_keys.positionOf = [this](const QWidget* w) {
        for (const auto& [index, b] : m_active)
            if (b.row == w || b.row->isAncestorOf(w))
                return index;
        return -1;
    };
    m_keys.widgetAt = [this](int index) -> QWidget* { return rowAt(index); };
    m_keys.show = [this](int index) -> QWidget* {
        scrollToRow(index);
        return rowAt(index);
    };
    // measure runs before relayout, since fillWidth and the canvas size read m_widths.
    measure();
    relayout();
}

void RowTable::scrollToRow(int index) {
    if (index < 0 || index >= bindableCount())
        return;
    // Row index's top on the canvas is 40 + index * rowHeight. After scrolling, the visible rows
    // are bound again so that m_keys.show can hand back the row.
    scrollPageToShow(m_pageViewport, this, kHeaderHeight + index * m_rowHeight, m_rowHeight);
    updateVisibleRows();
}

bool RowTable::focusNextPrevChild(bool next) {
    // m_keys.tab gets the first chance to move Tab between rows.
    if (m_keys.tab(next))
        return true;
    // Not QScrollArea's: it shifts the wrong way sideways in a right-to-left table after the move
    // (the control that takes the keyboard is brought into view as it takes it).
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void RowTable::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // m_keys takes arrow keys first; an Up or Down it leaves is ignored so that it reaches the
    // page.
    if (m_keys.arrowKey(event))
        return;
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
        event->ignore(); // the table's ends: to the page
        return;
    }
    // The table does not scroll up and down itself: the page does.
    if (key == Qt::Key_PageDown || key == Qt::Key_PageUp || key == Qt::Key_Home || key == Qt::Key_End) {
        event->ignore();
        return;
    }
    QScrollArea::keyPressEvent(event);
}

void RowTable::setPageViewport(QWidget* viewport) {
    m_pageViewport = viewport;
    // Each move of the page's vertical bar binds the rows that are now in view.
    if (auto* area = qobject_cast<QScrollArea*>(viewport ? viewport->parentWidget() : nullptr))
        QObject::connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateVisibleRows(); });
}

void RowTable::setHeaderFill(QRgb rgb) {
    m_headerFill = rgb;
    m_header->update();
}

void RowTable::setColumnMinimum(int column, int width) {
    // It takes effect at the next measure, the only place that reads m_minimums.
    m_minimums[size_t(column)] = width;
}

int RowTable::contentWidth() const {
    int w = 0;
    for (int x : m_widths)
        w += x;
    return w;
}

TableRow* RowTable::rowAt(int index) const {
    auto it = m_active.find(index);
    return it == m_active.end() ? nullptr : it->second.row;
}

int RowTable::bindableCount() const {
    // dataCount limits how many rows are bound to between 0 and m_count: with m_count 100 and
    // dataCount 40, 40 rows are bound while the canvas stays 100 rows tall.
    return dataCount ? qBound(0, dataCount(), m_count) : m_count;
}

QString RowTable::cellText(int index, int column) {
    if (index < 0 || index >= bindableCount())
        return {};
    // A bound row of the current generation answers from its own cells; for any other index, the
    // scratch row is bound off screen for that index and released.
    if (TableRow* row = rowAt(index); row && m_active.at(index).generation == m_generation)
        return row->plainText(column);
    if (!m_scratch) {
        m_scratch = new TableRow(m_canvas, this);
        m_scratch->hide();
    }
    m_scratch->beginBind(index);
    if (bindRow)
        bindRow(*m_scratch, index);
    m_scratch->endBind();
    const QString text = m_scratch->plainText(column);
    m_scratch->release(); // nothing finds a row that is not on screen
    return text;
}

void RowTable::setRowCount(int count, bool rebind, bool remeasure) {
    // A new generation makes every bound row bind again on the next pass; the same count without
    // rebind keeps the rows as they are.
    if (rebind || count != m_count)
        ++m_generation;
    m_count = count;
    if (remeasure)
        measure();
    relayout();
}

void RowTable::setRowHeight(int height) {
    if (height == m_rowHeight || height <= 0)
        return;
    m_rowHeight = height;
    relayout();
}

void RowTable::measure() {
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics bfm(bold);
    std::vector<int> wanted(m_columns.size(), 0);
    // Headings are measured in bold, as the header shows them.
    for (size_t c = 0; c < m_columns.size(); ++c)
        wanted[c] = bfm.horizontalAdvance(m_columns[c].header);

    const int bindable = bindableCount();
    if (bindRow && bindable > 0) {
        if (!m_scratch) {
            m_scratch = new TableRow(m_canvas, this);
            m_scratch->hide();
        }
        // Widget cells (and text cells when no measureText is given) from the first rows, bound
        // off screen; the texts of every row through measureText.
        const int rows = qMin(bindable, measureText ? kMeasuredWidgetRows : kMeasuredTextRows);
        for (int i = 0; i < rows; ++i) {
            m_scratch->beginBind(i);
            bindRow(*m_scratch, i);
            m_scratch->endMeasure();
            for (size_t c = 0; c < m_columns.size(); ++c)
                wanted[c] = qMax(wanted[c], m_scratch->cellHint(int(c)));
        }
        m_scratch->release();
        // measureText widens only the measured columns (width 0), and reads every bindable row.
        if (measureText)
            for (int i = 0; i < bindable; ++i)
                for (size_t c = 0; c < m_columns.size(); ++c)
                    if (m_columns[c].width == 0)
                        wanted[c] = qMax(wanted[c], bfm.horizontalAdvance(measureText(i, int(c))));
    }
    for (size_t c = 0; c < m_columns.size(); ++c) {
        const Column& col = m_columns[c];
        // A fixed width is used as given. Otherwise the width is the largest of minWidth, the
        // setColumnMinimum value and the wanted width plus 24: a wanted width of 100 gives 124
        // unless a minimum is larger.
        m_widths[c] =
            col.width > 0 ? col.width : qMax(qMax(col.minWidth, m_minimums[c]), wanted[c] + 2 * kCellPadding + 8);
    }
    placeColumns();
    // The header is bound as row -1 with bold headings; its endBind places them.
    m_header->beginBind(-1);
    for (size_t c = 0; c < m_columns.size(); ++c)
        m_header->setText(int(c), m_columns[c].header, true);
    m_header->endBind();
}

int RowTable::textWidth(const QLabel* label) const {
    const QFont& font = label->font();
    // There are two caches, one for plain fonts and one for bold, picked by the label's boldness.
    TextWidths& known = m_textWidths[font.bold() ? 1 : 0];
    // Another font (a change of style) or too many texts: they are measured afresh.
    if (known.font != font || known.widths.size() > 20000) {
        known.font = font;
        known.widths.clear();
    }
    const QString text = label->text();
    auto it = known.widths.constFind(text);
    if (it == known.widths.constEnd())
        it = known.widths.insert(text, QFontMetrics(font).horizontalAdvance(text));
    return *it;
}

void RowTable::placeColumns() {
    // Offsets are the running sum of the widths: widths 100 and 50 give offsets 0 and 100.
    int x = 0;
    for (size_t c = 0; c < m_columns.size(); ++c) {
        m_offsets[c] = x;
        x += m_widths[c];
    }
}

// Measured columns keep their widths. Fixed columns share the room left by the viewport, but never
// less than their given widths added up. fillWidth overwrites those widths, so turning filling off
// measures again.
void RowTable::fillWidth() {
    if (!m_fillWidth)
        return;
    int fixed = 0;
    int measured = 0;
    for (size_t c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c].width > 0)
            fixed += m_columns[c].width;
        else
            measured += m_widths[c];
    }
    // For example, fixed columns of 100 and 200 with measured columns of 150 in a 750 viewport
    // give a room of 600. The edges come out at 600*100/300 = 200 and 600*300/300 = 600, so the
    // widths become 200 and 400.
    const int room = qMax(fixed, viewport()->width() - measured);
    // Each fixed column's right edge at its share of the room, so that the rounding never adds up.
    int before = 0;
    int given = 0;
    for (size_t c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c].width <= 0)
            continue;
        before += m_columns[c].width;
        // The product goes through qint64 so that room times width cannot overflow int.
        const int edge = fixed > 0 ? int(qint64(room) * before / fixed) : 0;
        m_widths[c] = edge - given;
        given = edge;
    }
    placeColumns();
}

void RowTable::setColumnsFillWidth(bool fill) {
    m_fillWidth = fill;
    // When filling, the bar shows only when the measured columns overflow; otherwise it always
    // shows.
    setHorizontalScrollBarPolicy(fill ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn);
    if (!fill)
        measure(); // the given widths again
    relayout();
}

void RowTable::relayout() {
    fillWidth();
    // The canvas is at least as wide as the viewport, and it is tall enough for the header and all
    // m_count rows, even when fewer of them can be bound.
    const int w = qMax(contentWidth(), viewport()->width());
    const int h = kHeaderHeight + m_count * m_rowHeight;
    if (m_canvas->size() != QSize(w, h))
        m_canvas->resize(w, h);
    // The sideways bar takes its height under the rows only where it shows.
    const bool sideways = !m_fillWidth || contentWidth() > viewport()->width();
    // For example, 10 rows of 40 give 40 + 400, plus the bar's height when it shows, plus the
    // frame above and below.
    const int frameHeight = kHeaderHeight + m_count * m_rowHeight +
                            (sideways ? horizontalScrollBar()->sizeHint().height() : 0) + 2 * frameWidth();
    if (height() != frameHeight || minimumHeight() != frameHeight)
        setFixedHeight(frameHeight);
    m_header->setGeometry(0, 0, w, kHeaderHeight);
    m_header->place();
    updateVisibleRows();
}

// Released rows are taken again first; a new row is parented to the canvas.
TableRow* RowTable::takeRow() {
    if (!m_free.empty()) {
        TableRow* row = m_free.back();
        m_free.pop_back();
        return row;
    }
    return new TableRow(m_canvas, this);
}

void RowTable::updateVisibleRows() {
    m_keys.bindUntilSettled([this] { bindVisibleRows(); });
    m_slices->announce();
}

void RowTable::bindVisibleRows() {
    const FollowRecord follow(this);
    QRect view;
    // The view is the part of the canvas under the page's viewport when the table shows; it is
    // empty when the table is hidden in a shown window. With no page viewport, or in a window not
    // shown, it is the first 1200 pixels of the canvas.
    if (m_pageViewport && isVisible())
        view = QRect(m_canvas->mapFrom(m_pageViewport, QPoint(0, 0)), m_pageViewport->size())
                   .intersected(QRect(QPoint(0, 0), m_canvas->size()));
    else if (m_pageViewport && window()->isVisible())
        view = QRect(); // hidden for a while in a shown window (a load): its rows are bound when it shows
    else
        view = QRect(0, 0, m_canvas->width(), qMin(m_canvas->height(), 1200));
    const int bindable = bindableCount();
    int first = 0;
    int last = -1;
    int viewFirst = 0;
    int viewLast = -1;
    if (!view.isEmpty() && bindable > 0) {
        // For example, with a view from y 500 to 899 and rows of 40, the view covers rows 11 to 21
        // and binding covers 5 to 27, both clamped to the bindable rows. A view top within the
        // header gives a negative difference that division and qMax turn into 0.
        viewFirst = qMax(0, (view.top() - kHeaderHeight) / m_rowHeight);
        viewLast = qMin(bindable - 1, (view.bottom() - kHeaderHeight) / m_rowHeight);
        first = qMax(0, viewFirst - kOverscanRows);
        last = qMin(bindable - 1, viewLast + kOverscanRows);
    }

    for (auto it = m_active.begin(); it != m_active.end();) {
        // Rows outside the range are released to the free list unless m_keys.staysBound keeps
        // them.
        if (!m_keys.staysBound(it->first, first, last)) {
            TableRow* row = it->second.row;
            row->release();
            m_free.push_back(row);
            it = m_active.erase(it);
        } else {
            ++it;
        }
    }
    // The row that has the keyboard first, then those in view, then the few around them.
    const std::vector<int> order = m_keys.positionsToBind(first, last, viewFirst, viewLast);
    m_slices->begin();
    const int w = m_canvas->width();
    bool grew = false;
    bool cameIn = false;
    int boundNow = 0;
    for (int i : order) {
        auto it = m_active.find(i);
        // A row that is current needs only its geometry and a show.
        const bool current = it != m_active.end() && it->second.generation == m_generation;
        // Each pass binds at least one row. Once m_slices reports spent, the remaining stale rows
        // are deferred instead.
        if (!current && boundNow > 0 && m_slices->spent()) {
            // Bound in a later step; a row that shows another record meanwhile shows none.
            m_slices->defer();
            if (it != m_active.end()) {
                it->second.row->release();
                m_free.push_back(it->second.row);
                m_active.erase(it);
            }
            continue;
        }
        if (it == m_active.end()) {
            // A new entry starts one generation behind, which makes it bind below.
            it = m_active.emplace(i, Bound{takeRow(), m_generation - 1}).first;
            cameIn = true;
        }
        Bound& b = it->second;
        const QRect r(0, kHeaderHeight + i * m_rowHeight, w, m_rowHeight);
        if (b.row->geometry() != r)
            b.row->setGeometry(r);
        if (b.generation != m_generation) {
            b.generation = m_generation;
            cameIn = true; // its buttons may stand in another order now
            ++boundNow;
            b.row->beginBind(i);
            if (bindRow)
                bindRow(*b.row, i);
            b.row->endBind();
            // Only measured columns (width 0) widen; fixed columns keep their width.
            for (size_t c = 0; c < m_columns.size(); ++c) {
                if (m_columns[c].width != 0)
                    continue;
                // The measured width included 8 more than the cell and its padding, so a row like
                // the measured ones never grows: a hint of 120 in a 140 column asks 136.
                const int wanted = b.row->cellHint(int(c)) + 2 * kCellPadding;
                if (wanted > m_widths[c]) {
                    m_widths[c] = wanted;
                    grew = true;
                }
            }
        } else {
            b.row->place();
        }
        b.row->show();
    }
    if (cameIn) {
        // The Tab order is rebuilt only when a row came in or was rebound.
        orderTabChain(this, m_active, [](const Bound& b) { return b.row; });
    }
    if (grew) {
        // A row in view needs more room than the measured rows did: widen and lay out again.
        placeColumns();
        // Rows get the new content width before relayout, which runs a binding pass of its own;
        // afterwards every row places its cells at the new offsets.
        for (auto& [i, b] : m_active)
            b.row->setGeometry(0, b.row->y(), qMax(contentWidth(), viewport()->width()), m_rowHeight);
        relayout();
        for (auto& [i, b] : m_active)
            b.row->place();
    }
    // Last: the relayout above runs a pass of its own, and the list is settled only after it.
    m_slices->end();
}

void RowTable::setStriped(bool striped) {
    m_striped = striped;
    m_canvas->update();
}

void RowTable::setColumnLines(bool lines) {
    m_columnLines = lines;
    m_canvas->update();
}

void RowTable::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // A resize shares the fixed columns out again and resizes the canvas.
    relayout();
}

void RowTable::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    // Showing binds the rows that were left unbound while the table was hidden, since its view was
    // empty then.
    updateVisibleRows();
}

} // namespace Ui
