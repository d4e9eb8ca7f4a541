/*
 * Tests the rooms tab against a fake backend serving /staff/rooms. One reply carries both the
 * rooms (data) and the room types (room_types), and the tab shows the rooms as cards in a grid.
 * They check the static statusLabel mapping, the card contents, how failed loads are handled, the
 * create and edit dialog with its type and status combo boxes and rate parsing, and the message
 * bar after saves and deletes. Unlike the room types tests, settle() here reloads this same tab
 * through its refresh button. save() clears the recorded requests, presses Save and returns the
 * one request it sent.
 */
#include "ReceptionTestSupport.h"
#include "ui/ModalLayer.h"

#include "reception/RoomsTab.h"

#include "core/TextForm.h"
#include "ui/Badges.h"
#include "ui/CardGrid.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// Prices come in several JSON forms: a plain number, a formatted string, a number with a decimal
// part and one written as 950000.0, and absent altogether. Room 2 has no type name, room 4 has no
// type and no prices, and type 3 has no name.
const char* kRooms = R"({"data":[
 {"id":1,"room_number":"101","status":"available","room_type":"جناح","room_type_id":2,"price_usd":1500,"price_syp":"1,500"},
 {"id":2,"room_number":"102","status":"occupied","needs_cleaning":true,"price_usd":40.5,"price_syp":600000},
 {"id":3,"room_number":"204B","status":"booked","room_type_id":1,"price_usd":65,"price_syp":950000.0},
 {"id":4,"room_number":"305","status":"maintenance"}
],"room_types":[{"id":1,"name":"مفردة"},{"id":2,"name":"جناح"},{"id":3}]})";

// A 500 reply whose body is HTML, used as a load or write failure that is not JSON.
const HttpResponse kHtml{500, "text/html", "<html>oops</html>", 0, false};

class Rooms : public ReceptionTest {
protected:
    // The base setup runs first; then the default rooms reply is registered, which every later
    // load gets unless a test registers another.
    void SetUp() override {
        ReceptionTest::SetUp();
        backend.onJson("GET", "/staff/rooms", 200, kRooms);
    }

    // Stores the tab so the helpers below can search it; each test calls it before using them.
    RoomsTab* openTab() { return tab = openScreen<RoomsTab>(&RoomsTab::roomsLoaded); }

    // Whatever a reply handled before could still cause has happened once a later load is back
    // (with no other load running: each load says when it ends, a superseded one too).
    void settle() {
        // The spy is made before the refresh click so the loaded signal cannot be missed. An
        // ASSERT here ends only settle(), not the test.
        QSignalSpy loaded(tab, &RoomsTab::roomsLoaded);
        click(tab, "roomsRefresh");
        ASSERT_TRUE(loaded.wait(5000));
    }

    // Returns the texts currently visible on the card for that room id.
    QStringList card(int id) { return visibleTexts(tab->findChild<QWidget*>(QStringLiteral("roomsCard_%1").arg(id))); }
    int cardCount() { return tab->findChild<Ui::CardGrid*>("roomsGrid")->count(); }
    QWidget* dialog() { return modal<QWidget>("roomDialog"); }
    QLineEdit* field(const char* name) { return dialog()->findChild<QLineEdit*>(name); }

    // Saves the open dialog; the request it sends. With reloads, also waits for the reload a success
    // starts, so that no load is left running.
    HttpRequest save(bool reloads = true) {
        QSignalSpy loaded(tab, &RoomsTab::roomsLoaded);
        // Cleared requests make front() the request this save sent.
        backend.clearRequests();
        click(dialog(), "roomSave");
        EXPECT_EQ(ModalLayer::activeDialog(), nullptr) << "the dialog closes before it sends";
        EXPECT_TRUE(backend.waitForRequests(1));
        // If no request arrived, an empty HttpRequest comes back, so the caller's checks fail
        // instead of reading from an empty list.
        const HttpRequest r = backend.requests().empty() ? HttpRequest{} : backend.requests().front();
        if (reloads) {
            EXPECT_TRUE(waitUntil([&] { return loaded.count() == 1; }));
        }
        return r;
    }

    RoomsTab* tab = nullptr;
};

// occupied wins over needs_cleaning. Next, a "cleaning" status or a needs_cleaning that is the
// boolean true (not the string "true") gives the orange cleaning label. maintenance without
// cleaning is purple. Anything else, including booked, missing, null, an unknown value or a
// different case, reads as available in green.
TEST(RoomsStatusLabel, ReadsStatusThenTheCleaningFlag) {
    struct Case {
        const char* room;
        const char* label;
        Ui::Tone tone;
    };
    const Case cases[] = {
        {R"({"status":"occupied"})", "مشغولة", Ui::Tone::Danger},
        {R"({"status":"occupied","needs_cleaning":true})", "مشغولة", Ui::Tone::Danger},
        {R"({"status":"cleaning"})", "تحتاج تنظيف", Ui::Tone::Orange},
        {R"({"status":"available","needs_cleaning":true})", "تحتاج تنظيف", Ui::Tone::Orange},
        {R"({"status":"booked","needs_cleaning":true})", "تحتاج تنظيف", Ui::Tone::Orange},
        {R"({"status":"maintenance","needs_cleaning":true})", "تحتاج تنظيف", Ui::Tone::Orange},
        {R"({"status":"maintenance","needs_cleaning":false})", "صيانة", Ui::Tone::Purple},
        {R"({"status":"available"})", "متاحة", Ui::Tone::Success},
        {R"({"status":"booked"})", "متاحة", Ui::Tone::Success},
        {R"({})", "متاحة", Ui::Tone::Success},
        {R"({"status":null,"needs_cleaning":null})", "متاحة", Ui::Tone::Success},
        {R"({"status":"renovation"})", "متاحة", Ui::Tone::Success},
        {R"({"status":"available","needs_cleaning":"true"})", "متاحة", Ui::Tone::Success},
        {R"({"status":"OCCUPIED"})", "متاحة", Ui::Tone::Success},
    };
    for (const Case& c : cases) {
        const RoomsTab::StatusLabel l = RoomsTab::statusLabel(Json::parse(c.room));
        EXPECT_EQ(l.text, QString::fromUtf8(c.label)) << c.room;
        EXPECT_EQ(l.tone, c.tone) << c.room;
    }
}

// Each card shows the rates as the JSON wrote them: the string "1,500", 40.5, 950000.0 with its
// decimal part, and "$null" for a missing USD rate. A room with no type name shows a default type
// text.
TEST_F(Rooms, CardsShowNumberLabelTypeAndBothRatesAsReceived) {
    openTab();
    EXPECT_EQ(backend.last().target, "/api/staff/rooms");
    expectHeaders(backend.last(), false);
    EXPECT_EQ(cardCount(), 4);
    auto* grid = tab->findChild<Ui::CardGrid*>("roomsGrid");
    // Cards are at most 320 wide, with a width-to-height ratio of about 1.45.
    EXPECT_LE(grid->cardWidth(), 320);
    EXPECT_NEAR(double(grid->cardWidth()) / grid->cardHeight(), 1.45, 0.01);

    const QStringList first = card(1);
    for (const char* text : {"غرفة 101", "متاحة", "جناح", "$1500", "1,500 ل.س", "تعديل"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(text))) << text << "\n" << first.join('|').toStdString();
    const QStringList occupied = card(2);
    for (const char* text : {"مشغولة", "غرفة فندقية", "$40.5", "600000 ل.س"})
        EXPECT_TRUE(occupied.contains(QString::fromUtf8(text))) << text << "\n" << occupied.join('|').toStdString();
    EXPECT_TRUE(card(3).contains("950000.0 ل.س"));
    EXPECT_TRUE(card(4).contains("$null")); // a missing rate in its text form
    // An occupied room offers no delete; a booked one reads "متاحة" and does.
    EXPECT_FALSE(tab->findChild<QWidget*>("roomsDelete_2")->isVisible());
    EXPECT_TRUE(card(3).contains("متاحة"));
    EXPECT_TRUE(tab->findChild<QWidget*>("roomsDelete_3")->isVisible());
    EXPECT_EQ(tab->findChild<QWidget*>("roomsDelete_3")->accessibleName(), "حذف الغرفة");
    auto* badge = dynamic_cast<Ui::StatusBadge*>(tab->findChild<QWidget*>("roomsStatus_2"));
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->tone(), Ui::Tone::Danger);
}

// Every fault must leave the four cards and the three types in place, end the busy state, show the
// scroll area and put nothing on the message bar. The faults are HTML, an empty 200, data as an
// object, room_types as a string, and a 404 whose data is a valid array.
TEST_F(Rooms, AFailedLoadKeepsBothListsAndEndsTheBusyState) {
    openTab();
    const HttpResponse faults[] = {
        kHtml,
        HttpResponse::json(200, ""),
        HttpResponse::json(200, R"({"data":{"id":1},"room_types":[]})"),
        HttpResponse::json(200, R"({"data":[],"room_types":"x"})"),
        HttpResponse::json(404, R"({"data":[]})"),
    };
    for (const HttpResponse& fault : faults) {
        SCOPED_TRACE(fault.body.toStdString());
        backend.once("GET", "/staff/rooms", fault);
        settle();
        EXPECT_EQ(cardCount(), 4);
        EXPECT_FALSE(tab->findChild<QWidget*>("roomsBusy")->isVisible());
        EXPECT_TRUE(tab->findChild<QWidget*>("roomsScroll")->isVisible());
    }
    // The types kept too: the dialog still offers three.
    click(tab, "roomsCreate");
    EXPECT_EQ(dialog()->findChild<QComboBox*>("roomType")->count(), 3);
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
}

// A new room starts with the first type selected, the first of four statuses and default rates of
// 50 and 500000. A number made only of blanks keeps the dialog open.
TEST_F(Rooms, ANewRoomStartsFromTheDefaultsAndTheFirstType) {
    openTab();
    click(tab, "roomsCreate");
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->findChild<QLabel*>("roomDialogTitle")->text(), "➕ إنشاء غرفة فندقية جديدة");
    EXPECT_EQ(dialog()->findChild<QPushButton*>("roomSave")->text(), "إضافة الغرفة");
    auto* types = dialog()->findChild<QComboBox*>("roomType");
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->itemText(0), "مفردة");
    EXPECT_EQ(types->itemText(2), ""); // a type without a name
    EXPECT_EQ(types->currentIndex(), 0);
    auto* status = dialog()->findChild<QComboBox*>("roomStatus");
    const char* items[] = {"🟢 متاح للاستقبال", "🔴 مشغولة بنزيل", "🟠 تحت التنظيف",
                           "🟣 تحت الصيانة"};
    ASSERT_EQ(status->count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(status->itemText(i), QString::fromUtf8(items[i]));
    EXPECT_EQ(status->currentIndex(), 0);
    EXPECT_EQ(field("roomPriceUsd")->text(), "50");
    EXPECT_EQ(field("roomPriceSyp")->text(), "500000");
    EXPECT_EQ(field("roomNumber")->accessibleName(), "رقم الغرفة (مثل 101, 204B) *");

    // A number of blanks only: nothing happens.
    field("roomNumber")->setText("   ");
    click(dialog(), "roomSave");
    ASSERT_NE(dialog(), nullptr);

    // " B12 " is sent trimmed, the rates go out as doubles (50.0), and room_type_id is the first
    // type's id, 1.
    field("roomNumber")->setText(" B12 ");
    backend.onJson("POST", "/staff/rooms", 200, "{}");
    const HttpRequest r = save();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/api/staff/rooms");
    EXPECT_EQ(r.body,
              R"({"room_number":"B12","room_type_id":1,"price_usd":50.0,"price_syp":500000.0,"status":"available"})");
    expectHeaders(r, true);
    EXPECT_EQ(backend.count("GET", "/staff/rooms"), 1);

    // Without room types there is no type list, and the type goes as null.
    backend.onJson("GET", "/staff/rooms", 200, R"({"data":[]})");
    settle();
    click(tab, "roomsCreate");
    EXPECT_EQ(dialog()->findChild<QComboBox*>("roomType"), nullptr);
    field("roomNumber")->setText("1");
    EXPECT_EQ(save().body,
              R"({"room_number":"1","room_type_id":null,"price_usd":50.0,"price_syp":500000.0,"status":"available"})");
}

// Commas count only as thousands separators between groups of three, so "1,500" becomes 1500.0 and
// " 1,250,000.5 " becomes 1250000.5 after trimming. A leading dot and zero are accepted. Other
// commas, an inner space, a sign, an exponent, letters, NaN, a currency sign, an empty field and
// Arabic-Indic digits are refused. Each refused case has exactly one bad field, and only that
// field gets the invalid property.
TEST_F(Rooms, RatesReadCommasOnlyBetweenGroupsOfThreeAndAnythingElseIsRefusedInPlace) {
    struct Case {
        const char* usd;
        const char* syp;
        const char* sent; // nullptr: refused, and the field marked
        bool usdRefused;
    };
    const Case cases[] = {
        {"1,500", " 1,250,000.5 ", R"("price_usd":1500.0,"price_syp":1250000.5)", false},
        {" 75.5 ", "0", R"("price_usd":75.5,"price_syp":0.0)", false},
        {".5", "0.25", R"("price_usd":0.5,"price_syp":0.25)", false},
        {"1,5", "1", nullptr, true},
        {"1,50,0", "1", nullptr, true},
        {"10", "10,00", nullptr, false},
        {"10", "1 500", nullptr, false},
        {"-5", "1", nullptr, true},
        {"1e3", "1", nullptr, true},
        {"abc", "1", nullptr, true},
        {"NaN", "1", nullptr, true},
        {"12$", "1", nullptr, true},
        {"10", "", nullptr, false},
        {"10", "٥٠٠", nullptr, false},
    };
    backend.onJson("POST", "/staff/rooms", 200, "{}");
    openTab();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.usd) + " / " + c.syp);
        click(tab, "roomsCreate");
        field("roomNumber")->setText("9");
        field("roomPriceUsd")->setText(QString::fromUtf8(c.usd));
        field("roomPriceSyp")->setText(QString::fromUtf8(c.syp));
        if (c.sent) {
            // Accepted rates go through save(), which also waits for the reload, so no load is
            // still running when the next case begins.
            EXPECT_TRUE(save().body.contains(c.sent));
            continue;
        }
        backend.clearRequests();
        click(dialog(), "roomSave");
        ASSERT_NE(dialog(), nullptr) << "stays open";
        EXPECT_EQ(field("roomPriceUsd")->property("invalid").toBool(), c.usdRefused);
        EXPECT_EQ(field("roomPriceSyp")->property("invalid").toBool(), !c.usdRefused);
        click(dialog(), "roomCancel");
        // settle() runs after Cancel so that any POST the refused save might have sent has arrived
        // before it is counted.
        settle();
        EXPECT_EQ(backend.count("POST", "/staff/rooms"), 0);
    }
}

// The refused rate takes the focus, and the user sees its red mark, not the blue focus frame.
TEST_F(Rooms, TheRefusedRateIsFocusedAndPaintedRed) {
    openTab();
    click(tab, "roomsCreate");
    ASSERT_NE(dialog(), nullptr);
    field("roomNumber")->setText("9");
    field("roomPriceSyp")->setText("1,5");
    // Reads the colour of the middle pixel on the widget's top edge, which is where the frame is
    // painted.
    auto frame = [](QWidget* w) {
        const QImage image = w->grab().toImage();
        return image.pixelColor(image.width() / 2, 0).name();
    };
    field("roomPriceSyp")->setFocus();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == field("roomPriceSyp"); }));
    // Focused and not yet refused, the field shows the accent frame.
    EXPECT_EQ(frame(field("roomPriceSyp")), Ui::colour(Ui::Colour::Accent).name()) << "focused, not yet refused";
    click(dialog(), "roomSave");
    ASSERT_NE(dialog(), nullptr) << "stays open";
    EXPECT_EQ(QApplication::focusWidget(), field("roomPriceSyp"));
    // After the refusal the field still has focus, but it shows the danger colour, while the valid
    // USD field keeps its plain border.
    EXPECT_EQ(frame(field("roomPriceSyp")), Ui::colour(Ui::toneColours(Ui::Tone::Danger).strong).name());
    EXPECT_EQ(frame(field("roomPriceUsd")), Ui::colour(Ui::Colour::Border).name());
}

// The edit form fills in the rates as text in the form received ("65", "950000.0"). booked has no
// status item, so the combo box shows nothing with "booked" as placeholder and the save sends
// "booked" back unchanged.
TEST_F(Rooms, EditingKeepsWhatTheFormDoesNotOffer) {
    backend.onJson("PUT", "/staff/rooms/3", 200, "{}");
    openTab();
    click(tab, "roomsEdit_3");
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->findChild<QLabel*>("roomDialogTitle")->text(), "✏️ تعديل بيانات الغرفة");
    EXPECT_EQ(dialog()->findChild<QPushButton*>("roomSave")->text(), "حفظ التعديلات");
    EXPECT_EQ(field("roomNumber")->text(), "204B");
    EXPECT_EQ(field("roomPriceUsd")->text(), "65");
    EXPECT_EQ(field("roomPriceSyp")->text(), "950000.0");
    EXPECT_EQ(dialog()->findChild<QComboBox*>("roomType")->currentText(), "مفردة");
    EXPECT_EQ(dialog()->findChild<QComboBox*>("roomStatus")->currentIndex(), -1) << "no item for booked";
    EXPECT_EQ(dialog()->findChild<QComboBox*>("roomStatus")->placeholderText(), "booked");
    HttpRequest r = save();
    EXPECT_EQ(r.method, "PUT");
    EXPECT_EQ(r.target, "/api/staff/rooms/3");
    EXPECT_EQ(r.body,
              R"({"room_number":"204B","room_type_id":1,"price_usd":65.0,"price_syp":950000.0,"status":"booked"})");
    expectHeaders(r, true);

    // Picks change the type and the status.
    click(tab, "roomsEdit_3");
    auto* types = dialog()->findChild<QComboBox*>("roomType");
    types->setCurrentIndex(1);
    // setCurrentIndex does not emit activated in Qt, so the test emits it to act like a user's
    // pick.
    emit types->activated(1);
    auto* status = dialog()->findChild<QComboBox*>("roomStatus");
    status->setCurrentIndex(3);
    emit status->activated(3);
    r = save();
    EXPECT_TRUE(r.body.contains(R"("room_type_id":2,)"));
    EXPECT_TRUE(r.body.endsWith(R"("status":"maintenance"})"));

    // A room whose type is not among the types: no item shown, its type id kept.
    click(tab, "roomsEdit_4");
    EXPECT_EQ(dialog()->findChild<QComboBox*>("roomType")->currentIndex(), -1);
    EXPECT_EQ(dialog()->findChild<QComboBox*>("roomStatus")->currentText(), "🟣 تحت الصيانة");
    field("roomPriceUsd")->setText("10");
    field("roomPriceSyp")->setText("20");
    backend.onJson("PUT", "/staff/rooms/4", 200, "{}");
    EXPECT_EQ(save().body,
              R"({"room_number":"305","room_type_id":null,"price_usd":10.0,"price_syp":20.0,"status":"maintenance"})");
}

// One write outcome for room 1. colour is the expected bar colour as CSS, and reloads says whether
// a list GET must follow.
struct RoomWriteCase {
    const char* name;
    bool remove;
    HttpResponse reply;
    QString bar;
    QString colour;
    bool reloads;
};

// These cases show that a save succeeds on a 200 JSON reply, with no status field needed, and
// shows the reply's message or a default text in green. A successful delete always shows its own
// text in the neutral colour and ignores the reply's message. Every failure is red, and a message
// that is missing or not a string gives way to the default text.
TEST_F(Rooms, SaveAndDeleteSayTheirOutcomeAndReloadOnSuccess) {
    const QString green = Ui::css(Ui::messageBarColour(Ui::Tone::Success)),
                  red = Ui::css(Ui::messageBarColour(Ui::Tone::Danger)),
                  plain = Ui::css(Ui::messageBarColour(Ui::Tone::Neutral));
    const RoomWriteCase cases[] = {
        {"save ok", false, HttpResponse::json(200, R"({"message":"حُفظت"})"), "حُفظت", green, true},
        {"save ok, no message", false, HttpResponse::json(200, "{}"), "تم حفظ الغرفة بنجاح.", green, true},
        {"save refused", false, HttpResponse::json(422, R"({"message":"الرقم مستخدم"})"), "الرقم مستخدم", red, false},
        {"save refused, no message", false, HttpResponse::json(422, "{}"), "فشل حفظ الغرفة.", red, false},
        // The form is gone: an error is said too.
        {"save html error", false, kHtml, "فشل حفظ الغرفة.", red, false},
        {"save empty 200", false, HttpResponse::json(200, ""), "فشل حفظ الغرفة.", red, false},
        {"save cut off after its head", false, cutOff(HttpResponse::json(200, R"({"message":"حُفظت"})")),
         "فشل حفظ الغرفة.", red, false},
        {"delete ok: its own text", true, HttpResponse::json(200, R"({"message":"x"})"), "تم حذف الغرفة بنجاح.", plain,
         true},
        // Every failure is red, a refusal as well as an error.
        {"delete refused", true, HttpResponse::json(422, R"({"message":"حجوزات قائمة"})"), "حجوزات قائمة", red, false},
        {"delete refused, no message", true, HttpResponse::json(409, "{}"), "تعذر الحذف.", red, false},
        {"delete html error", true, kHtml, "تعذر الحذف.", red, false},
        {"delete message not a text", true, HttpResponse::json(409, R"({"message":5})"), "تعذر الحذف.", red, false},
    };
    openTab();
    for (const RoomWriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBar::resetForTests();
        backend.once(c.remove ? "DELETE" : "PUT", "/staff/rooms/1", c.reply);
        backend.clearRequests();
        if (c.remove) {
            // The delete is sent at once and opens no confirmation dialog.
            click(tab, "roomsDelete_1"); // at once, without a question
            EXPECT_EQ(ModalLayer::activeDialog(), nullptr);
            ASSERT_TRUE(backend.waitForRequests(1));
            const HttpRequest r = backend.requests().front();
            EXPECT_EQ(r.method, "DELETE");
            EXPECT_EQ(r.target, "/api/staff/rooms/1");
            EXPECT_TRUE(r.body.isEmpty());
            expectHeaders(r, false);
        } else {
            click(tab, "roomsEdit_1");
            // false here because the reload check for the case follows below.
            save(false);
        }
        if (c.reloads) {
            ASSERT_TRUE(waitUntil([&] { return backend.count("GET", "/staff/rooms") == 1; }));
            // The busy state must end after the reload as well.
            ASSERT_TRUE(waitUntil([&] { return !tab->findChild<QWidget*>("roomsBusy")->isVisible(); }));
        } else {
            // The refresh in settle() is the one GET counted, so a write that failed must not have
            // started a reload.
            settle();
            EXPECT_EQ(backend.count("GET", "/staff/rooms"), 1) << "only the settling load";
        }
        EXPECT_EQ(MessageBar::shownTexts(), c.bar.isEmpty() ? QStringList() : QStringList{c.bar});
        EXPECT_EQ(barColour(), c.colour);
    }
}

// Logging in as the owner after the tab is open leaves the create, edit and delete buttons
// visible. Create and edit then only put the owner's view-only text on the bar and open no dialog,
// and delete sends no request and shows nothing.
TEST_F(Rooms, TheOwnerIsToldOnCreateAndEditAndDeletesNothing) {
    openTab();
    loginAsOwner();
    backend.clearRequests();
    for (const char* name : {"roomsCreate", "roomsEdit_1"}) {
        MessageBar::resetForTests();
        ASSERT_TRUE(tab->findChild<QWidget*>(name)->isVisible()) << name;
        click(tab, name);
        EXPECT_EQ(ModalLayer::activeDialog(), nullptr) << name;
        EXPECT_EQ(MessageBar::shownTexts(), QStringList{"وضع مالك الفندق مخصص للاطلاع فقط."}) << name;
    }
    MessageBar::resetForTests();
    ASSERT_TRUE(tab->findChild<QWidget*>("roomsDelete_1")->isVisible());
    click(tab, "roomsDelete_1");
    settle();
    // Requests were cleared before the clicks, so the single request is the refresh from settle().
    EXPECT_EQ(backend.requests().size(), 1u) << "only the settling load";
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
}

} // namespace
