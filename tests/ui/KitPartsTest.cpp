/*
 * Paints kit widgets into images and checks their pixels and palettes: a status badge's tinted and
 * filled looks across tone changes, the row table's heading fill, and the side of a marked text's
 * bar in both layout directions. Each pixel is OR-ed with 0xFF000000 so that only its colour is
 * compared, never its alpha.
 */
#include "ui/Badges.h"
#include "ui/Cells.h"
#include "ui/RowTable.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Renders onto an opaque white image, so any part the widget leaves unpainted reads as white
// rather than transparent.
QImage painted(QWidget& w) {
    QImage image(w.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

TEST(StatusBadge, AFilledBadgeTakesTheStrongColourWithWhiteText) {
    Ui::StatusBadge badge(nullptr, Ui::Tone::Danger);
    badge.resize(60, 30);
    EXPECT_FALSE(badge.isFilled());
    const QRgb tinted = painted(badge).pixel(30, 2);
    // Unfilled, the badge's top middle shows something other than the strong tone colour.
    EXPECT_NE(tinted | 0xFF000000u, Ui::toneColours(Ui::Tone::Danger).strong);
    EXPECT_EQ(badge.palette().color(QPalette::WindowText), Ui::strong(Ui::Tone::Danger));

    badge.setFilled(true);
    // Filling the badge turns the same pixel to the strong tone colour.
    EXPECT_EQ(painted(badge).pixel(30, 2) | 0xFF000000u, Ui::toneColours(Ui::Tone::Danger).strong);
    EXPECT_EQ(badge.palette().color(QPalette::WindowText), Ui::colour(Ui::Colour::TextOnFill));
    // A later tone keeps the filled look.
    badge.setTone(Ui::Tone::Primary);
    EXPECT_EQ(painted(badge).pixel(30, 2) | 0xFF000000u, Ui::toneColours(Ui::Tone::Primary).strong);
    EXPECT_EQ(badge.palette().color(QPalette::WindowText), Ui::colour(Ui::Colour::TextOnFill));
    badge.setFilled(false);
    EXPECT_EQ(badge.palette().color(QPalette::WindowText), Ui::strong(Ui::Tone::Primary));
}

TEST(RowTable, TheHeadingRowTakesItsFill) {
    Ui::RowTable table(nullptr, {{QStringLiteral("أ")}, {QStringLiteral("ب")}});
    table.resize(400, 120);
    EXPECT_EQ(table.headerFill(), Ui::Colour::SurfaceAlt);
    // Row 5 at mid-width lies inside the heading row, which starts with the SurfaceAlt fill.
    EXPECT_EQ(painted(table).pixel(200, 5) | 0xFF000000u, Ui::Colour::SurfaceAlt);
    table.setHeaderFill(Ui::Palette::Red50);
    EXPECT_EQ(painted(table).pixel(200, 5) | 0xFF000000u, Ui::Palette::Red50);
}

TEST(Cells, MarkedTextKeepsItsBarOnTheRightInBothDirections) {
    for (Qt::LayoutDirection dir : {Qt::RightToLeft, Qt::LeftToRight}) {
        Ui::MarkedText marked(nullptr, Ui::Tone::Danger);
        marked.setLayoutDirection(dir);
        marked.text->setText(QStringLiteral("سبب"));
        marked.resize(120, 30);
        const QImage image = painted(marked);
        // Column 118 is the widget's right edge, and the bar stays there whether the direction is
        // right-to-left or left-to-right.
        EXPECT_EQ(image.pixel(118, 15) | 0xFF000000u, Ui::toneColours(Ui::Tone::Danger).strong) << dir;
        EXPECT_EQ(image.pixel(1, 2) | 0xFF000000u, Ui::toneColours(Ui::Tone::Danger).tint) << dir;
        EXPECT_EQ(marked.text->palette().color(QPalette::WindowText), Ui::toneText(Ui::Tone::Danger));
    }
    Ui::TwoLineCell cell(nullptr);
    // Only the detail line of a two-line cell carries the small kit property.
    EXPECT_EQ(cell.detail->property("kit").toByteArray(), "small");
    EXPECT_NE(cell.main->property("kit").toByteArray(), "small");
}
