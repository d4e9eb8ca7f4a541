/*
 * Tests the viewer for archived snapshots of deleted data: how SnapshotPreviewDialog::snapshotText
 * turns an entry's snapshot into indented JSON text, the labels the dialog builds from the entry's
 * own keys, its colours and layout, how it closes, and how OperationsModule wires it up. The text
 * test runs without a fixture. The dialog tests reuse OperationsTest's host and open the dialog
 * with openFor, keeping a QPointer so closes() is true whether the dialog hides or is deleted. The
 * last two tests call OperationsModule::registerScreens, which sets AppHooks::openSnapshotPreview,
 * and clear that hook afterwards so it does not reach other tests.
 */
#include "OperationsTabsFixture.h"
#include "ui/ModalLayer.h"

#include "operations/CleaningTab.h"
#include "operations/ComplaintsTab.h"
#include "operations/DeletionLogsTab.h"
#include "operations/MaintenanceTab.h"
#include "operations/OperationsModule.h"
#include "operations/SnapshotPreviewDialog.h"

#include "core/AppHooks.h"
#include "core/ScreenFactory.h"
#include "ui/Badges.h"

#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>

namespace {

Json parse(const char* text) {
    return Json::parse(text);
}

TEST(SnapshotText, IsTheSnapshotAsJsonIndentedByTwoSpacesInTheOrderReceived) {
    struct Case {
        const char* entry;
        const char* text;
    };
    const Case cases[] = {
        {R"({"snapshot":{"رقم الفاتورة":"INV-1","total":130.0,"id":901,"tiny":1e-7,"big":1e16,"huge":1.5e21,"rate":2.5,
            "neg":-3,"items":[1,"أ",{"x":null}],"empty":{},"none":[],"paid":false,"note":"a\"b\\c\n\tد"}})",
         "{\n"
         "  \"رقم الفاتورة\": \"INV-1\",\n"
         "  \"total\": 130.0,\n"
         "  \"id\": 901,\n"
         "  \"tiny\": 1e-7,\n"
         "  \"big\": 10000000000000000.0,\n"
         "  \"huge\": 1.5e+21,\n"
         "  \"rate\": 2.5,\n"
         "  \"neg\": -3,\n"
         "  \"items\": [\n"
         "    1,\n"
         "    \"أ\",\n"
         "    {\n"
         "      \"x\": null\n"
         "    }\n"
         "  ],\n"
         "  \"empty\": {},\n"
         "  \"none\": [],\n"
         "  \"paid\": false,\n"
         "  \"note\": \"a\\\"b\\\\c\\n\\tد\"\n"
         "}"},
        // Keys keep the order received, not an alphabetical one.
        {R"({"snapshot":{"z":1,"a":{"y":[],"b":2}}})",
         "{\n  \"z\": 1,\n  \"a\": {\n    \"y\": [],\n    \"b\": 2\n  }\n}"},
        {R"({"snapshot":[1,2.0]})", "[\n  1,\n  2.0\n]"},
        // A snapshot that is itself a text is shown as one JSON string, not parsed.
        {R"({"snapshot":"{\"id\":1}"})", R"("{\"id\":1}")"},
        {R"({"snapshot":0})", "0"},
        {R"({"snapshot":{}})", "{}"},
        {R"({"snapshot":null})", "لا توجد بيانات مؤرشفة"},
        {R"({"id":4})", "لا توجد بيانات مؤرشفة"},
    };
    // The entry text is streamed with any failure, so a broken case names itself.
    for (const Case& c : cases)
        EXPECT_EQ(SnapshotPreviewDialog::snapshotText(parse(c.entry)), QString::fromUtf8(c.text)) << c.entry;
}

class SnapshotPreview : public OperationsTest {
protected:
    SnapshotPreviewDialog* show(const char* entry) {
        // Waiting for the window to be exposed lets the later painting and real mouse clicks see a
        // mapped window.
        dialog = SnapshotPreviewDialog::openFor(host.get(), parse(entry));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        return dialog;
    }
    QString text(const char* name) { return Ui::plain(child<QLabel>(dialog, name)->text()); }
    // True once the QPointer has gone null or the dialog is hidden, so either way of closing
    // counts. It waits up to 3 s.
    bool closes() {
        return QTest::qWaitFor([this] { return dialog.isNull() || !dialog->isVisible(); }, 3000);
    }

    QPointer<SnapshotPreviewDialog> dialog;
};

// The first case shows that reference_number wins over id in the title and user_name over
// user.name. The others have only an id and a text amount, or only a reference and a currency.
TEST_F(SnapshotPreview, ShowsTheEntrysKeysAsReceived) {
    struct Case {
        const char* entry;
        const char* title;
        const char* reason;
        const char* guest;
        const char* amount;
        const char* user;
    };
    const Case cases[] = {
        {R"({"id":9,"reference_number":"BK-0777","reason":"حجز تجريبي","guest_name":"ماهر","amount":5200000.0,
            "currency":"SYP","user_name":"سامر","user":{"name":"غيره"}})",
         "نسخة البيانات المحذوفة (BK-0777)", "سبب الحذف الموثق: حجز تجريبي", "النزيل: ماهر", "القيمة: 5200000.0 SYP",
         "المسؤول: سامر"},
        // The bare id stands in for the reference; missing texts are dashes, a missing amount or
        // currency the word null; a text amount is shown unchanged.
        {R"({"id":7,"amount":"1,250"})", "نسخة البيانات المحذوفة (7)", "سبب الحذف الموثق: —", "النزيل: —",
         "القيمة: 1,250 null", "المسؤول: —"},
        {R"({"reference_number":"INV-5","currency":"USD"})", "نسخة البيانات المحذوفة (INV-5)", "سبب الحذف الموثق: —",
         "النزيل: —", "القيمة: null USD", "المسؤول: —"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Each case opens a fresh dialog and must see it closed by reject() before the next one
        // opens.
        show(c.entry);
        EXPECT_EQ(Ui::plain(dialog->titleLabel()->text()), c.title);
        EXPECT_EQ(text("snapshotReason"), c.reason);
        // The information sign is the colour emoji at the start of the reason, not the letter "i".
        auto* icon = child<QLabel>(dialog, "snapshotReason")->findChild<QLabel*>("noteIcon");
        ASSERT_NE(icon, nullptr);
        EXPECT_TRUE(icon->isVisibleTo(dialog));
        EXPECT_EQ(icon->accessibleName(), "ℹ️");
        EXPECT_FALSE(icon->pixmap().isNull());
        EXPECT_EQ(text("snapshotGuest"), c.guest);
        EXPECT_EQ(text("snapshotAmount"), c.amount);
        EXPECT_EQ(text("snapshotUser"), c.user);
        dialog->reject();
        ASSERT_TRUE(closes());
    }
}

TEST_F(SnapshotPreview, TheSnapshotReadsLeftToRightInASelectableMonospaceArea) {
    show(R"({"id":1,"snapshot":{"اسم":"رهف","id":901}})");
    // The dialog runs right to left, but the code area is forced left to right down to each text
    // block, so a line whose first key is Arabic does not flip.
    EXPECT_EQ(dialog->layoutDirection(), Qt::RightToLeft);
    EXPECT_LE(dialog->width(), 640);
    EXPECT_LE(dialog->height(), 600);
    auto* area = child<QPlainTextEdit>(dialog, "snapshotText");
    EXPECT_EQ(area->toPlainText(), "{\n  \"اسم\": \"رهف\",\n  \"id\": 901\n}");
    EXPECT_EQ(area->layoutDirection(), Qt::LeftToRight);
    // A line that starts with an Arabic key is still laid out left to right.
    EXPECT_EQ(area->document()->findBlockByNumber(1).textDirection(), Qt::LeftToRight);
    EXPECT_TRUE(area->isReadOnly());
    EXPECT_TRUE(area->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(area->font().family(), "Consolas");
    EXPECT_EQ(area->font().pixelSize(), 12);
    // Light blue on a dark navy background: the box's fill, and its brightest ink leaning to blue.
    const QImage painted = area->viewport()->grab().toImage();
    // The lower-left corner of the viewport is taken as empty, so its colour is the fill. OR-ing
    // 0xFF000000u sets the alpha byte to opaque before comparing with the colour constant.
    EXPECT_EQ(painted.pixel(2, painted.height() - 3) | 0xFF000000u, Ui::Colour::CodeBackground);
    QColor brightest = QColor(Ui::Colour::CodeBackground);
    // Scans every pixel for the lightest one. It must have a lightness over 140 and blue at least
    // 50 above red, which rules out white or grey text.
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            if (const QColor c = painted.pixelColor(x, y); c.lightness() > brightest.lightness())
                brightest = c;
    EXPECT_GT(brightest.lightness(), 140) << "light text";
    EXPECT_GT(brightest.blue() - brightest.red(), 50) << "blue, not grey: " << brightest.name().toStdString();
    EXPECT_EQ(text("snapshotTitle"), "نسخة البيانات المحذوفة (1)");
    // The icon stands on a light red tile before the title, at the start of its row.
    auto* icon = child<Ui::StatusBadge>(dialog, "snapshotTitleIcon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->text(), "🗑️");
    EXPECT_EQ(icon->tone(), Ui::Tone::Danger);
    EXPECT_FALSE(icon->isFilled()) << "the tint, not the strong red";
    auto* title = child<QLabel>(dialog, "snapshotTitle");
    // In a right-to-left row the start is the right side, so the icon's left edge must be at or
    // right of the title's right edge.
    EXPECT_GT(icon->mapTo(dialog, QPoint(0, 0)).x(), title->mapTo(dialog, QPoint(title->width(), 0)).x() - 1);
    EXPECT_EQ(dialog->windowTitle(), "نسخة البيانات المحذوفة (1)");
}

TEST_F(SnapshotPreview, ClosesByItsButtonsEscapeAndAClickOutside) {
    // The two buttons, then Escape, then an outside click each close their own fresh dialog.
    for (const char* button : {"snapshotDone", "snapshotClose"}) {
        show(R"({"id":1})");
        click(dialog, button);
        EXPECT_TRUE(closes()) << button;
    }
    show(R"({"id":1})");
    pressKeyIn(dialog, Qt::Key_Escape);
    EXPECT_TRUE(closes());

    show(R"({"id":1})");
    // Clicks go through the window system, as real ones do; a click inside keeps the viewer open.
    auto* area = child<QPlainTextEdit>(dialog, "snapshotText");
    // The click goes to the dialog's window handle at the text area's centre, given in dialog
    // coordinates.
    QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, {}, area->mapTo(dialog, area->rect().center()));
    EXPECT_TRUE(dialog && dialog->isVisible());
    // A click outside closes it and does nothing else: the button beneath is not pressed.
    auto* beneath = new QPushButton(QStringLiteral("x"), host.get());
    beneath->setGeometry(0, 0, 120, 40);
    beneath->show();
    int pressed = 0;
    QObject::connect(beneath, &QPushButton::clicked, [&] { ++pressed; });
    QTest::mouseClick(host->windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(closes());
    EXPECT_EQ(ModalLayer::activeDialog(), nullptr);
    EXPECT_EQ(pressed, 0);
    QTest::mouseClick(host->windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(pressed, 1);
}

TEST_F(SnapshotPreview, TheOverviewOpensItThroughTheHookWithItsEntryUnchanged) {
    // Clearing the hook first shows that registerScreens is what sets it.
    AppHooks::openSnapshotPreview = nullptr;
    OperationsModule::registerScreens();
    ASSERT_TRUE(AppHooks::openSnapshotPreview);
    // The entry has both user_name and user.name, and only user_name shows, the same rule as when
    // the dialog is opened directly.
    AppHooks::openSnapshotPreview(host.get(), parse(R"({"id":3,"user_name":"ليلى","user":{"name":"غيرها"}})"));
    dialog = qobject_cast<SnapshotPreviewDialog*>(ModalLayer::activeDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(text("snapshotUser"), "المسؤول: ليلى");
    AppHooks::openSnapshotPreview = nullptr;
}

TEST(OperationsModuleScreens, TheFourSubTabsAreRegistered) {
    OperationsModule::registerScreens();
    QWidget parent;
    const std::pair<const char*, const char*> screens[] = {{"cleaning", "cleaningTab"},
                                                           {"maintenance", "maintenanceTab"},
                                                           {"complaints", "complaintsTab"},
                                                           {"deletion_logs", "deletionLogsTab"}};
    for (const auto& [key, name] : screens) {
        // Each key must build a widget whose objectName matches its tab. The unique_ptr deletes it
        // within the loop.
        std::unique_ptr<QWidget> screen(ScreenFactory::buildRegistered(key, &parent));
        ASSERT_NE(screen, nullptr) << key;
        EXPECT_EQ(screen->objectName(), name);
    }
    // registerScreens also set the snapshot hook, which is cleared here for later tests.
    AppHooks::openSnapshotPreview = nullptr;
}

} // namespace
