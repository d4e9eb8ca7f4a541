/*
 * Lists guests' complaints fetched from /staff/complaints in a table and lets staff record new
 * ones and reply to existing ones, each through a dialog. ComplaintsTabState holds the rows as the
 * Json array complaints, the ListLoad busy flag, and the table area, whose dataCount and bindRow
 * read complaints by index. Both dialogs close on submit and hand their request to _sendChange.
 * _sendChange shows the busy state, sends the write through WriteAction, starts a reload and
 * clears the busy state when the write ends. The read-only owner sees the list with a view-only
 * label in place of each action, and never sees the create button.
 */
#include "ComplaintsTab.h"

#include "RecordText.h"
#include "TabParts.h"

#include "core/Api.h"
#include "core/AppState.h"
#include "core/ListLoad.h"
#include "ui/WriteAction.h"
#include "ui/Badges.h"
#include "ui/Bidi.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/ElidedLabel.h"
#include "ui/ProgressRing.h"
#include "ui/RowTable.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <vector>

namespace {

// value is the status string the server uses; listLabel and dialogLabel are what the table badge
// and the reply dialog's combo show, and tone colours the badge.
struct StatusLook {
    const char* value;
    const char* listLabel;
    Ui::Tone tone;
    const char* dialogLabel;
};

// The first is also what the list shows for a missing or unknown status.
const StatusLook kStatuses[] = {
    {"new", "جديدة", Ui::Tone::Warning, "جديدة"},
    {"in_progress", "قيد المعالجة", Ui::Tone::Primary, "قيد المعالجة والمتابعة"},
    {"closed", "مغلقة ومحلولة", Ui::Tone::Emerald, "تم الحل وإغلاق الشكوى"},
};

// Compares by Json equality, so null, a number or any string not in kStatuses gets the first
// entry's look.
const StatusLook& listLook(const Json& status) {
    for (const StatusLook& look : kStatuses)
        if (status == Json(look.value))
            return look;
    return kStatuses[0];
}

// The TitleCell's size hint is 8 pixels shorter than the row, which leaves room for its two lines.
constexpr int kRowHeight = 60;

// The subject in bold above the complaint itself in small grey type.
class TitleCell : public QWidget {
public:
    explicit TitleCell(QWidget* parent) : QWidget(parent) {
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(2);
        title = Ui::label(QString(), this, Ui::Text::Strong);
        message = new Ui::ElidedLabel(this); // one line, cut with "…"
        Ui::setText(message, Ui::Text::Small);
        col->addWidget(title);
        col->addWidget(message);
    }
    // The hint asks for 280 pixels of width and 52 of height; the message label elides whatever
    // does not fit on its one line.
    QSize sizeHint() const override { return {280, kRowHeight - 8}; }
    QLabel* title;
    Ui::ElidedLabel* message;
};

} // namespace

class ComplaintsTabState {
public:
    explicit ComplaintsTabState(ComplaintsTab* tab) : m_tab(tab) {}

    ComplaintsTab* m_tab;
    ListLoad load; // its busy flag is the tab's isLoading
    Json complaints = Json::array();

    // Starts true so the first row count is treated as new data; each fetch sets it, and
    // refreshView clears it once the table has it.
    bool dataChanged = true;
    QPushButton* createButton = nullptr;
    TabParts::TableArea area; // its list is the tab's scrollController

    void build();
    void refreshView();
    void bindRow(Ui::TableRow& row, int index);

    void _fetchComplaints();
    void _openCreateComplaintDialog();
    void _openReplyDialog(const Json& complaint);
    void _sendChange(Api::Request request, const QString& doneText);
};

void ComplaintsTabState::build() {
    auto* col = new QVBoxLayout(m_tab);
    col->setContentsMargins(Ui::Space::Page, Ui::Space::Page, Ui::Space::Page, Ui::Space::Page);
    col->setSpacing(Ui::Space::Large);

    Ui::Header header =
        Ui::sectionHeader(QStringLiteral("📢 إدارة الشكاوى والمقترحات"),
                          QStringLiteral("متابعة طلبات وملاحظات النزلاء وتسجيل الإجراءات الإدارية لمعالجتها."), m_tab);
    header.title->setObjectName(QStringLiteral("complaintsTitle"));
    createButton = Ui::button(QStringLiteral("💬 تسجيل شكوى / مقترح جديد"), QStringLiteral("complaintsCreate"), m_tab);
    QObject::connect(createButton, &QPushButton::clicked, m_tab, [this] { _openCreateComplaintDialog(); });
    header.trailing->addWidget(createButton);
    col->addWidget(header.widget);

    QFrame* panel = Ui::box(Ui::Box::Panel, m_tab);
    auto* panelCol = new QVBoxLayout(panel);
    panelCol->setContentsMargins(Ui::Space::XSmall, Ui::Space::XSmall, Ui::Space::XSmall, Ui::Space::XSmall);
    area = TabParts::tableArea(
        panel, panelCol, QStringLiteral("complaints"), QStringLiteral("لا توجد شكاوى أو مقترحات مسجلة."),
        QStringLiteral("الشكاوى والمقترحات"),
        {{QStringLiteral("# الرقم")},
         {QStringLiteral("العنوان"), 300},
         {QStringLiteral("النزيل / الغرفة")},
         {QStringLiteral("الحالة")},
         {QStringLiteral("الرد الإداري")},
         {QStringLiteral("الإجراء")}},
        [this](Ui::TableRow& row, int index) { bindRow(row, index); }, kRowHeight);
    // The table's row count comes from complaints, which bindRow indexes without bounds checks.
    area.table->dataCount = [this] { return int(complaints.size()); };
    col->addWidget(panel, 1);
}

void ComplaintsTabState::refreshView() {
    // Decided when drawn: the owner reads the list and changes nothing.
    createButton->setVisible(!AppState::isReadOnlyOwner());
    const bool loading = load.busy();
    if (!loading) {
        // The row count changes only when no load or write is in progress, so the rows stay as
        // they were while busy.
        area.table->setRowCount(int(complaints.size()), true, dataChanged);
        dataChanged = false;
    }
    // Shows the busy state, the table or the empty text, depending on loading and on whether there
    // are any rows.
    area.show(loading, !complaints.empty());
}

void ComplaintsTabState::bindRow(Ui::TableRow& row, int index) {
    const Json& complaint = complaints[size_t(index)];
    const QString idText = TextForm::qOf(jsonAt(complaint, "id"));
    row.setText(0, QStringLiteral("#") + idText);

    // Column 1 is always made by this factory, which is what makes the cast to TitleCell hold.
    auto* cell = static_cast<TitleCell*>(row.widget(1, [](QWidget* parent) { return new TitleCell(parent); }));
    const QString title = RecordText::orEmpty(jsonAt(complaint, "title"));
    const QString message = RecordText::orEmpty(jsonAt(complaint, "message"));
    cell->title->setText(title);
    cell->message->setFullText(message);
    // The column's plain text is the title and message on two lines, or just the title when the
    // message is empty.
    row.setPlainText(1, message.isEmpty() ? title : title + QLatin1Char('\n') + message);

    // The guest by name, else the room, else a dash.
    const Json& guestName = jsonAt(jsonAt(complaint, "guest"), "name");
    const Json& room = jsonAt(complaint, "room");
    QString who = QStringLiteral("—");
    if (!guestName.is_null())
        who = TextForm::qOf(guestName);
    else if (!room.is_null())
        who = QStringLiteral("غرفة ") + TextForm::qOf(jsonAt(room, "room_number"));
    row.setText(2, who);

    // An unknown or missing status shows the first entry's badge, and the badge is named after the
    // complaint's id.
    const StatusLook& look = listLook(jsonAt(complaint, "status"));
    Ui::StatusBadge* badge = row.badge(3);
    badge->setObjectName(QStringLiteral("complaintStatus_") + idText);
    badge->set(QString::fromUtf8(look.listLabel), look.tone);

    row.setText(4, RecordText::orDash(jsonAt(complaint, "response")));

    Ui::RowActions* actions = row.actions(5);
    if (AppState::isReadOnlyOwner()) {
        actions->text(QStringLiteral("view"), QStringLiteral("معاينة فقط"),
                      QStringLiteral("complaintViewOnly_") + idText);
    } else {
        // The complaint is captured by value, so the dialog opens with the row as it was when
        // bound, even if a reload has replaced the array.
        actions->button(
            QStringLiteral("reply"), QStringLiteral("معالجة / رد"), QStringLiteral("complaintReply_") + idText,
            [this, complaint] { _openReplyDialog(complaint); }, Ui::Button::Filled, Ui::Tone::Neutral);
    }
}

void ComplaintsTabState::_fetchComplaints() {
    load.start(
        m_tab, Api::get(QStringLiteral("/staff/complaints")),
        [this](const Json& reply) {
            complaints = TabParts::pageRows(reply);
            dataChanged = true;
        },
        [this] { refreshView(); }, [this](const Api::Result&) { emit m_tab->complaintsLoaded(); });
}

void ComplaintsTabState::_openCreateComplaintDialog() {
    if (AppState::isReadOnlyOwner())
        return;
    // WA_DeleteOnClose frees the dialog when it closes, and the save handler's captured pointers
    // belong to it.
    auto* dialog = new Ui::Dialog(m_tab, QStringLiteral("complaintCreateDialog"), 520);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setTitle(QStringLiteral("📢 تسجيل شكوى أو مقترح نزيل جديد"));
    QWidget* body = dialog->bodyWidget();
    QLineEdit* title = Ui::field(QStringLiteral("complaintTitle"), QString(), body);
    dialog->body()->addWidget(Ui::caption(QStringLiteral("عنوان الشكوى / المقترح"), title, body));
    dialog->body()->addWidget(title);
    QPlainTextEdit* details = Ui::textArea(QStringLiteral("complaintDetails"), QString(), body, 4);
    dialog->body()->addWidget(Ui::caption(QStringLiteral("تفاصيل الشكوى أو طلب النزيل"), details, body));
    dialog->body()->addWidget(details);

    dialog->addActionStretch();
    dialog->addCancel(QStringLiteral("complaintCreateCancel"));
    QPushButton* save = dialog->addAction(QStringLiteral("تسجيل الشكوى"), QStringLiteral("complaintCreateSubmit"),
                                          Ui::Button::Filled, Ui::Tone::Primary);
    QObject::connect(save, &QPushButton::clicked, dialog, [this, dialog, title, details] {
        const QString t = TextForm::trim(title->text());
        const QString m = TextForm::trim(details->toPlainText());
        // Both fields are trimmed first, so a field holding only spaces also counts as empty.
        if (t.isEmpty() || m.isEmpty())
            return; // both are needed: the dialog stays as it is
        Json body = Json::object();
        body["title"] = ss(t);
        body["message"] = ss(m);
        // The dialog closes before the request is sent, so any failure can only be reported by
        // _sendChange's outcome bar.
        dialog->accept();
        _sendChange(Api::post(QStringLiteral("/staff/complaints"), std::move(body)),
                    QStringLiteral("تم تسجيل الشكوى بنجاح"));
    });
    dialog->open();
}

void ComplaintsTabState::_openReplyDialog(const Json& complaint) {
    if (AppState::isReadOnlyOwner())
        return;
    const Json id = jsonAt(complaint, "id");
    // An unanswered complaint is taken up: the dialog starts on "in progress", not on "new".
    const Json& current = jsonAt(complaint, "status");
    // Only a null status is replaced; "new" and any other value, known or not, are kept as they
    // are.
    const Json working = current.is_null() ? Json("in_progress") : current;

    auto* dialog = new Ui::Dialog(m_tab, QStringLiteral("complaintReplyDialog"), 520);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setTitle(QStringLiteral("الرد ومعالجة الشكوى ") + Ui::ltr(QStringLiteral("#") + TextForm::qOf(id)));
    QWidget* body = dialog->bodyWidget();
    QVBoxLayout* col = dialog->body();
    QLabel* title = Ui::paragraph(RecordText::orEmpty(jsonAt(complaint, "title")), body, Ui::Text::Strong);
    title->setObjectName(QStringLiteral("complaintReplyTitle"));
    col->addWidget(title);
    QLabel* message = Ui::paragraph(RecordText::orEmpty(jsonAt(complaint, "message")), body, Ui::Text::Muted);
    message->setObjectName(QStringLiteral("complaintReplyMessage"));
    col->addWidget(message);

    auto* status = new Ui::ComboBox(body);
    status->setObjectName(QStringLiteral("complaintReplyStatus"));
    // values runs parallel to the combo's items, so item i sends values[i].
    std::vector<Json> values;
    for (const StatusLook& look : kStatuses) {
        status->addItem(QString::fromUtf8(look.dialogLabel));
        values.emplace_back(look.value);
    }
    auto known = std::find(values.begin(), values.end(), working);
    // An unknown status, for example "escalated", becomes a fourth item with its raw text, and it
    // is selected.
    if (known == values.end()) {
        // A status the workstation does not know goes back unchanged unless another is chosen.
        status->addItem(TextForm::qOf(working));
        values.push_back(working);
        known = values.end() - 1;
    }
    status->setCurrentIndex(int(known - values.begin()));
    col->addWidget(Ui::caption(QStringLiteral("حالة الشكوى:"), status, body));
    col->addWidget(status);

    QPlainTextEdit* response = Ui::textArea(QStringLiteral("complaintReplyResponse"), QString(), body, 3);
    response->setPlainText(RecordText::orEmpty(jsonAt(complaint, "response")));
    col->addWidget(Ui::caption(QStringLiteral("الرد الإداري والإجراء المتخذ"), response, body));
    col->addWidget(response);

    dialog->addActionStretch();
    dialog->addCancel(QStringLiteral("complaintReplyCancel"));
    QPushButton* save = dialog->addAction(QStringLiteral("حفظ الرد"), QStringLiteral("complaintReplySave"),
                                          Ui::Button::Filled, Ui::Tone::Success);
    QObject::connect(save, &QPushButton::clicked, dialog, [this, dialog, id, status, values, response] {
        Json body = Json::object();
        // qMax guards against index -1 with no item selected, which sends the first status.
        body["status"] = values[size_t(qMax(0, status->currentIndex()))];
        // The trimmed response is sent even when it is empty, which can clear an earlier reply.
        body["response"] = ss(TextForm::trim(response->toPlainText()));
        dialog->accept();
        _sendChange(Api::put(QStringLiteral("/staff/complaints/") + Api::pathId(id), std::move(body)),
                    QStringLiteral("تم تحديث الشكوى بنجاح"));
    });
    dialog->open();
}

// Sets busy and redraws at once, so the table shows the busy state while the write is pending.
void ComplaintsTabState::_sendChange(Api::Request request, const QString& doneText) {
    request.test = Api::Test::StatusSuccess;
    load.setBusy(true);
    refreshView();
    // The dialog is gone: a change that does not go through says so in red.
    WriteAction::Outcomes o;
    o.success = doneText;
    o.successBar = WriteAction::Bar::Plain;
    // The reload starts first; clearing the change's busy state then shows the rows that were there
    // until the reloaded list replaces them.
    WriteAction::send(
        m_tab, std::move(request), o, [this] { _fetchComplaints(); },
        [this] {
            // changeEnded is emitted only after this redraw, whatever the write's outcome was.
            load.setBusy(false);
            refreshView();
            emit m_tab->changeEnded();
        });
}

// The tab opens busy and loads the complaints on its first show, as the cleaning tab does.
ComplaintsTab::ComplaintsTab(QWidget* parent) : QWidget(parent), d(std::make_unique<ComplaintsTabState>(this)) {
    setObjectName(QStringLiteral("complaintsTab"));
    setLayoutDirection(Qt::RightToLeft);
    d->load.setBusy(true);
    d->build();
    d->refreshView();
    TabParts::loadOnFirstShow(this, [this] { d->_fetchComplaints(); });
}

ComplaintsTab::~ComplaintsTab() = default;
