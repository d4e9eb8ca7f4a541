/*
 * Shows the reception's bookings table and runs each booking's status actions against the staff
 * bookings endpoints. BookingsTab owns a BookingsTabState, which builds the widgets once, holds
 * the loaded list and the status filter, and redraws through refreshView. The list is fetched on
 * the tab's first show, and again after a filter change, a refresh click or a successful write.
 * The table binds its rows on demand through bindRow, and bindActions picks each row's buttons
 * from its status. Every write is refused up front for a read-only owner.
 */
#include "BookingsTab.h"

#include "CheckoutBookingDialog.h"
#include "CreateBookingDialog.h"
#include "EditBookingDialog.h"

#include "core/Api.h"
#include "core/AppHooks.h"
#include "core/AppState.h"
#include "core/ListLoad.h"
#include "core/OffThread.h"
#include "core/TextForm.h"
#include "ui/Badges.h"
#include "ui/Bidi.h"
#include "ui/Confirm.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/KeyboardPlace.h"
#include "ui/MessageBar.h"
#include "ui/ProgressRing.h"
#include "ui/RowTable.h"
#include "ui/ScrollPage.h"
#include "ui/Widgets.h"
#include "ui/WriteAction.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One booking status: its wire value, badge text and tone, and the filter item offered for it. The
// table drives both the filter combo's items and the badges, so a status added here appears in
// both; pending has a badge but no filter item.
struct StatusLook {
    const char* value;
    const char* badge;
    Ui::Tone tone;
    const char* filterItem; // nullptr: not offered by the filter
};

const StatusLook kStatusLooks[] = {
    {"pending", "pending", Ui::Tone::Neutral, nullptr},
    {"confirmed", "حجز مؤكد", Ui::Tone::Primary, "المؤكدة"},
    {"checked_in", "مقيم حالياً", Ui::Tone::Success, "المسكنة حالياً (Checked-in)"},
    {"checked_out", "غادر الفندق", Ui::Tone::Teal, "المغادرة"},
    {"cancelled", "ملغى", Ui::Tone::Danger, "الملغاة"},
};

const char* const kFilterValues[] = {"all", "confirmed", "checked_in", "checked_out", "cancelled"};

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// Null values show as a dash; any other value, an empty string included, shows its text form.
QString orDash(const Json& value) {
    return value.is_null() ? QStringLiteral("—") : TextForm::qOf(value);
}

} // namespace

class BookingsTabState {
public:
    // The load starts busy, so the refreshView run from the tab's constructor shows the busy state
    // until the first fetch, not an empty table.
    explicit BookingsTabState(BookingsTab* tab) : m_tab(tab) { load.setBusy(true); }
    ~BookingsTabState() { OffThread::release(std::move(bookings)); }

    BookingsTab* m_tab;
    QScrollArea* scrollController = nullptr;
    QScrollBar* tableScrollController = nullptr;
    ListLoad load; // its busy flag is isLoading
    Json bookings = Json::array();
    QString statusFilter = QStringLiteral("all");

    bool firstShow = true;
    // True when bookings has been replaced since the table was last sized. refreshView passes it
    // to setRowCount and then clears it; it starts true so the first sizing counts as new data.
    bool dataChanged = true;
    QWidget* busy = nullptr;
    QWidget* content = nullptr;
    QComboBox* filterCombo = nullptr;
    Ui::RowTable* table = nullptr;

    void build();
    void refreshView();
    void bindRow(Ui::TableRow& row, int index);
    void bindActions(Ui::RowActions& actions, const Json& record);

    void _fetchBookings();
    void _performConfirm(const Json& id);
    void _performCheckIn(const Json& id);
    void _performCancel(const Json& id);
    void _showOwnerWarning();
    void _openCreateBookingDialog();
    void _openEditBookingDialog(const Json& booking);
    void _openCancelConfirmDialog(const Json& id, std::function<void(bool yes)> answer);
    void _checkOutRow(const Json& record);
    void _previewInvoice(const Json& record);
};

void BookingsTabState::build() {
    auto* outer = new QVBoxLayout(m_tab);
    outer->setContentsMargins(0, 0, 0, 0);
    // The busy indicator and the scroll area share the column; showLoadState shows one of them,
    // and content points at the scroll area.
    busy = Ui::busyState(m_tab, QStringLiteral("bookingsBusy"));
    outer->addWidget(busy, 1);

    const Ui::ScrollPage scroll = Ui::scrollPage(m_tab, QStringLiteral("bookingsScroll"), Ui::Space::Page, 14);
    scrollController = scroll.area;
    outer->addWidget(scrollController, 100);
    content = scrollController;

    QWidget* page = scroll.page;
    QVBoxLayout* col = scroll.column;

    auto* header = new QHBoxLayout;
    QPushButton* create =
        Ui::button(QStringLiteral("➕ حجز جديد لزبون (Walk-in)"), QStringLiteral("bookingsCreate"), page);
    QObject::connect(create, &QPushButton::clicked, m_tab, [this] { _openCreateBookingDialog(); });
    header->addWidget(create);
    filterCombo = new Ui::ComboBox(page);
    filterCombo->setObjectName(QStringLiteral("bookingsStatusFilter"));
    filterCombo->setAccessibleName(QStringLiteral("تصفية حسب الحالة"));
    filterCombo->addItem(QStringLiteral("جميع الحالات"), QStringLiteral("all"));
    for (const StatusLook& look : kStatusLooks)
        if (look.filterItem)
            filterCombo->addItem(u(look.filterItem), u(look.value));
    // The chosen item's status value becomes the filter, and the view redraws with the combo
    // synced to it. The list is then refetched, because the status goes to the server as a query
    // parameter and is not applied to the loaded rows.
    QObject::connect(filterCombo, &QComboBox::activated, m_tab, [this](int index) {
        statusFilter = filterCombo->itemData(index).toString();
        refreshView();
        _fetchBookings();
    });
    header->addWidget(filterCombo);
    header->addStretch();
    QToolButton* refresh =
        Ui::iconButton(QStringLiteral("⟳"), QStringLiteral("تحديث الحجوزات"), QStringLiteral("bookingsRefresh"), page);
    QObject::connect(refresh, &QToolButton::clicked, m_tab, [this] { _fetchBookings(); });
    header->addWidget(refresh);
    col->addLayout(header);

    table = new Ui::RowTable(page, {{QStringLiteral("رقم الحجز")},
                                    {QStringLiteral("اسم النزيل")},
                                    {QStringLiteral("رقم الهاتف")},
                                    {QStringLiteral("الغرفة والنوع")},
                                    {QStringLiteral("تاريخ الوصول")},
                                    {QStringLiteral("تاريخ المغادرة")},
                                    {QStringLiteral("المبلغ الإجمالي")},
                                    {QStringLiteral("الحالة")},
                                    {QStringLiteral("الإجراءات")}});
    table->setObjectName(QStringLiteral("bookingsTable"));
    table->setAccessibleName(QStringLiteral("الحجوزات"));
    table->setPageViewport(scrollController->viewport());
    // Rows are bound lazily: the table asks dataCount for the size and calls bindRow for each row
    // it needs, and both read the current bookings array.
    table->bindRow = [this](Ui::TableRow& row, int index) { bindRow(row, index); };
    table->dataCount = [this] { return int(bookings.size()); };
    tableScrollController = table->horizontalScrollBar();
    col->addWidget(table);
    col->addStretch();
}

void BookingsTabState::refreshView() {
    // The combo always follows statusFilter; for a value the combo does not hold, findData gives
    // -1, which clears the selection.
    filterCombo->setCurrentIndex(filterCombo->findData(statusFilter));
    // While a load is busy, the table keeps its old row count. Once the load is done, the table is
    // resized to the list, and dataChanged tells it whether the rows hold new data.
    if (!load.busy()) {
        table->setRowCount(int(bookings.size()), true, dataChanged);
        dataChanged = false;
    }
    Ui::showLoadState(load.busy(), true, busy, content);
}

void BookingsTabState::bindRow(Ui::TableRow& row, int index) {
    const Json& record = bookings[size_t(index)];
    const Json& guest = jsonAt(record, "guest");
    const Json& room = jsonAt(record, "room");
    const QString roomNumber = orDash(jsonAt(room, "room_number"));
    const Json& typeName = jsonAt(jsonAt(room, "room_type"), "name");
    const QString idText = TextForm::qOf(jsonAt(record, "id"));
    row.setText(0, QStringLiteral("#") + idText, true);
    row.setText(1, orDash(jsonAt(guest, "name")), true);
    row.setText(2, orDash(jsonAt(guest, "phone")));
    // The parentheses stay even when there is no type: room_number 12 with no room_type name ends
    // in "12 ()", and a missing number shows a dash.
    row.setText(3, QStringLiteral("غرفة ") + roomNumber + QStringLiteral(" (") +
                       (typeName.is_null() ? QString() : TextForm::qOf(typeName)) + QStringLiteral(")"));
    row.setText(4, jsonAt(record, "check_in").is_null() ? QString() : TextForm::qOf(jsonAt(record, "check_in")));
    row.setText(5, jsonAt(record, "check_out").is_null() ? QString() : TextForm::qOf(jsonAt(record, "check_out")));
    // total_price 150 with currency "USD" gives "150 USD", no currency gives "150", and no price
    // gives the dash plus any currency.
    row.setText(6,
                orDash(jsonAt(record, "total_price")) +
                    (jsonAt(record, "currency").is_null()
                         ? QString()
                         : QStringLiteral(" ") + TextForm::qOf(jsonAt(record, "currency"))),
                true);

    const Json& statusValue = jsonAt(record, "status");
    const QString status = statusValue.is_null() ? QString() : TextForm::qOf(statusValue);
    QString badgeText = status;
    Ui::Tone tone = Ui::Tone::Neutral;
    // An unknown or missing status keeps its raw text on a neutral badge, so "no_show" shows as
    // "no_show". Each wire value appears once in the table, so at most one entry matches.
    for (const StatusLook& look : kStatusLooks)
        if (status == u(look.value)) {
            badgeText = u(look.badge);
            tone = look.tone;
        }
    Ui::StatusBadge* badge = row.badge(7);
    badge->setObjectName(QStringLiteral("bookingStatus_") + idText);
    badge->set(badgeText, tone);
    bindActions(*row.actions(8), record);
}

void BookingsTabState::bindActions(Ui::RowActions& a, const Json& record) {
    const Json id = jsonAt(record, "id");
    const QString idText = TextForm::qOf(id);
    const Json& statusValue = jsonAt(record, "status");
    // Only a string status counts here. Any other type leaves status empty, so the row gets only
    // edit, the invoice icon if there is one, and cancel.
    const QString status = statusValue.is_string() ? qs(statusValue.get<std::string>()) : QString();
    // Actions by status: pending gets confirm, edit and cancel; confirmed gets edit, check-in and
    // cancel; checked_in gets edit, check-out and cancel; checked_out and cancelled get edit only.
    // Any row with a non-empty invoices list also gets the invoice icon.
    if (status == QLatin1String("pending"))
        a.button(QStringLiteral("confirm"), QStringLiteral("تأكيد الحجز"), QStringLiteral("bookingConfirm_") + idText,
                 [this, id] { _performConfirm(id); });
    a.icon(QStringLiteral("edit"), QStringLiteral("✏️"), QStringLiteral("تعديل الحجز والتواريخ"),
           QStringLiteral("bookingEdit_") + idText, [this, record] { _openEditBookingDialog(record); });
    if (status == QLatin1String("confirmed"))
        a.button(QStringLiteral("checkIn"), QStringLiteral("تسجيل دخول (Check-in)"),
                 QStringLiteral("bookingCheckIn_") + idText, [this, id] { _performCheckIn(id); });
    if (status == QLatin1String("checked_in"))
        a.button(
            QStringLiteral("checkOut"), QStringLiteral("تسجيل مغادرة وسداد (Check-out)"),
            QStringLiteral("bookingCheckOut_") + idText, [this, record] { _checkOutRow(record); }, Ui::Button::Filled,
            Ui::Tone::Success);
    const Json& invoices = jsonAt(record, "invoices");
    if (invoices.is_array() && !invoices.empty())
        a.icon(QStringLiteral("invoice"), QStringLiteral("🧾"), QStringLiteral("معاينة وطباعة الفاتورة"),
               QStringLiteral("bookingInvoice_") + idText, [this, record] { _previewInvoice(record); });
    if (status != QLatin1String("cancelled") && status != QLatin1String("checked_out"))
        a.icon(
            QStringLiteral("cancel"), QStringLiteral("✖"), QStringLiteral("إلغاء الحجز"),
            QStringLiteral("bookingCancel_") + idText, [this, id] { _performCancel(id); }, Ui::Tone::Danger);
}

// The request carries the current filter, e.g. /staff/bookings?status=checked_in or status=all,
// and the reply goes through Api::pageItemsIfPage. The list callback swaps the result into
// bookings and marks it changed; refreshView then redraws, and the last callback emits
// bookingsLoaded.
void BookingsTabState::_fetchBookings() {
    load.start<Json>(
        m_tab, Api::get(QStringLiteral("/staff/bookings?status=") + statusFilter),
        Api::pageItemsIfPage,
        [this](Json&& list) {
            OffThread::replace(bookings, std::move(list));
            dataChanged = true;
        },
        [this] { refreshView(); }, [this](const Api::Result&) { emit m_tab->bookingsLoaded(); });
}

void BookingsTabState::_showOwnerWarning() {
    MessageBar::show(m_tab,
                     QStringLiteral("عذراً: حساب مالك الفندق مخصص للاطلاع والمعاينة فقط دون صلاحية الكتابة والتعديل."));
}

void BookingsTabState::_performConfirm(const Json& id) {
    // Each write path checks for the read-only owner first and shows the warning bar instead of
    // sending anything.
    if (AppState::isReadOnlyOwner()) {
        _showOwnerWarning();
        return;
    }
    // The status change is a PUT to the booking's status path with the body {"status":
    // "confirmed"}; the id goes through Api::pathId.
    Json body = Json::object();
    body["status"] = "confirmed";
    Api::send(m_tab, Api::put(QStringLiteral("/staff/bookings/") + Api::pathId(id) + QStringLiteral("/status"), body),
              [this](const Api::Result& r) {
                  if (!r.succeeded()) {
                      WriteAction::showFailure(m_tab, r);
                      return;
                  }
                  // A success reloads the list so the row's new status and actions show; the
                  // server's message is preferred over the fixed text.
                  MessageBar::showSuccess(m_tab, r.messageOr(QStringLiteral("تم تأكيد الحجز بنجاح.")));
                  _fetchBookings();
              });
}

void BookingsTabState::_performCheckIn(const Json& id) {
    if (AppState::isReadOnlyOwner()) {
        _showOwnerWarning();
        return;
    }
    Api::send(m_tab, Api::post(QStringLiteral("/staff/bookings/") + Api::pathId(id) + QStringLiteral("/check-in")),
              [this](const Api::Result& r) {
                  if (!r.succeeded()) {
                      WriteAction::showFailure(m_tab, r);
                      return;
                  }
                  // Unlike confirm, check-in reports through the plain bar rather than the success
                  // bar.
                  MessageBar::show(m_tab, r.messageOr(QStringLiteral("تم تسجيل الدخول بنجاح.")));
                  _fetchBookings();
              });
}

void BookingsTabState::_openCancelConfirmDialog(const Json& id, std::function<void(bool yes)> answer) {
    Ui::ConfirmOptions o;
    o.objectName = QStringLiteral("bookingCancelConfirm");
    o.title = QStringLiteral("⚠️ إلغاء الحجز");
    o.titleTone = Ui::Tone::Danger;
    o.text = QStringLiteral("هل أنت متأكد من رغبتك في إلغاء الحجز رقم ") +
             Ui::ltr(QStringLiteral("#") + TextForm::qOf(id)) + QStringLiteral("؟\nسيتم إرجاع الغرفة لحالة المتاحة.");
    o.textObjectName = QStringLiteral("bookingCancelText");
    o.cancelText = QStringLiteral("تراجع");
    o.cancelObjectName = QStringLiteral("bookingCancelNo");
    o.confirmText = QStringLiteral("نعم، إلغاء الحجز");
    o.confirmObjectName = QStringLiteral("bookingCancelYes");
    // The question is the tab's child: it does not answer once the tab has gone.
    Ui::confirm(m_tab, o, std::move(answer));
}

void BookingsTabState::_performCancel(const Json& id) {
    if (AppState::isReadOnlyOwner()) {
        _showOwnerWarning();
        return;
    }
    // Nothing is sent unless the answer is yes.
    _openCancelConfirmDialog(id, [this, id](bool yes) {
        if (!yes)
            return;
        Api::Request req = Api::post(QStringLiteral("/staff/bookings/") + Api::pathId(id) + QStringLiteral("/cancel"));
        // The reply body is not decoded, so the success text is fixed rather than taken from a
        // server message.
        req.decode = Api::Decode::None;
        Api::send(m_tab, std::move(req), [this](const Api::Result& r) {
            if (!r.succeeded()) {
                WriteAction::showFailure(m_tab, r);
                return;
            }
            MessageBar::show(m_tab, QStringLiteral("تم إلغاء الحجز بنجاح."));
            _fetchBookings();
        });
    });
}

void BookingsTabState::_openCreateBookingDialog() {
    if (AppState::isReadOnlyOwner()) {
        _showOwnerWarning();
        return;
    }
    // The dialog frees itself through WA_DeleteOnClose and reloads the list through its success
    // callback; as the tab's child, it also goes when the tab goes.
    auto* dialog = new CreateBookingDialog(
        Json(), std::nullopt, std::nullopt, [this] { _fetchBookings(); }, m_tab);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void BookingsTabState::_openEditBookingDialog(const Json& booking) {
    if (AppState::isReadOnlyOwner()) {
        _showOwnerWarning();
        return;
    }
    auto* dialog = new EditBookingDialog(
        booking, [this] { _fetchBookings(); }, m_tab);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void BookingsTabState::_checkOutRow(const Json& record) {
    if (AppState::isReadOnlyOwner()) {
        _showOwnerWarning();
        return;
    }
    // The room is taken from the record itself. CheckoutBookingDialog::openFrom shows the success
    // bar and the receipt, and this callback only reloads.
    CheckoutBookingDialog::openFrom(m_tab, record, jsonAt(record, "room"), [this] { _fetchBookings(); });
}

void BookingsTabState::_previewInvoice(const Json& record) {
    const Json& invoices = jsonAt(record, "invoices");
    // Only the first invoice is used. After safeMap, it gets the booking and its room attached for
    // the receipt, and nothing opens when AppHooks::openInvoiceReceipt is unset.
    Json invoice = AppState::safeMap(invoices.is_array() && !invoices.empty() ? invoices.front() : Json());
    invoice["booking"] = record;
    invoice["room"] = jsonAt(record, "room");
    if (AppHooks::openInvoiceReceipt)
        AppHooks::openInvoiceReceipt(m_tab, invoice);
}

BookingsTab::BookingsTab(QWidget* parent) : QWidget(parent), d(std::make_unique<BookingsTabState>(this)) {
    setObjectName(QStringLiteral("bookingsTab"));
    setLayoutDirection(Qt::RightToLeft);
    // Every dialog of the list (the booking dialogs, the receipt, the cancel question) closes on a
    // click outside it; a cancel question closed so answers no.
    Ui::setDialogsCloseOnOutsideClick(this);
    // build must run before refreshView, which touches the combo, table and busy widget that build
    // creates.
    d->build();
    d->refreshView();
}

BookingsTab::~BookingsTab() = default;

void BookingsTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The first fetch waits for the first show, so a tab that is built but never shown sends no
    // request; later shows do not reload.
    if (d->firstShow) {
        d->firstShow = false;
        d->_fetchBookings();
    }
}
