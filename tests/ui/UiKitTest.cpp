/*
 * Unit tests for the UI kit's helpers: bidirectional text marks, fields and notes, dialogs and
 * confirmations, busy buttons, choice groups, scroll pages, style sheets and tones, the
 * virtualised RowTable and CardGrid, painted cards and emoji drawing. Many tests build a small
 * widget tree, show it, let events run with processEvents, and then read geometry, palettes,
 * accessible names or grabbed pixels. Right-to-left layout is the usual setting, and many checks
 * compare x positions to show that text and widgets mirror. One test narrows the application's
 * style sheet and restores the whole sheet before it ends.
 */
#include "ui/ModalLayer.h"
#include "ui/Badges.h"
#include "ui/Bidi.h"
#include "ui/CardGrid.h"
#include "ui/Chips.h"
#include "ui/Confirm.h"
#include "ui/Dialog.h"
#include "ui/EmojiText.h"
#include "ui/PaintedCard.h"
#include "ui/ProgressRing.h"
#include "ui/RowTable.h"
#include "ui/ScrollPage.h"
#include "ui/Widgets.h"

#include "TextPlaces.h"
#include "Wait.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Finds a named child of type T, records a non-fatal failure naming it when it is absent, and
// returns the pointer, null included.
template <class T> T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

TEST(Bidi, LeftToRightValuesAreIsolatedOnlyWhereTheyWouldMove) {
    // lri and pdi hold the Unicode left-to-right isolate and pop directional isolate marks that
    // cellText wraps around values.
    const QString lri = QString(QChar(0x2066));
    const QString pdi = QString(QChar(0x2069));
    struct Case {
        QString in;
        QString shown;
    } cases[] = {
        {"+963954256684", lri + "+963954256684" + pdi},
        {"2026-12-16", lri + "2026-12-16" + pdi},
        {"$40.00", lri + "$40.00" + pdi},
        {"#58", lri + "#58" + pdi},
        {"INV-2024-77", lri + "INV-2024-77" + pdi},
        {"Suite", "Suite"},       // Latin letters alone already read right
        {"غرفة 101", "غرفة 101"}, // Arabic text keeps its own order
        {"", ""},
    };
    // Each value is checked both ways: its shown form, and plain() stripping the marks back to the
    // input.
    for (const Case& c : cases) {
        EXPECT_EQ(Ui::cellText(c.in), c.shown) << c.in.toStdString();
        EXPECT_EQ(Ui::plain(Ui::cellText(c.in)), c.in);
    }
    // Empty input stays empty rather than becoming a pair of bare marks.
    EXPECT_EQ(Ui::ltr(""), "");
    EXPECT_EQ(Ui::htmlLtr("/a/b"), "<bdi dir=\"ltr\">/a/b</bdi>");
}

TEST(Bidi, AnIsolatedPhoneNumberReadsPlusFirstInARightToLeftCell) {
    const QString bare = "+963954";
    // Without isolation the "+" takes the right-to-left direction and lands after the digits.
    EXPECT_GT(xOf(bare, 0, Qt::RightToLeft), xOf(bare, 1, Qt::RightToLeft));
    const QString shown = Ui::cellText(bare); // LRI + ... + PDI: "+" is index 1
    EXPECT_LT(xOf(shown, 1, Qt::RightToLeft), xOf(shown, 2, Qt::RightToLeft));
    // A date after Arabic text keeps year-month-day from left to right.
    const QString date = "الوصول: " + Ui::ltr("2026-12-16");
    const int year = date.indexOf("2026");
    // The search for the day starts past the year, so it finds the day's 16.
    const int day = date.indexOf("16", year + 4);
    EXPECT_LT(xOf(date, year, Qt::RightToLeft), xOf(date, day, Qt::RightToLeft));
    // Without ltr, the same date comes out with the year to the right of the day.
    const QString bareDate = "الوصول: 2026-12-16";
    EXPECT_GT(xOf(bareDate, bareDate.indexOf("2026"), Qt::RightToLeft),
              xOf(bareDate, bareDate.lastIndexOf("16"), Qt::RightToLeft));
}

TEST(Bidi, AButtonLabelReadsRightToLeftInALeftToRightLine) {
    // Push buttons lay their text out left to right: the Latin words of a mixed label would stand
    // at the right, read first, and a leading icon at the left.
    const QString label = "◉ حراري 80 ملم (Thermal POS)";
    // In a left-to-right line the icon stands left of the Arabic word and Thermal to its right;
    // wrapped by rtlLine, the order reverses.
    EXPECT_LT(xOf(label, 0, Qt::LeftToRight), xOf(label, label.indexOf("حراري"), Qt::LeftToRight));
    EXPECT_GT(xOf(label, label.indexOf("Thermal"), Qt::LeftToRight),
              xOf(label, label.indexOf("حراري"), Qt::LeftToRight));
    const QString line = Ui::rtlLine(label); // RLI + label + PDI: the icon is index 1
    EXPECT_GT(xOf(line, 1, Qt::LeftToRight), xOf(line, line.indexOf("حراري"), Qt::LeftToRight));
    EXPECT_LT(xOf(line, line.indexOf("Thermal"), Qt::LeftToRight), xOf(line, line.indexOf("حراري"), Qt::LeftToRight));
    EXPECT_EQ(Ui::plain(line), label);
    EXPECT_EQ(Ui::rtlLine(QString()), QString());
}

TEST(Widgets, NotesReadRightToLeftWhateverTheirFirstCharacter) {
    QWidget host;
    host.setLayoutDirection(Qt::RightToLeft);
    QLabel* note = Ui::note("ℹ️ سيتم إصدار الفاتورة", Ui::Tone::Warning, &host);
    // The note's text reads right to left even though it starts with an emoji, while plain() and
    // the accessible name keep the original text.
    EXPECT_TRUE(note->text().isRightToLeft());
    EXPECT_EQ(Ui::plain(note->text()), "ℹ️ سيتم إصدار الفاتورة");
    EXPECT_EQ(note->accessibleName(), "ℹ️ سيتم إصدار الفاتورة");
    // withoutIcons drops a leading or trailing icon and the space beside it.
    EXPECT_EQ(Ui::withoutIcons("🔄 تحديث القائمة"), "تحديث القائمة");
    EXPECT_EQ(Ui::withoutIcons("تأكيد وتسكين فوري 🔴"), "تأكيد وتسكين فوري");
    EXPECT_EQ(Ui::withoutIcons("✓ تأكيد"), "تأكيد");
}

TEST(Widgets, ADisabledFieldLooksDisabled) {
    QWidget host;
    auto* col = new QVBoxLayout(&host);
    QLineEdit* on = Ui::field("on", "on", &host);
    QLineEdit* off = Ui::field("off", "off", &host);
    off->setEnabled(false);
    col->addWidget(on);
    col->addWidget(off);
    host.resize(300, 120);
    host.show();
    QApplication::processEvents();
    const QPoint inside(on->width() / 2, on->height() / 2);
    // The centre pixels of an enabled field and a disabled field must differ.
    EXPECT_NE(on->grab().toImage().pixelColor(inside), off->grab().toImage().pixelColor(inside));
}

TEST(Widgets, AScrollPageScrollsDownOnlyWithItsBarAlwaysThere) {
    QWidget tab;
    const Ui::ScrollPage p = Ui::scrollPage(&tab, "pageScroll");
    EXPECT_EQ(p.area->objectName(), "pageScroll");
    EXPECT_EQ(p.area->widget(), p.page);
    EXPECT_EQ(p.page->layout(), p.column);
    EXPECT_TRUE(p.area->widgetResizable());
    EXPECT_EQ(p.area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(p.area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // With the defaults, the column's left margin is Ui::Space::Page.
    EXPECT_EQ(p.column->contentsMargins().left(), Ui::Space::Page);
}

TEST(Dialog, EnterInAFieldPressesNoButtonUnlessOneIsMarked) {
    // Runs once without and once with a marked Enter button.
    for (bool marked : {false, true}) {
        Ui::Dialog dialog(nullptr, "testDialog", 400);
        dialog.setTitle("🧾 عنوان");
        auto* chip = new Ui::Chip("💵 نقداً", "chip", dialog.bodyWidget());
        dialog.body()->addWidget(chip);
        QLineEdit* field = Ui::field("amount", "المبلغ", dialog.bodyWidget());
        dialog.body()->addWidget(field);
        int chipPresses = 0;
        int sends = 0;
        QObject::connect(chip, &QPushButton::clicked, [&] { ++chipPresses; });
        QPushButton* send = dialog.addAction("إرسال", "send", Ui::Button::Filled);
        QObject::connect(send, &QPushButton::clicked, [&] { ++sends; });
        if (marked)
            Ui::setEnterButton(send);
        dialog.show();
        field->setFocus();
        // Return in the field presses the send button only when it is marked, and never presses
        // the chip.
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(chipPresses, 0);
        EXPECT_EQ(sends, marked ? 1 : 0);
        EXPECT_FALSE(chip->autoDefault());
        // The window title drops the title's icon, and the dialog lays out right to left.
        EXPECT_EQ(dialog.windowTitle(), "عنوان");
        EXPECT_EQ(dialog.layoutDirection(), Qt::RightToLeft);
    }
}

TEST(Dialog, EscapeAndTheCloseButtonReject) {
    Ui::Dialog dialog(nullptr, "testDialog");
    QToolButton* close = dialog.addCloseButton("testClose");
    EXPECT_EQ(close->accessibleName(), "إغلاق");
    dialog.show();
    // The close button rejects. The same dialog is then shown again to check that Escape hides it
    // too.
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    dialog.show();
    pressKeyIn(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(Confirm, AnswersYesOnlyOnTheConfirmButtonAndReturnsAtOnce) {
    Ui::ConfirmOptions o;
    o.title = "⚠️ حذف";
    o.text = "هل أنت متأكد؟";
    o.confirmText = "نعم، حذف";
    // Four ways to end the question; only the yes button answers true.
    const std::pair<const char*, std::function<void(QWidget*)>> ways[] = {
        {"yes", [](QWidget* d) { QTest::mouseClick(d->findChild<QPushButton*>("confirmYes"), Qt::LeftButton); }},
        {"cancel", [](QWidget* d) { QTest::mouseClick(d->findChild<QPushButton*>("confirmCancel"), Qt::LeftButton); }},
        {"escape", [](QWidget* d) { pressKeyIn(d, Qt::Key_Escape); }},
        {"closed", [](QWidget* d) { d->close(); }},
    };
    for (const auto& [way, answerIt] : ways) {
        SCOPED_TRACE(way);
        std::optional<bool> answer;
        QPointer<Ui::Dialog> d = Ui::confirm(nullptr, o, [&](bool yes) { answer = yes; });
        ASSERT_TRUE(d);
        EXPECT_FALSE(answer.has_value()); // no loop of its own: the caller goes on at once
        EXPECT_EQ(ModalLayer::activeDialog(), d.data());
        // Enter on the question presses nothing.
        QTest::keyClick(d, Qt::Key_Return);
        EXPECT_TRUE(d->isVisible());
        answerIt(d);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, QByteArray(way) == "yes");
        WAIT_TRUE(d.isNull(), 2000); // deleted once answered
    }
}

TEST(Confirm, AParentThatClosesMeanwhileGetsNoAnswer) {
    auto* parent = new QWidget;
    parent->show();
    Ui::ConfirmOptions o;
    o.confirmText = "نعم";
    bool answered = false;
    QPointer<Ui::Dialog> d = Ui::confirm(parent, o, [&](bool) { answered = true; });
    // Deleting the parent deletes the dialog with it. After events have run, the callback has not
    // been called and no dialog is active.
    delete parent;
    EXPECT_TRUE(d.isNull());
    QApplication::processEvents();
    EXPECT_FALSE(answered);
    EXPECT_EQ(ModalLayer::activeDialog(), nullptr);
}

TEST(Confirm, TheReasonIsRequiredAndTrimmed) {
    Ui::ReasonOptions o;
    o.title = "🗑️ حذف الفاتورة";
    o.fieldLabel = "سبب الحذف الموثق (إلزامي للرقابة) *";
    // A prefill of only spaces and a newline counts as blank.
    o.prefill = "  \n ";
    QStringList reasons;
    QPointer<Ui::Dialog> d = Ui::askReason(nullptr, o, [&](const QString& reason) { reasons << reason; });
    QTest::mouseClick(d->findChild<QPushButton*>("reasonConfirm"), Qt::LeftButton);
    EXPECT_TRUE(d->isVisible()); // a blank reason keeps it open
    EXPECT_TRUE(reasons.isEmpty());
    // The reason is trimmed of its surrounding spaces and newline before it reaches the callback.
    d->findChild<QPlainTextEdit*>("reasonField")->setPlainText("  خطأ في الإدخال \n");
    QTest::mouseClick(d->findChild<QPushButton*>("reasonConfirm"), Qt::LeftButton);
    EXPECT_EQ(reasons, QStringList{"خطأ في الإدخال"});
    EXPECT_FALSE(d->isVisible());

    o.prefill = "إلغاء الفاتورة بالاتفاق مع الإدارة";
    // The QPointer is reused for a second question with a real prefill, which shows in the field;
    // the field is named after fieldLabel.
    d = Ui::askReason(nullptr, o, [&](const QString& reason) { reasons << reason; });
    EXPECT_EQ(d->findChild<QPlainTextEdit*>("reasonField")->toPlainText(), "إلغاء الفاتورة بالاتفاق مع الإدارة");
    EXPECT_EQ(d->findChild<QPlainTextEdit*>("reasonField")->accessibleName(), "سبب الحذف الموثق (إلزامي للرقابة) *");
    QTest::mouseClick(d->findChild<QPushButton*>("reasonCancel"), Qt::LeftButton);
    // Cancel adds nothing, so only the first reason is in the list.
    EXPECT_EQ(reasons.size(), 1); // cancelled: no reason
}

TEST(BusyButton, TheRingTakesThePlaceOfTheIcon) {
    Ui::BusyButton b("✓", "تأكيد تسجيل المغادرة", "confirm", nullptr);
    // While idle, the icon text and the label share one text. When busy, the text loses the icon
    // text, a ring icon appears and the button is disabled.
    EXPECT_EQ(b.text(), "✓ تأكيد تسجيل المغادرة");
    EXPECT_TRUE(b.icon().isNull());
    b.setBusy(true);
    EXPECT_FALSE(b.isEnabled());
    EXPECT_EQ(b.text(), "تأكيد تسجيل المغادرة");
    EXPECT_FALSE(b.icon().isNull());
    b.setBusy(false);
    EXPECT_TRUE(b.isEnabled());
    EXPECT_TRUE(b.icon().isNull());
    // ReplaceLabel mode empties the whole text while busy, so only the accessible name keeps the
    // label.
    Ui::BusyButton whole("", "حفظ التعديلات", "save", nullptr, Ui::BusyButton::Mode::ReplaceLabel);
    whole.setBusy(true);
    EXPECT_EQ(whole.text(), "");
    EXPECT_EQ(whole.accessibleName(), "حفظ التعديلات");
}

TEST(ChoiceGroup, KeepsOneValueChosen) {
    QWidget host;
    Ui::ChoiceGroup group(&host);
    QStringList chosen;
    group.onChosen = [&](const QString& v) { chosen << v; };
    auto* a = new Ui::Chip("أ", "a", &host);
    auto* b = new Ui::Chip("ب", "b", &host);
    // A SelectionTile joins the group alongside chips and reports its selection through
    // isSelectedTile.
    auto* t = new Ui::SelectionTile("ت", "t", &host);
    group.add("a", a);
    group.add("b", b);
    group.add("t", t);
    // setValue checks a chip without calling onChosen.
    group.setValue("a");
    EXPECT_TRUE(a->isChecked());
    EXPECT_TRUE(chosen.isEmpty());
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_FALSE(a->isChecked());
    EXPECT_TRUE(b->isChecked());
    QTest::mouseClick(b, Qt::LeftButton); // a checked chip stays checked
    EXPECT_TRUE(b->isChecked());
    QTest::mouseClick(t, Qt::LeftButton);
    EXPECT_TRUE(t->isSelectedTile());
    EXPECT_FALSE(b->isChecked());
    // Each click calls onChosen, even a click on the chip already chosen, which is why b appears
    // twice.
    EXPECT_EQ(chosen, QStringList({"b", "b", "t"}));
}

TEST(ScrollPage, ScrollsUpAndDownUnderAnAlwaysVisibleBarAndNeverSideways) {
    QWidget tab;
    const Ui::ScrollPage p = Ui::scrollPage(&tab, "pageScroll", Ui::Space::Page, 9);
    EXPECT_EQ(p.area->objectName(), "pageScroll");
    EXPECT_EQ(p.area->widget(), p.page);
    EXPECT_TRUE(p.area->widgetResizable());
    EXPECT_EQ(p.area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(p.area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(p.page->layout(), p.column);
    EXPECT_EQ(p.column->spacing(), 9);
    EXPECT_EQ(p.column->contentsMargins(),
              QMargins(Ui::Space::Page, Ui::Space::Page, Ui::Space::Page, Ui::Space::Page));
    // Without a spacing the layout keeps its own; a margin of 0 fills the parent.
    const Ui::ScrollPage bare = Ui::scrollPage(&tab, "bareScroll", 0);
    EXPECT_EQ(bare.column->contentsMargins(), QMargins());
    QWidget probe;
    EXPECT_EQ(bare.column->spacing(), (new QVBoxLayout(&probe))->spacing());
}

TEST(Dialog, ANarrowDialogWrapsItsActionsInsteadOfCuttingTheirLabels) {
    Ui::Dialog dialog(nullptr, "narrow", 500);
    dialog.setTitle("🖨️ إعدادات وخيارات الطباعة");
    auto* chip = new Ui::Chip("📄 A4", "titleChip", &dialog);
    dialog.addTitleWidget(chip);
    QToolButton* close = dialog.addCloseButton("narrowClose");
    auto* late = new Ui::Chip("🧾 " + Ui::ltr("80mm"), "lateChip", &dialog);
    dialog.addTitleWidget(late); // still before the close button
    QPushButton* cancel = dialog.addCancel("narrowCancel");
    // addActionRow starts a second action row, so print sits below save.
    dialog.addActionStretch();
    Ui::BusyButton* save = dialog.addBusyAction("💾", "اختيار مكان الحفظ وحفظ PDF", "narrowSave", Ui::Button::Outline);
    dialog.addActionRow();
    QPushButton* print = dialog.addAction("🖨️ طباعة الآن (نافذة الطابعات)", "narrowPrint",
                                          Ui::Button::Filled);
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.width(), 500);
    for (QPushButton* b : {cancel, static_cast<QPushButton*>(save), print})
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->objectName().toStdString();
    EXPECT_GT(print->y(), save->y());
    // On a white outline button the ring is drawn in the tone's colour, not in white.
    save->setBusy(true);
    const QImage ring = save->icon().pixmap(save->iconSize()).toImage();
    int coloured = 0;
    // Counts nearly opaque pixels whose blue exceeds red by more than 60; any such pixel shows
    // that the ring is not drawn in white.
    for (int y = 0; y < ring.height(); ++y)
        for (int x = 0; x < ring.width(); ++x)
            if (const QColor px = ring.pixelColor(x, y); px.alpha() > 200 && px.blue() > px.red() + 60)
                ++coloured;
    EXPECT_GT(coloured, 0);
    // Right to left: the title chips follow the title, the close button ends the row.
    EXPECT_LT(chip->x(), dialog.titleLabel()->x());
    EXPECT_LT(late->x(), chip->x());
    EXPECT_LT(close->x(), late->x());
    EXPECT_EQ(late->accessibleName(), "80mm");
}

TEST(Widgets, AccessibleNamesCarryNoReadingOrderMarks) {
    // withoutIcons also removes the isolate marks that ltr and rtl add.
    EXPECT_EQ(Ui::withoutIcons("🧾 إيصال حراري " + Ui::ltr("80mm")), "إيصال حراري 80mm");
    EXPECT_EQ(Ui::withoutIcons(Ui::rtl("⚠️ " + Ui::ltr("#58"))), "#58");
    QWidget host;
    EXPECT_EQ(Ui::button("💾 حفظ " + Ui::ltr("PDF"), "b", &host)->accessibleName(), "حفظ PDF");
}

// A sheet that starts with some tones' rules: a widget of another tone, new or re-toned, looks as it
// would under the whole sheet, which it brings in before it is polished; the others keep their look.
TEST(Style, AToneTheSheetLacksBringsInTheWholeSheet) {
    // fill gives a tone's strong colour, which a filled button's palette should carry.
    const auto fill = [](Ui::Tone tone) { return QColor(Ui::toneColours(tone).strong); };
    // Runs once for a new danger button and once for the accent button re-toned to danger.
    for (const bool retone : {false, true}) {
        SCOPED_TRACE(retone ? "re-toned" : "new");
        Ui::resetStyleForTests();
        // Starts from a sheet holding only the accent tone's rules, which the next line checks
        // lacks danger.
        Ui::installStyle({Ui::Tone::Accent});
        EXPECT_FALSE(qApp->styleSheet().contains(QStringLiteral("[tone=\"danger\"]")));
        QWidget host;
        auto* row = new QHBoxLayout(&host);
        QPushButton* accent = Ui::button("a", "accent", &host, Ui::Button::Filled, Ui::Tone::Accent);
        row->addWidget(accent);
        host.show();
        QApplication::processEvents();
        ASSERT_EQ(accent->palette().color(QPalette::Button), fill(Ui::Tone::Accent));

        QPushButton* danger = accent;
        if (retone) {
            Ui::setTone(accent, Ui::Tone::Danger);
        } else {
            danger = Ui::button("d", "danger", &host, Ui::Button::Filled, Ui::Tone::Danger);
            row->addWidget(danger);
        }
        QApplication::processEvents();
        // After a widget of the missing tone appears, the application's sheet has become the whole
        // sheet and the danger button has its colour. In the new-button round, the accent button
        // keeps its own colour.
        EXPECT_EQ(qApp->styleSheet(), Ui::applicationStyleSheet());
        EXPECT_EQ(danger->palette().color(QPalette::Button), fill(Ui::Tone::Danger));
        if (!retone) {
            EXPECT_EQ(accent->palette().color(QPalette::Button), fill(Ui::Tone::Accent));
        }
    }
    // The later tests start from the whole sheet.
    Ui::resetStyleForTests();
    Ui::installStyle();
    EXPECT_EQ(qApp->styleSheet(), Ui::applicationStyleSheet());
}

// The look of a selected item reaches its own labels and follows a later change.
TEST(Style, SelectionRestylesAnItemAndItsLabels) {
    Ui::installStyle();
    QWidget sidebar;
    // The item is a Nav button inside a Sidebar box, holding its own title and count labels, plus
    // a tile; selection must reach the labels.
    Ui::setBox(&sidebar, Ui::Box::Sidebar);
    auto* item = new QPushButton(&sidebar);
    Ui::setButton(item, Ui::Button::Nav);
    auto* row = new QHBoxLayout(item);
    QLabel* title = Ui::label("لوحة المؤشرات", item);
    QLabel* count = Ui::label("5", item, Ui::Text::Count);
    row->addWidget(title);
    row->addWidget(count);
    auto* tile = new QRadioButton("📄 ورقة A4 قياسية", &sidebar);
    Ui::setTile(tile);
    sidebar.show();
    QApplication::processEvents();
    EXPECT_FALSE(title->font().bold());
    EXPECT_FALSE(tile->font().bold());
    // The text colour while not selected, to check that deselecting brings it back.
    const QColor itemText = title->palette().color(QPalette::WindowText);
    Ui::setSelected(item, true);
    Ui::setSelected(tile, true);
    EXPECT_TRUE(title->font().bold());
    // The count label stays regular while the title turns bold.
    EXPECT_FALSE(count->font().bold());
    EXPECT_TRUE(tile->font().bold());
    EXPECT_NE(title->palette().color(QPalette::WindowText), itemText);
    EXPECT_EQ(title->palette().color(QPalette::WindowText), Ui::colour(Ui::Colour::SidebarText));
    Ui::setSelected(item, false);
    EXPECT_FALSE(title->font().bold());
    EXPECT_EQ(title->palette().color(QPalette::WindowText), itemText);
}

// A checked chip draws its label bold: its width leaves room for that from the start.
TEST(ChoiceGroup, ACheckedChipKeepsItsWholeLabel) {
    Ui::installStyle();
    QWidget host;
    auto* row = new QHBoxLayout(&host);
    auto* chip = new Ui::Chip("🧾 إيصال حراري " + Ui::ltr("80mm"), "thermal", &host, Ui::ChipLook::Soft);
    auto* dot = new Ui::Chip(".", "dot", &host, Ui::ChipLook::Soft); // its frame and padding alone
    row->addWidget(chip);
    row->addWidget(dot);
    row->addStretch();
    host.show();
    QApplication::processEvents();
    // The dot chip's width minus the width of its one character gives the frame and padding a chip
    // adds.
    const int frame = dot->width() - dot->fontMetrics().horizontalAdvance(".");
    QFont bold = chip->font();
    bold.setBold(true);
    chip->setChecked(true);
    QApplication::processEvents();
    // Once checked, the chip must fit that frame plus the width of its text in bold.
    EXPECT_GE(chip->width(), frame + QFontMetrics(bold).horizontalAdvance(chip->text()));
}

// A page that scrolls as a whole, as the screens do.
struct Page {
    // Members are built in declaration order, so content exists before col is created on it.
    // setWidget hands content to area, which deletes it when the Page goes.
    QScrollArea area;
    QWidget* content = new QWidget;
    QVBoxLayout* col = new QVBoxLayout(content);
    Page() {
        area.setWidgetResizable(true);
        area.setWidget(content);
        area.resize(900, 600);
        area.setLayoutDirection(Qt::RightToLeft);
    }
};

TEST(RowTable, KeepsWidgetsOnlyForTheRowsInViewAndRecyclesTheirNames) {
    Page page;
    auto* table = new Ui::RowTable(page.content, {{"رقم"}, {"الهاتف"}, {"الحالة"}, {"الإجراءات"}});
    page.col->addWidget(table);
    page.col->addStretch();
    table->setPageViewport(page.area.viewport());
    int binds = 0;
    table->bindRow = [&](Ui::TableRow& row, int i) {
        ++binds;
        row.setText(0, "#" + QString::number(i), true);
        row.setText(1, "+9639" + QString::number(i));
        row.badge(2)->set(i % 2 ? "ملغى" : "مؤكد", i % 2 ? Ui::Tone::Danger : Ui::Tone::Primary);
        Ui::RowActions* a = row.actions(3);
        // Only even rows get a confirm button, while every row gets a cancel icon, so the object
        // names show which rows have widgets.
        if (i % 2 == 0)
            a->button("confirm", "تأكيد الحجز", QString("confirm_%1").arg(i), [] {});
        a->icon(
            "cancel", "✖", "إلغاء الحجز", QString("cancel_%1").arg(i), [] {}, Ui::Tone::Danger);
    };
    // 5000 rows; only those near the view get row widgets.
    table->setRowCount(5000, true, true);
    page.area.show();
    QApplication::processEvents();

    const int rows = int(table->findChildren<Ui::TableRow*>().size());
    EXPECT_LT(rows, 40) << "rows are kept only for the view";
    EXPECT_NE(table->findChild<QPushButton*>("confirm_0"), nullptr);
    EXPECT_EQ(table->findChild<QPushButton*>("confirm_1"), nullptr) << "odd rows have no confirm button";
    // Row 4000 has no widget, yet cellText reads its phone text. Row 4001 is odd, so its badge
    // reads the status text set for odd rows.
    EXPECT_EQ(table->findChild<QToolButton*>("cancel_4000"), nullptr);
    EXPECT_EQ(table->cellText(4000, 1), "+96394000") << "cells out of view still read";
    EXPECT_EQ(table->cellText(4001, 2), "ملغى");

    // Binds counted before scrolling, so the second count covers only the rows brought into view.
    const int bindsBefore = binds;
    // Scroll to the end: the same few widgets now show the last rows, under their names only.
    page.area.verticalScrollBar()->setValue(page.area.verticalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_LE(int(table->findChildren<Ui::TableRow*>().size()), rows + 1);
    EXPECT_EQ(table->findChild<QToolButton*>("cancel_0"), nullptr);
    auto* last = table->findChild<QToolButton*>("cancel_4999");
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->isVisible());
    EXPECT_EQ(last->accessibleName(), "إلغاء الحجز");
    EXPECT_EQ(table->findChild<QPushButton*>("confirm_4999"), nullptr);
    ASSERT_NE(table->findChild<QPushButton*>("confirm_4998"), nullptr);
    EXPECT_TRUE(table->findChild<QPushButton*>("confirm_4998")->isVisible());
    EXPECT_TRUE(table->rowAt(4999)->accessibleName().contains("#4999"));
    EXPECT_LT(binds - bindsBefore, 60) << "only the rows that came into view bound again";
}

// Texts are measured once per font: the same text fits its column in bold as well as in regular
// type, whichever the table met first.
TEST(RowTable, TheSameTextFitsInBoldAndInRegularType) {
    // 150 W's make the text long enough for bold and regular widths to differ by more than 40
    // pixels, as the assertion below demands.
    const QString text = QStringLiteral("إجمالي الفاتورة المستحقة ") + QString(150, 'W');
    for (bool boldFirst : {false, true}) {
        Page page;
        auto* table = new Ui::RowTable(page.content, {{"أ"}});
        page.col->addWidget(table);
        // Row 0 is bold when boldFirst is true and regular otherwise; row 1 takes the other
        // weight.
        table->bindRow = [&](Ui::TableRow& row, int i) { row.setText(0, text, (i == 0) == boldFirst); };
        // The table first meets only one weight; adding the second row brings in the other.
        table->setRowCount(1, true, true); // the first row alone
        page.area.show();
        QApplication::processEvents();
        table->setRowCount(2, true, true);
        QApplication::processEvents();
        QFont bold = table->rowAt(0)->findChild<QLabel*>()->font();
        bold.setBold(true);
        QFont regular = bold;
        regular.setBold(false);
        const int boldWidth = QFontMetrics(bold).horizontalAdvance(Ui::cellText(text));
        ASSERT_GT(boldWidth, QFontMetrics(regular).horizontalAdvance(Ui::cellText(text)) + 40);
        // The column must be wider than the bold measure, whichever weight came first.
        EXPECT_GT(table->columnWidth(0), boldWidth) << boldFirst;
    }
}

TEST(RowTable, ColumnsFitTheirContentAndMirrorInRightToLeft) {
    Page page;
    // The second column is given a fixed 200 pixels, and the first sizes to its content.
    auto* table = new Ui::RowTable(page.content, {{"أ"}, {"ب", 200}});
    page.col->addWidget(table);
    table->bindRow = [](Ui::TableRow& row, int i) {
        // Row 2's sixty W's are the widest content, so the first column must be wider than them.
        row.setText(0, i == 2 ? QString(60, 'W') : "x");
        row.setText(1, "y");
    };
    table->setRowCount(3, true, true);
    page.area.show();
    QApplication::processEvents();
    EXPECT_GT(table->columnWidth(0), QFontMetrics(table->font()).horizontalAdvance(QString(60, 'W')));
    EXPECT_EQ(table->columnWidth(1), 200);
    // The first column stands at the right edge of a right-to-left table.
    Ui::TableRow* row = table->rowAt(0);
    ASSERT_NE(row, nullptr);
    const QList<QLabel*> cells = row->findChildren<QLabel*>();
    ASSERT_EQ(cells.size(), 2);
    // The order of labels in findChildren is not relied on: the label reading x is the first
    // column.
    QLabel* first = cells[0]->text() == "x" ? cells[0] : cells[1];
    QLabel* second = first == cells[0] ? cells[1] : cells[0];
    // Mirrored, so the first column's label stands to the right of the second's.
    EXPECT_GT(first->geometry().left(), second->geometry().left());
}

TEST(RowTable, TallerRowsMoveTheRowsAndTheirCells) {
    Page page;
    auto* table = new Ui::RowTable(page.content, {{"أ"}, {"ب"}});
    page.col->addWidget(table);
    page.col->addStretch();
    table->setPageViewport(page.area.viewport());
    table->bindRow = [](Ui::TableRow& row, int i) {
        row.setText(0, QString::number(i));
        row.badge(1)->set("x", Ui::Tone::Neutral);
    };
    table->setRowCount(4, true, true);
    page.area.show();
    QApplication::processEvents();
    // The table's height before the change.
    const int frame = table->height();
    table->setRowHeight(90);
    QApplication::processEvents();
    EXPECT_EQ(table->rowHeight(), 90);
    // Four rows each growing from 48 to 90 pixels add 4 × 42 = 168 pixels.
    EXPECT_EQ(table->height(), frame + 4 * (90 - 48)) << "the frame holds every row at the new height";
    ASSERT_NE(table->rowAt(3), nullptr);
    EXPECT_EQ(table->rowAt(3)->height(), 90);
    EXPECT_EQ(table->rowAt(3)->y() - table->rowAt(2)->y(), 90);
    // A widget cell stays centred in the taller row.
    auto* badge = table->rowAt(0)->findChild<Ui::StatusBadge*>();
    ASSERT_NE(badge, nullptr);
    // A badge centred in a 90-pixel row has its centre near y 45, within two pixels.
    EXPECT_NEAR(badge->geometry().center().y(), 45, 2);
}

TEST(CardGrid, FitsColumnsAndBindsOnlyTheCardsInView) {
    Page page;
    page.area.resize(1200, 700);
    auto* grid = new Ui::CardGrid(page.content, {350, 320, 0, 16});
    page.col->addWidget(grid);
    grid->setViewport(page.area.viewport());
    int created = 0;
    // createCard counts how many card widgets are built. bindCard names each card by position and
    // unbindCard clears the name, so names show which positions are bound now.
    grid->createCard = [&](QWidget* parent) {
        ++created;
        return new QLabel(parent);
    };
    grid->bindCard = [](QWidget* card, int position) { card->setObjectName(QString("card_%1").arg(position)); };
    grid->unbindCard = [](QWidget* card) { card->setObjectName(QString()); };
    grid->setCount(2000, true);
    page.area.show();
    QApplication::processEvents();
    const int cols = grid->columns();
    EXPECT_GE(cols, 3);
    EXPECT_LE(grid->cardWidth(), 350);
    // Of 2000 cards, fewer than 40 widgets are built.
    EXPECT_LT(created, 40);
    QWidget* first = page.content->findChild<QWidget*>("card_0");
    QWidget* second = page.content->findChild<QWidget*>("card_1");
    ASSERT_TRUE(first && second);
    // The Page is right to left, so card 0 stands to the right of card 1.
    EXPECT_GT(first->x(), second->x()) << "the first card stands at the right";
    EXPECT_EQ(page.content->findChild<QWidget*>("card_1999"), nullptr);

    Ui::CardGrid ratio(nullptr, {320, 0, 1.45, 16});
    ratio.resize(320, 10);
    // The expected 221 is 320 / 1.45, about 220.7, rounded to the nearest pixel.
    EXPECT_EQ(ratio.cardHeight(), 221);
}

} // namespace

namespace {

TEST(PaintedCard, PaintsItsFrameAndTheTintBehindItsHead) {
    Ui::PaintedCard card(nullptr);
    card.resize(200, 120);
    auto* head = new QWidget(&card);
    head->setGeometry(0, 0, 200, 40);
    card.setFrameColour(Ui::strong(Ui::Tone::Danger), 2);
    card.setHead(head, Ui::tint(Ui::Tone::Danger));
    QImage image(card.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Rendered into a transparent image, so a rounded corner leaves pixel (0, 0) fully
    // transparent.
    card.render(&image, QPoint(), QRegion(), QWidget::DrawChildren); // the card's own painting only
    auto at = [&](int x, int y) { return image.pixelColor(QPoint(x, y)); };
    // Samples a row inside the 2-pixel frame, one inside the 40-pixel head band, and one in the
    // body below it.
    EXPECT_EQ(at(100, 1), Ui::strong(Ui::Tone::Danger)) << "the frame";
    EXPECT_EQ(at(100, 20), Ui::tint(Ui::Tone::Danger)) << "the head's band";
    EXPECT_EQ(at(100, 80), Ui::colour(Ui::Colour::Surface)) << "the body";
    EXPECT_EQ(at(0, 0).alpha(), 0) << "a rounded corner";
}

TEST(Widgets, AFieldColumnPutsItsCaptionAboveAndNamesTheField) {
    QWidget w;
    auto* field = new QLineEdit(&w);
    QVBoxLayout* col = Ui::fieldColumn(QStringLiteral("📞 رقم الهاتف"), field, &w);
    ASSERT_EQ(col->count(), 2);
    auto* caption = qobject_cast<QLabel*>(col->itemAt(0)->widget());
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->buddy(), field);
    EXPECT_EQ(col->itemAt(1)->widget(), field);
    // The field's accessible name is the caption without its icon.
    EXPECT_EQ(field->accessibleName(), QStringLiteral("رقم الهاتف"));
    delete col;
}

TEST(EmojiText, AnEmojiIconTakesTheSizeOfItsText) {
    QPushButton b;
    Ui::setEmojiIcon(&b, QStringLiteral("✏️"));
    EXPECT_FALSE(b.icon().isNull());
    // The icon's height matches the line height of the button's font.
    EXPECT_EQ(b.iconSize().height(), QFontMetrics(b.font()).height());
}

// Symbols with a text form as well ("ℹ️", "⚠️") come out in colour, not as the text font's letter.
TEST(EmojiText, ASymbolWithATextFormIsDrawnInColour) {
    for (const QString& emoji : {QStringLiteral("ℹ️"), QStringLiteral("⚠️")}) {
        // Even drawn with DejaVu Sans at 20, the symbols must come out in colour; one nearly
        // opaque pixel with saturation above 120 is enough.
        const QImage image = Ui::emojiPixmap(emoji, QFont(QStringLiteral("DejaVu Sans"), 20)).toImage();
        bool coloured = false;
        for (int y = 0; y < image.height() && !coloured; ++y)
            for (int x = 0; x < image.width() && !coloured; ++x) {
                const QColor c = image.pixelColor(x, y);
                coloured = c.alpha() > 200 && c.hsvSaturation() > 120;
            }
        EXPECT_TRUE(coloured) << emoji.toStdString();
    }
}

// A note's icon is the colour emoji at the start of its first line, its text beside it.
TEST(EmojiText, ANotesIconIsTheColourEmojiAtTheStartOfItsFirstLine) {
    QWidget host;
    host.setLayoutDirection(Qt::RightToLeft);
    auto* col = new QVBoxLayout(&host);
    // Thirty repeats make the note wrap onto several lines, so the icon's place on the first line
    // can be checked.
    QLabel* note = Ui::note(QStringLiteral("سبب الحذف الموثق: ") + QString(QStringLiteral("نص طويل ")).repeated(30),
                            Ui::Tone::Danger, &host);
    Ui::setNoteIcon(note, QStringLiteral("ℹ️"));
    col->addWidget(note);
    col->addStretch();
    host.resize(360, 300);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    EXPECT_FALSE(note->text().contains(QChar(0x2139))) << "not inside the text";
    auto* icon = note->findChild<QLabel*>("noteIcon");
    ASSERT_NE(icon, nullptr);
    ASSERT_TRUE(icon->isVisible());
    EXPECT_EQ(icon->accessibleName(), "ℹ️");
    // At the right, the start of a right-to-left note, inside its padding, level with the first line.
    const QRect inner = note->contentsRect();
    EXPECT_TRUE(inner.contains(icon->geometry()));
    // The icon hugs the right edge of the contents, the start of a right-to-left line, and ends
    // within the first two text lines.
    EXPECT_GE(icon->geometry().right(), inner.right() - 1);
    EXPECT_GT(note->height(), 3 * note->fontMetrics().height()) << "several lines";
    EXPECT_LT(icon->geometry().bottom(), inner.top() + 2 * note->fontMetrics().height());
    // The text keeps clear of it.
    EXPECT_GE(note->indent(), icon->width());
    // Drawn in the emoji's own colours: the steel blue of "ℹ️" in a red note.
    const QImage image = note->grab().toImage();
    // The grab is in device pixels, so the icon's widget coordinates are scaled by the ratio
    // before scanning.
    const qreal ratio = image.devicePixelRatio();
    bool blue = false;
    for (int y = int(icon->y() * ratio); y < int(icon->geometry().bottom() * ratio) && !blue; ++y)
        for (int x = int(icon->x() * ratio); x < int(icon->geometry().right() * ratio) && !blue; ++x) {
            const QColor c = image.pixelColor(x, y);
            // A saturated, bright pixel with a hue between 180 and 240 counts as blue, a colour
            // the red note itself cannot supply.
            blue = c.hsvSaturation() > 40 && c.hsvHue() > 180 && c.hsvHue() < 240 && c.value() > 120;
        }
    EXPECT_TRUE(blue);
    // Another icon replaces it; none takes it away.
    Ui::setNoteIcon(note, QStringLiteral("✅"));
    // A second icon reuses the same noteIcon label. An empty one hides it and drops the indent
    // below the icon's width.
    EXPECT_EQ(note->findChildren<QLabel*>("noteIcon").size(), 1);
    EXPECT_EQ(icon->accessibleName(), "✅");
    Ui::setNoteIcon(note, QString());
    EXPECT_FALSE(icon->isVisible());
    EXPECT_LT(note->indent(), icon->width());
}

TEST(EmojiText, AnElidedLeftToRightValueStaysAtTheStartOfARightToLeftLine) {
    QWidget w;
    w.setLayoutDirection(Qt::RightToLeft);
    w.resize(300, 30);
    auto* line = new Ui::EmojiLine(&w);
    line->setElide(true);
    line->setGeometry(0, 0, 300, 30);
    // A left-to-right value in an elided right-to-left line.
    line->setText(Ui::ltr(QStringLiteral("N123")));
    w.show();
    QApplication::processEvents();
    auto* part = line->findChild<QLabel*>();
    ASSERT_NE(part, nullptr);
    // The inner label is aligned absolutely right, so the value's own direction does not push it
    // to the left.
    EXPECT_EQ(part->alignment() & (Qt::AlignRight | Qt::AlignAbsolute), Qt::AlignRight | Qt::AlignAbsolute);
    // The drawn text's bounding rectangle starts past the middle, on the right half.
    const QRect drawn = part->fontMetrics().boundingRect(part->contentsRect(), int(part->alignment()), part->text());
    EXPECT_GT(drawn.left(), part->width() / 2) << "hugs the right edge";
}

TEST(Bidi, ARightToLeftRunReadsRightToLeftInALeftToRightLine) {
    const QString run = Ui::rtlLine(QStringLiteral("1 إقامة ▾"));
    // rtlLine wraps the run in the right-to-left isolate mark and the pop mark; empty input stays
    // empty.
    EXPECT_EQ(run.front(), QChar(0x2067));
    EXPECT_EQ(run.back(), QChar(0x2069));
    EXPECT_EQ(Ui::plain(run), QStringLiteral("1 إقامة ▾"));
    EXPECT_EQ(Ui::rtlLine(QString()), QString());
    // Laid out left to right, the run keeps the count at its right end and the arrow at its left.
    QTextLayout layout(run);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine l = layout.createLine();
    l.setLineWidth(1000);
    layout.endLayout();
    // cursorToX gives the x of each character; the count's greater x puts it to the right of the
    // arrow.
    const qreal one = l.cursorToX(run.indexOf(QLatin1Char('1')));
    const qreal arrow = l.cursorToX(run.indexOf(QChar(0x25BE)));
    EXPECT_GT(one, arrow);
}

} // namespace

namespace {

TEST(Widgets, ATextAreaRunsItsTextInItsParentsDirection) {
    QWidget w;
    w.setLayoutDirection(Qt::RightToLeft);
    QPlainTextEdit* area = Ui::textArea(QStringLiteral("notes"), QStringLiteral("ملاحظات"), &w, 3);
    area->resize(400, area->height());
    area->setPlainText(QStringLiteral("نص قصير"));
    EXPECT_EQ(area->accessibleName(), QStringLiteral("ملاحظات"));
    // Tab moves the focus away instead of inserting a tab character.
    EXPECT_TRUE(area->tabChangesFocus());
    w.show();
    QApplication::processEvents();
    // Where the first line's text stands: at the right edge, not the left.
    QTextBlock block = area->document()->firstBlock();
    ASSERT_TRUE(block.layout() && block.layout()->lineCount() > 0);
    const QTextLine line = block.layout()->lineAt(0);
    // The first line's text starts past the middle of the viewport, so it runs from the right
    // edge.
    EXPECT_GT(line.naturalTextRect().left(), area->viewport()->width() / 2.0);
}

} // namespace

// A label keeps its heights for a width only while what they were measured with stays: the same
// answers as a plain QLabel after every change of text, font, box and style.
TEST(MeasuredLabel, AnswersAsAPlainLabelAfterEveryChange) {
    QWidget page;
    QLabel* measured = Ui::paragraph(QStringLiteral("نص قصير"), &page);
    QLabel plain(&page);
    plain.setTextFormat(Qt::PlainText);
    plain.setWordWrap(true);
    // same copies the measured label's text, font, margins, indent and alignment onto the plain
    // label. It then compares heights for several widths and both size hints.
    const auto same = [&](const char* step) {
        plain.setText(measured->text());
        plain.setFont(measured->font());
        plain.setContentsMargins(measured->contentsMargins());
        plain.setMargin(measured->margin());
        plain.setIndent(measured->indent());
        plain.setAlignment(measured->alignment());
        // 120 and 40 come back after wider widths, so a height remembered for another width would
        // show up.
        for (int width : {40, 120, 300, 120, 40})
            EXPECT_EQ(measured->heightForWidth(width), plain.heightForWidth(width)) << step << " at " << width;
        EXPECT_EQ(measured->sizeHint(), plain.sizeHint()) << step;
        EXPECT_EQ(measured->minimumSizeHint(), plain.minimumSizeHint()) << step;
    };
    same("first");
    measured->setText(QStringLiteral("نص أطول بكثير يلتف على عدة أسطر عندما يضيق عرض التسمية التي تحمله"));
    same("new text");
    QFont larger = measured->font();
    larger.setPixelSize(22);
    measured->setFont(larger);
    same("larger font");
    measured->setContentsMargins(10, 4, 10, 4);
    same("margins");
    measured->setMargin(6);
    same("margin");
    measured->setIndent(12);
    same("indent");
    measured->setAlignment(Qt::AlignCenter);
    same("alignment");
    // same does not copy word wrap, so both labels are switched by hand.
    measured->setWordWrap(false);
    plain.setWordWrap(false);
    same("one line");
    measured->setWordWrap(true);
    plain.setWordWrap(true);
    same("wrapping again");
    // A style sheet that changes the font: the kit's own font size for a heading.
    Ui::setText(measured, Ui::Text::Heading);
    measured->ensurePolished();
    // The plain label gets the same heading property and is re-polished, so that the style sheet's
    // font reaches it as well.
    plain.setProperty("kit", QByteArray("heading"));
    plain.style()->unpolish(&plain);
    plain.style()->polish(&plain);
    same("styled");
}

TEST(Field, ItsIconsAreNamedForAssistiveTools) {
    QWidget page;
    QLineEdit* email = Ui::field(QStringLiteral("emailField"), QStringLiteral("ادخل الايميل"), &page);
    // addAction on a line edit places the icon in a tool-button child of the field, which the test
    // finds below.
    email->addAction(QIcon(QPixmap(16, 16)), QLineEdit::LeadingPosition);
    QLineEdit* code = Ui::field(QStringLiteral("codeField"), QStringLiteral("الرمز"), &page);
    QAction* search = code->addAction(QIcon(QPixmap(16, 16)), QLineEdit::TrailingPosition);
    search->setText(QStringLiteral("🔍 بحث"));
    page.show();
    QApplication::processEvents();
    auto* emailIcon = email->findChild<QToolButton*>();
    auto* searchIcon = code->findChild<QToolButton*>();
    ASSERT_TRUE(emailIcon && searchIcon);
    // The icon button is named after its field with Icon added. Without action text it takes the
    // field's label as its accessible name; with text, it takes that text without its icon.
    EXPECT_EQ(emailIcon->objectName(), "emailFieldIcon");
    EXPECT_EQ(emailIcon->accessibleName(), "ادخل الايميل"); // the field it stands for
    EXPECT_EQ(searchIcon->accessibleName(), "بحث");         // its action's own text
}
