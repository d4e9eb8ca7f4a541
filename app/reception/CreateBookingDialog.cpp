/*
 * Builds a form that records a guest, one room, the stay's dates, a currency and whether the guest
 * checks in now or only books ahead, then posts it all as one booking. Every value and widget
 * pointer lives in CreateBookingDialogState. Each input handler writes a field there and calls
 * refreshView, which redraws the room list, dates, summary and confirm button from those fields.
 * The first show fills any given guest name and phone and starts the room fetch, which keeps the
 * available rooms plus the requested one and then picks a selection. Submitting posts the booking
 * once: on success the dialog accepts, shows the reply's message on its parent and runs onSuccess,
 * and on failure it stays open with its input.
 */
#include "CreateBookingDialog.h"

#include "core/Api.h"
#include "core/AppState.h"
#include "core/Money.h"
#include "core/TextForm.h"
#include "ui/Bidi.h"
#include "ui/Checkable.h"
#include "ui/Chips.h"
#include "ui/Controls.h"
#include "ui/DatePickerDialog.h"
#include "ui/DialogFit.h"
#include "ui/MessageBar.h"
#include "ui/ProgressRing.h"
#include "ui/Widgets.h"
#include "ui/WriteAction.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Invalid by default, so today() falls back to the system clock until setTodayForTests gives it a
// valid day.
QDate s_todayOverride;

QDate today() {
    return s_todayOverride.isValid() ? s_todayOverride : QDate::currentDate();
}

// The same text appears on the date buttons and is posted as check_in and check_out, so both
// always show the same day.
QString isoDay(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// Stacks a caption above a new line edit in one grid cell and returns the edit so the caller can
// keep it in the state. The caption is also handed the edit it labels.
QLineEdit* labelledField(QWidget* parent, QGridLayout* grid, int row, int column, const QString& caption,
                         const QString& objectName) {
    auto* box = new QVBoxLayout;
    QLineEdit* edit = Ui::field(objectName, caption, parent);
    box->addWidget(Ui::caption(caption, edit, parent));
    box->addWidget(edit);
    grid->addLayout(box, row, column);
    return edit;
}

} // namespace

// Holds everything the dialog reads. The widget pointers stay null until the constructor builds
// them, so refreshView must not run before that.
class CreateBookingDialogState {
public:
    // The room the opener asked for, or null. When set, it is offered even if its status isn't
    // available, and it becomes the selection after the fetch.
    Json roomId;
    std::optional<QString> guestName;
    std::optional<QString> guestPhone;
    std::function<void()> onSuccess;
    // shownOnce limits the prefill and the room fetch to the first show. closed is set by done, so
    // a booking reply that arrives later does nothing.
    bool shownOnce = false;
    bool closed = false;

    QLineEdit* guestNameController = nullptr;
    QLineEdit* fatherNameController = nullptr;
    QLineEdit* phoneController = nullptr;
    QLineEdit* idNumberController = nullptr;
    QLineEdit* nationalityController = nullptr;
    // Null until the fetch picks a room or the user chooses one. While null, confirm stays
    // disabled and _submitBooking returns at once.
    Json selectedRoomId;
    Json rooms = Json::array();
    bool isLoadingRooms = true;
    QDate checkInDate;
    QDate checkOutDate;
    QString currency = QStringLiteral("USD");
    bool immediateCheckIn = true;
    bool isSubmitting = false;

    Ui::ProgressRing* roomsBusy = nullptr;
    QComboBox* roomCombo = nullptr;
    QLabel* noRoomsNote = nullptr;
    QPushButton* checkInButton = nullptr;
    QPushButton* checkOutButton = nullptr;
    Ui::ChoiceGroup* currencyChips = nullptr;
    QFrame* modeBox = nullptr;
    QRadioButton* immediateRadio = nullptr;
    QRadioButton* preBookingRadio = nullptr;
    QLabel* nightsLabel = nullptr;
    QLabel* totalLabel = nullptr;
    Ui::BusyButton* confirmButton = nullptr;
    // Raised while refreshView refills and reselects the combo, so the index-change handler
    // ignores these programmatic changes instead of overwriting the selection.
    bool syncingCombo = false;

    // Linear search by id. Returns a static null Json when nothing is selected or the id isn't
    // among the fetched rooms.
    const Json& selectedRoom() const {
        static const Json none;
        if (selectedRoomId.is_null())
            return none;
        for (const Json& room : rooms)
            if (jsonAt(room, "id") == selectedRoomId)
                return room;
        return none;
    }

    // At least one night: same-day or reversed dates count as 1. For example, check-in on the 1st
    // and check-out on the 4th gives 3.
    qint64 nights() const { return qMax<qint64>(1, checkInDate.daysTo(checkOutDate)); }

    // Takes price_usd when the currency is USD and price_syp otherwise, then multiplies it by
    // nights through stayTotal. With no matching room the total is 0.
    Json total() const {
        const Json& room = selectedRoom();
        if (room.is_null())
            return 0;
        return CreateBookingDialog::stayTotal(
            jsonAt(room, currency == QLatin1String("USD") ? "price_usd" : "price_syp"), nights());
    }

    // Redraws the whole view from state and is called after every change. Only one of ring, combo
    // and note is visible at a time.
    void refreshView() {
        roomsBusy->setVisible(isLoadingRooms);
        roomCombo->setVisible(!isLoadingRooms && !rooms.empty());
        noRoomsNote->setVisible(!isLoadingRooms && rooms.empty());
        syncingCombo = true;
        // Items are rebuilt only when their count differs from the number of rooms.
        if (roomCombo->count() != int(rooms.size())) {
            roomCombo->clear();
            for (const Json& room : rooms)
                roomCombo->addItem(
                    QStringLiteral("غرفة ") + TextForm::qOf(jsonAt(room, "room_number")) + QStringLiteral(" (") +
                    TextForm::qOf(jsonAt(room, "room_type")) + QStringLiteral(") - ") +
                    Ui::ltr(QStringLiteral("$") + TextForm::qOf(jsonAt(room, "price_usd"))) + QStringLiteral(" / ") +
                    Ui::amountText(TextForm::qOf(jsonAt(room, "price_syp")), QStringLiteral("ل.س")));
        }
        // Stays -1 when no room matches, which leaves the combo with no current item.
        int selectedIndex = -1;
        for (size_t i = 0; i < rooms.size(); ++i)
            if (!selectedRoomId.is_null() && jsonAt(rooms[i], "id") == selectedRoomId) {
                selectedIndex = int(i);
                break;
            }
        roomCombo->setCurrentIndex(selectedIndex);
        syncingCombo = false;

        checkInButton->setText(QStringLiteral("📅 ") + Ui::ltr(isoDay(checkInDate)));
        checkOutButton->setText(QStringLiteral("📅 ") + Ui::ltr(isoDay(checkOutDate)));
        currencyChips->setValue(currency);
        Ui::showChecked(immediateRadio, immediateCheckIn);
        Ui::showChecked(preBookingRadio, !immediateCheckIn);
        Ui::setTone(modeBox, immediateCheckIn ? Ui::Tone::Danger : Ui::Tone::Primary);

        nightsLabel->setText(QStringLiteral("عدد الليالي: ") + QString::number(nights()) + QStringLiteral(" ليلة"));
        totalLabel->setText(QStringLiteral("الإجمالي: ") + TextForm::qOf(total()) + QStringLiteral(" ") + currency);

        // Confirm needs only these three conditions. The other fields may be empty when it is
        // pressed.
        const bool ready =
            !selectedRoomId.is_null() && !TextForm::trim(guestNameController->text()).isEmpty() && !isSubmitting;
        const QString label =
            immediateCheckIn ? QStringLiteral("تأكيد وتسكين فوري 🔴") : QStringLiteral("تأكيد الحجز المسبق 🔵");
        confirmButton->setLabel(QString(), label);
        confirmButton->setBusy(isSubmitting);
        confirmButton->setEnabled(ready);
        Ui::setTone(confirmButton, immediateCheckIn ? Ui::Tone::Danger : Ui::Tone::Primary);
    }
};

// Dates default to today and tomorrow. The first refreshView comes only after every widget pointer
// is set, because it uses all of them.
CreateBookingDialog::CreateBookingDialog(Json roomId, std::optional<QString> guestName,
                                         std::optional<QString> guestPhone, std::function<void()> onSuccess,
                                         QWidget* parent)
    : Ui::Dialog(parent, QStringLiteral("createBookingDialog"), 560, Ui::Dialog::BodyKind::Scrolling),
      d(std::make_unique<CreateBookingDialogState>()) {
    d->roomId = std::move(roomId);
    d->guestName = std::move(guestName);
    d->guestPhone = std::move(guestPhone);
    d->onSuccess = std::move(onSuccess);
    d->checkInDate = today();
    d->checkOutDate = d->checkInDate.addDays(1);

    setTitle(QStringLiteral("👤➕ إنشاء حجز فندقي وتسجيل النزيل"));
    titleLabel()->setObjectName(QStringLiteral("createTitle"));
    QWidget* body = bodyWidget();
    QVBoxLayout* col = this->body();
    // Tight enough for the whole form, the summary included, to stand in sight in a 720 high window.
    col->setSpacing(Ui::Space::Small);

    col->addWidget(Ui::label(QStringLiteral("بيانات النزيل (تُحفظ تلقائياً في سجل النزلاء):"), body));
    // Name and father's name 3 to 2, phone and nationality in equal halves, the id across the width.
    auto* nameRow = new QGridLayout;
    d->guestNameController =
        labelledField(body, nameRow, 0, 0, QStringLiteral("اسم النزيل الكامل *"), QStringLiteral("createGuestName"));
    d->fatherNameController =
        labelledField(body, nameRow, 0, 1, QStringLiteral("اسم الأب"), QStringLiteral("createFatherName"));
    nameRow->setColumnStretch(0, 3);
    nameRow->setColumnStretch(1, 2);
    col->addLayout(nameRow);
    auto* phoneRow = new QGridLayout;
    d->phoneController =
        labelledField(body, phoneRow, 0, 0, QStringLiteral("الهاتف / واتساب *"), QStringLiteral("createPhone"));
    d->nationalityController =
        labelledField(body, phoneRow, 0, 1, QStringLiteral("الجنسية"), QStringLiteral("createNationality"));
    // Nationality starts with a default value the user can overwrite. Phone and the id number
    // start empty unless the opener gave a phone.
    d->nationalityController->setText(QStringLiteral("سوري"));
    phoneRow->setColumnStretch(0, 1);
    phoneRow->setColumnStretch(1, 1);
    col->addLayout(phoneRow);
    auto* idRow = new QGridLayout;
    auto* idBox = new QVBoxLayout;
    d->idNumberController =
        Ui::field(QStringLiteral("createNationalId"), QStringLiteral("الرقم الوطني / رقم جواز السفر"), body);
    idBox->addWidget(Ui::caption(QStringLiteral("الرقم الوطني / رقم جواز السفر"), d->idNumberController, body));
    idBox->addWidget(d->idNumberController);
    idRow->addLayout(idBox, 0, 0);
    col->addLayout(idRow);
    // Re-running refreshView on every keystroke enables confirm as soon as the trimmed name is
    // non-blank.
    connect(d->guestNameController, &QLineEdit::textChanged, this, [this] { d->refreshView(); });

    col->addWidget(Ui::label(QStringLiteral("اختيار الغرفة الفندقية:"), body));
    d->roomsBusy = new Ui::ProgressRing(body, 24);
    d->roomsBusy->setObjectName(QStringLiteral("createRoomsBusy"));
    col->addWidget(d->roomsBusy, 0, Qt::AlignCenter);
    d->roomCombo = new Ui::ComboBox(body);
    d->roomCombo->setObjectName(QStringLiteral("createRoom"));
    d->roomCombo->setAccessibleName(QStringLiteral("اختيار الغرفة الفندقية"));
    col->addWidget(d->roomCombo);
    // Skips programmatic changes and out-of-range indexes, such as the -1 that clear() emits,
    // before taking the chosen room's id.
    connect(d->roomCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (d->syncingCombo || index < 0 || index >= int(d->rooms.size()))
            return;
        d->selectedRoomId = jsonAt(d->rooms[size_t(index)], "id");
        d->refreshView();
    });
    d->noRoomsNote = Ui::paragraph(
        QStringLiteral(
            "⚠️ لا توجد غرف متاحة حالياً. يرجى مراجعة إدارة الغرف أو "
            "تفريغ "
            "غرفة."),
        body, Ui::Text::ToneText, Ui::Tone::Danger);
    d->noRoomsNote->setObjectName(QStringLiteral("createNoRooms"));
    col->addWidget(d->noRoomsNote);

    auto* dates = new QHBoxLayout;
    auto addDate = [&](const QString& caption, const QString& name) {
        auto* box = new QVBoxLayout;
        QPushButton* button = Ui::button(QString(), name, body, Ui::Button::Outline, Ui::Tone::Primary, caption);
        box->addWidget(Ui::caption(caption, button, body));
        box->addWidget(button);
        dates->addLayout(box);
        return button;
    };
    d->checkInButton = addDate(QStringLiteral("تاريخ الوصول:"), QStringLiteral("createCheckIn"));
    d->checkOutButton = addDate(QStringLiteral("تاريخ المغادرة:"), QStringLiteral("createCheckOut"));
    connect(d->checkInButton, &QPushButton::clicked, this, [this] { _openCheckInPickerDialog(); });
    connect(d->checkOutButton, &QPushButton::clicked, this, [this] { _openCheckOutPickerDialog(); });
    col->addLayout(dates);

    auto* currencyRow = new QHBoxLayout;
    currencyRow->addWidget(Ui::label(QStringLiteral("عملة الحساب والفاتورة: "), body));
    // The chosen value is stored as the currency. refreshView then recomputes the total from the
    // matching price field and shows the currency after it.
    d->currencyChips = new Ui::ChoiceGroup(this);
    const std::pair<QString, QString> currencies[] = {{QStringLiteral("دولار أمريكي (USD)"), QStringLiteral("USD")},
                                                      {QStringLiteral("ليرة سورية (SYP)"), QStringLiteral("SYP")}};
    for (const auto& [text, value] : currencies) {
        auto* chip = new Ui::Chip(text, QStringLiteral("createCurrency_") + value, body, Ui::ChipLook::Soft);
        d->currencyChips->add(value, chip);
        currencyRow->addWidget(chip);
    }
    d->currencyChips->onChosen = [this](const QString& value) {
        d->currency = value;
        d->refreshView();
    };
    currencyRow->addStretch();
    col->addLayout(currencyRow);

    d->modeBox = Ui::box(Ui::Box::Tinted, body, Ui::Tone::Danger);
    d->modeBox->setObjectName(QStringLiteral("createModeBox"));
    auto* modeCol = new QVBoxLayout(d->modeBox);
    d->immediateRadio =
        new Ui::RadioButton(QStringLiteral("تسجيل دخول وتسكين فوري (النزيل متواجد الآن في الاستقبال)"), d->modeBox);
    d->immediateRadio->setObjectName(QStringLiteral("createModeImmediate"));
    QLabel* immediateNote =
        Ui::label(QStringLiteral("تصبح حالة الغرفة: 🔴 مسكونة فوراً"), d->modeBox, Ui::Text::ToneText, Ui::Tone::Danger);
    d->preBookingRadio = new Ui::RadioButton(QStringLiteral("حجز مسبق قبل الوصول (في انتظار قدوم النزيل)"), d->modeBox);
    d->preBookingRadio->setObjectName(QStringLiteral("createModePreBooking"));
    QLabel* preNote =
        Ui::paragraph(QStringLiteral("تصبح حالة الغرفة: 🔵 محجوزة، وتتحول لمسكونة عند وصوله وتسجيل الدخول"), d->modeBox,
                      Ui::Text::ToneText, Ui::Tone::Primary);
    modeCol->addWidget(d->immediateRadio);
    modeCol->addWidget(immediateNote);
    modeCol->addWidget(d->preBookingRadio);
    modeCol->addWidget(preNote);
    // Only the radio that becomes checked updates the mode, so each switch causes one refresh, not
    // two.
    Ui::onUserToggled(d->immediateRadio, this, [this](bool checked) {
        if (checked) {
            d->immediateCheckIn = true;
            d->refreshView();
        }
    });
    Ui::onUserToggled(d->preBookingRadio, this, [this](bool checked) {
        if (checked) {
            d->immediateCheckIn = false;
            d->refreshView();
        }
    });
    col->addWidget(d->modeBox);

    auto* summary = new QHBoxLayout;
    d->nightsLabel = Ui::label(QString(), body);
    d->nightsLabel->setObjectName(QStringLiteral("createNights"));
    d->totalLabel = Ui::label(QString(), body, Ui::Text::ToneStrong, Ui::Tone::Primary);
    d->totalLabel->setObjectName(QStringLiteral("createTotal"));
    summary->addWidget(d->nightsLabel);
    summary->addStretch();
    summary->addWidget(d->totalLabel);
    col->addLayout(summary);
    col->addStretch();

    addActionStretch();
    addCancel(QStringLiteral("createCancel"));
    d->confirmButton = new Ui::BusyButton(QString(), QString(), QStringLiteral("createConfirm"), this,
                                          Ui::BusyButton::Mode::ReplaceLabel);
    Ui::setButton(d->confirmButton, Ui::Button::Filled, Ui::Tone::Danger);
    connect(d->confirmButton, &QPushButton::clicked, this, [this] { _submitBooking(); });
    addActionWidget(d->confirmButton);

    // The first draw happens while the rooms are still loading, so the ring shows and the combo
    // and note stay hidden.
    d->refreshView();
    Ui::fitToContent(this);
}

CreateBookingDialog::~CreateBookingDialog() = default;

// Holds for every instance, since the override is file-static. An invalid day brings back the
// system clock.
void CreateBookingDialog::setTodayForTests(const QDate& day) {
    s_todayOverride = day;
}

// Integer rates multiply exactly, for example 25 × 3 = 75. Other numbers, and strings read through
// AppState::safeDouble with a 0.0 fallback, go through double and are rounded to two decimals. A
// null rate gives 0.
Json CreateBookingDialog::stayTotal(const Json& rate, qint64 nights) {
    if (rate.is_number_integer())
        return rate.get<qint64>() * nights;
    double value = 0;
    if (rate.is_number())
        value = rate.get<double>();
    else if (rate.is_null())
        return 0;
    else
        value = AppState::safeDouble(rate, 0.0);
    // Cents, so that 33.3 for three nights is 99.9 and not 99.89999999999999.
    return TextForm::parseDecimal(Money::fixed2(value * double(nights))).value_or(0.0);
}

// Prefill happens here rather than in the constructor. Setting the name emits textChanged, which
// refreshes the confirm button.
void CreateBookingDialog::showEvent(QShowEvent* event) {
    Ui::Dialog::showEvent(event);
    if (d->shownOnce)
        return;
    d->shownOnce = true;
    if (d->guestName)
        d->guestNameController->setText(*d->guestName);
    if (d->guestPhone)
        d->phoneController->setText(*d->guestPhone);
    _fetchRooms();
}

// Marks the state closed before the base class closes, whatever the result, including a cancel.
void CreateBookingDialog::done(int result) {
    d->closed = true;
    Ui::Dialog::done(result);
}

// Moves check-out to the day after the new check-in when it would no longer be later. For example,
// check-in moved to the 10th with check-out on the 8th makes check-out the 11th.
void CreateBookingDialog::pickCheckInDate(const QDate& day) {
    d->checkInDate = day;
    if (d->checkOutDate <= day)
        d->checkOutDate = day.addDays(1);
    d->refreshView();
}

// Takes the day as given. The picker's range already starts the day after check-in, and nights()
// clamps anything shorter to 1.
void CreateBookingDialog::pickCheckOutDate(const QDate& day) {
    d->checkOutDate = day;
    d->refreshView();
}

// Allows arrival from yesterday through a year ahead of today().
void CreateBookingDialog::_openCheckInPickerDialog() {
    DatePickerDialog::Options o;
    o.current = d->checkInDate;
    o.first = today().addDays(-1);
    o.last = today().addDays(365);
    o.helpText = QStringLiteral("تاريخ الوصول:");
    DatePickerDialog::pick(this, o, [this](const QDate& day) { pickCheckInDate(day); });
}

// The earliest departure offered is the day after the current check-in.
void CreateBookingDialog::_openCheckOutPickerDialog() {
    DatePickerDialog::Options o;
    o.current = d->checkOutDate;
    o.first = d->checkInDate.addDays(1);
    o.last = today().addDays(365);
    o.helpText = QStringLiteral("تاريخ المغادرة:");
    DatePickerDialog::pick(this, o, [this](const QDate& day) { pickCheckOutDate(day); });
}

// On failure the room list and selection keep their old values. Loading still ends, so the
// previous list, or the no-rooms note, replaces the ring.
void CreateBookingDialog::_fetchRooms() {
    d->isLoadingRooms = true;
    d->refreshView();
    Api::send(this, Api::get(QStringLiteral("/staff/rooms")), [this](const Api::Result& r) {
        if (r.succeeded()) {
            const Json list = Api::listAt(r.reply, "data");
            Json offered = Json::array();
            for (const Json& room : list) {
                const bool available = jsonAt(room, "status") == Json("available");
                // A room is offered if its status is "available" or its id equals the requested
                // roomId.
                if (available || (!d->roomId.is_null() && jsonAt(room, "id") == d->roomId))
                    offered.push_back(room);
            }
            d->rooms = std::move(offered);
            // The requested roomId takes precedence over the first room whether or not the reply
            // contained it. With no roomId and an empty list, the selection keeps its previous
            // value.
            if (!d->roomId.is_null())
                d->selectedRoomId = d->roomId;
            else if (!d->rooms.empty())
                d->selectedRoomId = jsonAt(d->rooms.front(), "id");
        }
        d->isLoadingRooms = false;
        d->refreshView();
        Ui::fitToContent(this); // the list, or the note, in place of the ring
    });
}

// Repeats the ready check, so a click during a submission or with a blank name sends nothing.
void CreateBookingDialog::_submitBooking() {
    if (d->isSubmitting || d->selectedRoomId.is_null() || TextForm::trim(d->guestNameController->text()).isEmpty())
        return;
    d->isSubmitting = true;
    d->refreshView();

    Json body = Json::object();
    body["room_id"] = d->selectedRoomId;
    body["guest_name"] = ss(TextForm::trim(d->guestNameController->text()));
    body["guest_father_name"] = ss(TextForm::trim(d->fatherNameController->text()));
    body["guest_phone"] = ss(TextForm::trim(d->phoneController->text()));
    body["guest_nationality"] = ss(TextForm::trim(d->nationalityController->text()));
    body["guest_national_id"] = ss(TextForm::trim(d->idNumberController->text()));
    body["check_in"] = ss(isoDay(d->checkInDate));
    body["check_out"] = ss(isoDay(d->checkOutDate));
    body["currency"] = ss(d->currency);
    // Immediate check-in posts checked_in, and a pre-booking posts confirmed.
    body["status"] = d->immediateCheckIn ? "checked_in" : "confirmed";
    // The price is computed here from the selected room, the current currency and the nights at
    // the moment of submitting.
    body["total_price"] = d->total();

    Api::send(this, Api::post(QStringLiteral("/staff/bookings"), body), [this](const Api::Result& r) {
        // A reply that arrives after the dialog was closed, for example by cancel, is dropped.
        if (d->closed)
            return;
        // Messages go to the parent because the dialog is about to close. The dialog itself is
        // used only when it has no parent.
        QWidget* from = parentWidget() ? parentWidget() : this;
        if (r.succeeded()) {
            // The booking exists now: whatever the shape of its message, close and reload.
            const QString text = r.messageOr(QStringLiteral("تم الحجز بنجاح."));
            // The callback is copied out of the state before accept() and called only after the
            // success message is shown.
            auto onSuccess = d->onSuccess;
            d->isSubmitting = false;
            accept();
            MessageBar::showSuccess(from, text);
            if (onSuccess)
                onSuccess();
            return;
        }
        // Refused, or no answer that reads: the form waits with its input, and says so.
        WriteAction::showFailure(from, r, QStringLiteral("فشل إنشاء الحجز."));
        // Clearing the flag and refreshing re-enables confirm, so the same input can be sent
        // again.
        d->isSubmitting = false;
        d->refreshView();
    });
}
