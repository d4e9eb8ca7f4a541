/*
 * Drives the guests tab against a scripted backend and checks what it sends and what it shows.
 * Each test opens the tab through the fixture, which answers the guest-list GET with a fixed
 * four-guest reply. It then clicks widgets found by object name and inspects the recorded
 * requests, the cards, the modal dialogs and the message bar. List loads are awaited through the
 * guestsLoaded signal, and writes and stay lookups through the backend's request log. settle()
 * waits for no request to be in flight and then for one full refresh, so anything an earlier reply
 * causes has happened before the assertions that follow it.
 */
#include "ReceptionTestSupport.h"
#include "ui/ModalLayer.h"

#include "reception/CreateBookingDialog.h"
#include "reception/GuestsTab.h"

#include "core/TextForm.h"
#include "ui/CardGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// Four guests that cover the card and form fallbacks. Id 7 has every field. Id 8 has an empty name
// and only a national_id. Id 9 has no name key and an empty father, phone and e-mail. Id 10 shares
// 8's number, has a numeric phone and no nationality. Tests find cards and buttons through these
// ids.
const char* kGuestList = R"([
 {"id":7,"name":"سامي الخطيب","father_name":"أحمد","nationality":"لبناني","phone":"+963944111222",
  "email":"sami@mail.test","id_type":"passport","id_number":"N123","national_id":"999","birth_date":"1990-02-03",
  "address":"دمشق - المزة","notes":"نزيل دائم","bookings_count":3},
 {"id":8,"name":"","id_type":"visa","national_id":"0102"},
 {"id":9,"father_name":"","phone":"","email":"","id_type":"driver_license"},
 {"id":10,"name":"Lina Haddad","national_id":"0102","id_type":"visa","phone":944123,"bookings_count":0}
])";

// Puts the list directly under "data", the plain-list shape of the reply.
QByteArray listReply() {
    return QByteArray(R"({"data":)") + kGuestList + "}";
}

// Puts the same list one level deeper, inside a page object with current_page and total; the tab
// must unwrap both shapes to the same four cards.
QByteArray pageReply() {
    return QByteArray(R"({"status":"success","data":{"current_page":1,"data":)") + kGuestList + R"(,"total":4}})";
}

// A 500 server error whose body is HTML rather than JSON, shared by the tests that check each
// request's failure path.
const HttpResponse kHtml{500, "text/html", "<html><body>Server Error</body></html>", 0, false};

// Fixture for every TEST_F below: it holds the tab under test and answers the guest list by
// default, so a test only scripts the replies it varies.
class Guests : public ReceptionTest {
protected:
    void SetUp() override {
        ReceptionTest::SetUp();
        // This is the standing reply for list GETs; tests use once() to put a different reply in
        // front of it for a single request, after which this one answers again.
        backend.onJson("GET", "/staff/guests", 200, listReply());
    }

    // Waits for the first guestsLoaded and keeps the pointer in tab for the helpers below; a test
    // that deletes the tab must reopen it before calling them again.
    GuestsTab* openTab() { return tab = openScreen<GuestsTab>(&GuestsTab::guestsLoaded); }

    // Runs action and waits until the load it starts has come back.
    void andWaitForLoad(const std::function<void()>& action) {
        // The spy must exist before action runs, so that the wait is tied to the load that action
        // starts; 5000 ms is the limit before the assertion fails.
        QSignalSpy loaded(tab, &GuestsTab::guestsLoaded);
        action();
        ASSERT_TRUE(loaded.wait(5000));
    }

    // Whatever a reply handled before could still cause has happened once a later load is back.
    // The later load starts once the replies on their way have been handled: sent while one was cut
    // off, it could go down with that reply's connection.
    void settle() {
        // An ASSERT inside a void helper returns only from the helper, not from the calling test,
        // so a failed settle still lets the caller's later expectations run and report.
        ASSERT_TRUE(waitUntil([] { return Api::inFlightCount() == 0; }));
        andWaitForLoad([&] { click(tab, "guestsRefresh"); });
    }

    // Cards are named guestCard_<id>, so the id in the JSON is what the tests use to reach a
    // guest's card.
    QStringList card(int id) { return visibleTexts(tab->findChild<QWidget*>(QStringLiteral("guestCard_%1").arg(id))); }
    // Counts through the grid itself rather than by searching child names.
    int cardCount() { return tab->findChild<Ui::CardGrid*>("guestsGrid")->count(); }
    QLineEdit* search() { return tab->findChild<QLineEdit*>("guestsSearch"); }

    // The add/edit form is a modal named guestFormDialog; tests compare this with null to see
    // whether the form is still open after a save.
    QWidget* form() { return modal<QWidget>("guestFormDialog"); }
    QLineEdit* formField(const char* name) { return form()->findChild<QLineEdit*>(name); }

    GuestsTab* tab = nullptr;
};

// Both reply shapes must produce one GET to /api/staff/guests with no query and no body, headers
// for a request without a body, four cards, the total in the subtitle, and a hidden empty label.
TEST_F(Guests, TheListCanComeAsAListOrAsAPage) {
    for (const QByteArray& body : {listReply(), pageReply()}) {
        SCOPED_TRACE(body.left(40).toStdString());
        // Replacing the standing reply before opening makes the page shape, not the fixture's
        // default, the reply the tab reads in the second round.
        backend.onJson("GET", "/staff/guests", 200, body);
        backend.clearRequests();
        openTab();
        ASSERT_EQ(backend.requests().size(), 1u);
        EXPECT_EQ(backend.last().method, "GET");
        EXPECT_EQ(backend.last().target, "/api/staff/guests");
        EXPECT_TRUE(backend.last().body.isEmpty());
        expectHeaders(backend.last(), false);
        EXPECT_EQ(cardCount(), 4);
        for (int id : {7, 8, 9, 10})
            EXPECT_NE(tab->findChild<QWidget*>(QStringLiteral("guestCard_%1").arg(id)), nullptr) << id;
        EXPECT_EQ(tab->findChild<QLabel*>("guestsSubtitle")->text(),
                  "إجمالي النزلاء المسجلين: 4 نزيل · بطاقات بيانات كاملة، إمكانية التعديل والحجز السريع");
        EXPECT_FALSE(tab->findChild<QLabel*>("guestsEmpty")->isVisibleTo(tab));
        // Deleting the tab each round lets openTab build a fresh one, so the second shape is not
        // judged by a tab that already shows four cards.
        delete tab;
    }
}

TEST_F(Guests, AMissingListIsEmptyAndAFailedLoadKeepsTheCards) {
    // A page object with no inner data array counts as an empty list, not as a failure: zero cards
    // and both empty-state texts.
    backend.onJson("GET", "/staff/guests", 200, R"({"data":{"current_page":1}})");
    openTab();
    EXPECT_EQ(cardCount(), 0);
    EXPECT_TRUE(tab->findChild<QLabel*>("guestsEmpty")->isVisible());
    EXPECT_EQ(tab->findChild<QLabel*>("guestsEmpty")->text(), "لا توجد بيانات نزلاء مسجلة تطابق البحث.");
    EXPECT_TRUE(
        visibleTexts(tab).contains("يمكنك إضافة نزيل جديد عبر الزر أعلاه أو يتم إدراجه تلقائياً عند إنشاء أي حجز."));

    backend.onJson("GET", "/staff/guests", 200, listReply());
    // The list is restored and loaded before the faults, so each fault below is checked against
    // four cards that are already showing.
    settle();
    ASSERT_EQ(cardCount(), 4);
    // Each reply must be rejected without touching the cards: HTML, an empty body, truncated JSON,
    // data of the wrong type, a page whose data is an object, a top-level array, and even a
    // well-formed list sent with status 201.
    const HttpResponse faults[] = {
        kHtml,
        HttpResponse::json(200, ""),
        HttpResponse::json(200, R"({"data":[{"id":1})"),
        HttpResponse::json(200, R"({"data":"none"})"),
        HttpResponse::json(200, R"({"data":{"data":{"id":1}}})"),
        HttpResponse::json(200, R"([1,2])"),
        HttpResponse::json(201, listReply()),
    };
    for (const HttpResponse& fault : faults) {
        SCOPED_TRACE(fault.body.toStdString());
        backend.once("GET", "/staff/guests", fault);
        settle();
        EXPECT_EQ(cardCount(), 4);
        // The busy indicator must be hidden again after a failed load, just as after a successful
        // one.
        EXPECT_FALSE(tab->findChild<QWidget*>("guestsBusy")->isVisible());
    }
    // Load failures stay silent: none of the faults posts a message-bar text.
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
}

TEST_F(Guests, CardsShowTheRecordOrItsFallbacks) {
    openTab();
    const QStringList full = card(7);
    // The avatar is the name's first letter, passport maps to its document label, and
    // bookings_count feeds the stays toggle text.
    for (const char* text : {"س", "سامي الخطيب", "الأب: أحمد", "لبناني", "🪪 جواز سفر:", "N123",
                             "📞 +963944111222", "✉️ sami@mail.test", "3 إقامة فندقية ▾", "تعديل", "حجز جديد"})
        EXPECT_TRUE(full.contains(QString::fromUtf8(text))) << text << "\n" << full.join('|').toStdString();
    // The delete button is checked through its accessible name.
    EXPECT_EQ(tab->findChild<QWidget*>("guestDelete_7")->accessibleName(), "حذف النزيل");

    // An empty name: the avatar "U"; an unknown document type reads as a national id; the number
    // from "national_id"; no phone, father or e-mail.
    const QStringList blank = card(8);
    for (const char* text : {"U", "سوري", "🪪 هوية وطنية:", "0102", "📞 —", "0 إقامة فندقية ▾"})
        EXPECT_TRUE(blank.contains(QString::fromUtf8(text))) << text << "\n" << blank.join('|').toStdString();
    // Father and e-mail lines are left out entirely when empty, while the phone line stays and
    // shows a dash.
    EXPECT_FALSE(blank.join('|').contains("الأب"));
    EXPECT_FALSE(blank.join('|').contains("✉️"));

    const QStringList missing = card(9);
    // With no name key at all, the card uses a default display name whose first letter becomes the
    // avatar; a missing number shows a dash, and driver_license has its own label.
    for (const char* text : {"ن", "نزيل", "🪪 رخصة قيادة:", "—", "📞 —", "0 إقامة فندقية ▾"})
        EXPECT_TRUE(missing.contains(QString::fromUtf8(text))) << text << "\n" << missing.join('|').toStdString();
    EXPECT_FALSE(missing.join('|').contains("الأب"));
    EXPECT_FALSE(missing.join('|').contains("✉️"));
}

TEST_F(Guests, EnterSearchesTheTextAsTypedTheButtonAndTheReloadsTrimIt) {
    enum class Via { Enter, Button, Refresh };
    struct Case {
        const char* text;
        Via via;
        QByteArray target;
    };
    // Enter sends the field text as typed, spaces included, while the search button and refresh
    // trim it. When nothing is left, no q parameter is sent, so three spaces still send q by Enter
    // but not by the button.
    const Case cases[] = {
        {"  أحمد ", Via::Enter, "/api/staff/guests?q=%20%20%D8%A3%D8%AD%D9%85%D8%AF%20"},
        {"  أحمد ", Via::Button, "/api/staff/guests?q=%D8%A3%D8%AD%D9%85%D8%AF"},
        {"   ", Via::Enter, "/api/staff/guests?q=%20%20%20"},
        {"   ", Via::Button, "/api/staff/guests"},
        {"", Via::Enter, "/api/staff/guests"},
        {" two words ", Via::Refresh, "/api/staff/guests?q=two%20words"},
        {"a&b=c/d?#+%", Via::Button, "/api/staff/guests?q=a%26b%3Dc%2Fd%3F%23%2B%25"},
        {"O'Neil (x)!~*-_.", Via::Enter, "/api/staff/guests?q=O'Neil%20(x)!~*-_."},
    };
    openTab();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        search()->setText(QString::fromUtf8(c.text));
        backend.clearRequests();
        andWaitForLoad([&] {
            if (c.via == Via::Enter)
                QTest::keyClick(search(), Qt::Key_Return);
            else
                click(tab, c.via == Via::Button ? "guestsSearchButton" : "guestsRefresh");
        });
        // Exactly one request per trigger: pressing Enter does not also fire the button's search.
        ASSERT_EQ(backend.requests().size(), 1u);
        EXPECT_EQ(backend.last().target, c.target);
        expectHeaders(backend.last(), false);
    }
}

TEST_F(Guests, NewestSearchWinsAndAClosedTabDropsItsReply) {
    openTab();
    backend.once("GET", "/staff/guests",
                 HttpResponse{200, "application/json", R"({"data":[{"id":1,"name":"old"}]})", 400, false});
    backend.once("GET", "/staff/guests", HttpResponse::json(200, R"({"data":[{"id":2,"name":"new"},{"id":3}]})"));
    backend.clearRequests();
    // Both clicks end in guestsLoaded, so waiting for two emissions means the stale reply has also
    // been handled, not just the newer one.
    QSignalSpy ended(tab, &GuestsTab::guestsLoaded);
    click(tab, "guestsRefresh");
    click(tab, "guestsRefresh");
    // The slow first reply comes back last; the list stays the newer one.
    ASSERT_TRUE(waitUntil([&] { return ended.count() == 2; }));
    // Two cards show the newer list stands; one card would mean the late reply overwrote it.
    EXPECT_EQ(cardCount(), 2);

    backend.once("GET", "/staff/guests", HttpResponse{200, "application/json", listReply(), 0, true});
    backend.clearRequests();
    click(tab, "guestsRefresh");
    // The tab is deleted only once its request has reached the backend, so the reply arrives for a
    // tab that no longer exists and must raise no message.
    ASSERT_TRUE(backend.waitForRequests(1));
    delete tab;
    // Resetting the pointer keeps the fixture from holding a dangling tab.
    tab = nullptr;
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
}

TEST_F(Guests, TheAddFormSendsElevenKeysInOrderWithItsDefaults) {
    openTab();
    click(tab, "guestsAdd");
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->findChild<QLabel*>("guestFormTitle")->text(), "👤➕ تسجيل نزيل جديد في الدليل");
    EXPECT_EQ(form()->findChild<QPushButton*>("guestFormSave")->text(), "حفظ وتسجيل النزيل");
    EXPECT_EQ(formField("guestFormNationality")->text(), "سوري");
    auto* idType = form()->findChild<QComboBox*>("guestFormIdType");
    // Four document types in a fixed order; index 1 is the one sent as passport below.
    ASSERT_EQ(idType->count(), 4);
    const char* items[] = {"بطاقة شخصية / هوية", "جواز سفر", "إقامة", "شهادة قيادة"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(idType->itemText(i), QString::fromUtf8(items[i]));
    EXPECT_EQ(idType->currentIndex(), 0);
    for (const char* name : {"guestFormName", "guestFormFatherName", "guestFormPhone", "guestFormNationality",
                             "guestFormIdNumber", "guestFormEmail", "guestFormBirthDate", "guestFormAddress"})
        EXPECT_FALSE(formField(name)->accessibleName().isEmpty()) << name;
    EXPECT_EQ(form()->findChild<QPlainTextEdit*>("guestFormNotes")->accessibleName(), "ملاحظات إضافية حول النزيل");

    // A blank name: nothing happens and the form stays.
    backend.clearRequests();
    // A name made only of whitespace counts as blank, so the save must neither send nor close the
    // form.
    formField("guestFormName")->setText("  \t ");
    click(form(), "guestFormSave");
    ASSERT_NE(form(), nullptr);

    formField("guestFormName")->setText(" سامي ");
    formField("guestFormFatherName")->setText(" أحمد ");
    formField("guestFormPhone")->setText(" +963 944 ");
    formField("guestFormIdNumber")->setText(" N-55 ");
    formField("guestFormEmail")->setText("s@x.test ");
    formField("guestFormBirthDate")->setText("   ");
    formField("guestFormAddress")->setText(" حلب ");
    form()->findChild<QPlainTextEdit*>("guestFormNotes")->setPlainText("سطر\nآخر \"مقتبس\" ");
    idType->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt emits only for user picks, so it is
    // emitted by hand to mimic a real choice.
    emit idType->activated(1);
    backend.once("POST", "/staff/guests", HttpResponse::json(200, R"({"message":"تمت الإضافة"})"));
    click(form(), "guestFormSave");
    EXPECT_EQ(ModalLayer::activeDialog(), nullptr) << "the form closes before it sends";
    ASSERT_TRUE(backend.waitForRequests(1));
    const HttpRequest r = backend.requests().front();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/api/staff/guests");
    // Every text field is trimmed, a blank birth date goes as null rather than "", and the one
    // number is sent under both id_number and national_id. The notes keep their inner newline and
    // quotes but lose the trailing space, and the key order is fixed.
    EXPECT_EQ(QString::fromUtf8(r.body),
              QString::fromUtf8(R"({"name":"سامي","father_name":"أحمد","phone":"+963 944","nationality":"سوري",)"
                                R"("id_type":"passport","id_number":"N-55","national_id":"N-55","email":"s@x.test",)"
                                R"("birth_date":null,"address":"حلب","notes":"سطر\nآخر \"مقتبس\""})"));
    expectHeaders(r, true);
    // A successful add triggers exactly one reload of the list.
    ASSERT_TRUE(waitUntil([&] { return backend.count("GET", "/staff/guests") == 1; }));
    EXPECT_EQ(lastBar(), "تمت الإضافة");
    EXPECT_EQ(barColour(), Ui::css(Ui::messageBarColour(Ui::Tone::Success)));
}

TEST_F(Guests, TheEditFormStartsFromTheGuestAndSendsItBack) {
    openTab();
    // A standing empty success for every PUT of guest 7 in this test.
    backend.onJson("PUT", "/staff/guests/7", 200, "{}");
    click(tab, "guestEdit_7");
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->findChild<QLabel*>("guestFormTitle")->text(),
              "✏️ تعديل بيانات النزيل: سامي الخطيب");
    EXPECT_EQ(form()->findChild<QPushButton*>("guestFormSave")->text(), "تحديث البيانات");
    EXPECT_EQ(formField("guestFormIdNumber")->text(), "N123"); // "id_number" before "national_id"
    EXPECT_EQ(form()->findChild<QComboBox*>("guestFormIdType")->currentText(), "جواز سفر");
    backend.clearRequests();
    // Saving without changes sends the record back as loaded, with the number mirrored under
    // national_id.
    click(form(), "guestFormSave");
    ASSERT_TRUE(backend.waitForRequests(1));
    EXPECT_EQ(backend.requests().front().method, "PUT");
    EXPECT_EQ(backend.requests().front().target, "/api/staff/guests/7");
    EXPECT_EQ(
        QString::fromUtf8(backend.requests().front().body),
        QString::fromUtf8(R"({"name":"سامي الخطيب","father_name":"أحمد","phone":"+963944111222",)"
                          R"("nationality":"لبناني","id_type":"passport","id_number":"N123","national_id":"N123",)"
                          R"("email":"sami@mail.test","birth_date":"1990-02-03","address":"دمشق - المزة",)"
                          R"("notes":"نزيل دائم"})"));
    expectHeaders(backend.requests().front(), true);
    ASSERT_TRUE(waitUntil([&] { return backend.count("GET", "/staff/guests") == 1; }));

    // Missing nationality reads "سوري"; the number comes from "national_id" and goes under both keys;
    // an unknown type shows no item and is sent back as it was, unless another is picked.
    click(tab, "guestEdit_10");
    EXPECT_EQ(formField("guestFormNationality")->text(), "سوري");
    EXPECT_EQ(formField("guestFormIdNumber")->text(), "0102");
    EXPECT_EQ(formField("guestFormPhone")->text(), "944123");
    // Index -1 means no item is selected, because visa matches none of the four types.
    EXPECT_EQ(form()->findChild<QComboBox*>("guestFormIdType")->currentIndex(), -1);
    backend.clearRequests();
    click(form(), "guestFormSave");
    ASSERT_TRUE(backend.waitForRequests(1));
    EXPECT_EQ(backend.requests().front().target, "/api/staff/guests/10");
    EXPECT_EQ(QString::fromUtf8(backend.requests().front().body),
              QString::fromUtf8(R"({"name":"Lina Haddad","father_name":"","phone":"944123","nationality":"سوري",)"
                                R"("id_type":"visa","id_number":"0102","national_id":"0102","email":"",)"
                                R"("birth_date":null,"address":"","notes":""})"));
    // Reopening starts from the record again, so nothing from the previous edit carries over.
    click(tab, "guestEdit_10");
    auto* idType = form()->findChild<QComboBox*>("guestFormIdType");
    idType->setCurrentIndex(2);
    emit idType->activated(2);
    backend.clearRequests();
    click(form(), "guestFormSave");
    ASSERT_TRUE(backend.waitForRequests(1));
    // Index 2 is sent as residence, replacing the unknown type.
    EXPECT_TRUE(backend.requests().front().body.contains(R"("id_type":"residence")"));

    // A guest whose name is empty cannot be saved as it is.
    click(tab, "guestEdit_8");
    backend.clearRequests();
    click(form(), "guestFormSave");
    // The blank-name guard applies to edits too: the form stays open.
    EXPECT_NE(form(), nullptr);
    click(form(), "guestFormCancel");
    EXPECT_EQ(ModalLayer::activeDialog(), nullptr);
    // settle ensures that a PUT sent late would already be counted before the zero is checked.
    settle();
    EXPECT_EQ(backend.count("PUT", "/staff/guests/8"), 0);
}

// One write scenario: the operation, the scripted reply, the single message-bar text expected, its
// colour, and whether the list must reload.
struct WriteCase {
    const char* name;
    const char* op; // "add", "edit", "delete"
    HttpResponse reply;
    QString bar;    // empty: none
    QString colour; // of the bar
    // True when exactly one follow-up GET of the list is expected.
    bool reloads;
};

TEST_F(Guests, EachWriteSaysItsOutcomeAndReloadsOnlyOnSuccess) {
    const QString green = Ui::css(Ui::messageBarColour(Ui::Tone::Success)),
                  red = Ui::css(Ui::messageBarColour(Ui::Tone::Danger));
    // Success needs status 200 and a JSON body. The bar then shows the server's message if it is a
    // string, or else a fixed text per operation. Status 201 or 4xx, HTML, empty or cut-off bodies
    // all report failure in red and never reload.
    const WriteCase cases[] = {
        {"add ok", "add", HttpResponse::json(200, R"({"message":"أضيف"})"), "أضيف", green, true},
        {"add ok, no message", "add", HttpResponse::json(200, "{}"), "تم إضافة النزيل بنجاح.", green, true},
        {"add refused", "add", HttpResponse::json(422, R"({"message":"الاسم مكرر"})"), "الاسم مكرر", red, false},
        {"add refused, no message", "add", HttpResponse::json(422, "{}"), "فشل تسجيل النزيل.", red, false},
        {"add 201", "add", HttpResponse::json(201, R"({"message":"created"})"), "created", red, false},
        // The form is gone: an error is said too.
        {"add html error", "add", kHtml, "فشل تسجيل النزيل.", red, false},
        {"add empty 200", "add", HttpResponse::json(200, ""), "فشل تسجيل النزيل.", red, false},
        {"add cut off after its head", "add", cutOff(HttpResponse::json(200, R"({"message":"أضيف"})")),
         "فشل تسجيل النزيل.", red, false},
        // The guest is registered whatever the shape of the message.
        {"add message not a text", "add", HttpResponse::json(200, R"({"message":{"ar":"x"}})"),
         "تم إضافة النزيل بنجاح.", green, true},
        {"edit ok", "edit", HttpResponse::json(200, R"({"message":"حُدّث"})"), "حُدّث", green, true},
        {"edit ok, no message", "edit", HttpResponse::json(200, R"({"message":null})"), "تم تحديث بيانات النزيل.",
         green, true},
        {"edit refused", "edit", HttpResponse::json(422, R"({"message":"رقم مكرر"})"), "رقم مكرر", red, false},
        {"edit refused, no message", "edit", HttpResponse::json(404, "{}"), "فشل التحديث.", red, false},
        {"edit html error", "edit", kHtml, "فشل التحديث.", red, false},
        {"delete ok", "delete", HttpResponse::json(200, R"({"message":"حُذف"})"), "حُذف", green, true},
        {"delete ok, no message", "delete", HttpResponse::json(200, "{}"), "تم حذف النزيل.", green, true},
        {"delete refused", "delete", HttpResponse::json(422, R"({"message":"لديه حجز قائم"})"), "لديه حجز قائم", red,
         false},
        {"delete refused, no message", "delete", HttpResponse::json(409, R"({"status":"error"})"), "تعذر الحذف.", red,
         false},
        {"delete html error", "delete", kHtml, "تعذر الحذف.", red, false},
    };
    openTab();
    // A padded search term is set once, so each reload can be checked for keeping it trimmed.
    search()->setText(" سامي ");
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the bar first makes shownTexts list only this case's message.
        MessageBar::resetForTests();
        // add maps to POST, edit to PUT and delete to DELETE; only add targets the collection
        // path.
        const QByteArray method = QByteArray(c.op) == "add" ? "POST" : QByteArray(c.op) == "edit" ? "PUT" : "DELETE";
        const QByteArray path = QByteArray(c.op) == "add" ? "/staff/guests" : "/staff/guests/7";
        backend.once(method, path, c.reply);
        backend.clearRequests();
        if (QByteArray(c.op) == "delete") {
            click(tab, "guestDelete_7");
            click(modal<QWidget>("guestDeleteConfirm"), "guestDeleteYes");
        } else {
            click(tab, QByteArray(c.op) == "add" ? "guestsAdd" : "guestEdit_7");
            // The name is set for edits too, so the save is never stopped by the blank-name guard.
            formField("guestFormName")->setText("سامي");
            click(form(), "guestFormSave");
        }
        ASSERT_TRUE(backend.waitForRequests(1));
        EXPECT_EQ(backend.requests().front().method, method);
        if (c.reloads) {
            ASSERT_TRUE(waitUntil([&] { return backend.count("GET", "/staff/guests") == 1; }));
            // The reload keeps the search, trimmed.
            EXPECT_EQ(backend.last().target, "/api/staff/guests?q=%D8%B3%D8%A7%D9%85%D9%8A");
            ASSERT_TRUE(waitUntil([&] { return !tab->findChild<QWidget*>("guestsBusy")->isVisible(); }));
        } else {
            // settle adds its own refresh, so a count of exactly one list GET proves the failed
            // write caused no reload.
            settle();
            EXPECT_EQ(backend.count("GET", "/staff/guests"), 1) << "only the settling load";
        }
        EXPECT_EQ(MessageBar::shownTexts(), c.bar.isEmpty() ? QStringList() : QStringList{c.bar});
        EXPECT_EQ(barColour(), c.colour);
    }
}

TEST_F(Guests, DeleteAsksFirstAndSendsNoBody) {
    openTab();
    backend.clearRequests();
    click(tab, "guestDelete_7");
    auto* d = modal<Ui::Dialog>("guestDeleteConfirm");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Ui::plain(d->findChild<QLabel*>("guestDeleteText")->text()),
              "هل أنت متأكد من حذف بيانات النزيل \"سامي الخطيب\" من السجل؟\nلا يمكن التراجع عن هذه الخطوة.");
    EXPECT_EQ(d->titleLabel()->text(), "تأكيد حذف النزيل");
    EXPECT_EQ(d->findChild<QPushButton*>("guestDeleteYes")->text(), "نعم، تأكيد الحذف");
    EXPECT_EQ(d->findChild<QPushButton*>("guestDeleteNo")->text(), "إلغاء");
    // Cancelling by the No button and rejecting the dialog directly must both end without a
    // request.
    click(d, "guestDeleteNo");
    click(tab, "guestDelete_7");
    modal<QDialog>("guestDeleteConfirm")->reject();
    settle();
    EXPECT_EQ(backend.count("DELETE", "/staff/guests/7"), 0);

    backend.once("DELETE", "/staff/guests/7", HttpResponse::json(200, "{}"));
    backend.clearRequests();
    click(tab, "guestDelete_7");
    click(modal<QDialog>("guestDeleteConfirm"), "guestDeleteYes");
    ASSERT_TRUE(backend.waitForRequests(1));
    const HttpRequest r = backend.requests().front();
    EXPECT_EQ(r.method, "DELETE");
    EXPECT_EQ(r.target, "/api/staff/guests/7");
    EXPECT_TRUE(r.body.isEmpty());
    // DELETE carries no body, so it is checked against the headers of a body-less request.
    expectHeaders(r, false);
}

TEST_F(Guests, TheOwnerChangesNothingButSeesTheStays) {
    openTab();
    // The owner logs in after the cards are built, so the restriction must hold for cards that
    // already exist.
    loginAsOwner();
    backend.clearRequests();
    for (const char* name : {"guestsAdd", "guestEdit_7", "guestBook_7", "guestDelete_7"}) {
        click(tab, name);
        // None of the changing actions, booking included, opens a dialog for the owner.
        EXPECT_EQ(ModalLayer::activeDialog(), nullptr) << name;
    }
    backend.onJson("GET", "/staff/guests/7/stays", 200, R"({"stays":[]})");
    // Viewing stays remains open to the owner and may show no message.
    click(tab, "guestStays_7");
    ASSERT_NE(modal<QWidget>("guestStaysDialog"), nullptr);
    ASSERT_TRUE(backend.waitForRequests(1));
    EXPECT_EQ(backend.requests().front().target, "/api/staff/guests/7/stays");
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
}

TEST_F(Guests, AStayShowsItsRoomDatesPaymentAndAmountsInItsCurrency) {
    // Three stays: dollars with a numeric rate and a comma-grouped paid string, pounds with a
    // string rate and a fractional total, and one with almost nothing. The reply is held back so
    // the busy state can be seen first.
    backend.once("GET", "/staff/guests/7/stays",
                 HttpResponse{200, "application/json",
                              R"({"status":"success","stays":[
        {"room_number":"204B","room_type":"جناح","check_in":"2024-05-01","check_out":"2024-05-04","nights":3,
         "currency":"USD","nightly_rate":120.5,"invoice_total":1500,"actual_paid":"1,500","is_paid":true},
        {"room_number":305,"room_type":"مزدوجة","check_in":"2024-06-01","check_out":"2024-06-02","nights":1,
         "currency":"SYP","nightly_rate":"650000","invoice_total":1234567.5,"actual_paid":0,"is_paid":false},
        {"nightly_rate":"abc","invoice_total":null}
     ]})",
                              300, false});
    openTab();
    backend.clearRequests();
    click(tab, "guestStays_7");
    auto* dialog = modal<Ui::Dialog>("guestStaysDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->titleLabel()->accessibleName(), "🏨 سجل إقامات النزيل: سامي الخطيب");
    EXPECT_TRUE(dialog->findChild<QWidget*>("guestStaysBusy")->isVisible()) << "while the reply is awaited";
    // The widget for the third stay appearing means all three have been built.
    ASSERT_TRUE(waitUntil([&] { return dialog->findChild<QWidget*>("guestStay_2") != nullptr; }));
    EXPECT_FALSE(dialog->findChild<QWidget*>("guestStaysBusy")->isVisible());
    EXPECT_EQ(backend.count("GET", "/staff/guests/7/stays"), 1);
    expectHeaders(backend.requests().front(), false);

    const QStringList usd = visibleTexts(dialog->findChild<QWidget*>("guestStay_0"));
    // The dollar rate 120.5 shows as $120.50 USD: a dollar sign, two decimals for a fraction, then
    // the code.
    for (const char* text : {"غرفة 204B", "جناح", "مسدد بالكامل ✔", "📅 2024-05-01 ⬅️ 2024-05-04 (3 ليالٍ)",
                             "سعر الليلة الفعلي: $120.50 USD", "المسدد فعلاً:", "$1,500 USD", "/"})
        EXPECT_TRUE(usd.contains(QString::fromUtf8(text))) << text << "\n" << usd.join('|').toStdString();
    const QStringList syp = visibleTexts(dialog->findChild<QWidget*>("guestStay_1"));
    // Pounds use the ل.س suffix with no sign. The total 1234567.5 loses its grouping because it is
    // fractional, as formatNumber's own cases show.
    for (const char* text : {"غرفة 305", "غير مسدد", "سعر الليلة الفعلي: 650,000 ل.س", "0 ل.س", "1234567.50 ل.س"})
        EXPECT_TRUE(syp.contains(QString::fromUtf8(text))) << text << "\n" << syp.join('|').toStdString();
    // No currency counts as pounds; missing values show a dash, unreadable amounts 0.
    const QStringList bare = visibleTexts(dialog->findChild<QWidget*>("guestStay_2"));
    for (const char* text :
         {"غرفة —", "غير مسدد", "📅 — ⬅️ — (— ليالٍ)", "سعر الليلة الفعلي: 0 ل.س", "0 ل.س"})
        EXPECT_TRUE(bare.contains(QString::fromUtf8(text))) << text << "\n" << bare.join('|').toStdString();
    auto* rate = dialog->findChild<QWidget*>("guestStay_0")->findChild<QLabel*>("stayRate");
    EXPECT_EQ(rate->property("tone").toByteArray(), "success"); // dollars in green
    EXPECT_EQ(
        dialog->findChild<QWidget*>("guestStay_1")->findChild<QLabel*>("stayRate")->property("tone").toByteArray(),
        "primary"); // pounds in blue
    click(dialog, "guestStaysClose");
    EXPECT_EQ(ModalLayer::activeDialog(), nullptr);
}

TEST_F(Guests, TheStaysDialogSaysWhenThereAreNoneOrTheyCannotBeRead) {
    struct Case {
        const char* name;
        HttpResponse reply;
        const char* shown; // object name of the text shown
    };
    // A stays key missing from a success reply reads as no stays. A non-list value, a non-200
    // status or a non-JSON body reads as a failure.
    const Case cases[] = {
        {"none", HttpResponse::json(200, R"({"stays":[]})"), "guestStaysEmpty"},
        {"missing", HttpResponse::json(200, R"({"status":"success"})"), "guestStaysEmpty"},
        {"html error", kHtml, "guestStaysFailed"},
        {"refused", HttpResponse::json(404, R"({"message":"x"})"), "guestStaysFailed"},
        {"not a list", HttpResponse::json(200, R"({"stays":{"a":1}})"), "guestStaysFailed"},
        {"not json", HttpResponse::json(200, "<p>"), "guestStaysFailed"},
    };
    openTab();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.once("GET", "/staff/guests/9/stays", c.reply);
        click(tab, "guestStays_9");
        auto* dialog = modal<Ui::Dialog>("guestStaysDialog");
        ASSERT_NE(dialog, nullptr);
        // Guest 9 has no name, so the title uses the default display name.
        EXPECT_EQ(dialog->titleLabel()->accessibleName(), "🏨 سجل إقامات النزيل: النزيل");
        ASSERT_TRUE(waitUntil([&] { return dialog->findChild<QLabel*>(c.shown) != nullptr; }));
        const QString expected = QByteArray(c.shown) == "guestStaysEmpty"
                                     ? QStringLiteral("لا توجد إقامات مسجلة لهذا النزيل حتى الآن.")
                                     : QStringLiteral("تعذر تحميل سجل الإقامات، يرجى المحاولة لاحقاً.");
        EXPECT_EQ(dialog->findChild<QLabel*>(c.shown)->text(), expected);
        EXPECT_FALSE(dialog->findChild<QWidget*>("guestStaysBusy")->isVisible());
        // Rejecting closes the dialog, so the next click opens a fresh one.
        dialog->reject();
    }
    // Closed before its reply: the late reply is dropped.
    backend.once("GET", "/staff/guests/9/stays", HttpResponse{200, "application/json", R"({"stays":[]})", 200, false});
    click(tab, "guestStays_9");
    modal<QDialog>("guestStaysDialog")->reject();
    // settle waits until the late reply has been handled, so any dialog or message it raised would
    // already be visible.
    settle();
    EXPECT_EQ(ModalLayer::activeDialog(), nullptr);
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
}

TEST_F(Guests, ANewBookingStartsWithTheGuestAndReloadsTheRegistryAfter) {
    // Fixing today makes the booking dialog independent of the day the test runs; it is reset at
    // the end.
    CreateBookingDialog::setTodayForTests(QDate(2024, 5, 1));
    // The booking dialog loads rooms too, so one available room is scripted for it.
    backend.onJson("GET", "/staff/rooms", 200,
                   R"({"data":[{"id":5,"room_number":"105","status":"available","price_usd":40,"price_syp":1}]})");
    openTab();
    click(tab, "guestBook_7");
    auto* dialog = modal<CreateBookingDialog>("createBookingDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLineEdit*>("createGuestName")->text(), "سامي الخطيب");
    EXPECT_EQ(dialog->findChild<QLineEdit*>("createPhone")->text(), "+963944111222");
    // Confirm is clicked only after the room list has finished loading.
    ASSERT_TRUE(waitUntil([&] { return !dialog->findChild<QWidget*>("createRoomsBusy")->isVisible(); }));
    // The search is changed after the dialog opened, yet the reload uses the new text trimmed, so
    // the reload reads the field when it runs.
    search()->setText(" x ");
    backend.once("POST", "/staff/bookings", HttpResponse::json(200, R"({"message":"تم"})"));
    backend.clearRequests();
    click(dialog, "createConfirm");
    ASSERT_TRUE(waitUntil([&] { return backend.count("GET", "/staff/guests") == 1; }));
    EXPECT_EQ(backend.last().target, "/api/staff/guests?q=x");

    // A guest without name or phone: the dialog starts empty where the record has nothing.
    click(tab, "guestBook_9");
    dialog = modal<CreateBookingDialog>("createBookingDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLineEdit*>("createGuestName")->text(), "");
    EXPECT_EQ(dialog->findChild<QLineEdit*>("createPhone")->text(), "");
    dialog->reject();
    CreateBookingDialog::setTodayForTests({});
}

TEST(GuestsMoney, TheRegistrysOwnAmountText) {
    // Integers get comma grouping. Fractions get exactly two decimals and no grouping, and
    // whole-valued doubles print as integers. Strings are trimmed and parsed with commas allowed,
    // so "1,250.50" becomes 1250.50. Null, booleans, NaN and unreadable text give 0, and -0.0
    // gives 0. 0.125 is exact in binary and rounds up to 0.13, while 1.005 is stored just below
    // and rounds to 1.00.
    const std::pair<Json, const char*> cases[] = {
        {Json(), "0"},
        {Json(1500), "1,500"},
        {Json(-1234567), "-1,234,567"},
        {Json(1500.0), "1,500"},
        {Json(12.5), "12.50"},
        {Json(1234567.5), "1234567.50"},
        {Json(0.125), "0.13"},
        {Json(1.005), "1.00"},
        {Json(-0.0), "0"},
        {Json("650000"), "650,000"},
        {Json(" 12.5 "), "12.50"},
        {Json("1,500"), "1,500"},
        {Json("1,250.50"), "1250.50"},
        {Json("abc"), "0"},
        {Json(""), "0"},
        {Json(true), "0"},
        {Json("NaN"), "0"},
        {Json(1e21), "1,000,000,000,000,000,000,000"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(GuestsTab::formatNumber(value), QString::fromUtf8(text)) << TextForm::of(value);
}

} // namespace
