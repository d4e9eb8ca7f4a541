/*
 * Drives EmployeesManagementTab through its list, its create dialog and its permissions dialog
 * against scripted replies. openTab scripts the list reply, puts the tab into the host and waits
 * for its first employeesLoaded. Tests then press buttons by object name and check the requests
 * sent, the table, the dialogs and the message bars. The loaded spy counts every load, failed ones
 * included, so reloadAndWait(n) tells whether a write was followed by a reload.
 */
#include "AdminTestSupport.h"
#include "CaptureStdout.h"
#include "KeyboardUse.h"
#include "ui/ModalLayer.h"
#include "ui/WriteAction.h"

#include "operations/EmployeesManagementTab.h"
#include "ui/Badges.h"
#include "ui/Bidi.h"
#include "ui/RowTable.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// There are three accounts: one holds an unoffered code plus reception, one has no permissions
// key, and one has an empty list. Three permissions are offered, in the key order reception,
// accountant, invoices, along with three roles.
const QByteArray kList = R"({"status":"success","data":[
 {"id":5,"name":"لمى الخطيب","email":"reception@yasmin.test","role":"reception","permissions":["legacy_code","reception"]},
 {"id":6,"name":"يوسف المصري","email":"accountant@yasmin.test","role":"accountant"},
 {"id":7,"name":"هبة","email":"h@yasmin.test","role":"cleaner","permissions":[]}],
 "available_permissions":{"reception":"الاستقبال والحجوزات","accountant":"المحاسبة ودفتر الصندوق","invoices":"الفواتير"},
 "available_roles":["hotel_admin","reception","accountant"]})";

class EmployeesTabTest : public AdminTest {
protected:
    EmployeesManagementTab* openTab(const QByteArray& list = kList) {
        backend.onJson("GET", "/staff/employees", 200, list);
        auto* layout = new QVBoxLayout(host.get());
        tab = new EmployeesManagementTab(host.get());
        layout->addWidget(tab);
        // The spy is attached before show, and the wait expects exactly one load, the first.
        loaded = std::make_unique<QSignalSpy>(tab, &EmployeesManagementTab::employeesLoaded);
        tab->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return loaded->count() == 1; }, 5000));
        return tab;
    }

    Ui::RowTable* table() const { return child<Ui::RowTable>(tab, "employeesTable"); }

    // The dialog opened by a press of a row's permissions button.
    QDialog* openPermissions(const char* id) {
        // The button's object name ends in the account id, so "5" opens the first account's
        // permissions.
        click(tab, QStringLiteral("employeePermissions_") + id);
        return modal("permissionsDialog");
    }

    // The names of the dialog's check boxes from top to bottom and those that are ticked.
    static QStringList boxesInOrder(QDialog* dialog, bool tickedOnly = false) {
        QList<QCheckBox*> boxes = dialog->findChildren<QCheckBox*>();
        // findChildren does not return widgets in layout order, so the boxes are sorted by their
        // vertical position within the dialog.
        std::sort(boxes.begin(), boxes.end(), [dialog](QCheckBox* a, QCheckBox* b) {
            return a->mapTo(dialog, QPoint(0, 0)).y() < b->mapTo(dialog, QPoint(0, 0)).y();
        });
        QStringList names;
        for (QCheckBox* b : boxes)
            if (!tickedOnly || b->isChecked())
                names << b->objectName().mid(int(qstrlen("permissionCheck_")));
        return names;
    }

    // loads is the running total including the first load, not the number of new ones.
    void reloadAndWait(int loads) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded->count() == loads; }, 5000));
    }

    EmployeesManagementTab* tab = nullptr;
    std::unique_ptr<QSignalSpy> loaded;
};

TEST_F(EmployeesTabTest, ListShowsEveryAccountWithItsRoleAndPermissions) {
    openTab();
    const HttpRequest& r = backend.last();
    EXPECT_EQ(r.method, "GET");
    // The request goes to /api plus the path the scripted back-end was given.
    EXPECT_EQ(r.target, "/api/staff/employees");
    expectHeaders(r, false);

    Ui::RowTable* t = table();
    ASSERT_EQ(t->rowCount(), 3);
    EXPECT_EQ(t->cellText(0, 0), "لمى الخطيب");
    EXPECT_EQ(t->cellText(1, 1), "accountant@yasmin.test");
    EXPECT_EQ(child<Ui::StatusBadge>(tab, "employeeRole_5")->text(), "reception");
    EXPECT_EQ(child<Ui::StatusBadge>(tab, "employeePermission_5_0")->text(), "legacy_code");
    EXPECT_EQ(child<Ui::StatusBadge>(tab, "employeePermission_5_1")->text(), "reception");
    // There are only two codes, so there are badges 0 and 1 and no badge 2.
    EXPECT_EQ(child<Ui::StatusBadge>(tab, "employeePermission_5_2"), nullptr);
    // Missing and empty lists read alike.
    for (const char* id : {"6", "7"}) {
        auto* none = child<QLabel>(tab, QStringLiteral("employeeNoPermissions_") + id);
        ASSERT_NE(none, nullptr) << id;
        EXPECT_TRUE(none->isVisible());
        EXPECT_EQ(none->text(), "— لا توجد صلاحيات مضافة");
    }
}

// Eight codes cannot fit on one line, so the last chip must sit lower than the first yet still
// inside the row. The permissions column stays at most 400 wide.
TEST_F(EmployeesTabTest, ManyPermissionsWrapOntoFurtherLinesWithinTheRow) {
    openTab(R"({"data":[{"id":1,"name":"n","email":"e","role":"r","permissions":
        ["reception_desk","accountant_books","invoices_all","cleaning_rooms","maintenance_tickets",
         "reports_monthly","complaints_desk","deletion_logs"]}],"available_permissions":{},"available_roles":[]})");
    Ui::TableRow* row = table()->rowAt(0);
    ASSERT_NE(row, nullptr);
    auto* first = child<Ui::StatusBadge>(tab, "employeePermission_1_0");
    auto* last = child<Ui::StatusBadge>(tab, "employeePermission_1_7");
    ASSERT_TRUE(first && last);
    EXPECT_GT(last->mapTo(row, QPoint(0, 0)).y(), first->mapTo(row, QPoint(0, 0)).y()) << "the chips wrap";
    EXPECT_LE(last->mapTo(row, QPoint(0, last->height())).y(), row->height()) << "the last line is not cut";
    EXPECT_LE(table()->columnWidth(3), 400);
}

TEST_F(EmployeesTabTest, PermissionLinesFollowTheOrderTheBackEndSent) {
    openTab(R"({"data":[{"id":9,"name":"سامي","role":"reception","permissions":["mid"]}],
        "available_permissions":{"zeta":"آخر","alpha":"أول","mid":"وسط"},"available_roles":[]})");
    QDialog* d = openPermissions("9");
    ASSERT_NE(d, nullptr);
    // The boxes keep the object's key order zeta, alpha, mid rather than an alphabetical one. The
    // JSON reading must therefore keep the order of insertion.
    EXPECT_EQ(boxesInOrder(d), (QStringList{"zeta", "alpha", "mid"}));
    EXPECT_EQ(boxesInOrder(d, true), QStringList{"mid"});
    EXPECT_EQ(child<QCheckBox>(d, "permissionCheck_zeta")->text(), "آخر");
    EXPECT_EQ(Ui::plain(child<QLabel>(d, "permissionsTitle")->text()),
              "🛡️ منح صلاحيات إضافية للموظف: سامي");
    EXPECT_EQ(Ui::plain(child<QLabel>(d, "permissionsRole")->text()), "الدور الوظيفي الأساسي: reception");
}

// Trace: ticked starts as [reception]. Unticking gives [], ticking invoices gives [invoices], and
// re-ticking reception gives [invoices, reception]. The body puts the kept unoffered legacy_code
// first, then the ticked codes in the order they were ticked.
TEST_F(EmployeesTabTest, SavedPermissionsKeepUnofferedCodesAndTheOrderOfTicking) {
    openTab();
    backend.onJson("PUT", "/staff/employees/5/permissions", 200,
                   R"({"status":"success","message":"تم حفظ صلاحيات لمى."})");
    QDialog* d = openPermissions("5");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(boxesInOrder(d, true), QStringList{"reception"}) << "legacy_code has no line";
    child<QCheckBox>(d, "permissionCheck_reception")->click(); // off
    child<QCheckBox>(d, "permissionCheck_invoices")->click();  // on
    child<QCheckBox>(d, "permissionCheck_reception")->click(); // on again: now last
    click(d, "permissionsSave");
    EXPECT_EQ(ModalLayer::activeDialog(), nullptr) << "the dialog closes before the request";
    // Two requests are the list load and the PUT.
    ASSERT_TRUE(backend.waitForRequests(2));
    const HttpRequest& r = backend.requests()[1];
    EXPECT_EQ(r.method, "PUT");
    EXPECT_EQ(r.target, "/api/staff/employees/5/permissions");
    expectHeaders(r, true);
    EXPECT_EQ(r.body, R"({"permissions":["legacy_code","invoices","reception"]})");
    reloadAndWait(2);
    // The save's bar has the default look: neither a success's green nor a refusal's red.
    EXPECT_EQ(shownBars(), (QList<ShownBar>{{"تم حفظ صلاحيات لمى.", Ui::Tone::Neutral}}));
    EXPECT_EQ(backend.count("GET", "/staff/employees"), 2);

    // Without a message the fixed text; an account without a list starts with nothing ticked.
    MessageBar::dismissVisible();
    // An empty object carries no message, which leads to the fixed text checked below.
    backend.onJson("PUT", "/staff/employees/6/permissions", 200, "{}");
    d = openPermissions("6");
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(boxesInOrder(d, true).isEmpty());
    click(d, "permissionsSave");
    reloadAndWait(3);
    EXPECT_EQ(lastShownBar(), (ShownBar{"تم حفظ الصلاحيات بنجاح.", Ui::Tone::Neutral}));
    EXPECT_EQ(backend.requestsTo("PUT", "/staff/employees/6/permissions").at(0).body, R"({"permissions":[]})");
}

TEST_F(EmployeesTabTest, AClickOutsideClosesBothDialogsAndSendsNothing) {
    openTab();
    // The permissions dialog drops its working list: opened again it shows what the account has.
    QPointer<QDialog> d = openPermissions("5");
    ASSERT_TRUE(d);
    child<QCheckBox>(d, "permissionCheck_invoices")->click();
    clickOutside(d);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d || !d->isVisible(); }, 2000));
    d = openPermissions("5");
    ASSERT_TRUE(d);
    // The invoices tick was dropped: reopening shows only the account's stored reception.
    EXPECT_EQ(boxesInOrder(d, true), QStringList{"reception"});
    clickOutside(d);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d || !d->isVisible(); }, 2000));

    click(tab, "employeesCreate");
    QPointer<QDialog> create = modal("createEmployeeDialog");
    ASSERT_TRUE(create);
    child<QLineEdit>(create, "createEmployeeName")->setText(QStringLiteral("سامي"));
    clickOutside(create);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !create || !create->isVisible(); }, 2000));
    EXPECT_EQ(ModalLayer::activeDialog(), nullptr);
    QTest::qWait(50);
    // The single request is the load; neither discarded dialog sent anything.
    EXPECT_EQ(backend.requests().size(), 1u) << "only the list's load";
}

// The dialog is gone by the time the permissions are sent: what does not go through is said in red.
TEST_F(EmployeesTabTest, ARefusedOrBrokenSaveSaysSoInRedAndDoesNotReload) {
    openTab();
    const struct {
        const char* name;
        HttpResponse reply;
        QString bar; // how the red bar begins
    } cases[] = {
        {"refused", HttpResponse::json(403, R"({"message":"ليس لديك صلاحية."})"), "ليس لديك صلاحية."},
        // Without a message of its own, the bar says in Arabic what kind of failure it was.
        {"refused without a message", HttpResponse::json(403, "{}"), WriteAction::kindText(Api::ErrorKind::Server)},
        {"html error page",
         {500, "text/html", "<html><body>Server Error</body></html>"},
         WriteAction::kindText(Api::ErrorKind::Unreadable)},
        {"empty 200", {200, "application/json", ""}, WriteAction::kindText(Api::ErrorKind::Unreadable)},
        {"200 cut off after its head", cutOff(HttpResponse::json(200, "{}")),
         WriteAction::kindText(Api::ErrorKind::NoConnection)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Bars are cleared per case so lastShownBar belongs to this save alone.
        MessageBar::resetForTests();
        backend.once("PUT", "/staff/employees/5/permissions", c.reply);
        const int puts = backend.count("PUT", "/staff/employees/5/permissions");
        QDialog* d = openPermissions("5");
        ASSERT_NE(d, nullptr);
        click(d, "permissionsSave");
        WAIT_TRUE(backend.count("PUT", "/staff/employees/5/permissions") == puts + 1, 5000);
        WAIT_TRUE(!MessageBar::shownTexts().isEmpty(), 5000);
        const ShownBar bar = lastShownBar();
        EXPECT_EQ(bar.text, c.bar);
        EXPECT_EQ(bar.tone, Ui::Tone::Danger);
        EXPECT_EQ(backend.count("GET", "/staff/employees"), 1);
    }
    // A saved list whose message is not a text is saved all the same.
    MessageBar::resetForTests();
    // A message that is an object, not a string, falls back to the fixed success text in neutral
    // tone.
    backend.once("PUT", "/staff/employees/5/permissions", HttpResponse::json(200, R"({"message":{"ar":"x"}})"));
    click(openPermissions("5"), "permissionsSave");
    WAIT_TRUE(backend.count("GET", "/staff/employees") == 2, 5000);
    EXPECT_EQ(lastShownBar(), (ShownBar{"تم حفظ الصلاحيات بنجاح.", Ui::Tone::Neutral}));
    // Cancel sends nothing.
    QDialog* d = openPermissions("5");
    child<QCheckBox>(d, "permissionCheck_invoices")->click();
    click(d, "permissionsCancel");
    QTest::qWait(50);
    // Five failed PUTs and the one saved with the object message make 6; Cancel adds none.
    EXPECT_EQ(backend.count("PUT", "/staff/employees/5/permissions"), 6);
}

// Each bad reply still fires employeesLoaded, yet the table keeps its three rows and the dialog
// its three offered codes, and no bar is shown. Only the final reply, whose data is null and whose
// other keys are missing, replaces all three lists with empty ones.
TEST_F(EmployeesTabTest, AFailedOrMisshapenLoadKeepsAllThreeLists) {
    openTab();
    const struct {
        const char* name;
        HttpResponse reply;
    } cases[] = {
        {"paged data",
         HttpResponse::json(
             200, R"({"data":{"data":[{"id":1,"name":"x"}]},"available_permissions":{},"available_roles":[]})")},
        {"permissions as a list",
         HttpResponse::json(200,
                            R"({"data":[{"id":1,"name":"x"}],"available_permissions":["a"],"available_roles":[]})")},
        {"roles as an object",
         HttpResponse::json(200,
                            R"({"data":[{"id":1,"name":"x"}],"available_permissions":{},"available_roles":{"a":1}})")},
        {"html error page", {500, "text/html", "<html>oops</html>"}},
        {"truncated", HttpResponse::json(200, R"({"data":[{"id":1)")},
        {"not found", HttpResponse::json(404, R"({"data":[]})")},
    };
    int loads = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend.once("GET", "/staff/employees", c.reply);
        click(tab, "employeesRefresh");
        reloadAndWait(++loads);
        ASSERT_EQ(table()->rowCount(), 3);
        EXPECT_EQ(table()->cellText(0, 0), "لمى الخطيب");
        QDialog* d = openPermissions("5");
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(boxesInOrder(d), (QStringList{"reception", "accountant", "invoices"}));
        // reject closes the dialog; qWait(0) lets that close be handled before the next refresh.
        d->reject();
        QTest::qWait(0);
    }
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
    // Missing keys are empty lists: all three are replaced.
    backend.once("GET", "/staff/employees", HttpResponse::json(200, R"({"status":"success","data":null})"));
    click(tab, "employeesRefresh");
    reloadAndWait(++loads);
    EXPECT_EQ(table()->rowCount(), 0);
    EXPECT_NE(child<QWidget>(tab, "employeesTable"), nullptr) << "the headings stay";
}

// The name and email are trimmed, including a tab. The password is sent exactly as typed, with its
// spaces and escaped quotes. CaptureStdout checks that the password never reaches standard output.
TEST_F(EmployeesTabTest, CreateSendsThePasswordAsTypedAndTheTrimmedNames) {
    openTab();
    backend.onJson("POST", "/staff/employees", 200,
                   R"({"status":"success","message":"تم إنشاء حساب الموظف ريم بنجاح."})");
    CaptureStdout out;
    click(tab, "employeesCreate");
    QDialog* d = modal("createEmployeeDialog");
    ASSERT_NE(d, nullptr);
    auto* role = child<QComboBox>(d, "createEmployeeRole");
    ASSERT_EQ(role->count(), 3);
    // The combo defaults to the first offered role; index 2 is the third role, accountant.
    EXPECT_EQ(role->currentText(), "hotel_admin");
    role->setCurrentIndex(2);
    // QComboBox emits activated only on a user's choice, not on setCurrentIndex, so the test emits
    // it itself.
    emit role->activated(2);
    auto* password = child<QLineEdit>(d, "createEmployeePassword");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    child<QLineEdit>(d, "createEmployeeName")->setText("  ريم حداد ");
    child<QLineEdit>(d, "createEmployeeEmail")->setText(" reem@yasmin.test\t");
    password->setText("  s3cret \"pw\"  ");
    click(d, "createEmployeeSubmit");
    EXPECT_EQ(ModalLayer::activeDialog(), nullptr);
    ASSERT_TRUE(backend.waitForRequests(2));
    const HttpRequest& r = backend.requests()[1];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/api/staff/employees");
    expectHeaders(r, true);
    EXPECT_EQ(r.body, R"({"name":"ريم حداد","email":"reem@yasmin.test","password":"  s3cret \"pw\"  ",)"
                      R"("role":"accountant","permissions":[]})");
    reloadAndWait(2);
    EXPECT_EQ(lastShownBar(), (ShownBar{"تم إنشاء حساب الموظف ريم بنجاح.", Ui::Tone::Success})) << "a green bar";
    EXPECT_FALSE(out.text().contains("s3cret")) << "the password is never written out";
}

// Tab runs through the dialog's inputs and buttons and wraps from the last button to the first
// input: the scrolling body is no stop of its own, and every stop is named for assistive tools.
TEST_F(EmployeesTabTest, TabGoesRoundTheDialogsInputsAndButtonsOnly) {
    // Focus starts on the last stop. N presses of Tab must then visit stops[0] through stops[N−1],
    // which means the first press wraps round to the first input and the last press lands back on
    // the starting button.
    openTab();
    const struct {
        const char* opener;
        const char* dialog;
        QStringList stops;
    } cases[] = {
        {"employeesCreate",
         "createEmployeeDialog",
         {"createEmployeeName", "createEmployeeEmail", "createEmployeePassword", "createEmployeeRole",
          "createEmployeeCancel", "createEmployeeSubmit"}},
        {"employeePermissions_5",
         "permissionsDialog",
         {"permissionCheck_reception", "permissionCheck_accountant", "permissionCheck_invoices", "permissionsCancel",
          "permissionsSave"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        click(tab, c.opener);
        QDialog* d = modal(c.dialog);
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
        // Focus may arrive later than setFocus returns, hence the wait that follows.
        child<QWidget>(d, c.stops.back())->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == child<QWidget>(d, c.stops.back()); }));
        QStringList seen;
        for (int i = 0; i < c.stops.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            ASSERT_NE(now, nullptr);
            seen << now->objectName();
            EXPECT_FALSE(now->accessibleName().isEmpty()) << now->objectName().toStdString() << " has no name";
        }
        EXPECT_EQ(seen, c.stops) << "from the last button on: " << seen.join(' ').toStdString();
        d->reject();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ModalLayer::activeDialog() == nullptr; }));
    }
}

// Each case leaves one field blank after trimming. A password of spaces and a tab counts as blank,
// even though a real password is sent untrimmed. The dialog stays open, and no POST or bar
// follows.
TEST_F(EmployeesTabTest, BlankFieldsKeepTheDialogOpenAndSendNothing) {
    openTab();
    const struct {
        const char* name;
        const char* email;
        const char* password;
    } cases[] = {{"", "a@b.test", "password1"}, {"سعيد", "  ", "password1"}, {"سعيد", "a@b.test", " \t "}};
    click(tab, "employeesCreate");
    QDialog* d = modal("createEmployeeDialog");
    ASSERT_NE(d, nullptr);
    for (const auto& c : cases) {
        child<QLineEdit>(d, "createEmployeeName")->setText(QString::fromUtf8(c.name));
        child<QLineEdit>(d, "createEmployeeEmail")->setText(QString::fromUtf8(c.email));
        child<QLineEdit>(d, "createEmployeePassword")->setText(QString::fromUtf8(c.password));
        click(d, "createEmployeeSubmit");
        EXPECT_EQ(ModalLayer::activeDialog(), d) << c.name << "|" << c.email;
    }
    QTest::qWait(50);
    EXPECT_EQ(backend.count("POST", "/staff/employees"), 0);
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
}

TEST_F(EmployeesTabTest, WithoutOfferedRolesTheAccountIsAReceptionist) {
    // No offered roles leaves the combo empty, and the body then carries "reception".
    openTab(R"({"data":[],"available_permissions":{},"available_roles":[]})");
    // An empty object has no message, so the fixed creation text appears.
    backend.onJson("POST", "/staff/employees", 200, "{}");
    click(tab, "employeesCreate");
    QDialog* d = modal("createEmployeeDialog");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(child<QComboBox>(d, "createEmployeeRole")->count(), 0);
    child<QLineEdit>(d, "createEmployeeName")->setText("سعيد");
    child<QLineEdit>(d, "createEmployeeEmail")->setText("s@y.test");
    child<QLineEdit>(d, "createEmployeePassword")->setText("password1");
    click(d, "createEmployeeSubmit");
    reloadAndWait(2);
    EXPECT_EQ(backend.requestsTo("POST", "/staff/employees").at(0).body,
              R"({"name":"سعيد","email":"s@y.test","password":"password1","role":"reception","permissions":[]})");
    EXPECT_EQ(lastShownBar(), (ShownBar{"تم إنشاء حساب الموظف بنجاح.", Ui::Tone::Success})) << "a green bar";
}

// Every failure, a 201 included, yields exactly one red bar, either the back-end's message or the
// fixed failure text. The GET count stays 1, so nothing reloads.
TEST_F(EmployeesTabTest, ARefusedOrBrokenCreationShowsTheMessageOrItsTextInRed) {
    openTab();
    const struct {
        const char* name;
        HttpResponse reply;
        QStringList bars; // each on a red bar
    } cases[] = {
        {"refused",
         HttpResponse::json(422, R"({"message":"البريد الإلكتروني مستخدم لحساب آخر."})"),
         {"البريد الإلكتروني مستخدم لحساب آخر."}},
        {"refused without a message", HttpResponse::json(422, "{}"), {"فشل الإنشاء."}},
        {"201 is not a success", HttpResponse::json(201, R"({"status":"success"})"), {"فشل الإنشاء."}},
        // The typed account is gone with the dialog: an error is said too.
        {"html error page", {500, "text/html", "<html/>"}, {"فشل الإنشاء."}},
        {"empty 200", {200, "application/json", ""}, {"فشل الإنشاء."}},
        {"200 cut off after its head", cutOff(HttpResponse::json(200, "{}")), {"فشل الإنشاء."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBar::resetForTests();
        backend.once("POST", "/staff/employees", c.reply);
        const int posts = backend.count("POST", "/staff/employees");
        click(tab, "employeesCreate");
        QDialog* d = modal("createEmployeeDialog");
        ASSERT_NE(d, nullptr);
        child<QLineEdit>(d, "createEmployeeName")->setText("سعيد");
        child<QLineEdit>(d, "createEmployeeEmail")->setText("s@y.test");
        child<QLineEdit>(d, "createEmployeePassword")->setText("password1");
        click(d, "createEmployeeSubmit");
        WAIT_TRUE(backend.count("POST", "/staff/employees") == posts + 1, 5000);
        WAIT_TRUE(!MessageBar::shownTexts().isEmpty(), 5000);
        QList<ShownBar> red;
        for (const QString& text : c.bars)
            red.push_back({text, Ui::Tone::Danger});
        EXPECT_EQ(shownBars(), red);
        EXPECT_EQ(backend.count("GET", "/staff/employees"), 1) << "nothing reloads";
    }
}

// The owner account from loginAsOwner sees both buttons. Pressing them opens no dialog, shows no
// bar and sends nothing beyond the first load.
TEST_F(EmployeesTabTest, TheReadOnlyOwnerSeesBothButtonsButNothingOpens) {
    loginAsOwner();
    openTab();
    for (const char* button : {"employeesCreate", "employeePermissions_5"}) {
        auto* b = child<QAbstractButton>(tab, QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        EXPECT_TRUE(b->isVisible());
        b->click();
        QTest::qWait(20);
        EXPECT_EQ(ModalLayer::activeDialog(), nullptr) << button;
    }
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
    EXPECT_EQ(backend.requests().size(), 1u);
}

// A manager at the keyboard: a write through either dialog closes it, the list reloads, and the
// keyboard is back on the button that opened the dialog, not in the side bar.
TEST_F(EmployeesTabTest, AfterACreationOrASavedPermissionTheKeyboardIsBackOnItsButton) {
    struct Case {
        const char* name;
        const char* button;
        const char* dialog;
        std::function<void(QDialog*)> fill;
        const char* submit;
        QByteArray method;
        QByteArray path;
    };
    const Case cases[] = {
        {"create", "employeesCreate", "createEmployeeDialog",
         [](QDialog* d) {
             child<QLineEdit>(d, "createEmployeeName")->setText("ريم");
             child<QLineEdit>(d, "createEmployeeEmail")->setText("reem@yasmin.test");
             child<QLineEdit>(d, "createEmployeePassword")->setText("pw");
         },
         "createEmployeeSubmit", "POST", "/staff/employees"},
        {"permissions", "employeePermissions_6", "permissionsDialog",
         [](QDialog* d) { child<QCheckBox>(d, "permissionCheck_invoices")->click(); }, "permissionsSave", "PUT",
         "/staff/employees/6/permissions"},
    };
    // The side bar sits before the tab, so focus falling back to the start of the window would
    // land on it.
    QPushButton* sidebar = KeyboardUse::addSidebar(host.get());
    backend.onJson("GET", "/staff/employees", 200, kList);
    tab = KeyboardUse::openBelowSidebar<EmployeesManagementTab>(host.get(), &EmployeesManagementTab::employeesLoaded);
    // A new spy is needed because this test builds its own tab. It is attached after the first
    // load, so the counts below are taken relative to loadsBefore.
    loaded = std::make_unique<QSignalSpy>(tab, &EmployeesManagementTab::employeesLoaded);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.onJson(c.method, c.path, 200, R"({"status":"success"})");
        // Each case reaches the button as the Tab key would and presses it with Space.
        KeyboardUse::focusAsByTab(child<QWidget>(tab, c.button));
        KeyboardUse::press(Qt::Key_Space);
        QDialog* d = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (d = modal(c.dialog)) != nullptr; }, 2000));
        c.fill(d);
        const int loadsBefore = int(loaded->count());
        click(d, c.submit);
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded->count() == loadsBefore + 1; }, 5000));
        EXPECT_EQ(backend.count(c.method, c.path), 1);
        // After the reload, focus must be on the same button that opened the dialog, not on the
        // side bar.
        EXPECT_EQ(KeyboardUse::focusName(), QString::fromLatin1(c.button));
        EXPECT_NE(QApplication::focusWidget(), sidebar);
        // Bars are cleared so the next case starts with none shown.
        MessageBar::resetForTests();
    }
}

} // namespace
