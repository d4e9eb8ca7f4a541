/*
 * Shows the staff invoice list with three summary cards, a search field, status chips and a row
 * table, and lets staff issue, pay, delete, print and download invoices. InvoicesTab owns an
 * InvoicesTabState that holds every widget and the loaded list. The first showEvent starts
 * _fetchInvoices, which runs the request through ListLoad, turns the reply into an InvoiceList
 * with readInvoices, swaps the list in and then calls refreshView. refreshView repaints texts and
 * counts and, when no load is running, resizes the RowTable, which pulls each row through bindRow
 * by index. Issuing and paying reload the list on success and open the receipt dialog shortly
 * after; deletion goes through AuditedDeletion using the same ListLoad.
 */
#include "InvoicesTab.h"

#include "AuditedDeletion.h"
#include "InvoicePrintReceiptDialog.h"

#include "core/Api.h"
#include "core/AppLocale.h"
#include "core/AppState.h"
#include "core/Guard.h"
#include "core/ListLoad.h"
#include "core/Money.h"
#include "core/OffThread.h"
#include "core/TextForm.h"
#include "printing/NativePrintAndSaveService.h"
#include "printing/SavedFileBar.h"
#include "ui/Badges.h"
#include "ui/Bidi.h"
#include "ui/Chips.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>

namespace {

// Hands both texts to AppLocale::tr, which picks one by the current language; callers always pass
// the Arabic text first.
QString tr(const QString& ar, const QString& en) {
    return AppLocale::tr(ar, en);
}

// A null value gives an empty string rather than whatever TextForm::qOf makes of null, so callers
// can test the result with isEmpty().
QString textOrEmpty(const Json& value) {
    return value.is_null() ? QString() : TextForm::qOf(value);
}

// Only the exact string "paid" counts as paid; any other status, including a missing one, is
// treated as unpaid by the figures, the badge and the Pay button.
bool isPaid(const Json& invoice) {
    return jsonAt(invoice, "status") == Json("paid");
}

// A missing currency reads as USD, which matches figuresOf, where a null currency also adds to the
// USD sum.
QString currencyOf(const Json& invoice) {
    const Json& c = jsonAt(invoice, "currency");
    return c.is_null() ? QStringLiteral("USD") : TextForm::qOf(c);
}

// "#" and the invoice number, or the id when the number is missing: the reference people see.
QString referenceOf(const Json& invoice) {
    return QStringLiteral("#") +
           TextForm::qOf(firstPresent({&jsonAt(invoice, "invoice_number"), &jsonAt(invoice, "id")}));
}

// The room on the invoice itself wins over the booking's room. Example: no invoice room but
// booking.room.room_number 12 gives "12"; neither present gives an empty string, which bindRow
// uses to hide the room line.
QString roomNumberOf(const Json& invoice) {
    const Json& own = jsonAt(jsonAt(invoice, "room"), "room_number");
    const Json& stay = jsonAt(jsonAt(jsonAt(invoice, "booking"), "room"), "room_number");
    return textOrEmpty(firstPresent({&own, &stay}));
}

// Counts of paid and unpaid invoices plus the sums of paid totals split by currency; totals of
// unpaid invoices are not summed anywhere.
struct Figures {
    int paid = 0;
    int unpaid = 0;
    double paidUsd = 0;
    // Every paid invoice whose currency is neither null nor "USD" is added here, not only those
    // marked "SYP".
    double paidSyp = 0;
};

// The key figures and chip counts of a list (off the UI thread: they change only with the list).
Figures figuresOf(const Json& invoices) {
    // Example: a paid USD invoice with total "1,200", a paid SYP invoice with 50000 and an unpaid
    // USD invoice with 300 give paid 2, unpaid 1, paidUsd 1200, paidSyp 50000.
    Figures f;
    for (const Json& invoice : invoices) {
        if (!isPaid(invoice)) {
            ++f.unpaid;
            continue;
        }
        ++f.paid;
        // The one money reading of the workstation: text amounts may carry thousands commas.
        const double total = Money::amountOf(jsonAt(invoice, "total"));
        const Json& currency = jsonAt(invoice, "currency");
        if (currency.is_null() || currency == Json("USD"))
            f.paidUsd += total;
        else
            f.paidSyp += total;
    }
    return f;
}

// Keeps the parsed list and its figures together, so both come out of the parser in one value and
// are taken over at the same moment.
struct InvoiceList {
    Json invoices = Json::array();
    Figures figures;
};

// A reply without a "data" page changes nothing; a page without a list is empty.
std::optional<InvoiceList> readInvoices(Json&& reply) {
    // The reply is moved in; when it is not a page, nullopt is returned and the caller keeps its
    // current list and figures.
    std::optional<Json> items = Api::pageItemsIfPage(std::move(reply));
    if (!items)
        return std::nullopt;
    InvoiceList list;
    list.invoices = std::move(*items);
    // Figures are worked out here, with the list, so refreshView only reads them and never walks
    // the list itself.
    list.figures = figuresOf(list.invoices);
    return list;
}

} // namespace

// Holds the tab's widget pointers and its data; the widgets are parented to the tab or its page,
// and m_tab is the tab that owns this state through a unique_ptr.
class InvoicesTabState {
public:
    explicit InvoicesTabState(InvoicesTab* tab) : m_tab(tab) {}
    // The list is passed to OffThread::release instead of being destroyed inline, the same path
    // OffThread::replace uses for a replaced list.
    ~InvoicesTabState() { OffThread::release(std::move(invoices)); }

    InvoicesTab* m_tab;
    QScrollArea* scrollController = nullptr;
    // Set by buildTable each time the table is built, so it always points at the current table's
    // horizontal bar.
    QScrollBar* tableScrollController = nullptr;
    ListLoad load; // its busy flag is isLoading: a load or a deletion is under way
    Json invoices = Json::array();
    Figures shownFigures; // of invoices
    // Only the chips change it, to "all", "paid" or "unpaid"; it is sent as the status query value
    // and decides which chip is checked.
    QString statusFilter = QStringLiteral("all");
    QLineEdit* searchController = nullptr;

    // The first fetch waits for the first show, so a tab that is never shown sends no request.
    bool firstShow = true;
    // Tells RowTable::setRowCount that row contents changed, not only the count; set when a list
    // arrives or the language switches, and cleared only by a refresh that runs while nothing is
    // loading.
    bool dataChanged = true;
    QWidget* page = nullptr;
    Ui::CounterCard* totalCard = nullptr;
    Ui::CounterCard* paidCard = nullptr;
    Ui::CounterCard* unpaidCard = nullptr;
    QPushButton* createButton = nullptr;
    QPushButton* searchButton = nullptr;
    QToolButton* refreshButton = nullptr;
    // Filter value and chip, in the order all, paid, unpaid; build fills them and refreshView
    // matches its label texts to them by index.
    std::array<std::pair<QString, Ui::Chip*>, 3> chips{};
    QVBoxLayout* tableArea = nullptr;
    QWidget* busy = nullptr;
    QFrame* emptyBox = nullptr;
    QLabel* emptyText = nullptr;
    Ui::RowTable* table = nullptr;

    bool isLoading() const { return load.busy(); }

    void build();
    void buildTable();
    void refreshView();
    void bindRow(Ui::TableRow& row, int index);

    void _fetchInvoices();
    void _openCreateInvoiceDialog();
    void _openIssueDialog(const Json& rooms);
    void _issueInvoice(const Json& body);
    void _payInvoice(const Json& id);
    void _confirmDeleteInvoice(const Json& id, const QString& reference);
    void _handlePrintInvoice(const Json& invoice);
    void _handleDownloadInvoice(const Json& invoice);
    void _openReceiptLater(const Json& reply);
    static QString _formatNumber(double value) { return Money::formatNumber(value); }
};

// Runs once from the constructor. The scroll page must exist before buildTable, which hands the
// table the scroll area's viewport and adds it to tableArea.
void InvoicesTabState::build() {
    auto* outer = new QVBoxLayout(m_tab);
    outer->setContentsMargins(0, 0, 0, 0);
    const Ui::ScrollPage scroll =
        Ui::scrollPage(m_tab, QStringLiteral("invoicesScroll"), Ui::Space::Page, Ui::Space::Large);
    scrollController = scroll.area;
    outer->addWidget(scrollController);
    page = scroll.page;
    QVBoxLayout* col = scroll.column;

    auto* cards = new QHBoxLayout;
    cards->setSpacing(Ui::Space::Medium);
    // Cards start with no value; refreshView fills them in from the figures.
    auto card = [&](const QString& caption, Ui::Tone tone, const QString& name) {
        auto* c = new Ui::CounterCard(caption, QString(), tone, page, 0, 0);
        c->setTinted(false);
        c->valueLabel()->setObjectName(name);
        cards->addWidget(c, 1);
        return c;
    };
    totalCard = card(QStringLiteral("إجمالي الفواتير"), Ui::Tone::Primary, QStringLiteral("invoicesTotalFigure"));
    paidCard = card(QStringLiteral("مسددة (USD / SYP)"), Ui::Tone::Success, QStringLiteral("invoicesPaidFigure"));
    unpaidCard = card(QStringLiteral("فواتير غير مسددة"), Ui::Tone::Danger, QStringLiteral("invoicesUnpaidFigure"));
    col->addLayout(cards);

    auto* tools = new QHBoxLayout;
    tools->setSpacing(Ui::Space::Small);
    createButton = Ui::button(QString(), QStringLiteral("invoicesCreate"), page);
    QObject::connect(createButton, &QPushButton::clicked, m_tab, [this] { _openCreateInvoiceDialog(); });
    tools->addWidget(createButton);
    searchController = Ui::field(QStringLiteral("invoicesSearch"), QString(), page);
    searchController->setMinimumWidth(260);
    QObject::connect(searchController, &QLineEdit::returnPressed, m_tab, [this] { _fetchInvoices(); });
    tools->addWidget(searchController);
    searchButton = Ui::button(QString(), QStringLiteral("invoicesSearchButton"), page, Ui::Button::Outline);
    QObject::connect(searchButton, &QPushButton::clicked, m_tab, [this] { _fetchInvoices(); });
    tools->addWidget(searchButton);
    tools->addStretch();
    // This order has to match chipTexts in refreshView, which labels the chips by the same index.
    const char* const values[] = {"all", "paid", "unpaid"};
    for (size_t i = 0; i < chips.size(); ++i) {
        const QString value = QString::fromLatin1(values[i]);
        auto* chip = new Ui::Chip(QString(), QStringLiteral("invoicesChip_") + value, page);
        // The view is refreshed first so the new chip is checked at once; the fetch then asks the
        // server for that status, and the old rows stay until the reply replaces them.
        QObject::connect(chip, &QPushButton::clicked, m_tab, [this, value] {
            statusFilter = value;
            refreshView();
            _fetchInvoices();
        });
        chips[i] = {value, chip};
        tools->addWidget(chip);
    }
    refreshButton = Ui::iconButton(QStringLiteral("⟳"), QString(), QStringLiteral("invoicesRefresh"), page);
    QObject::connect(refreshButton, &QToolButton::clicked, m_tab, [this] { _fetchInvoices(); });
    tools->addWidget(refreshButton);
    col->addLayout(tools);

    tableArea = new QVBoxLayout;
    busy = Ui::busyState(page, QStringLiteral("invoicesBusy"));
    busy->setMinimumHeight(160);
    tableArea->addWidget(busy);
    emptyBox = Ui::emptyState(QString(), page, QString(), QString(), QStringLiteral("invoicesEmpty"));
    // The label inside the empty box is found by the object name given to emptyState, so
    // refreshView can set its text again on each language switch.
    emptyText = emptyBox->findChild<QLabel*>(QStringLiteral("invoicesEmpty"));
    tableArea->addWidget(emptyBox);
    col->addLayout(tableArea);
    buildTable();
    col->addStretch();

    // The pairs of texts follow the language as it is switched.
    QObject::connect(AppLocale::notifier(), &AppLocale::changed, m_tab, [this] {
        // The headers belong to the table, so it is rebuilt; dataChanged is set so every row is
        // bound again with texts in the new language.
        buildTable();
        dataChanged = true;
        refreshView();
    });
}

// The column titles are part of the table: a language switch builds it again.
void InvoicesTabState::buildTable() {
    // The old table is hidden at once but deleted later, since the rebuild can run from a signal
    // handler while the old table may still have events queued.
    if (table) {
        table->hide();
        table->deleteLater();
    }
    table = new Ui::RowTable(page,
                             {{tr(QStringLiteral("رقم الفاتورة"), QStringLiteral("Invoice #"))},
                              {tr(QStringLiteral("النزيل والغرفة"), QStringLiteral("Guest & Room"))},
                              {tr(QStringLiteral("المبلغ الأساسي"), QStringLiteral("Base Amount")), 0, 90},
                              {tr(QStringLiteral("الخدمات"), QStringLiteral("Services")), 0, 80},
                              {tr(QStringLiteral("الإجمالي"), QStringLiteral("Total")), 0, 90},
                              {tr(QStringLiteral("العملة"), QStringLiteral("Currency")), 0, 70},
                              {tr(QStringLiteral("الحالة"), QStringLiteral("Status")), 0, 90},
                              {tr(QStringLiteral("الطباعة والتنزيل"), QStringLiteral("Print & Download"))},
                              {tr(QStringLiteral("الإجراءات"), QStringLiteral("Actions"))}},
                             56);
    table->setObjectName(QStringLiteral("invoicesTable"));
    table->setAccessibleName(tr(QStringLiteral("الفواتير"), QStringLiteral("Invoices")));
    // Needs scrollController, so buildTable can only run after build has made the scroll page.
    table->setPageViewport(scrollController->viewport());
    // Both callbacks read invoices when called, so after the list changes the table only needs a
    // setRowCount call to pick up the new rows.
    table->bindRow = [this](Ui::TableRow& row, int index) { bindRow(row, index); };
    table->dataCount = [this] { return int(invoices.size()); };
    tableScrollController = table->horizontalScrollBar();
    tableArea->addWidget(table);
}

// Called after each load, on chip clicks and on language switches; it reads the stored figures
// instead of counting again.
void InvoicesTabState::refreshView() {
    const Figures& f = shownFigures;
    // The list arrives already filtered by status and search, so these counts follow the filter:
    // with the "paid" filter the Unpaid chip and card show 0.
    totalCard->setValue(QString::number(invoices.size()) + QStringLiteral(" فاتورة"));
    // Example: paidUsd 1200 and paidSyp 50000 show "$" with formatNumber(1200), a slash, then
    // formatNumber(50000) and the SYP suffix; Ui::ltr keeps each number left to right inside the
    // RTL layout.
    paidCard->setValue(Ui::ltr(QStringLiteral("$") + _formatNumber(f.paidUsd)) + QStringLiteral(" / ") +
                       Ui::ltr(_formatNumber(f.paidSyp)) + QStringLiteral(" ل.س"));
    unpaidCard->setValue(QString::number(f.unpaid) + QStringLiteral(" معلقة"));

    const QString newInvoice = tr(QStringLiteral("إصدار فاتورة جديدة"), QStringLiteral("New Invoice"));
    createButton->setText(QStringLiteral("➕ ") + newInvoice);
    createButton->setAccessibleName(newInvoice);
    const QString hint =
        tr(QStringLiteral("بحث برقم الفاتورة أو النزيل..."), QStringLiteral("Search by invoice # or guest..."));
    searchController->setPlaceholderText(hint);
    searchController->setAccessibleName(hint);
    const QString search = tr(QStringLiteral("بحث"), QStringLiteral("Search"));
    searchButton->setText(search);
    searchButton->setAccessibleName(search);
    const QString refresh = tr(QStringLiteral("تحديث"), QStringLiteral("Refresh"));
    refreshButton->setToolTip(refresh);
    refreshButton->setAccessibleName(refresh);
    const QString chipTexts[] = {
        tr(QStringLiteral("الكل"), QStringLiteral("All")),
        tr(QStringLiteral("المسددة"), QStringLiteral("Paid")) + QStringLiteral(" (") + QString::number(f.paid) +
            QStringLiteral(")"),
        tr(QStringLiteral("غير مسددة"), QStringLiteral("Unpaid")) + QStringLiteral(" (") + QString::number(f.unpaid) +
            QStringLiteral(")"),
    };
    for (size_t i = 0; i < chips.size(); ++i) {
        chips[i].second->setLabel(chipTexts[i]);
        chips[i].second->setChecked(chips[i].first == statusFilter);
    }
    emptyText->setText(
        tr(QStringLiteral("لا توجد فواتير تطابق شروط البحث."), QStringLiteral("No invoices match search criteria.")));

    // While loading, the row count is left alone, so dataChanged stays set until the first refresh
    // after the load ends.
    const bool loading = isLoading();
    if (!loading) {
        table->setRowCount(int(invoices.size()), true, dataChanged);
        dataChanged = false;
    }
    Ui::showLoadState(loading, !invoices.empty(), busy, table, emptyBox);
}

// Called by the RowTable for a row at position index in invoices; each call sets every cell from
// that invoice, including the room line's visibility and whether a Pay button appears.
void InvoicesTabState::bindRow(Ui::TableRow& row, int index) {
    const Json& invoice = invoices[size_t(index)];
    const QString idText = TextForm::qOf(jsonAt(invoice, "id"));
    const QString reference = referenceOf(invoice);
    const bool paid = isPaid(invoice);
    row.setText(0, reference, true);

    auto* guest = static_cast<Ui::TwoLineCell*>(
        row.widget(1, [](QWidget* parent) { return new Ui::TwoLineCell(parent, Ui::Text::Strong); }));
    const Json& guestName = jsonAt(jsonAt(jsonAt(invoice, "booking"), "guest"), "name");
    // A missing guest name falls back to a fixed generic guest word.
    const QString name = guestName.is_null() ? QStringLiteral("نزيل") : TextForm::qOf(guestName);
    const QString roomNumber = roomNumberOf(invoice);
    const QString roomLine = roomNumber.isEmpty() ? QString()
                                                  : tr(QStringLiteral("غرفة"), QStringLiteral("Room")) +
                                                        QStringLiteral(" ") + Ui::ltr(roomNumber);
    guest->main->setText(name);
    guest->main->setObjectName(QStringLiteral("invoiceGuest_") + idText);
    guest->detail->setText(roomLine);
    guest->detail->setObjectName(QStringLiteral("invoiceRoom_") + idText);
    guest->detail->setVisible(!roomLine.isEmpty());
    // The accessible name and the row's plain text use Ui::plain on the room line, which holds the
    // Ui::ltr-wrapped room number.
    const QString reads = roomLine.isEmpty() ? name : name + QLatin1Char('\n') + Ui::plain(roomLine);
    guest->setAccessibleName(reads);
    row.setPlainText(1, reads);

    const Json& amount = jsonAt(invoice, "amount");
    const Json& services = jsonAt(invoice, "service_amount");
    const Json& total = jsonAt(invoice, "total");
    // A null amount or total shows a neutral dash, while null services show "0".
    if (amount.is_null())
        row.setToneText(2, QStringLiteral("—"), Ui::Tone::Neutral);
    else
        row.setText(2, TextForm::qOf(amount));
    row.setText(3, services.is_null() ? QStringLiteral("0") : TextForm::qOf(services));
    if (total.is_null())
        row.setToneText(4, QStringLiteral("—"), Ui::Tone::Neutral, true);
    else
        row.setText(4, TextForm::qOf(total), true);
    const QString currency = currencyOf(invoice);
    // USD gets the primary tone; any other currency gets the success tone.
    row.setToneText(5, currency, currency == QLatin1String("USD") ? Ui::Tone::Primary : Ui::Tone::Success, true);

    Ui::StatusBadge* badge = row.badge(6);
    badge->setObjectName(QStringLiteral("invoiceStatus_") + idText);
    if (paid)
        badge->set(tr(QStringLiteral("مسددة"), QStringLiteral("Paid")), Ui::Tone::Success);
    else
        badge->set(tr(QStringLiteral("غير مسددة"), QStringLiteral("Unpaid")), Ui::Tone::Danger);

    Ui::RowActions* printing = row.actions(7);
    // The lambdas hold a copy of the invoice taken when the row was bound, so a click prints or
    // saves that copy even after the list has been replaced.
    printing->button(QStringLiteral("print"),
                     QStringLiteral("🖨️ ") + tr(QStringLiteral("طباعة"), QStringLiteral("Print")),
                     QStringLiteral("invoicePrint_") + idText, [this, invoice] { _handlePrintInvoice(invoice); });
    printing->button(QStringLiteral("download"),
                     QStringLiteral("⬇️ ") + tr(QStringLiteral("تنزيل الفاتورة"), QStringLiteral("Download")),
                     QStringLiteral("invoiceDownload_") + idText, [this, invoice] { _handleDownloadInvoice(invoice); });

    Ui::RowActions* actions = row.actions(8);
    const Json id = jsonAt(invoice, "id");
    // Pay is offered only for unpaid invoices, and delete for every row; the read-only owner check
    // happens in the handlers, not here.
    if (!paid)
        actions->button(
            QStringLiteral("pay"), tr(QStringLiteral("سداد"), QStringLiteral("Pay")),
            QStringLiteral("invoicePay_") + idText, [this, id] { _payInvoice(id); }, Ui::Button::Filled,
            Ui::Tone::Success);
    actions->icon(
        QStringLiteral("delete"), QStringLiteral("🗑️"),
        tr(QStringLiteral("حذف وتوثيق في سجل المحذوفات"), QStringLiteral("Delete & Record in Audit Log")),
        QStringLiteral("invoiceDelete_") + idText, [this, id, reference] { _confirmDeleteInvoice(id, reference); },
        Ui::Tone::Danger);
}

// Example: filter "unpaid" with search text "A 1" requests "/staff/invoices?status=unpaid&q="
// followed by the encoded text; an empty search still sends "q=".
void InvoicesTabState::_fetchInvoices() {
    const QString path = QStringLiteral("/staff/invoices?status=") + statusFilter + QStringLiteral("&q=") +
                         Api::encodeQueryText(searchController->text());
    // readInvoices parses the reply; a parsed list is applied by the first lambda, the view is
    // refreshed, and invoicesLoaded is emitted with the result.
    load.start<InvoiceList>(
        m_tab, Api::get(path), readInvoices,
        [this](InvoiceList&& list) {
            // The new array is swapped in through OffThread, and the figures go with it, so cards,
            // chips and rows describe the same list.
            OffThread::replace(invoices, std::move(list.invoices));
            shownFigures = list.figures;
            dataChanged = true;
        },
        [this] { refreshView(); }, [this](const Api::Result&) { emit m_tab->invoicesLoaded(); });
}

void InvoicesTabState::_openCreateInvoiceDialog() {
    // A read-only owner gets nothing back: the click is ignored.
    if (AppState::isReadOnlyOwner())
        return;
    Api::send(m_tab, Api::get(QStringLiteral("/staff/rooms")), [this](const Api::Result& r) {
        // Without the rooms the dialog still opens, with only the no-room entry.
        Json rooms = Json::array();
        if (r.succeeded()) {
            try {
                // A malformed "data" list makes listAt throw; the throw is swallowed and the empty
                // room list is kept.
                rooms = Api::listAt(r.reply, "data");
            } catch (...) {
            }
        }
        _openIssueDialog(rooms);
    });
}

// The dialog deletes itself on close. The submit lambda captures rooms by copy, so the room
// indexes stored in the combo stay valid for as long as the dialog is open.
void InvoicesTabState::_openIssueDialog(const Json& rooms) {
    auto* dialog = new Ui::Dialog(m_tab, QStringLiteral("issueInvoiceDialog"), 480, Ui::Dialog::BodyKind::Scrolling);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setTitle(QStringLiteral("إصدار فاتورة إقامة أو خدمات جديدة"));
    QWidget* body = dialog->bodyWidget();
    QVBoxLayout* col = dialog->body();
    col->setSpacing(10);

    // The chosen room's index in rooms; -1: none (the combo then shows its placeholder).
    auto* roomCombo = new Ui::ComboBox(body);
    roomCombo->setObjectName(QStringLiteral("issueRoom"));
    roomCombo->setPlaceholderText(QStringLiteral("بدون تحديد غرفة (خدمات عامة / Walk-in)"));
    // The no-room item carries -1 and each room item carries its index in rooms.
    roomCombo->addItem(QStringLiteral("بدون تحديد غرفة (خدمات عامة)"), -1);
    for (size_t i = 0; i < rooms.size(); ++i)
        roomCombo->addItem(QStringLiteral("غرفة ") + TextForm::qOf(jsonAt(rooms[i], "room_number")) +
                               QStringLiteral(" (") + TextForm::qOf(jsonAt(rooms[i], "room_type")) +
                               QStringLiteral(")"),
                           int(i));
    // No selection shows the placeholder, and the activated handler below puts the combo back in
    // that state when the no-room item is picked.
    roomCombo->setCurrentIndex(-1);
    QObject::connect(roomCombo, &QComboBox::activated, roomCombo, [roomCombo](int index) {
        if (roomCombo->itemData(index).toInt() < 0)
            roomCombo->setCurrentIndex(-1);
    });
    col->addWidget(Ui::caption(QStringLiteral("الغرفة المرتبطة (اختياري):"), roomCombo, body));
    col->addWidget(roomCombo);

    QLineEdit* amount = Ui::field(QStringLiteral("issueAmount"), QString(), body);
    // Defaults: amount 100, services 0, currency USD and status paid, so issuing at once creates a
    // paid USD invoice of 100.
    amount->setText(QStringLiteral("100"));
    col->addWidget(Ui::caption(QStringLiteral("مبلغ الإقامة الأساسي *"), amount, body));
    col->addWidget(amount);

    auto* currencyRow = new QHBoxLayout;
    currencyRow->addWidget(Ui::label(QStringLiteral("العملة المنفصلة: "), body, Ui::Text::Caption));
    auto* currency = new Ui::ChoiceGroup(dialog);
    const std::pair<const char*, const char*> currencies[] = {{"USD", "دولار أمريكي (USD)"},
                                                              {"SYP", "ليرة سورية (SYP)"}};
    for (const auto& [value, text] : currencies) {
        auto* chip =
            new Ui::Chip(QString::fromUtf8(text), QStringLiteral("issueCurrency_") + QLatin1String(value), body);
        currency->add(QLatin1String(value), chip);
        currencyRow->addWidget(chip);
    }
    currency->setValue(QStringLiteral("USD"));
    currencyRow->addStretch();
    col->addLayout(currencyRow);

    QLineEdit* services = Ui::field(QStringLiteral("issueServices"), QString(), body);
    services->setText(QStringLiteral("0"));
    col->addWidget(Ui::caption(QStringLiteral("مبلغ الخدمات الإضافية (ميني بار، مغسلة، مطعم...)"), services, body));
    col->addWidget(services);

    QLineEdit* description = Ui::field(QStringLiteral("issueDescription"), QString(), body);
    col->addWidget(Ui::caption(QStringLiteral("تفاصيل الخدمات المضافة"), description, body));
    col->addWidget(description);

    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(Ui::label(QStringLiteral("حالة السداد الفوري: "), body, Ui::Text::Caption));
    auto* status = new Ui::ChoiceGroup(dialog);
    auto* paidChip = new Ui::Chip(QStringLiteral("مسددة بالكامل ✓"), QStringLiteral("issueStatus_paid"), body,
                                  Ui::ChipLook::Soft, Ui::Tone::Success);
    auto* unpaidChip = new Ui::Chip(QStringLiteral("معلقة وغير مسددة ⏳"), QStringLiteral("issueStatus_unpaid"), body,
                                    Ui::ChipLook::Soft, Ui::Tone::Danger);
    status->add(QStringLiteral("paid"), paidChip);
    status->add(QStringLiteral("unpaid"), unpaidChip);
    status->setValue(QStringLiteral("paid"));
    statusRow->addWidget(paidChip);
    statusRow->addWidget(unpaidChip);
    statusRow->addStretch();
    col->addLayout(statusRow);

    dialog->addCancel(QStringLiteral("issueCancel"));
    dialog->addActionStretch();
    QPushButton* submit = dialog->addAction(QStringLiteral("إصدار وحفظ الفاتورة"), QStringLiteral("issueSubmit"),
                                            Ui::Button::Filled, Ui::Tone::Primary);
    QObject::connect(submit, &QPushButton::clicked, dialog, [=, this] {
        // An amount that does not read is refused in place: read as 0 or as another number ("1,5" as
        // 15) it would issue a wrong invoice. Blank services count 0.
        const std::optional<double> base = Money::parseTyped(amount->text(), Money::Minus::Allowed);
        const std::optional<double> extra = Money::parseTypedBlankAsZero(services->text());
        // The amount must read and be above zero, so "0" and "-5" are refused even though the
        // parser accepts a minus sign.
        const bool baseTaken = base && *base > 0;
        Ui::setInvalid(amount, !baseTaken);
        Ui::setInvalid(services, !extra);
        if (!baseTaken || !extra) {
            (baseTaken ? services : amount)->setFocus();
            return; // the dialog stays open
        }
        // Example: picking the third room gives item data 2, so room_id is the id of rooms[2]; no
        // selection sends a null room_id.
        const int roomIndex = roomCombo->currentIndex() < 0 ? -1 : roomCombo->currentData().toInt();
        Json body = Json::object();
        body["room_id"] = roomIndex < 0 ? Json() : jsonAt(rooms[size_t(roomIndex)], "id");
        body["amount"] = *base;
        body["service_amount"] = *extra;
        body["service_description"] = ss(TextForm::trim(description->text()));
        body["currency"] = ss(currency->value());
        body["status"] = ss(status->value());
        // The dialog closes before the request is sent, so a failed issue is reported afterwards
        // and the typed values are gone.
        dialog->accept();
        _issueInvoice(body);
    });
    dialog->open();
}

void InvoicesTabState::_issueInvoice(const Json& body) {
    // An Error outcome gets the global error dialog, any other failure is shown by
    // WriteAction::showFailure, and only success reloads the list and opens the receipt.
    Api::send(m_tab, Api::post(QStringLiteral("/staff/invoices"), body), [this](const Api::Result& r) {
        if (r.outcome == Api::Outcome::Error) {
            AppState::showGlobalErrorDialog(QStringLiteral("حدث خطأ أثناء إصدار الفاتورة: ") +
                                                WriteAction::failureText(r),
                                            QStringLiteral("تنبيه أثناء إصدار الفاتورة"));
            return;
        }
        if (!r.succeeded()) {
            WriteAction::showFailure(m_tab, r); // refused: said, and nothing reloads
            return;
        }
        _fetchInvoices();
        _openReceiptLater(r.reply);
    });
}

// The receipt is the confirmation of an issue or a payment: it opens a moment after the reply,
// and only while the tab is still there.
void InvoicesTabState::_openReceiptLater(const Json& reply) {
    // A reply without an "invoice" object opens no receipt, but the reload has already been
    // started by the caller.
    const Json& invoice = jsonAt(reply, "invoice");
    if (invoice.is_null())
        return;
    // The invoice is captured by copy because the reply does not outlive this call; m_tab as the
    // timer's context stops it firing after the tab is gone.
    QTimer::singleShot(150, m_tab, Guard::wrap([this, invoice] { InvoicePrintReceiptDialog::open(m_tab, invoice); }));
}

// Same three-way reply handling as _issueInvoice, plus a success message before the receipt opens.
void InvoicesTabState::_payInvoice(const Json& id) {
    if (AppState::isReadOnlyOwner())
        return;
    Api::Request req = Api::post(QStringLiteral("/staff/invoices/") + Api::pathId(id) + QStringLiteral("/pay"));
    req.decode = Api::Decode::AfterSuccess;
    Api::send(m_tab, std::move(req), [this](const Api::Result& r) {
        if (r.outcome == Api::Outcome::Error) {
            AppState::showGlobalErrorDialog(QStringLiteral("حدث خطأ أثناء سداد الفاتورة: ") +
                                                WriteAction::failureText(r),
                                            QStringLiteral("تنبيه أثناء سداد الفاتورة"));
            return;
        }
        if (!r.succeeded()) {
            WriteAction::showFailure(m_tab, r); // refused: said, and nothing reloads
            return;
        }
        _fetchInvoices();
        MessageBar::showSuccess(m_tab, QStringLiteral("تم سداد الفاتورة وإيداع القيد المحاسبي بنجاح."));
        _openReceiptLater(r.reply);
    });
}

// The tab's ListLoad is handed over so the deletion shows as busy like a load; on success the list
// is fetched again, and the last callback refreshes the view.
void InvoicesTabState::_confirmDeleteInvoice(const Json& id, const QString& reference) {
    if (AppState::isReadOnlyOwner())
        return;
    Ui::ReasonOptions o;
    o.objectName = QStringLiteral("deleteInvoiceDialog");
    o.title = QStringLiteral("🗑️ حذف الفاتورة رقم ") + Ui::ltr(reference);
    o.text =
        QStringLiteral("تنبيه: سيتم نقل هذه الفاتورة إلى سجل المحذوفات والرقابة الإدارية مع حفظ نسخة Snapshot كاملة "
                       "منها ولن تحذف من السجلات الرقابية نهائياً.");
    o.fieldLabel = QStringLiteral("سبب الحذف الموثق (إلزامي للرقابة) *");
    // The reason field starts filled in, so confirming at once still sends a reason.
    o.prefill = QStringLiteral("إلغاء الفاتورة بالاتفاق مع الإدارة");
    o.fieldObjectName = QStringLiteral("deleteInvoiceReason");
    o.cancelObjectName = QStringLiteral("deleteInvoiceCancel");
    o.confirmObjectName = QStringLiteral("deleteInvoiceConfirm");
    AuditedDeletion::askAndSend(
        m_tab, o, QStringLiteral("/staff/invoices/") + Api::pathId(id),
        {QStringLiteral("تم حذف الفاتورة وتوثيق العملية في سجل المحذوفات."), QStringLiteral("تعذر حذف الفاتورة.")},
        load, [this] { _fetchInvoices(); }, [this] { refreshView(); });
}

// Prints the A4 layout through the native print dialog; anything thrown while building the HTML or
// printing is caught and shown in the global error dialog.
void InvoicesTabState::_handlePrintInvoice(const Json& invoice) {
    try {
        NativePrintAndSaveService::printWithNativeDialog(
            NativePrintAndSaveService::buildInvoiceHtml(invoice, QStringLiteral("a4")));
    } catch (...) {
        AppState::showGlobalErrorDialog(QStringLiteral("تعذر تشغيل أمر الطباعة: ") +
                                            Guard::describe(std::current_exception()),
                                        QStringLiteral("تنبيه أثناء طباعة الفاتورة"));
    }
}

// Two asynchronous steps: pick a path, then save the A4 document there. fail is copied into the
// path callback, so an exception thrown inside that later callback is still reported.
void InvoicesTabState::_handleDownloadInvoice(const Json& invoice) {
    auto fail = [](std::exception_ptr e) {
        AppState::showGlobalErrorDialog(QStringLiteral("تعذر تنزيل وحفظ الفاتورة: ") + Guard::describe(e),
                                        QStringLiteral("تنبيه أثناء تنزيل الفاتورة"));
    };
    try {
        // The file name uses the invoice number with every '#' removed, falling back to the id;
        // for example invoice_number "#INV-7" gives a name built from "INV-7" plus ".pdf".
        const QString number =
            AppState::safeString(jsonAt(invoice, "invoice_number"), TextForm::qOf(jsonAt(invoice, "id")))
                .remove(QLatin1Char('#'));
        NativePrintAndSaveService::showSaveFileDialog(
            m_tab, QStringLiteral("فاتورة_") + number + QStringLiteral(".pdf"),
            [this, invoice, fail](const std::optional<QString>& path) {
                if (!path)
                    return; // cancelled (or the dialog failed): nothing to say
                try {
                    NativePrintAndSaveService::saveDocument(
                        m_tab, NativePrintAndSaveService::buildInvoiceHtml(invoice, QStringLiteral("a4")), *path,
                        [this](const std::optional<QString>& saved) {
                            // A nullopt here means the save failed, shown in the message bar;
                            // otherwise the saved path is shown with an open-file button.
                            if (!saved) {
                                MessageBar::showError(m_tab,
                                                      tr(QStringLiteral("تعذر حفظ الفاتورة، يرجى المحاولة مجدداً."),
                                                         QStringLiteral("Failed to save invoice, please try again.")));
                                return;
                            }
                            SavedFileBar::show(m_tab,
                                               tr(QStringLiteral("✓ تم حفظ وتنزيل الفاتورة بنجاح في:"),
                                                  QStringLiteral("✓ Invoice downloaded and saved successfully at:")),
                                               *saved, 4000,
                                               tr(QStringLiteral("📂 فتح الملف"), QStringLiteral("📂 Open File")));
                        });
                } catch (...) {
                    fail(std::current_exception());
                }
            },
            QStringLiteral("ملفات PDF (*.pdf)|*.pdf|ملفات HTML (*.html)|*.html|جميع الملفات (*.*)|*.*"));
    } catch (...) {
        fail(std::current_exception());
    }
}

// The load is marked busy before build, so the first refreshView shows the busy state instead of
// the empty box until the first fetch, which waits for showEvent.
InvoicesTab::InvoicesTab(QWidget* parent) : QWidget(parent), d(std::make_unique<InvoicesTabState>(this)) {
    setObjectName(QStringLiteral("invoicesTab"));
    setLayoutDirection(Qt::RightToLeft);
    d->load.setBusy(true);
    d->build();
    d->refreshView();
}

InvoicesTab::~InvoicesTab() = default;

void InvoicesTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show fetches; later shows keep the current list until a refresh, search, chip
    // click or write reloads it.
    if (d->firstShow) {
        d->firstShow = false;
        d->_fetchInvoices();
    }
}
