// The operations screens against the running stand-in: a cleaner completes a room, maintenance
// opens and closes a ticket, reception records and answers a complaint, and an admin reads the
// deletion log and its snapshots.
#include "StandinProcess.h"
#include "StandinScreenFixture.h"
#include "ui/ModalLayer.h"

#include "core/Api.h"
#include "core/AppState.h"
#include "ui/MessageBar.h"
#include "operations/CleaningTab.h"
#include "operations/ComplaintsTab.h"
#include "operations/DeletionLogsTab.h"
#include "operations/MaintenanceTab.h"
#include "operations/SnapshotPreviewDialog.h"
#include "ui/Bidi.h"
#include "ui/RowTable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class OperationsStandin : public StandinScreenTest {
protected:
    // The same helper as OperationsTest::openTab, on StandinScreenTest's m_host. The spy is set
    // before show() so a load that ends during showing is caught.
    template <class Tab, class Signal> Tab* open(Signal loaded) {
        auto* tab = new Tab(m_host.get());
        tab->resize(1280, 860);
        QSignalSpy spy(tab, loaded);
        tab->show();
        EXPECT_TRUE(spy.wait(5000));
        return tab;
    }

    template <class Tab, class Signal> bool pressAndWait(Tab* tab, Signal loaded, const QString& button) {
        // Tab is a dependent type, so the member template call needs the template keyword. The
        // helper returns false without clicking when the button is missing or hidden. Otherwise it
        // is true only if the loaded signal fires within 5 s of the click.
        auto* b = tab->template findChild<QAbstractButton*>(button);
        if (!b || !b->isVisible())
            return false;
        QSignalSpy spy(tab, loaded);
        b->click();
        return spy.wait(5000);
    }

    static QString lastBar() { return lastMessageBar(); }
};

TEST_F(OperationsStandin, ACleanerCompletesARoomAndItLeavesTheQueue) {
    // ASSERT_NO_FATAL_FAILURE stops this test if an assertion inside logIn failed.
    ASSERT_NO_FATAL_FAILURE(logIn("cleaner@yasmin-hotel.test"));
    auto* tab = open<CleaningTab>(&CleaningTab::queueLoaded);
    QList<QAbstractButton*> buttons;
    // Complete buttons are found by their name prefix, which is followed by a per-room suffix.
    for (auto* b : tab->findChildren<QAbstractButton*>())
        if (b->objectName().startsWith("cleaningComplete_"))
            buttons << b;
    ASSERT_FALSE(buttons.isEmpty()) << "the sample hotel has rooms to clean";
    // The name is kept as text, not as the pointer, because the reload may delete the button.
    const QString name = buttons.first()->objectName();
    const int before = int(buttons.size());
    ASSERT_TRUE(pressAndWait(tab, &CleaningTab::queueLoaded, name));
    EXPECT_FALSE(lastBar().isEmpty());
    EXPECT_EQ(lastShownBar().tone, Ui::Tone::Success) << "a green bar";
    // The pressed room's button must be gone and exactly one fewer must remain. For example, 5
    // before gives 4 after.
    EXPECT_EQ(tab->findChild<QAbstractButton*>(name), nullptr);
    int after = 0;
    for (auto* b : tab->findChildren<QAbstractButton*>())
        after += b->objectName().startsWith("cleaningComplete_") ? 1 : 0;
    EXPECT_EQ(after, before - 1);
}

TEST_F(OperationsStandin, MaintenanceOpensATicketAndClosesIt) {
    ASSERT_NO_FATAL_FAILURE(logIn("maintenance@yasmin-hotel.test"));
    auto* tab = open<MaintenanceTab>(&MaintenanceTab::ticketsLoaded);
    auto* table = tab->findChild<Ui::RowTable*>("maintenanceTable");
    const int before = table->rowCount();
    ASSERT_GT(before, 0);

    tab->findChild<QAbstractButton*>("maintenanceCreate")->click();
    // Polls ModalLayer for up to 5 s until the topmost dialog is the ticket form.
    ASSERT_TRUE(StandinProcess::waitFor(
        [] {
            QWidget* m = ModalLayer::activeDialog();
            return m && m->objectName() == QLatin1String("maintenanceTicketDialog");
        },
        5000));
    QWidget* dialog = ModalLayer::activeDialog();
    // Index 2 of the priority box is the choice the table later shows as urgent. The spaces around
    // the notes are expected to be gone in the table.
    dialog->findChild<QComboBox*>("ticketPriority")->setCurrentIndex(2);
    dialog->findChild<QPlainTextEdit*>("ticketNotes")->setPlainText(" صوت في المكيف ");
    // The spy is set before submitting so the reload that follows is caught.
    QSignalSpy loaded(tab, &MaintenanceTab::ticketsLoaded);
    dialog->findChild<QAbstractButton*>("ticketSubmit")->click();
    ASSERT_TRUE(loaded.wait(5000));
    ASSERT_EQ(table->rowCount(), before + 1);
    // The newest ticket comes first, open and urgent.
    EXPECT_EQ(table->cellText(0, 3), "🔴 عاجل");
    EXPECT_EQ(table->cellText(0, 4), "قيد المتابعة");
    EXPECT_EQ(table->cellText(0, 5), "صوت في المكيف");
    // mid(1) drops the first character of the id cell. The rest is the suffix of that row's repair
    // button and done label.
    const QString id = table->cellText(0, 0).mid(1);

    ASSERT_TRUE(pressAndWait(tab, &MaintenanceTab::ticketsLoaded, "maintenanceRepair_" + id));
    EXPECT_EQ(table->cellText(0, 4), "تم الإصلاح ✓");
    EXPECT_NE(tab->findChild<QLabel*>("maintenanceDone_" + id), nullptr);
    // A successful repair shows no message bar at all.
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
}

TEST_F(OperationsStandin, ReceptionRecordsAComplaintAndAnswersIt) {
    ASSERT_NO_FATAL_FAILURE(logIn("reception@yasmin-hotel.test"));
    auto* tab = open<ComplaintsTab>(&ComplaintsTab::complaintsLoaded);
    auto* table = tab->findChild<Ui::RowTable*>("complaintsTable");
    const int before = table->rowCount();

    tab->findChild<QAbstractButton*>("complaintsCreate")->click();
    // The dialog is read right after the click with no wait, so it must already be the active
    // ModalLayer dialog.
    QWidget* dialog = ModalLayer::activeDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>("complaintTitle")->setText("ماء ساخن");
    dialog->findChild<QPlainTextEdit*>("complaintDetails")->setPlainText("لا يوجد ماء ساخن في الصباح");
    QSignalSpy loaded(tab, &ComplaintsTab::complaintsLoaded);
    dialog->findChild<QAbstractButton*>("complaintCreateSubmit")->click();
    ASSERT_TRUE(loaded.wait(5000));
    EXPECT_EQ(lastShownBar(), (ShownBar{"تم تسجيل الشكوى بنجاح.", Ui::Tone::Neutral}));
    MessageBar::dismissVisible(); // the next bar would wait behind it
    ASSERT_EQ(table->rowCount(), before + 1);
    // The title and details share cell 1, joined by a newline.
    EXPECT_EQ(table->cellText(0, 1), "ماء ساخن\nلا يوجد ماء ساخن في الصباح");
    EXPECT_EQ(table->cellText(0, 3), "جديدة");
    const QString id = table->cellText(0, 0).mid(1);

    tab->findChild<QAbstractButton*>("complaintReply_" + id)->click();
    dialog = ModalLayer::activeDialog();
    ASSERT_NE(dialog, nullptr);
    // Index 2 of the status box is the choice that column 3 shows as closed and resolved.
    dialog->findChild<QComboBox*>("complaintReplyStatus")->setCurrentIndex(2);
    dialog->findChild<QPlainTextEdit*>("complaintReplyResponse")->setPlainText("تم إصلاح السخان");
    // Clearing the spy makes the wait below need a new reload, not the one already recorded.
    loaded.clear();
    dialog->findChild<QAbstractButton*>("complaintReplySave")->click();
    ASSERT_TRUE(loaded.wait(5000));
    EXPECT_EQ(lastShownBar(), (ShownBar{"تم تحديث الشكوى وحفظ الرد بنجاح.", Ui::Tone::Neutral}));
    EXPECT_EQ(table->cellText(0, 3), "مغلقة ومحلولة");
    EXPECT_EQ(table->cellText(0, 4), "تم إصلاح السخان");
}

TEST_F(OperationsStandin, AnAdminReadsTheDeletionLogAndASnapshot) {
    ASSERT_NO_FATAL_FAILURE(logIn("admin@yasmin-hotel.test"));
    auto* tab = open<DeletionLogsTab>(&DeletionLogsTab::logsLoaded);
    auto* table = tab->findChild<Ui::RowTable*>("deletionLogsTable");
    // The sample data is expected to hold three deletion entries, two of them invoices.
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(Ui::plain(tab->findChild<QLabel*>("deletionLogsCount")->text()), "3 حركة");

    auto* combo = tab->findChild<QComboBox*>("deletionLogsType");
    QSignalSpy loaded(tab, &DeletionLogsTab::logsLoaded);
    combo->setCurrentIndex(1);
    // Qt emits activated only on user interaction, not on setCurrentIndex, so it is emitted by
    // hand as a user's choice would.
    emit combo->activated(1);
    ASSERT_TRUE(loaded.wait(5000));
    ASSERT_EQ(table->rowCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(table->cellText(i, 0), "فاتورة");

    // An Arabic search travels encoded and finds the guest.
    tab->findChild<QLineEdit*>("deletionLogsSearch")->setText(" رهف ");
    // The search text keeps its outer spaces, and the apply button must still narrow the rows to
    // the one entry.
    ASSERT_TRUE(pressAndWait(tab, &DeletionLogsTab::logsLoaded, "deletionLogsApply"));
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->cellText(0, 1), "INV-2026-0901");

    tab->findChild<QAbstractButton*>("deletionLogPreview_1")->click();
    // The viewer is reached as ModalLayer's active dialog right after the preview button is
    // clicked.
    auto* viewer = qobject_cast<SnapshotPreviewDialog*>(ModalLayer::activeDialog());
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(Ui::plain(viewer->titleLabel()->text()), "نسخة البيانات المحذوفة (INV-2026-0901)");
    const QString snapshot = viewer->findChild<QPlainTextEdit*>("snapshotText")->toPlainText();
    // The snapshot keeps the received key order, so id comes before invoice_number.
    EXPECT_TRUE(snapshot.startsWith("{\n  \"id\": 901,\n  \"invoice_number\": \"INV-2026-0901\","))
        << snapshot.toStdString();
    EXPECT_TRUE(Ui::plain(viewer->findChild<QLabel*>("snapshotUser")->text()).startsWith("المسؤول: "));
    // The user line must carry the label prefix and must not be the one fixed name compared
    // against here.
    EXPECT_NE(Ui::plain(viewer->findChild<QLabel*>("snapshotUser")->text()), "المسؤول: مدير الفندق");
}

} // namespace
