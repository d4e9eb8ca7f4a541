/*
 * Tests the check-out dialog on its own. It covers the summary built from booking and room JSON,
 * the total of stay price plus typed services, the POST body, and what success, refusal, timeout,
 * an unreadable reply and a late reply do. The fixture's open builds a fresh dialog whose success
 * callback increments successes. Tests that open several dialogs delete each one before the next,
 * because open overwrites the pointer. The request timeout is set on the class, not on one dialog,
 * so TearDown puts back the 20000 ms value that DefaultBody expects.
 */
#include "ReceptionTestSupport.h"
#include "ui/WriteAction.h"

#include "reception/CheckoutBookingDialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

// The top-level guest_name and room_number sit beside a nested guest, and the test expects "Lina",
// the top-level name. The price is a string with a thousands comma, which becomes 1250.5.
const char* kBooking = R"({"id":41,"guest_name":"Lina","guest":{"name":"Other"},"room_number":"999",
  "check_in":"2024-05-01","check_out":"2024-05-04","total_price":"1,250.5","currency":"USD"})";

class CheckoutDialog : public ReceptionTest {
protected:
    void TearDown() override {
        // The timeout is class-wide, so restoring it here keeps a shortened value from leaking
        // into later tests.
        CheckoutBookingDialog::setTimeoutMs(20000);
        ReceptionTest::TearDown();
    }

    // room defaults to an empty Json. QDialog::open returns at once (window-modal), so the test
    // goes on while the dialog is up.
    CheckoutBookingDialog* open(const Json& booking, const Json& room = Json()) {
        dialog = new CheckoutBookingDialog(
            booking, room, [this] { ++successes; }, host.get());
        dialog->open();
        return dialog;
    }

    QString text(const char* name) { return dialog->findChild<QLabel*>(name)->text(); }
    // The emoji drawn at the start of the invoice note, or nothing.
    QString noteIcon() {
        auto* icon = dialog->findChild<QLabel*>("checkoutInvoiceNote")->findChild<QLabel*>("noteIcon");
        // Empty unless the icon label exists, is visible within the dialog and has a pixmap. Then
        // its accessibleName names the emoji.
        return icon && icon->isVisibleTo(dialog) && !icon->pixmap().isNull() ? icon->accessibleName() : QString();
    }
    QLineEdit* edit(const char* name) { return dialog->findChild<QLineEdit*>(name); }

    CheckoutBookingDialog* dialog = nullptr;
    int successes = 0;
};

// Runs two bookings at two window heights. The unpaid and paid notes differ in length, so content
// height differs too.
TEST_F(CheckoutDialog, StandsAsHighAsItsContent) {
    // Unpaid and paid (the notes differ in length), at the start size and in a low window.
    for (const char* booking : {kBooking, R"({"id":2,"total_price":10,"invoice":{"status":"paid","total":10}})"}) {
        for (const int windowHeight : {720, 480}) {
            host->resize(1280, windowHeight);
            QApplication::processEvents();
            open(Json::parse(booking));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
            QApplication::processEvents();
            const std::string what = std::string(booking) + " in " + std::to_string(windowHeight);
            QScrollArea* scroll = dialog->scrollArea();
            auto* total = dialog->findChild<QWidget*>("checkoutTotalBox");
            ASSERT_TRUE(scroll && total);
            EXPECT_LE(dialog->height(), windowHeight - 40) << what;
            // The bottom edge of the total box, in viewport coordinates, for comparing against the
            // viewport height.
            const int totalBottom = total->mapTo(scroll->viewport(), QPoint(0, total->height())).y();
            if (windowHeight == 720) {
                // All of it in sight, and no empty band under the total.
                EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << what;
                EXPECT_LE(totalBottom, scroll->viewport()->height()) << what;
                EXPECT_LE(scroll->viewport()->height() - totalBottom, 2 * Ui::Space::Medium) << what;
            } else {
                EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << what << ": the body scrolls instead";
            }
            // Each pass deletes its dialog so the next open starts clean.
            delete dialog;
        }
    }
}

TEST_F(CheckoutDialog, DefaultBodyTargetHeadersAndSuccessReturnsTheReply) {
    // The passed room JSON takes precedence over the booking's own "999".
    open(Json::parse(kBooking), Json{{"room_number", "210"}, {"room_type", "Suite"}});
    EXPECT_TRUE(text("checkoutGuest").contains("Lina"));
    EXPECT_EQ(text("checkoutRoom"), "🚪 غرفة 210 (Suite)");
    EXPECT_EQ(text("checkoutStayPrice"), "أجرة الإقامة: 1,250.50 USD"); // commas removed before parsing
    EXPECT_EQ(text("checkoutTotal"), "1,250.50 USD");
    EXPECT_EQ(CheckoutBookingDialog::timeoutMs(), 20000);

    backend.once("POST", "/staff/bookings/41/check-out",
                 HttpResponse::json(200, R"({"message":"done","invoice":{"id":3}})"));
    click(dialog, "checkoutConfirm");
    ASSERT_TRUE(backend.waitForRequests(1));
    const HttpRequest& r = backend.last();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/api/staff/bookings/41/check-out");
    // With nothing typed, the defaults are sent: amount 0.0, an empty description and cash.
    EXPECT_EQ(r.body, R"({"service_amount":0.0,"service_description":"","payment_method":"cash"})");
    expectHeaders(r, true);
    // Success closes the dialog as Accepted, keeps the parsed reply, and calls the callback once.
    ASSERT_TRUE(waitUntil([&] { return !dialog->isVisible(); }, 5000));
    ASSERT_TRUE(dialog->checkoutReply().has_value());
    EXPECT_EQ((*dialog->checkoutReply())["invoice"]["id"], 3);
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(CheckoutDialog, TypedServicesAndPaymentMethodTravelAndUpdateTheTotal) {
    struct Case {
        const char* amount;
        const char* description;
        const char* chip;
        const char* total;
        const char* body;
    } cases[] = {
        {"1,500", "  ميني بار  ", "checkoutPayment_card", "2,750.50 USD",
         R"({"service_amount":1500.0,"service_description":"ميني بار","payment_method":"card"})"},
        {" 12.25 ", "", "checkoutPayment_bank", "1,262.75 USD",
         R"({"service_amount":12.25,"service_description":"","payment_method":"bank"})"},
        {"  ", "x", "checkoutPayment_cash", "1,250.50 USD",
         R"({"service_amount":0.0,"service_description":"x","payment_method":"cash"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        backend.clearRequests();
        open(Json::parse(kBooking));
        edit("checkoutServiceAmount")->setText(QString::fromUtf8(c.amount));
        edit("checkoutServiceDescription")->setText(QString::fromUtf8(c.description));
        click(dialog, c.chip);
        EXPECT_EQ(text("checkoutTotal"), QString::fromUtf8(c.total));
        backend.once("POST", "/staff/bookings/41/check-out", HttpResponse::json(200, "{}"));
        click(dialog, "checkoutConfirm");
        ASSERT_TRUE(backend.waitForRequests(1));
        EXPECT_EQ(backend.last().body, QByteArray(c.body));
        ASSERT_TRUE(waitUntil([&] { return !dialog->isVisible(); }, 5000));
        delete dialog;
    }
}

TEST_F(CheckoutDialog, ServicesThatDoNotReadAreRefusedInPlaceAndAddNothingToTheTotal) {
    // These inputs are refused: commas outside thousands groups, Arabic-Indic digits, letters and
    // a negative number. Each leaves the total at the stay price, sends nothing, marks the field
    // through its "invalid" property and keeps confirm enabled.
    for (const char* typed : {"1,5", "10,00", "1,50,0", "١٥٠٠", "abc", "-5"}) {
        SCOPED_TRACE(typed);
        open(Json::parse(kBooking));
        QLineEdit* amount = edit("checkoutServiceAmount");
        amount->setText(QString::fromUtf8(typed));
        EXPECT_EQ(text("checkoutTotal"), "1,250.50 USD"); // the stay price alone
        click(dialog, "checkoutConfirm");
        QTest::qWait(50);
        EXPECT_TRUE(backend.requests().empty());
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(amount->property("invalid").toBool());
        EXPECT_TRUE(dialog->findChild<QWidget*>("checkoutConfirm")->isEnabled());
        QTest::keyClick(amount, Qt::Key_Backspace); // typing again takes the mark away
        EXPECT_FALSE(amount->property("invalid").toBool());
        delete dialog;
    }
    EXPECT_EQ(successes, 0);
}

TEST_F(CheckoutDialog, SummaryFallbacksAndInvoiceNote) {
    // The invoice here is the string "paid", not an object, so the note is not marked paid. The
    // room comes from the nested room with a numeric number.
    open(Json::parse(R"({"id":1,"guest":{"name":"Karim"},"invoice":"paid",
                         "room":{"room_number":12,"room_type":{"name":"Deluxe"}},"total_price":100})"));
    EXPECT_TRUE(text("checkoutGuest").contains("Karim"));
    EXPECT_EQ(text("checkoutRoom"), "🚪 غرفة 12 (Deluxe)");
    EXPECT_FALSE(dialog->findChild<QLabel*>("checkoutInvoiceNote")->property("paid").toBool());
    delete dialog;

    // With no guest, a fallback label is shown. The room JSON has only "type", so the number is a
    // dash. The paid invoice's 75000 is formatted with a thousands comma and two decimals, and the
    // total is still 100 + 50 = 150.
    open(Json::parse(R"({"id":1,"currency":"SYP","total_price":100,"invoice":{"status":"paid","total":75000}})"),
         Json{{"type", "Twin"}});
    EXPECT_TRUE(text("checkoutGuest").contains("نزيل"));
    EXPECT_EQ(text("checkoutRoom"), "🚪 غرفة — (Twin)");
    EXPECT_TRUE(text("checkoutInvoiceNote").contains("الفاتورة مسددة مسبقاً بقيمة 75,000.00 SYP"));
    EXPECT_EQ(noteIcon(), "✅");
    edit("checkoutServiceAmount")->setText("50");
    EXPECT_EQ(text("checkoutTotal"), "150.00 SYP"); // stay price plus services, paid or not
}

// A 422 with a message shows that message in red and keeps the dialog, the typed amount and the
// callback untouched. A second try with an empty 500 falls back to a fixed failure text.
TEST_F(CheckoutDialog, RefusalShowsTheMessageAndKeepsTheInput) {
    open(Json::parse(kBooking));
    edit("checkoutServiceAmount")->setText("20");
    backend.once("POST", "/staff/bookings/41/check-out", HttpResponse::json(422, R"({"message":"للنزيل رصيد مفتوح"})"));
    click(dialog, "checkoutConfirm");
    ASSERT_TRUE(waitUntil([&] { return (lastBar()) == (QString("للنزيل رصيد مفتوح")); }, 5000)) << "lastBar()";
    EXPECT_EQ(lastShownBar().tone, Ui::Tone::Danger) << "a red bar";
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(edit("checkoutServiceAmount")->text(), "20");
    EXPECT_FALSE(dialog->checkoutReply().has_value());
    EXPECT_EQ(successes, 0);

    MessageBar::dismissVisible(); // bars queue behind the visible one
    backend.once("POST", "/staff/bookings/41/check-out", HttpResponse::json(500, "{}"));
    click(dialog, "checkoutConfirm"); // enabled again
    ASSERT_TRUE(waitUntil([&] { return (lastBar()) == (QString("فشل تسجيل المغادرة.")); }, 5000)) << "lastBar()";
    EXPECT_EQ(lastShownBar().tone, Ui::Tone::Danger) << "a red bar";
    EXPECT_EQ(backend.count("POST", "/staff/bookings/41/check-out"), 2);
}

// The time-out case drops the reply with a 300 ms timeout. The HTML case answers 502, with a long
// timeout so the reply wins. Both must open the global error dialog with the fixed prefix plus the
// kind's text. While the request is in flight confirm is disabled, and afterwards it is enabled
// again.
TEST_F(CheckoutDialog, TimeoutAndHtmlErrorOpenTheGlobalErrorDialog) {
    struct Case {
        const char* name;
        HttpResponse reply;
        Api::ErrorKind kind; // its Arabic text follows the dialog's own, never the transport's words
        int timeoutMs;       // long where the answer must arrive first, also on a loaded machine
    } cases[] = {
        {"time-out", HttpResponse{200, "application/json", "{}", 0, true}, Api::ErrorKind::Timeout, 300},
        {"html", HttpResponse{502, "text/html", "<html>bad gateway</html>", 0, false}, Api::ErrorKind::Unreadable,
         20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckoutBookingDialog::setTimeoutMs(c.timeoutMs);
        open(Json::parse(kBooking));
        backend.once("POST", "/staff/bookings/41/check-out", c.reply);
        click(dialog, "checkoutConfirm");
        auto* confirm = dialog->findChild<QWidget*>("checkoutConfirm");
        EXPECT_FALSE(confirm->isEnabled()); // one request in flight per dialog
        QWidget* error = nullptr;
        ASSERT_TRUE(
            waitUntil([&] { return (error = host->findChild<QWidget*>("globalErrorDialog")) != nullptr; }, 5000));
        const QString message = error->findChild<QLabel*>("globalErrorMessage")->text();
        EXPECT_TRUE(message.startsWith("حدث خطأ أثناء إتمام عملية تسجيل المغادرة والسداد: ")) << message.toStdString();
        EXPECT_EQ(message,
                  QStringLiteral("حدث خطأ أثناء إتمام عملية تسجيل المغادرة والسداد: ") + WriteAction::kindText(c.kind));
        EXPECT_EQ(error->windowTitle(), "تنبيه أثناء تسجيل المغادرة");
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(confirm->isEnabled());
        EXPECT_FALSE(dialog->checkoutReply().has_value());
        // The error stands above the check-out dialog, takes the keyboard and its button a person's
        // click; then the check-out dialog has the keyboard again.
        QPointer<QWidget> shown(error);
        EXPECT_EQ(ModalLayer::activeDialog(), error);
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == error; }, 2000));
        auto* ok = error->findChild<QPushButton*>("globalErrorOk");
        ASSERT_NE(ok, nullptr);
        // The OK button is clicked through the window's real input path, so the test also checks
        // that the error window receives mouse input.
        QTest::mouseClick(error->windowHandle(), Qt::LeftButton, {}, ok->mapTo(error, ok->rect().center()));
        ASSERT_TRUE(waitUntil([&] { return shown.isNull() || !shown->isVisible(); }, 2000));
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == dialog; }, 2000));
        EXPECT_EQ(ModalLayer::activeDialog(), dialog);
        // shown may already be null if the error dialog deleted itself, and deleting a null
        // pointer does nothing.
        delete shown.data();
        delete dialog;
    }
    EXPECT_EQ(successes, 0);
}

TEST_F(CheckoutDialog, AReplyAfterCancelIsDropped) {
    open(Json::parse(kBooking));
    // The reply is delayed 300 ms, and the 500 ms wait lets it arrive after the cancel. Arriving
    // after the cancel, it must store nothing, call nothing and show no bar.
    backend.once("POST", "/staff/bookings/41/check-out", HttpResponse{200, "application/json", "{}", 300, false});
    click(dialog, "checkoutConfirm");
    ASSERT_TRUE(backend.waitForRequests(1));
    click(dialog, "checkoutCancel"); // stays available while sending
    QTest::qWait(500);
    EXPECT_FALSE(dialog->checkoutReply().has_value());
    EXPECT_EQ(successes, 0);
    EXPECT_TRUE(MessageBar::shownTexts().isEmpty());
}

// Neither Return nor Enter in the amount field may submit or reset the chosen payment. A later
// confirm then sends 15.0 with card.
TEST_F(CheckoutDialog, EnterInTheAmountFieldKeepsTheChosenPaymentAndSendsNothing) {
    open(Json::parse(kBooking));
    dialog->show();
    click(dialog, "checkoutPayment_card");
    QLineEdit* amount = edit("checkoutServiceAmount");
    amount->setFocus();
    amount->setText("15");
    QTest::keyClick(amount, Qt::Key_Return);
    QTest::keyClick(amount, Qt::Key_Enter);
    QApplication::processEvents();
    EXPECT_TRUE(dialog->findChild<QPushButton*>("checkoutPayment_card")->isChecked());
    EXPECT_FALSE(dialog->findChild<QPushButton*>("checkoutPayment_cash")->isChecked());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(backend.requests().size(), 0u) << "Enter submits nothing";

    backend.once("POST", "/staff/bookings/41/check-out", HttpResponse::json(200, R"({"message":"done"})"));
    click(dialog, "checkoutConfirm");
    ASSERT_TRUE(backend.waitForRequests(1));
    EXPECT_EQ(backend.last().body, R"({"service_amount":15.0,"service_description":"","payment_method":"card"})");
}

TEST_F(CheckoutDialog, TheSummaryShowsTheGuestAsTextAndTheNoteReadsRightToLeft) {
    // The guest name contains markup and an ampersand and must appear literally, in a plain-text,
    // bold label. The note must stay right-to-left even though an emoji icon precedes its text.
    open(Json::parse(R"({"id":1,"guest_name":"<b>Tom & Jerry</b>","total_price":10})"));
    EXPECT_EQ(text("checkoutGuest"), "<b>Tom & Jerry</b>"); // a name, never markup
    EXPECT_EQ(dialog->findChild<QLabel*>("checkoutGuest")->textFormat(), Qt::PlainText);
    EXPECT_TRUE(dialog->findChild<QLabel*>("checkoutGuest")->font().bold());
    const QString note = text("checkoutInvoiceNote");
    EXPECT_TRUE(note.isRightToLeft()) << "an information sign first must not turn the note left to right";
    EXPECT_TRUE(Ui::plain(note).startsWith("سيتم إصدار وسداد الفاتورة تلقائياً"));
    // The information sign is the colour emoji at the note's start, not the text font's letter "i".
    EXPECT_EQ(noteIcon(), "ℹ️");
}

} // namespace
