/*
 * Tests a miniature form whose state, preBooking and autoPrint, is drawn onto two radios and a
 * check box by refreshView through Ui::showChecked. Ui::onUserToggled handlers log each user
 * change, update the state and redraw. The tests check that a toggle from an assistive tool, a
 * click or a Space key reaches these handlers, and that the form's own drawing does not.
 */
#include "ui/Checkable.h"
#include "ScreenActions.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A screen in miniature: its state, two radios and a check box that show it, and what the user did.
struct CheckableForm {
    QWidget window;
    bool preBooking = false;
    bool autoPrint = false;
    QRadioButton* immediate = nullptr;
    QRadioButton* pre = nullptr;
    QCheckBox* box = nullptr;
    QStringList changes;

    // refreshView runs last, after every handler is connected, so the empty changes list in the
    // first test shows that drawing fires no handler.
    CheckableForm() {
        auto* col = new QVBoxLayout(&window);
        immediate = new QRadioButton(QStringLiteral("فوري"), &window);
        immediate->setObjectName(QStringLiteral("immediate"));
        pre = new QRadioButton(QStringLiteral("مسبق"), &window);
        pre->setObjectName(QStringLiteral("pre"));
        box = new QCheckBox(QStringLiteral("تلقائي"), &window);
        box->setObjectName(QStringLiteral("box"));
        col->addWidget(immediate);
        col->addWidget(pre);
        col->addWidget(box);
        Ui::onUserToggled(immediate, &window, [this](bool on) {
            changes << QStringLiteral("immediate:%1").arg(on);
            // The radio being unchecked also reports, with on false, and it leaves the state
            // alone. Only the radio turned on sets preBooking.
            if (on)
                preBooking = false;
            refreshView();
        });
        Ui::onUserToggled(pre, &window, [this](bool on) {
            changes << QStringLiteral("pre:%1").arg(on);
            if (on)
                preBooking = true;
            refreshView();
        });
        Ui::onUserToggled(box, &window, [this](bool on) {
            changes << QStringLiteral("box:%1").arg(on);
            autoPrint = on;
            refreshView();
        });
        refreshView();
    }

    void refreshView() {
        // Both radios are drawn from one flag, so exactly one of them shows as checked.
        Ui::showChecked(immediate, !preBooking);
        Ui::showChecked(pre, preBooking);
        Ui::showChecked(box, autoPrint);
    }
};

TEST(Checkable, AnAssistiveToggleIsTheUsersChangeAndTheScreensOwnDrawingIsNot) {
    CheckableForm f;
    EXPECT_TRUE(f.changes.isEmpty()) << "drawing the start state is no change";
    EXPECT_TRUE(f.immediate->isChecked());

    // The expected log is "immediate:0" and then "pre:1", with the unchecked radio's handler
    // running first.
    toggleAsAssistiveTool(&f.window, "pre");
    EXPECT_TRUE(f.preBooking);
    EXPECT_TRUE(f.pre->isChecked());
    EXPECT_FALSE(f.immediate->isChecked());
    // The radio it unchecks reports too; both read as the same choice.
    EXPECT_EQ(f.changes, (QStringList{"immediate:0", "pre:1"}));

    f.changes.clear();
    // Toggling a radio that is already chosen leaves it checked, and the log stays empty.
    toggleAsAssistiveTool(&f.window, "pre"); // a chosen radio stays chosen
    EXPECT_TRUE(f.pre->isChecked());
    EXPECT_TRUE(f.preBooking);
    EXPECT_TRUE(f.changes.isEmpty());

    toggleAsAssistiveTool(&f.window, "box");
    EXPECT_TRUE(f.autoPrint);
    toggleAsAssistiveTool(&f.window, "box");
    EXPECT_FALSE(f.autoPrint);
    EXPECT_FALSE(f.box->isChecked());
    EXPECT_EQ(f.changes, (QStringList{"box:1", "box:0"}));

    // The screen's own change of state, drawn, runs no handler, not even the unchecked neighbour's.
    f.changes.clear();
    // The state is changed directly and then drawn, as the screen itself would do.
    f.preBooking = false;
    f.autoPrint = true;
    f.refreshView();
    EXPECT_TRUE(f.immediate->isChecked());
    EXPECT_FALSE(f.pre->isChecked());
    EXPECT_TRUE(f.box->isChecked());
    EXPECT_TRUE(f.changes.isEmpty());
}

TEST(Checkable, AClickAndAKeyReachTheHandlerOnceEach) {
    CheckableForm f;
    f.window.show();
    f.pre->click();
    EXPECT_TRUE(f.preBooking);
    EXPECT_EQ(f.changes.count(QStringLiteral("pre:1")), 1);
    f.box->setFocus();
    // Space on the focused check box toggles it, and the handler is expected to run exactly once.
    QTest::keyClick(f.box, Qt::Key_Space);
    EXPECT_TRUE(f.autoPrint);
    EXPECT_EQ(f.changes.count(QStringLiteral("box:1")), 1);
}

} // namespace
