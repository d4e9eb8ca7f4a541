#include "ui/Checkable.h"
#include "ui/Dialog.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The columns of w that hold text: pixels clearly darker than the field's own background, a few
// pixels in from its frame.
std::vector<bool> inkColumns(QWidget* w) {
    const QImage image = w->grab().toImage();
    const int background = image.pixelColor(image.width() / 2, image.height() - 3).lightness();
    std::vector<bool> ink(image.width(), false);
    for (int x = 4; x < image.width() - 4; ++x)
        for (int y = 3; y < image.height() - 3; ++y)
            if (background - image.pixelColor(x, y).lightness() > 40) {
                ink[x] = true;
                break;
            }
    return ink;
}

// Where the text stands: the share of its width from the left edge to its first and last ink.
struct Extent {
    double left = 1;
    double right = 0;
};
Extent extentOf(QWidget* w) {
    const std::vector<bool> ink = inkColumns(w);
    Extent e;
    for (size_t x = 0; x < ink.size(); ++x)
        if (ink[x]) {
            e.left = std::min(e.left, double(x) / ink.size());
            e.right = std::max(e.right, double(x) / ink.size());
        }
    return e;
}

// Text that stands at the start side of a field w wide: within its first quarter from that edge,
// and clear of the other half.
void expectAtStart(QWidget* w, Qt::LayoutDirection direction) {
    const Extent e = extentOf(w);
    ASSERT_LT(e.left, e.right) << "no text drawn";
    if (direction == Qt::RightToLeft) {
        EXPECT_GT(e.right, 0.9);
        EXPECT_GT(e.left, 0.5);
    } else {
        EXPECT_LT(e.left, 0.1);
        EXPECT_LT(e.right, 0.5);
    }
}

struct Form {
    explicit Form(Qt::LayoutDirection direction) {
        dialog.setLayoutDirection(direction);
        area = Ui::textArea(QStringLiteral("area"), QStringLiteral("التفاصيل"), dialog.bodyWidget(), 3);
        line = Ui::field(QStringLiteral("line"), QStringLiteral("العنوان"), dialog.bodyWidget());
        dialog.body()->addWidget(area);
        dialog.body()->addWidget(line);
        dialog.resize(420, 260);
    }
    Ui::Dialog dialog{nullptr, QStringLiteral("form"), 420};
    QPlainTextEdit* area = nullptr;
    QLineEdit* line = nullptr;
};

TEST(Direction, TextAreasAndFieldsKeepTextAndHintAtTheirStartSide) {
    const struct {
        Qt::LayoutDirection direction;
        const char* hint;
        const char* typed;
    } cases[] = {
        {Qt::RightToLeft, "اكتب التفاصيل هنا...", "تنبيه هام للجميع"},
        {Qt::LeftToRight, "Write the details here...", "Important notice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction == Qt::RightToLeft ? "right to left" : "left to right");
        Form form(c.direction);
        form.dialog.show();
        form.area->setPlaceholderText(QString::fromUtf8(c.hint));
        form.line->setPlaceholderText(QString::fromUtf8(c.hint));
        QApplication::processEvents();
        {
            SCOPED_TRACE("hints");
            expectAtStart(form.area->viewport(), c.direction);
            expectAtStart(form.line, c.direction);
        }
        form.area->setPlainText(QString::fromUtf8(c.typed));
        form.line->setText(QString::fromUtf8(c.typed));
        QApplication::processEvents();
        {
            SCOPED_TRACE("typed text");
            expectAtStart(form.area->viewport(), c.direction);
            expectAtStart(form.line, c.direction);
        }
    }
}

TEST(Direction, ATextAreaMovedIntoARightToLeftDialogTakesItsDirection) {
    QWidget loose; // built before it has its place, as a form's page may be
    QPlainTextEdit* area = Ui::textArea(QStringLiteral("area"), QString(), &loose, 3);
    Ui::Dialog dialog(nullptr, QStringLiteral("form"), 420);
    dialog.body()->addWidget(area);
    dialog.show();
    area->setPlainText(QStringLiteral("تنبيه هام"));
    QApplication::processEvents();
    expectAtStart(area->viewport(), Qt::RightToLeft);
}

// A label drawn as the row's direction gives it: the same ink columns as the text drawn there as a
// right-to-left paragraph from the right edge.
std::vector<bool> referenceColumns(QLabel* label, Qt::LayoutDirection direction) {
    QImage image(label->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(label->font());
    p.setPen(Qt::black);
    const int side = direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    const int force = direction == Qt::RightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
    p.drawText(label->contentsRect(), Qt::AlignAbsolute | side | Qt::AlignVCenter | force, label->text());
    p.end();
    std::vector<bool> ink(image.width(), false);
    for (int x = 4; x < image.width() - 4; ++x)
        for (int y = 3; y < image.height() - 3; ++y)
            if (image.pixelColor(x, y).lightness() < 215) {
                ink[x] = true;
                break;
            }
    return ink;
}

// The text of label drawn left to right from one side of its box, black on white.
QImage reference(QLabel* label, Qt::AlignmentFlag side) {
    QImage image(label->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(label->font());
    p.setPen(Qt::black);
    p.drawText(label->contentsRect(), Qt::AlignAbsolute | side | Qt::AlignVCenter | Qt::TextForceLeftToRight,
               label->text());
    return image;
}

// Which pixels are clearly darker than the image's bottom-left corner.
QImage inkMask(const QImage& image, int contrast) {
    QImage mask(image.size(), QImage::Format_Mono);
    const int background = image.pixelColor(0, image.height() - 1).lightness();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            mask.setPixel(x, y, background - image.pixelColor(x, y).lightness() > contrast ? 1 : 0);
    return mask;
}

// The share of pixels on which two masks agree.
double sameInk(const QImage& a, const QImage& b) {
    int same = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            same += a.pixelIndex(x, y) == b.pixelIndex(x, y);
    return double(same) / std::max(1, a.width() * a.height());
}

double agreement(const std::vector<bool>& a, const std::vector<bool>& b) {
    size_t same = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        same += a[i] == b[i];
    return double(same) / std::max<size_t>(1, a.size());
}

TEST(Direction, LabelsReadInTheirRowsDirectionWhateverTheirFirstCharacter) {
    const char* texts[] = {
        "🇸🇾 محفظة الليرة السورية (SYP)", // a flag reads left to right
        "ⓘ تنبيه قيد مرتبط بفاتورة",     // so does "ⓘ"
        "Yasmin Hotel",                  // a Latin name alone
        "\u2066TCK-0042\u2069",          // an isolated code
        "إيرادات الفندق اليوم",
    };
    QWidget row;
    row.setLayoutDirection(Qt::RightToLeft);
    auto* col = new QVBoxLayout(&row);
    std::vector<QLabel*> labels;
    for (const char* t : texts) {
        labels.push_back(Ui::label(QString::fromUtf8(t), &row));
        col->addWidget(labels.back());
    }
    row.resize(520, 300);
    row.show();
    QApplication::processEvents();
    for (QLabel* label : labels) {
        SCOPED_TRACE(label->text().toStdString());
        const std::vector<bool> shown = inkColumns(label);
        EXPECT_GT(agreement(shown, referenceColumns(label, Qt::RightToLeft)), 0.97);
        expectAtStart(label, Qt::RightToLeft);
    }
    // The mixed ones really differ between the two directions, so the check above tells them apart.
    EXPECT_LT(agreement(referenceColumns(labels[0], Qt::RightToLeft), referenceColumns(labels[0], Qt::LeftToRight)),
              0.9);

    // An amount too long for its place shows its sign and first digits, not its cents.
    QLabel* narrow = Ui::label(QStringLiteral("\u2066+27,800,000.00\u2069"), &row);
    col->addWidget(narrow);
    narrow->setFixedWidth(narrow->fontMetrics().horizontalAdvance(narrow->text()) * 2 / 3);
    QApplication::processEvents();
    const QImage cut = inkMask(narrow->grab().toImage(), 40);
    const double fromLeft = sameInk(cut, inkMask(reference(narrow, Qt::AlignLeft), 40));
    const double fromRight = sameInk(cut, inkMask(reference(narrow, Qt::AlignRight), 40));
    EXPECT_GT(fromLeft, 0.97) << "drawn from its left edge, as it reads";
    EXPECT_LT(fromRight, fromLeft - 0.02);

    // A label told where to stand keeps it.
    labels[2]->setAlignment(Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter);
    QApplication::processEvents();
    expectAtStart(labels[2], Qt::LeftToRight);
}

} // namespace

namespace {

// Where a control's colour emoji stands within its label's ink: the share of the ink's width from
// its left end to the emoji's middle.
double emojiAcrossInk(QWidget* w) {
    const QImage image = w->grab().toImage();
    int emojiFirst = image.width(), emojiLast = -1, inkFirst = image.width(), inkLast = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (c.hsvSaturation() > 80 && c.value() > 80) {
                emojiFirst = std::min(emojiFirst, x);
                emojiLast = std::max(emojiLast, x);
            }
            if (c.lightness() < 100) {
                inkFirst = std::min(inkFirst, x);
                inkLast = std::max(inkLast, x);
            }
        }
    const int first = std::min(emojiFirst, inkFirst);
    const int last = std::max(emojiLast, inkLast);
    if (emojiLast < 0 || last <= first)
        return -1;
    return ((emojiFirst + emojiLast) / 2.0 - first) / (last - first);
}

} // namespace

TEST(Direction, CheckBoxAndRadioLabelsReadInTheirDirection) {
    QWidget row;
    row.setLayoutDirection(Qt::RightToLeft);
    auto* col = new QVBoxLayout(&row);
    // The emoji ends the text: read right to left it stands at the label's left end.
    const QString ends = QStringLiteral("ورقة قياسية 🎉");
    // It opens the text: at the right end, next to the control's indicator.
    const QString opens = QStringLiteral("📄 ورقة A4 قياسية");
    auto* box = new Ui::CheckBox(ends, &row);
    auto* radio = new Ui::RadioButton(ends, &row);
    auto* tile = new Ui::RadioButton(opens, &row);
    auto* plainBox = new QCheckBox(ends, &row); // Qt's own, for the contrast
    for (QWidget* w : std::initializer_list<QWidget*>{box, radio, tile, plainBox})
        col->addWidget(w);
    row.resize(420, 200);
    row.show();
    QApplication::processEvents();
    EXPECT_LT(emojiAcrossInk(box), 0.2);
    EXPECT_LT(emojiAcrossInk(radio), 0.2);
    EXPECT_GT(emojiAcrossInk(tile), 0.7);
    EXPECT_GT(emojiAcrossInk(plainBox), 0.7) << "Qt's own check box lays the label out left to right";

    // Left to right they stay as Qt draws them.
    row.setLayoutDirection(Qt::LeftToRight);
    auto* english = new Ui::CheckBox(QStringLiteral("Auto print 🎉"), &row);
    col->addWidget(english);
    QApplication::processEvents();
    EXPECT_GT(emojiAcrossInk(english), 0.7);
}
