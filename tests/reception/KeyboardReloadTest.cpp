#include "KeyboardUse.h"
#include "ReceptionTestSupport.h"

#include "reception/BookingsTab.h"
#include "reception/GuestsTab.h"
#include "reception/RoomRackTab.h"
#include "reception/RoomTypesTab.h"
#include "reception/RoomsTab.h"

#include "core/Api.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>

// A keyboard user's presses on the reception lists that reload after them: the program lives on,
// the screen shows the new data and the keyboard stays where the user had it, never in the side bar.
namespace {

using namespace KeyboardUse;

// Rooms 1..24, all available but for a booked, a cleaning and a maintenance room far down the rack.
QByteArray rackRooms(const char* bookedStatus, const char* cleaningStatus, const char* maintenanceStatus) {
    QByteArray rooms = "{\"data\":[";
    for (int id = 1; id <= 24; ++id) {
        const char* status = id == 18   ? bookedStatus
                             : id == 19 ? cleaningStatus
                             : id == 20 ? maintenanceStatus
                                        : "available";
        if (id > 1)
            rooms += ',';
        rooms += QByteArray("{\"id\":") + QByteArray::number(id) + ",\"room_number\":\"" +
                 QByteArray::number(100 + id) + "\",\"status\":\"" + status + "\"";
        if (QByteArray(status) == "booked" || QByteArray(status) == "occupied")
            rooms += ",\"active_booking\":{\"id\":77,\"guest_name\":\"Rana\",\"total_price\":90,\"currency\":\"USD\"}";
        rooms += '}';
    }
    return rooms + "]}";
}

QByteArray bookingsPage(const char* first, const char* second) {
    return QByteArray(R"({"data":{"current_page":1,"data":[{"id":1,"status":")") + first +
           R"(","guest":{"name":"Omar"}},{"id":2,"status":")" + second +
           R"(","guest":{"name":"Lina"}},{"id":3,"status":"cancelled"}]}})";
}

class KeyboardReload : public ReceptionTest {
protected:
    void SetUp() override {
        ReceptionTest::SetUp();
        host->resize(1150, 760); // the rack scrolls: its cards far down are bound as Tab gets there
        sidebar = addSidebar(host.get());
    }

    // Presses key where the keyboard is and waits until the screen has loaded again.
    template <class Screen, class Signal> void pressAndWaitForReload(Screen* screen, Signal loaded, Qt::Key key) {
        QSignalSpy reloaded(screen, loaded);
        press(key);
        ASSERT_TRUE(reloaded.wait(5000)) << "the press reloads the screen";
        QCoreApplication::processEvents();
    }

    // The delete question the press opened, answered yes; the keyboard goes back beneath.
    static void answerYes(const char* dialog, const char* yes) {
        QWidget* question = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (question = modal<QWidget>(dialog)) != nullptr; }));
        click(question, QString::fromLatin1(yes));
    }

    QPushButton* sidebar = nullptr;
};

TEST_F(KeyboardReload, SpaceOnARackCardsButtonSendsItsActionAndTheRackShowsTheReloadWithTheKeyboardOnTheCard) {
    struct Case {
        const char* name;
        int roomId;
        QByteArray method;
        QByteArray path;
        const char* stateAfter;
        const char* buttonAfter;
    };
    const Case cases[] = {
        {"check-in", 18, "POST", "/staff/bookings/77/check-in", "occupied", "تسجيل مغادرة وسداد"},
        {"cleaning done", 19, "POST", "/staff/cleaning/19/complete", "available", "حجز وتسجيل دخول (+)"},
        {"end of maintenance", 20, "PUT", "/staff/rooms/20", "available", "حجز وتسجيل دخول (+)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.onJson("GET", "/staff/rooms", 200, rackRooms("booked", "cleaning", "maintenance"));
        auto* rack = openBelowSidebar<RoomRackTab>(host.get(), &RoomRackTab::roomsLoaded);
        backend.once(c.method, c.path, HttpResponse::json(200, "{}"));
        backend.onJson("GET", "/staff/rooms", 200, rackRooms("occupied", "available", "available"));
        // Down the rack by Tab from the search field, card by card, as a person gets there.
        focusAsByTab(rack->findChild<QWidget*>(QStringLiteral("roomRackSearch")));
        const QString name = QStringLiteral("roomCardAction_%1").arg(c.roomId);
        tabTo(name);

        pressAndWaitForReload(rack, &RoomRackTab::roomsLoaded, Qt::Key_Space);
        EXPECT_EQ(backend.count(c.method, c.path), 1);
        EXPECT_EQ(rack->cardStateOf(c.roomId), QString::fromUtf8(c.stateAfter));
        EXPECT_EQ(rack->shownRoomIds().size(), 24u);
        auto* button = rack->findChild<QPushButton*>(name);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        EXPECT_EQ(Ui::plain(button->text()), QString::fromUtf8(c.buttonAfter));
        EXPECT_EQ(focusName(), name) << "the keyboard stays on the card";
        delete rack;
        MessageBar::resetForTests();
        drainRequests();
    }
}

TEST_F(KeyboardReload, TheBookingsListKeepsTheKeyboardOnItsFilterAndOnTheRowThroughEachReload) {
    struct Case {
        const char* name;
        const char* control;
        Qt::Key key;
        QByteArray method;
        QByteArray path;
        const char* statusQuery;   // the filter of the reload
        const char* keyboardAfter; // the control, or the row's suffix that the control keeps
    };
    const Case cases[] = {
        {"filter, Down", "bookingsStatusFilter", Qt::Key_Down, "", "", "confirmed", "bookingsStatusFilter"},
        {"filter, Up back to all", "bookingsStatusFilter", Qt::Key_Up, "", "", "all", "bookingsStatusFilter"},
        {"confirm", "bookingConfirm_1", Qt::Key_Space, "PUT", "/staff/bookings/1/status", "all", "_1"},
        {"check-in", "bookingCheckIn_2", Qt::Key_Space, "POST", "/staff/bookings/2/check-in", "all", "_2"},
        {"refresh", "bookingsRefresh", Qt::Key_Space, "", "", "all", "bookingsRefresh"},
    };
    backend.onJson("GET", "/staff/bookings", 200, bookingsPage("pending", "confirmed"));
    auto* tab = openBelowSidebar<BookingsTab>(host.get(), &BookingsTab::bookingsLoaded);
    auto* filter = tab->findChild<QComboBox*>(QStringLiteral("bookingsStatusFilter"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the first list; a write's reload brings the booking's next status.
        backend.onJson("GET", "/staff/bookings", 200, bookingsPage("pending", "confirmed"));
        QSignalSpy reset(tab, &BookingsTab::bookingsLoaded);
        click(tab, "bookingsRefresh");
        ASSERT_TRUE(reset.wait(5000));
        if (!c.method.isEmpty()) {
            backend.once(c.method, c.path, HttpResponse::json(200, "{}"));
            backend.onJson("GET", "/staff/bookings", 200, bookingsPage("confirmed", "checked_in"));
        }
        focusAsByTab(tab->findChild<QWidget*>(QString::fromLatin1(c.control)));
        backend.clearRequests();
        pressAndWaitForReload(tab, &BookingsTab::bookingsLoaded, c.key);
        EXPECT_EQ(backend.last().target, "/api/staff/bookings?status=" + QByteArray(c.statusQuery));
        EXPECT_EQ(filter->currentData().toString(), QString::fromLatin1(c.statusQuery));
        const QString after = QString::fromLatin1(c.keyboardAfter);
        if (after.startsWith('_'))
            EXPECT_TRUE(focusName().endsWith(after) && focusInside(tab)) << "on " << focusName().toStdString();
        else
            EXPECT_EQ(focusName(), after);
        EXPECT_NE(QApplication::focusWidget(), sidebar);
    }
    // The keyboard user goes on from the filter: the next key works the filter, not the side bar.
    focusAsByTab(filter);
    pressAndWaitForReload(tab, &BookingsTab::bookingsLoaded, Qt::Key_Down);
    pressAndWaitForReload(tab, &BookingsTab::bookingsLoaded, Qt::Key_Down);
    EXPECT_EQ(filter->currentData().toString(), QStringLiteral("checked_in"));
    EXPECT_EQ(focusName(), QStringLiteral("bookingsStatusFilter"));
}

TEST_F(KeyboardReload, ACardOrRowButtonThatReloadsLeavesTheKeyboardInItsList) {
    // Rooms: the delete icon deletes at once. Guests and room types: after the question's yes.
    backend.onJson("GET", "/staff/rooms", 200,
                   R"({"data":[{"id":1,"room_number":"101","status":"available"},{"id":2,"room_number":"102"},
                       {"id":3,"room_number":"103"}]})");
    backend.onJson("GET", "/staff/guests", 200, R"({"data":[{"id":7,"name":"Sami"},{"id":8,"name":"Lina"}]})");
    backend.onJson("GET", "/staff/room-types", 200, R"({"data":[{"id":3,"name":"Suite"},{"id":4,"name":"Double"}]})");
    struct Case {
        const char* name;
        std::function<QWidget*(QWidget* window)> open;
        const char* control;
        QByteArray method;
        QByteArray path;
        QByteArray reply;
        const char* question; // the delete question and its yes, or nullptr
        const char* yes;
        const char* list; // where the keyboard is after the reload
    };
    const Case cases[] = {
        {"rooms, delete icon",
         [](QWidget* w) -> QWidget* { return openBelowSidebar<RoomsTab>(w, &RoomsTab::roomsLoaded); }, "roomsDelete_2",
         "DELETE", "/staff/rooms/2", "{}", nullptr, nullptr, "roomsGrid"},
        {"rooms, refresh", [](QWidget* w) -> QWidget* { return openBelowSidebar<RoomsTab>(w, &RoomsTab::roomsLoaded); },
         "roomsRefresh", "", "", "", nullptr, nullptr, "roomsRefresh"},
        {"guests, delete icon",
         [](QWidget* w) -> QWidget* { return openBelowSidebar<GuestsTab>(w, &GuestsTab::guestsLoaded); },
         "guestDelete_8", "DELETE", "/staff/guests/8", "{}", "guestDeleteConfirm", "guestDeleteYes", "guestsGrid"},
        {"guests, refresh",
         [](QWidget* w) -> QWidget* { return openBelowSidebar<GuestsTab>(w, &GuestsTab::guestsLoaded); },
         "guestsRefresh", "", "", "", nullptr, nullptr, "guestsRefresh"},
        {"room types, delete icon",
         [](QWidget* w) -> QWidget* { return openBelowSidebar<RoomTypesTab>(w, &RoomTypesTab::roomTypesLoaded); },
         "roomTypeDelete_4", "DELETE", "/staff/room-types/4", R"({"status":"success"})", "roomTypeDeleteConfirm",
         "roomTypeDeleteYes", "roomTypesTable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* screen = c.open(host.get());
        if (!c.method.isEmpty())
            backend.once(c.method, c.path, HttpResponse::json(200, c.reply));
        const int loadsBefore = int(backend.requests().size());
        focusAsByTab(screen->findChild<QWidget*>(QString::fromLatin1(c.control)));
        press(Qt::Key_Space);
        if (c.question)
            answerYes(c.question, c.yes);
        // The write (if any), then the reload, have come back and the list is shown again.
        ASSERT_TRUE(
            waitUntil([&] { return int(backend.requests().size()) >= loadsBefore + (c.method.isEmpty() ? 1 : 2); }));
        drainRequests();
        ASSERT_TRUE(waitUntil([&] { return screen->findChild<QWidget*>(QString::fromLatin1(c.list))->isVisible(); }));
        QCoreApplication::processEvents();
        expectKeyboardOn(screen, QString::fromLatin1(c.list));
        EXPECT_NE(QApplication::focusWidget(), sidebar);
        delete screen;
        MessageBar::resetForTests();
    }
}

} // namespace
