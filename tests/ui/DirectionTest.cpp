#include "core/AppState.h"
#include "ui/MessageBar.h"
#include "ui/Bidi.h"
#include "ui/Checkable.h"
#include "ui/Chips.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/ElidedLabel.h"
#include "ui/EmojiText.h"
#include "ui/Widgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QToolButton>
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
    // Darker text on a light ground, or light text on a coloured bar.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            mask.setPixel(x, y, std::abs(background - image.pixelColor(x, y).lightness()) > contrast ? 1 : 0);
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
double emojiAcrossInk(const QImage& image) {
    int emojiFirst = image.width(), emojiLast = -1, inkFirst = image.width(), inkLast = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() < 128)
                continue; // outside a rounded frame
            // Emoji colours are bright; text (a slate grey included) is dark or unsaturated.
            if (c.hsvSaturation() > 80 && c.value() > 150) {
                emojiFirst = std::min(emojiFirst, x);
                emojiLast = std::max(emojiLast, x);
            } else if (c.lightness() < 160) {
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

double emojiAcrossInk(QWidget* w) {
    return emojiAcrossInk(w->grab().toImage());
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

namespace {

// inkMask(image, 60), row by row, for the search below.
struct Ink {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> at;
    bool operator()(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && at[y * width + x]; }
};
Ink inkOf(const QImage& image) {
    const QImage mask = inkMask(image, 60);
    Ink ink{image.width(), image.height(), std::vector<uint8_t>(size_t(image.width() * image.height()), 0)};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink.at[y * image.width() + x] = uint8_t(mask.pixelIndex(x, y));
    return ink;
}

struct Found {
    double score = 0; // the best overlap of the two inks, shared over either
    int x = 0;        // where value's drawing starts there
};

// pieces drawn one after the other from the left, each on its own in its own direction.
QImage drawnInPieces(const QStringList& pieces, const QFont& font) {
    const QFontMetrics metrics(font);
    int width = 4;
    for (const QString& piece : pieces)
        width += metrics.horizontalAdvance(piece);
    QImage needle(width, metrics.height() + 2, QImage::Format_ARGB32);
    needle.fill(Qt::white);
    QPainter p(&needle);
    p.setFont(font);
    p.setPen(Qt::black);
    int x = 0;
    for (const QString& piece : pieces) {
        const int advance = metrics.horizontalAdvance(piece);
        p.drawText(QRect(x, 0, advance + 4, needle.height()),
                   Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter |
                       (piece.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight),
                   piece);
        x += advance;
    }
    return needle;
}

// value drawn on its own, laid out in the given direction.
QImage drawnAlone(const QString& value, const QFont& font, Qt::LayoutDirection laidOut = Qt::LeftToRight) {
    const QFontMetrics metrics(font);
    QImage needle(metrics.horizontalAdvance(value) + 4, metrics.height() + 2, QImage::Format_ARGB32);
    needle.fill(Qt::white);
    QPainter p(&needle);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(needle.rect(),
               Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter |
                   (laidOut == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft),
               value);
    return needle;
}

// Where needle's drawing is found in shown (a line of text drawn with its rows centred): the
// place where the two inks overlap best.
Found find(const QImage& shown, const QImage& needle) {
    const auto a = inkOf(shown);
    const auto b = inkOf(needle);
    const int middle = (shown.height() - needle.height()) / 2;
    Found best;
    for (int dy = middle - 3; dy <= middle + 3; ++dy)
        for (int dx = -4; dx + needle.width() <= shown.width() + 4; ++dx) {
            int both = 0, either = 0;
            for (int y = 0; y < needle.height(); ++y)
                for (int x = 0; x < needle.width(); ++x) {
                    const bool inShown = a(dx + x, dy + y);
                    const bool inNeedle = b.at[y * b.width + x];
                    both += inShown && inNeedle;
                    either += inShown || inNeedle;
                }
            if (either > 0 && double(both) / either > best.score)
                best = {double(both) / either, dx};
        }
    return best;
}

} // namespace

TEST(Direction, LeftToRightValuesInArabicLabelsReadInTheirOwnOrder) {
    QWidget row;
    row.setLayoutDirection(Qt::RightToLeft);
    auto* col = new QVBoxLayout(&row);
    row.resize(460, 60);
    row.show();
    // A label of the row, one line or wrapping, with value set apart inside its Arabic text.
    const auto shown = [&](const QString& before, const QString& value, const QString& after, bool wraps) {
        const QString text = before + Ui::ltr(value) + after;
        QLabel* l = wraps ? Ui::paragraph(text, &row) : Ui::label(text, &row, Ui::Text::ToneStrong, Ui::Tone::Success);
        col->addWidget(l);
        QApplication::processEvents();
        const QImage image = l->grab().toImage();
        const QFont font = l->font();
        delete l;
        return std::make_pair(image, font);
    };
    // A signed amount keeps its sign before its digits: taking the sign away leaves the digits where
    // they were (its start, at the left, is where the sign stood), and the digits are found whole.
    const struct {
        const char* before;
        const char* value;
        const char* after;
        bool wraps;
    } signedAmounts[] = {
        {"الوارد: ", "+475,040.00", " ل.س", false},
        {"المنصرف: ", "-$85.50", "", false},
        {"", "-0.00", "", false},
        {"", "+$30.00", "", false},
        {"الوارد: ", "+475,040.00", " ل.س", true},
    };
    for (const auto& c : signedAmounts) {
        const QString value = QString::fromUtf8(c.value);
        SCOPED_TRACE(value.toStdString() + (c.wraps ? " (wrapping)" : ""));
        const auto [withSign, font] = shown(QString::fromUtf8(c.before), value, QString::fromUtf8(c.after), c.wraps);
        const auto [without, _] = shown(QString::fromUtf8(c.before), value.mid(1), QString::fromUtf8(c.after), c.wraps);
        const Found digits = find(withSign, drawnAlone(value.mid(1), font));
        const Found digitsAlone = find(without, drawnAlone(value.mid(1), font));
        EXPECT_GT(digits.score, 0.65);
        EXPECT_NEAR(digits.x, digitsAlone.x, 1) << "the sign stands after the digits";
        EXPECT_GT(find(withSign, drawnAlone(value, font)).score, 0.65);
    }
    // A date keeps its order.
    const auto [date, font] = shown(QStringLiteral("تاريخ الوصول: "), QStringLiteral("2026-12-16"), QString(), false);
    const double inOrder = find(date, drawnAlone(QStringLiteral("2026-12-16"), font)).score;
    EXPECT_GT(inOrder, 0.8);
    EXPECT_GT(inOrder, find(date, drawnAlone(QStringLiteral("16-12-2026"), font)).score + 0.1);
}

// An amount with its currency reads in order in a row of either direction: the minus sign before the
// digits; with an Arabic currency the phrase reads right to left (the amount, then " ل.س" at its
// left), with a Latin code left to right.
TEST(Direction, AnAmountWithItsCurrencyReadsInOrderInEitherDirection) {
    const QString amount = QStringLiteral("-1,234.00");
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        for (const char* code : {"ل.س", "USD"}) {
            const QString currency = QString::fromUtf8(code);
            SCOPED_TRACE(currency.toStdString() + (direction == Qt::RightToLeft ? " rtl" : " ltr"));
            QWidget row;
            row.setLayoutDirection(direction);
            auto* col = new QVBoxLayout(&row);
            QLabel* l = Ui::label(Ui::amountText(amount, currency), &row, Ui::Text::Strong);
            col->addWidget(l);
            row.resize(360, 50);
            row.show();
            QApplication::processEvents();
            const QImage image = l->grab().toImage();
            const Found value = find(image, drawnAlone(amount, l->font()));
            EXPECT_GT(value.score, 0.7) << "the sign before the digits";
            EXPECT_GT(value.score, find(image, drawnAlone(QStringLiteral("1,234.00-"), l->font())).score + 0.1);
            const bool arabic = !Ui::readsLeftToRight(currency);
            const Found unit = find(image, drawnAlone(currency, l->font(), arabic ? Qt::RightToLeft : Qt::LeftToRight));
            EXPECT_GT(unit.score, 0.7);
            if (arabic)
                EXPECT_GT(value.x, unit.x) << "read from the right: the amount, then its currency";
            else
                EXPECT_LT(value.x, unit.x) << "read from the left: the amount, then its code";
        }
    }
}

// A Latin text in a right-to-left row reads in its own order: a name keeps its ending "." and its
// brackets, and a line cut short keeps its beginning and shows the ellipsis at its own end, where the
// cut is; an Arabic line cut short still ends at its left.
TEST(Direction, ALatinTextInARightToLeftRowReadsInItsOwnOrderAndEndsWhereItIsCut) {
    QWidget row;
    row.setLayoutDirection(Qt::RightToLeft);
    auto* col = new QVBoxLayout(&row);
    row.resize(300, 200);
    QLabel* name = Ui::label(QStringLiteral("John Smith Jr."), &row);
    auto* cut = new Ui::ElidedLabel(&row);
    auto* line = new Ui::EmojiLine(&row);
    line->setElide(true);
    auto* arabic = new Ui::ElidedLabel(&row);
    for (QWidget* w : std::initializer_list<QWidget*>{name, cut, line, arabic})
        col->addWidget(w);
    const QString latin = QStringLiteral("The air conditioning in room 101 makes a loud noise all night long");
    cut->setFullText(latin);
    line->setText(latin);
    arabic->setFullText(QStringLiteral("الغرفة باردة جداً والتكييف لا يعمل منذ الصباح الباكر وأرجو الإسراع في إصلاحه"));
    row.show();
    QApplication::processEvents();

    // The font's ellipsis, or three dots where it has none.
    const auto endsCut = [](const QString& text) {
        return text.endsWith(QStringLiteral("…")) || text.endsWith(QStringLiteral("..."));
    };
    // Which reading the drawing matches: its own (left to right) or the row's.
    const auto readsLeftToRight = [](QLabel* l) {
        const QImage image = l->grab().toImage();
        const double own = find(image, drawnAlone(l->text(), l->font(), Qt::LeftToRight)).score;
        const double row = find(image, drawnAlone(l->text(), l->font(), Qt::RightToLeft)).score;
        EXPECT_GT(std::max(own, row), 0.7) << Ui::plain(l->text()).toStdString();
        return own > row + 0.05;
    };
    EXPECT_TRUE(readsLeftToRight(name)) << "\".John Smith Jr\" is the row's reading";
    expectAtStart(name, Qt::RightToLeft);
    for (QLabel* shown : {static_cast<QLabel*>(cut), line->findChild<QLabel*>()}) {
        ASSERT_NE(shown, nullptr);
        SCOPED_TRACE(shown->text().toStdString());
        EXPECT_TRUE(endsCut(shown->text()));
        EXPECT_TRUE(shown->text().startsWith(QStringLiteral("The air")));
        EXPECT_TRUE(readsLeftToRight(shown)) << "the ellipsis at the right, after the cut";
    }
    EXPECT_TRUE(endsCut(arabic->text()));
    EXPECT_FALSE(readsLeftToRight(arabic));
    EXPECT_EQ(cut->accessibleName(), latin) << "read whole";
}

TEST(Direction, APathSetApartInAMessageBarReadsInItsOwnOrder) {
    QWidget window;
    window.resize(900, 300);
    window.show();
    AppState::navigatorKey = &window;
    MessageBar::resetForTests();
    const QString path = QStringLiteral("/tmp/out/كشف_حساب_2026-12-01_2026-12-31.pdf");
    MessageBarOptions o;
    o.actionText = QStringLiteral("📂 فتح الملف");
    o.action = [] {};
    MessageBar::show(&window, QStringLiteral("✓ تم حفظ كشف الحساب بنجاح في:\n") + Ui::ltrPath(path), o);
    QApplication::processEvents();
    ASSERT_NE(MessageBar::visibleBar(), nullptr);
    auto* text = MessageBar::visibleBar()->findChild<QLabel*>(QStringLiteral("messageBarText"));
    ASSERT_NE(text, nullptr);
    // The bar draws the background the text stands on.
    const QImage image =
        MessageBar::visibleBar()->grab(QRect(text->mapTo(MessageBar::visibleBar(), QPoint()), text->size())).toImage();
    const QImage secondLine = image.copy(0, image.height() / 2, image.width(), image.height() - image.height() / 2);
    // Its parts in their order from the left, the Arabic name reading right to left in its place;
    // not the dates swapped, as numbers that follow Arabic letters are when the path is only isolated.
    const QStringList parts = {QStringLiteral("/tmp/out/"), QStringLiteral("كشف_حساب"),
                               QStringLiteral("_2026-12-01_2026-12-31.pdf")};
    const double inOrder = find(secondLine, drawnInPieces(parts, text->font())).score;
    EXPECT_GT(inOrder, 0.65);
    EXPECT_GT(inOrder, find(secondLine, drawnAlone(path, text->font())).score + 0.1);
    EXPECT_GT(inOrder, find(secondLine, drawnAlone(path, text->font(), Qt::RightToLeft)).score + 0.1);
    MessageBar::resetForTests();
    AppState::navigatorKey = nullptr;
}

TEST(Direction, LeftToRightValuesInAFieldStandAtItsStartSideAndReadInTheirOrder) {
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        Form form(direction);
        form.dialog.show();
        for (const char* value : {"9901", "600000.00", "+963 11 000 0000", "guest@yasmin.test"}) {
            SCOPED_TRACE(value);
            form.line->setText(QString::fromUtf8(value));
            QApplication::processEvents();
            expectAtStart(form.line, direction);
        }
        form.line->clear();
        form.line->setPlaceholderText(QStringLiteral("0.00"));
        QApplication::processEvents();
        expectAtStart(form.line, direction);
    }
    // "+963 …" keeps its "+" first: taking it away leaves the digits where they were.
    Form form(Qt::RightToLeft);
    form.dialog.show();
    const auto digitsAt = [&](const QString& text) {
        form.line->setText(text);
        QApplication::processEvents();
        return find(form.line->grab().toImage(), drawnAlone(QStringLiteral("963 11 000 0000"), form.line->font()));
    };
    const Found withPlus = digitsAt(QStringLiteral("+963 11 000 0000"));
    const Found without = digitsAt(QStringLiteral("963 11 000 0000"));
    EXPECT_GT(withPlus.score, 0.65);
    EXPECT_NEAR(withPlus.x, without.x, 1);

    // Moved into a form of the other direction, it follows it; a field its screen aligned keeps that.
    QLineEdit* moved = Ui::field(QStringLiteral("moved"), QStringLiteral("الرقم"), nullptr);
    form.dialog.body()->addWidget(moved);
    moved->setText(QStringLiteral("9901"));
    QApplication::processEvents();
    expectAtStart(moved, Qt::RightToLeft);
    moved->setAlignment(Qt::AlignCenter);
    form.dialog.setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(moved->alignment(), Qt::AlignCenter);
}

namespace {

// The drop-down's current item as drawn, without its frame and arrow.
QImage comboLabel(QComboBox* combo) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    return combo->grab(field.adjusted(2, 2, -2, -2)).toImage();
}

// One item of the drop-down's open list as drawn.
QImage listItem(QComboBox* combo, int row) {
    QAbstractItemView* view = combo->view();
    return view->viewport()->grab(view->visualRect(view->model()->index(row, 0))).toImage();
}

} // namespace

// Buttons, chips and drop-downs draw an icon that opens their text at the start side of that text:
// the right of an Arabic label, the left of an English one, in a row of either direction (an English
// label in a right-to-left table, an Arabic one in an English bar); an icon that ends the text stays
// at its end.
TEST(Direction, AnIconThatOpensALabelStandsAtTheStartSideOfButtonsChipsAndDropDowns) {
    const struct {
        const char* text;
        Qt::LayoutDirection direction;
        bool atRight;
    } cases[] = {
        {"🟢 متاح للاستقبال", Qt::RightToLeft, true},
        {"🔴 عاجلة", Qt::RightToLeft, true},
        {"🚪 تسجيل الخروج من النظام", Qt::RightToLeft, true},
        {"⬇️ تنزيل الفاتورة", Qt::RightToLeft, true}, // with its presentation selector
        {"🚪 Logout from System", Qt::LeftToRight, false},
        {"⬇️ Download", Qt::LeftToRight, false},
        {"الدعم الفني 🔔", Qt::RightToLeft, false}, // after its text: at the end
        {"🔔 Notifications Center", Qt::LeftToRight, false},
        {"🟢 متاح للاستقبال", Qt::LeftToRight, true},
        {"الدعم الفني 🔔", Qt::LeftToRight, false},
        {"⬇️ Download", Qt::RightToLeft, false},
        {"🚪 Logout from System", Qt::RightToLeft, false},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(text.toStdString() + (c.direction == Qt::RightToLeft ? " rtl" : " ltr"));
        QWidget row;
        row.setLayoutDirection(c.direction);
        auto* col = new QVBoxLayout(&row);
        QPushButton* button = Ui::button(text, QStringLiteral("button"), &row, Ui::Button::Outline);
        auto* chip = new Ui::Chip(text, QStringLiteral("chip"), &row, Ui::ChipLook::Soft);
        QToolButton* tool = Ui::iconButton(text, QStringLiteral("tip"), QStringLiteral("tool"), &row);
        auto* combo = new Ui::ComboBox(&row);
        combo->addItem(text);
        combo->addItem(text);
        for (QWidget* w : std::initializer_list<QWidget*>{button, chip, tool, combo})
            col->addWidget(w);
        row.resize(420, 220);
        row.show();
        QApplication::processEvents();
        const auto expectSide = [&](double at, const char* what) {
            ASSERT_GE(at, 0) << what << ": no emoji drawn";
            if (c.atRight)
                EXPECT_GT(at, 0.8) << what;
            else
                EXPECT_LT(at, 0.2) << what;
        };
        expectSide(emojiAcrossInk(button), "push button");
        expectSide(emojiAcrossInk(chip), "chip");
        expectSide(emojiAcrossInk(tool), "tool button");
        expectSide(emojiAcrossInk(comboLabel(combo)), "drop-down");
        combo->showPopup();
        QApplication::processEvents();
        expectSide(emojiAcrossInk(listItem(combo, 1)), "drop-down list"); // not the highlighted one
        combo->hidePopup();
    }
}

// A push button's label reads in the button's direction: "(+)" ends "تسجيل نزيل جديد (+)" at the left
// in Arabic, where a left-to-right line would put it at the right; an icon given to it stands at the
// start side, its text beside it.
TEST(Direction, APushButtonsLabelReadsInItsDirection) {
    QWidget row;
    row.setLayoutDirection(Qt::RightToLeft);
    auto* col = new QVBoxLayout(&row);
    const QString text = QStringLiteral("تسجيل نزيل جديد (+)");
    QPushButton* plain = Ui::button(text, QStringLiteral("plain"), &row, Ui::Button::Outline);
    QPushButton* add = Ui::button(text, QStringLiteral("add"), &row, Ui::Button::Outline);
    Ui::setEmojiIcon(add, QStringLiteral("🟢"));
    col->addWidget(plain);
    col->addWidget(add);
    row.resize(360, 100);
    row.show();
    QApplication::processEvents();
    const QImage label = plain->grab(plain->rect().adjusted(3, 3, -3, -3)).toImage();
    const double inItsDirection = find(label, drawnAlone(text, plain->font(), Qt::RightToLeft)).score;
    EXPECT_GT(inItsDirection, 0.8);
    EXPECT_GT(inItsDirection, find(label, drawnAlone(text, plain->font(), Qt::LeftToRight)).score + 0.1);

    const double icon = emojiAcrossInk(add);
    ASSERT_GE(icon, 0);
    EXPECT_GT(icon, 0.85);
    const Extent e = extentOf(add);
    EXPECT_NEAR((e.left + e.right) / 2, 0.5, 0.08) << "icon and text together in the middle";
}
