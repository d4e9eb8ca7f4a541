#include "ui/Controls.h"
#include "ui/Bidi.h"
#include "ui/Checkable.h"
#include "ui/Chips.h"
#include "ui/EmojiText.h"
#include "ui/ScrollPage.h"
#include "ui/Widgets.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One notch of the mouse wheel, downwards, over the middle of w, as the window system sends it to
// the widget under the pointer: only such a wheel goes on to the parents that the widget leaves it
// to, and gives the focus to a control that takes it by the wheel.
void wheelDown(QWidget* w) {
    QWidget* window = w->window();
    const QPoint at = w->mapTo(window, w->rect().center());
    QWidget* under = window->childAt(at);
    const QPointF local = under->mapFrom(window, at);
    QWheelEvent event(local, window->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(under, &event); // sendEvent would take the window system's mark away
}

int valueOf(QWidget* w) {
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentIndex();
    return static_cast<QSpinBox*>(w)->value();
}

TEST(Controls, TheWheelOverADropDownWithoutFocusScrollsThePageAndLeavesItsValue) {
    QWidget window;
    auto* col = new QVBoxLayout(&window);
    const Ui::ScrollPage page = Ui::scrollPage(&window, QStringLiteral("page"));
    col->addWidget(page.area);
    auto* kit = new Ui::ComboBox(page.page);
    auto* own = new QComboBox(page.page); // the toolkit's own follows the same rule
    for (QComboBox* combo : {static_cast<QComboBox*>(kit), own}) {
        combo->addItems({QStringLiteral("واحد"), QStringLiteral("اثنان"), QStringLiteral("ثلاثة")});
        combo->setCurrentIndex(1);
    }
    auto* spin = new QSpinBox(page.page);
    spin->setValue(5);
    auto* field = Ui::field(QStringLiteral("note"), QStringLiteral("ملاحظة"), page.page);
    auto* filler = new QWidget(page.page);
    filler->setFixedHeight(2000);
    for (QWidget* w : std::initializer_list<QWidget*>{kit, own, spin, field, filler})
        page.column->addWidget(w);
    window.resize(400, 300);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();

    QScrollBar* bar = page.area->verticalScrollBar();
    for (QWidget* control : std::initializer_list<QWidget*>{kit, own, spin}) {
        SCOPED_TRACE(control->metaObject()->className());
        EXPECT_EQ(control->focusPolicy(), Qt::StrongFocus) << "the wheel gives it no focus";
        bar->setValue(0);
        const int before = valueOf(control);
        wheelDown(control);
        EXPECT_EQ(valueOf(control), before);
        EXPECT_GT(bar->value(), 0) << "the page scrolls";

        // Once the user is in it, the wheel is its own.
        bar->setValue(0);
        control->setFocus();
        ASSERT_TRUE(control->hasFocus());
        wheelDown(control);
        EXPECT_NE(valueOf(control), before);
        EXPECT_EQ(bar->value(), 0);
        field->setFocus();
    }
}

// Pixels of a bright red: the danger tone's strong colour and its shades.
int redPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int hue = c.hsvHue();
            if (c.alpha() > 128 && c.hsvSaturation() > 120 && c.value() > 120 && (hue <= 15 || hue >= 340))
                ++n;
        }
    return n;
}

TEST(Controls, AnIconButtonInAToneDrawsItsEmojiInTheTone) {
    QWidget row;
    row.setLayoutDirection(Qt::RightToLeft);
    auto* col = new QHBoxLayout(&row);
    QToolButton* remove = Ui::iconButton(QStringLiteral("🗑️"), QStringLiteral("حذف"), QStringLiteral("remove"),
                                         &row, Ui::Tone::Danger);
    QToolButton* neutral =
        Ui::iconButton(QStringLiteral("🗑️"), QStringLiteral("حذف"), QStringLiteral("neutral"), &row);
    col->addWidget(remove);
    col->addWidget(neutral);
    row.show();
    QApplication::processEvents();
    EXPECT_GT(redPixels(remove->grab().toImage()), 20) << "a red delete icon";
    EXPECT_EQ(redPixels(neutral->grab().toImage()), 0) << "the emoji's own grey";
    // Still the same button to assistive tools and screens.
    EXPECT_EQ(remove->text(), QStringLiteral("🗑️"));
    EXPECT_EQ(remove->accessibleName(), QStringLiteral("حذف"));

    EXPECT_TRUE(Ui::isColourEmoji(QStringLiteral("🗑️")));
    EXPECT_TRUE(Ui::isColourEmoji(QStringLiteral("🧾")));
    EXPECT_FALSE(Ui::isColourEmoji(QStringLiteral("✖"))) << "a symbol drawn in the text's colour already";
    EXPECT_FALSE(Ui::isColourEmoji(QStringLiteral("⏻")));
}

QAccessible::State accessibleState(QWidget* w) {
    return QAccessible::queryAccessibleInterface(w)->state();
}

TEST(Controls, TheChosenTileReadsAsCheckedToAssistiveTools) {
    QWidget window;
    auto* col = new QVBoxLayout(&window);
    auto* arabic = new Ui::SelectionTile(QStringLiteral("🇸🇾\nالعربية (RTL)"), QStringLiteral("ar"), &window);
    auto* english = new Ui::SelectionTile(QStringLiteral("🇬🇧\nEnglish (LTR)"), QStringLiteral("en"), &window);
    QPushButton* styled = Ui::button(QStringLiteral("حراري"), QStringLiteral("styled"), &window, Ui::Button::Outline);
    Ui::setTile(styled);
    auto* radio = new Ui::RadioButton(QStringLiteral("📄 ورقة A4 قياسية"), &window);
    Ui::setTile(radio);
    for (QWidget* w : std::initializer_list<QWidget*>{arabic, english, styled, radio})
        col->addWidget(w);
    Ui::ChoiceGroup group(&window);
    QStringList chosen;
    group.onChosen = [&](const QString& value) { chosen << value; };
    group.add(QStringLiteral("ar"), arabic);
    group.add(QStringLiteral("en"), english);
    group.setValue(QStringLiteral("ar"));
    window.show();
    QApplication::processEvents();

    EXPECT_TRUE(accessibleState(arabic).checkable);
    EXPECT_TRUE(accessibleState(arabic).checked);
    EXPECT_TRUE(accessibleState(english).checkable);
    EXPECT_FALSE(accessibleState(english).checked);

    // Choosing through the accessibility bus is the user's pick; the state follows it.
    QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(english)->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    actions->doAction(QAccessibleActionInterface::toggleAction());
    QApplication::processEvents();
    EXPECT_EQ(chosen, QStringList{QStringLiteral("en")});
    EXPECT_TRUE(accessibleState(english).checked);
    EXPECT_FALSE(accessibleState(arabic).checked);

    // Any button with the tile's look, and a radio tile.
    EXPECT_TRUE(accessibleState(styled).checkable);
    EXPECT_FALSE(accessibleState(styled).checked);
    Ui::setSelected(styled, true);
    EXPECT_TRUE(accessibleState(styled).checked);
    Ui::showChecked(radio, true);
    EXPECT_TRUE(accessibleState(radio).checkable);
    EXPECT_TRUE(accessibleState(radio).checked);
}

// Columns of bright colour (an emoji) and of dark ink in a picture.
struct Columns {
    int emojiFirst = INT_MAX, emojiLast = -1, inkFirst = INT_MAX, inkLast = -1;
};
Columns columnsOf(const QImage& image) {
    Columns c;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QColor p = image.pixelColor(x, y);
            if (p.hsvSaturation() > 80 && p.value() > 150) {
                c.emojiFirst = std::min(c.emojiFirst, x);
                c.emojiLast = std::max(c.emojiLast, x);
            } else if (p.lightness() < 160) {
                c.inkFirst = std::min(c.inkFirst, x);
                c.inkLast = std::max(c.inkLast, x);
            }
        }
    return c;
}

TEST(Controls, ACutLineEndsInItsEllipsisAndAnEmojiAfterTheCutGoesWithIt) {
    QWidget row;
    row.setLayoutDirection(Qt::RightToLeft);
    row.resize(300, 30);
    auto* line = new Ui::EmojiLine(&row);
    line->setElide(true);
    line->setGeometry(0, 0, 300, 30);
    const QString complaint =
        QStringLiteral("الغرفة باردة جداً والتكييف لا يعمل منذ الصباح الباكر وأرجو الإسراع في إصلاحه قبل المساء 😡");
    line->setText(Ui::rtl(complaint));
    row.show();
    QApplication::processEvents();
    Columns c = columnsOf(line->grab().toImage());
    EXPECT_EQ(c.emojiLast, -1) << "no emoji after the ellipsis";
    ASSERT_GE(c.inkLast, 0);
    EXPECT_LT(c.inkFirst, 30) << "the cut text fills the line";
    QStringList shown;
    for (QLabel* part : line->findChildren<QLabel*>())
        if (part->isVisible() && !part->text().isEmpty())
            shown << part->text();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].endsWith(QStringLiteral("…")) || shown[0].endsWith(QStringLiteral("...")));
    EXPECT_EQ(line->accessibleName(), complaint) << "read whole";

    // A line that fits keeps its emoji beside its text, not at the far end of the line.
    line->setText(Ui::rtl(QStringLiteral("شكراً جزيلاً 🎉")));
    QApplication::processEvents();
    c = columnsOf(line->grab().toImage());
    ASSERT_GE(c.emojiLast, 0);
    EXPECT_GT(c.emojiFirst, 150);
    EXPECT_GT(c.inkLast, c.emojiLast + 20) << "at the end of the text, its left in Arabic";

    // When only the emoji does not fit, the ellipsis takes its place.
    const QString text = QStringLiteral("سطر قصير");
    line->setText(Ui::rtl(text + QStringLiteral(" 😡")));
    line->setFixedWidth(line->fontMetrics().horizontalAdvance(text) + 14);
    QApplication::processEvents();
    c = columnsOf(line->grab().toImage());
    EXPECT_EQ(c.emojiLast, -1);
}

} // namespace

namespace {

// A drop-down as the issue-invoice dialog's room list: its first entry means "no room", and its
// placeholder stands in while nothing is chosen.
std::unique_ptr<Ui::ComboBox> roomList(bool withPlaceholder, int index) {
    auto combo = std::make_unique<Ui::ComboBox>();
    combo->setLayoutDirection(Qt::RightToLeft);
    combo->addItems({QStringLiteral("بدون تحديد غرفة (خدمات عامة)"), QStringLiteral("غرفة 101 (Suite)")});
    if (withPlaceholder)
        combo->setPlaceholderText(QStringLiteral("بدون تحديد غرفة (خدمات عامة / Walk-in)"));
    combo->setCurrentIndex(index);
    combo->resize(340, 36);
    return combo;
}

} // namespace

TEST(Controls, ADropDownPaintsItsPlaceholderOnlyWhileNoEntryIsChosen) {
    Ui::installStyle();
    // With an entry chosen (the first one too) it paints that entry, as it would without a placeholder.
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        const QImage withPlaceholder = roomList(true, index)->grab().toImage();
        const QImage without = roomList(false, index)->grab().toImage();
        EXPECT_EQ(withPlaceholder, without);
    }
    // With none chosen, the placeholder: something where the list without one paints nothing.
    EXPECT_NE(roomList(true, -1)->grab().toImage(), roomList(false, -1)->grab().toImage());
    EXPECT_NE(roomList(true, -1)->grab().toImage(), roomList(true, 0)->grab().toImage());
}
