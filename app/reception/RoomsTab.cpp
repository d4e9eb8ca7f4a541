/*
 * Shows the hotel's rooms as a grid of cards and sends the create, edit and delete requests for
 * them. RoomsTabState holds the fetched rooms and room types. build() wires a Ui::CardGrid whose
 * callbacks create RoomCard widgets and bind them to positions in rooms; refreshView() hands the
 * grid the room count once no load is busy. The first showEvent starts _fetchRooms(), and each
 * successful save or delete fetches again, so the cards are redrawn only from a fresh reply. The
 * room dialog keeps its choices in a shared form struct, which outlives the call that opened the
 * dialog.
 */
#include "RoomsTab.h"

#include "core/Api.h"
#include "core/AppState.h"
#include "core/ListLoad.h"
#include "ui/MessageBar.h"
#include "core/Money.h"
#include "core/TextForm.h"
#include "ui/WriteAction.h"
#include "ui/Badges.h"
#include "ui/Bidi.h"
#include "ui/CardGrid.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/EmojiText.h"
#include "ui/KeyboardPlace.h"
#include "ui/PaintedCard.h"
#include "ui/ProgressRing.h"
#include "ui/ScrollPage.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The grid's options as build() passes them: the card's greatest width, its ratio and the gap
// between cards; the second option is passed as 0.
constexpr int kCardMaxWidth = 320;
constexpr double kCardRatio = 1.45;
constexpr int kCardGap = 16;

// Pairs the status word sent to and read from the server with the label the dialog's status list
// shows for it.
struct StatusItem {
    const char* value;
    const char* label;
};

// The statuses the room dialog offers; a booked room keeps its status unless another is chosen.
const StatusItem kStatusItems[] = {
    {"available", "🟢 متاح للاستقبال"},
    {"occupied", "🔴 مشغولة بنزيل"},
    {"cleaning", "🟠 تحت التنظيف"},
    {"maintenance", "🟣 تحت الصيانة"},
};

// The tables' labels hold emoji and Arabic text, so their literals are decoded as UTF-8 rather
// than Latin-1.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

// Compares against a JSON string, so a status held as any other JSON type never matches.
bool isStatus(const Json& room, const char* status) {
    return jsonAt(room, "status") == Json(status);
}

// One room card; the grid keeps only the cards in view and binds them to rooms as it scrolls.
class RoomCard : public Ui::PaintedCard {
public:
    // Builds the card's widgets once: number and status badge in the head row, the type below,
    // both rates on one row, then a divider and the edit and delete buttons. bind() afterwards
    // only changes texts, names, the frame colour and the delete icon's visibility.
    explicit RoomCard(QWidget* parent) : Ui::PaintedCard(parent) {
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(14, 12, 14, 10);
        col->setSpacing(8);

        auto* head = new QHBoxLayout;
        m_number = new QLabel(this);
        QFont numberFont = m_number->font();
        numberFont.setBold(true);
        numberFont.setPixelSize(Ui::FontSize::Heading);
        m_number->setFont(numberFont);
        m_status = new Ui::StatusBadge(this);
        head->addWidget(m_number);
        head->addStretch();
        head->addWidget(m_status);
        col->addLayout(head);

        m_type = new QLabel(this);
        Ui::setTextColour(m_type, Ui::colour(Ui::Colour::TextSecondary));
        col->addWidget(m_type);

        auto* prices = new QHBoxLayout;
        QFont bold = font();
        bold.setBold(true);
        m_usd = new QLabel(this);
        m_usd->setFont(bold);
        Ui::setTextColour(m_usd, Ui::strong(Ui::Tone::Success));
        m_syp = new QLabel(this);
        m_syp->setFont(bold);
        Ui::setTextColour(m_syp, Ui::strong(Ui::Tone::Primary));
        prices->addWidget(m_usd);
        prices->addStretch();
        prices->addWidget(m_syp);
        col->addLayout(prices);
        col->addStretch();
        col->addWidget(Ui::divider(this));

        auto* foot = new QHBoxLayout;
        foot->addStretch();
        m_edit = Ui::button(QStringLiteral("تعديل"), QString(), this, Ui::Button::Link);
        Ui::setEmojiIcon(m_edit, QStringLiteral("✏️"));
        m_delete =
            Ui::iconButton(QStringLiteral("🗑️"), QStringLiteral("حذف الغرفة"), QString(), this, Ui::Tone::Danger);
        foot->addWidget(m_edit);
        foot->addWidget(m_delete);
        col->addLayout(foot);

        // Both buttons report the bound position, not the room itself; m_index is -1 while
        // unbound, so a press on a card that is not bound does nothing.
        connect(m_edit, &QPushButton::clicked, this, [this] {
            if (onPress && m_index >= 0)
                onPress(m_index, false);
        });
        connect(m_delete, &QToolButton::clicked, this, [this] {
            if (onPress && m_index >= 0)
                onPress(m_index, true);
        });
    }

    // Set by the grid's createCard; it receives the bound position and true when the delete icon
    // was pressed.
    std::function<void(int index, bool remove)> onPress;

    // Object names carry the room id, e.g. id 12 gives "roomsCard_12" and "roomsEdit_12"; unbind()
    // clears them, so a card reused for another room keeps no stale name. The frame takes the
    // status label's tone at width 2.
    void bind(int index, const Json& room) {
        m_index = index;
        const QString id = TextForm::qOf(jsonAt(room, "id"));
        setObjectName(QStringLiteral("roomsCard_") + id);
        m_edit->setObjectName(QStringLiteral("roomsEdit_") + id);
        m_delete->setObjectName(QStringLiteral("roomsDelete_") + id);
        m_status->setObjectName(QStringLiteral("roomsStatus_") + id);
        const RoomsTab::StatusLabel label = RoomsTab::statusLabel(room);
        setFrameColour(Ui::strong(label.tone), 2);
        m_status->set(label.text, label.tone);
        m_number->setText(QStringLiteral("غرفة ") + TextForm::qOf(jsonAt(room, "room_number")));
        const Json& type = jsonAt(room, "room_type");
        // A null room type shows a generic room label instead of an empty line.
        m_type->setText(type.is_null() ? QStringLiteral("غرفة فندقية") : TextForm::qOf(type));
        // Both rates as received, without formatting.
        m_usd->setText(Ui::ltr(QStringLiteral("$") + TextForm::qOf(jsonAt(room, "price_usd"))));
        m_syp->setText(Ui::amountText(TextForm::qOf(jsonAt(room, "price_syp")), QStringLiteral("ل.س")));
        // An occupied room shows no delete icon, so from its card it can only be edited.
        m_delete->setVisible(!isStatus(room, "occupied"));
    }

    // Only the position and names are reset; the texts stay until the next bind() overwrites them.
    void unbind() {
        m_index = -1;
        setObjectName(QString());
        m_edit->setObjectName(QString());
        m_delete->setObjectName(QString());
        m_status->setObjectName(QString());
    }

private:
    // Position in RoomsTabState::rooms of the bound room, or -1 while unbound.
    int m_index = -1;
    QLabel* m_number = nullptr;
    Ui::StatusBadge* m_status = nullptr;
    QLabel* m_type = nullptr;
    QLabel* m_usd = nullptr;
    QLabel* m_syp = nullptr;
    QPushButton* m_edit = nullptr;
    QToolButton* m_delete = nullptr;
};

} // namespace

// RoomsTab's private state, reached through its d pointer; m_tab is the tab that owns it and
// parents every widget built here.
class RoomsTabState {
public:
    // The load starts busy, so the refreshView() in the constructor shows the busy indicator
    // rather than an empty grid until the first fetch has ended.
    explicit RoomsTabState(RoomsTab* tab) : m_tab(tab) { load.setBusy(true); }

    RoomsTab* m_tab;
    QScrollArea* scrollController = nullptr;
    ListLoad load; // its busy flag is isLoading
    // Both lists start empty and are replaced together by each usable reply; roomTypes feeds only
    // the dialog's type list.
    Json rooms = Json::array();
    Json roomTypes = Json::array();

    // firstShow makes only the first showEvent fetch; dataChanged is passed to the grid's setCount
    // and cleared right after, so only the first redraw after a reply passes true.
    bool firstShow = true;
    bool dataChanged = true;
    QWidget* busy = nullptr;
    Ui::CardGrid* grid = nullptr;

    void build();
    void refreshView();

    void _fetchRooms();
    void _showRoomDialog(const Json& room); // null: a new room
    void _saveRoom(const Json& room, const Json& body);
    void _deleteRoom(const Json& roomId);
};

// The busy indicator and the scroll area sit in one outer layout with stretches 1 and 100;
// refreshView() chooses which of the two is visible through Ui::showLoadState.
void RoomsTabState::build() {
    auto* outer = new QVBoxLayout(m_tab);
    outer->setContentsMargins(0, 0, 0, 0);
    busy = Ui::busyState(m_tab, QStringLiteral("roomsBusy"));
    outer->addWidget(busy, 1);

    const Ui::ScrollPage scroll = Ui::scrollPage(m_tab, QStringLiteral("roomsScroll"));
    scrollController = scroll.area;
    outer->addWidget(scrollController, 100);
    QWidget* page = scroll.page;
    QVBoxLayout* col = scroll.column;
    col->setSpacing(Ui::Space::Large);

    auto* header = new QHBoxLayout;
    QPushButton* create = Ui::button(QStringLiteral("إنشاء غرفة جديدة"), QStringLiteral("roomsCreate"), page);
    Ui::setEmojiIcon(create, QStringLiteral("➕"));
    QObject::connect(create, &QPushButton::clicked, m_tab, [this] { _showRoomDialog(Json()); });
    header->addWidget(create);
    header->addStretch();
    QToolButton* refresh =
        Ui::iconButton(QStringLiteral("⟳"), QStringLiteral("تحديث الغرف"), QStringLiteral("roomsRefresh"), page);
    QObject::connect(refresh, &QToolButton::clicked, m_tab, [this] { _fetchRooms(); });
    header->addWidget(refresh);
    col->addLayout(header);

    // The grid watches the scroll area's viewport; bindCard and dataCount read rooms at the moment
    // they run, while onPress checks its index against the current rooms before use.
    grid = new Ui::CardGrid(page, {kCardMaxWidth, 0, kCardRatio, kCardGap});
    grid->setObjectName(QStringLiteral("roomsGrid"));
    grid->setViewport(scrollController->viewport());
    grid->createCard = [this](QWidget* parent) {
        auto* card = new RoomCard(parent);
        card->onPress = [this](int index, bool remove) {
            // A press whose position no longer falls inside rooms, such as after a reply shrank
            // the list, is dropped.
            if (index < 0 || size_t(index) >= rooms.size())
                return;
            // Copied by value, so the dialog or delete keeps this room even if a later reply
            // replaces rooms while it is open.
            const Json room = rooms[size_t(index)];
            if (remove)
                _deleteRoom(jsonAt(room, "id"));
            else
                _showRoomDialog(room);
        };
        return card;
    };
    grid->bindCard = [this](QWidget* card, int position) {
        static_cast<RoomCard*>(card)->bind(position, rooms[size_t(position)]);
    };
    grid->unbindCard = [](QWidget* card) { static_cast<RoomCard*>(card)->unbind(); };
    grid->dataCount = [this] { return int(rooms.size()); };
    col->addWidget(grid);
    col->addStretch();
}

// While a load is busy the grid is not recounted and dataChanged is kept; once idle the grid gets
// the room count, e.g. 12 rooms with dataChanged true after a reply, then false on later redraws.
void RoomsTabState::refreshView() {
    const bool loading = load.busy();
    if (!loading) {
        grid->setCount(int(rooms.size()), dataChanged);
        dataChanged = false;
    }
    Ui::showLoadState(loading, true, busy, scrollController);
}

// GETs the rooms list; the three callbacks store the lists from a reply, redraw through
// refreshView(), and emit roomsLoaded with the result.
void RoomsTabState::_fetchRooms() {
    load.start(
        m_tab, Api::get(QStringLiteral("/staff/rooms")),
        [this](Json&& reply) {
            // Both lists or neither: a reply with either of the wrong shape changes nothing.
            Json nextTypes = Api::listAt(std::as_const(reply), "room_types");
            // The reply is moved only after room_types has been read from it through a const view,
            // so the second read does not see a moved-from value.
            Json nextRooms = Api::listAt(std::move(reply), "data");
            rooms = std::move(nextRooms);
            roomTypes = std::move(nextTypes);
            dataChanged = true;
        },
        [this] { refreshView(); }, [this](const Api::Result&) { emit m_tab->roomsLoaded(); });
}

// The read-only owner gets a notice and no dialog; _deleteRoom makes its own check without a
// notice.
void RoomsTabState::_showRoomDialog(const Json& room) {
    if (AppState::isReadOnlyOwner()) {
        MessageBar::show(m_tab, QStringLiteral("وضع مالك الفندق مخصص للاطلاع فقط."));
        return;
    }
    // A null room opens an empty form and the save POSTs a new room; any other room is edited and
    // its id goes into the PUT path.
    const bool editing = !room.is_null();
    auto* dialog = new Ui::Dialog(m_tab, QStringLiteral("roomDialog"), 440);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setTitle(editing ? QStringLiteral("✏️ تعديل بيانات الغرفة")
                             : QStringLiteral("➕ إنشاء غرفة فندقية جديدة"));
    dialog->titleLabel()->setObjectName(QStringLiteral("roomDialogTitle"));
    QWidget* body = dialog->bodyWidget();

    // The form, made afresh at each opening and kept by the dialog alone.
    struct Form {
        Json typeId;
        Json status;
    };
    auto form = std::make_shared<Form>();
    // A new room starts on the first listed type, or a null type id when no types are loaded, and
    // on "available"; an edited room keeps its own type id and status.
    form->typeId =
        editing ? jsonAt(room, "room_type_id") : (roomTypes.empty() ? Json() : jsonAt(roomTypes.front(), "id"));
    form->status = editing ? jsonAt(room, "status") : Json("available");

    const QString numberCaption = QStringLiteral("رقم الغرفة (مثل 101, 204B) *");
    QLineEdit* number = Ui::field(QStringLiteral("roomNumber"), numberCaption, body);
    number->setText(editing ? TextForm::qOf(jsonAt(room, "room_number")) : QString());
    dialog->body()->addLayout(Ui::fieldColumn(numberCaption, number, body));

    // With no types loaded the dialog has no type list, and the save sends the form's type id as
    // it stands.
    if (!roomTypes.empty()) {
        auto* types = new Ui::ComboBox(body);
        types->setObjectName(QStringLiteral("roomType"));
        // Selects the first type whose id equals the form's; with no match the index stays -1, the
        // list shows no choice, and typeId keeps the room's own value until a type is picked.
        int shown = -1;
        for (size_t i = 0; i < roomTypes.size(); ++i) {
            const Json& name = jsonAt(roomTypes[i], "name");
            types->addItem(name.is_null() ? QString() : TextForm::qOf(name));
            if (!form->typeId.is_null() && jsonAt(roomTypes[i], "id") == form->typeId && shown < 0)
                shown = int(i);
        }
        types->setCurrentIndex(shown);
        // A copy of the types as they were at opening, so a fetch ending while the dialog is open
        // cannot change which id an index picks.
        const Json typeList = roomTypes;
        // activated fires only on a user's choice, so the setCurrentIndex above leaves typeId
        // untouched.
        QObject::connect(types, &QComboBox::activated, dialog, [form, typeList](int index) {
            if (index >= 0 && size_t(index) < typeList.size())
                form->typeId = jsonAt(typeList[size_t(index)], "id");
        });
        dialog->body()->addLayout(Ui::fieldColumn(QStringLiteral("نوع الغرفة"), types, body));
    }

    // Number fields; any text can still be typed, and the save reads it.
    auto rateField = [&](const char* objectName, const QString& caption, const Json& value, const char* fresh) {
        QLineEdit* field = Ui::field(u(objectName), caption, body);
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        field->setText(editing ? TextForm::qOf(value) : u(fresh));
        return field;
    };
    const QString usdCaption = QStringLiteral("السعر بالدولار ($)");
    const QString sypCaption = QStringLiteral("السعر بالليرة (ل.س)");
    QLineEdit* usd = rateField("roomPriceUsd", usdCaption, jsonAt(room, "price_usd"), "50");
    QLineEdit* syp = rateField("roomPriceSyp", sypCaption, jsonAt(room, "price_syp"), "500000");
    auto* rates = new QHBoxLayout;
    rates->setSpacing(Ui::Space::Medium);
    rates->addLayout(Ui::fieldColumn(usdCaption, usd, body), 1);
    rates->addLayout(Ui::fieldColumn(sypCaption, syp, body), 1);
    dialog->body()->addLayout(rates);

    auto* status = new Ui::ComboBox(body);
    status->setObjectName(QStringLiteral("roomStatus"));
    // Selects the item whose value equals the form's status; the values are distinct, so at most
    // one item is selected.
    for (const StatusItem& item : kStatusItems) {
        status->addItem(u(item.label), u(item.value));
        if (form->status == Json(item.value))
            status->setCurrentIndex(status->count() - 1);
    }
    // The is_string test comes first, so get<std::string> is only called on a string; a null or
    // numeric status also ends here with no item chosen.
    if (!form->status.is_string() || status->findData(qs(form->status.get<std::string>())) < 0) {
        // "booked" and other statuses have no item: the list shows the status as it is, kept unless changed.
        status->setCurrentIndex(-1);
        status->setPlaceholderText(form->status.is_null() ? QString() : TextForm::qOf(form->status));
    }
    // Stores the item's data, the server's status word, not its shown label.
    QObject::connect(status, &QComboBox::activated, dialog,
                     [form, status](int index) { form->status = ss(status->itemData(index).toString()); });
    dialog->body()->addLayout(Ui::fieldColumn(QStringLiteral("حالة الغرفة التشغيلية"), status, body));

    dialog->addCancel(QStringLiteral("roomCancel"));
    dialog->addActionStretch();
    QPushButton* save = dialog->addAction(editing ? QStringLiteral("حفظ التعديلات") : QStringLiteral("إضافة الغرفة"),
                                          QStringLiteral("roomSave"), Ui::Button::Filled, Ui::Tone::Primary);
    // The room is captured by value and the widgets and form by pointer; they all belong to the
    // dialog, which also owns this connection. An empty number after trimming returns silently and
    // leaves the dialog open.
    QObject::connect(save, &QPushButton::clicked, dialog, [this, dialog, form, room, number, usd, syp] {
        const QString numberText = TextForm::trim(number->text());
        if (numberText.isEmpty())
            return;
        // A rate that does not read (also an emptied field) is refused in place rather than sent as 0 or
        // as another number, which would reprice the room.
        const std::optional<double> usdRate = Money::parseTyped(usd->text());
        const std::optional<double> sypRate = Money::parseTyped(syp->text());
        // Each rate field is marked or cleared on every press, so a corrected field loses its mark
        // on the next try; when both fail, focus goes to the USD field.
        Ui::setInvalid(usd, !usdRate);
        Ui::setInvalid(syp, !sypRate);
        if (!usdRate || !sypRate) {
            (usdRate ? syp : usd)->setFocus();
            return;
        }
        // The rates go out as the parsed numbers, e.g. a USD field reading "75" sends 75.0; the
        // type id and status go out as the form holds them.
        Json body = Json::object();
        body["room_number"] = ss(numberText);
        body["room_type_id"] = form->typeId;
        body["price_usd"] = *usdRate;
        body["price_syp"] = *sypRate;
        body["status"] = form->status;
        dialog->accept(); // closed before the request: a refused save has to be typed again
        _saveRoom(room, body);
    });
    dialog->adjustSize();
    dialog->open();
}

// A null room POSTs to the rooms path; any other PUTs to that path plus the room's id. A
// successful write fetches the rooms again, so the cards show the server's state.
void RoomsTabState::_saveRoom(const Json& room, const Json& body) {
    Api::Request req = room.is_null()
                           ? Api::post(QStringLiteral("/staff/rooms"), body)
                           : Api::put(QStringLiteral("/staff/rooms/") + Api::pathId(jsonAt(room, "id")), body);
    req.decode = Api::Decode::First;
    WriteAction::send(
        m_tab, std::move(req),
        {QStringLiteral("تم حفظ الغرفة بنجاح."), WriteAction::Bar::Success, true, QStringLiteral("فشل حفظ الغرفة.")},
        [this] { _fetchRooms(); });
}

// The read-only owner's press returns without a notice; otherwise the DELETE is sent at once, and
// a success fetches the rooms again.
void RoomsTabState::_deleteRoom(const Json& roomId) {
    if (AppState::isReadOnlyOwner())
        return;
    Api::Request req = Api::del(QStringLiteral("/staff/rooms/") + Api::pathId(roomId));
    req.decode = Api::Decode::First;
    // The success says its own text without a colour; a failure is red, as every failure is.
    WriteAction::send(
        m_tab, std::move(req),
        {QStringLiteral("تم حذف الغرفة بنجاح."), WriteAction::Bar::Plain, false, QStringLiteral("تعذر الحذف.")},
        [this] { _fetchRooms(); });
}

// The order decides: an occupied room with needs_cleaning true still reads occupied; a "cleaning"
// status or a needs_cleaning of exactly true reads orange; any other status, e.g. "booked" or
// none, reads available in green.
RoomsTab::StatusLabel RoomsTab::statusLabel(const Json& room) {
    if (isStatus(room, "occupied"))
        return {QStringLiteral("مشغولة"), Ui::Tone::Danger};
    if (isStatus(room, "cleaning") || jsonAt(room, "needs_cleaning") == Json(true))
        return {QStringLiteral("تحتاج تنظيف"), Ui::Tone::Orange};
    if (isStatus(room, "maintenance"))
        return {QStringLiteral("صيانة"), Ui::Tone::Purple};
    return {QStringLiteral("متاحة"), Ui::Tone::Success};
}

// build() has to run before refreshView(), which uses grid, busy and scrollController; the first
// fetch waits for the first show.
RoomsTab::RoomsTab(QWidget* parent) : QWidget(parent), d(std::make_unique<RoomsTabState>(this)) {
    setObjectName(QStringLiteral("roomsTab"));
    setLayoutDirection(Qt::RightToLeft);
    d->build();
    d->refreshView();
}

RoomsTab::~RoomsTab() = default;

// Only the first show fetches; later shows keep the current cards until a refresh, save or delete.
void RoomsTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (d->firstShow) {
        d->firstShow = false;
        d->_fetchRooms();
    }
}
