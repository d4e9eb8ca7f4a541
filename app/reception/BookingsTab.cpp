#include "BookingsTab.h"

#include "CheckoutBookingDialog.h"
#include "CreateBookingDialog.h"
#include "EditBookingDialog.h"

#include "core/Api.h"
#include "core/AppHooks.h"
#include "core/AppState.h"
#include "core/MessageBar.h"
#include "core/TextForm.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct StatusLook {
    const char* value;
    const char* badge;
    const char* colour;
    const char* filterItem; // nullptr: not offered by the filter
};

const StatusLook kStatusLooks[] = {
    {"pending", "pending", "#64748B", nullptr},
    {"confirmed", "حجز مؤكد", "#2563EB", "المؤكدة"},
    {"checked_in", "مقيم حالياً", "#16A34A", "المسكنة حالياً (Checked-in)"},
    {"checked_out", "غادر الفندق", "#0D9488", "المغادرة"},
    {"cancelled", "ملغى", "#DC2626", "الملغاة"},
};

const char* const kFilterValues[] = {"all", "confirmed", "checked_in", "checked_out", "cancelled"};

QString u(const char* text) {
    return QString::fromUtf8(text);
}

QString orDash(const Json& value) {
    return value.is_null() ? QStringLiteral("—") : TextForm::qOf(value);
}

QColor withAlpha(const QColor& c, double alpha) {
    QColor t = c;
    t.setAlphaF(float(alpha));
    return t;
}

} // namespace

class BookingsTabState {
public:
    explicit BookingsTabState(BookingsTab* tab) : m_tab(tab) {}

    BookingsTab* m_tab;
    QScrollArea* scrollController = nullptr;
    QScrollBar* tableScrollController = nullptr;
    bool isLoading = true;
    Json bookings = Json::array();
    QString statusFilter = QStringLiteral("all");

    bool firstShow = true;
    LoadSequence loads;
    QProgressBar* busy = nullptr;
    QWidget* content = nullptr;
    QComboBox* filterCombo = nullptr;
    QTableWidget* table = nullptr;

    void build();
    void refreshView();
    void fillTable();
    QWidget* rowActions(const Json& record);

    void _fetchBookings();
    void _performConfirm(const Json& id);
    void _performCheckIn(const Json& id);
    void _performCancel(const Json& id);
    void _showOwnerWarning();
    void _openCreateBookingDialog();
    void _openEditBookingDialog(const Json& booking);
    bool _openCancelConfirmDialog(const Json& id);
    void _checkOutRow(const Json& record);
    void _previewInvoice(const Json& record);
};

void BookingsTabState::build() {
    auto* outer = new QVBoxLayout(m_tab);
    outer->setContentsMargins(0, 0, 0, 0);
    busy = new QProgressBar(m_tab);
    busy->setObjectName(QStringLiteral("bookingsBusy"));
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setMaximumWidth(240);
    busy->setAccessibleName(QStringLiteral("جارٍ التحميل"));
    outer->addStretch();
    outer->addWidget(busy, 0, Qt::AlignCenter);
    outer->addStretch();

    scrollController = new QScrollArea(m_tab);
    scrollController->setObjectName(QStringLiteral("bookingsScroll"));
    scrollController->setWidgetResizable(true);
    scrollController->setFrameShape(QFrame::NoFrame);
    scrollController->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scrollController->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scrollController, 100);
    content = scrollController;

    auto* page = new QWidget(scrollController);
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(20, 20, 20, 20);
    col->setSpacing(14);
    scrollController->setWidget(page);

    auto* header = new QHBoxLayout;
    auto* create = new QPushButton(QStringLiteral("➕ حجز جديد لزبون (Walk-in)"), page);
    create->setObjectName(QStringLiteral("bookingsCreate"));
    create->setAccessibleName(QStringLiteral("حجز جديد لزبون (Walk-in)"));
    create->setStyleSheet(QStringLiteral("background:#2563EB;color:white;padding:8px 14px;border-radius:6px;"));
    QObject::connect(create, &QPushButton::clicked, m_tab, [this] { _openCreateBookingDialog(); });
    header->addWidget(create);
    filterCombo = new QComboBox(page);
    filterCombo->setObjectName(QStringLiteral("bookingsStatusFilter"));
    filterCombo->setAccessibleName(QStringLiteral("تصفية حسب الحالة"));
    filterCombo->addItem(QStringLiteral("جميع الحالات"), QStringLiteral("all"));
    for (const StatusLook& look : kStatusLooks)
        if (look.filterItem)
            filterCombo->addItem(u(look.filterItem), u(look.value));
    QObject::connect(filterCombo, &QComboBox::activated, m_tab, [this](int index) {
        statusFilter = filterCombo->itemData(index).toString();
        refreshView();
        _fetchBookings();
    });
    header->addWidget(filterCombo);
    header->addStretch();
    auto* refresh = new QToolButton(page);
    refresh->setObjectName(QStringLiteral("bookingsRefresh"));
    refresh->setText(QStringLiteral("⟳"));
    refresh->setToolTip(QStringLiteral("تحديث الحجوزات"));
    refresh->setAccessibleName(QStringLiteral("تحديث الحجوزات"));
    QObject::connect(refresh, &QToolButton::clicked, m_tab, [this] { _fetchBookings(); });
    header->addWidget(refresh);
    col->addLayout(header);

    table = new QTableWidget(0, 9, page);
    table->setObjectName(QStringLiteral("bookingsTable"));
    table->setAccessibleName(QStringLiteral("الحجوزات"));
    table->setHorizontalHeaderLabels(
        {QStringLiteral("رقم الحجز"), QStringLiteral("اسم النزيل"), QStringLiteral("رقم الهاتف"),
         QStringLiteral("الغرفة والنوع"), QStringLiteral("تاريخ الوصول"), QStringLiteral("تاريخ المغادرة"),
         QStringLiteral("المبلغ الإجمالي"), QStringLiteral("الحالة"), QStringLiteral("الإجراءات")});
    table->verticalHeader()->setVisible(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->horizontalHeader()->setStretchLastSection(false);
    table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    tableScrollController = table->horizontalScrollBar();
    col->addWidget(table);
    col->addStretch();
}

void BookingsTabState::refreshView() {
    busy->setVisible(isLoading);
    content->setVisible(!isLoading);
    filterCombo->setCurrentIndex(filterCombo->findData(statusFilter));
    if (!isLoading)
        fillTable();
}

void BookingsTabState::fillTable() {
    table->clearContents();
    table->setRowCount(int(bookings.size()));
    QFont bold = table->font();
    bold.setBold(true);
    int row = 0;
    for (const Json& record : bookings) {
        const Json& guest = jsonAt(record, "guest");
        const Json& room = jsonAt(record, "room");
        const QString roomNumber = orDash(jsonAt(room, "room_number"));
        const Json& typeName = jsonAt(jsonAt(room, "room_type"), "name");
        const QString cells[7] = {
            QStringLiteral("#") + TextForm::qOf(jsonAt(record, "id")),
            orDash(jsonAt(guest, "name")),
            orDash(jsonAt(guest, "phone")),
            QStringLiteral("غرفة ") + roomNumber + QStringLiteral(" (") +
                (typeName.is_null() ? QString() : TextForm::qOf(typeName)) + QStringLiteral(")"),
            jsonAt(record, "check_in").is_null() ? QString() : TextForm::qOf(jsonAt(record, "check_in")),
            jsonAt(record, "check_out").is_null() ? QString() : TextForm::qOf(jsonAt(record, "check_out")),
            orDash(jsonAt(record, "total_price")) +
                (jsonAt(record, "currency").is_null()
                     ? QString()
                     : QStringLiteral(" ") + TextForm::qOf(jsonAt(record, "currency"))),
        };
        for (int c = 0; c < 7; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c == 0 || c == 1 || c == 6)
                item->setFont(bold);
            table->setItem(row, c, item);
        }

        const Json& statusValue = jsonAt(record, "status");
        const QString status = statusValue.is_null() ? QString() : TextForm::qOf(statusValue);
        QString badgeText = status;
        QColor colour(0x64, 0x74, 0x8B);
        for (const StatusLook& look : kStatusLooks)
            if (status == u(look.value)) {
                badgeText = u(look.badge);
                colour = QColor(u(look.colour));
            }
        auto* badgeHost = new QWidget;
        auto* badgeRow = new QHBoxLayout(badgeHost);
        badgeRow->setContentsMargins(6, 2, 6, 2);
        auto* badge = new QLabel(badgeText, badgeHost);
        badge->setObjectName(QStringLiteral("bookingStatus_") + TextForm::qOf(jsonAt(record, "id")));
        const QColor tint = withAlpha(colour, 0.12);
        badge->setStyleSheet(QStringLiteral("color:%1;background:rgba(%2,%3,%4,%5);border-radius:10px;padding:3px 10px;"
                                            "font-weight:bold;")
                                 .arg(colour.name())
                                 .arg(tint.red())
                                 .arg(tint.green())
                                 .arg(tint.blue())
                                 .arg(tint.alphaF()));
        badgeRow->addWidget(badge);
        badgeRow->addStretch();
        table->setCellWidget(row, 7, badgeHost);
        table->setCellWidget(row, 8, rowActions(record));
        ++row;
    }
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    for (int c = 0; c < table->columnCount(); ++c)
        table->setColumnWidth(c, qMax(table->columnWidth(c) + 16, 110));
    int height = table->horizontalHeader()->height() + table->horizontalScrollBar()->sizeHint().height() +
                 2 * table->frameWidth();
    for (int r = 0; r < table->rowCount(); ++r)
        height += table->rowHeight(r);
    table->setFixedHeight(height);
}

QWidget* BookingsTabState::rowActions(const Json& record) {
    auto* host = new QWidget;
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(6);
    const Json id = jsonAt(record, "id");
    const QString idText = TextForm::qOf(id);
    const Json& statusValue = jsonAt(record, "status");
    const QString status = statusValue.is_string() ? qs(statusValue.get<std::string>()) : QString();
    auto button = [&](const QString& text, const QString& name, const QString& style) {
        auto* b = new QPushButton(text, host);
        b->setObjectName(name + idText);
        b->setAccessibleName(text);
        if (!style.isEmpty())
            b->setStyleSheet(style);
        row->addWidget(b);
        return b;
    };
    auto icon = [&](const QString& glyph, const QString& tip, const QString& name, const QString& style) {
        auto* b = new QToolButton(host);
        b->setObjectName(name + idText);
        b->setText(glyph);
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        if (!style.isEmpty())
            b->setStyleSheet(style);
        row->addWidget(b);
        return b;
    };
    const Json copy = record;
    if (status == QLatin1String("pending"))
        QObject::connect(button(QStringLiteral("تأكيد الحجز"), QStringLiteral("bookingConfirm_"), {}),
                         &QPushButton::clicked, m_tab, [this, id] { _performConfirm(id); });
    QObject::connect(
        icon(QStringLiteral("✏️"), QStringLiteral("تعديل الحجز والتواريخ"), QStringLiteral("bookingEdit_"), {}),
        &QToolButton::clicked, m_tab, [this, copy] { _openEditBookingDialog(copy); });
    if (status == QLatin1String("confirmed"))
        QObject::connect(button(QStringLiteral("تسجيل دخول (Check-in)"), QStringLiteral("bookingCheckIn_"), {}),
                         &QPushButton::clicked, m_tab, [this, id] { _performCheckIn(id); });
    if (status == QLatin1String("checked_in"))
        QObject::connect(button(QStringLiteral("تسجيل مغادرة وسداد (Check-out)"), QStringLiteral("bookingCheckOut_"),
                                QStringLiteral("background:#16A34A;color:white;padding:4px 10px;border-radius:6px;")),
                         &QPushButton::clicked, m_tab, [this, copy] { _checkOutRow(copy); });
    const Json& invoices = jsonAt(record, "invoices");
    if (invoices.is_array() && !invoices.empty())
        QObject::connect(icon(QStringLiteral("🧾"), QStringLiteral("معاينة وطباعة الفاتورة"),
                              QStringLiteral("bookingInvoice_"), {}),
                         &QToolButton::clicked, m_tab, [this, copy] { _previewInvoice(copy); });
    if (status != QLatin1String("cancelled") && status != QLatin1String("checked_out"))
        QObject::connect(icon(QStringLiteral("✖"), QStringLiteral("إلغاء الحجز"), QStringLiteral("bookingCancel_"),
                              QStringLiteral("color:#DC2626;font-weight:bold;")),
                         &QToolButton::clicked, m_tab, [this, id] { _performCancel(id); });
    row->addStretch();
    return host;
}

void BookingsTabState::_fetchBookings() {
    isLoading = true;
    refreshView();
    const int ticket = loads.next();
    Api::send(m_tab, Api::get(QStringLiteral("/staff/bookings?status=") + statusFilter),
              [this, ticket](const Api::Result& r) {
                  // A reply without a "data" page changes nothing; a page without a list is empty.
                  if (r.succeeded() && loads.isLatest(ticket) && jsonAt(r.reply, "data").is_object())
                      bookings = Api::pageItems(r.reply);
                  isLoading = false;
                  refreshView();
                  emit m_tab->bookingsLoaded();
              });
}

void BookingsTabState::_showOwnerWarning() {
    MessageBar::show(m_tab,
                     QStringLiteral("عذراً: حساب مالك الفندق مخصص للاطلاع والمعاينة فقط دون صلاحية الكتابة والتعديل."));
}

void BookingsTabState::_performConfirm(const Json& id) {
    if (AppState::isReadOnlyOwner()) {
        _showOwnerWarning();
        return;
    }
    Json body = Json::object();
    body["status"] = "confirmed";
    Api::send(m_tab, Api::put(QStringLiteral("/staff/bookings/") + Api::pathId(id) + QStringLiteral("/status"), body),
              [this](const Api::Result& r) {
                  if (!r.succeeded())
                      return;
                  MessageBar::showSuccess(m_tab, r.message(QStringLiteral("تم تأكيد الحجز بنجاح.")));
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
                  if (!r.succeeded())
                      return;
                  MessageBar::show(m_tab, r.message(QStringLiteral("تم تسجيل الدخول بنجاح.")));
                  _fetchBookings();
              });
}

bool BookingsTabState::_openCancelConfirmDialog(const Json& id) {
    QPointer<QDialog> dialog = new QDialog(m_tab);
    dialog->setObjectName(QStringLiteral("bookingCancelConfirm"));
    dialog->setModal(true);
    dialog->setLayoutDirection(Qt::RightToLeft);
    dialog->setWindowTitle(QStringLiteral("إلغاء الحجز"));
    auto* col = new QVBoxLayout(dialog);
    auto* title = new QLabel(QStringLiteral("⚠️ إلغاء الحجز"), dialog);
    title->setStyleSheet(QStringLiteral("color:#DC2626;font-weight:bold;font-size:16px;"));
    col->addWidget(title);
    auto* text = new QLabel(QStringLiteral("هل أنت متأكد من رغبتك في إلغاء الحجز رقم #") + TextForm::qOf(id) +
                                QStringLiteral("؟\nسيتم إرجاع الغرفة لحالة المتاحة."),
                            dialog);
    text->setObjectName(QStringLiteral("bookingCancelText"));
    text->setWordWrap(true);
    col->addWidget(text);
    auto* row = new QHBoxLayout;
    auto* no = new QPushButton(QStringLiteral("تراجع"), dialog);
    no->setObjectName(QStringLiteral("bookingCancelNo"));
    auto* yes = new QPushButton(QStringLiteral("نعم، إلغاء الحجز"), dialog);
    yes->setObjectName(QStringLiteral("bookingCancelYes"));
    yes->setStyleSheet(QStringLiteral("background:#DC2626;color:white;padding:6px 12px;border-radius:6px;"));
    QObject::connect(no, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(yes, &QPushButton::clicked, dialog, &QDialog::accept);
    row->addStretch();
    row->addWidget(no);
    row->addWidget(yes);
    col->addLayout(row);
    const int answer = dialog->exec();
    if (!dialog)
        return false;
    delete dialog;
    return answer == QDialog::Accepted;
}

void BookingsTabState::_performCancel(const Json& id) {
    if (AppState::isReadOnlyOwner()) {
        _showOwnerWarning();
        return;
    }
    QPointer<BookingsTab> tab(m_tab);
    const bool yes = _openCancelConfirmDialog(id);
    if (!tab || !yes)
        return; // the tab may have closed while the question was open
    Api::Request req = Api::post(QStringLiteral("/staff/bookings/") + Api::pathId(id) + QStringLiteral("/cancel"));
    req.decode = Api::Decode::None;
    Api::send(m_tab, std::move(req), [this](const Api::Result& r) {
        if (!r.succeeded())
            return;
        MessageBar::show(m_tab, QStringLiteral("تم إلغاء الحجز بنجاح."));
        _fetchBookings();
    });
}

void BookingsTabState::_openCreateBookingDialog() {
    if (AppState::isReadOnlyOwner()) {
        _showOwnerWarning();
        return;
    }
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
    CheckoutBookingDialog::openFrom(m_tab, record, jsonAt(record, "room"), [this] { _fetchBookings(); });
}

void BookingsTabState::_previewInvoice(const Json& record) {
    const Json& invoices = jsonAt(record, "invoices");
    Json invoice = AppState::safeMap(invoices.is_array() && !invoices.empty() ? invoices.front() : Json());
    invoice["booking"] = record;
    invoice["room"] = jsonAt(record, "room");
    if (AppHooks::openInvoiceReceipt)
        AppHooks::openInvoiceReceipt(m_tab, invoice);
}

BookingsTab::BookingsTab(QWidget* parent) : QWidget(parent), d(std::make_unique<BookingsTabState>(this)) {
    setObjectName(QStringLiteral("bookingsTab"));
    setLayoutDirection(Qt::RightToLeft);
    d->build();
    d->refreshView();
}

BookingsTab::~BookingsTab() = default;

void BookingsTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (d->firstShow) {
        d->firstShow = false;
        d->_fetchBookings();
    }
}
