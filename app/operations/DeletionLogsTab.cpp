/*
 * Shows the deletion audit log as a table with recycled rows, under three total cards and a bar
 * for search text and record type. DeletionLogsTabState holds the fetched rows and the summary.
 * build lays out the widgets once, and _fetchLogs queries the back-end with the current filter and
 * search text. A successful reply replaces the rows and the summary together, and refreshView then
 * redraws the cards and the table. bindRow fills one visible row from logs when the table asks for
 * it, and each row's preview button hands a copy of its entry to the snapshot viewer.
 */
#include "DeletionLogsTab.h"

#include "RecordText.h"
#include "SnapshotPreviewDialog.h"
#include "TabParts.h"

#include "core/Api.h"
#include "core/AppState.h"
#include "core/ListLoad.h"
#include "core/Money.h"
#include "ui/Badges.h"
#include "ui/Bidi.h"
#include "ui/Cells.h"
#include "ui/Controls.h"
#include "ui/ProgressRing.h"
#include "ui/RowTable.h"
#include "ui/ScrollPage.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <array>

namespace {

// Fixed height in pixels of every table row, passed to tableArea as its last argument.
constexpr int kRowHeight = 64;

// Each pair is the value sent as record_type and the label shown. The combo stores the value as
// item data so refreshView can find it again, and "all" matches the initial recordTypeFilter.
const std::array<std::pair<const char*, const char*>, 3> kFilters = {{
    {"all", "جميع المحذوفات"},
    {"invoice", "الفواتير فقط"},
    {"booking", "حجوزات النزلاء فقط"},
}};

// Small grey type, set only once per recycled label (rows rebind while scrolling).
void setSmall(QLabel* label) {
    if (label->property("kit").toByteArray() != QByteArray("small"))
        Ui::setText(label, Ui::Text::Small);
}

} // namespace

// Private state behind DeletionLogsTab: the data, the widgets it reads back, and the handlers. The
// tab's constructor only forwards to it.
class DeletionLogsTabState {
public:
    explicit DeletionLogsTabState(DeletionLogsTab* tab) : m_tab(tab) {}

    DeletionLogsTab* m_tab;
    ListLoad load; // its busy flag is the tab's isLoading
    // Rows of the current result, replaced whole by each successful load. bindRow indexes into it
    // directly, so the table's count comes from its size through dataCount.
    Json logs = Json::array();
    // Totals from the reply's "summary". When the reply has none this is an empty object, so
    // total_count is null and the count card falls back to "0".
    Json summary = Json::object();
    // Sent as record_type in every request. It always holds one of the kFilters values, because
    // only the combo changes it.
    QString recordTypeFilter = QStringLiteral("all");
    QLineEdit* searchController = nullptr;

    // Set when new rows arrive. refreshView passes it to setRowCount once and then clears it, so a
    // redraw without new data gets false.
    bool dataChanged = true;
    Ui::CounterCard* countCard = nullptr;
    Ui::CounterCard* sypCard = nullptr;
    Ui::CounterCard* usdCard = nullptr;
    QComboBox* typeCombo = nullptr;
    TabParts::TableArea area; // its list is the tab's scrollController

    void build();
    void refreshView();
    void bindRow(Ui::TableRow& row, int index);
    void _fetchLogs();
    void _openPreview(const Json& entry);
    static QString _formatNumber(const Json& value) { return Money::formatNumber(value); }
};

// Lays out the tab from top to bottom: the three counter cards, the filter bar, then the table
// area. It must run before refreshView, which reads the cards, the combo and the table.
void DeletionLogsTabState::build() {
    auto* col = new QVBoxLayout(m_tab);
    col->setContentsMargins(Ui::Space::Page, Ui::Space::Page, Ui::Space::Page, Ui::Space::Page);
    col->setSpacing(Ui::Space::Large);

    auto* cards = new QHBoxLayout;
    cards->setSpacing(Ui::Space::Medium);
    // Every card gets the same stretch of 1, so the three share the width equally. The object name
    // goes on the value label, the part refreshView changes.
    auto card = [&](const QString& caption, const QString& icon, Ui::Tone tone, const QString& name) {
        auto* c = new Ui::CounterCard(caption, icon, tone, m_tab, 0, 0);
        c->setMinimumHeight(76);
        c->valueLabel()->setObjectName(name);
        cards->addWidget(c, 1);
        return c;
    };
    countCard = card(QStringLiteral("إجمالي المحذوفات الموثقة"), QStringLiteral("🗑️"), Ui::Tone::Danger,
                     QStringLiteral("deletionLogsCount"));
    sypCard = card(QStringLiteral("إجمالي المبالغ المحذوفة (ل.س)"), QStringLiteral("🇸🇾"), Ui::Tone::Success,
                   QStringLiteral("deletionLogsSyp"));
    usdCard = card(QStringLiteral("إجمالي المبالغ المحذوفة (USD)"), QStringLiteral("🇺🇸"), Ui::Tone::Primary,
                   QStringLiteral("deletionLogsUsd"));
    col->addLayout(cards);

    auto* filters = new QHBoxLayout;
    filters->setSpacing(Ui::Space::Small);
    const QString hint = QStringLiteral("بحث في سجل المحذوفات (رقم المرجع، النزيل، الغرفة، السبب)...");
    QLabel* searchIcon = Ui::label(QStringLiteral("🔍"), m_tab, Ui::Text::Icon);
    searchController = Ui::field(QStringLiteral("deletionLogsSearch"), hint, m_tab, hint);
    searchController->setClearButtonEnabled(true);
    searchIcon->setBuddy(searchController);
    // Typing alone loads nothing: Enter, the filter and the button do.
    QObject::connect(searchController, &QLineEdit::returnPressed, m_tab, [this] { _fetchLogs(); });
    filters->addWidget(searchIcon);
    filters->addWidget(searchController, 1);
    typeCombo = new Ui::ComboBox(m_tab);
    typeCombo->setObjectName(QStringLiteral("deletionLogsType"));
    typeCombo->setAccessibleName(QStringLiteral("نوع الحركة"));
    for (const auto& [value, label] : kFilters)
        typeCombo->addItem(QString::fromUtf8(label), QString::fromLatin1(value));
    // activated fires only on a user's choice, not on the setCurrentIndex in refreshView, so a
    // redraw cannot start a second load. refreshView runs first so the combo shows the new filter
    // while the fetch is pending.
    QObject::connect(typeCombo, &QComboBox::activated, m_tab, [this](int index) {
        recordTypeFilter = typeCombo->itemData(index).toString();
        refreshView();
        _fetchLogs();
    });
    filters->addWidget(typeCombo);
    QPushButton* apply = Ui::button(QStringLiteral("⏬ تطبيق الفلتر"), QStringLiteral("deletionLogsApply"), m_tab);
    QObject::connect(apply, &QPushButton::clicked, m_tab, [this] { _fetchLogs(); });
    filters->addWidget(apply);
    col->addLayout(filters);

    area = TabParts::tableArea(
        m_tab, col, QStringLiteral("deletionLogs"), QStringLiteral("لا توجد حركات محذوفة تطابق معايير البحث."),
        QStringLiteral("سجل المحذوفات"),
        {{QStringLiteral("نوع الحركة")},
         {QStringLiteral("رقم المرجع")},
         {QStringLiteral("النزيل / الغرفة")},
         {QStringLiteral("القيمة")},
         {QStringLiteral("سبب الحذف الموثق"), 0, 180},
         {QStringLiteral("الموظف المسؤول")},
         {QStringLiteral("التاريخ والوقت")},
         {QStringLiteral("معاينة")}},
        [this](Ui::TableRow& row, int index) { bindRow(row, index); }, kRowHeight);
    area.table->setHeaderFill(Ui::Colour::HeaderRose);
    // The table asks this lambda for its row count, so it always sees the current size of logs.
    area.table->dataCount = [this] { return int(logs.size()); };
}

// Redraws everything from the stored state: the cards from summary, the combo from
// recordTypeFilter, then either the rows or the busy indicator.
void DeletionLogsTabState::refreshView() {
    const Json& count = jsonAt(summary, "total_count");
    // A missing total_count shows as "0 حركة". Any other value is shown as its text form followed
    // by the word.
    countCard->setValue((count.is_null() ? QStringLiteral("0") : TextForm::qOf(count)) + QStringLiteral(" حركة"));
    sypCard->setValue(_formatNumber(jsonAt(summary, "total_syp")) + QStringLiteral(" ل.س"));
    usdCard->setValue(
        Ui::ltr(QStringLiteral("$") + _formatNumber(jsonAt(summary, "total_usd")) + QStringLiteral(" USD")));
    // findData gives -1 for a value that is not listed, which leaves the combo with no current
    // item.
    typeCombo->setCurrentIndex(typeCombo->findData(recordTypeFilter));

    // The busy indicator takes the table's place, also over rows already shown.
    const bool loading = load.busy();
    if (!loading) {
        // The table is resized only while no load is running. dataChanged is cleared here, so
        // later redraws without new data pass false.
        area.table->setRowCount(int(logs.size()), true, dataChanged);
        dataChanged = false;
    }
    area.show(loading, !logs.empty());
}

// Fills the row at index from logs[index]; the index is below dataCount. Columns 2 and 4 pass a
// factory to row.widget and cast the widget it returns to that type.
void DeletionLogsTabState::bindRow(Ui::TableRow& row, int index) {
    const Json& entry = logs[size_t(index)];
    const QString idText = TextForm::qOf(jsonAt(entry, "id"));
    // Any record_type other than "invoice", a missing one included, is shown as a guest booking
    // with the warning tone.
    const bool invoice = jsonAt(entry, "record_type") == Json("invoice");
    Ui::StatusBadge* badge = row.badge(0);
    badge->setObjectName(QStringLiteral("deletionLogType_") + idText);
    badge->set(invoice ? QStringLiteral("فاتورة") : QStringLiteral("حجز نزيل"),
               invoice ? Ui::Tone::Danger : Ui::Tone::Warning);

    const Json& reference = jsonAt(entry, "reference_number");
    // Without a reference number the row shows "#" and the id, so an entry with id 17 shows "#17".
    row.setText(1, reference.is_null() ? QStringLiteral("#") + idText : TextForm::qOf(reference), true);

    auto* guest =
        static_cast<Ui::TwoLineCell*>(row.widget(2, [](QWidget* parent) { return new Ui::TwoLineCell(parent); }));
    const QString guestName = RecordText::orDash(jsonAt(entry, "guest_name"));
    const QString room = RecordText::orEmpty(jsonAt(entry, "room_number"));
    guest->main->setText(guestName);
    guest->detail->setText(QStringLiteral("غرفة ") + room);
    guest->detail->setVisible(!room.isEmpty());
    // The cell's plain text puts the name and the room on two lines, or gives the name alone when
    // the room is empty. The detail line is hidden in that same case.
    row.setPlainText(2, room.isEmpty() ? guestName : guestName + QStringLiteral("\nغرفة ") + room);

    row.setToneText(
        3, _formatNumber(jsonAt(entry, "amount")) + QStringLiteral(" ") + TextForm::qOf(jsonAt(entry, "currency")),
        Ui::Tone::Danger, true);

    auto* reason =
        static_cast<Ui::MarkedText*>(row.widget(4, [](QWidget* parent) { return new Ui::MarkedText(parent); }));
    const QString reasonText = RecordText::orEmpty(jsonAt(entry, "reason"));
    reason->text->setText(reasonText);
    row.setPlainText(4, reasonText);

    // An entry with no user name is attributed to the hotel manager label, the same fallback that
    // _openPreview uses.
    row.setText(5, RecordText::orFallback(jsonAt(jsonAt(entry, "user"), "name"), QStringLiteral("مدير الفندق")));
    setSmall(row.setText(6, RecordText::orEmpty(jsonAt(entry, "deleted_at"))));

    // The action captures the index, not the entry. It checks the index against logs again because
    // a reload may have shortened the list before the press, and it passes a copy of the entry.
    row.actions(7)->button(QStringLiteral("preview"), QStringLiteral("معاينة"),
                           QStringLiteral("deletionLogPreview_") + idText, [this, index] {
                               if (size_t(index) < logs.size())
                                   _openPreview(Json(logs[size_t(index)]));
                           });
}

// The query is built from the filter value and the encoded search text. For example, filter
// invoice and text 12 give /staff/deletion-logs?record_type=invoice&q=12.
void DeletionLogsTabState::_fetchLogs() {
    const QString path = QStringLiteral("/staff/deletion-logs?record_type=") + recordTypeFilter +
                         QStringLiteral("&q=") + Api::encodeQueryText(searchController->text());
    load.start(
        m_tab, Api::get(path),
        [this](const Json& reply) {
            // Without its "data" page the reply changes nothing; both parts are taken together.
            Json rows = TabParts::pageRows(reply);
            const Json& totals = jsonAt(reply, "summary");
            // A summary that is present but not an object throws before logs or summary is
            // assigned, so the rows and totals already shown stay as they were.
            if (!totals.is_null() && !totals.is_object())
                throw std::runtime_error("'summary' is not an object");
            logs = std::move(rows);
            summary = totals.is_null() ? Json::object() : totals;
            dataChanged = true;
        },
        [this] { refreshView(); }, [this](const Api::Result&) { emit m_tab->logsLoaded(); });
}

void DeletionLogsTabState::_openPreview(const Json& entry) {
    // The viewer reads the flat "user_name"; the row keeps its own entry as it is.
    Json copy = AppState::safeMap(entry);
    const Json& name = jsonAt(jsonAt(entry, "user"), "name");
    copy["user_name"] = name.is_null() ? Json("مدير الفندق") : name;
    SnapshotPreviewDialog::openFor(m_tab, copy);
}

// The load is marked busy before the first refreshView, so the tab opens on the busy indicator
// rather than an empty table. The first fetch is handed to TabParts::loadOnFirstShow.
DeletionLogsTab::DeletionLogsTab(QWidget* parent) : QWidget(parent), d(std::make_unique<DeletionLogsTabState>(this)) {
    setObjectName(QStringLiteral("deletionLogsTab"));
    setLayoutDirection(Qt::RightToLeft);
    d->load.setBusy(true);
    d->build();
    d->refreshView();
    TabParts::loadOnFirstShow(this, [this] { d->_fetchLogs(); });
}

DeletionLogsTab::~DeletionLogsTab() = default;
