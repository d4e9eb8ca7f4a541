/*
 * Builds the cash-book tab: two currency boxes with receipts, payments and net, a filterable
 * voucher table, and dialogs to record, view and delete a voucher. A load fetches /staff/accounts
 * through the state's ListLoad. readCashBook turns the reply into CashData (the entries, lowercase
 * filter keys per entry, and per-currency sums), and takeEntries swaps that into CashBookTabState.
 * refreshView then works out which entries pass the filters and redraws. The table only holds
 * positions into shown, and shown holds indexes into entries, so shown is rebuilt after every
 * swap. The first load starts on the first show; a recorded voucher or a deleted entry reloads the
 * list.
 */
#include "CashBookTab.h"

#include "AuditedDeletion.h"

#include "core/Api.h"
#include "core/AppState.h"
#include "core/ListLoad.h"
#include "core/Money.h"
#include "core/OffThread.h"
#include "core/TextForm.h"
#include "ui/WriteAction.h"
#include "ui/Badges.h"
#include "ui/Bidi.h"
#include "ui/Chips.h"
#include "ui/Confirm.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/EmojiText.h"
#include "ui/KeyboardPlace.h"
#include "ui/ProgressRing.h"
#include "ui/RowTable.h"
#include "ui/ScrollPage.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>
#include <vector>

namespace {

// Turns a UTF-8 literal into a QString; the Arabic tables below are stored as plain char arrays.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

QString textOrEmpty(const Json& value) {
    return value.is_null() ? QString() : TextForm::qOf(value);
}

// Null reads as an em dash; any other value, even an empty text, goes through TextForm::qOf.
QString orDash(const Json& value) {
    return value.is_null() ? QStringLiteral("—") : TextForm::qOf(value);
}

// The choices the voucher dialog offers for each type; the chosen text is what gets posted as the
// voucher's category.
const char* const kIncomeCategories[] = {"إيراد إقامة فندقية", "إيراد خدمات إضافية وميني بار", "إيراد غسيل ومطعم",
                                         "إيرادات أخرى متنوعة"};
const char* const kExpenseCategories[] = {"مصاريف تشغيل وصيانة", "مشتريات مواد تنظيف وضيافة",
                                          "فواتير كهرباء وماء وإنترنت", "رواتب ومكافآت موظفين", "مصروفات نثرية"};

// Any type but "income", an empty one included, gets the expense list.
QStringList categoriesOf(const QString& type) {
    QStringList list;
    if (type == QLatin1String("income"))
        for (const char* c : kIncomeCategories)
            list << u(c);
    else
        for (const char* c : kExpenseCategories)
            list << u(c);
    return list;
}

// Only the exact text "income" counts. Any other type, or none, is treated as a payment in the
// sums, the badge and the amount's colour.
bool isIncome(const Json& entry) {
    return jsonAt(entry, "type") == Json("income");
}

// A null currency reads as USD, and so falls into the USD box.
QString currencyOf(const Json& entry) {
    const Json& c = jsonAt(entry, "currency");
    return c.is_null() ? QStringLiteral("USD") : TextForm::qOf(c);
}

// The category, else the title, else a dash.
QString categoryOf(const Json& entry) {
    return orDash(firstPresent({&jsonAt(entry, "category"), &jsonAt(entry, "title")}));
}

// The table's statement falls back from description to notes to title; the details dialog leaves
// the title out of this chain.
QString statementInTable(const Json& entry) {
    return orDash(firstPresent({&jsonAt(entry, "description"), &jsonAt(entry, "notes"), &jsonAt(entry, "title")}));
}

// A colour emoji is decoded from the font at every paint: the row icons show it as a picture drawn
// once, so that redrawing a long table stays cheap. The glyph stays the button's text.
void drawnOnce(QToolButton* button) {
    // Rows rebind their buttons on each redraw; once an icon is set, the picture is not made
    // again.
    if (!button->icon().isNull())
        return;
    QFont font = button->font();
    font.setPixelSize(Ui::FontSize::Heading); // the icon buttons' glyph size
    const QPixmap picture = Ui::emojiPixmap(button->text(), font);
    button->setIcon(QIcon(picture));
    // The icon size follows the pixmap's device-independent size, so a high-DPI picture is not
    // drawn at its pixel size.
    button->setIconSize(picture.deviceIndependentSize().toSize());
}

// What the filters and the boxes read of an entry, taken once per load so that a keystroke over
// thousands of entries stays cheap.
struct EntryKey {
    QString type; // as received; empty when missing
    QString currency;
    QString title;
    QString description;
    QString category;
};

// Title, description and category are lowercased once, to match the lowercased query. Type and
// currency stay as received, so they can be compared with the chip values.
EntryKey readEntry(const Json& entry) {
    EntryKey k;
    k.type = textOrEmpty(jsonAt(entry, "type"));
    k.currency = currencyOf(entry);
    k.title = textOrEmpty(jsonAt(entry, "title")).toLower();
    k.description = textOrEmpty(jsonAt(entry, "description")).toLower();
    k.category = textOrEmpty(jsonAt(entry, "category")).toLower();
    return k;
}

// Both totals are positive; the net shown is receipts minus payments.
struct BoxSums {
    double receipts = 0;
    double payments = 0;
};

// What a load gives the book, read off the UI thread: the entries in the order received, what the
// filters read of each, and the boxes over all of them.
struct CashData {
    Json entries = Json::array();
    std::vector<EntryKey> keys;
    BoxSums usd, syp;
};

// A reply without a "data" page changes nothing; a page without a list is empty.
std::optional<CashData> readCashBook(Json&& reply) {
    std::optional<Json> items = Api::pageItemsIfPage(std::move(reply));
    if (!items)
        return std::nullopt;
    CashData data;
    data.entries = std::move(*items);
    data.keys.reserve(data.entries.size());
    for (const Json& entry : data.entries) {
        EntryKey k = readEntry(entry);
        // Any currency other than exactly "USD" lands in the SYP box. Example: an income of 100 in
        // USD and an expense of "1,500" in SYP give usd.receipts 100 and syp.payments 1500.
        BoxSums& box = k.currency == QLatin1String("USD") ? data.usd : data.syp;
        // The one money reading of the workstation: text amounts may carry thousands commas.
        const double amount = Money::amountOf(jsonAt(entry, "amount"));
        (isIncome(entry) ? box.receipts : box.payments) += amount;
        // keys[i] stays paired with entries[i]; the filters rely on that shared index.
        data.keys.push_back(std::move(k));
    }
    return data;
}

// One cash box: its heading, the balance badge and the receipts and payments.
struct BoxCard {
    QFrame* frame = nullptr;
    Ui::StatusBadge* balance = nullptr;
    QLabel* receipts = nullptr;
    QLabel* payments = nullptr;
};

} // namespace

class CashBookTabState {
public:
    explicit CashBookTabState(CashBookTab* tab) : m_tab(tab) {}
    // The entries and keys are handed to OffThread::release rather than destroyed along with the
    // state.
    ~CashBookTabState() { OffThread::release(std::make_pair(std::move(entries), std::move(keys))); }

    CashBookTab* m_tab;
    QScrollArea* scrollController = nullptr;
    QScrollBar* tableScrollController = nullptr;
    ListLoad load; // its busy flag is isLoading: a load or a deletion is under way
    Json entries = Json::array();
    // One of "all", "income" or "expense", set by the type chips.
    QString typeFilter = QStringLiteral("all");
    // One of "all", "USD" or "SYP".
    QString currencyFilter = QStringLiteral("all");
    QLineEdit* searchController = nullptr;

    // Cleared by the first showEvent, which starts the first load.
    bool firstShow = true;
    // Set when new entries arrive and cleared by the next refresh that is not loading. While it is
    // set, the table rebuilds its rows even if the shown list is unchanged.
    bool dataChanged = true;
    std::vector<EntryKey> keys;
    BoxSums usd, syp;
    std::vector<int> shown; // the entries the table lists, by index into entries

    // busy is the loading view and content the scroll page; refreshView shows one or the other.
    QWidget* busy = nullptr;
    QWidget* content = nullptr;
    BoxCard sypBox, usdBox;
    // Each chip is paired with the filter value it stands for, so refreshView can check the one
    // that matches.
    std::array<std::pair<QString, Ui::Chip*>, 3> typeChips{};
    std::array<std::pair<QString, Ui::Chip*>, 2> currencyChips{};
    QFrame* emptyBox = nullptr;
    Ui::RowTable* table = nullptr;

    bool isLoading() const { return load.busy(); }

    void build();
    BoxCard buildBox(QWidget* parent, const QString& flag, const QString& title, const QString& name);
    void takeEntries(CashData&& data);
    std::vector<int> shownIndexes() const;
    void refreshView();
    void bindRow(Ui::TableRow& row, int index);

    void _fetchAccounts();
    void _openCreateVoucherDialog();
    void _postVoucher(const Json& body);
    void _showVoucherDetails(const Json& entry);
    void _confirmDeleteAccount(const Json& entry);
    void _openLinkedEntryNotice();
    static QWidget* _buildInfoLine(const QString& label, const QString& value, QWidget* parent);
    static QString _formatNumber(const Json& value) { return Money::formatNumber(value); }
};

// Object names derive from name: accountsSypBox gives accountsSypBoxBalance,
// accountsSypBoxReceipts and accountsSypBoxPayments. The figures stay empty until refreshView
// fills them.
BoxCard CashBookTabState::buildBox(QWidget* parent, const QString& flag, const QString& title, const QString& name) {
    BoxCard box;
    box.frame = Ui::box(Ui::Box::Card, parent);
    box.frame->setObjectName(name);
    auto* col = new QVBoxLayout(box.frame);
    col->setContentsMargins(Ui::Space::Large, Ui::Space::Large, Ui::Space::Large, Ui::Space::Large);
    col->setSpacing(Ui::Space::Small);
    auto* head = new QHBoxLayout;
    head->addWidget(Ui::label(flag, box.frame, Ui::Text::Icon));
    head->addWidget(Ui::label(title, box.frame, Ui::Text::Heading), 1);
    box.balance = new Ui::StatusBadge(box.frame);
    box.balance->setObjectName(name + QStringLiteral("Balance"));
    head->addWidget(box.balance);
    col->addLayout(head);
    auto* figures = new QHBoxLayout;
    box.receipts = Ui::label(QString(), box.frame, Ui::Text::ToneStrong, Ui::Tone::Success);
    box.receipts->setObjectName(name + QStringLiteral("Receipts"));
    box.payments = Ui::label(QString(), box.frame, Ui::Text::ToneStrong, Ui::Tone::Danger);
    box.payments->setObjectName(name + QStringLiteral("Payments"));
    figures->addWidget(box.receipts);
    figures->addStretch();
    figures->addWidget(box.payments);
    col->addLayout(figures);
    return box;
}

void CashBookTabState::build() {
    auto* outer = new QVBoxLayout(m_tab);
    outer->setContentsMargins(0, 0, 0, 0);
    // The busy view and the scroll page share the tab's layout; refreshView shows one at a time.
    busy = Ui::busyState(m_tab, QStringLiteral("accountsBusy"));
    outer->addWidget(busy, 1);

    const Ui::ScrollPage scroll =
        Ui::scrollPage(m_tab, QStringLiteral("accountsScroll"), Ui::Space::Page, Ui::Space::Large);
    scrollController = scroll.area;
    outer->addWidget(scrollController, 100);
    content = scrollController;
    QWidget* page = scroll.page;
    QVBoxLayout* col = scroll.column;

    auto* boxes = new QHBoxLayout;
    boxes->setSpacing(Ui::Space::Large);
    sypBox = buildBox(page, QStringLiteral("🇸🇾"), QStringLiteral("صندوق الليرة السورية (SYP)"),
                      QStringLiteral("accountsSypBox"));
    usdBox = buildBox(page, QStringLiteral("🇺🇸"), QStringLiteral("صندوق الدولار الأمريكي (USD)"),
                      QStringLiteral("accountsUsdBox"));
    boxes->addWidget(sypBox.frame, 1);
    boxes->addWidget(usdBox.frame, 1);
    col->addLayout(boxes);

    auto* tools = new QHBoxLayout;
    tools->setSpacing(Ui::Space::Small);
    QPushButton* create =
        Ui::button(QStringLiteral("➕ تسجيل قيد مالي (سند قبض / صرف)"), QStringLiteral("accountsCreate"), page);
    QObject::connect(create, &QPushButton::clicked, m_tab, [this] { _openCreateVoucherDialog(); });
    tools->addWidget(create);
    searchController = Ui::field(QStringLiteral("accountsSearch"), QStringLiteral("بحث في القيود والبيان..."), page,
                                 QStringLiteral("بحث في القيود والبيان..."));
    searchController->setMinimumWidth(240);
    // Each keystroke refilters; shownIndexes reads only the precomputed keys.
    QObject::connect(searchController, &QLineEdit::textChanged, m_tab, [this] { refreshView(); });
    tools->addWidget(searchController);
    tools->addStretch();
    const std::pair<const char*, const char*> types[] = {
        {"all", "الكل"}, {"income", "قبض (وارد)"}, {"expense", "صرف (مصروف)"}};
    for (size_t i = 0; i < typeChips.size(); ++i) {
        const QString value = QLatin1String(types[i].first);
        auto* chip = new Ui::Chip(u(types[i].second), QStringLiteral("accountsType_") + value, page);
        // A type chip always sets its own value, so tapping the chosen one keeps it chosen.
        QObject::connect(chip, &QPushButton::clicked, m_tab, [this, value] {
            typeFilter = value;
            refreshView();
        });
        typeChips[i] = {value, chip};
        tools->addWidget(chip);
    }
    const char* const currencies[] = {"USD", "SYP"};
    for (size_t i = 0; i < currencyChips.size(); ++i) {
        const QString value = QLatin1String(currencies[i]);
        auto* chip =
            new Ui::Chip(value, QStringLiteral("accountsCurrency_") + value, page, Ui::ChipLook::Solid, Ui::Tone::Teal);
        QObject::connect(chip, &QPushButton::clicked, m_tab, [this, value] {
            // A second tap on the chosen currency lists both again.
            currencyFilter = currencyFilter == value ? QStringLiteral("all") : value;
            refreshView();
        });
        currencyChips[i] = {value, chip};
        tools->addWidget(chip);
    }
    QToolButton* refresh =
        Ui::iconButton(QStringLiteral("⟳"), QStringLiteral("تحديث القيود"), QStringLiteral("accountsRefresh"), page);
    QObject::connect(refresh, &QToolButton::clicked, m_tab, [this] { _fetchAccounts(); });
    tools->addWidget(refresh);
    col->addLayout(tools);

    emptyBox = Ui::emptyState(QStringLiteral("لا توجد قيود مالية مسجلة تطابق الفلاتر."), page, QString(), QString(),
                              QStringLiteral("accountsEmpty"));
    col->addWidget(emptyBox);
    table = new Ui::RowTable(page, {{QStringLiteral("رقم السند")},
                                    {QStringLiteral("التاريخ")},
                                    {QStringLiteral("نوع الحركة")},
                                    {QStringLiteral("التصنيف")},
                                    {QStringLiteral("المبلغ")},
                                    {QStringLiteral("العملة")},
                                    {QStringLiteral("البيان / الوصف"), 0, 220},
                                    {QStringLiteral("الإجراءات")}});
    table->setObjectName(QStringLiteral("accountsTable"));
    table->setAccessibleName(QStringLiteral("القيود المالية"));
    table->setPageViewport(scrollController->viewport());
    // The table counts positions in shown, which hold indexes into entries. Example: with shown =
    // {4, 9}, position 1 binds entries[9].
    table->bindRow = [this](Ui::TableRow& row, int position) { bindRow(row, shown[size_t(position)]); };
    table->dataCount = [this] { return int(shown.size()); };
    tableScrollController = table->horizontalScrollBar();
    col->addWidget(table);
    col->addStretch();
}

void CashBookTabState::takeEntries(CashData&& data) {
    // The tab's containers are swapped for what the load read; the box sums are copied as they
    // are.
    OffThread::replace(entries, std::move(data.entries));
    OffThread::replace(keys, std::move(data.keys));
    usd = data.usd;
    syp = data.syp;
    // The table's positions point into the old entries until the next redraw works them out again.
    shown.clear();
    dataChanged = true;
}

// An entry is listed only when it passes all three filters. Example: with type "income", currency
// "all" and the query " Rent ", trimmed and lowercased to "rent", it lists income entries whose
// title, description or category contains "rent". An entry with no type passes only while the type
// filter is "all".
std::vector<int> CashBookTabState::shownIndexes() const {
    std::vector<int> list;
    list.reserve(keys.size());
    const QString query = TextForm::trim(searchController->text()).toLower();
    for (size_t i = 0; i < keys.size(); ++i) {
        const EntryKey& k = keys[i];
        if (typeFilter != QLatin1String("all") && k.type != typeFilter)
            continue;
        if (currencyFilter != QLatin1String("all") && k.currency != currencyFilter)
            continue;
        if (!query.isEmpty() && !k.title.contains(query) && !k.description.contains(query) &&
            !k.category.contains(query))
            continue;
        list.push_back(int(i));
    }
    return list;
}

void CashBookTabState::refreshView() {
    // Example: receipts of 500 and payments of 700 give a net of −200, still shown in the box's
    // fixed tone.
    auto net = [](const BoxSums& b) { return Money::formatNumber(b.receipts - b.payments); };
    sypBox.balance->set(QStringLiteral("صافي: ") + Ui::ltr(net(syp)) + QStringLiteral(" ل.س"), Ui::Tone::Success);
    sypBox.receipts->setText(QStringLiteral("الوارد: ") +
                             Ui::ltr(QStringLiteral("+") + Money::formatNumber(syp.receipts)) + QStringLiteral(" ل.س"));
    sypBox.payments->setText(QStringLiteral("المنصرف: ") +
                             Ui::ltr(QStringLiteral("-") + Money::formatNumber(syp.payments)) + QStringLiteral(" ل.س"));
    usdBox.balance->set(QStringLiteral("صافي: ") + Ui::ltr(QStringLiteral("$") + net(usd)), Ui::Tone::Primary);
    usdBox.receipts->setText(QStringLiteral("الوارد: ") +
                             Ui::ltr(QStringLiteral("+$") + Money::formatNumber(usd.receipts)));
    usdBox.payments->setText(QStringLiteral("المنصرف: ") +
                             Ui::ltr(QStringLiteral("-$") + Money::formatNumber(usd.payments)));

    // The chip checks follow the filters, so a tap that changes no filter still leaves the right
    // chip checked.
    for (const auto& [value, chip] : typeChips)
        chip->setChecked(value == typeFilter);
    for (const auto& [value, chip] : currencyChips)
        chip->setChecked(value == currencyFilter);

    const bool loading = isLoading();
    // While a load or a deletion is busy, the rows stay as they are; the next refresh with the
    // busy flag off works them out again.
    if (!loading) {
        std::vector<int> next = shownIndexes();
        // The rows are reset only when new data arrived or the filters now give a different list;
        // dataChanged is passed as setRowCount's last argument.
        const bool changed = dataChanged || next != shown;
        shown = std::move(next);
        if (changed)
            table->setRowCount(int(shown.size()), true, dataChanged);
        dataChanged = false;
        Ui::showLoadState(false, !shown.empty(), nullptr, table, emptyBox);
    }
    Ui::showLoadState(loading, true, busy, content);
}

void CashBookTabState::bindRow(Ui::TableRow& row, int index) {
    // index is already an entries index, mapped through shown by the table's bindRow.
    const Json& entry = entries[size_t(index)];
    const QString idText = TextForm::qOf(jsonAt(entry, "id"));
    const bool income = isIncome(entry);
    row.setText(0, QStringLiteral("#") + idText, true);
    // transaction_date, else date. With neither, the cell is empty here but shows a dash in the
    // details dialog.
    row.setText(1, textOrEmpty(firstPresent({&jsonAt(entry, "transaction_date"), &jsonAt(entry, "date")})));
    Ui::StatusBadge* badge = row.badge(2);
    // Per-entry object names carry the id; for example, id 12 gives accountType_12.
    badge->setObjectName(QStringLiteral("accountType_") + idText);
    if (income)
        badge->set(QStringLiteral("قبض (إيراد)"), Ui::Tone::Success);
    else
        badge->set(QStringLiteral("صرف (مصروف)"), Ui::Tone::Danger);
    row.setText(3, categoryOf(entry));
    row.setToneText(4, _formatNumber(jsonAt(entry, "amount")), income ? Ui::Tone::Success : Ui::Tone::Danger, true);
    const QString currency = currencyOf(entry);
    row.setToneText(5, currency, currency == QLatin1String("USD") ? Ui::Tone::Primary : Ui::Tone::Success, true);
    row.setText(6, statementInTable(entry));
    Ui::RowActions* a = row.actions(7);
    // The callbacks capture entry by value, so they keep working after a later load replaces
    // entries.
    drawnOnce(a->icon(QStringLiteral("view"), QStringLiteral("👁️"), QStringLiteral("معاينة السند"),
                      QStringLiteral("accountView_") + idText, [this, entry] { _showVoucherDetails(entry); }));
    drawnOnce(a->icon(
        QStringLiteral("delete"), QStringLiteral("🗑️"), QStringLiteral("حذف القيد وتوثيقه في سجل المحذوفات"),
        QStringLiteral("accountDelete_") + idText, [this, entry] { _confirmDeleteAccount(entry); }, Ui::Tone::Danger));
}

void CashBookTabState::_fetchAccounts() {
    // readCashBook reads the reply, and a nullopt from it leaves the book as it was. takeEntries
    // swaps the result in, refreshView redraws, and the last callback emits entriesLoaded without
    // looking at the result.
    load.start<CashData>(
        m_tab, Api::get(QStringLiteral("/staff/accounts")), readCashBook,
        [this](CashData&& data) { takeEntries(std::move(data)); }, [this] { refreshView(); },
        [this](const Api::Result&) { emit m_tab->entriesLoaded(); });
}

void CashBookTabState::_openCreateVoucherDialog() {
    // A read-only owner gets nothing; no dialog opens.
    if (AppState::isReadOnlyOwner())
        return;
    auto* dialog = new Ui::Dialog(m_tab, QStringLiteral("voucherDialog"), 480, Ui::Dialog::BodyKind::Scrolling);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setTitle(QStringLiteral("تسجيل قيد مالي (سند قبض / سند صرف)"));
    QWidget* body = dialog->bodyWidget();
    QVBoxLayout* col = dialog->body();
    col->setSpacing(10);

    auto* typeRow = new QHBoxLayout;
    auto* type = new Ui::ChoiceGroup(dialog);
    auto* incomeChip = new Ui::Chip(QStringLiteral("🟢 سند قبض (إيراد وارد)"),
                                    QStringLiteral("voucherType_income"), body, Ui::ChipLook::Soft, Ui::Tone::Success);
    auto* expenseChip = new Ui::Chip(QStringLiteral("🔴 سند صرف (مصروف صادر)"), QStringLiteral("voucherType_expense"),
                                     body, Ui::ChipLook::Soft, Ui::Tone::Danger);
    type->add(QStringLiteral("income"), incomeChip);
    type->add(QStringLiteral("expense"), expenseChip);
    // The dialog starts on income with the income categories, in USD (set below).
    type->setValue(QStringLiteral("income"));
    typeRow->addWidget(incomeChip, 1);
    typeRow->addWidget(expenseChip, 1);
    col->addLayout(typeRow);

    QLineEdit* amount = Ui::field(QStringLiteral("voucherAmount"), QString(), body);
    col->addWidget(Ui::caption(QStringLiteral("المبلغ المالي *"), amount, body));
    col->addWidget(amount);

    auto* currencyRow = new QHBoxLayout;
    currencyRow->addWidget(Ui::label(QStringLiteral("العملة المنفصلة: "), body, Ui::Text::Caption));
    auto* currency = new Ui::ChoiceGroup(dialog);
    const std::pair<const char*, const char*> currencies[] = {{"USD", "USD ($)"}, {"SYP", "SYP (ل.س)"}};
    for (const auto& [value, text] : currencies) {
        auto* chip = new Ui::Chip(u(text), QStringLiteral("voucherCurrency_") + QLatin1String(value), body);
        currency->add(QLatin1String(value), chip);
        currencyRow->addWidget(chip);
    }
    currency->setValue(QStringLiteral("USD"));
    currencyRow->addStretch();
    col->addLayout(currencyRow);

    auto* category = new Ui::ComboBox(body);
    category->setObjectName(QStringLiteral("voucherCategory"));
    category->addItems(categoriesOf(QStringLiteral("income")));
    col->addWidget(Ui::caption(QStringLiteral("التصنيف المحاسبي"), category, body));
    col->addWidget(category);
    // Choosing a type, also the one already chosen, offers its categories from the first one.
    type->onChosen = [category](const QString& value) {
        category->clear();
        category->addItems(categoriesOf(value));
        category->setCurrentIndex(0);
    };

    QLineEdit* description = Ui::field(QStringLiteral("voucherDescription"), QString(), body);
    col->addWidget(Ui::caption(QStringLiteral("البيان / الوصف التفصيلي للقيد *"), description, body));
    col->addWidget(description);

    dialog->addCancel(QStringLiteral("voucherCancel"));
    dialog->addActionStretch();
    QPushButton* submit = dialog->addAction(QStringLiteral("ترحيل القيد المالي للصندوق"),
                                            QStringLiteral("voucherSubmit"), Ui::Button::Filled, Ui::Tone::Primary);
    QObject::connect(submit, &QPushButton::clicked, dialog, [=, this] {
        // An amount that does not read is refused in place: read as 0 or as another number ("1,5" as
        // 15) it would book a wrong voucher.
        const std::optional<double> value = Money::parseTyped(amount->text(), Money::Minus::Allowed);
        // Examples: "250" passes; "0" and "-5" read but fail the positive test; a text that does
        // not read gives nullopt and fails too.
        const bool taken = value && *value > 0;
        Ui::setInvalid(amount, !taken);
        const QString statement = TextForm::trim(description->text());
        // An empty description keeps the dialog open without marking any field; only the amount
        // field is flagged.
        if (!taken || statement.isEmpty()) {
            if (!taken)
                amount->setFocus();
            return; // the dialog stays open
        }
        Json body = Json::object();
        // The amount is posted as a JSON number, not as the typed text.
        body["amount"] = *value;
        body["type"] = ss(type->value());
        body["category"] = ss(category->currentText());
        body["currency"] = ss(currency->value());
        body["description"] = ss(statement);
        // The trimmed description is sent as both the description and the title.
        body["title"] = ss(statement);
        // Today's date from the workstation's local clock, as yyyy-MM-dd.
        body["date"] = ss(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        // The dialog is accepted before posting; with WA_DeleteOnClose it is gone by then, so the
        // result is reported on the tab.
        dialog->accept();
        _postVoucher(body);
    });
    dialog->open();
}

void CashBookTabState::_postVoucher(const Json& body) {
    Api::Request req = Api::post(QStringLiteral("/staff/accounts"), body);
    req.decode = Api::Decode::None;
    req.test = Api::Test::None;
    // Recorded or refused, the list shows what the back-end keeps; without a reply nothing changes.
    // The dialog is gone: what did not go through is said.
    WriteAction::Outcomes o;
    o.successBar = WriteAction::Bar::None;
    o.followsRefusal = true;
    // The tab is the screen for the bars; _fetchAccounts is the onSuccess callback that reloads
    // the list.
    WriteAction::send(m_tab, std::move(req), o, [this] { _fetchAccounts(); });
}

// One line: a label fixed at 120 px and a wrapping value. The accessible name keeps the raw value
// rather than its cellText form.
QWidget* CashBookTabState::_buildInfoLine(const QString& label, const QString& value, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    QLabel* name = Ui::label(label, line, Ui::Text::Muted);
    name->setFixedWidth(120);
    QLabel* text = Ui::label(Ui::cellText(value), line, Ui::Text::Strong);
    text->setWordWrap(true);
    text->setAccessibleName(value);
    row->addWidget(name, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    return line;
}

void CashBookTabState::_showVoucherDetails(const Json& entry) {
    const bool income = isIncome(entry);
    const Ui::Tone tone = income ? Ui::Tone::Success : Ui::Tone::Danger;
    const QString idText = TextForm::qOf(jsonAt(entry, "id"));
    auto* dialog = new Ui::Dialog(m_tab, QStringLiteral("voucherDetailsDialog"), 420);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setTitle((income ? QStringLiteral("↓ سند قبض مالي ") : QStringLiteral("↑ سند صرف مالي ")) +
                         Ui::ltr(QStringLiteral("#") + idText),
                     tone);
    QWidget* body = dialog->bodyWidget();
    QVBoxLayout* col = dialog->body();

    QFrame* amountBox = Ui::box(Ui::Box::Tinted, body, tone);
    auto* boxCol = new QVBoxLayout(amountBox);
    boxCol->addWidget(Ui::label(income ? QStringLiteral("المبلغ المقبوض:") : QStringLiteral("المبلغ المصروف:"),
                                amountBox, Ui::Text::Caption));
    QLabel* amount =
        Ui::label(Ui::ltr(_formatNumber(jsonAt(entry, "amount")) + QStringLiteral(" ") + currencyOf(entry)), amountBox,
                  Ui::Text::FigureLarge, tone);
    amount->setObjectName(QStringLiteral("voucherDetailsAmount"));
    boxCol->addWidget(amount);
    col->addWidget(amountBox);

    const QString date = orDash(firstPresent({&jsonAt(entry, "transaction_date"), &jsonAt(entry, "date")}));
    // Unlike the table, the details do not fall back to the title.
    const QString statement = orDash(firstPresent({&jsonAt(entry, "description"), &jsonAt(entry, "notes")}));
    col->addWidget(_buildInfoLine(QStringLiteral("التاريخ:"), date, body));
    col->addWidget(_buildInfoLine(QStringLiteral("التصنيف:"), categoryOf(entry), body));
    col->addWidget(_buildInfoLine(QStringLiteral("البيان / الشرح:"), statement, body));
    const Json& invoiceId = jsonAt(entry, "invoice_id");
    // The invoice line appears only for entries linked to an invoice.
    if (!invoiceId.is_null())
        col->addWidget(
            _buildInfoLine(QStringLiteral("مرتبط بفاتورة رقم:"), QStringLiteral("#") + TextForm::qOf(invoiceId), body));

    dialog->addActionStretch();
    QPushButton* close = dialog->addAction(QStringLiteral("إغلاق"), QStringLiteral("voucherDetailsClose"));
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    dialog->open();
}

// Shown instead of the reason prompt when the entry has an invoice_id; it only explains and
// closes.
void CashBookTabState::_openLinkedEntryNotice() {
    auto* dialog = new Ui::Dialog(m_tab, QStringLiteral("linkedEntryNotice"), 460);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setTitle(QStringLiteral("ⓘ تنبيه قيد مرتبط بفاتورة"), Ui::Tone::Warning);
    QLabel* text =
        Ui::paragraph(QStringLiteral("هذا القيد المحاسبي مرتبط بفاتورة حجز نزيل مسددة.\n"
                                     "لحذف هذا القيد المالي، يرجى التوجه لتبويب الفواتير وحذف الفاتورة نفسها "
                                     "حيث سيتم توثيق ذلك تلقائياً في سجل المحذوفات."),
                      dialog->bodyWidget());
    text->setObjectName(QStringLiteral("linkedEntryText"));
    dialog->body()->addWidget(text);
    dialog->addActionStretch();
    QPushButton* ok = dialog->addAction(QStringLiteral("حسناً"), QStringLiteral("linkedEntryOk"), Ui::Button::Filled);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    dialog->open();
}

void CashBookTabState::_confirmDeleteAccount(const Json& entry) {
    if (AppState::isReadOnlyOwner())
        return;
    // Entries made from a paid invoice go with that invoice, whose deletion is audited.
    if (!jsonAt(entry, "invoice_id").is_null()) {
        _openLinkedEntryNotice();
        return;
    }
    // The id is copied out of entry; Api::pathId turns it into the path segment after
    // /staff/accounts/.
    const Json id = jsonAt(entry, "id");
    Ui::ReasonOptions o;
    o.objectName = QStringLiteral("deleteEntryDialog");
    o.title = QStringLiteral("⚠️ حذف القيد المالي ") +
              Ui::ltr(QStringLiteral("#") + TextForm::qOf(id)) + QStringLiteral(" وتوثيقه");
    o.text = QStringLiteral("هل أنت متأكد من رغبتك في حذف القيد المالي بمبلغ ") +
             Ui::ltr(_formatNumber(jsonAt(entry, "amount")) + QStringLiteral(" ") + currencyOf(entry)) +
             QStringLiteral("؟\nسيتم إزالة القيد وتوثيقه كاملاً في سجل المحذوفات والرقابة.");
    o.textTone = Ui::Tone::Neutral;
    o.fieldLabel = QStringLiteral("سبب حذف القيد (إلزامي للرقابة) *");
    o.fieldObjectName = QStringLiteral("deleteEntryReason");
    o.cancelObjectName = QStringLiteral("deleteEntryCancel");
    o.confirmObjectName = QStringLiteral("deleteEntryConfirm");
    // Passing the tab's ListLoad makes a deletion show the same busy state as a load. The two
    // texts are used when the reply has no message.
    AuditedDeletion::askAndSend(
        m_tab, o, QStringLiteral("/staff/accounts/") + Api::pathId(id),
        {QStringLiteral("تم حذف القيد وتوثيقه في سجل المحذوفات."), QStringLiteral("تعذر حذف القيد المحاسبي.")}, load,
        [this] { _fetchAccounts(); }, [this] { refreshView(); });
}

CashBookTab::CashBookTab(QWidget* parent) : QWidget(parent), d(std::make_unique<CashBookTabState>(this)) {
    setObjectName(QStringLiteral("accountsTab"));
    setLayoutDirection(Qt::RightToLeft);
    // Busy from the start, so the first refreshView shows the busy view until the first load,
    // started by showEvent, ends.
    d->load.setBusy(true);
    d->build();
    d->refreshView();
}

CashBookTab::~CashBookTab() = default;

void CashBookTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show loads; later shows keep the list, and the refresh button reloads it on
    // demand.
    if (d->firstShow) {
        d->firstShow = false;
        d->_fetchAccounts();
    }
}
