/*
 * Drives the main dashboard shell through its two ways into conversations, against a fake backend
 * whose replies SetUp registers before the shell is built. SetUp stubs each endpoint that the
 * dashboard, the support centre and the messenger request. It then registers the shell's screens
 * and sets a reception user. Each test starts only after the dashboard's first load has ended. One
 * test opens the support centre from the top bar's chip, and the other enters and leaves the
 * messenger twice to check that it starts over each time.
 */
#include "ConversationFixture.h"

#include "shell/MainDashboardScreen.h"
#include "shell/MessengerChatTab.h"
#include "shell/ShellModule.h"
#include "shell/SupportCenterDialog.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

// The shell's ways in: the top bar's support chip and the "messenger" category.
class ShellEntryTest : public ConversationTest {
protected:
    void SetUp() override {
        ConversationTest::SetUp();
        backend.onJson("GET", "/staff/dashboard", 200, R"({"data":{}})");
        backend.onJson("GET", "/staff/notifications", 200, R"({"unread_count":0,"data":[]})");
        backend.onJson("GET", "/staff/support/tickets", 200, R"({"data":[]})");
        backend.onJson("GET", "/chat/contacts", 200, R"({"data":[{"id":4,"name":"هبة"},{"id":5,"name":"لمى"}]})");
        backend.onJson("GET", "/chat/messages", 200, R"({"data":[]})");
        ShellModule::registerScreens();
        AppState::currentUser = Json{{"role", "reception"}, {"name", "لمى"}};
        (new QVBoxLayout(host.get()))->setContentsMargins(0, 0, 0, 0);
        shell = new MainDashboardScreen([] {}, host.get());
        host->layout()->addWidget(shell);
        shell->show();
        WAIT_TRUE(!shell->isLoading(), 5000);
    }

    MainDashboardScreen* shell = nullptr;
};

TEST_F(ShellEntryTest, TheSupportChipOpensTheSupportCentre) {
    click(shell, QStringLiteral("supportChip"));
    auto* centre = modal<SupportCenterDialog>("supportCenterDialog");
    ASSERT_NE(centre, nullptr);
    // WAIT_EQ waits until the centre's own list request has reached the backend once.
    WAIT_EQ(backend.count("GET", "/staff/support/tickets"), 1);
    EXPECT_FALSE(centre->showsCreateForm());
    EXPECT_EQ(centre->department(), QStringLiteral("technical"));
    EXPECT_EQ(centre->priority(), QStringLiteral("medium"));
    EXPECT_LE(centre->width(), 860);
    EXPECT_LE(centre->height(), 720);
}

TEST_F(ShellEntryTest, EachVisitToTheMessengerStartsAfreshWithTheFirstContact) {
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        // Each pass picks contact 5 and types into the search before it leaves, so the next pass's
        // check for contact 4 proves that none of that state carried over.
        shell->_switchToTarget(QStringLiteral("messenger"));
        auto* tab = qobject_cast<MessengerChatTab*>(shell->currentContent());
        ASSERT_NE(tab, nullptr);
        WAIT_TRUE(!tab->selectedContact().is_null(), 5000);
        EXPECT_EQ(jsonAt(tab->selectedContact(), "id"), Json(4));
        click(tab, QStringLiteral("messengerContact_5"));
        EXPECT_EQ(jsonAt(tab->selectedContact(), "id"), Json(5));
        tab->findChild<QLineEdit*>(QStringLiteral("messengerSearch"))->setText(QStringLiteral("لمى"));
        shell->_switchToTarget(QStringLiteral("dashboard"));
    }
    // Two visits give two contact fetches, because each entry into the messenger loads the
    // contacts again rather than reusing the first list.
    EXPECT_EQ(backend.count("GET", "/chat/contacts"), 2);
}

} // namespace
