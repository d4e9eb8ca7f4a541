/*
 * Lists room maintenance tickets in a table, opens a new ticket for a chosen room and marks an
 * open ticket repaired. MaintenanceTab owns a MaintenanceTabState that builds the widgets and
 * holds the ticket list. A fetch replaces tickets and sets dataChanged; refreshView then redraws
 * the table from them once the load is no longer busy. Both writes go through _reloadAfterWrite,
 * which refetches the list whatever the reply, and the read-only owner is turned away before
 * either write. The first fetch waits until the tab is first shown.
 */
#include "MaintenanceTab.h"

#include "RecordText.h"
#include "TabParts.h"

#include "core/Api.h"
#include "core/AppState.h"
#include "core/ListLoad.h"
#include "ui/WriteAction.h"
#include "ui/Badges.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/KeyboardPlace.h"
#include "ui/ProgressRing.h"
#include "ui/RowTable.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// This is the content width of the ticket dialog; _showTicketDialog adds the frame's and body's
// margins on top of it.
constexpr int kTicketContentWidth = 440;

// The issue types travel as their Arabic labels.
const char* const kIssueTypes[] = {"تكييف وتبريد", "كهرباء وإنارة", "سباكة ومياه", "أثاث وأبواب", "أجهزة وشاشات"};

// Pairs the priority value sent to the back-end with the label shown in the dialog; the table uses
// priorityLabel's wording instead.
struct PriorityLook {
    const char* value;
    const char* dialogLabel;
};
const PriorityLook kPriorities[] = {{"low", "منخفضة"}, {"normal", "عادية"}, {"urgent", "🔴 عاجلة"}};

// Any priority other than "urgent" or "normal", a missing one included, reads as low in the table.
QString priorityLabel(const Json& priority) {
    if (priority == Json("urgent"))
        return QStringLiteral("🔴 عاجل");
    if (priority == Json("normal"))
        return QStringLiteral("عادي");
    return QStringLiteral("منخفض");
}

} // namespace

class MaintenanceTabState {
public:
    explicit MaintenanceTabState(MaintenanceTab* tab) : m_tab(tab) {}

    MaintenanceTab* m_tab;
    QScrollArea* scrollController = nullptr;
    ListLoad load; // its busy flag is the tab's isLoading
    // Only the fetch's apply step replaces this, and it sets dataChanged at the same time; bindRow
    // indexes straight into it.
    Json tickets = Json::array();

    // Starts true so the first real table fill is reported as new data.
    bool dataChanged = true;
    QWidget* busy = nullptr;
    Ui::RowTable* table = nullptr;

    void build();
    void refreshView();
    void bindRow(Ui::TableRow& row, int index);

    void _fetchMaintenance();
    void _openCreateTicketDialog();
    void _showTicketDialog(const Json& rooms);
    void _sendTicket(Json body);
    void _updateTicketStatus(const Json& id);
    void _reloadAfterWrite(Api::Request request);
};

// Stacks the busy state and the scroll page in one column. Only one of them is visible at a time,
// as chosen by refreshView through showLoadState.
void MaintenanceTabState::build() {
    auto* outer = new QVBoxLayout(m_tab);
    outer->setContentsMargins(0, 0, 0, 0);
    busy = Ui::busyState(m_tab, QStringLiteral("maintenanceBusy"));
    outer->addWidget(busy, 1);

    const Ui::ScrollPage tabPage = Ui::scrollPage(m_tab, QStringLiteral("maintenanceScroll"));
    scrollController = tabPage.area;
    outer->addWidget(scrollController, 1);
    QWidget* page = tabPage.area->widget();
    QVBoxLayout* col = tabPage.column;
    col->setSpacing(Ui::Space::Large);

    auto* tools = new QHBoxLayout;
    QPushButton* create =
        Ui::button(QStringLiteral("تسجيل بلاغ صيانة جديد"), QStringLiteral("maintenanceCreate"), page);
    QObject::connect(create, &QPushButton::clicked, m_tab, [this] { _openCreateTicketDialog(); });
    tools->addWidget(create);
    tools->addStretch();
    QToolButton* refresh =
        Ui::iconButton(QStringLiteral("⟳"), QStringLiteral("تحديث"), QStringLiteral("maintenanceRefresh"), page);
    refresh->setToolTip(QString()); // the icon carries no tooltip; the accessible name stays
    QObject::connect(refresh, &QToolButton::clicked, m_tab, [this] { _fetchMaintenance(); });
    tools->addWidget(refresh);
    col->addLayout(tools);

    table = TabParts::pageTable(tabPage, QStringLiteral("maintenanceTable"), QStringLiteral("بلاغات الصيانة"),
                                {{QStringLiteral("رقم البلاغ")},
                                 {QStringLiteral("الغرفة")},
                                 {QStringLiteral("نوع العطل")},
                                 {QStringLiteral("الأولوية")},
                                 {QStringLiteral("الحالة")},
                                 {QStringLiteral("ملاحظات")},
                                 {QStringLiteral("الإجراء")}},
                                [this](Ui::TableRow& row, int index) { bindRow(row, index); });
    // The table asks this for its row count, so the count always comes from the current tickets
    // array.
    table->dataCount = [this] { return int(tickets.size()); };
}

// While a load is busy the table is left as it was and only the busy state shows.
void MaintenanceTabState::refreshView() {
    const bool loading = load.busy();
    if (!loading) {
        // dataChanged tells the table whether the rows' contents are new. It is cleared
        // afterwards, so a later redraw reports no new data unless another fetch sets it again.
        table->setRowCount(int(tickets.size()), true, dataChanged);
        dataChanged = false;
    }
    Ui::showLoadState(loading, true, busy, scrollController);
}

// Fills one table row from tickets[index]. Object names carry the ticket id: id 12 gives
// "maintenanceStatus_12" and "maintenanceRepair_12", the prefixes OperationsModule registers for
// this screen.
void MaintenanceTabState::bindRow(Ui::TableRow& row, int index) {
    const Json& ticket = tickets[size_t(index)];
    const Json id = jsonAt(ticket, "id");
    const QString idText = TextForm::qOf(id);
    row.setText(0, QStringLiteral("#") + idText);
    row.setText(1, QStringLiteral("غرفة ") + RecordText::orDash(jsonAt(jsonAt(ticket, "room"), "room_number")), true);
    row.setText(2, RecordText::orEmpty(jsonAt(ticket, "issue_type")));
    row.setText(3, priorityLabel(jsonAt(ticket, "priority")));
    // Only the status "completed" counts as repaired. Every other value shows as in progress and
    // gets the repair button.
    const bool completed = jsonAt(ticket, "status") == Json("completed");
    Ui::StatusBadge* badge = row.badge(4);
    badge->setObjectName(QStringLiteral("maintenanceStatus_") + idText);
    if (completed)
        badge->set(QStringLiteral("تم الإصلاح ✓"), Ui::Tone::Success);
    else
        badge->set(QStringLiteral("قيد المتابعة"), Ui::Tone::Orange);
    row.setText(5, RecordText::orDash(jsonAt(ticket, "notes")));
    Ui::RowActions* actions = row.actions(6);
    if (completed) {
        QLabel* done =
            actions->text(QStringLiteral("done"), QStringLiteral("مكتمل"), QStringLiteral("maintenanceDone_") + idText);
        Ui::setText(done, Ui::Text::ToneStrong, Ui::Tone::Success);
    } else {
        // The lambda holds its own copy of the id, so a click acts on the ticket this row was
        // bound to.
        actions->button(
            QStringLiteral("repair"), QStringLiteral("تم الإصلاح واستعادة الغرفة"),
            QStringLiteral("maintenanceRepair_") + idText, [this, id] { _updateTicketStatus(id); }, Ui::Button::Filled,
            Ui::Tone::Success);
    }
}

// The three callbacks apply the reply's rows and mark them new, redraw the tab, and then emit
// ticketsLoaded whatever the result was.
void MaintenanceTabState::_fetchMaintenance() {
    load.start(
        m_tab, Api::get(QStringLiteral("/staff/maintenance")),
        [this](const Json& reply) {
            tickets = TabParts::pageRows(reply);
            dataChanged = true;
        },
        [this] { refreshView(); }, [this](const Api::Result&) { emit m_tab->ticketsLoaded(); });
}

// Rooms are fetched afresh each time the dialog is asked for, so the room list reflects the
// back-end at that moment.
void MaintenanceTabState::_openCreateTicketDialog() {
    if (AppState::isReadOnlyOwner())
        return;
    Api::send(m_tab, Api::get(QStringLiteral("/staff/rooms")), [this](const Api::Result& r) {
        Json rooms = Json::array();
        // A failed request or a "data" that is not an array leaves rooms empty, and then no dialog
        // opens and nothing is reported.
        if (r.succeeded()) {
            const Json& data = jsonAt(r.reply, "data");
            if (data.is_array())
                rooms = data;
        }
        // No rooms (or none could be loaded): there is nothing to open a ticket for.
        if (!rooms.empty())
            _showTicketDialog(rooms);
    });
}

// The dialog deletes itself when closed. The click handler keeps its own copy of rooms to turn the
// chosen room index back into a room id.
void MaintenanceTabState::_showTicketDialog(const Json& rooms) {
    auto* dialog = new Ui::Dialog(m_tab, QStringLiteral("maintenanceTicketDialog"), kTicketContentWidth,
                                  Ui::Dialog::BodyKind::Scrolling);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setTitle(QStringLiteral("تسجيل بلاغ صيانة لغرفة"));
    QWidget* body = dialog->bodyWidget();
    QVBoxLayout* col = dialog->body();

    auto* room = new Ui::ComboBox(body);
    room->setObjectName(QStringLiteral("ticketRoom"));
    // Items are added in the order of rooms, so the combo's current index is also the index into
    // rooms.
    for (const Json& r : rooms)
        room->addItem(QStringLiteral("غرفة ") + TextForm::qOf(jsonAt(r, "room_number")));
    col->addWidget(Ui::caption(QStringLiteral("الغرفة"), room, body));
    col->addWidget(room);

    auto* issue = new Ui::ComboBox(body);
    issue->setObjectName(QStringLiteral("ticketIssueType"));
    for (const char* type : kIssueTypes)
        issue->addItem(QString::fromUtf8(type));
    col->addWidget(Ui::caption(QStringLiteral("نوع العطل"), issue, body));
    col->addWidget(issue);

    auto* priority = new Ui::ComboBox(body);
    priority->setObjectName(QStringLiteral("ticketPriority"));
    for (const PriorityLook& p : kPriorities)
        priority->addItem(QString::fromUtf8(p.dialogLabel), QString::fromLatin1(p.value));
    // Opens on "normal" by finding the item whose data matches it.
    priority->setCurrentIndex(priority->findData(QStringLiteral("normal")));
    col->addWidget(Ui::caption(QStringLiteral("الأولوية"), priority, body));
    col->addWidget(priority);

    QPlainTextEdit* notes = Ui::textArea(QStringLiteral("ticketNotes"), QString(), body, 3);
    col->addWidget(Ui::caption(QStringLiteral("تفاصيل العطل وملاحظات الفني"), notes, body));
    col->addWidget(notes);

    // The width given is the content's: the frame's and the body's margins come on top of it.
    const QMargins frame = dialog->layout()->contentsMargins();
    const QMargins edge = col->contentsMargins();
    // With, say, 16 px frame margins and 12 px body margins on each side, the width becomes 440 +
    // 32 + 24 = 496.
    dialog->setFixedWidth(kTicketContentWidth + frame.left() + frame.right() + edge.left() + edge.right());

    dialog->addActionStretch();
    dialog->addCancel(QStringLiteral("ticketCancel"));
    QPushButton* send = dialog->addAction(QStringLiteral("تسجيل البلاغ"), QStringLiteral("ticketSubmit"),
                                          Ui::Button::Filled, Ui::Tone::Primary);
    QObject::connect(send, &QPushButton::clicked, dialog, [this, dialog, rooms, room, issue, priority, notes] {
        Json body = Json::object();
        // qMax turns a -1 index (no selection) into 0, the first room.
        body["room_id"] = jsonAt(rooms[size_t(qMax(0, room->currentIndex()))], "id");
        // The issue type is sent as the visible label text, since the combo stores no separate
        // value.
        body["issue_type"] = ss(issue->currentText());
        body["priority"] = ss(priority->currentData().toString());
        // Notes are trimmed and may be sent empty.
        body["notes"] = ss(TextForm::trim(notes->toPlainText()));
        // The dialog closes at once, whatever the fields say; the reload shows what the back-end kept.
        dialog->accept();
        _sendTicket(std::move(body));
    });
    dialog->open();
}

void MaintenanceTabState::_sendTicket(Json body) {
    _reloadAfterWrite(Api::post(QStringLiteral("/staff/maintenance"), std::move(body)));
}

// Marks one ticket completed with a PUT to its status path, for example ".../maintenance/7/status"
// when pathId renders the id as 7.
void MaintenanceTabState::_updateTicketStatus(const Json& id) {
    if (AppState::isReadOnlyOwner())
        return;
    Json body = Json::object();
    body["status"] = "completed";
    _reloadAfterWrite(
        Api::put(QStringLiteral("/staff/maintenance/") + Api::pathId(id) + QStringLiteral("/status"), std::move(body)));
}

void MaintenanceTabState::_reloadAfterWrite(Api::Request request) {
    // The reply is neither decoded nor tested here, so how it turned out is left to
    // WriteAction::send.
    request.decode = Api::Decode::None;
    request.test = Api::Test::None;
    // Whether the back-end took it or refused it, the reload shows the ticket as it stands; without a
    // reply (no connection) there is nothing new to show. Only what did not go through is said.
    WriteAction::Outcomes o;
    // A successful write shows no bar; the refetched table is what confirms it.
    o.successBar = WriteAction::Bar::None;
    o.followsRefusal = true;
    WriteAction::send(
        m_tab, std::move(request), o, [this] { _fetchMaintenance(); }, [this] { emit m_tab->changeEnded(); });
}

// The loader is set busy before build so that the first refreshView shows the busy state rather
// than an empty table. The fetch itself waits for the first show.
MaintenanceTab::MaintenanceTab(QWidget* parent) : QWidget(parent), d(std::make_unique<MaintenanceTabState>(this)) {
    setObjectName(QStringLiteral("maintenanceTab"));
    setLayoutDirection(Qt::RightToLeft);
    d->load.setBusy(true);
    d->build();
    d->refreshView();
    TabParts::loadOnFirstShow(this, [this] { d->_fetchMaintenance(); });
}

MaintenanceTab::~MaintenanceTab() = default;
