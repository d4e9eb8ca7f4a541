/*
 * Tests that Ui::fitToContent makes a scrolling Ui::Dialog as high as its content but never higher
 * than its cap, which is the given maximum or the window beneath it less 40 pixels. dialogOf
 * builds a dialog body of fixed 50-pixel blocks, then a wrapping paragraph and a stretch. The
 * first test compares the fitted height and scroll range with the cap. The second grows an already
 * shown dialog and checks whether it stays in place or moves up to stay inside the window.
 */
#include "ui/DialogFit.h"
#include "ui/Dialog.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A dialog whose scrolling body holds blocks of a known height, the last one named "last".
Ui::Dialog* dialogOf(QWidget* parent, int blocks) {
    auto* dialog = new Ui::Dialog(parent, QStringLiteral("fitted"), 400, Ui::Dialog::BodyKind::Scrolling);
    dialog->setTitle(QStringLiteral("عنوان طويل يلتف على سطرين عندما يضيق الحوار ") + QString(60, QChar(0x0628)));
    for (int i = 0; i < blocks; ++i) {
        auto* block = new QWidget(dialog->bodyWidget());
        // A fixed height keeps content predictable: 3 blocks give 150 pixels, 30 give 1500.
        block->setFixedHeight(50);
        if (i == blocks - 1)
            block->setObjectName(QStringLiteral("last"));
        dialog->body()->addWidget(block);
    }
    // A paragraph that wraps: its height depends on the width.
    QLabel* end = Ui::paragraph(QString(40, QChar(0x0633)) + QStringLiteral(" ") + QString(40, QChar(0x0634)),
                                dialog->bodyWidget());
    end->setObjectName(QStringLiteral("end"));
    dialog->body()->addWidget(end);
    // The stretch could leave empty space under the paragraph, which the band check below would
    // catch.
    dialog->body()->addStretch();
    dialog->addCancel(QStringLiteral("fittedCancel"));
    return dialog;
}

} // namespace

TEST(DialogFit, AsHighAsItsContentWithinTheWindowBeneath) {
    QWidget window;
    window.resize(1280, 720);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    struct Case {
        int blocks;
        int maxHeight;
        bool scrolls;
    };
    // The window caps a dialog at 720 - 40 = 680: 3 blocks fit, 30 blocks overflow it, and 8
    // blocks (400 pixels) overflow the explicit 300.
    for (const Case c : {Case{3, QWIDGETSIZE_MAX, false}, Case{30, QWIDGETSIZE_MAX, true}, Case{8, 300, true}}) {
        Ui::Dialog* dialog = dialogOf(&window, c.blocks);
        Ui::fitToContent(dialog, c.maxHeight);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        // Lets the layout settle so the scroll bar's range reflects the fitted size.
        QApplication::processEvents();
        QScrollArea* scroll = dialog->scrollArea();
        const QWidget* last = dialog->findChild<QWidget*>(QStringLiteral("last"));
        EXPECT_LE(dialog->height(), qMin(c.maxHeight, 720 - 40)) << c.blocks;
        EXPECT_EQ(scroll->verticalScrollBar()->maximum() > 0, c.scrolls) << c.blocks;
        if (!c.scrolls) {
            // Whole, and no higher than that: the body's last line ends at the viewport's end.
            const QWidget* end = dialog->findChild<QWidget*>(QStringLiteral("end"));
            // The paragraph's bottom edge, in viewport coordinates, to compare with the viewport's
            // height.
            const int bottom = end->mapTo(scroll->viewport(), QPoint(0, end->height())).y();
            EXPECT_LE(bottom, scroll->viewport()->height()) << c.blocks;
            // Up to 4 pixels of slack are allowed before the gap counts as an empty band.
            EXPECT_GE(bottom, scroll->viewport()->height() - 4) << c.blocks << ": an empty band";
            EXPECT_LT(last->mapTo(scroll->viewport(), QPoint(0, last->height())).y(), bottom);
        } else {
            EXPECT_EQ(dialog->height(), qMin(c.maxHeight, 720 - 40)) << c.blocks << ": as high as it may be";
        }
        // Each case deletes its dialog, so the window holds only the dialog being checked.
        delete dialog;
    }
}

// A shown dialog that grows after a load keeps its place while it still ends inside the window;
// one that would end below it moves up, never above the window's top.
TEST(DialogFit, AShownDialogThatGrowsStaysWithinTheWindowBeneath) {
    QWidget window;
    // Here the cap is 600 - 40 = 560.
    window.setGeometry(100, 60, 1000, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto grow = [](Ui::Dialog* dialog, int blocks) {
        for (int i = 0; i < blocks; ++i) {
            auto* block = new QWidget(dialog->bodyWidget());
            block->setFixedHeight(50);
            // Index 0 puts new blocks above the existing ones, keeping the last and end widgets at
            // the bottom.
            dialog->body()->insertWidget(0, block);
        }
        QApplication::processEvents(); // the layout shows what was added to it
        Ui::fitToContent(dialog);
        QApplication::processEvents();
    };
    std::unique_ptr<Ui::Dialog> dialog(dialogOf(&window, 1));
    Ui::fitToContent(dialog.get());
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // Placing it 100 pixels below the window's top leaves room for the next 100 pixels of growth.
    dialog->move(dialog->x(), window.geometry().top() + 100);
    QApplication::processEvents();
    const QPoint before = dialog->frameGeometry().topLeft();
    grow(dialog.get(), 2);
    EXPECT_EQ(dialog->frameGeometry().topLeft(), before) << "it still fits where it stands";

    // 30 more blocks (1500 pixels) exceed 560, so the height is capped and the dialog must move up
    // to stay inside.
    grow(dialog.get(), 30);
    EXPECT_EQ(dialog->height(), 600 - 40);
    EXPECT_TRUE(window.geometry().contains(dialog->frameGeometry()))
        << "window " << window.geometry().y() << "+" << window.height() << ", dialog " << dialog->frameGeometry().y()
        << "+" << dialog->frameGeometry().height();
    EXPECT_EQ(dialog->frameGeometry().x(), before.x()) << "only upwards";
}
