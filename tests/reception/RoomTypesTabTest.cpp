/*
 * Tests the room types tab against a fake backend that answers GET, POST, PUT and DELETE on
 * /staff/room-types. They check the table built from the list, the add and edit dialog, the delete
 * confirmation, and the message bar text and colour after each write. The fixture registers the
 * default list reply in SetUp, opens the tab through openScreen (waiting for roomTypesLoaded) and
 * finds every widget by object name. Tests that expect no request call settle() before counting,
 * so anything the tab had started has reached the backend.
 */
#include "ReceptionTestSupport.h"
#include "ui/ModalLayer.h"

#include "reception/RoomTypesTab.h"

#include "ui/Dialog.h"
#include "ui/RowTable.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// Three entries: one with a name and a description, one with no description key, and one with a
// null description and no name. The first test expects "—" for both missing descriptions and an
// empty name cell for the third.
const char* kTypes = R"({"data":[
 {"id":1,"name":"جناح ملكي","description":"إطلالة، جاكوزي"},
 {"id":2,"name":"Single Deluxe"},
 {"id":3,"description":null}
]})";

// A 500 reply whose body is HTML, used wherever a reply that is not JSON must count as a failure.
const HttpResponse kHtml{500, "text/html", "<html>oops</html>", 0, false};

class RoomTypes : public ReceptionTest {
protected:
    // The base setup runs first; then the default list reply is registered, so every openTab gets
    // kTypes unless a test registers another reply before it.
    void SetUp() override {
        ReceptionTest::SetUp();
        backend.onJson("GET", "/staff/room-types", 200, kTypes);
    }

    // Stores the tab in the fixture so that table(), busy() and the click helpers have a widget to
    // search; each test must call it before using them.
    RoomTypesTab* openTab() { return tab = openScreen<RoomTypesTab>(&RoomTypesTab::roomTypesLoaded); }

    // A reload the tab has started is on the wire before a later tab's first load: once that one is
    // back, every request the tab had started has arrived.
    void settle() {
        // The second tab is a separate instance under the same host, so its first load is a fresh
        // GET and does not touch the tab under test.
        auto* other = new RoomTypesTab(host.get());
        QSignalSpy loaded(other, &RoomTypesTab::roomTypesLoaded);
        other->show();
        // An ASSERT in this void helper ends only settle(), not the calling test, which then goes
        // on to its own checks.
        ASSERT_TRUE(loaded.wait(5000));
        // Deleting the second tab here keeps it from showing up in later findChild lookups or
        // signal counts.
        delete other;
    }

    // Each helper looks the widget up by object name on every call, because a reload can rebuild
    // the rows and their buttons.
    Ui::RowTable* table() { return tab->findChild<Ui::RowTable*>("roomTypesTable"); }
    bool busy() { return tab->findChild<QWidget*>("roomTypesBusy")->isVisible(); }
    QWidget* dialog() { return modal<QWidget>("roomTypeDialog"); }

    // Answers the delete question with yes, no (the cancel button) or by closing it.
    enum class Answer { Yes, No, Closed };
    // Clicks the row's delete button and answers the confirmation that opens; Closed calls
    // reject() on the dialog directly rather than pressing a button.
    void deleteType(int id, Answer answer) {
        click(tab, QStringLiteral("roomTypeDelete_%1").arg(id));
        auto* d = modal<QDialog>("roomTypeDeleteConfirm");
        ASSERT_NE(d, nullptr);
        if (answer == Answer::Closed)
            d->reject();
        else
            click(d, answer == Answer::Yes ? "roomTypeDeleteYes" : "roomTypeDeleteNo");
    }

    // Null until openTab runs; the helpers dereference it without checking.
    RoomTypesTab* tab = nullptr;
};

// The backend path is registered without the /api prefix, while the request target carries it.
// Rows follow the JSON order, a missing or null description shows "—", and a missing name shows an
// empty cell.
TEST_F(RoomTypes, TheTableShowsEachTypeInTheOrderReceived) {
    openTab();
    EXPECT_EQ(backend.last().target, "/api/staff/room-types");
    expectHeaders(backend.last(), false);
    ASSERT_EQ(table()->rowCount(), 3);
    const char* headers[] = {"# الرقم", "اسم التصنيف", "الوصف والمميزات", "الإجراءات"};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(table()->headerText(c), QString::fromUtf8(headers[c]));
    const char* cells[3][3] = {{"#1", "جناح ملكي", "إطلالة، جاكوزي"}, {"#2", "Single Deluxe", "—"}, {"#3", "", "—"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(table()->cellText(r, c), QString::fromUtf8(cells[r][c])) << r << "," << c;
    // The default login is not the owner, so the add button and the edit and delete buttons on
    // each row are present.
    EXPECT_TRUE(tab->findChild<QWidget*>("roomTypesAdd")->isVisible());
    EXPECT_EQ(tab->findChild<QWidget*>("roomTypeEdit_2")->accessibleName(), "تعديل");
    EXPECT_EQ(tab->findChild<QWidget*>("roomTypeDelete_2")->accessibleName(), "حذف");
    EXPECT_FALSE(tab->findChild<QLabel*>("roomTypesEmpty")->isVisible());
}

// A 200 reply with no data key counts as an empty list. The loop then feeds three faults as a
// first load: an HTML 500, a data object instead of an array, and a cut-off body. Each must end
// the busy state, show the empty label and put no text on the message bar.
TEST_F(RoomTypes, AnEmptyListSaysSoAndAFailedFirstLoadToo) {
    backend.onJson("GET", "/staff/room-types", 200, R"({"status":"success"})");
    openTab();
    EXPECT_TRUE(tab->findChild<QLabel*>("roomTypesEmpty")->isVisible());
    EXPECT_EQ(tab->findChild<QLabel*>("roomTypesEmpty")->text(), "لا توجد تصنيفات غرف مسجلة حالياً.");
    // Deleting the tab before each fault makes the fault reply answer a new tab's first load
    // rather than a reload.
    delete tab;
    for (const HttpResponse& fault :
         {kHtml, HttpResponse::json(200, R"({"data":{"id":1}})"), HttpResponse::json(200, "{")}) {
        SCOPED_TRACE(fault.body.toStdString());
        backend.once("GET", "/staff/room-types", fault);
        openTab();
        EXPECT_FALSE(busy());
        EXPECT_TRUE(tab->findChild<QLabel*>("roomTypesEmpty")->isVisible());
        delete tab;
    }
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
}

// The owner gets no add button, and on every row a view-only label takes the place of the edit and
// delete buttons.
TEST_F(RoomTypes, TheOwnerSeesTheTableWithoutAnyAction) {
    loginAsOwner();
    openTab();
    EXPECT_FALSE(tab->findChild<QWidget*>("roomTypesAdd")->isVisible());
    for (int id : {1, 2, 3}) {
        auto* viewOnly = tab->findChild<QLabel*>(QStringLiteral("roomTypeViewOnly_%1").arg(id));
        ASSERT_NE(viewOnly, nullptr) << id;
        EXPECT_EQ(viewOnly->text(), "معاينة فقط");
        EXPECT_EQ(tab->findChild<QWidget*>(QStringLiteral("roomTypeEdit_%1").arg(id)), nullptr);
        EXPECT_EQ(tab->findChild<QWidget*>(QStringLiteral("roomTypeDelete_%1").arg(id)), nullptr);
    }
}

// Requests are cleared before the blank save so that the first request seen afterwards belongs to
// the real save.
TEST_F(RoomTypes, TheDialogSendsTheTrimmedNameAndDescription) {
    backend.onJson("POST", "/staff/room-types", 200, R"({"status":"success"})");
    backend.onJson("PUT", "/staff/room-types/2", 200, R"({"status":"success"})");
    openTab();
    click(tab, "roomTypesAdd");
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->findChild<QLabel*>("roomTypeDialogTitle")->text(), "➕ إضافة تصنيف/نوع غرفة جديد");
    auto* name = dialog()->findChild<QLineEdit*>("roomTypeName");
    EXPECT_EQ(name->accessibleName(), "اسم نوع الغرفة (مثال: جناح ملكي، غرفة مفردة ديلوكس)");
    EXPECT_EQ(dialog()->findChild<QPlainTextEdit*>("roomTypeDescription")->accessibleName(), "الوصف والمميزات");
    // A name made only of spaces is blank after trimming, so Save leaves the dialog open.
    name->setText("   ");
    backend.clearRequests();
    click(dialog(), "roomTypeSave");
    ASSERT_NE(dialog(), nullptr) << "a blank name does nothing";
    // The leading and trailing spaces go from both fields; the inner newline and quotes stay and
    // come out JSON-escaped in the body.
    name->setText("  غرفة عائلية ");
    dialog()->findChild<QPlainTextEdit*>("roomTypeDescription")->setPlainText("  سريران\n\"صالة\"  ");
    click(dialog(), "roomTypeSave");
    EXPECT_EQ(ModalLayer::activeDialog(), nullptr);
    // Busy is already visible right after the click, before the reply arrives.
    EXPECT_TRUE(busy()) << "the save shows the busy state";
    ASSERT_TRUE(backend.waitForRequests(1));
    HttpRequest r = backend.requests().front();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/api/staff/room-types");
    EXPECT_EQ(QString::fromUtf8(r.body),
              QString::fromUtf8(R"({"name":"غرفة عائلية","description":"سريران\n\"صالة\""})"));
    // true here marks a request that carries a body, unlike the GET and DELETE checks, which pass
    // false.
    expectHeaders(r, true);
    // Requests were cleared before the save, so this count of one is the reload that the success
    // starts.
    ASSERT_TRUE(waitUntil([&] { return backend.count("GET", "/staff/room-types") == 1; }));

    // A type without a description starts empty and saves the empty text.
    ASSERT_TRUE(waitUntil([&] { return tab->findChild<QWidget*>("roomTypeEdit_2") != nullptr; }));
    click(tab, "roomTypeEdit_2");
    EXPECT_EQ(dialog()->findChild<QLabel*>("roomTypeDialogTitle")->text(), "✏️ تعديل نوع الغرفة");
    EXPECT_EQ(dialog()->findChild<QLineEdit*>("roomTypeName")->text(), "Single Deluxe");
    EXPECT_EQ(dialog()->findChild<QPlainTextEdit*>("roomTypeDescription")->toPlainText(), "");
    backend.clearRequests();
    // Saving type 2 unchanged sends its description as an empty string rather than leaving the key
    // out.
    click(dialog(), "roomTypeSave");
    ASSERT_TRUE(backend.waitForRequests(1));
    r = backend.requests().front();
    EXPECT_EQ(r.method, "PUT");
    EXPECT_EQ(r.target, "/api/staff/room-types/2");
    EXPECT_EQ(r.body, R"({"name":"Single Deluxe","description":""})");

    // Type 1's description fills the editor; Cancel closes the dialog and sends nothing.
    click(tab, "roomTypeEdit_1");
    EXPECT_EQ(dialog()->findChild<QPlainTextEdit*>("roomTypeDescription")->toPlainText(), "إطلالة، جاكوزي");
    click(dialog(), "roomTypeCancel");
    EXPECT_EQ(ModalLayer::activeDialog(), nullptr);
}

// One write outcome: remove picks DELETE through the confirmation or PUT through the edit dialog,
// reply is what the backend answers, bar is the single text expected on the message bar, and
// reloads says whether a list GET must follow.
struct TypeWriteCase {
    const char* name;
    bool remove;
    HttpResponse reply;
    QString bar;
    bool reloads;
    Ui::Tone tone = Ui::Tone::Neutral; // the Part's success bars have no colour; a failure's is red
};

// By these cases, a write counts as a success only on HTTP 200 with a status of exactly "success".
// A 201, "Success", a missing status, an empty body or a body cut off after its head all fail. A
// success shows the reply's message or a default text and reloads. A failure shows the reply's
// message when there is one, otherwise a default text, and does not reload.
TEST_F(RoomTypes, SuccessIsStatus200AndSuccessAloneAndEveryOutcomeIsSaid) {
    const TypeWriteCase cases[] = {
        {"save ok", false, HttpResponse::json(200, R"({"status":"success","message":"حُفظ"})"), "حُفظ", true},
        {"save ok, no message", false, HttpResponse::json(200, R"({"status":"success"})"), "تم الحفظ بنجاح", true},
        {"save duplicate", false, HttpResponse::json(200, R"({"status":"error","message":"الاسم موجود مسبقاً"})"),
         "الاسم موجود مسبقاً", false, Ui::Tone::Danger},
        {"save 200 without status", false, HttpResponse::json(200, "{}"), "حدث خطأ أثناء الحفظ", false,
         Ui::Tone::Danger},
        {"save status Success", false, HttpResponse::json(200, R"({"status":"Success"})"), "حدث خطأ أثناء الحفظ", false,
         Ui::Tone::Danger},
        {"save 201 success", false, HttpResponse::json(201, R"({"status":"success","message":"x"})"), "x", false,
         Ui::Tone::Danger},
        {"save refused", false, HttpResponse::json(422, R"({"message":"الاسم مطلوب"})"), "الاسم مطلوب", false,
         Ui::Tone::Danger},
        // Every failure is red, a refusal as well as an error.
        {"save html error", false, kHtml, "حدث خطأ أثناء الحفظ", false, Ui::Tone::Danger},
        {"save empty 200", false, HttpResponse::json(200, ""), "حدث خطأ أثناء الحفظ", false, Ui::Tone::Danger},
        {"save cut off after its head", false, cutOff(HttpResponse::json(200, R"({"status":"success"})")),
         "حدث خطأ أثناء الحفظ", false, Ui::Tone::Danger},
        {"delete ok", true, HttpResponse::json(200, R"({"status":"success","message":"حُذف"})"), "حُذف", true},
        {"delete ok, no message", true, HttpResponse::json(200, R"({"status":"success"})"), "تم الحذف بنجاح", true},
        {"delete in use", true,
         HttpResponse::json(422, R"({"status":"error","message":"لا يمكن حذف التصنيف لوجود غرف مرتبطة به."})"),
         "لا يمكن حذف التصنيف لوجود غرف مرتبطة به.", false, Ui::Tone::Danger},
        {"delete 200 without status", true, HttpResponse::json(200, "{}"), "لا يمكن حذف نوع الغرفة", false,
         Ui::Tone::Danger},
        {"delete html error", true, kHtml, "لا يمكن حذف نوع الغرفة", false, Ui::Tone::Danger},
    };
    openTab();
    for (const TypeWriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The bar is reset before each case, so the check at the end sees only this case's text.
        MessageBar::resetForTests();
        // The reply is registered for type 1's PUT or DELETE, and requests are cleared so that
        // front() is this case's request.
        backend.once(c.remove ? "DELETE" : "PUT", "/staff/room-types/1", c.reply);
        backend.clearRequests();
        // The spy is made before the click so it cannot miss a reload that finishes quickly.
        QSignalSpy loaded(tab, &RoomTypesTab::roomTypesLoaded);
        if (c.remove) {
            deleteType(1, Answer::Yes);
        } else {
            click(tab, "roomTypeEdit_1");
            click(dialog(), "roomTypeSave");
        }
        ASSERT_TRUE(backend.waitForRequests(1));
        const HttpRequest r = backend.requests().front();
        EXPECT_EQ(r.target, "/api/staff/room-types/1");
        if (c.remove) {
            EXPECT_EQ(r.method, "DELETE");
            // A delete sends no body, which is why its header check passes false.
            EXPECT_TRUE(r.body.isEmpty());
            expectHeaders(r, false);
        }
        // The busy state ends once the reply is handled, a reload it starts included.
        ASSERT_TRUE(waitUntil([&] { return !busy(); }));
        if (c.reloads) {
            // On success exactly one reload must finish, and it must be the only GET the tab sent.
            ASSERT_TRUE(waitUntil([&] { return loaded.count() == 1; }));
            EXPECT_EQ(backend.count("GET", "/staff/room-types"), 1);
        } else {
            // Without a reload, the only GET counted is the settling tab's first load; a second
            // one would mean the tab reloaded after a failure.
            settle();
            EXPECT_EQ(backend.count("GET", "/staff/room-types"), 1) << "only the settling tab's load";
        }
        EXPECT_EQ(MessageBar::shownTexts(), c.bar.isEmpty() ? QStringList() : QStringList{c.bar});
        // The bar's colour follows the case's tone: Neutral for these successes and Danger for
        // every failure.
        EXPECT_EQ(barColour(), c.bar.isEmpty() ? QString() : Ui::css(Ui::messageBarColour(c.tone)));
        // The default list is still registered, so the table keeps three rows whether or not the
        // tab reloaded.
        EXPECT_EQ(table()->rowCount(), 3) << "a refused delete keeps the type";
    }
}

// Neither No nor closing the confirmation sends a DELETE or shows the busy state. After a Yes,
// busy shows at once and ends with the delete's reply, while the reload it starts is still
// running.
TEST_F(RoomTypes, DeleteAsksFirstAndOnlyYesSends) {
    openTab();
    backend.clearRequests();
    click(tab, "roomTypeDelete_3");
    auto* d = modal<Ui::Dialog>("roomTypeDeleteConfirm");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Ui::plain(d->findChild<QLabel*>("roomTypeDeleteText")->text()),
              "هل أنت متأكد من رغبتك بحذف هذا التصنيف؟ لن تتم العملية إذا كانت هناك غرف مرتبطة به.");
    EXPECT_EQ(d->titleLabel()->text(), "تأكيد حذف نوع الغرفة");
    EXPECT_EQ(d->findChild<QPushButton*>("roomTypeDeleteYes")->text(), "نعم، حذف");
    EXPECT_EQ(d->findChild<QPushButton*>("roomTypeDeleteNo")->text(), "إلغاء");
    click(d, "roomTypeDeleteNo");
    deleteType(3, Answer::Closed);
    EXPECT_FALSE(busy());
    settle();
    EXPECT_EQ(backend.count("DELETE", "/staff/room-types/3"), 0);

    // The delete succeeds, and its reload returns an empty list, which in time shows the empty
    // label.
    backend.once("DELETE", "/staff/room-types/3",
                 HttpResponse{200, "application/json", R"({"status":"success"})", 150, false});
    backend.once("GET", "/staff/room-types", HttpResponse{200, "application/json", R"({"data":[]})", 300, false});
    deleteType(3, Answer::Yes);
    EXPECT_TRUE(busy()) << "from the moment the delete is sent";
    ASSERT_TRUE(waitUntil([&] { return backend.count("GET", "/staff/room-types") == 1; }));
    // The busy state ends with the delete's reply, while its reload still runs.
    ASSERT_TRUE(waitUntil([&] { return !busy(); }));
    // Busy has already ended while the old three rows are still shown, because the reload has not
    // finished yet.
    EXPECT_EQ(table()->rowCount(), 3);
    ASSERT_TRUE(waitUntil([&] { return tab->findChild<QLabel*>("roomTypesEmpty")->isVisible(); }));
}

} // namespace
