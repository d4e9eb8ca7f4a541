#include "CreateBookingDialog.h"

#include "DatePickerDialog.h"

#include "core/Api.h"
#include "core/AppState.h"
#include "core/MessageBar.h"
#include "core/Money.h"
#include "core/TextForm.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QDate s_todayOverride;

QDate today() {
    return s_todayOverride.isValid() ? s_todayOverride : QDate::currentDate();
}

QString isoDay(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

QLineEdit* labelledField(QWidget* parent, QGridLayout* grid, int row, int column, const QString& caption,
                         const QString& objectName) {
    auto* box = new QVBoxLayout;
    auto* label = new QLabel(caption, parent);
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setAccessibleName(caption);
    label->setBuddy(edit);
    box->addWidget(label);
    box->addWidget(edit);
    grid->addLayout(box, row, column);
    return edit;
}

} // namespace

class CreateBookingDialogState {
public:
    Json roomId;
    std::optional<QString> guestName;
    std::optional<QString> guestPhone;
    std::function<void()> onSuccess;
    bool shownOnce = false;
    bool closed = false;

    QLineEdit* guestNameController = nullptr;
    QLineEdit* fatherNameController = nullptr;
    QLineEdit* phoneController = nullptr;
    QLineEdit* idNumberController = nullptr;
    QLineEdit* nationalityController = nullptr;
    Json selectedRoomId;
    Json rooms = Json::array();
    bool isLoadingRooms = true;
    QDate checkInDate;
    QDate checkOutDate;
    QString currency = QStringLiteral("USD");
    bool immediateCheckIn = true;
    bool isSubmitting = false;

    QProgressBar* roomsBusy = nullptr;
    QComboBox* roomCombo = nullptr;
    QLabel* noRoomsNote = nullptr;
    QPushButton* checkInButton = nullptr;
    QPushButton* checkOutButton = nullptr;
    QPushButton* usdChip = nullptr;
    QPushButton* sypChip = nullptr;
    QFrame* modeBox = nullptr;
    QRadioButton* immediateRadio = nullptr;
    QRadioButton* preBookingRadio = nullptr;
    QLabel* nightsLabel = nullptr;
    QLabel* totalLabel = nullptr;
    QPushButton* confirmButton = nullptr;
    bool syncingCombo = false;

    const Json& selectedRoom() const {
        static const Json none;
        if (selectedRoomId.is_null())
            return none;
        for (const Json& room : rooms)
            if (jsonAt(room, "id") == selectedRoomId)
                return room;
        return none;
    }

    qint64 nights() const { return qMax<qint64>(1, checkInDate.daysTo(checkOutDate)); }

    Json total() const {
        const Json& room = selectedRoom();
        if (room.is_null())
            return 0;
        return CreateBookingDialog::stayTotal(
            jsonAt(room, currency == QLatin1String("USD") ? "price_usd" : "price_syp"), nights());
    }

    void refreshView() {
        roomsBusy->setVisible(isLoadingRooms);
        roomCombo->setVisible(!isLoadingRooms && !rooms.empty());
        noRoomsNote->setVisible(!isLoadingRooms && rooms.empty());
        syncingCombo = true;
        if (roomCombo->count() != int(rooms.size())) {
            roomCombo->clear();
            for (const Json& room : rooms)
                roomCombo->addItem(QStringLiteral("غرفة ") + TextForm::qOf(jsonAt(room, "room_number")) +
                                   QStringLiteral(" (") + TextForm::qOf(jsonAt(room, "room_type")) +
                                   QStringLiteral(") - $") + TextForm::qOf(jsonAt(room, "price_usd")) +
                                   QStringLiteral(" / ") + TextForm::qOf(jsonAt(room, "price_syp")) +
                                   QStringLiteral(" ل.س"));
        }
        int selectedIndex = -1;
        for (size_t i = 0; i < rooms.size(); ++i)
            if (!selectedRoomId.is_null() && jsonAt(rooms[i], "id") == selectedRoomId) {
                selectedIndex = int(i);
                break;
            }
        roomCombo->setCurrentIndex(selectedIndex);
        syncingCombo = false;

        checkInButton->setText(QStringLiteral("📅 ") + isoDay(checkInDate));
        checkOutButton->setText(QStringLiteral("📅 ") + isoDay(checkOutDate));
        usdChip->setChecked(currency == QLatin1String("USD"));
        sypChip->setChecked(currency == QLatin1String("SYP"));
        immediateRadio->setChecked(immediateCheckIn);
        preBookingRadio->setChecked(!immediateCheckIn);
        modeBox->setStyleSheet(
            immediateCheckIn
                ? QStringLiteral("#createModeBox{background:#FEF2F2;border:1px solid #FCA5A5;border-radius:8px;}")
                : QStringLiteral("#createModeBox{background:#EFF6FF;border:1px solid #93C5FD;border-radius:8px;}"));

        nightsLabel->setText(QStringLiteral("عدد الليالي: ") + QString::number(nights()) + QStringLiteral(" ليلة"));
        totalLabel->setText(QStringLiteral("الإجمالي: ") + TextForm::qOf(total()) + QStringLiteral(" ") + currency);

        const bool ready =
            !selectedRoomId.is_null() && !TextForm::trim(guestNameController->text()).isEmpty() && !isSubmitting;
        confirmButton->setEnabled(ready);
        const QString label =
            immediateCheckIn ? QStringLiteral("تأكيد وتسكين فوري 🔴") : QStringLiteral("تأكيد الحجز المسبق 🔵");
        confirmButton->setText(isSubmitting ? QStringLiteral("⏳") : label);
        confirmButton->setAccessibleName(label);
        confirmButton->setStyleSheet(
            QStringLiteral("QPushButton{background:%1;color:white;padding:8px 14px;border-radius:6px;}"
                           "QPushButton:disabled{background:#CBD5E1;}")
                .arg(immediateCheckIn ? QStringLiteral("#DC2626") : QStringLiteral("#2563EB")));
    }
};

CreateBookingDialog::CreateBookingDialog(Json roomId, std::optional<QString> guestName,
                                         std::optional<QString> guestPhone, std::function<void()> onSuccess,
                                         QWidget* parent)
    : QDialog(parent), d(std::make_unique<CreateBookingDialogState>()) {
    d->roomId = std::move(roomId);
    d->guestName = std::move(guestName);
    d->guestPhone = std::move(guestPhone);
    d->onSuccess = std::move(onSuccess);
    d->checkInDate = today();
    d->checkOutDate = d->checkInDate.addDays(1);

    setObjectName(QStringLiteral("createBookingDialog"));
    setModal(true);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("إنشاء حجز فندقي وتسجيل النزيل"));
    setFixedWidth(560);

    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    auto* col = new QVBoxLayout(body);
    col->setSpacing(10);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    auto* title = new QLabel(QStringLiteral("👤➕ إنشاء حجز فندقي وتسجيل النزيل"), body);
    title->setObjectName(QStringLiteral("createTitle"));
    title->setStyleSheet(QStringLiteral("font-size:17px;font-weight:bold;"));
    col->addWidget(title);

    col->addWidget(new QLabel(QStringLiteral("بيانات النزيل (تُحفظ تلقائياً في سجل النزلاء):"), body));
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
    d->nationalityController->setText(QStringLiteral("سوري"));
    phoneRow->setColumnStretch(0, 1);
    phoneRow->setColumnStretch(1, 1);
    col->addLayout(phoneRow);
    auto* idRow = new QGridLayout;
    auto* idBox = new QVBoxLayout;
    auto* idLabel = new QLabel(QStringLiteral("الرقم الوطني / رقم جواز السفر"), body);
    d->idNumberController = new QLineEdit(body);
    d->idNumberController->setObjectName(QStringLiteral("createNationalId"));
    d->idNumberController->setAccessibleName(idLabel->text());
    idLabel->setBuddy(d->idNumberController);
    idBox->addWidget(idLabel);
    idBox->addWidget(d->idNumberController);
    idRow->addLayout(idBox, 0, 0);
    col->addLayout(idRow);
    connect(d->guestNameController, &QLineEdit::textChanged, this, [this] { d->refreshView(); });

    col->addWidget(new QLabel(QStringLiteral("اختيار الغرفة الفندقية:"), body));
    d->roomsBusy = new QProgressBar(body);
    d->roomsBusy->setObjectName(QStringLiteral("createRoomsBusy"));
    d->roomsBusy->setRange(0, 0);
    d->roomsBusy->setMaximumHeight(6);
    d->roomsBusy->setTextVisible(false);
    col->addWidget(d->roomsBusy);
    d->roomCombo = new QComboBox(body);
    d->roomCombo->setObjectName(QStringLiteral("createRoom"));
    d->roomCombo->setAccessibleName(QStringLiteral("اختيار الغرفة الفندقية"));
    col->addWidget(d->roomCombo);
    connect(d->roomCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (d->syncingCombo || index < 0 || index >= int(d->rooms.size()))
            return;
        d->selectedRoomId = jsonAt(d->rooms[size_t(index)], "id");
        d->refreshView();
    });
    d->noRoomsNote = new QLabel(
        QStringLiteral(
            "⚠️ لا توجد غرف متاحة حالياً. يرجى مراجعة إدارة الغرف أو "
            "تفريغ "
            "غرفة."),
        body);
    d->noRoomsNote->setObjectName(QStringLiteral("createNoRooms"));
    d->noRoomsNote->setStyleSheet(QStringLiteral("color:#DC2626;"));
    d->noRoomsNote->setWordWrap(true);
    col->addWidget(d->noRoomsNote);

    auto* dates = new QHBoxLayout;
    auto addDate = [&](const QString& caption, const QString& name) {
        auto* box = new QVBoxLayout;
        auto* label = new QLabel(caption, body);
        auto* button = new QPushButton(body);
        button->setObjectName(name);
        button->setAccessibleName(caption);
        label->setBuddy(button);
        box->addWidget(label);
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
    currencyRow->addWidget(new QLabel(QStringLiteral("عملة الحساب والفاتورة: "), body));
    auto addChip = [&](const QString& text, const QString& value) {
        auto* chip = new QPushButton(text, body);
        chip->setObjectName(QStringLiteral("createCurrency_") + value);
        chip->setCheckable(true);
        chip->setAccessibleName(text);
        chip->setStyleSheet(QStringLiteral("QPushButton{border:1px solid #CBD5E1;border-radius:14px;padding:5px 12px;}"
                                           "QPushButton:checked{background:#DBEAFE;border-color:#2563EB;}"));
        connect(chip, &QPushButton::clicked, this, [this, value] {
            d->currency = value;
            d->refreshView();
        });
        currencyRow->addWidget(chip);
        return chip;
    };
    d->usdChip = addChip(QStringLiteral("دولار أمريكي (USD)"), QStringLiteral("USD"));
    d->sypChip = addChip(QStringLiteral("ليرة سورية (SYP)"), QStringLiteral("SYP"));
    currencyRow->addStretch();
    col->addLayout(currencyRow);

    d->modeBox = new QFrame(body);
    d->modeBox->setObjectName(QStringLiteral("createModeBox"));
    auto* modeCol = new QVBoxLayout(d->modeBox);
    d->immediateRadio =
        new QRadioButton(QStringLiteral("تسجيل دخول وتسكين فوري (النزيل متواجد الآن في الاستقبال)"), d->modeBox);
    d->immediateRadio->setObjectName(QStringLiteral("createModeImmediate"));
    auto* immediateNote = new QLabel(QStringLiteral("تصبح حالة الغرفة: 🔴 مسكونة فوراً"), d->modeBox);
    immediateNote->setStyleSheet(QStringLiteral("color:#DC2626;"));
    d->preBookingRadio = new QRadioButton(QStringLiteral("حجز مسبق قبل الوصول (في انتظار قدوم النزيل)"), d->modeBox);
    d->preBookingRadio->setObjectName(QStringLiteral("createModePreBooking"));
    auto* preNote =
        new QLabel(QStringLiteral("تصبح حالة الغرفة: 🔵 محجوزة، وتتحول لمسكونة عند وصوله وتسجيل الدخول"), d->modeBox);
    preNote->setStyleSheet(QStringLiteral("color:#2563EB;"));
    preNote->setWordWrap(true);
    modeCol->addWidget(d->immediateRadio);
    modeCol->addWidget(immediateNote);
    modeCol->addWidget(d->preBookingRadio);
    modeCol->addWidget(preNote);
    connect(d->immediateRadio, &QRadioButton::clicked, this, [this] {
        d->immediateCheckIn = true;
        d->refreshView();
    });
    connect(d->preBookingRadio, &QRadioButton::clicked, this, [this] {
        d->immediateCheckIn = false;
        d->refreshView();
    });
    col->addWidget(d->modeBox);

    auto* summary = new QHBoxLayout;
    d->nightsLabel = new QLabel(body);
    d->nightsLabel->setObjectName(QStringLiteral("createNights"));
    d->totalLabel = new QLabel(body);
    d->totalLabel->setObjectName(QStringLiteral("createTotal"));
    d->totalLabel->setStyleSheet(QStringLiteral("color:#2563EB;font-weight:bold;"));
    summary->addWidget(d->nightsLabel);
    summary->addStretch();
    summary->addWidget(d->totalLabel);
    col->addLayout(summary);
    col->addStretch();

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("إلغاء"), this);
    cancel->setObjectName(QStringLiteral("createCancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    d->confirmButton = new QPushButton(this);
    d->confirmButton->setObjectName(QStringLiteral("createConfirm"));
    connect(d->confirmButton, &QPushButton::clicked, this, [this] { _submitBooking(); });
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(d->confirmButton);
    outer->addLayout(buttons);

    d->refreshView();
    resize(560, qMin(720, body->sizeHint().height() + 80));
}

CreateBookingDialog::~CreateBookingDialog() = default;

void CreateBookingDialog::setTodayForTests(const QDate& day) {
    s_todayOverride = day;
}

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

void CreateBookingDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (d->shownOnce)
        return;
    d->shownOnce = true;
    if (d->guestName)
        d->guestNameController->setText(*d->guestName);
    if (d->guestPhone)
        d->phoneController->setText(*d->guestPhone);
    _fetchRooms();
}

void CreateBookingDialog::done(int result) {
    d->closed = true;
    QDialog::done(result);
}

void CreateBookingDialog::pickCheckInDate(const QDate& day) {
    d->checkInDate = day;
    if (d->checkOutDate <= day)
        d->checkOutDate = day.addDays(1);
    d->refreshView();
}

void CreateBookingDialog::pickCheckOutDate(const QDate& day) {
    d->checkOutDate = day;
    d->refreshView();
}

void CreateBookingDialog::_openCheckInPickerDialog() {
    DatePickerDialog::Options o;
    o.current = d->checkInDate;
    o.first = today().addDays(-1);
    o.last = today().addDays(365);
    o.helpText = QStringLiteral("تاريخ الوصول:");
    if (const auto day = DatePickerDialog::pick(this, o))
        pickCheckInDate(*day);
}

void CreateBookingDialog::_openCheckOutPickerDialog() {
    DatePickerDialog::Options o;
    o.current = d->checkOutDate;
    o.first = d->checkInDate.addDays(1);
    o.last = today().addDays(365);
    o.helpText = QStringLiteral("تاريخ المغادرة:");
    if (const auto day = DatePickerDialog::pick(this, o))
        pickCheckOutDate(*day);
}

void CreateBookingDialog::_fetchRooms() {
    d->isLoadingRooms = true;
    d->refreshView();
    Api::send(this, Api::get(QStringLiteral("/staff/rooms")), [this](const Api::Result& r) {
        if (r.succeeded()) {
            const Json list = Api::listAt(r.reply, "data");
            Json offered = Json::array();
            for (const Json& room : list) {
                const bool available = jsonAt(room, "status") == Json("available");
                if (available || (!d->roomId.is_null() && jsonAt(room, "id") == d->roomId))
                    offered.push_back(room);
            }
            d->rooms = std::move(offered);
            if (!d->roomId.is_null())
                d->selectedRoomId = d->roomId;
            else if (!d->rooms.empty())
                d->selectedRoomId = jsonAt(d->rooms.front(), "id");
        }
        d->isLoadingRooms = false;
        d->refreshView();
    });
}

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
    body["status"] = d->immediateCheckIn ? "checked_in" : "confirmed";
    body["total_price"] = d->total();

    Api::send(this, Api::post(QStringLiteral("/staff/bookings"), body), [this](const Api::Result& r) {
        if (d->closed)
            return;
        if (r.succeeded()) {
            const QString text = r.message(QStringLiteral("تم الحجز بنجاح."));
            QWidget* from = parentWidget() ? parentWidget() : this;
            auto onSuccess = d->onSuccess;
            d->isSubmitting = false;
            accept();
            MessageBar::showSuccess(from, text);
            if (onSuccess)
                onSuccess();
            return;
        }
        if (r.outcome == Api::Outcome::Failure)
            MessageBar::showError(parentWidget() ? parentWidget() : this,
                                  r.message(QStringLiteral("فشل إنشاء الحجز.")));
        d->isSubmitting = false;
        d->refreshView();
    });
}
