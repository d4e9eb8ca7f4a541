/*
 * Shows every room as a coloured card in a scrolling grid, with one counter per state, filter
 * chips with counts and a search by room number or guest name. Each card's button runs the write
 * that fits the room's state. A load GETs /staff/rooms, and readRack turns the reply into
 * RoomEntry values and counts; the existing comment says this happens off the UI thread. takeRooms
 * swaps that data in, and refreshView redraws the counters, the chips and the grid. The CardGrid
 * creates only the cards in view and binds each by position through shown, which holds indexes
 * into rooms and into entries; those two vectors must stay parallel. Each successful write
 * refetches the rooms, and the first show of the tab starts the first load.
 */
#include "RoomRackTab.h"

#include "CheckoutBookingDialog.h"
#include "CreateBookingDialog.h"

#include "core/Api.h"
#include "core/AppHooks.h"
#include "core/AppState.h"
#include "core/Guard.h"
#include "core/ListLoad.h"
#include "core/Money.h"
#include "core/OffThread.h"
#include "core/TextForm.h"
#include "ui/Badges.h"
#include "ui/Bidi.h"
#include "ui/CardGrid.h"
#include "ui/Chips.h"
#include "ui/Controls.h"
#include "ui/EmojiText.h"
#include "ui/FlowLayout.h"
#include "ui/KeyboardPlace.h"
#include "ui/MessageBar.h"
#include "ui/PaintedCard.h"
#include "ui/ProgressRing.h"
#include "ui/ScrollPage.h"
#include "ui/Widgets.h"
#include "ui/WriteAction.h"

#include <QColor>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>
#include <cmath>
#include <map>

namespace {

// The values index kLooks. In counts and kpis they sit one place further on, because the total
// comes first.
enum class CardState { Available = 0, Booked, Occupied, Cleaning, Maintenance };

// key is the state name used for filters, counter object names and cardStateOf. badge is the card
// head's text. chip is a label prefix that gets the count and ")" appended. counter is the counter
// tile's caption, and icon its emoji.
struct StateLook {
    const char* key;
    const char* badge;
    const char* chip;
    const char* counter;
    Ui::Tone tone;
    const char* icon;
};

// Indexed by CardState.
const std::array<StateLook, 5> kLooks = {{
    {"available", "🟢 متوفرة جاهزة", "🟢 متوفرة (", "متوفرة (أخضر)", Ui::Tone::Success, "✅"},
    {"booked", "🔵 محجوزة (في انتظار الوصول)", "🔵 محجوزة (", "محجوزة (أزرق)", Ui::Tone::Primary, "📅"},
    {"occupied", "🔴 مسكونة حالياً", "🔴 مسكونة (", "مسكونة (أحمر)", Ui::Tone::Danger, "🛏️"},
    {"cleaning", "🟡 قيد التنظيف والتعقيم", "🟡 تنظيف (", "تنظيف (أصفر)", Ui::Tone::Warning,
     "🧹"},
    {"maintenance", "🟠 قيد الصيانة", "🟠 صيانة (", "صيانة (برتقالي)", Ui::Tone::Orange, "🔧"},
}};

// These are handed to the CardGrid: every card has this fixed height, at most kCardMaxWidth, with
// kCardGap between cards.
constexpr int kCardHeight = 320;
constexpr int kCardMaxWidth = 350;
constexpr int kCardGap = 16;

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// What a room's fields say, read once per load so that redraws and keystrokes stay cheap.
struct RoomEntry {
    CardState state = CardState::Available;
    std::string status; // empty when missing or not a text
    // Only a JSON true sets it; a 1 or a "true" string leaves it false.
    bool flag = false;
    // Lower-cased once per load, so each search keystroke only runs contains() on strings already
    // prepared.
    QString numberLower;
    QString guestLower;
};

// A null field becomes an empty string, so a search never matches it.
QString textOrEmpty(const Json& value) {
    return value.is_null() ? QString() : TextForm::qOf(value);
}

// Worked cases: "available" with needs_cleaning true gives Cleaning; "booked" with the flag gives
// Booked; any unknown or missing status without the flag stays Available.
RoomEntry readRoom(const Json& room) {
    RoomEntry e;
    const Json& status = jsonAt(room, "status");
    e.status = status.is_string() ? status.get<std::string>() : std::string();
    e.flag = jsonAt(room, "needs_cleaning") == Json(true);
    // The order matters: a booked or occupied room keeps its card whatever the cleaning flag says.
    if (e.status == "booked")
        e.state = CardState::Booked;
    else if (e.status == "occupied")
        e.state = CardState::Occupied;
    else if (e.status == "cleaning" || e.flag)
        e.state = CardState::Cleaning;
    else if (e.status == "maintenance")
        e.state = CardState::Maintenance;
    e.numberLower = textOrEmpty(jsonAt(room, "room_number")).toLower();
    // The guest name comes from the nested active_booking, so only rooms with a booking can match
    // a search by guest.
    e.guestLower = textOrEmpty(jsonAt(jsonAt(room, "active_booking"), "guest_name")).toLower();
    return e;
}

// The "cleaning" filter uses the same rule as the cleaning counter. Every other filter compares
// the raw status. So an "available" room flagged for cleaning is listed under "available" while
// its card shows Cleaning. An empty status passes only "all".
bool passesStatus(const RoomEntry& e, const QString& filter) {
    if (filter == QLatin1String("all"))
        return true;
    if (filter == QLatin1String("cleaning"))
        return e.status == "cleaning" || e.flag;
    return !e.status.empty() && filter == QLatin1String(e.status.c_str());
}

// What a load gives the rack, read off the UI thread: the rooms in the order received, what each
// one's fields say and the counts over all of them (a room can count under two chips).
struct RackData {
    Json rooms = Json::array();
    std::vector<RoomEntry> entries;
    // counts[4] counts by status or flag, so the state counters can add up to more than the total.
    std::array<int, 6> counts{}; // total, then by CardState order
};

// Each room adds to the total, then to at most one of available, booked, occupied or maintenance
// by its status, and to cleaning separately. For example, rooms available, booked with the flag,
// and cleaning give {3, 1, 1, 0, 2, 0}. A room with an unknown status counts only in the total.
std::optional<RackData> readRack(Json&& reply) {
    RackData data;
    data.rooms = Api::listAt(std::move(reply), "data");
    data.entries.reserve(data.rooms.size());
    for (const Json& room : data.rooms) {
        RoomEntry e = readRoom(room);
        ++data.counts[0];
        if (e.status == "available")
            ++data.counts[1];
        else if (e.status == "booked")
            ++data.counts[2];
        else if (e.status == "occupied")
            ++data.counts[3];
        else if (e.status == "maintenance")
            ++data.counts[5];
        if (e.status == "cleaning" || e.flag)
            ++data.counts[4];
        data.entries.push_back(std::move(e));
    }
    return data;
}

// Null falls back to the given text; any other value goes through TextForm::qOf.
QString orDefault(const Json& value, const QString& fallback) {
    return value.is_null() ? fallback : TextForm::qOf(value);
}

// One room card; the grid keeps only the cards in view and binds them to rooms as it scrolls.
class RoomCard : public Ui::PaintedCard {
public:
    // The widgets are built once. bind later changes only texts, palettes, visibility and enabled
    // states. The head holds a door icon, the room number and the badge. The body holds the type
    // and price line, and either the guest block (guest, phone, dates, status box) or the centre
    // block (icon and text). The bottom strip holds the action and print buttons.
    explicit RoomCard(QWidget* parent) : Ui::PaintedCard(parent) {
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(2, 2, 2, 2);
        col->setSpacing(0);

        m_head = new QWidget(this);
        auto* headRow = new QHBoxLayout(m_head);
        headRow->setContentsMargins(12, 10, 12, 10);
        auto* door = new Ui::EmojiLine(m_head);
        door->setText(QStringLiteral("🚪"));
        m_number = new QLabel(m_head);
        QFont numberFont = m_number->font();
        numberFont.setBold(true);
        numberFont.setPointSizeF(numberFont.pointSizeF() * 1.2);
        m_number->setFont(numberFont);
        m_badge = new Ui::EmojiLine(m_head);
        QFont bold = m_badge->font();
        bold.setBold(true);
        m_badge->setFont(bold);
        headRow->addWidget(door);
        headRow->addWidget(m_number);
        headRow->addStretch();
        headRow->addWidget(m_badge);
        col->addWidget(m_head);

        auto* content = new QVBoxLayout;
        content->setContentsMargins(12, 8, 12, 4);
        content->setSpacing(6);
        m_typeLine = new QLabel(this);
        QPalette muted = m_typeLine->palette();
        muted.setColor(QPalette::WindowText, Ui::colour(Ui::Colour::TextSecondary));
        m_typeLine->setPalette(muted);
        content->addWidget(m_typeLine);
        m_guest = new Ui::EmojiLine(this);
        m_guest->setFont(bold);
        m_phone = new Ui::EmojiLine(this);
        // The two dates wrap as whole parts on a narrow card (wrapping text halves overflowed it).
        m_dates = new Ui::EmojiLine(this, false, true);
        m_box = new Ui::EmojiLine(this);
        m_box->setElide(true);
        m_box->setAutoFillBackground(true);
        m_box->setContentsMargins(6, 6, 6, 6);
        m_centreIcon = new QLabel(this);
        m_centreIcon->setAlignment(Qt::AlignCenter);
        m_centreText = new QLabel(this);
        m_centreText->setWordWrap(true);
        m_centreText->setAlignment(Qt::AlignCenter);
        content->addWidget(m_guest);
        content->addWidget(m_phone);
        content->addWidget(m_dates);
        content->addWidget(m_box);
        content->addStretch();
        content->addWidget(m_centreIcon);
        content->addWidget(m_centreText);
        content->addStretch();
        col->addLayout(content, 1);

        auto* strip = new QHBoxLayout;
        strip->setContentsMargins(12, 4, 12, 12);
        m_action = new Ui::PushButton(this);
        m_action->setFont(bold);
        m_action->setMinimumHeight(36);
        m_action->setCursor(Qt::PointingHandCursor);
        m_print = new QToolButton(this);
        m_print->setIcon(QIcon(Ui::emojiPixmap(QStringLiteral("🖨️"), m_print->font())));
        m_print->setToolTip(QStringLiteral("معاينة وطباعة الفاتورة"));
        m_print->setAccessibleName(QStringLiteral("معاينة وطباعة الفاتورة"));
        strip->addWidget(m_action, 1);
        strip->addWidget(m_print);
        col->addLayout(strip);

        // Both buttons report the bound index through onPress. After unbind that index is -1,
        // which the grid's handler rejects.
        connect(m_action, &QPushButton::clicked, this, [this] {
            if (onPress)
                onPress(m_index, false);
        });
        connect(m_print, &QToolButton::clicked, this, [this] {
            if (onPress)
                onPress(m_index, true);
        });
    }

    std::function<void(int index, bool print)> onPress;
    // Read by the grid's bindCard, together with boundLoad, to skip rebinding a card that already
    // shows this room from this load.
    int boundIndex = -1;
    quint64 boundLoad = 0; // the load whose rooms the card shows

    void bind(int index, const Json& room, const RoomEntry& entry) {
        m_index = index;
        boundIndex = index;
        const StateLook& look = kLooks[size_t(entry.state)];
        const QString id = TextForm::qOf(jsonAt(room, "id"));
        // Object names carry the room id, so a card can be found by room. unbind clears them
        // again.
        setObjectName(QStringLiteral("roomCard_") + id);
        m_action->setObjectName(QStringLiteral("roomCardAction_") + id);
        m_print->setObjectName(QStringLiteral("roomCardPrint_") + id);
        // m_styledFor starts at -1, so the first bind always styles the card. After that, the
        // palettes change only when the state changes.
        if (m_styledFor != int(entry.state)) {
            // Palettes and a painted frame instead of style sheets: rebinding a card while scrolling or
            // typing a search must stay cheap.
            m_styledFor = int(entry.state);
            m_colour = Ui::strong(look.tone);
            setFrameColour(m_colour, 2);
            setHead(m_head, Ui::tint(look.tone));
            QPalette badge = m_badge->palette();
            badge.setColor(QPalette::WindowText, m_colour);
            m_badge->setPalette(badge);
            QPalette action = m_action->palette();
            action.setColor(QPalette::Active, QPalette::Button, m_colour);
            action.setColor(QPalette::Inactive, QPalette::Button, m_colour);
            action.setColor(QPalette::Active, QPalette::ButtonText, Ui::colour(Ui::Colour::TextOnFill));
            action.setColor(QPalette::Inactive, QPalette::ButtonText, Ui::colour(Ui::Colour::TextOnFill));
            m_action->setPalette(action);
        }
        m_number->setText(QStringLiteral("غرفة ") + TextForm::qOf(jsonAt(room, "room_number")));
        m_badge->setText(u(look.badge));
        // Reads as the room type (a default name when null), then "$" and the USD price, then the
        // SYP price with its currency label. Both prices go through Money::formatNumber.
        m_typeLine->setText(orDefault(jsonAt(room, "room_type"), QStringLiteral("قياسي")) + QStringLiteral("  •  ") +
                            Ui::ltr(QStringLiteral("$") + Money::formatNumber(jsonAt(room, "price_usd"))) +
                            QStringLiteral(" / ") +
                            Ui::amountText(Money::formatNumber(jsonAt(room, "price_syp")), QStringLiteral("ل.س")));

        const Json& booking = jsonAt(room, "active_booking");
        // Booked and occupied cards show the guest block; the other three states show the centre
        // block instead.
        const bool withBooking = entry.state == CardState::Booked || entry.state == CardState::Occupied;
        m_guest->setVisible(withBooking);
        m_phone->setVisible(withBooking);
        m_dates->setVisible(withBooking);
        m_box->setVisible(withBooking);
        m_centreIcon->setVisible(!withBooking);
        m_centreText->setVisible(!withBooking);
        // The print button appears only on occupied cards and works only with an active booking
        // object. A booked or occupied card without one gets a disabled action, matching
        // pressCard, which would do nothing for it.
        m_print->setVisible(entry.state == CardState::Occupied);
        m_action->setEnabled(!withBooking || booking.is_object());
        m_print->setEnabled(booking.is_object());

        switch (entry.state) {
        case CardState::Booked:
            m_guest->setText(QStringLiteral("👤 ") +
                             orDefault(jsonAt(booking, "guest_name"), QStringLiteral("نزيل حاجز")));
            m_phone->setText(QStringLiteral("📞 ") +
                             Ui::ltr(orDefault(jsonAt(booking, "guest_phone"), QStringLiteral("—"))));
            m_dates->setText(
                QStringLiteral("🗓️ الوصول: ") + Ui::ltr(TextForm::qOf(jsonAt(booking, "check_in"))) +
                QStringLiteral(" ⬅️ المغادرة: ") + Ui::ltr(TextForm::qOf(jsonAt(booking, "check_out"))));
            setBox(QStringLiteral("🕒 حجز مسبق مؤكد (") + Money::formatNumber(jsonAt(booking, "total_price")) +
                       QStringLiteral(" ") + TextForm::qOf(jsonAt(booking, "currency")) + QStringLiteral(")"),
                   Ui::Tone::Primary);
            m_action->setText(QStringLiteral("تسجيل دخول وتسكين النزيل الآن ✓"));
            break;
        case CardState::Occupied: {
            m_guest->setText(QStringLiteral("👤 ") +
                             orDefault(jsonAt(booking, "guest_name"), QStringLiteral("نزيل مقيم")));
            m_phone->setText(QStringLiteral("📞 ") +
                             Ui::ltr(orDefault(jsonAt(booking, "guest_phone"), QStringLiteral("—"))));
            m_dates->setText(
                QStringLiteral("🗓️ الدخول: ") + Ui::ltr(TextForm::qOf(jsonAt(booking, "check_in"))) +
                QStringLiteral(" ⬅️ المغادرة: ") + Ui::ltr(TextForm::qOf(jsonAt(booking, "check_out"))));
            const Json& invoice = jsonAt(booking, "invoice");
            // Only an invoice whose status is exactly "paid" shows its own total and currency.
            // Without an invoice, or with any other status, the booking's total_price is shown in
            // the danger tone.
            if (!invoice.is_null() && jsonAt(invoice, "status") == Json("paid"))
                setBox(QStringLiteral("✔️ الفاتورة: مسددة (") +
                           Money::formatNumber(jsonAt(invoice, "total")) + QStringLiteral(" ") +
                           TextForm::qOf(jsonAt(invoice, "currency")) + QStringLiteral(")"),
                       Ui::Tone::Success);
            else
                setBox(QStringLiteral("⚠️ الفاتورة: غير مسددة (") +
                           Money::formatNumber(jsonAt(booking, "total_price")) + QStringLiteral(" ") +
                           TextForm::qOf(jsonAt(booking, "currency")) + QStringLiteral(")"),
                       Ui::Tone::Danger);
            m_action->setText(QStringLiteral("تسجيل مغادرة وسداد"));
            break;
        }
        case CardState::Available:
            setCentre(QStringLiteral("🏨"),
                      QStringLiteral("الغرفة شاغرة ونظيفة، جاهزة لاستقبال وتسجيل دخول النزيل فوراً."));
            m_action->setText(QStringLiteral("حجز وتسجيل دخول (+)"));
            break;
        case CardState::Cleaning:
            setCentre(QStringLiteral("🧽"),
                      QStringLiteral(
                          "⚠️ الغرفة غير جاهزة: قيد أعمال التنظيف، التعقيم، "
                          "وتبديل الشراشف."));
            m_action->setText(QStringLiteral("إتمام التنظيف وجعلها متاحة ✓"));
            break;
        case CardState::Maintenance:
            setCentre(QStringLiteral("🛠️"),
                      QStringLiteral("🔧 صيانة: ") +
                          orDefault(jsonAt(room, "maintenance_notes"), QStringLiteral("يوجد بلاغ صيانة مفتوح")));
            m_action->setText(QStringLiteral("إنهاء الصيانة وجعلها متاحة"));
            break;
        }
        // Keeps the button's accessible name in step with its state-dependent text.
        m_action->setAccessibleName(m_action->text());
    }

    // Out of view: hidden, and its names released so that nothing finds a stale card.
    void unbind() {
        hide();
        boundIndex = -1;
        m_index = -1;
        setObjectName(QString());
        m_action->setObjectName(QString());
        m_print->setObjectName(QString());
    }

private:
    // The box elides long text, so the full text is also set as its tooltip.
    void setBox(const QString& text, Ui::Tone tone) {
        QPalette pal = m_box->palette();
        pal.setColor(QPalette::Window, Ui::tint(tone));
        pal.setColor(QPalette::WindowText, Ui::toneText(tone));
        m_box->setPalette(pal);
        m_box->setText(text);
        m_box->setToolTip(text);
    }

    void setCentre(const QString& icon, const QString& text) {
        QFont large = font();
        // The centre emoji is drawn at twice the card's font size.
        large.setPointSizeF(large.pointSizeF() * 2);
        m_centreIcon->setPixmap(Ui::emojiPixmap(icon, large));
        m_centreText->setText(text);
    }

private:
    int m_index = -1;
    int m_styledFor = -1;
    QColor m_colour;
    QWidget* m_head = nullptr;
    QLabel* m_number = nullptr;
    Ui::EmojiLine* m_badge = nullptr;
    QLabel* m_typeLine = nullptr;
    Ui::EmojiLine* m_guest = nullptr;
    Ui::EmojiLine* m_phone = nullptr;
    Ui::EmojiLine* m_dates = nullptr;
    Ui::EmojiLine* m_box = nullptr;
    QLabel* m_centreIcon = nullptr;
    QLabel* m_centreText = nullptr;
    QPushButton* m_action = nullptr;
    QToolButton* m_print = nullptr;
};

} // namespace

// Holds all of the tab's data and logic behind RoomRackTab's pointer, with direct access to the
// tab for its signal.
class RoomRackTabState {
public:
    // Starts busy, so the constructor's refreshView shows the busy state and leaves the grid empty
    // until the first load ends.
    explicit RoomRackTabState(RoomRackTab* tab) : m_tab(tab) { load.setBusy(true); }
    ~RoomRackTabState() { OffThread::release(std::make_pair(std::move(rooms), std::move(entries))); }

    RoomRackTab* m_tab;
    QScrollArea* scrollController = nullptr;
    // The busy flag also gates refreshView's grid update and shownRoomIds.
    ListLoad load; // its busy flag is isLoading
    Json rooms = Json::array();
    QString statusFilter = QStringLiteral("all");
    QLineEdit* searchController = nullptr;
    QString searchQuery;

    std::vector<RoomEntry> entries;
    // Incremented by each takeRooms. A card whose boundLoad is older is rebound even at the same
    // index, because the room at that index may be different now.
    quint64 entriesLoad = 0;     // counts the loads that rebuilt entries
    std::array<int, 6> counts{}; // total, then by CardState order
    bool firstShow = true;
    // Forces the grid to treat its cards as changed on the first redraw after a load, even when
    // the shown indexes came out equal.
    bool dataChanged = true;

    QWidget* busy = nullptr;
    QWidget* emptyBox = nullptr;
    Ui::CardGrid* grid = nullptr;
    std::vector<int> shown; // the rooms the grid shows, by index into rooms
    // Filled in build order: the total, then one counter per CardState.
    std::array<Ui::CounterCard*, 6> kpis{};
    // In kChipValues order, which equals counts order, so chips[i] is labelled with counts[i].
    std::vector<std::pair<QString, Ui::Chip*>> chips;

    static constexpr const char* kChipValues[6] = {"all", "available", "booked", "occupied", "cleaning", "maintenance"};

    void build();
    Ui::CounterCard* _buildRackKpiItem(const QString& caption, const QString& icon, Ui::Tone tone, const QString& key);
    void refreshView();
    std::vector<int> shownIndexes() const;
    bool isLoading() const { return load.busy(); }
    void takeRooms(RackData&& data);

    void _fetchRooms();
    void _checkInBooking(const Json& bookingId);
    void _completeCleaning(const Json& roomId);
    void _endMaintenance(const Json& roomId);
    void _openCreateBookingDialog(const Json& roomId);
    void _openCheckoutDialog(const Json& room);
    void _openPrintPreview(const Json& room);
    void pressCard(const Json& room, bool print);
    static QString _formatNumber(const Json& value) { return Money::formatNumber(value); }
};

void RoomRackTabState::build() {
    auto* outer = new QVBoxLayout(m_tab);
    outer->setContentsMargins(0, 0, 0, 0);
    const Ui::ScrollPage scroll = Ui::scrollPage(m_tab, QStringLiteral("roomRackScroll"), 20, 16);
    scrollController = scroll.area;
    outer->addWidget(scrollController);

    QWidget* page = scroll.page;
    // The page grows and shrinks with the grid at every search keystroke: only what it uncovers is
    // painted again, not the header, counters and filters above the grid (what moves repaints).
    page->setAttribute(Qt::WA_StaticContents);
    QVBoxLayout* col = scroll.column;

    Ui::Header header =
        Ui::sectionHeader(QStringLiteral("🗂️ لوحة الغرف وحالتها اللحظية (Room Rack)"),
                          QStringLiteral("مراقبة حالة كل غرفة: متوفرة، محجوزة مسبقاً (في انتظار الوصول)، "
                                         "مسكونة، تنظيف، صيانة"),
                          page);
    header.title->setObjectName(QStringLiteral("roomRackTitle"));
    QPushButton* newBooking =
        Ui::button(QStringLiteral("حجز جديد / تسكين (+)"), QStringLiteral("roomRackNewBooking"), page);
    // Opens the booking dialog with a null room id instead of the id of a card.
    QObject::connect(newBooking, &QPushButton::clicked, m_tab, [this] { _openCreateBookingDialog(Json()); });
    header.trailing->addWidget(newBooking);
    QToolButton* refresh = Ui::iconButton(QStringLiteral("⟳"), QStringLiteral("تحديث حالة الغرف"),
                                          QStringLiteral("roomRackRefresh"), page);
    QObject::connect(refresh, &QToolButton::clicked, m_tab, [this] { _fetchRooms(); });
    header.trailing->addWidget(refresh);
    col->addWidget(header.widget);

    // Counters
    auto* kpiHost = new QWidget(page);
    auto* kpiFlow = new FlowLayout(kpiHost, 12, 12);
    kpiFlow->addWidget(_buildRackKpiItem(QStringLiteral("إجمالي الغرف"), QStringLiteral("🏨"), Ui::Tone::Neutral,
                                         QStringLiteral("total")));
    // One counter per state in kLooks order after the total, matching indexes 1 to 5 of counts.
    for (size_t i = 0; i < kLooks.size(); ++i)
        kpiFlow->addWidget(
            _buildRackKpiItem(u(kLooks[i].counter), u(kLooks[i].icon), kLooks[i].tone, u(kLooks[i].key)));
    col->addWidget(kpiHost);

    // Filter bar
    auto* filterBar = new QHBoxLayout;
    auto* chipHost = new QWidget(page);
    auto* chipFlow = new FlowLayout(chipHost, 8, 8);
    for (const char* value : kChipValues) {
        const QString v = u(value);
        auto* chip = new Ui::Chip(QString(), QStringLiteral("rackChip_") + v, chipHost);
        chipFlow->addWidget(chip);
        // The filter is the chip's value. Clicking the chip that is already checked keeps the same
        // filter and just redraws.
        QObject::connect(chip, &QPushButton::clicked, m_tab, [this, v] {
            statusFilter = v;
            refreshView();
        });
        chips.emplace_back(v, chip);
    }
    filterBar->addWidget(chipHost, 1);
    auto* searchIcon = Ui::label(QStringLiteral("🔍"), page);
    searchController = Ui::field(QStringLiteral("roomRackSearch"), QStringLiteral("بحث برقم الغرفة أو اسم النزيل..."),
                                 page, QStringLiteral("بحث برقم الغرفة أو اسم النزيل..."));
    searchController->setMinimumWidth(260);
    searchController->setClearButtonEnabled(true);
    searchIcon->setBuddy(searchController);
    // The query is stored trimmed; shownIndexes lower-cases it on each redraw.
    QObject::connect(searchController, &QLineEdit::textChanged, m_tab, [this](const QString& text) {
        searchQuery = TextForm::trim(text);
        refreshView();
    });
    filterBar->addWidget(searchIcon);
    filterBar->addWidget(searchController);
    col->addLayout(filterBar);

    // Card area
    busy = Ui::busyState(page, QStringLiteral("roomRackBusy"));
    col->addWidget(busy);
    emptyBox = Ui::emptyState(QStringLiteral("لا توجد غرف مطابقة لمعايير الفلترة المحددة."), page, QString(), QString(),
                              QStringLiteral("roomRackEmpty"));
    col->addWidget(emptyBox);
    grid = new Ui::CardGrid(page, {kCardMaxWidth, kCardHeight, 0.0, kCardGap});
    grid->setObjectName(QStringLiteral("roomRackGrid"));
    // The grid is given the scroll area's viewport, so it creates and binds only the cards in that
    // region.
    grid->setViewport(scrollController->viewport());
    grid->createCard = [this](QWidget* parent) {
        auto* card = new RoomCard(parent);
        // The bounds check rejects the -1 of an unbound card and any index past the current rooms.
        // The room is copied before pressCard runs.
        card->onPress = [this](int index, bool print) {
            if (index >= 0 && size_t(index) < rooms.size())
                pressCard(Json(rooms[size_t(index)]), print);
        };
        return card;
    };
    grid->bindCard = [this](QWidget* card, int position) {
        // position counts within shown, and shown[position] is the index into rooms and entries.
        const int index = shown[size_t(position)];
        auto* roomCard = static_cast<RoomCard*>(card);
        // A search keystroke rebinds every position; a card that shows this room already stays.
        if (roomCard->boundIndex == index && roomCard->boundLoad == entriesLoad)
            return;
        roomCard->bind(index, rooms[size_t(index)], entries[size_t(index)]);
        roomCard->boundLoad = entriesLoad;
    };
    grid->unbindCard = [](QWidget* card) { static_cast<RoomCard*>(card)->unbind(); };
    // The grid's count is the number of shown rooms, not all rooms; takeRooms sets it to zero
    // until the next redraw fills shown.
    grid->dataCount = [this] { return int(shown.size()); };
    col->addWidget(grid);
    col->addStretch();
}

Ui::CounterCard* RoomRackTabState::_buildRackKpiItem(const QString& caption, const QString& icon, Ui::Tone tone,
                                                     const QString& key) {
    auto* tile = new Ui::CounterCard(caption, icon, tone, nullptr);
    tile->valueLabel()->setObjectName(QStringLiteral("rackKpi_") + key);
    tile->setValue(QStringLiteral("0"));
    // Built in the order of kpis: the total first, then the states.
    *std::find(kpis.begin(), kpis.end(), nullptr) = tile;
    return tile;
}

void RoomRackTabState::takeRooms(RackData&& data) {
    ++entriesLoad;
    // rooms and entries are replaced together, so index i keeps naming the same room in both.
    OffThread::replace(rooms, std::move(data.rooms));
    OffThread::replace(entries, std::move(data.entries));
    // The counts come from all rooms, whatever the filter or search.
    counts = data.counts;
    // The grid's positions point into the old rooms until the next redraw works them out again.
    shown.clear();
    dataChanged = true;
}

// A room passes when it matches the status filter and, if the query is not empty, the lower-cased
// query is found in its room number or guest name. For example, the query "10" keeps rooms "101"
// and "210".
std::vector<int> RoomRackTabState::shownIndexes() const {
    std::vector<int> shown;
    shown.reserve(entries.size());
    const QString query = searchQuery.toLower();
    for (size_t i = 0; i < entries.size(); ++i) {
        const RoomEntry& e = entries[i];
        if (!passesStatus(e, statusFilter))
            continue;
        if (!query.isEmpty() && !e.numberLower.contains(query) && !e.guestLower.contains(query))
            continue;
        shown.push_back(int(i));
    }
    return shown;
}

void RoomRackTabState::refreshView() {
    // Each counter shows its count; kpis and counts share the same order.
    for (size_t i = 0; i < kpis.size(); ++i)
        kpis[i]->setValue(QString::number(counts[i]));
    const std::array<int, 6> chipCounts = {counts[0], counts[1], counts[2], counts[3], counts[4], counts[5]};
    // The "all" label comes first, then the chip prefixes of the states in kLooks order. Each gets
    // its count and ")" appended.
    const QString chipLabels[6] = {QStringLiteral("الكل ("), u(kLooks[0].chip), u(kLooks[1].chip),
                                   u(kLooks[2].chip),        u(kLooks[3].chip), u(kLooks[4].chip)};
    for (size_t i = 0; i < chips.size(); ++i) {
        const QString text = chipLabels[i] + QString::number(chipCounts[i]) + QStringLiteral(")");
        chips[i].second->setLabel(text);
        chips[i].second->setChecked(chips[i].first == statusFilter);
    }

    // While a load runs the cards keep their rooms (hidden): the keyboard goes back to its card after it.
    if (!isLoading()) {
        std::vector<int> next = shownIndexes();
        // After a load, or when the set of shown rooms differs, the grid is told its cards
        // changed. Otherwise it keeps its bound cards.
        const bool changed = dataChanged || next != shown;
        shown = std::move(next);
        grid->setCount(int(shown.size()), changed);
        dataChanged = false;
    }
    // Picks which of the busy box, the grid or the empty box is visible, from the busy flag and
    // whether any room is shown.
    Ui::showLoadState(isLoading(), !shown.empty(), busy, grid, emptyBox);
}

void RoomRackTabState::_fetchRooms() {
    // Passes the GET request, readRack to parse the reply, takeRooms to take the data, refreshView
    // to redraw, and a final step that emits roomsLoaded whatever the outcome.
    load.start<RackData>(
        m_tab, Api::get(QStringLiteral("/staff/rooms")),
        readRack,
        [this](RackData&& data) { takeRooms(std::move(data)); }, [this] { refreshView(); },
        [this](const Api::Result&) { emit m_tab->roomsLoaded(); });
}

void RoomRackTabState::_checkInBooking(const Json& bookingId) {
    // Read-only owners get no write: the call returns without a message.
    if (AppState::isReadOnlyOwner())
        return;
    // For example, booking id 42 gives /staff/bookings/42/check-in.
    const QString path = QStringLiteral("/staff/bookings/") + Api::pathId(bookingId) + QStringLiteral("/check-in");
    Api::send(m_tab, Api::post(path), [this](const Api::Result& r) {
        // This write counts as done only for Outcome::Success, where the other writes ask
        // r.succeeded().
        if (r.outcome == Api::Outcome::Success) {
            MessageBar::showSuccess(m_tab, r.messageOr(QStringLiteral("تم تسجيل دخول وتسكين النزيل بنجاح.")));
            _fetchRooms();
        } else {
            // Refused, or no answer that reads: said all the same.
            WriteAction::showFailure(m_tab, r, QStringLiteral("فشل تسجيل الدخول."));
        }
    });
}

void RoomRackTabState::_completeCleaning(const Json& roomId) {
    if (AppState::isReadOnlyOwner())
        return;
    const QString path = QStringLiteral("/staff/cleaning/") + Api::pathId(roomId) + QStringLiteral("/complete");
    Api::send(m_tab, Api::post(path), [this](const Api::Result& r) {
        if (r.succeeded()) {
            MessageBar::showSuccess(m_tab, r.messageOr(QStringLiteral("تم إتمام التنظيف وتجهيز الغرفة.")));
            _fetchRooms();
        } else {
            WriteAction::showFailure(m_tab, r);
        }
    });
}

void RoomRackTabState::_endMaintenance(const Json& roomId) {
    if (AppState::isReadOnlyOwner())
        return;
    // Clearing needs_cleaning as well makes readRoom read the room as Available, not Cleaning.
    Json body = Json::object();
    body["status"] = "available";
    body["needs_cleaning"] = false;
    Api::Request req = Api::put(QStringLiteral("/staff/rooms/") + Api::pathId(roomId), body);
    // The reply body is not decoded, so the success message is fixed text rather than taken from
    // the reply.
    req.decode = Api::Decode::None;
    Api::send(m_tab, std::move(req), [this](const Api::Result& r) {
        if (r.succeeded()) {
            MessageBar::showSuccess(m_tab, QStringLiteral("تم إنهاء الصيانة وإعادة الغرفة لحالة المتاحة."));
            _fetchRooms();
        } else {
            WriteAction::showFailure(m_tab, r);
        }
    });
}

void RoomRackTabState::_openCreateBookingDialog(const Json& roomId) {
    if (AppState::isReadOnlyOwner())
        return;
    // Besides the room id and two empty options, the dialog gets a step that refetches the rooms.
    // It deletes itself when closed.
    auto* dialog = new CreateBookingDialog(
        roomId, std::nullopt, std::nullopt, [this] { _fetchRooms(); }, m_tab);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void RoomRackTabState::_openCheckoutDialog(const Json& room) {
    if (AppState::isReadOnlyOwner())
        return;
    // The checkout dialog gets the room's active booking, the room itself and a refetch step.
    CheckoutBookingDialog::openFrom(m_tab, jsonAt(room, "active_booking"), room, [this] { _fetchRooms(); });
}

// Builds the object handed to the invoice receipt hook: the issued invoice when there is one,
// otherwise one made up from the booking. Both carry the booking and the room.
void RoomRackTabState::_openPrintPreview(const Json& room) {
    const Json& booking = jsonAt(room, "active_booking");
    const Json& invoice = jsonAt(booking, "invoice");
    Json printed;
    if (!invoice.is_null()) {
        // The issued invoice goes through AppState::safeMap before the booking and room are added.
        printed = AppState::safeMap(invoice);
        printed["booking"] = booking;
        printed["room"] = room;
    } else {
        // Not issued yet: a provisional invoice from the stay's own figures.
        printed = Json::object();
        // For example, booking id 42 gives the number "INV-42".
        printed["invoice_number"] = ss(QStringLiteral("INV-") + TextForm::qOf(jsonAt(booking, "id")));
        printed["amount"] = jsonAt(booking, "total_price");
        printed["service_amount"] = 0;
        printed["total"] = jsonAt(booking, "total_price");
        printed["currency"] = jsonAt(booking, "currency");
        printed["status"] = "unpaid";
        printed["booking"] = booking;
        printed["room"] = room;
    }
    // When no receipt hook is set, the preview does nothing.
    if (AppHooks::openInvoiceReceipt)
        AppHooks::openInvoiceReceipt(m_tab, printed);
}

void RoomRackTabState::pressCard(const Json& room, bool print) {
    // The state is read again from the room passed in, with the same rule as the card, so the
    // write always matches the button the card showed.
    const RoomEntry e = readRoom(room);
    const Json& booking = jsonAt(room, "active_booking");
    if (print) {
        // Print works only for an occupied room with a booking object; otherwise nothing happens.
        if (e.state == CardState::Occupied && booking.is_object())
            _openPrintPreview(room);
        return;
    }
    switch (e.state) {
    case CardState::Booked:
        if (booking.is_object())
            _checkInBooking(jsonAt(booking, "id"));
        break;
    case CardState::Occupied:
        if (booking.is_object())
            _openCheckoutDialog(room);
        break;
    case CardState::Available:
        // An available room opens the booking dialog for that room's id.
        _openCreateBookingDialog(jsonAt(room, "id"));
        break;
    case CardState::Cleaning:
        _completeCleaning(jsonAt(room, "id"));
        break;
    case CardState::Maintenance:
        _endMaintenance(jsonAt(room, "id"));
        break;
    }
}

RoomRackTab::RoomRackTab(QWidget* parent) : QWidget(parent), d(std::make_unique<RoomRackTabState>(this)) {
    setObjectName(QStringLiteral("roomRackTab"));
    // Laid out right to left; build runs before the first refreshView, which needs the chips,
    // counters and grid.
    setLayoutDirection(Qt::RightToLeft);
    d->build();
    d->refreshView();
}

RoomRackTab::~RoomRackTab() = default;

void RoomRackTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show starts a load; later shows keep the rooms already loaded.
    if (d->firstShow) {
        d->firstShow = false;
        d->_fetchRooms();
    }
}

// Searches all loaded rooms, not only the shown ones. An unknown id gives an empty string.
QString RoomRackTab::cardStateOf(const Json& roomId) const {
    for (size_t i = 0; i < d->rooms.size(); ++i)
        if (jsonAt(d->rooms[i], "id") == roomId)
            return u(kLooks[size_t(d->entries[i].state)].key);
    return {};
}

std::vector<Json> RoomRackTab::shownRoomIds() const {
    std::vector<Json> ids;
    // Empty while a load runs, even when rooms from the previous load are still held.
    if (d->isLoading())
        return ids;
    for (int index : d->shownIndexes())
        ids.push_back(jsonAt(d->rooms[size_t(index)], "id"));
    return ids;
}

// Only shown rooms can be pressed, so the filter and the search apply. It returns true once the
// room is found, even if pressCard then does nothing for it.
bool RoomRackTab::triggerCardAction(const Json& roomId) {
    for (int index : d->shownIndexes())
        if (jsonAt(d->rooms[size_t(index)], "id") == roomId) {
            d->pressCard(Json(d->rooms[size_t(index)]), false);
            return true;
        }
    return false;
}

// Same search as triggerCardAction, but presses the print button. It is still true for a room that
// cannot print.
bool RoomRackTab::triggerCardPrint(const Json& roomId) {
    for (int index : d->shownIndexes())
        if (jsonAt(d->rooms[size_t(index)], "id") == roomId) {
            d->pressCard(Json(d->rooms[size_t(index)]), true);
            return true;
        }
    return false;
}
