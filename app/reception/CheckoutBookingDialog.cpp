#include "CheckoutBookingDialog.h"

#include "core/Api.h"
#include "core/AppHooks.h"
#include "core/AppState.h"
#include "core/Guard.h"
#include "core/MessageBar.h"
#include "core/Money.h"
#include "core/TextForm.h"

#include <QButtonGroup>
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

int s_timeoutMs = 20000;

const char* const kPaymentMethods[][2] = {
    {"cash", "💵 نقداً (كاش)"},
    {"card", "💳 بطاقة بنكية (POS)"},
    {"bank", "🏦 تحويل بنكي"},
};

// "1,500" and " 1500 " both read as 1500; anything else that does not parse counts as 0.
double parseAmountText(const QString& text) {
    return AppState::safeDouble(Json(ss(text)));
}

// The dialog's money text: the common rule, but texts lose their "," before parsing.
QString formatMoney(const Json& value) {
    return Money::formatNumber(AppState::safeDouble(value));
}

} // namespace

class CheckoutBookingDialogState {
public:
    Json booking;
    Json room;
    std::function<void()> onSuccess;
    std::optional<Json> reply;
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
    QPushButton* confirmButton = nullptr;
    std::vector<std::pair<QString, QPushButton*>> paymentChips;

    const Json& roomRecord() const { return AppState::safeMap(room.is_null() ? jsonAt(booking, "room") : room); }
    QString currency() const { return AppState::safeString(jsonAt(booking, "currency"), QStringLiteral("USD")); }
    double stayPrice() const { return AppState::safeDouble(jsonAt(booking, "total_price"), 0); }
    double servicesAmount() const { return parseAmountText(serviceAmountController->text()); }

    void refreshView() {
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

        guestLabel->setText(QStringLiteral("👤 النزيل: <b>%1</b>").arg(guestName.toHtmlEscaped()));
        roomLabel->setText(QStringLiteral("🚪 غرفة ") + roomNumber + QStringLiteral(" (") + roomType +
                           QStringLiteral(")"));
        periodLabel->setText(QStringLiteral("فترة الإقامة: ") + TextForm::qOf(jsonAt(booking, "check_in")) +
                             QStringLiteral(" ⬅️ ") + TextForm::qOf(jsonAt(booking, "check_out")));
        priceLabel->setText(QStringLiteral("أجرة الإقامة: ") + formatMoney(jsonAt(booking, "total_price")) +
                            QStringLiteral(" ") + cur);

        const Json& bookingInvoice = jsonAt(booking, "invoice");
        const bool paid = bookingInvoice.is_object() && jsonAt(bookingInvoice, "status") == Json("paid");
        if (paid) {
            invoiceNote->setText(QStringLiteral("✅ الفاتورة مسددة مسبقاً بقيمة ") +
                                 formatMoney(jsonAt(bookingInvoice, "total")) + QStringLiteral(" ") + cur +
                                 QStringLiteral(". سيتم تسجيل المغادرة، إرسال الغرفة للتنظيف، وطباعة الإيصال."));
            invoiceNote->setStyleSheet(QStringLiteral("background:#DCFCE7;color:#166534;border:1px solid #86EFAC;"
                                                      "border-radius:8px;padding:10px;"));
        } else {
            invoiceNote->setText(QStringLiteral(
                "ℹ️ سيتم إصدار وسداد الفاتورة تلقائياً، قيد الإيراد في "
                "دفتر "
                "اليومية، "
                "وتحويل الغرفة لقسم التنظيف."));
            invoiceNote->setStyleSheet(QStringLiteral("background:#FEF3C7;color:#92400E;border:1px solid #FCD34D;"
                                                      "border-radius:8px;padding:10px;"));
        }
        invoiceNote->setProperty("paid", paid);

        amountCaption->setText(QStringLiteral("مبلغ الخدمات الإضافية (") + cur + QStringLiteral(")"));
        serviceAmountController->setAccessibleName(amountCaption->text());
        for (auto& [value, chip] : paymentChips)
            chip->setChecked(value == paymentMethod);
        totalLabel->setText(Money::formatNumber(servicesAmount() + stayPrice()) + QStringLiteral(" ") + cur);

        confirmButton->setEnabled(!isSubmitting);
        confirmButton->setText(isSubmitting ? QStringLiteral("⏳ تأكيد تسجيل المغادرة وسداد الفاتورة")
                                            : QStringLiteral("✓ تأكيد تسجيل المغادرة وسداد الفاتورة"));
    }
};

CheckoutBookingDialog::CheckoutBookingDialog(Json booking, Json room, std::function<void()> onSuccess, QWidget* parent)
    : QDialog(parent), d(std::make_unique<CheckoutBookingDialogState>()) {
    d->booking = std::move(booking);
    d->room = std::move(room);
    d->onSuccess = std::move(onSuccess);

    setObjectName(QStringLiteral("checkoutBookingDialog"));
    setModal(true);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("تسجيل مغادرة النزيل وسداد الفاتورة"));
    setFixedWidth(520);

    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("checkoutScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    auto* col = new QVBoxLayout(body);
    col->setSpacing(12);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    auto* title =
        new QLabel(QStringLiteral("🧾 تسجيل مغادرة النزيل وسداد الفاتورة"), body);
    title->setObjectName(QStringLiteral("checkoutTitle"));
    title->setStyleSheet(QStringLiteral("font-size:17px;font-weight:bold;"));
    col->addWidget(title);

    auto* summary = new QFrame(body);
    summary->setObjectName(QStringLiteral("checkoutSummary"));
    summary->setStyleSheet(
        QStringLiteral("#checkoutSummary{border:1px solid #CBD5E1;border-radius:8px;background:#F8FAFC;}"));
    auto* sumCol = new QVBoxLayout(summary);
    auto* line1 = new QHBoxLayout;
    d->guestLabel = new QLabel(summary);
    d->guestLabel->setObjectName(QStringLiteral("checkoutGuest"));
    d->roomLabel = new QLabel(summary);
    d->roomLabel->setObjectName(QStringLiteral("checkoutRoom"));
    d->roomLabel->setStyleSheet(QStringLiteral("color:#2563EB;"));
    line1->addWidget(d->guestLabel);
    line1->addStretch();
    line1->addWidget(d->roomLabel);
    sumCol->addLayout(line1);
    auto* divider = new QFrame(summary);
    divider->setFrameShape(QFrame::HLine);
    sumCol->addWidget(divider);
    auto* line2 = new QHBoxLayout;
    d->periodLabel = new QLabel(summary);
    d->periodLabel->setObjectName(QStringLiteral("checkoutPeriod"));
    d->priceLabel = new QLabel(summary);
    d->priceLabel->setObjectName(QStringLiteral("checkoutStayPrice"));
    d->priceLabel->setStyleSheet(QStringLiteral("font-weight:bold;"));
    line2->addWidget(d->periodLabel);
    line2->addStretch();
    line2->addWidget(d->priceLabel);
    sumCol->addLayout(line2);
    col->addWidget(summary);

    d->invoiceNote = new QLabel(body);
    d->invoiceNote->setObjectName(QStringLiteral("checkoutInvoiceNote"));
    d->invoiceNote->setWordWrap(true);
    col->addWidget(d->invoiceNote);

    col->addWidget(new QLabel(QStringLiteral("الخدمات الإضافية أثناء الإقامة (ميني بار، غسيل، مطعم...):"), body));
    auto* services = new QHBoxLayout;
    auto* amountCol = new QVBoxLayout;
    d->amountCaption = new QLabel(body);
    d->serviceAmountController = new QLineEdit(QStringLiteral("0"), body);
    d->serviceAmountController->setObjectName(QStringLiteral("checkoutServiceAmount"));
    d->serviceAmountController->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    d->amountCaption->setBuddy(d->serviceAmountController);
    amountCol->addWidget(d->amountCaption);
    amountCol->addWidget(d->serviceAmountController);
    auto* descCol = new QVBoxLayout;
    auto* descCaption = new QLabel(QStringLiteral("وصف الخدمات المضافة"), body);
    d->serviceDescriptionController = new QLineEdit(body);
    d->serviceDescriptionController->setObjectName(QStringLiteral("checkoutServiceDescription"));
    d->serviceDescriptionController->setPlaceholderText(QStringLiteral("مثال: ميني بار ومغسلة"));
    d->serviceDescriptionController->setAccessibleName(descCaption->text());
    descCaption->setBuddy(d->serviceDescriptionController);
    descCol->addWidget(descCaption);
    descCol->addWidget(d->serviceDescriptionController);
    services->addLayout(amountCol, 2);
    services->addLayout(descCol, 3);
    col->addLayout(services);
    connect(d->serviceAmountController, &QLineEdit::textChanged, this, [this] { d->refreshView(); });

    col->addWidget(new QLabel(QStringLiteral("طريقة تحصيل وسداد الفاتورة:"), body));
    auto* chips = new QHBoxLayout;
    for (const auto& pm : kPaymentMethods) {
        const QString value = QString::fromUtf8(pm[0]);
        auto* chip = new QPushButton(QString::fromUtf8(pm[1]), body);
        chip->setObjectName(QStringLiteral("checkoutPayment_") + value);
        chip->setCheckable(true);
        chip->setAccessibleName(chip->text());
        chip->setStyleSheet(QStringLiteral("QPushButton{border:1px solid #CBD5E1;border-radius:14px;padding:6px 12px;}"
                                           "QPushButton:checked{background:#DBEAFE;border-color:#2563EB;}"));
        connect(chip, &QPushButton::clicked, this, [this, value] {
            d->paymentMethod = value;
            d->refreshView();
        });
        d->paymentChips.emplace_back(value, chip);
        chips->addWidget(chip);
    }
    chips->addStretch();
    col->addLayout(chips);

    auto* totalBox = new QFrame(body);
    totalBox->setObjectName(QStringLiteral("checkoutTotalBox"));
    totalBox->setStyleSheet(QStringLiteral("#checkoutTotalBox{background:#EFF6FF;border-radius:8px;}"));
    auto* totalRow = new QHBoxLayout(totalBox);
    totalRow->addWidget(new QLabel(QStringLiteral("المبلغ الإجمالي النهائي للسداد:"), totalBox));
    totalRow->addStretch();
    d->totalLabel = new QLabel(totalBox);
    d->totalLabel->setObjectName(QStringLiteral("checkoutTotal"));
    d->totalLabel->setStyleSheet(QStringLiteral("color:#1D4ED8;font-size:22px;font-weight:bold;"));
    totalRow->addWidget(d->totalLabel);
    col->addWidget(totalBox);
    col->addStretch();

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("إلغاء"), this);
    cancel->setObjectName(QStringLiteral("checkoutCancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    d->confirmButton = new QPushButton(this);
    d->confirmButton->setObjectName(QStringLiteral("checkoutConfirm"));
    d->confirmButton->setAccessibleName(QStringLiteral("تأكيد تسجيل المغادرة وسداد الفاتورة"));
    d->confirmButton->setStyleSheet(QStringLiteral("QPushButton{background:#16A34A;color:white;padding:8px 14px;"
                                                   "border-radius:6px;}QPushButton:disabled{background:#86EFAC;}"));
    connect(d->confirmButton, &QPushButton::clicked, this, [this] { _submitCheckout(); });
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(d->confirmButton);
    outer->addLayout(buttons);

    d->refreshView();
    resize(520, qMin(680, sizeHint().height() + body->sizeHint().height()));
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
    d->closed = true;
    QDialog::done(result);
}

void CheckoutBookingDialog::_submitCheckout() {
    if (d->isSubmitting || d->closed)
        return;
    d->isSubmitting = true;
    d->refreshView();

    Json body = Json::object();
    body["service_amount"] = d->servicesAmount(); // always a floating-point number
    body["service_description"] = ss(TextForm::trim(d->serviceDescriptionController->text()));
    body["payment_method"] = ss(d->paymentMethod);

    Api::Request req =
        Api::post(QStringLiteral("/staff/bookings/") + Api::pathId(jsonAt(d->booking, "id")) + "/check-out", body);
    req.timeoutMs = s_timeoutMs;
    Api::send(this, std::move(req), [this](const Api::Result& r) {
        const bool open = !d->closed;
        if (open) {
            if (r.succeeded()) {
                d->reply = r.reply;
                d->isSubmitting = false;
                accept();
                if (d->onSuccess)
                    d->onSuccess();
                return;
            }
            if (r.outcome == Api::Outcome::Failure) {
                const Json& message = jsonAt(r.reply, "message");
                MessageBar::showError(this, message.is_null() ? QStringLiteral("فشل تسجيل المغادرة.")
                                                              : TextForm::qOf(message));
            } else {
                AppState::showGlobalErrorDialog(QStringLiteral("حدث خطأ أثناء إتمام عملية تسجيل المغادرة والسداد: ") +
                                                    r.error,
                                                QStringLiteral("تنبيه أثناء تسجيل المغادرة"));
            }
            d->isSubmitting = false;
            d->refreshView();
        }
    });
}

Json CheckoutBookingDialog::receiptInvoice(const Json& replyInvoice, const Json& booking, const Json& room) {
    Json invoice = AppState::safeMap(replyInvoice);
    if (jsonAt(invoice, "booking").is_null())
        invoice["booking"] = booking;
    if (jsonAt(invoice, "room").is_null())
        invoice["room"] = room;
    return invoice;
}

void CheckoutBookingDialog::openFrom(QWidget* screen, const Json& booking, const Json& room,
                                     std::function<void()> onSuccess) {
    auto* dialog = new CheckoutBookingDialog(booking, room, std::move(onSuccess), screen);
    QPointer<QWidget> guardScreen(screen);
    // Queued, so that the dialog's own onSuccess (the reload) is under way before the follow-up.
    connect(
        dialog, &QDialog::finished, screen,
        [dialog, guardScreen, booking, room](int) {
            Guard::run([&] {
                const std::optional<Json> reply = dialog->checkoutReply();
                dialog->deleteLater();
                if (!reply || !guardScreen)
                    return;
                const Json& message = jsonAt(*reply, "message");
                MessageBar::showSuccess(guardScreen,
                                        message.is_null()
                                            ? QStringLiteral("تم تسجيل المغادرة، سداد الفاتورة، وترحيل الإيراد بنجاح.")
                                            : TextForm::qOf(message));
                const Json& invoice = jsonAt(*reply, "invoice");
                if (invoice.is_null())
                    return;
                const Json receipt = receiptInvoice(invoice, booking, room);
                QTimer::singleShot(150, guardScreen.data(), Guard::wrap([guardScreen, receipt] {
                                       if (guardScreen && AppHooks::openInvoiceReceipt)
                                           AppHooks::openInvoiceReceipt(guardScreen, receipt);
                                   }));
            });
        },
        Qt::QueuedConnection);
    dialog->open();
}
