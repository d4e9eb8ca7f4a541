/*
 * Lists the hotel's staff accounts in a table with recycled rows inside a scroll page, and offers
 * two dialogs: one toggles an account's additional permissions, the other creates an account.
 * EmployeesManagementTabState keeps the employees, the offered permissions and the offered roles
 * from one GET reply, and _fetchEmployees replaces all three at once. Before drawing, refreshView
 * sizes every row to the tallest permissions cell, measured with an off-screen PermissionChips.
 * Both dialogs send their change through WriteAction::send with _fetchEmployees as the follow-up,
 * and neither opens for the read-only owner. The first fetch runs on the tab's first showEvent.
 */
#include "EmployeesManagementTab.h"

#include "core/Api.h"
#include "core/AppState.h"
#include "core/ListLoad.h"
#include "core/TextForm.h"
#include "ui/WriteAction.h"
#include "ui/Badges.h"
#include "ui/Bidi.h"
#include "ui/Checkable.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/FlowLayout.h"
#include "ui/KeyboardPlace.h"
#include "ui/ProgressRing.h"
#include "ui/RowTable.h"
#include "ui/ScrollPage.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kPermissionsWidth = 330; // the permissions column wraps its chips at this width
// Lower bound on the shared row height; rowHeightForData never returns less.
constexpr int kMinRowHeight = 52;

// A null value becomes an empty string rather than the text form of null.
QString textOrEmpty(const Json& value) {
    return value.is_null() ? QString() : TextForm::qOf(value);
}

// An account's permission codes, or none when it has no list.
Json permissionsOf(const Json& employee) {
    // Anything that is not an array, including a missing or null field, counts as no permissions.
    const Json& p = jsonAt(employee, "permissions");
    return p.is_array() ? p : Json::array();
}

// Erases every equal entry, not only the first, so a code listed twice is fully withdrawn. erase
// returns the next iterator, so the loop moves forward by itself only when nothing was erased.
void removeAll(Json& list, const Json& code) {
    for (auto it = list.begin(); it != list.end();)
        it = *it == code ? list.erase(it) : it + 1;
}

// The scrolling body is no stop of its own (a nameless one, between the last button and the first
// input): Tab goes round the inputs and buttons only.
bool holds(const Json& list, const Json& code) {
    // A linear scan that compares whole Json values, so a code matches only an entry equal in both
    // type and value.
    for (const Json& item : list)
        if (item == code)
            return true;
    return false;
}

// The additional permissions of one row: a small grey chip per code, wrapping onto further lines,
// or the grey note that there are none. It asks for the height its lines take at its width.
class PermissionChips : public QWidget {
public:
    // The "none" note is the first item in the flow, and chips added later follow it. setCodes
    // keeps only one of the two kinds visible at a time.
    explicit PermissionChips(QWidget* parent) : QWidget(parent) {
        m_flow = new FlowLayout(this, 6, 6);
        m_flow->setContentsMargins(0, 0, 0, 0);
        m_none = Ui::label(QStringLiteral("— لا توجد صلاحيات مضافة"), this, Ui::Text::Small);
        m_flow->addWidget(m_none);
    }

    // Reuses chips across calls: the pool grows to the number of codes but never shrinks, and
    // spare chips are hidden. For example, 3 codes and then 1 code leave two hidden chips. An
    // empty idText is passed while measuring.
    void setCodes(const Json& codes, const QString& idText) {
        QStringList texts;
        for (const Json& c : codes)
            texts << TextForm::qOf(c);
        while (m_chips.size() < size_t(texts.size())) {
            auto* chip = new Ui::StatusBadge(this, Ui::Tone::Neutral);
            m_flow->addWidget(chip);
            m_chips.push_back(chip);
        }
        for (size_t i = 0; i < m_chips.size(); ++i) {
            const bool used = i < size_t(texts.size());
            if (used) {
                m_chips[i]->set(texts[qsizetype(i)], Ui::Tone::Neutral);
                m_chips[i]->setObjectName(QStringLiteral("employeePermission_%1_%2").arg(idText).arg(i));
            } else {
                // Spare chips lose their object name, so a lookup by name finds only the chips in
                // use.
                m_chips[i]->setObjectName(QString());
            }
            m_chips[i]->setVisible(used);
        }
        m_none->setVisible(texts.isEmpty());
        m_none->setObjectName(texts.isEmpty() ? QStringLiteral("employeeNoPermissions_") + idText : QString());
        setAccessibleName(texts.isEmpty() ? m_none->text() : texts.join(QStringLiteral("، ")));
        // The flow is invalidated and the geometry updated so sizeHint reports the height of the
        // new set of lines.
        m_flow->invalidate();
        updateGeometry();
    }

    // The hint is the height the flow needs at the fixed column width. rowHeightForData reads it
    // from the measuring instance.
    QSize sizeHint() const override { return {kPermissionsWidth, m_flow->heightForWidth(kPermissionsWidth)}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    FlowLayout* m_flow;
    QLabel* m_none;
    std::vector<Ui::StatusBadge*> m_chips;
};

} // namespace

// Private state behind EmployeesManagementTab: the data, the widgets it reads back, and the
// handlers.
class EmployeesManagementTabState {
public:
    explicit EmployeesManagementTabState(EmployeesManagementTab* tab) : m_tab(tab) {}

    EmployeesManagementTab* m_tab;
    QScrollArea* scrollController = nullptr;
    // True from construction until the first load ends, so the tab opens on the busy state.
    // _fetchEmployees sets it, and the finish handler copies it from load.busy().
    bool isLoading = true;
    Json employees = Json::array();
    // Maps each permission code to its label, as the back-end offers them. The permissions dialog
    // shows one checkbox per key.
    Json availablePermissions = Json::object();
    // Role names offered by the back-end. The create dialog lists them and sends the text of the
    // chosen one.
    Json availableRoles = Json::array();

    // Guards the single automatic fetch in showEvent.
    bool firstShow = true;
    bool dataChanged = true;
    ListLoad load;
    QWidget* busy = nullptr;
    Ui::RowTable* table = nullptr;
    PermissionChips* measureChips = nullptr; // off screen: the height of the tallest permissions cell

    void build();
    void refreshView();
    void bindRow(Ui::TableRow& row, int index);
    int rowHeightForData();

    void _fetchEmployees();
    void _openPermissionsDialog(const Json& employee);
    void _openCreateEmployeeDialog();
    void _savePermissions(const Json& id, const Json& permissions);
    void _createEmployee(const Json& body);
};

// Puts the busy widget and the scroll area in one column. refreshView hands both to
// Ui::showLoadState, which shows one or the other.
void EmployeesManagementTabState::build() {
    auto* outer = new QVBoxLayout(m_tab);
    outer->setContentsMargins(0, 0, 0, 0);
    busy = Ui::busyState(m_tab, QStringLiteral("employeesBusy"));
    outer->addWidget(busy, 1);

    const Ui::ScrollPage scrolling = Ui::scrollPage(m_tab, QStringLiteral("employeesScroll"));
    scrollController = scrolling.area;
    outer->addWidget(scrollController, 100);
    QWidget* page = scrolling.page;
    QVBoxLayout* col = scrolling.column;
    col->setSpacing(14);

    auto* header = new QHBoxLayout;
    QPushButton* create = Ui::button(QStringLiteral("➕ إضافة موظف جديد"), QStringLiteral("employeesCreate"), page);
    QObject::connect(create, &QPushButton::clicked, m_tab, [this] { _openCreateEmployeeDialog(); });
    header->addWidget(create);
    header->addStretch();
    QToolButton* refresh = Ui::iconButton(QStringLiteral("⟳"), QStringLiteral("تحديث قائمة الموظفين"),
                                          QStringLiteral("employeesRefresh"), page);
    QObject::connect(refresh, &QToolButton::clicked, m_tab, [this] { _fetchEmployees(); });
    header->addWidget(refresh);
    col->addLayout(header);

    table = new Ui::RowTable(page,
                             {{QStringLiteral("اسم الموظف")},
                              {QStringLiteral("البريد الإلكتروني")},
                              {QStringLiteral("الدور الأساسي")},
                              {QStringLiteral("الصلاحيات الإضافية الممنوحة"), kPermissionsWidth + 24},
                              {QStringLiteral("الإجراء")}},
                             kMinRowHeight);
    table->setObjectName(QStringLiteral("employeesTable"));
    table->setAccessibleName(QStringLiteral("الموظفون"));
    table->setPageViewport(scrollController->viewport());
    table->bindRow = [this](Ui::TableRow& row, int index) { bindRow(row, index); };
    table->dataCount = [this] { return int(employees.size()); };
    col->addWidget(table);
    col->addStretch();

    // A hidden PermissionChips child of the page that is never added to a layout. It is used only
    // to measure cell heights.
    measureChips = new PermissionChips(page);
    measureChips->hide();
}

// Lays out each employee's codes in the measuring widget and keeps the tallest height, then adds
// Small spacing above and below. A tallest cell h gives max(52, h + 2 × Small), and every row
// shares that height.
int EmployeesManagementTabState::rowHeightForData() {
    int tallest = 0;
    for (const Json& employee : employees) {
        measureChips->setCodes(permissionsOf(employee), QString());
        tallest = qMax(tallest, measureChips->sizeHint().height());
    }
    return qMax(kMinRowHeight, tallest + 2 * Ui::Space::Small);
}

// The row height is recomputed only when new data has arrived, because measuring lays out every
// employee's chips. Rows are left untouched while a load is running.
void EmployeesManagementTabState::refreshView() {
    if (!isLoading) {
        if (dataChanged)
            table->setRowHeight(rowHeightForData());
        table->setRowCount(int(employees.size()), true, dataChanged);
        dataChanged = false;
    }
    Ui::showLoadState(isLoading, true, busy, scrollController);
}

void EmployeesManagementTabState::bindRow(Ui::TableRow& row, int index) {
    const Json& employee = employees[size_t(index)];
    const QString idText = TextForm::qOf(jsonAt(employee, "id"));
    row.setText(0, textOrEmpty(jsonAt(employee, "name")), true);
    row.setText(1, textOrEmpty(jsonAt(employee, "email")));
    const Json& role = jsonAt(employee, "role");
    // A null role clears column 2 as plain text instead of showing a badge.
    if (role.is_null()) {
        row.setText(2, QString());
    } else {
        Ui::StatusBadge* badge = row.badge(2);
        badge->setObjectName(QStringLiteral("employeeRole_") + idText);
        badge->set(TextForm::qOf(role), Ui::Tone::Primary);
    }
    auto* chips =
        static_cast<PermissionChips*>(row.widget(3, [](QWidget* parent) { return new PermissionChips(parent); }));
    chips->setCodes(permissionsOf(employee), idText);
    Ui::RowActions* actions = row.actions(4);
    actions->button(QStringLiteral("permissions"), QStringLiteral("🛡️ منح / تعديل الصلاحيات"),
                    QStringLiteral("employeePermissions_") + idText,
                    [this, employee] { _openPermissionsDialog(employee); });
}

void EmployeesManagementTabState::_fetchEmployees() {
    // Set before the request, so any refreshView during the load shows the busy state.
    isLoading = true;
    load.start(
        m_tab, Api::get(QStringLiteral("/staff/employees")),
        [this](const Json& reply) {
            // The three lists are taken together or not at all: a wrong shape throws before any is.
            Json list = Api::listAt(reply, "data");
            const Json& offered = jsonAt(reply, "available_permissions");
            if (!offered.is_null() && !offered.is_object())
                throw std::runtime_error("'available_permissions' is not an object");
            Json roles = Api::listAt(reply, "available_roles");
            employees = std::move(list);
            availablePermissions = offered.is_null() ? Json::object() : offered;
            availableRoles = std::move(roles);
            dataChanged = true;
        },
        [this] {
            // The flag is taken from load rather than set to false, so the view follows
            // load.busy() at the moment the load ends.
            isLoading = load.busy();
            refreshView();
        },
        [this](const Api::Result&) { emit m_tab->employeesLoaded(); });
}

// Edits a working copy of the account's codes that the checkboxes and the Save button share.
// Nothing is sent until Save; Cancel or an outside click drops the copy.
void EmployeesManagementTabState::_openPermissionsDialog(const Json& employee) {
    if (AppState::isReadOnlyOwner())
        return;
    // Held in a shared_ptr so the toggle lambdas and the save lambda, which outlive this call, all
    // work on one list.
    auto working = std::make_shared<Json>(permissionsOf(employee));
    const Json id = jsonAt(employee, "id");

    auto* dialog = new Ui::Dialog(m_tab, QStringLiteral("permissionsDialog"), 540, Ui::Dialog::BodyKind::Scrolling);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setClosesOnOutsideClick(true); // like "إلغاء"
    dialog->setTitle(QStringLiteral("🛡️ منح صلاحيات إضافية للموظف: ") +
                     Ui::cellText(TextForm::qOf(jsonAt(employee, "name"))));
    dialog->titleLabel()->setObjectName(QStringLiteral("permissionsTitle"));
    QWidget* body = dialog->bodyWidget();
    QVBoxLayout* col = dialog->body();
    QLabel* role =
        Ui::label(QStringLiteral("الدور الوظيفي الأساسي: ") + Ui::ltr(TextForm::qOf(jsonAt(employee, "role"))), body,
                  Ui::Text::Muted);
    role->setObjectName(QStringLiteral("permissionsRole"));
    col->addWidget(role);
    QLabel* info = Ui::note(QStringLiteral("يمكن لمدير الفندق تفعيل صلاحيات وميزات إضافية لهذا الموظف (مثلاً: منح موظف "
                                           "الاستقبال صلاحيات المحاسبة بجانب مهامه)."),
                            Ui::Tone::Primary, body);
    info->setObjectName(QStringLiteral("permissionsInfo"));
    col->addWidget(info);

    auto boxes = std::make_shared<std::vector<std::pair<Json, QCheckBox*>>>();
    // Sets every checkbox from the working list after each change, so each box shows whether its
    // code would be saved.
    auto redraw = [working, boxes] {
        for (auto& [code, box] : *boxes)
            Ui::showChecked(box, holds(*working, code));
    };
    // Creates one checkbox per offered code, in the object's key order. Codes the account holds
    // but that are not offered get no box; they stay in working and are sent back on save.
    for (auto it = availablePermissions.begin(); it != availablePermissions.end(); ++it) {
        const Json code = it.key();
        const QString codeText = qs(it.key());
        auto* line = new QWidget(body);
        auto* lineCol = new QVBoxLayout(line);
        lineCol->setContentsMargins(0, 2, 0, 2);
        lineCol->setSpacing(0);
        auto* box = new Ui::CheckBox(TextForm::qOf(it.value()), line);
        box->setObjectName(QStringLiteral("permissionCheck_") + codeText);
        box->setAccessibleName(box->text());
        QFont semiBold = box->font();
        semiBold.setWeight(QFont::DemiBold);
        box->setFont(semiBold);
        lineCol->addWidget(box);
        // A Latin code would otherwise make its own line read, and align, left to right.
        QLabel* codeLabel = Ui::label(Ui::rtl(Ui::ltr(codeText)), line, Ui::Text::Small);
        // The code label is indented by the box's hint height plus XSmall, which places it under
        // the box's caption.
        codeLabel->setIndent(box->sizeHint().height() + Ui::Space::XSmall);
        lineCol->addWidget(codeLabel);
        col->addWidget(line);
        // Turning a box on appends its code and turning it off removes every copy of that code;
        // then all boxes are redrawn. Turning a box on does not check for a copy already in the
        // list.
        Ui::onUserToggled(box, dialog, [working, code, redraw](bool on) {
            if (on)
                working->push_back(code);
            else
                removeAll(*working, code);
            redraw();
        });
        boxes->emplace_back(code, box);
    }
    col->addStretch();
    redraw();

    dialog->addCancel(QStringLiteral("permissionsCancel"));
    dialog->addActionStretch();
    QPushButton* save = dialog->addAction(QStringLiteral("حفظ وتطبيق الصلاحيات"), QStringLiteral("permissionsSave"),
                                          Ui::Button::Filled, Ui::Tone::Primary);
    QObject::connect(save, &QPushButton::clicked, dialog, [this, dialog, working, id] {
        // The list is copied before accept, so the send does not depend on the dialog or its
        // lambdas still existing.
        const Json permissions = *working;
        dialog->accept(); // closes before sending: a second press cannot send twice
        _savePermissions(id, permissions);
    });
    dialog->open();
}

// Sends the whole list as {"permissions": [...]} to the account's path, built with Api::pathId
// from the id. Only a success message is set, shown as a plain bar.
void EmployeesManagementTabState::_savePermissions(const Json& id, const Json& permissions) {
    Json body = Json::object();
    body["permissions"] = permissions;
    WriteAction::Outcomes o;
    o.success = QStringLiteral("تم حفظ الصلاحيات بنجاح.");
    o.successBar = WriteAction::Bar::Plain;
    WriteAction::send(
        m_tab, Api::put(QStringLiteral("/staff/employees/") + Api::pathId(id) + QStringLiteral("/permissions"), body),
        o, [this] { _fetchEmployees(); });
}

// Opens a form for name, email, password and role. Submitting does nothing until the name, the
// email and the password are all non-blank after trimming.
void EmployeesManagementTabState::_openCreateEmployeeDialog() {
    if (AppState::isReadOnlyOwner())
        return;
    auto* dialog = new Ui::Dialog(m_tab, QStringLiteral("createEmployeeDialog"), 540, Ui::Dialog::BodyKind::Scrolling);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setClosesOnOutsideClick(true); // like "إلغاء"
    dialog->setTitle(QStringLiteral("👤 إضافة حساب موظف جديد بالفندق"));
    dialog->titleLabel()->setObjectName(QStringLiteral("createEmployeeTitle"));
    QWidget* body = dialog->bodyWidget();
    QVBoxLayout* col = dialog->body();

    auto addField = [&](const QString& caption, const QString& objectName) {
        QLineEdit* f = Ui::field(objectName, QString(), body);
        col->addWidget(Ui::caption(caption, f, body));
        col->addWidget(f);
        return f;
    };
    QLineEdit* name = addField(QStringLiteral("اسم الموظف *"), QStringLiteral("createEmployeeName"));
    QLineEdit* email = addField(QStringLiteral("البريد الإلكتروني الوظيفي *"), QStringLiteral("createEmployeeEmail"));
    email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    QLineEdit* password = addField(QStringLiteral("كلمة المرور *"), QStringLiteral("createEmployeePassword"));
    password->setEchoMode(QLineEdit::Password);
    password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                  Qt::ImhNoAutoUppercase);
    password->setStyleSheet(QStringLiteral("QLineEdit{lineedit-password-character:8226;}"));

    auto* roleCombo = new Ui::ComboBox(body);
    roleCombo->setObjectName(QStringLiteral("createEmployeeRole"));
    col->addWidget(Ui::caption(QStringLiteral("الدور الوظيفي الأساسي"), roleCombo, body));
    for (const Json& r : availableRoles)
        roleCombo->addItem(TextForm::qOf(r));
    col->addWidget(roleCombo);
    col->addStretch();
    // The role sent: the one chosen, the first offered at first, "reception" when none is offered.
    auto role = std::make_shared<QString>(availableRoles.empty() ? QStringLiteral("reception")
                                                                 : TextForm::qOf(availableRoles.front()));
    // activated fires only on a user's pick, so the role changes only then. Until a pick, the
    // default already matches the combo's first item.
    QObject::connect(roleCombo, &QComboBox::activated, dialog,
                     [role, roleCombo](int index) { *role = roleCombo->itemText(index); });

    dialog->addCancel(QStringLiteral("createEmployeeCancel"));
    dialog->addActionStretch();
    QPushButton* create =
        dialog->addAction(QStringLiteral("إنشاء الحساب وتفعيله"), QStringLiteral("createEmployeeSubmit"),
                          Ui::Button::Filled, Ui::Tone::Primary);
    QObject::connect(create, &QPushButton::clicked, dialog, [this, dialog, name, email, password, role] {
        const QString nameText = TextForm::trim(name->text());
        const QString emailText = TextForm::trim(email->text());
        // The password is checked for blanks only; it travels exactly as typed.
        if (nameText.isEmpty() || emailText.isEmpty() || TextForm::trim(password->text()).isEmpty())
            return;
        Json body = Json::object();
        // The name and the email are sent trimmed, unlike the password.
        body["name"] = ss(nameText);
        body["email"] = ss(emailText);
        body["password"] = ss(password->text());
        body["role"] = ss(*role);
        // A new account starts with no additional permissions; they are granted later through the
        // permissions dialog.
        body["permissions"] = Json::array();
        dialog->accept();
        _createEmployee(body);
    });
    dialog->open();
    name->setFocus();
}

// Unlike the permissions save, this call sets a failure message and leaves the success bar at its
// default.
void EmployeesManagementTabState::_createEmployee(const Json& body) {
    WriteAction::Outcomes o;
    o.success = QStringLiteral("تم إنشاء حساب الموظف بنجاح.");
    o.failure = QStringLiteral("فشل الإنشاء.");
    WriteAction::send(m_tab, Api::post(QStringLiteral("/staff/employees"), body), o, [this] { _fetchEmployees(); });
}

EmployeesManagementTab::EmployeesManagementTab(QWidget* parent)
    : QWidget(parent), d(std::make_unique<EmployeesManagementTabState>(this)) {
    setObjectName(QStringLiteral("employeesManagementTab"));
    setLayoutDirection(Qt::RightToLeft);
    d->build();
    d->refreshView();
}

EmployeesManagementTab::~EmployeesManagementTab() = default;

// Only the first show fetches. Later shows keep the list as it is, and the refresh button reloads
// it.
void EmployeesManagementTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (d->firstShow) {
        d->firstShow = false;
        d->_fetchEmployees();
    }
}
