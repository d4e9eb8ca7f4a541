/*
 * Checks where keyboard focus lands after Space is pressed on a list's action or refresh button
 * that reloads the list. Each case opens a tab below a sidebar button in the shared host and
 * scripts the write reply and the reload reply. It then focuses the control as if reached by Tab,
 * presses Space, and answers the dialog when one opens. After waiting for exactly one more list
 * GET, it asserts which named control holds focus and that the sidebar does not.
 */
#include "KeyboardUse.h"
#include "OperationsTabsFixture.h"

#include "operations/CleaningTab.h"
#include "operations/ComplaintsTab.h"
#include "operations/MaintenanceTab.h"

#include <QPushButton>

// The operations lists worked with the keyboard while they reload: the keyboard stays in the list
// (on the control, or near it when its record no longer offers it), never in the side bar.
namespace {

using namespace KeyboardUse;

class KeyboardReload : public OperationsTest {
protected:
    void SetUp() override {
        OperationsTest::SetUp();
        // The sidebar is kept so each case can assert that focus never falls back to it.
        sidebar = addSidebar(host.get());
        // Default lists: three cleaning entries (43 has no room number), two maintenance tickets
        // and two complaints. Cases that change a list script a one-off reply on top of these.
        backend.onJson("GET", "/staff/cleaning", 200,
                       R"({"data":[{"id":41,"room_number":"305"},{"id":42,"room_number":"112"},{"id":43}]})");
        backend.onJson("GET", "/staff/maintenance", 200,
                       R"({"data":{"data":[{"id":7,"status":"pending"},{"id":8,"status":"in_progress"}]}})");
        backend.onJson("GET", "/staff/complaints", 200,
                       R"({"data":{"data":[{"id":1,"title":"ضجيج","status":"new"},{"id":2,"title":"مكيف"}]}})");
    }

    QPushButton* sidebar = nullptr;
};

TEST_F(KeyboardReload, SpaceOnAListsButtonThatReloadsKeepsTheKeyboardInTheScreen) {
    struct Case {
        const char* name;
        std::function<QWidget*(QWidget* window)> open;
        const char* control;
        QByteArray method;
        QByteArray path;
        QByteArray listPath;
        QByteArray listAfter;   // the reload's answer, or empty: the same list
        const char* dialogSave; // the dialog the press opens and its save button, or nullptr
        const char* dialog;
        const char* keyboardAfter; // the control, or the part the keyboard stays in (the control nearest
                                   // its place when its record no longer offers it)
    };
    // In cleaning done, the reload drops entry 42, so focus moves to 43, the nearest remaining
    // button. In maintenance repaired, ticket 7 comes back completed and no longer offers repair,
    // so focus goes to 8. The refresh cases send no write and keep focus on the refresh button.
    // The complaint case goes through its reply dialog and returns to complaintReply_2 in an
    // unchanged list.
    const Case cases[] = {
        {"cleaning done",
         [](QWidget* w) -> QWidget* { return openBelowSidebar<CleaningTab>(w, &CleaningTab::queueLoaded); },
         "cleaningComplete_42", "POST", "/staff/cleaning/42/complete", "/staff/cleaning",
         R"({"data":[{"id":41,"room_number":"305"},{"id":43}]})", nullptr, nullptr, "cleaningComplete_43"},
        {"cleaning refresh",
         [](QWidget* w) -> QWidget* { return openBelowSidebar<CleaningTab>(w, &CleaningTab::queueLoaded); },
         "cleaningRefresh", "", "", "/staff/cleaning", "", nullptr, nullptr, "cleaningRefresh"},
        {"maintenance repaired",
         [](QWidget* w) -> QWidget* { return openBelowSidebar<MaintenanceTab>(w, &MaintenanceTab::ticketsLoaded); },
         "maintenanceRepair_7", "PUT", "/staff/maintenance/7/status", "/staff/maintenance",
         R"({"data":{"data":[{"id":7,"status":"completed"},{"id":8,"status":"in_progress"}]}})", nullptr, nullptr,
         "maintenanceRepair_8"},
        {"maintenance refresh",
         [](QWidget* w) -> QWidget* { return openBelowSidebar<MaintenanceTab>(w, &MaintenanceTab::ticketsLoaded); },
         "maintenanceRefresh", "", "", "/staff/maintenance", "", nullptr, nullptr, "maintenanceRefresh"},
        {"complaint replied",
         [](QWidget* w) -> QWidget* { return openBelowSidebar<ComplaintsTab>(w, &ComplaintsTab::complaintsLoaded); },
         "complaintReply_2", "PUT", "/staff/complaints/2", "/staff/complaints", "", "complaintReplySave",
         "complaintReplyDialog", "complaintReply_2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* tab = c.open(host.get());
        // An empty method means the press only reloads, so no write reply is scripted.
        if (!c.method.isEmpty())
            backend.once(c.method, c.path, HttpResponse::json(200, R"({"status":"success"})"));
        if (!c.listAfter.isEmpty())
            backend.once("GET", c.listPath, HttpResponse::json(200, c.listAfter));
        // Counting GETs before the press makes the wait look for exactly one new reload, however
        // many loads opening the tab made.
        const int loadsBefore = backend.count("GET", c.listPath);
        focusAsByTab(tab->findChild<QWidget*>(QString::fromLatin1(c.control)));
        press(Qt::Key_Space);
        if (c.dialog) {
            QWidget* dialog = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = modal<QWidget>(c.dialog)) != nullptr; }, 2000));
            click(dialog, QString::fromLatin1(c.dialogSave));
        }
        WAIT_TRUE(backend.count("GET", c.listPath) == loadsBefore + 1, 5000);
        // Requests are drained and events processed so the reload's reply reaches the tab before
        // the control is looked up.
        drainRequests();
        QCoreApplication::processEvents();
        // The reload rebuilds the rows, so the control is found by name again and must be visible
        // before focus is checked.
        WAIT_TRUE(tab->findChild<QWidget*>(QString::fromLatin1(c.keyboardAfter))->isVisible(), 5000);
        expectKeyboardOn(tab, QString::fromLatin1(c.keyboardAfter));
        EXPECT_NE(QApplication::focusWidget(), sidebar);
        // All cases share host, so each tab is deleted and the message bars reset before the next
        // case.
        delete tab;
        MessageBar::resetForTests();
    }
}

} // namespace
