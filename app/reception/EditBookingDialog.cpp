/*
 * Builds a form for one existing booking from its JSON, keeps the edited dates, currency, status
 * and saving flag in a private state object, and sends the whole form as one PUT. Each change
 * lands in the state fields first, then refreshView copies them into the date tiles, nights label,
 * combo boxes and save button. The syncing flag keeps that copying from re-entering the combo
 * handlers. Date tiles open pickers whose results go to pickCheckInDate or pickCheckOutDate. The
 * closed flag, set in done, makes a late reply or a later click on save do nothing.
 */
#include "EditBookingDialog.h"

#include "core/Api.h"
#include "core/AppState.h"
#include "core/Money.h"
#include "core/TextForm.h"
#include "ui/Bidi.h"
#include "ui/Controls.h"
#include "ui/DatePickerDialog.h"
#include "ui/MessageBar.h"
#include "ui/ProgressRing.h"
#include "ui/Widgets.h"
#include "ui/WriteAction.h"

#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

namespace {

// Fixed bounds of the arrival picker; the departure picker keeps only the upper one and starts the
// day after arrival.
const QDate kFirstDay(2020, 1, 1);
const QDate kLastDay(2035, 1, 1);

// Pairs of stored status value and shown caption; the value becomes the combo item's data and is
// what the PUT sends.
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
    // Reached for text with a time part, which the plain date parse refuses; text neither parse
    // reads gives nothing, and callers fall back to a default.
    const QDateTime stamp = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (stamp.isValid())
        return stamp.date();
    return std::nullopt;
}

// A fixed pattern gives the same year-month-day text whatever the locale; this is the form sent to
// the server.
QString isoDay(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// The underscore-prefixed fields hold the inputs and values the PUT body is built from; the rest
// are display widgets and flags that refreshView writes to or reads.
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
    Ui::BusyButton* saveButton = nullptr;
    // True while refreshView sets the combos, so that their currentIndexChanged handlers ignore
    // the change made in code.
    bool syncing = false;

    // Whole calendar days: a daylight-saving change on the way does not shorten the stay.
    qint64 nights() const {
        const qint64 days = _checkInDate.daysTo(_checkOutDate);
        // A zero or negative span counts as one night: arriving and leaving on the same day shows
        // 1.
        return days > 0 ? days : 1;
    }

    void refreshView() {
        syncing = true;
        checkInTile->setText(QStringLiteral("تاريخ الوصول\n") + Ui::ltr(isoDay(_checkInDate)));
        checkOutTile->setText(QStringLiteral("تاريخ المغادرة\n") + Ui::ltr(isoDay(_checkOutDate)));
        nightsLabel->setText(QStringLiteral("إجمالي فترة الإقامة: ") + QString::number(nights()) +
                             QStringLiteral(" ليالٍ"));
        // findData gives -1 for a value not in the list, such as an unknown currency or status
        // from the server; the combo then shows nothing, while the state keeps the value and the
        // PUT sends it back unchanged.
        currencyCombo->setCurrentIndex(currencyCombo->findData(_currency));
        statusCombo->setCurrentIndex(statusCombo->findData(_status));
        saveButton->setBusy(isSaving);
        syncing = false;
    }
};

EditBookingDialog::EditBookingDialog(Json booking, std::function<void()> onSaved, QWidget* parent)
    : Ui::Dialog(parent, QStringLiteral("editBookingDialog"), 560, Ui::Dialog::BodyKind::Scrolling),
      d(std::make_unique<EditBookingDialogState>()) {
    setClosesOnOutsideClick(true);
    d->booking = std::move(booking);
    d->onSaved = std::move(onSaved);
    const Json& b = d->booking;

    const Json& guest = AppState::safeMap(jsonAt(b, "guest"));
    const QString roomNumber =
        AppState::safeString(jsonAt(AppState::safeMap(jsonAt(b, "room")), "room_number"), QStringLiteral("—"));
    const QString currency = AppState::safeString(jsonAt(b, "currency"));
    const QString status = AppState::safeString(jsonAt(b, "status"));
    // A missing or empty currency or status falls back to USD or confirmed, so both combos start
    // on a listed entry.
    d->_currency = currency.isEmpty() ? QStringLiteral("USD") : currency;
    d->_status = status.isEmpty() ? QStringLiteral("confirmed") : status;
    // An arrival that does not parse is replaced by today's date.
    d->_checkInDate = parseDay(TextForm::qOf(jsonAt(b, "check_in"))).value_or(QDate::currentDate());
    const auto out = parseDay(TextForm::qOf(jsonAt(b, "check_out")));
    // The next calendar day, not 24 hours later: across a clock change that would be the same day.
    d->_checkOutDate = out && *out > d->_checkInDate ? *out : d->_checkInDate.addDays(1);

    const QString titleText =
        QStringLiteral("تعديل الحجز #%1 (غرفة %2)").arg(TextForm::qOf(jsonAt(b, "id")), roomNumber);
    setTitle(QStringLiteral("🗓️ ") + titleText, Ui::Tone::Neutral, titleText);
    titleLabel()->setObjectName(QStringLiteral("editTitle"));
    QWidget* body = bodyWidget();
    body->setFixedWidth(520);
    QVBoxLayout* col = this->body();
    col->setSpacing(10);

    // Puts a caption over a line edit, adds that column to the given row with its stretch share
    // and returns the edit; the row must be a box layout, as each row passed here is.
    auto field = [&](const QString& caption, const QString& name, QLayout* into, int stretch) {
        auto* box = new QVBoxLayout;
        QLineEdit* edit = Ui::field(name, caption, body);
        box->addWidget(Ui::caption(caption, edit, body));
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

    QFrame* datesBox = Ui::box(Ui::Box::Surface, body);
    datesBox->setObjectName(QStringLiteral("editDatesBox"));
    auto* datesCol = new QVBoxLayout(datesBox);
    auto* tiles = new QHBoxLayout;
    d->checkInTile = Ui::button(QString(), QStringLiteral("editCheckIn"), datesBox, Ui::Button::Outline,
                                Ui::Tone::Primary, QStringLiteral("تاريخ الوصول"));
    d->checkOutTile = Ui::button(QString(), QStringLiteral("editCheckOut"), datesBox, Ui::Button::Outline,
                                 Ui::Tone::Primary, QStringLiteral("تاريخ المغادرة"));
    tiles->addWidget(d->checkInTile, 1);
    tiles->addWidget(Ui::label(QStringLiteral("⬅️"), datesBox));
    tiles->addWidget(d->checkOutTile, 1);
    datesCol->addLayout(tiles);
    d->nightsLabel = Ui::label(QString(), datesBox);
    d->nightsLabel->setObjectName(QStringLiteral("editNights"));
    datesCol->addWidget(d->nightsLabel);
    col->addWidget(datesBox);
    connect(d->checkInTile, &QPushButton::clicked, this, [this] { _pickCheckInDate(); });
    connect(d->checkOutTile, &QPushButton::clicked, this, [this] { _pickCheckOutDate(); });

    auto* priceRow = new QHBoxLayout;
    // The price takes two parts of the row width and the currency column one.
    d->_priceCtrl = field(QStringLiteral("المبلغ الإجمالي"), QStringLiteral("editPrice"), priceRow, 2);
    d->_priceCtrl->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // A missing total shows as zero with two decimals.
    d->_priceCtrl->setText(Money::fixed2(AppState::safeDouble(jsonAt(b, "total_price"), 0.0)));
    auto* currencyBox = new QVBoxLayout;
    d->currencyCombo = new Ui::ComboBox(body);
    d->currencyCombo->setObjectName(QStringLiteral("editCurrency"));
    QLabel* currencyLabel = Ui::caption(QStringLiteral("العملة"), d->currencyCombo, body);
    d->currencyCombo->addItem(QStringLiteral("USD ($)"), QStringLiteral("USD"));
    d->currencyCombo->addItem(QStringLiteral("SYP (ل.س)"), QStringLiteral("SYP"));
    currencyBox->addWidget(currencyLabel);
    currencyBox->addWidget(d->currencyCombo);
    priceRow->addLayout(currencyBox, 1);
    col->addLayout(priceRow);
    // A user pick updates the state and redraws; index -1 comes when the combo is cleared and is
    // ignored.
    connect(d->currencyCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (d->syncing || index < 0)
            return;
        d->_currency = d->currencyCombo->itemData(index).toString();
        d->refreshView();
    });

    d->statusCombo = new Ui::ComboBox(body);
    d->statusCombo->setObjectName(QStringLiteral("editStatus"));
    QLabel* statusLabel = Ui::caption(QStringLiteral("حالة الحجز"), d->statusCombo, body);
    for (const auto& s : kStatuses)
        d->statusCombo->addItem(QString::fromUtf8(s[1]), QString::fromUtf8(s[0]));
    col->addWidget(statusLabel);
    col->addWidget(d->statusCombo);
    connect(d->statusCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (d->syncing || index < 0)
            return;
        d->_status = d->statusCombo->itemData(index).toString();
        d->refreshView();
    });

    d->_notesCtrl = Ui::textArea(QStringLiteral("editNotes"), QString(), body, 2);
    QLabel* notesLabel = Ui::caption(QStringLiteral("ملاحظات وتفاصيل إضافية للحجز"), d->_notesCtrl, body);
    // Two text lines high, plus room for the frame.
    d->_notesCtrl->setFixedHeight(d->_notesCtrl->fontMetrics().lineSpacing() * 2 + 16);
    d->_notesCtrl->setPlainText(AppState::safeString(jsonAt(b, "notes")));
    col->addWidget(notesLabel);
    col->addWidget(d->_notesCtrl);
    col->addStretch();

    addActionStretch();
    addCancel(QStringLiteral("editCancel"));
    d->saveButton = new Ui::BusyButton(QString(), QStringLiteral("حفظ التعديلات"), QStringLiteral("editSave"), this,
                                       Ui::BusyButton::Mode::ReplaceLabel);
    Ui::setButton(d->saveButton, Ui::Button::Filled, Ui::Tone::Primary);
    connect(d->saveButton, &QPushButton::clicked, this, [this] { _submitUpdate(); });
    addActionWidget(d->saveButton);

    d->refreshView();
    // The height follows the content plus room for title and actions, capped at 680 so that a tall
    // form scrolls inside the body.
    resize(560, qMin(680, body->sizeHint().height() + 120));
}

EditBookingDialog::~EditBookingDialog() = default;

qint64 EditBookingDialog::_nights() const {
    return d->nights();
}

// Marks the dialog closed before the base class closes it, for accept and reject alike, so that
// the pending reply callback and any later save click do nothing.
void EditBookingDialog::done(int result) {
    d->closed = true;
    Ui::Dialog::done(result);
}

void EditBookingDialog::pickCheckInDate(const QDate& day) {
    d->_checkInDate = day;
    // A departure that is not after the new arrival is pushed to the next day: arriving on the
    // 10th with departure on the 8th moves departure to the 11th.
    if (d->_checkOutDate <= day)
        d->_checkOutDate = day.addDays(1);
    d->refreshView();
}

void EditBookingDialog::pickCheckOutDate(const QDate& day) {
    // Taken as given. From the picker it is at least the day after arrival, since that is the
    // picker's first day, and nights() counts any day not after arrival as one night.
    d->_checkOutDate = day;
    d->refreshView();
}

void EditBookingDialog::_pickCheckInDate() {
    DatePickerDialog::Options o;
    o.current = d->_checkInDate;
    o.first = kFirstDay;
    o.last = kLastDay;
    o.helpText = QStringLiteral("اختر تاريخ الوصول الجديد");
    DatePickerDialog::pick(this, o, [this](const QDate& day) { pickCheckInDate(day); });
}

void EditBookingDialog::_pickCheckOutDate() {
    DatePickerDialog::Options o;
    const QDate earliest = d->_checkInDate.addDays(1);
    // Starts on the stored departure when it is after arrival, otherwise on the day after arrival.
    o.current = d->_checkOutDate > d->_checkInDate ? d->_checkOutDate : earliest;
    o.first = earliest;
    o.last = kLastDay;
    o.helpText = QStringLiteral("اختر تاريخ المغادرة الجديد");
    DatePickerDialog::pick(this, o, [this](const QDate& day) { pickCheckOutDate(day); });
}

void EditBookingDialog::_submitUpdate() {
    // A click while a save is in flight, or after the dialog has closed, is ignored.
    if (d->isSaving || d->closed)
        return;
    // A price that does not read ("1,5", an emptied field) is refused in place rather than sent as 0
    // or as another number.
    const std::optional<double> price = Money::parseTyped(d->_priceCtrl->text());
    if (!price) {
        Ui::setInvalid(d->_priceCtrl, true);
        d->_priceCtrl->setFocus();
        return;
    }
    Ui::setInvalid(d->_priceCtrl, false);
    // The flag and the busy button are set before the request, so a double click sends one PUT.
    d->isSaving = true;
    d->refreshView();

    Json body = Json::object();
    body["check_in"] = ss(isoDay(d->_checkInDate));
    body["check_out"] = ss(isoDay(d->_checkOutDate));
    body["guest_name"] = ss(TextForm::trim(d->_guestNameCtrl->text()));
    body["guest_phone"] = ss(TextForm::trim(d->_guestPhoneCtrl->text()));
    body["currency"] = ss(d->_currency);
    // The parsed number, not the field text, so the server gets a JSON number.
    body["total_price"] = *price;
    body["status"] = ss(d->_status);
    body["notes"] = ss(TextForm::trim(d->_notesCtrl->toPlainText()));

    // The path uses the id of the booking passed in at construction; the form cannot change it.
    const QString path = QStringLiteral("/staff/bookings/") + Api::pathId(jsonAt(d->booking, "id"));
    Api::send(this, Api::put(path, body), [this](const Api::Result& r) {
        if (d->closed)
            return;
        // The message bar goes on the parent when there is one, because the dialog itself is
        // closing on success.
        QWidget* from = parentWidget() ? parentWidget() : this;
        if (r.succeeded()) {
            // The booking is changed now: whatever the shape of its message, close and reload.
            const QString text = r.messageOr(QStringLiteral("تم تحديث بيانات الحجز بنجاح."));
            // The callback is copied out first so that it is still at hand after accept closes the
            // dialog; it runs last.
            auto onSaved = d->onSaved;
            d->isSaving = false;
            accept();
            MessageBar::showSuccess(from, text);
            if (onSaved)
                onSaved();
            return;
        }
        // Refused, or no answer that reads: the form waits with its input, and says so.
        WriteAction::showFailure(from, r, QStringLiteral("فشل تحديث الحجز."));
        // Clearing the flag and redrawing re-enables the save button for another attempt.
        d->isSaving = false;
        d->refreshView();
    });
}
