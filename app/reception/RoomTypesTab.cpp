/*
 * Lists the hotel's room types in a table and lets staff add, edit and delete them through a
 * dialog and a confirmation, while the read-only owner gets a view-only label on each row. The tab
 * builds its widgets at construction and fetches the list on its first show. The reply replaces
 * roomTypes and a redraw follows. Saves and deletes raise the shared busy flag, send a write,
 * start a reload when the write succeeds, and then clear the flag in _endWrite. refreshView reads
 * that flag to choose between the busy state, the table and the empty text.
 */
#include "RoomTypesTab.h"

#include "core/Api.h"
#include "core/AppState.h"
#include "core/ListLoad.h"
#include "core/TextForm.h"
#include "ui/WriteAction.h"
#include "ui/Confirm.h"
#include "ui/Dialog.h"
#include "ui/KeyboardPlace.h"
#include "ui/ProgressRing.h"
#include "ui/RowTable.h"
#include "ui/ScrollPage.h"
#include "ui/Widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

class RoomTypesTabState {
public:
    // The flag is set here because the constructor redraws before any fetch exists, and the fetch
    // waits for the first show, so the tab opens in its busy state rather than showing the empty
    // text.
    explicit RoomTypesTabState(RoomTypesTab* tab) : m_tab(tab) { load.setBusy(true); }

    RoomTypesTab* m_tab;
    QScrollArea* scrollController = nullptr;
    ListLoad load; // its busy flag is isLoading: loads, saves and deletes
    Json roomTypes = Json::array();

    // Cleared by the first showEvent, so only that show fetches; later shows keep the list as it
    // stands.
    bool firstShow = true;
    // Starts true so the first fill after a load counts as new data; refreshView clears it only
    // once the table has taken the new count.
    bool dataChanged = true;
    QPushButton* addButton = nullptr;
    QWidget* busy = nullptr;
    QLabel* emptyText = nullptr;
    Ui::RowTable* table = nullptr;

    void build();
    void refreshView();
    void bindRow(Ui::TableRow& row, int index);

    void _fetchRoomTypes();
    void _openCreateOrEditDialog(const Json& type); // null: a new type
    void _saveRoomType(const Json& type, const Json& body);
    void _deleteRoomType(const Json& typeId);
    // Ends a save or a delete: the busy flag goes at once, also while a reload it started runs.
    void _endWrite();
};

void RoomTypesTabState::build() {
    auto* col = new QVBoxLayout(m_tab);
    col->setContentsMargins(Ui::Space::Page, Ui::Space::Page, Ui::Space::Page, Ui::Space::Page);
    col->setSpacing(Ui::Space::Large);

    Ui::Header header =
        Ui::sectionHeader(QStringLiteral("🏷️ إدارة أنواع وتصنيفات الغرف"),
                          QStringLiteral("تعريف وتعديل تصنيفات الغرف في الفندق وربطها بالأسعار والإشغال."), m_tab);
    header.title->setObjectName(QStringLiteral("roomTypesTitle"));
    addButton = Ui::button(QStringLiteral("إضافة نوع غرفة جديد"), QStringLiteral("roomTypesAdd"), m_tab);
    // A null Json is the create case: the dialog opens with empty fields and the save posts a new
    // type.
    QObject::connect(addButton, &QPushButton::clicked, m_tab, [this] { _openCreateOrEditDialog(Json()); });
    header.trailing->addWidget(addButton);
    col->addWidget(header.widget);

    QFrame* panel = Ui::box(Ui::Box::Panel, m_tab);
    panel->setObjectName(QStringLiteral("roomTypesPanel"));
    auto* inside = new QVBoxLayout(panel);
    inside->setContentsMargins(1, 1, 1, 1);
    busy = Ui::busyState(panel, QStringLiteral("roomTypesBusy"));
    inside->addWidget(busy, 1);
    emptyText = Ui::label(QStringLiteral("لا توجد تصنيفات غرف مسجلة حالياً."), panel, Ui::Text::Muted);
    emptyText->setObjectName(QStringLiteral("roomTypesEmpty"));
    emptyText->setAlignment(Qt::AlignCenter);
    inside->addWidget(emptyText, 1);

    const Ui::ScrollPage scroll = Ui::scrollPage(panel, QStringLiteral("roomTypesScroll"));
    scroll.column->setContentsMargins(Ui::Space::Medium, Ui::Space::Medium, Ui::Space::Medium, Ui::Space::Medium);
    scrollController = scroll.area;
    inside->addWidget(scrollController, 1);
    QWidget* page = scroll.page;
    QVBoxLayout* pageCol = scroll.column;
    table = new Ui::RowTable(page, {{QStringLiteral("# الرقم"), 0, 90},
                                    {QStringLiteral("اسم التصنيف"), 0, 180},
                                    {QStringLiteral("الوصف والمميزات"), 0, 320},
                                    {QStringLiteral("الإجراءات"), 0, 120}});
    table->setObjectName(QStringLiteral("roomTypesTable"));
    table->setAccessibleName(QStringLiteral("أنواع الغرف"));
    table->setPageViewport(scrollController->viewport());
    // The table pulls rows through these two callbacks; dataCount reads roomTypes at call time, so
    // a reply that replaces the list is seen on the next setRowCount.
    table->bindRow = [this](Ui::TableRow& row, int index) { bindRow(row, index); };
    table->dataCount = [this] { return int(roomTypes.size()); };
    pageCol->addWidget(table);
    pageCol->addStretch();
    col->addWidget(panel, 1);
}

void RoomTypesTabState::refreshView() {
    const bool loading = load.busy();
    // The owner is asked at every redraw: the add button and the row actions never show to the owner.
    addButton->setVisible(!AppState::isReadOnlyOwner());
    // While busy the row count is left alone and dataChanged stays set, so the first idle redraw
    // passes the new data on.
    if (!loading) {
        table->setRowCount(int(roomTypes.size()), true, dataChanged);
        dataChanged = false;
    }
    Ui::showLoadState(loading, !roomTypes.empty(), busy, scrollController, emptyText);
}

void RoomTypesTabState::bindRow(Ui::TableRow& row, int index) {
    // The index comes from the table, which is bounded by dataCount, so it stays within roomTypes.
    const Json& type = roomTypes[size_t(index)];
    const Json id = jsonAt(type, "id");
    // The same id text is shown as "#" plus id and ends each action's object name, for example
    // roomTypeEdit_7 for id 7.
    const QString idText = TextForm::qOf(id);
    row.setText(0, QStringLiteral("#") + idText);
    const Json& name = jsonAt(type, "name");
    row.setText(1, name.is_null() ? QString() : TextForm::qOf(name), true);
    const Json& description = jsonAt(type, "description");
    row.setToneText(2, description.is_null() ? QStringLiteral("—") : TextForm::qOf(description), Ui::Tone::Neutral);
    Ui::RowActions* actions = row.actions(3);
    // Asked per row, so a redraw after the role changes swaps edit and delete for the view-only
    // label.
    if (AppState::isReadOnlyOwner()) {
        actions->text(QStringLiteral("viewOnly"), QStringLiteral("معاينة فقط"),
                      QStringLiteral("roomTypeViewOnly_") + idText);
        return;
    }
    // The record is copied because a reload replaces roomTypes, and a reference captured here
    // would point into the old array when the button is clicked later.
    const Json record = type;
    actions->icon(
        QStringLiteral("edit"), QStringLiteral("✏️"), QStringLiteral("تعديل"),
        QStringLiteral("roomTypeEdit_") + idText, [this, record] { _openCreateOrEditDialog(record); },
        Ui::Tone::Primary);
    actions->icon(
        QStringLiteral("delete"), QStringLiteral("🗑️"), QStringLiteral("حذف"),
        QStringLiteral("roomTypeDelete_") + idText, [this, id] { _deleteRoomType(id); }, Ui::Tone::Danger);
}

void RoomTypesTabState::_fetchRoomTypes() {
    load.start(
        m_tab, Api::get(QStringLiteral("/staff/room-types")),
        [this](Json&& reply) {
            roomTypes = Api::listAt(std::move(reply), "data");
            dataChanged = true;
        },
        [this] { refreshView(); }, [this](const Api::Result&) { emit m_tab->roomTypesLoaded(); });
}

void RoomTypesTabState::_openCreateOrEditDialog(const Json& type) {
    // A null type means a POST to the collection; otherwise the save PUTs to the path built from
    // the type's id.
    const bool editing = !type.is_null();
    auto* dialog = new Ui::Dialog(m_tab, QStringLiteral("roomTypeDialog"), 480);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setTitle(editing ? QStringLiteral("✏️ تعديل نوع الغرفة")
                             : QStringLiteral("➕ إضافة تصنيف/نوع غرفة جديد"));
    dialog->titleLabel()->setObjectName(QStringLiteral("roomTypeDialogTitle"));
    QWidget* body = dialog->bodyWidget();
    // Only used while the fields are filled, so capturing type by reference is enough; a missing
    // or null key gives an empty string.
    auto text = [&](const char* key) {
        const Json& v = jsonAt(type, key);
        return v.is_null() ? QString() : TextForm::qOf(v);
    };

    const QString nameCaption = QStringLiteral("اسم نوع الغرفة (مثال: جناح ملكي، غرفة مفردة ديلوكس)");
    QLineEdit* name = Ui::field(QStringLiteral("roomTypeName"), nameCaption, body);
    name->setText(text("name"));
    dialog->body()->addLayout(Ui::fieldColumn(nameCaption, name, body));
    QPlainTextEdit* description =
        Ui::textArea(QStringLiteral("roomTypeDescription"), QStringLiteral("الوصف والمميزات"), body, 3);
    description->setPlainText(text("description"));
    dialog->body()->addLayout(Ui::fieldColumn(QStringLiteral("الوصف والمميزات"), description, body));

    dialog->addCancel(QStringLiteral("roomTypeCancel"));
    dialog->addActionStretch();
    QPushButton* save =
        dialog->addAction(QStringLiteral("حفظ"), QStringLiteral("roomTypeSave"), Ui::Button::Filled, Ui::Tone::Primary);
    // type, the dialog and both fields are captured because this handler runs after the method has
    // returned.
    QObject::connect(save, &QPushButton::clicked, dialog, [this, dialog, type, name, description] {
        const QString nameText = TextForm::trim(name->text());
        // A blank or whitespace-only name ignores the click and leaves the dialog open with no
        // message.
        if (nameText.isEmpty())
            return;
        Json body = Json::object();
        body["name"] = ss(nameText);
        body["description"] = ss(TextForm::trim(description->toPlainText()));
        // The body is read from the fields before the dialog is accepted; the write gets its own
        // copies of type and body.
        dialog->accept();
        _saveRoomType(type, body);
    });
    dialog->open();
}

void RoomTypesTabState::_saveRoomType(const Json& type, const Json& body) {
    // The flag goes up before the request, so the busy state covers the write and not only the
    // later reload.
    load.setBusy(true);
    refreshView();
    Api::Request req = type.is_null()
                           ? Api::post(QStringLiteral("/staff/room-types"), body)
                           : Api::put(QStringLiteral("/staff/room-types/") + Api::pathId(jsonAt(type, "id")), body);
    req.decode = Api::Decode::First;
    req.test = Api::Test::StatusSuccess;
    // On success a reload starts; the last callback clears the busy flag through _endWrite.
    WriteAction::send(
        m_tab, std::move(req),
        {QStringLiteral("تم الحفظ بنجاح"), WriteAction::Bar::Plain, true, QStringLiteral("حدث خطأ أثناء الحفظ")},
        [this] { _fetchRoomTypes(); }, [this] { _endWrite(); });
}

void RoomTypesTabState::_deleteRoomType(const Json& typeId) {
    Ui::ConfirmOptions o;
    o.objectName = QStringLiteral("roomTypeDeleteConfirm");
    o.title = QStringLiteral("تأكيد حذف نوع الغرفة");
    o.text = QStringLiteral("هل أنت متأكد من رغبتك بحذف هذا التصنيف؟ لن تتم العملية إذا كانت هناك غرف مرتبطة به.");
    o.textObjectName = QStringLiteral("roomTypeDeleteText");
    o.cancelObjectName = QStringLiteral("roomTypeDeleteNo");
    o.confirmText = QStringLiteral("نعم، حذف");
    o.confirmObjectName = QStringLiteral("roomTypeDeleteYes");
    // The confirmation is the tab's child: it does not answer once the tab has gone.
    Ui::confirm(m_tab, o, [this, typeId](bool yes) {
        if (!yes)
            return;
        // Same order as a save: busy first, then the request, so the table is hidden while the
        // delete runs.
        load.setBusy(true);
        refreshView();
        Api::Request req = Api::del(QStringLiteral("/staff/room-types/") + Api::pathId(typeId));
        req.decode = Api::Decode::First;
        req.test = Api::Test::StatusSuccess;
        // A refusal is how the back-end's "rooms still use this type" reaches the user.
        WriteAction::send(
            m_tab, std::move(req),
            {QStringLiteral("تم الحذف بنجاح"), WriteAction::Bar::Plain, true, QStringLiteral("لا يمكن حذف نوع الغرفة")},
            [this] { _fetchRoomTypes(); }, [this] { _endWrite(); });
    });
}

void RoomTypesTabState::_endWrite() {
    // The redraw after the flag drops applies any rows a reload stored while the write was still
    // busy.
    load.setBusy(false);
    refreshView();
}

// d exists before build runs, since the widgets' callbacks reach the tab's state through it.
RoomTypesTab::RoomTypesTab(QWidget* parent) : QWidget(parent), d(std::make_unique<RoomTypesTabState>(this)) {
    setObjectName(QStringLiteral("roomTypesTab"));
    setLayoutDirection(Qt::RightToLeft);
    d->build();
    // Draws the busy state that the state's constructor set, before the first show starts a fetch.
    d->refreshView();
}

RoomTypesTab::~RoomTypesTab() = default;

void RoomTypesTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show fetches; after that the list changes only through the reload that
    // follows a successful save or delete.
    if (d->firstShow) {
        d->firstShow = false;
        d->_fetchRoomTypes();
    }
}
