/*
 * Runs a booking's check-out. The dialog shows the stay, takes an optional services amount and
 * description plus a payment method, and posts them to the booking's check-out endpoint.
 * CheckoutBookingDialogState holds the booking, the labels and the submitting flag, and its
 * refreshView redraws every label after each edit, chip choice or reply. A successful reply is
 * stored before the dialog accepts, and then onSuccess runs. openFrom listens for finished; when a
 * reply exists, it shows the success bar and, after a short delay, the invoice receipt. The closed
 * flag, set in done, makes a reply that arrives after closing do nothing.
 */
#include "CheckoutBookingDialog.h"

#include "core/Api.h"
#include "core/AppHooks.h"
#include "core/AppState.h"
#include "core/Guard.h"
#include "core/Money.h"
#include "core/TextForm.h"
#include "ui/Bidi.h"
#include "ui/Chips.h"
#include "ui/DialogFit.h"
#include "ui/EmojiText.h"
#include "ui/MessageBar.h"
#include "ui/ProgressRing.h"
#include "ui/Widgets.h"
#include "ui/WriteAction.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The timeout for every check-out request, shared by all dialogs and changed through setTimeoutMs;
// 20000 ms is 20 seconds.
int s_timeoutMs = 20000;

// Each method's wire value, sent as payment_method, with its chip label; the first, cash, matches
// the state's default.
const char* const kPaymentMethods[][2] = {
    {"cash", "💵 نقداً (كاش)"},
    {"card", "💳 بطاقة بنكية (POS)"},
    {"bank", "🏦 تحويل بنكي"},
};

// The dialog's money text: the common rule, texts read with their thousands commas.
QString formatMoney(const Json& value) {
    return Money::formatNumber(AppState::safeDouble(value));
}

} // namespace

class CheckoutBookingDialogState {
public:
    Json booking;
    Json room;
    std::function<void()> onSuccess;
    // Set only from a successful reply. checkoutReply returns it, and openFrom treats its absence
    // as a check-out that did not succeed.
    std::optional<Json> reply;
    // Set by done as the dialog closes; after that, submits are refused and a late reply is
    // ignored.
    bool closed = false;

    QString paymentMethod = QStringLiteral("cash");
    bool isSubmitting = false;

    QLineEdit* serviceAmountController = nullptr;
    QLineEdit* serviceDescriptionController = nullptr;
    QLabel* guestLabel = nullptr;
    QLabel* roomLabel = nullptr;
    QLabel* periodLabel = nullptr;
    QLabel* priceLabel = nullptr;
    QLabel* invoiceNote = nullptr;
    QLabel* amountCaption = nullptr;
    QLabel* totalLabel = nullptr;
    Ui::BusyButton* confirmButton = nullptr;
    Ui::ChoiceGroup* paymentChips = nullptr;

    // The room given to the dialog wins; when that room is null, the booking's own room is used,
    // and safeMap is applied to the choice.
    const Json& roomRecord() const { return AppState::safeMap(room.is_null() ? jsonAt(booking, "room") : room); }
    // A missing currency shows as USD, and a missing total_price counts as 0 in the total.
    QString currency() const { return AppState::safeString(jsonAt(booking, "currency"), QStringLiteral("USD")); }
    double stayPrice() const { return AppState::safeDouble(jsonAt(booking, "total_price"), 0); }
    // "1,500" reads 1500 and a blank field 0; a text that does not read ("1,5") is refused at confirm.
    std::optional<double> servicesAmount() const {
        return Money::parseTypedBlankAsZero(serviceAmountController->text());
    }

    void refreshView() {
        // Each label takes the first of several candidate keys, in the listed order, through
        // firstPresent, or a fallback text when none gives a value; a top-level guest_name wins
        // over guest.name.
        const Json& r = roomRecord();
        const Json& guest = AppState::safeMap(jsonAt(booking, "guest"));
        const QString guestName = AppState::safeString(
            firstPresent({&jsonAt(booking, "guest_name"), &jsonAt(guest, "name")}), QStringLiteral("نزيل"));
        const QString roomNumber = AppState::safeString(
            firstPresent({&jsonAt(r, "room_number"), &jsonAt(booking, "room_number")}), QStringLiteral("—"));
        const QString roomType = AppState::safeString(
            firstPresent({&jsonAt(r, "room_type"), &jsonAt(r, "type"), &jsonAt(booking, "room_type")}),
            QStringLiteral("غرفة فندقية"));
        const QString cur = currency();

        guestLabel->setText(guestName);
        roomLabel->setText(QStringLiteral("🚪 غرفة ") + roomNumber + QStringLiteral(" (") + roomType +
                           QStringLiteral(")"));
        periodLabel->setText(QStringLiteral("فترة الإقامة: ") + Ui::ltr(TextForm::qOf(jsonAt(booking, "check_in"))) +
                             QStringLiteral(" ⬅️ ") + Ui::ltr(TextForm::qOf(jsonAt(booking, "check_out"))));
        priceLabel->setText(QStringLiteral("أجرة الإقامة: ") + formatMoney(jsonAt(booking, "total_price")) +
                            QStringLiteral(" ") + cur);

        const Json& bookingInvoice = jsonAt(booking, "invoice");
        // The invoice counts as paid only when it is an object whose status is exactly "paid";
        // anything else shows the warning note instead.
        const bool paid = bookingInvoice.is_object() && jsonAt(bookingInvoice, "status") == Json("paid");
        if (paid) {
            Ui::setNoteText(invoiceNote,
                            QStringLiteral("الفاتورة مسددة مسبقاً بقيمة ") +
                                formatMoney(jsonAt(bookingInvoice, "total")) + QStringLiteral(" ") + cur +
                                QStringLiteral(". سيتم تسجيل المغادرة، إرسال الغرفة للتنظيف، وطباعة الإيصال."));
            Ui::setNoteIcon(invoiceNote, QStringLiteral("✅"));
            Ui::setNoteTone(invoiceNote, Ui::Tone::Success);
        } else {
            Ui::setNoteText(invoiceNote, QStringLiteral("سيتم إصدار وسداد الفاتورة تلقائياً، قيد الإيراد في دفتر "
                                                        "اليومية، وتحويل الغرفة لقسم التنظيف."));
            Ui::setNoteIcon(invoiceNote, QStringLiteral("ℹ️"));
            Ui::setNoteTone(invoiceNote, Ui::Tone::Warning);
        }
        invoiceNote->setProperty("paid", paid);

        amountCaption->setText(QStringLiteral("مبلغ الخدمات الإضافية (") + cur + QStringLiteral(")"));
        serviceAmountController->setAccessibleName(amountCaption->text());
        // Re-applies the stored method so the chips match paymentMethod on every redraw.
        paymentChips->setValue(paymentMethod);
        // Until the services read, the total is the stay price alone.
        totalLabel->setText(Money::formatNumber(servicesAmount().value_or(0.0) + stayPrice()) + QStringLiteral(" ") +
                            cur);

        // The confirm button shows busy for as long as a submit is in flight.
        confirmButton->setBusy(isSubmitting);
    }
};

CheckoutBookingDialog::CheckoutBookingDialog(Json booking, Json room, std::function<void()> onSuccess, QWidget* parent)
    : Ui::Dialog(parent, QStringLiteral("checkoutBookingDialog"), 520, Ui::Dialog::BodyKind::Scrolling),
      d(std::make_unique<CheckoutBookingDialogState>()) {
    // The booking, room and callback go into the state before any widget is built, because
    // refreshView reads them.
    d->booking = std::move(booking);
    d->room = std::move(room);
    d->onSuccess = std::move(onSuccess);

    setTitle(QStringLiteral("🧾 تسجيل مغادرة النزيل وسداد الفاتورة"));
    titleLabel()->setObjectName(QStringLiteral("checkoutTitle"));
    scrollArea()->setObjectName(QStringLiteral("checkoutScroll"));
    QWidget* body = bodyWidget();
    QVBoxLayout* col = this->body();

    QFrame* summary = Ui::box(Ui::Box::Surface, body);
    summary->setObjectName(QStringLiteral("checkoutSummary"));
    auto* sumCol = new QVBoxLayout(summary);
    auto* line1 = new QHBoxLayout;
    line1->addWidget(Ui::label(QStringLiteral("👤 النزيل:"), summary));
    d->guestLabel = Ui::label(QString(), summary, Ui::Text::Strong);
    d->guestLabel->setObjectName(QStringLiteral("checkoutGuest"));
    d->roomLabel = Ui::label(QString(), summary, Ui::Text::ToneText, Ui::Tone::Primary);
    d->roomLabel->setObjectName(QStringLiteral("checkoutRoom"));
    line1->addWidget(d->guestLabel);
    line1->addStretch();
    line1->addWidget(d->roomLabel);
    sumCol->addLayout(line1);
    sumCol->addWidget(Ui::divider(summary));
    auto* line2 = new QHBoxLayout;
    d->periodLabel = Ui::label(QString(), summary);
    d->periodLabel->setObjectName(QStringLiteral("checkoutPeriod"));
    d->priceLabel = Ui::label(QString(), summary, Ui::Text::Strong);
    d->priceLabel->setObjectName(QStringLiteral("checkoutStayPrice"));
    line2->addWidget(d->periodLabel);
    line2->addStretch();
    line2->addWidget(d->priceLabel);
    sumCol->addLayout(line2);
    col->addWidget(summary);

    d->invoiceNote = Ui::note(QString(), Ui::Tone::Warning, body);
    d->invoiceNote->setObjectName(QStringLiteral("checkoutInvoiceNote"));
    col->addWidget(d->invoiceNote);

    col->addWidget(Ui::label(QStringLiteral("الخدمات الإضافية أثناء الإقامة (ميني بار، غسيل، مطعم...):"), body));
    auto* services = new QHBoxLayout;
    auto* amountCol = new QVBoxLayout;
    d->serviceAmountController = Ui::field(QStringLiteral("checkoutServiceAmount"), QString(), body);
    // The amount starts at "0", which reads as zero, and each edit redraws, so the total follows
    // the typing.
    d->serviceAmountController->setText(QStringLiteral("0"));
    d->serviceAmountController->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    d->amountCaption = Ui::caption(QString(), d->serviceAmountController, body);
    amountCol->addWidget(d->amountCaption);
    amountCol->addWidget(d->serviceAmountController);
    auto* descCol = new QVBoxLayout;
    d->serviceDescriptionController =
        Ui::field(QStringLiteral("checkoutServiceDescription"), QStringLiteral("وصف الخدمات المضافة"), body,
                  QStringLiteral("مثال: ميني بار ومغسلة"));
    descCol->addWidget(Ui::caption(QStringLiteral("وصف الخدمات المضافة"), d->serviceDescriptionController, body));
    descCol->addWidget(d->serviceDescriptionController);
    services->addLayout(amountCol, 2);
    services->addLayout(descCol, 3);
    col->addLayout(services);
    connect(d->serviceAmountController, &QLineEdit::textChanged, this, [this] { d->refreshView(); });

    col->addWidget(Ui::label(QStringLiteral("طريقة تحصيل وسداد الفاتورة:"), body));
    auto* chips = new QHBoxLayout;
    d->paymentChips = new Ui::ChoiceGroup(this);
    for (const auto& pm : kPaymentMethods) {
        const QString value = QString::fromUtf8(pm[0]);
        auto* chip = new Ui::Chip(QString::fromUtf8(pm[1]), QStringLiteral("checkoutPayment_") + value, body,
                                  Ui::ChipLook::Soft);
        d->paymentChips->add(value, chip);
        chips->addWidget(chip);
    }
    // Choosing a chip stores its value as the payment method and redraws.
    d->paymentChips->onChosen = [this](const QString& value) {
        d->paymentMethod = value;
        d->refreshView();
    };
    chips->addStretch();
    col->addLayout(chips);

    QFrame* totalBox = Ui::box(Ui::Box::Tinted, body, Ui::Tone::Accent);
    totalBox->setObjectName(QStringLiteral("checkoutTotalBox"));
    auto* totalRow = new QHBoxLayout(totalBox);
    totalRow->addWidget(Ui::label(QStringLiteral("المبلغ الإجمالي النهائي للسداد:"), totalBox));
    totalRow->addStretch();
    d->totalLabel = Ui::label(QString(), totalBox, Ui::Text::Figure, Ui::Tone::Accent);
    d->totalLabel->setObjectName(QStringLiteral("checkoutTotal"));
    totalRow->addWidget(d->totalLabel);
    col->addWidget(totalBox);
    col->addStretch();

    addActionStretch();
    addCancel(QStringLiteral("checkoutCancel"));
    d->confirmButton = new Ui::BusyButton(QStringLiteral("✓"), QStringLiteral("تأكيد تسجيل المغادرة وسداد الفاتورة"),
                                          QStringLiteral("checkoutConfirm"), this);
    Ui::setButton(d->confirmButton, Ui::Button::Filled, Ui::Tone::Success);
    // The confirm click goes through _submitCheckout, which does its own guarding.
    connect(d->confirmButton, &QPushButton::clicked, this, [this] { _submitCheckout(); });
    addActionWidget(d->confirmButton);

    // The labels are filled before fitToContent, so the sizing measures the real texts.
    d->refreshView();
    Ui::fitToContent(this, 680);
}

CheckoutBookingDialog::~CheckoutBookingDialog() = default;

const std::optional<Json>& CheckoutBookingDialog::checkoutReply() const {
    return d->reply;
}

int CheckoutBookingDialog::timeoutMs() {
    return s_timeoutMs;
}

void CheckoutBookingDialog::setTimeoutMs(int ms) {
    s_timeoutMs = ms;
}

void CheckoutBookingDialog::done(int result) {
    // closed is set before the base class finishes, so a finished handler or a pending reply
    // already sees the dialog as closed.
    d->closed = true;
    Ui::Dialog::done(result);
}

void CheckoutBookingDialog::_submitCheckout() {
    // A second click while a request is pending, or a click after closing, does nothing.
    if (d->isSubmitting || d->closed)
        return;
    // Services that do not read are refused in place: sent as 0 or as another number they would
    // settle a wrong invoice.
    const std::optional<double> services = d->servicesAmount();
    // The field is marked invalid only while its text does not read, so a corrected value clears
    // the mark on the next confirm.
    Ui::setInvalid(d->serviceAmountController, !services);
    if (!services) {
        d->serviceAmountController->setFocus();
        return;
    }
    // Busy shows before the request goes out, and the isSubmitting flag blocks a second post.
    d->isSubmitting = true;
    d->refreshView();

    Json body = Json::object();
    body["service_amount"] = *services; // always a floating-point number
    // The description is trimmed, and the method is the chip's wire value, e.g. "card".
    body["service_description"] = ss(TextForm::trim(d->serviceDescriptionController->text()));
    body["payment_method"] = ss(d->paymentMethod);

    Api::Request req =
        Api::post(QStringLiteral("/staff/bookings/") + Api::pathId(jsonAt(d->booking, "id")) + "/check-out", body);
    // The request takes the shared timeout as it stands at send time; a later setTimeoutMs does
    // not change it.
    req.timeoutMs = s_timeoutMs;
    Api::send(this, std::move(req), [this](const Api::Result& r) {
        // A reply after the dialog closed is dropped entirely: no message is shown and
        // isSubmitting is not reset.
        const bool open = !d->closed;
        if (open) {
            if (r.succeeded()) {
                // The reply is stored before accept, because accept emits finished and openFrom's
                // handler reads checkoutReply; onSuccess runs after the dialog has accepted.
                d->reply = r.reply;
                d->isSubmitting = false;
                accept();
                if (d->onSuccess)
                    d->onSuccess();
                return;
            }
            // A Failure outcome shows the server's message, or a fixed one, in an error bar; any
            // other outcome goes to the global error dialog with WriteAction::failureText.
            if (r.outcome == Api::Outcome::Failure) {
                const Json& message = jsonAt(r.reply, "message");
                MessageBar::showError(this, message.is_null() ? QStringLiteral("فشل تسجيل المغادرة.")
                                                              : TextForm::qOf(message));
            } else {
                AppState::showGlobalErrorDialog(QStringLiteral("حدث خطأ أثناء إتمام عملية تسجيل المغادرة والسداد: ") +
                                                    WriteAction::failureText(r),
                                                QStringLiteral("تنبيه أثناء تسجيل المغادرة"));
            }
            // After either kind of failure, the form can be used again for a retry.
            d->isSubmitting = false;
            d->refreshView();
        }
    });
}

Json CheckoutBookingDialog::receiptInvoice(const Json& replyInvoice, const Json& booking, const Json& room) {
    // The reply's invoice keeps any booking and room it already has; only missing ones are filled
    // from the given records, after safeMap has been applied to the invoice.
    Json invoice = AppState::safeMap(replyInvoice);
    if (jsonAt(invoice, "booking").is_null())
        invoice["booking"] = booking;
    if (jsonAt(invoice, "room").is_null())
        invoice["room"] = room;
    return invoice;
}

void CheckoutBookingDialog::openFrom(QWidget* screen, const Json& booking, const Json& room,
                                     std::function<void()> onSuccess) {
    // The dialog is the screen's child and is deleted through deleteLater in the finished handler,
    // not through WA_DeleteOnClose.
    auto* dialog = new CheckoutBookingDialog(booking, room, std::move(onSuccess), screen);
    QPointer<QWidget> guardScreen(screen);
    // Queued, so that the dialog's own onSuccess (the reload) is under way before the follow-up.
    connect(
        dialog, &QDialog::finished, screen,
        [dialog, guardScreen, booking, room](int) {
            Guard::run([&] {
                const std::optional<Json> reply = dialog->checkoutReply();
                dialog->deleteLater();
                // No reply means the dialog closed without a successful check-out, e.g. it was
                // cancelled; a screen that has been destroyed also ends the handler here.
                if (!reply || !guardScreen)
                    return;
                const Json& message = jsonAt(*reply, "message");
                MessageBar::showSuccess(guardScreen,
                                        message.is_null()
                                            ? QStringLiteral("تم تسجيل المغادرة، سداد الفاتورة، وترحيل الإيراد بنجاح.")
                                            : TextForm::qOf(message));
                const Json& invoice = jsonAt(*reply, "invoice");
                // Without an invoice in the reply, only the success bar shows.
                if (invoice.is_null())
                    return;
                const Json receipt = receiptInvoice(invoice, booking, room);
                // The receipt opens 150 ms later on the screen. Both the screen and the hook are
                // checked again then, since the screen may be gone and the hook may be unset.
                QTimer::singleShot(150, guardScreen.data(), Guard::wrap([guardScreen, receipt] {
                                       if (guardScreen && AppHooks::openInvoiceReceipt)
                                           AppHooks::openInvoiceReceipt(guardScreen, receipt);
                                   }));
            });
        },
        Qt::QueuedConnection);
    // open shows the dialog and returns at once; the result arrives later through finished.
    dialog->open();
}
