#include "ReceptionTestSupport.h"

#include "reception/BookingsTab.h"
#include "reception/RoomRackTab.h"

#include "core/Api.h"
#include "ui/CardGrid.h"
#include <QScrollBar>

#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QVBoxLayout>

// A keyboard user's presses on list screens that reload after them: the program lives on, the screen
// shows the new data and the keyboard stays where the user had it.
namespace {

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

// A main window with a side bar before the screen, as in the workstation: a keyboard thrown out of
// the screen lands there.
class KeyboardReload : public ReceptionTest {
protected:
    void SetUp() override {
        ReceptionTest::SetUp();
        auto* col = new QVBoxLayout(host.get());
        sidebar = new QPushButton(QStringLiteral("لوحة المؤشرات"), host.get());
        sidebar->setObjectName(QStringLiteral("sidebarOverview"));
        col->addWidget(sidebar);
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }

    template <class Screen, class Signal> Screen* open(Signal loaded, QSize size = QSize(1150, 640)) {
        auto* screen = new Screen(host.get());
        static_cast<QVBoxLayout*>(host->layout())->addWidget(screen, 1);
        host->resize(size.width(), size.height() + 60);
        QSignalSpy spy(screen, loaded);
        screen->show();
        EXPECT_TRUE(spy.wait(5000));
        QCoreApplication::processEvents();
        return screen;
    }

    // The keyboard on w, as Tab would put it there (its scroll area brings it into view).
    void focusAsByTab(QWidget* w) {
        ASSERT_NE(w, nullptr);
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(p)) {
                area->ensureWidgetVisible(w);
                break;
            }
        w->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == w; }));
    }

    // Tab from where the keyboard is until it reaches the control named name.
    void tabTo(const QString& name) {
        for (int i = 0; i < 100 && focusName() != name; ++i) {
            press(Qt::Key_Tab);
        }
        ASSERT_EQ(focusName(), name);
    }

    static void press(Qt::Key key) {
        ASSERT_NE(QApplication::focusWidget(), nullptr) << "the keyboard reaches nothing";
        QTest::keyClick(QApplication::focusWidget(), key);
        // What the key has posted (layouts, scrolling) runs before the next key, as between a person's keys.
        QCoreApplication::processEvents();
    }

    static QString focusName() {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("(none)");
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
        auto* rack = open<RoomRackTab>(&RoomRackTab::roomsLoaded);
        backend.once(c.method, c.path, HttpResponse::json(200, "{}"));
        backend.onJson("GET", "/staff/rooms", 200, rackRooms("occupied", "available", "available"));
        const QString name = QStringLiteral("roomCardAction_%1").arg(c.roomId);
        focusAsByTab(rack->findChild<QWidget*>(QStringLiteral("roomRackSearch")));
        tabTo(name);

        QSignalSpy reloaded(rack, &RoomRackTab::roomsLoaded);
        press(Qt::Key_Space);
        ASSERT_TRUE(reloaded.wait(5000)) << "the action reloads the rack";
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

} // namespace
