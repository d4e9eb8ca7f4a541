#include "EditBookingDialog.h"

#include "DatePickerDialog.h"

#include "core/Api.h"
#include "core/AppState.h"
#include "core/MessageBar.h"
#include "core/Money.h"
#include "core/TextForm.h"

#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <optional>

namespace {

const QDate kFirstDay(2020, 1, 1);
const QDate kLastDay(2035, 1, 1);

const char* const kStatuses[][2] = {
    {"pending", "قيد الانتظار (Pending)"},     {"confirmed", "حجز مؤكد (Confirmed)"},
    {"checked_in", "مقيم حالياً (Checked-in)"}, {"checked_out", "غادر الفندق (Checked-out)"},
    {"cancelled", "ملغى (Cancelled)"},
};

// "2024-05-01" or an ISO date-time; the calendar day as written.
std::optional<QDate> parseDay(const QString& text) {
    QDate day = QDate::fromString(text, Qt::ISODate);
    if (day.isValid())
        return day;
    const QDateTime stamp = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (stamp.isValid())
        return stamp.date();
    return std::nullopt;
}

QString isoDay(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

class EditBookingDialogState {
public:
    Json booking;
    std::function<void()> onSaved;
    bool closed = false;

    QLineEdit* _guestNameCtrl = nullptr;
    QLineEdit* _guestPhoneCtrl = nullptr;
    QLineEdit* _priceCtrl = nullptr;
    QPlainTextEdit* _notesCtrl = nullptr;
    QDate _checkInDate;
    QDate _checkOutDate;
    QString _currency;
    QString _status;
    bool isSaving = false;

    QPushButton* checkInTile = nullptr;
    QPushButton* checkOutTile = nullptr;
    QLabel* nightsLabel = nullptr;
    QComboBox* currencyCombo = nullptr;
    QComboBox* statusCombo = nullptr;
    QPushButton* saveButton = nullptr;
    bool syncing = false;

    // Whole calendar days: a daylight-saving change on the way does not shorten the stay.
    qint64 nights() const {
        const qint64 days = _checkInDate.daysTo(_checkOutDate);
        return days > 0 ? days : 1;
    }

    void refreshView() {
        syncing = true;
        checkInTile->setText(QStringLiteral("تاريخ الوصول\n") + isoDay(_checkInDate));
        checkOutTile->setText(QStringLiteral("تاريخ المغادرة\n") + isoDay(_checkOutDate));
        nightsLabel->setText(QStringLiteral("إجمالي فترة الإقامة: ") + QString::number(nights()) +
                             QStringLiteral(" ليالٍ"));
        currencyCombo->setCurrentIndex(currencyCombo->findData(_currency));
        statusCombo->setCurrentIndex(statusCombo->findData(_status));
        saveButton->setEnabled(!isSaving);
        saveButton->setText(isSaving ? QStringLiteral("⏳") : QStringLiteral("حفظ التعديلات"));
        syncing = false;
    }
};

EditBookingDialog::EditBookingDialog(Json booking, std::function<void()> onSaved, QWidget* parent)
    : QDialog(parent), d(std::make_unique<EditBookingDialogState>()) {
    d->booking = std::move(booking);
    d->onSaved = std::move(onSaved);
    const Json& b = d->booking;

    const Json& guest = AppState::safeMap(jsonAt(b, "guest"));
    const QString roomNumber =
        AppState::safeString(jsonAt(AppState::safeMap(jsonAt(b, "room")), "room_number"), QStringLiteral("—"));
    const QString currency = AppState::safeString(jsonAt(b, "currency"));
    const QString status = AppState::safeString(jsonAt(b, "status"));
    d->_currency = currency.isEmpty() ? QStringLiteral("USD") : currency;
    d->_status = status.isEmpty() ? QStringLiteral("confirmed") : status;
    d->_checkInDate = parseDay(TextForm::qOf(jsonAt(b, "check_in"))).value_or(QDate::currentDate());
    const auto out = parseDay(TextForm::qOf(jsonAt(b, "check_out")));
    // The next calendar day, not 24 hours later: across a clock change that would be the same day.
    d->_checkOutDate = out && *out > d->_checkInDate ? *out : d->_checkInDate.addDays(1);

    setObjectName(QStringLiteral("editBookingDialog"));
    setModal(true);
    setLayoutDirection(Qt::RightToLeft);
    const QString titleText =
        QStringLiteral("تعديل الحجز #%1 (غرفة %2)").arg(TextForm::qOf(jsonAt(b, "id")), roomNumber);
    setWindowTitle(titleText);
    setFixedWidth(560);

    auto* outer = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("🗓️ ") + titleText, this);
    title->setObjectName(QStringLiteral("editTitle"));
    title->setStyleSheet(QStringLiteral("font-size:17px;font-weight:bold;"));
    outer->addWidget(title);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    body->setFixedWidth(520);
    auto* col = new QVBoxLayout(body);
    col->setSpacing(10);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    auto field = [&](const QString& caption, const QString& name, QLayout* into, int stretch) {
        auto* box = new QVBoxLayout;
        auto* label = new QLabel(caption, body);
        auto* edit = new QLineEdit(body);
        edit->setObjectName(name);
        edit->setAccessibleName(caption);
        label->setBuddy(edit);
        box->addWidget(label);
        box->addWidget(edit);
        static_cast<QBoxLayout*>(into)->addLayout(box, stretch);
        return edit;
    };
    auto* names = new QHBoxLayout;
    d->_guestNameCtrl = field(QStringLiteral("👤 اسم النزيل"), QStringLiteral("editGuestName"), names, 1);
    d->_guestPhoneCtrl = field(QStringLiteral("📞 رقم الهاتف"), QStringLiteral("editGuestPhone"), names, 1);
    d->_guestNameCtrl->setAccessibleName(QStringLiteral("اسم النزيل"));
    d->_guestPhoneCtrl->setAccessibleName(QStringLiteral("رقم الهاتف"));
    col->addLayout(names);
    d->_guestNameCtrl->setText(AppState::safeString(jsonAt(guest, "name")));
    d->_guestPhoneCtrl->setText(AppState::safeString(jsonAt(guest, "phone")));

    auto* datesBox = new QFrame(body);
    datesBox->setObjectName(QStringLiteral("editDatesBox"));
    datesBox->setStyleSheet(QStringLiteral("#editDatesBox{border:1px solid #CBD5E1;border-radius:8px;}"));
    auto* datesCol = new QVBoxLayout(datesBox);
    auto* tiles = new QHBoxLayout;
    d->checkInTile = new QPushButton(datesBox);
    d->checkInTile->setObjectName(QStringLiteral("editCheckIn"));
    d->checkInTile->setAccessibleName(QStringLiteral("تاريخ الوصول"));
    d->checkOutTile = new QPushButton(datesBox);
    d->checkOutTile->setObjectName(QStringLiteral("editCheckOut"));
    d->checkOutTile->setAccessibleName(QStringLiteral("تاريخ المغادرة"));
    tiles->addWidget(d->checkInTile, 1);
    tiles->addWidget(new QLabel(QStringLiteral("⬅️"), datesBox));
    tiles->addWidget(d->checkOutTile, 1);
    datesCol->addLayout(tiles);
    d->nightsLabel = new QLabel(datesBox);
    d->nightsLabel->setObjectName(QStringLiteral("editNights"));
    datesCol->addWidget(d->nightsLabel);
    col->addWidget(datesBox);
    connect(d->checkInTile, &QPushButton::clicked, this, [this] { _pickCheckInDate(); });
    connect(d->checkOutTile, &QPushButton::clicked, this, [this] { _pickCheckOutDate(); });

    auto* priceRow = new QHBoxLayout;
    d->_priceCtrl = field(QStringLiteral("المبلغ الإجمالي"), QStringLiteral("editPrice"), priceRow, 2);
    d->_priceCtrl->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    d->_priceCtrl->setText(Money::fixed2(AppState::safeDouble(jsonAt(b, "total_price"), 0.0)));
    auto* currencyBox = new QVBoxLayout;
    auto* currencyLabel = new QLabel(QStringLiteral("العملة"), body);
    d->currencyCombo = new QComboBox(body);
    d->currencyCombo->setObjectName(QStringLiteral("editCurrency"));
    d->currencyCombo->setAccessibleName(currencyLabel->text());
    d->currencyCombo->addItem(QStringLiteral("USD ($)"), QStringLiteral("USD"));
    d->currencyCombo->addItem(QStringLiteral("SYP (ل.س)"), QStringLiteral("SYP"));
    currencyLabel->setBuddy(d->currencyCombo);
    currencyBox->addWidget(currencyLabel);
    currencyBox->addWidget(d->currencyCombo);
    priceRow->addLayout(currencyBox, 1);
    col->addLayout(priceRow);
    connect(d->currencyCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (d->syncing || index < 0)
            return;
        d->_currency = d->currencyCombo->itemData(index).toString();
        d->refreshView();
    });

    auto* statusLabel = new QLabel(QStringLiteral("حالة الحجز"), body);
    d->statusCombo = new QComboBox(body);
    d->statusCombo->setObjectName(QStringLiteral("editStatus"));
    d->statusCombo->setAccessibleName(statusLabel->text());
    for (const auto& s : kStatuses)
        d->statusCombo->addItem(QString::fromUtf8(s[1]), QString::fromUtf8(s[0]));
    statusLabel->setBuddy(d->statusCombo);
    col->addWidget(statusLabel);
    col->addWidget(d->statusCombo);
    connect(d->statusCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (d->syncing || index < 0)
            return;
        d->_status = d->statusCombo->itemData(index).toString();
        d->refreshView();
    });

    auto* notesLabel = new QLabel(QStringLiteral("ملاحظات وتفاصيل إضافية للحجز"), body);
    d->_notesCtrl = new QPlainTextEdit(body);
    d->_notesCtrl->setObjectName(QStringLiteral("editNotes"));
    d->_notesCtrl->setAccessibleName(notesLabel->text());
    d->_notesCtrl->setFixedHeight(d->_notesCtrl->fontMetrics().lineSpacing() * 2 + 16);
    d->_notesCtrl->setPlainText(AppState::safeString(jsonAt(b, "notes")));
    col->addWidget(notesLabel);
    col->addWidget(d->_notesCtrl);
    col->addStretch();

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("إلغاء"), this);
    cancel->setObjectName(QStringLiteral("editCancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    d->saveButton = new QPushButton(this);
    d->saveButton->setObjectName(QStringLiteral("editSave"));
    d->saveButton->setAccessibleName(QStringLiteral("حفظ التعديلات"));
    d->saveButton->setStyleSheet(QStringLiteral("QPushButton{background:#2563EB;color:white;padding:8px 14px;"
                                                "border-radius:6px;}QPushButton:disabled{background:#93C5FD;}"));
    connect(d->saveButton, &QPushButton::clicked, this, [this] { _submitUpdate(); });
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(d->saveButton);
    outer->addLayout(buttons);

    d->refreshView();
    resize(560, qMin(680, body->sizeHint().height() + 120));
}

EditBookingDialog::~EditBookingDialog() = default;

qint64 EditBookingDialog::_nights() const {
    return d->nights();
}

void EditBookingDialog::done(int result) {
    d->closed = true;
    QDialog::done(result);
}

void EditBookingDialog::pickCheckInDate(const QDate& day) {
    d->_checkInDate = day;
    if (d->_checkOutDate <= day)
        d->_checkOutDate = day.addDays(1);
    d->refreshView();
}

void EditBookingDialog::pickCheckOutDate(const QDate& day) {
    d->_checkOutDate = day;
    d->refreshView();
}

void EditBookingDialog::_pickCheckInDate() {
    DatePickerDialog::Options o;
    o.current = d->_checkInDate;
    o.first = kFirstDay;
    o.last = kLastDay;
    o.helpText = QStringLiteral("اختر تاريخ الوصول الجديد");
    if (const auto day = DatePickerDialog::pick(this, o))
        pickCheckInDate(*day);
}

void EditBookingDialog::_pickCheckOutDate() {
    DatePickerDialog::Options o;
    const QDate earliest = d->_checkInDate.addDays(1);
    o.current = d->_checkOutDate > d->_checkInDate ? d->_checkOutDate : earliest;
    o.first = earliest;
    o.last = kLastDay;
    o.helpText = QStringLiteral("اختر تاريخ المغادرة الجديد");
    if (const auto day = DatePickerDialog::pick(this, o))
        pickCheckOutDate(*day);
}

void EditBookingDialog::_submitUpdate() {
    if (d->isSaving || d->closed)
        return;
    d->isSaving = true;
    d->refreshView();

    Json body = Json::object();
    body["check_in"] = ss(isoDay(d->_checkInDate));
    body["check_out"] = ss(isoDay(d->_checkOutDate));
    body["guest_name"] = ss(TextForm::trim(d->_guestNameCtrl->text()));
    body["guest_phone"] = ss(TextForm::trim(d->_guestPhoneCtrl->text()));
    body["currency"] = ss(d->_currency);
    body["total_price"] = TextForm::parseDecimal(TextForm::trim(d->_priceCtrl->text())).value_or(0.0);
    body["status"] = ss(d->_status);
    body["notes"] = ss(TextForm::trim(d->_notesCtrl->toPlainText()));

    const QString path = QStringLiteral("/staff/bookings/") + Api::pathId(jsonAt(d->booking, "id"));
    Api::send(this, Api::put(path, body), [this](const Api::Result& r) {
        if (d->closed)
            return;
        QWidget* from = parentWidget() ? parentWidget() : this;
        if (r.succeeded()) {
            const QString text = r.message(QStringLiteral("تم تحديث بيانات الحجز بنجاح."));
            auto onSaved = d->onSaved;
            d->isSaving = false;
            accept();
            MessageBar::showSuccess(from, text);
            if (onSaved)
                onSaved();
            return;
        }
        if (r.outcome == Api::Outcome::Failure)
            MessageBar::showError(from, r.message(QStringLiteral("فشل تحديث الحجز.")));
        d->isSaving = false;
        d->refreshView();
    });
}
