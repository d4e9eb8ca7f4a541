/*
 * Tests that a FittedFigure steps its type down as its width shrinks, stopping at a floor size,
 * while keeping the height of its box and drawing all of its ink without cutting any. The helpers
 * render either the widget or a free drawing of the same text onto white and find the first and
 * last columns holding ink. Each test then compares the ink the widget shows with the ink the text
 * leaves when nothing cuts it. Figure builds a bold 16-pixel figure in the chosen direction, and
 * each test resizes it.
 */
#include "ui/FittedFigure.h"
#include "ui/Bidi.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The first and last columns of image that hold ink, on white.
std::pair<int, int> inkColumnsOf(const QImage& image) {
    // A value of -1 means no inked column was found, so a blank image yields {-1, -1}.
    int left = -1, right = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (QColor(image.pixel(x, y)).lightness() < 170) {
                if (left < 0)
                    left = x;
                right = x;
                // One inked pixel is enough to mark a column, so the scan moves on to the next
                // column.
                break;
            }
    return {left, right};
}

// The first and last columns of w's drawing that hold ink, on white.
std::pair<int, int> inkColumns(QWidget& w) {
    QImage image(w.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return inkColumnsOf(image);
}

// The ink the text leaves drawn with nothing to cut it.
int freeInkWidth(const QString& text, const QFont& font) {
    // The 200 spare pixels let the centred text sit clear of both edges, so none of its ink is
    // cut.
    QImage image(int(QFontMetricsF(font).horizontalAdvance(text)) + 200, 60, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(image.rect(), Qt::AlignCenter | Qt::TextForceRightToLeft, text);
    }
    const auto [left, right] = inkColumnsOf(image);
    return right - left + 1;
}

struct Figure {
    explicit Figure(Qt::LayoutDirection direction, const QString& text = Ui::ltr("+123,456,789,012.50")) {
        figure.setLayoutDirection(direction);
        QFont f = figure.font();
        f.setPixelSize(16);
        f.setBold(true);
        figure.setFont(f);
        figure.setText(text);
    }
    Ui::FittedFigure figure{nullptr};
};

} // namespace

TEST(FittedFigure, StepsItsTypeDownUntilTheWholeFigureFits) {
    Figure f(Qt::RightToLeft);
    const QString text = f.figure.text();
    // Four pixels of slack are added so that width full is counted as room enough.
    const int full = int(QFontMetricsF(f.figure.font()).horizontalAdvance(text)) + 4;
    // Starting at 17, above the full 16 pixels, means the first width can never fail the "never
    // larger" check.
    int last = 17;
    // With full = 400 the widths tried are 500, 400, 300 and 266, each narrower than the one
    // before.
    for (const int width : {full + 100, full, full * 3 / 4, full * 2 / 3}) {
        f.figure.resize(width, 30);
        const QFont shown = f.figure.shownFont();
        EXPECT_LE(shown.pixelSize(), last) << width; // narrower, never larger
        last = shown.pixelSize();
        EXPECT_LE(QFontMetricsF(shown).horizontalAdvance(text), width) << width;
        // All of its ink is drawn: none of it is cut at either edge.
        const auto [left, right] = inkColumns(f.figure);
        EXPECT_GT(left, 0) << width;
        // One pixel of tolerance absorbs rounding between the two renderings.
        EXPECT_NEAR(right - left + 1, freeInkWidth(text, shown), 1) << width;
        // The box keeps its height whatever the figure's type.
        EXPECT_EQ(f.figure.sizeHint().height(), QFontMetrics(f.figure.font()).height()) << width;
    }
    f.figure.resize(full + 100, 30);
    EXPECT_EQ(f.figure.shownFont().pixelSize(), 16) << "room enough: its full size";
    EXPECT_TRUE(f.figure.shownFont().bold());
    f.figure.resize(full * 2 / 3, 30);
    EXPECT_LT(f.figure.shownFont().pixelSize(), 16);
}

TEST(FittedFigure, ALayoutMayGiveItLessThanItsFullWidth) {
    Figure f(Qt::RightToLeft);
    QFont floor = f.figure.font();
    floor.setPixelSize(f.figure.floorPixelSize());
    EXPECT_LT(f.figure.minimumSizeHint().width(), f.figure.sizeHint().width());
    EXPECT_GE(f.figure.minimumSizeHint().width(), QFontMetricsF(floor).horizontalAdvance(f.figure.text()));
    EXPECT_EQ(f.figure.minimumSizeHint().height(), f.figure.sizeHint().height());
    EXPECT_GE(f.figure.sizeHint().width(), QFontMetricsF(f.figure.font()).horizontalAdvance(f.figure.text()));
}

TEST(FittedFigure, StandsAtItsRowsStartSideAndKeepsItsBeginningBelowTheFloor) {
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        Figure f(direction, Ui::ltr("+27,800.00"));
        f.figure.resize(300, 30);
        const auto [left, right] = inkColumns(f.figure);
        if (direction == Qt::RightToLeft)
            EXPECT_GT(right, 290) << "at the right, the start of a right-to-left row";
        else
            EXPECT_LT(left, 10) << "at the left";
    }
    // Narrower than the smallest type allows: the sign and first digits stay in sight.
    Figure f(Qt::RightToLeft);
    // Thirty pixels is far narrower than this text needs even at the floor size.
    f.figure.resize(30, 30);
    EXPECT_EQ(f.figure.shownFont().pixelSize(), f.figure.floorPixelSize());
    const auto [left, right] = inkColumns(f.figure);
    EXPECT_LE(left, 2);
}
