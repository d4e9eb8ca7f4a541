/*
 * Binds a 300-row RowTable whose first column is a widget of two labels. It checks that cellText
 * and the row's accessible name come from setPlainText, for rows in view and out of view, rather
 * than from the labels.
 */
#include "ui/RowTable.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A cell made of its own widgets reads what the screen says it reads: for rows in view, for rows
// out of view, and in the row's accessible name.
TEST(RowTableWidgetCell, ReadsTheTextTheScreenGivesIt) {
    QScrollArea area;
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    area.setWidgetResizable(true);
    area.setWidget(content);
    area.resize(700, 400);
    auto* table = new Ui::RowTable(content, {{"العنوان"}, {"الحالة"}}, 56);
    col->addWidget(table);
    col->addStretch();
    table->setPageViewport(area.viewport());
    table->bindRow = [](Ui::TableRow& row, int i) {
        // row.widget gives the cell's widget and uses the factory to build it. The labels inside
        // are then found and set on every bind.
        auto* box = row.widget(0, [](QWidget* parent) {
            auto* w = new QWidget(parent);
            auto* lines = new QVBoxLayout(w);
            lines->addWidget(new QLabel(w));
            lines->addWidget(new QLabel(w));
            return w;
        });
        const QList<QLabel*> labels = box->findChildren<QLabel*>();
        labels[0]->setText(QStringLiteral("عنوان %1").arg(i));
        labels[1]->setText(QStringLiteral("تفاصيل"));
        // Row 2 sets no plain text, so its cell must read empty rather than keep text from a row
        // the widget showed before.
        if (i != 2)
            row.setPlainText(0, QStringLiteral("عنوان %1\nتفاصيل").arg(i));
        row.setText(1, QStringLiteral("جديدة"));
    };
    table->setRowCount(300, true, true);
    area.show();
    QApplication::processEvents();

    EXPECT_EQ(table->cellText(0, 0), "عنوان 0\nتفاصيل");
    // With 56-pixel rows in a 400-pixel view, row 250 is far out of view, yet its text is still
    // given.
    EXPECT_EQ(table->cellText(250, 0), "عنوان 250\nتفاصيل") << "a row out of view";
    EXPECT_EQ(table->cellText(2, 0), "") << "a bind that sets none leaves nothing of the recycled row";
    ASSERT_NE(table->rowAt(1), nullptr);
    EXPECT_TRUE(table->rowAt(1)->accessibleName().startsWith("عنوان 1\nتفاصيل"));
}

} // namespace
