// The kit's parts that the statement screens use: striped rows with column lines, the date picker
// and a busy button whose label is a right-to-left run.
#include "Wait.h"
#include "ui/ModalLayer.h"

#include "ui/Bidi.h"
#include "ui/DatePickerDialog.h"
#include "ui/ProgressRing.h"
#include "ui/RowTable.h"
#include "ui/Tokens.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The colour the table shows at x in a row's coordinates, halfway down the row.
QColor rowPixel(Ui::TableRow* row, int x) {
    // The parent is grabbed rather than the row itself, and the mapped point is scaled by the
    // image's device pixel ratio. At a ratio of 2, logical point (50, 20) is read from image pixel
    // (100, 40).
    QWidget* canvas = row->parentWidget();
    const QImage image = canvas->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const QPoint at = row->mapTo(canvas, QPoint(x, row->height() / 2));
    return image.pixelColor(int(at.x() * ratio), int(at.y() * ratio));
}

TEST(RowTable, StripedRowsAndColumnLinesMirrorInRightToLeft) {
    QScrollArea area;
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    area.setWidgetResizable(true);
    area.setWidget(content);
    area.resize(700, 500);
    area.setLayoutDirection(Qt::RightToLeft);
    // Two columns of 200 px each, inside a page laid out right to left.
    auto* table = new Ui::RowTable(content, {{QStringLiteral("أ"), 200}, {QStringLiteral("ب"), 200}});
    col->addWidget(table);
    // The page's viewport is the one that scrolls the table.
    table->setPageViewport(area.viewport());
    table->bindRow = [](Ui::TableRow&, int) {}; // empty cells: the row's own background shows
    // Three rows, with a third argument that remeasures the columns.
    table->setRowCount(3, true, true);
    area.show();
    QApplication::processEvents();

    const QColor white = Ui::colour(Ui::Colour::Surface);
    const QColor grey = Ui::colour(Ui::Colour::SurfaceAlt);
    const QColor line = Ui::colour(Ui::Colour::BorderSoft);
    // Stops here if row 1 has no widget, because every check below reads rows 0 to 2.
    ASSERT_NE(table->rowAt(1), nullptr);
    // Plain tables paint every row alike.
    EXPECT_NE(rowPixel(table->rowAt(1), 50), grey);
    table->setStriped(true);
    table->setColumnLines(true);
    QApplication::processEvents();
    EXPECT_NE(rowPixel(table->rowAt(0), 50), grey);
    // Striping greys only the second row, index 1; rows 0 and 2 keep another colour.
    EXPECT_EQ(rowPixel(table->rowAt(1), 50), grey);
    EXPECT_NE(rowPixel(table->rowAt(2), 50), grey);
    // The line between the two columns stands 200 px from the right edge.
    Ui::TableRow* row = table->rowAt(0);
    // Right to left, the first column takes the row's rightmost 200 px, so its line sits at width
    // - 1 - 200. A 600 px row puts it at x 399.
    const int boundary = row->width() - 1 - 200;
    EXPECT_EQ(rowPixel(row, boundary), line);
    // x 200 counted from the left edge is not where the line falls when the layout is mirrored.
    EXPECT_NE(rowPixel(row, 200), line);
    // Twenty pixels into the second column, row 0 shows the plain surface colour because it is not
    // striped.
    EXPECT_EQ(rowPixel(row, boundary - 20), white);
}

TEST(RowTable, ColumnsThatFillTheWidthKeepTheirRatioAndScrollOnlyWhenTheyMust) {
    QWidget page;
    auto* col = new QVBoxLayout(&page);
    auto* table =
        new Ui::RowTable(&page, {{QStringLiteral("أ"), 100}, {QStringLiteral("ب"), 200}, {QStringLiteral("ج"), 0}});
    col->addWidget(table);
    table->bindRow = [](Ui::TableRow& row, int) { row.setText(2, QStringLiteral("نص")); };
    table->setRowCount(2, true, true);
    // The measured width is taken before the fill mode is set, so that it can later be compared
    // against every case.
    const int measured = table->columnWidth(2);
    table->setColumnsFillWidth(true);
    const struct {
        int width;     // of the page
        bool sideways; // the sideways bar shows
    } cases[] = {{800, false}, {1201, false}, {300, true}};
    // fittingHeight is filled in by the fitting cases, so those cases must run before the 300 px
    // case that reads it.
    int fittingHeight = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        page.resize(c.width, 400);
        page.show();
        QApplication::processEvents();
        // The viewport's width is the room the columns share, excluding the frame and any bar.
        const int room = table->viewport()->width();
        if (c.sideways) {
            EXPECT_EQ(table->columnWidth(0), 100) << "never narrower than given";
            EXPECT_EQ(table->columnWidth(1), 200);
            EXPECT_GT(table->contentWidth(), room);
            // The bar takes its height under the rows only where it shows.
            EXPECT_EQ(table->height(), fittingHeight + table->horizontalScrollBar()->sizeHint().height());
        } else {
            EXPECT_EQ(table->contentWidth(), room) << "the columns fill the table, rounding included";
            // Stretching keeps the given 100:200 ratio within 1 percent.
            EXPECT_NEAR(double(table->columnWidth(1)) / table->columnWidth(0), 2.0, 0.02);
            fittingHeight = table->height();
        }
        EXPECT_EQ(table->columnWidth(2), measured) << "a measured column keeps its width";
        EXPECT_EQ(table->horizontalScrollBar()->isVisible(), c.sideways);
    }
    // Without the mode the bar is always there, as on every other table.
    table->setColumnsFillWidth(false);
    page.resize(800, 400);
    QApplication::processEvents();
    EXPECT_EQ(table->columnWidth(0), 100);
    EXPECT_TRUE(table->horizontalScrollBar()->isVisible());
}

TEST(DatePicker, AnswersThePickedDayOrNothingWhenClosed) {
    QWidget parent;
    parent.show();
    DatePickerDialog::Options o;
    o.current = QDate(2025, 3, 15);
    o.first = QDate(2020, 1, 1);
    o.last = QDate(2030, 1, 1);
    o.helpText = QStringLiteral("اليوم");
    QList<QDate> picked;
    DatePickerDialog::pick(&parent, o, [&](const QDate& day) { picked << day; });
    // The picker opens as the modal layer's active dialog and reports its answer only through the
    // callback.
    QWidget* picker = ModalLayer::activeDialog();
    ASSERT_NE(picker, nullptr);
    auto* calendar = picker->findChild<QCalendarWidget*>(QStringLiteral("datePickerCalendar"));
    EXPECT_EQ(calendar->selectedDate(), QDate(2025, 3, 15)); // opened on the current value
    EXPECT_EQ(calendar->accessibleName(), QStringLiteral("اليوم"));
    // A leap day that lies inside the allowed range.
    calendar->setSelectedDate(QDate(2024, 2, 29));
    picker->findChild<QAbstractButton*>(QStringLiteral("datePickerOk"))->click();
    // OK delivers exactly the selected day, once.
    EXPECT_EQ(picked, QList<QDate>{QDate(2024, 2, 29)});

    DatePickerDialog::pick(&parent, o, [&](const QDate& day) { picked << day; });
    // The second picker is awaited before it is used. Cancelling it adds nothing, so the list
    // keeps its single day.
    WAIT_TRUE(ModalLayer::activeDialog() != nullptr, 2000);
    ModalLayer::activeDialog()->findChild<QAbstractButton*>(QStringLiteral("datePickerCancel"))->click();
    EXPECT_EQ(picked.size(), 1);
}

TEST(BusyButton, ALabelInARightToLeftRunIsNamedWithoutItsMarks) {
    QWidget parent;
    // rtlLine wraps the label as a right-to-left run with direction marks.
    Ui::BusyButton save(QStringLiteral("💾"), Ui::rtlLine(QStringLiteral("حفظ PDF (اختيار المكان)")),
                        QStringLiteral("save"), &parent);
    EXPECT_EQ(save.accessibleName(), QStringLiteral("حفظ PDF (اختيار المكان)"));
    // While the button is busy, its name and its plain text still read as the label without the
    // marks.
    save.setBusy(true);
    EXPECT_EQ(save.accessibleName(), QStringLiteral("حفظ PDF (اختيار المكان)"));
    EXPECT_EQ(Ui::plain(save.text()), QStringLiteral("حفظ PDF (اختيار المكان)"));
}

} // namespace
