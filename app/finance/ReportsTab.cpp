/*
 * Shows an accounting statement for a chosen period, currency and movement type: a filter card, a
 * busy placeholder, and a statement card with a header, a ribbon, four total cards and a ledger
 * table. ReportsTabState holds the filter values and every widget. Each filter change stores its
 * value, calls refreshView to resync the controls and which date controls are visible, then calls
 * _fetchReport. _fetchReport builds a query for /staff/reports/accounting and hands ListLoad a
 * reply handler that replaces reportData, a redraw through refreshView, and an emit of
 * reportLoaded. build must run before refreshView, which dereferences the widgets, and the first
 * fetch waits for the first showEvent.
 */
#include "ReportsTab.h"

#include "AccountingStatementPrintDialog.h"
#include "StatementParts.h"

#include "core/Api.h"
#include "core/ListLoad.h"
#include "core/Money.h"
#include "printing/NativePrintAndSaveService.h"
#include "printing/StatementFields.h"
#include "ui/Badges.h"
#include "ui/Bidi.h"
#include "ui/Controls.h"
#include "ui/DatePickerDialog.h"
#include "ui/FlowLayout.h"
#include "ui/KeyboardPlace.h"
#include "ui/ProgressRing.h"
#include "ui/RowTable.h"
#include "ui/ScrollPage.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>
#include <vector>

namespace {

// Turns a UTF-8 source literal into a QString so the Arabic labels in the choice tables keep their
// characters.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

// A filter choice: value is what the request carries and what the combo stores as item data; label
// is what the box shows.
struct Choice {
    const char* value;
    const char* label;
};

// The values here are the only ones refreshView and _fetchReport test for. Each one picks which
// date controls are shown and which date parameter is added. The default period "monthly" must be
// one of them, or findData would find no item to select.
const Choice kPeriods[] = {{"daily", "📅 تقرير يومي"},
                           {"weekly", "🗓️ تقرير أسبوعي"},
                           {"monthly", "📊 تقرير شهري"},
                           {"yearly", "📈 تقرير سنوي"},
                           {"custom", "⚙️ مخصص (من - إلى)"}};
// The chosen value goes both into the request's "currency" parameter and to
// StatementFields::showsSyp/showsUsd, which hide or show the pound and dollar lines of the cards.
const Choice kCurrencies[] = {
    {"all", "الكل (SYP + USD)"}, {"SYP", "الليرة السورية (ل.س)"}, {"USD", "الدولار الأمريكي ($)"}};
const Choice kTypes[] = {{"all", "كل الحركات"}, {"income", "الوارد فقط (إيراد)"}, {"expense", "الصادر فقط (مصروف)"}};

// The years offered by both year lists, 2024 to 2028 inclusive; a current year outside this range
// is added by yearList.
constexpr int kFirstListedYear = 2024;
constexpr int kLastListedYear = 2028;
// The range handed to the date picker as its first and last selectable day.
const QDate kFirstPickable(2020, 1, 1);
const QDate kLastPickable(2030, 1, 1);

// A day as requests carry it: 2025-03-07.
QString dayText(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// The query of a table of names and values, each encoded as a URL query component.
QString queryText(const std::vector<std::pair<QString, QString>>& params) {
    // Example: period "monthly", both filters "all", March 2025 gives
    // "period=monthly&currency=all&type=all&month=2025-03". Percent-encoding keeps a value
    // containing '&' or '=' from splitting the query.
    QStringList parts;
    for (const auto& [name, value] : params)
        parts << QString::fromLatin1(QUrl::toPercentEncoding(name)) + QLatin1Char('=') +
                     QString::fromLatin1(QUrl::toPercentEncoding(value));
    return parts.join(QLatin1Char('&'));
}

QString orDash(const Json& record, const char* key) {
    return StatementFields::text(record, key, QStringLiteral("—"));
}

// A list of choices; its box draws the chosen label left to right, so each label is a
// right-to-left run.
void fillCombo(QComboBox* combo, const Choice* choices, size_t count) {
    // The box widens to fit its longest label.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The value rides as item data, so refreshView can find the item again with findData.
    for (size_t i = 0; i < count; ++i)
        combo->addItem(u(choices[i].label), u(choices[i].value));
}

// A control of the filter row with its caption above it; a button without a caption keeps the
// caption's height free so that the row's controls line up.
QWidget* filterGroup(QWidget* parent, const QString& objectName, QWidget* control, const QString& captionText) {
    // An empty caption becomes a single space so the label still takes one line's height. The
    // control is passed to Ui::caption only when there is real caption text.
    auto* group = new QWidget(parent);
    group->setObjectName(objectName);
    auto* col = new QVBoxLayout(group);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(Ui::Space::XSmall);
    // Moves the control, created under another parent, into this group.
    control->setParent(group);
    QLabel* caption = Ui::caption(captionText.isEmpty() ? QStringLiteral(" ") : captionText,
                                  captionText.isEmpty() ? nullptr : control, group);
    col->addWidget(caption);
    col->addWidget(control);
    return group;
}

// One total card of the statement: its title and the Syrian pound and dollar lines.
struct KpiCard {
    // Keys into the report JSON, taken from StatementFields::total(kind) and read by
    // refreshStatement through jsonAt.
    const char* sypKey = nullptr;
    const char* usdKey = nullptr;
    QFrame* frame = nullptr;
    // The line widgets are hidden or shown by the currency filter; the labels receive the
    // formatted figures.
    QWidget* sypLine = nullptr;
    QLabel* syp = nullptr;
    QWidget* usdLine = nullptr;
    QLabel* usd = nullptr;
};

} // namespace

class ReportsTabState {
public:
    // Dates start from NativePrintAndSaveService::now(). The custom range runs from the first of
    // the current month to today. The load starts busy so the constructor's refreshView shows the
    // busy placeholder, not an empty statement, until the first fetch on show finishes.
    explicit ReportsTabState(ReportsTab* tab) : m_tab(tab) {
        const QDate today = NativePrintAndSaveService::now().date();
        dailyDate = today;
        weekDate = today;
        month = today.month();
        year = today.year();
        customFrom = QDate(today.year(), today.month(), 1);
        customTo = today;
        load.setBusy(true);
    }

    ReportsTab* m_tab;
    QScrollArea* scrollController = nullptr;
    ListLoad load; // its busy flag is isLoading
    // Starts as an empty object, which _openPrintPreviewDialog treats as nothing to print.
    Json reportData = Json::object();
    QString period = QStringLiteral("monthly");
    QString currencyFilter = QStringLiteral("all");
    QString typeFilter = QStringLiteral("all");
    QDate dailyDate;
    QDate weekDate;
    // Placeholders; the constructor overwrites month and year with today's.
    int month = 1;
    int year = 2024;
    QDate customFrom;
    QDate customTo;

    // Makes showEvent fetch only on the first show.
    bool firstShow = true;
    // Set by each successful reply and passed to setRowCount by refreshStatement, which then
    // clears it. Only the first redraw after new data passes true.
    bool dataChanged = true;

    QComboBox* periodCombo = nullptr;
    QWidget* dailyGroup = nullptr;
    QPushButton* dailyButton = nullptr;
    QWidget* weekGroup = nullptr;
    QPushButton* weekButton = nullptr;
    QWidget* monthGroup = nullptr;
    QComboBox* monthCombo = nullptr;
    QWidget* yearGroup = nullptr;
    QComboBox* yearCombo = nullptr;
    QWidget* yearlyGroup = nullptr;
    QComboBox* yearlyCombo = nullptr;
    QWidget* fromGroup = nullptr;
    QPushButton* fromButton = nullptr;
    QWidget* toGroup = nullptr;
    QPushButton* toButton = nullptr;
    QComboBox* currencyCombo = nullptr;
    QComboBox* typeCombo = nullptr;

    QWidget* busy = nullptr;
    QFrame* statement = nullptr;
    StatementHeader header;
    StatementRibbon ribbon;
    std::vector<KpiCard> cards;
    Ui::RowTable* table = nullptr;

    // A report counts as loading exactly while the ListLoad is busy.
    bool isLoading() const { return load.busy(); }
    const Json& rows() const;

    void build();
    void buildFilters(QWidget* page, QVBoxLayout* col);
    void buildStatement(QWidget* page, QVBoxLayout* col);
    KpiCard _buildStatementKpiCard(QWidget* parent, const QString& title, const char* kind, Ui::Tone tone);
    QComboBox* yearList(QWidget* parent, const QString& objectName);
    void refreshView();
    void refreshStatement();
    void bindRow(Ui::TableRow& row, int index);

    void _fetchReport();
    void _openPrintPreviewDialog();
    void _pickDate(QDate ReportsTabState::*field, const QString& helpText);
    static QString _formatNumber(const Json& value) { return Money::formatNumber(value); }
};

// The ledger records, which the table reads through bindRow and dataCount.
const Json& ReportsTabState::rows() const {
    // A loaded report always holds a list or nothing under "statement_rows" (see _fetchReport).
    return StatementFields::rows(reportData);
}

void ReportsTabState::build() {
    auto* outer = new QVBoxLayout(m_tab);
    outer->setContentsMargins(0, 0, 0, 0);
    const Ui::ScrollPage scroll =
        Ui::scrollPage(m_tab, QStringLiteral("reportsScroll"), Ui::Space::Page, Ui::Space::Large);
    // Must be stored before buildStatement runs, since the ledger table takes this scroll area's
    // viewport as its page viewport.
    scrollController = scroll.area;
    outer->addWidget(scrollController);
    QWidget* page = scroll.page;
    QVBoxLayout* col = scroll.column;

    Ui::Header header = Ui::sectionHeader(
        QStringLiteral("🏦 كشف الحساب والتقارير المالية (Account Statement)"),
        QStringLiteral("كشف حساب بنكي تفصيلي للحركات، الصادر، الوارد، الأرصدة الافتتاحية والختامية، وتصدير PDF"), page);
    header.title->setObjectName(QStringLiteral("reportsTitle"));
    QPushButton* print =
        Ui::button(QStringLiteral("🖨️ طباعة الكشف المالي"), QStringLiteral("reportsPrint"), page);
    // The print and PDF buttons both open the same preview dialog with the loaded report.
    QObject::connect(print, &QPushButton::clicked, m_tab, [this] { _openPrintPreviewDialog(); });
    QPushButton* pdf =
        Ui::button(QStringLiteral("📥 تحميل PDF"), QStringLiteral("reportsPdf"), page, Ui::Button::Outline);
    QObject::connect(pdf, &QPushButton::clicked, m_tab, [this] { _openPrintPreviewDialog(); });
    QToolButton* refresh =
        Ui::iconButton(QStringLiteral("⟳"), QStringLiteral("تحديث الكشف"), QStringLiteral("reportsRefresh"), page);
    // Re-requests the report with the current filters, without changing any of them.
    QObject::connect(refresh, &QToolButton::clicked, m_tab, [this] { _fetchReport(); });
    header.trailing->addWidget(print);
    header.trailing->addWidget(pdf);
    header.trailing->addWidget(refresh);
    col->addWidget(header.widget);

    buildFilters(page, col);

    // refreshView toggles this placeholder and the statement card through Ui::showLoadState.
    busy = Ui::busyState(page, QStringLiteral("reportsBusy"));
    busy->setMinimumHeight(240);
    col->addWidget(busy);
    buildStatement(page, col);
    col->addStretch();
}

// Called twice, once for the monthly year list and once for the yearly one, and both share the
// single year field. The list is fixed when built. Example: a current year of 2023 is inserted
// first, before 2024; 2030 is appended after 2028.
QComboBox* ReportsTabState::yearList(QWidget* parent, const QString& objectName) {
    auto* combo = new Ui::ComboBox(parent);
    combo->setObjectName(objectName);
    for (int y = kFirstListedYear; y <= kLastListedYear; ++y)
        combo->addItem(QString::number(y), y);
    // A current year outside the list is shown in its place in the order (the request carries it).
    if (year < kFirstListedYear)
        combo->insertItem(0, QString::number(year), year);
    else if (year > kLastListedYear)
        combo->addItem(QString::number(year), year);
    // QComboBox::activated fires only on a user pick, so the setCurrentIndex calls in refreshView
    // do not loop back here. refreshView then moves the other year list to the same year.
    QObject::connect(combo, &QComboBox::activated, m_tab, [this, combo](int index) {
        year = combo->itemData(index).toInt();
        refreshView();
        _fetchReport();
    });
    return combo;
}

// Every date and period control is added to the flow up front; refreshView hides the ones that do
// not belong to the chosen period.
void ReportsTabState::buildFilters(QWidget* page, QVBoxLayout* col) {
    QFrame* card = Ui::box(Ui::Box::Card, page);
    card->setObjectName(QStringLiteral("reportsFilters"));
    auto* cardCol = new QVBoxLayout(card);
    cardCol->setContentsMargins(Ui::Space::Large, Ui::Space::Large, Ui::Space::Large, Ui::Space::Large);
    cardCol->setSpacing(Ui::Space::Medium);
    cardCol->addWidget(Ui::label(QStringLiteral("⚙️ خيارات وتخصيص الفترة والعملة:"), card,
                                 Ui::Text::Heading));
    auto* controls = new QWidget(card);
    auto* flow = new FlowLayout(controls, Ui::Space::Medium, Ui::Space::Medium);
    cardCol->addWidget(controls);

    // A list of choices with its caption; a pick is stored, shown and loaded at once.
    auto choiceList = [&](const char* name, const Choice* choices, size_t count, QString ReportsTabState::*field,
                          const QString& captionText) {
        auto* combo = new Ui::ComboBox(controls);
        combo->setObjectName(QLatin1String(name));
        fillCombo(combo, choices, count);
        QObject::connect(combo, &QComboBox::activated, m_tab, [this, combo, field](int index) {
            this->*field = combo->itemData(index).toString();
            refreshView();
            _fetchReport();
        });
        flow->addWidget(filterGroup(controls, QLatin1String(name) + QStringLiteral("Group"), combo, captionText));
        return combo;
    };

    periodCombo = choiceList("reportsPeriod", kPeriods, std::size(kPeriods), &ReportsTabState::period,
                             QStringLiteral("نوع الفترة الزمنية"));

    // The button starts with no text; refreshView writes the label and date. A blank caption keeps
    // it aligned with the captioned controls.
    auto dateButton = [&](const QString& objectName, QDate ReportsTabState::*field, const QString& helpText,
                          QPushButton** button) {
        *button = Ui::button(QString(), objectName, controls, Ui::Button::Outline);
        QObject::connect(*button, &QPushButton::clicked, m_tab,
                         [this, field, helpText] { _pickDate(field, helpText); });
        QWidget* group = filterGroup(controls, objectName + QStringLiteral("Group"), *button, QString());
        flow->addWidget(group);
        return group;
    };
    dailyGroup =
        dateButton(QStringLiteral("reportsDaily"), &ReportsTabState::dailyDate, QStringLiteral("اليوم"), &dailyButton);
    weekGroup = dateButton(QStringLiteral("reportsWeek"), &ReportsTabState::weekDate, QStringLiteral("تاريخ الأسبوع"),
                           &weekButton);

    // Items carry the month numbers 1 to 12 as data, matched against month by refreshView.
    monthCombo = new Ui::ComboBox(controls);
    monthCombo->setObjectName(QStringLiteral("reportsMonth"));
    for (int m = 1; m <= 12; ++m)
        monthCombo->addItem(QStringLiteral("شهر ") + QString::number(m), m);
    QObject::connect(monthCombo, &QComboBox::activated, m_tab, [this](int index) {
        month = monthCombo->itemData(index).toInt();
        refreshView();
        _fetchReport();
    });
    monthGroup = filterGroup(controls, QStringLiteral("reportsMonthGroup"), monthCombo, QStringLiteral("الشهر"));
    flow->addWidget(monthGroup);
    // Shown beside the month list only for the monthly period.
    yearCombo = yearList(controls, QStringLiteral("reportsYear"));
    yearGroup = filterGroup(controls, QStringLiteral("reportsYearGroup"), yearCombo, QStringLiteral("السنة"));
    flow->addWidget(yearGroup);
    // Shown alone for the yearly period; it writes the same year field.
    yearlyCombo = yearList(controls, QStringLiteral("reportsYearly"));
    yearlyGroup =
        filterGroup(controls, QStringLiteral("reportsYearlyGroup"), yearlyCombo, QStringLiteral("تحديد السنة"));
    flow->addWidget(yearlyGroup);

    fromGroup =
        dateButton(QStringLiteral("reportsFrom"), &ReportsTabState::customFrom, QStringLiteral("من"), &fromButton);
    toGroup = dateButton(QStringLiteral("reportsTo"), &ReportsTabState::customTo, QStringLiteral("إلى"), &toButton);

    currencyCombo = choiceList("reportsCurrency", kCurrencies, std::size(kCurrencies), &ReportsTabState::currencyFilter,
                               QStringLiteral("العملة المحددة"));
    typeCombo = choiceList("reportsType", kTypes, std::size(kTypes), &ReportsTabState::typeFilter,
                           QStringLiteral("نوع الحركة"));

    // Fetches with the filters as they stand, the same as the header's refresh button.
    QPushButton* update = Ui::button(QStringLiteral("تحديث الكشف"), QStringLiteral("reportsUpdate"), controls);
    QObject::connect(update, &QPushButton::clicked, m_tab, [this] { _fetchReport(); });
    flow->addWidget(filterGroup(controls, QStringLiteral("reportsUpdateGroup"), update, QString()));

    col->addWidget(card);
}

// Builds one tinted total card. Its amount labels are named from kind, for example
// "reportsKpi_income_syp" and "reportsKpi_income_usd".
KpiCard ReportsTabState::_buildStatementKpiCard(QWidget* parent, const QString& title, const char* kind,
                                                Ui::Tone tone) {
    KpiCard card;
    card.sypKey = StatementFields::total(kind).sypKey;
    card.usdKey = StatementFields::total(kind).usdKey;
    const QString name = QStringLiteral("reportsKpi_") + QLatin1String(kind);
    card.frame = Ui::box(Ui::Box::Tinted, parent, tone);
    card.frame->setObjectName(name);
    auto* col = new QVBoxLayout(card.frame);
    col->setContentsMargins(Ui::Space::Medium, Ui::Space::Medium, Ui::Space::Medium, Ui::Space::Medium);
    col->setSpacing(Ui::Space::Small);
    QLabel* caption = Ui::label(title, card.frame, Ui::Text::ToneStrong, tone);
    caption->setWordWrap(true);
    col->addWidget(caption);
    // Adds one currency line: the amount label, a stretch, then the currency suffix. The widget
    // and label are written out through the pointer arguments.
    auto line = [&](QWidget** lineWidget, QLabel** amount, const QString& suffix, const QString& amountName) {
        *lineWidget = new QWidget(card.frame);
        auto* row = new QHBoxLayout(*lineWidget);
        row->setContentsMargins(0, 0, 0, 0);
        *amount = Ui::label(QString(), *lineWidget, Ui::Text::Figure, tone);
        (*amount)->setObjectName(amountName);
        row->addWidget(*amount);
        row->addStretch();
        row->addWidget(Ui::label(suffix, *lineWidget, Ui::Text::Small));
        col->addWidget(*lineWidget);
    };
    line(&card.sypLine, &card.syp, QStringLiteral("ل.س"), name + QStringLiteral("_syp"));
    line(&card.usdLine, &card.usd, QStringLiteral("USD"), name + QStringLiteral("_usd"));
    col->addStretch();
    // Returned by value; its pointers refer to widgets owned by the card's frame.
    return card;
}

void ReportsTabState::buildStatement(QWidget* page, QVBoxLayout* col) {
    statement = Ui::box(Ui::Box::Card, page);
    statement->setObjectName(QStringLiteral("reportsStatement"));
    auto* v = new QVBoxLayout(statement);
    v->setContentsMargins(Ui::Space::Page, Ui::Space::Page, Ui::Space::Page, Ui::Space::Page);
    v->setSpacing(Ui::Space::Medium);

    header = StatementHeader::build(statement, v, QStringLiteral("reports"),
                                    QStringLiteral("DOCUMENT TYPE: ACCOUNT STATEMENT"), false);
    v->addWidget(Ui::divider(statement));
    ribbon = StatementRibbon::build(statement, v, QStringLiteral("reports"));

    auto* kpis = new QHBoxLayout;
    kpis->setSpacing(Ui::Space::Medium);
    // Opening, income, expense and closing, each laid out with an equal stretch of 1.
    cards = {
        _buildStatementKpiCard(statement, QStringLiteral("الرصيد الافتتاحي (السابق)"), "opening", Ui::Tone::Neutral),
        _buildStatementKpiCard(statement, QStringLiteral("إجمالي الوارد (دائن / إيرادات)"), "income",
                               Ui::Tone::Success),
        _buildStatementKpiCard(statement, QStringLiteral("إجمالي الصادر (مدين / مصروفات)"), "expense",
                               Ui::Tone::Danger),
        _buildStatementKpiCard(statement, QStringLiteral("الرصيد الختامي الحالي"), "closing", Ui::Tone::Accent)};
    for (const KpiCard& card : cards)
        kpis->addWidget(card.frame, 1);
    v->addLayout(kpis);

    v->addWidget(
        Ui::label(QStringLiteral("📑 حركات كشف الحساب التفصيلي (Transactions Ledger):"), statement, Ui::Text::Heading));
    // Eight columns, indexed 0 to 7 by bindRow in this order.
    table = new Ui::RowTable(statement, {{QStringLiteral("#"), 0, 60},
                                         {QStringLiteral("التاريخ")},
                                         {QStringLiteral("المرجع / الفاتورة")},
                                         {QStringLiteral("البيان وتفاصيل الحركة"), 0, 220},
                                         {QStringLiteral("العملة"), 0, 80},
                                         {QStringLiteral("الوارد (+) دائن")},
                                         {QStringLiteral("الصادر (-) مدين")},
                                         {QStringLiteral("الرصيد التراكمي")}});
    table->setObjectName(QStringLiteral("reportsLedger"));
    table->setAccessibleName(QStringLiteral("حركات كشف الحساب التفصيلي"));
    table->setStriped(true);
    table->setPageViewport(scrollController->viewport());
    // The table pulls its data on demand: dataCount for the row count and bindRow to fill each row
    // from rows().
    table->bindRow = [this](Ui::TableRow& row, int index) { bindRow(row, index); };
    table->dataCount = [this] { return int(rows().size()); };
    v->addWidget(table);
    col->addWidget(statement);
}

// Moves every control to the stored state. A value findData cannot match yields index -1 and
// clears that box. Only the current period's groups stay visible; monthly shows both the month and
// the year list.
void ReportsTabState::refreshView() {
    periodCombo->setCurrentIndex(periodCombo->findData(period));
    currencyCombo->setCurrentIndex(currencyCombo->findData(currencyFilter));
    typeCombo->setCurrentIndex(typeCombo->findData(typeFilter));
    monthCombo->setCurrentIndex(monthCombo->findData(month));
    yearCombo->setCurrentIndex(yearCombo->findData(year));
    yearlyCombo->setCurrentIndex(yearlyCombo->findData(year));
    // A push button lays its label out left to right: the label and its date in a right-to-left run.
    dailyButton->setText(QStringLiteral("اليوم: ") + Ui::ltr(dayText(dailyDate)));
    weekButton->setText(QStringLiteral("تاريخ الأسبوع: ") + Ui::ltr(dayText(weekDate)));
    fromButton->setText(QStringLiteral("من: ") + Ui::ltr(dayText(customFrom)));
    toButton->setText(QStringLiteral("إلى: ") + Ui::ltr(dayText(customTo)));
    for (QPushButton* b : {dailyButton, weekButton, fromButton, toButton})
        b->setAccessibleName(Ui::plain(b->text()));
    dailyGroup->setVisible(period == QLatin1String("daily"));
    weekGroup->setVisible(period == QLatin1String("weekly"));
    monthGroup->setVisible(period == QLatin1String("monthly"));
    yearGroup->setVisible(period == QLatin1String("monthly"));
    yearlyGroup->setVisible(period == QLatin1String("yearly"));
    fromGroup->setVisible(period == QLatin1String("custom"));
    toGroup->setVisible(period == QLatin1String("custom"));

    // The statement is redrawn only when no request is running; while one is, showLoadState shows
    // the busy placeholder in its place.
    if (!isLoading())
        refreshStatement();
    Ui::showLoadState(isLoading(), true, busy, statement);
}

// Fills the header, ribbon, cards and table from reportData. The header receives the current time
// from now().
void ReportsTabState::refreshStatement() {
    const StatementFields f = StatementFields::read(reportData);
    const int count = int(rows().size());
    header.fill(f, NativePrintAndSaveService::now());
    // The ribbon and the cards follow the tab's own currency filter, not the report's "currency".
    ribbon.fill(f, QStringLiteral("الفترة: "), currencyFilter, count);
    const bool showSyp = StatementFields::showsSyp(currencyFilter);
    const bool showUsd = StatementFields::showsUsd(currencyFilter);
    for (KpiCard& card : cards) {
        // A key missing from the report is still looked up through jsonAt and formatted by
        // Money::formatNumber.
        card.syp->setText(Ui::ltr(_formatNumber(jsonAt(reportData, card.sypKey))));
        card.usd->setText(Ui::ltr(QStringLiteral("$") + _formatNumber(jsonAt(reportData, card.usdKey))));
        card.sypLine->setVisible(showSyp);
        card.usdLine->setVisible(showUsd);
    }
    // The count comes from rows(), so a report without a list gives an empty ledger.
    table->setRowCount(count, dataChanged, dataChanged);
    dataChanged = false;
}

// index lies in 0 to count-1, as given by dataCount. The first column numbers rows from 1.
void ReportsTabState::bindRow(Ui::TableRow& row, int index) {
    const Json& record = rows()[size_t(index)];
    row.setText(0, QString::number(index + 1));
    row.setText(1, orDash(record, "date"));
    row.setText(2, orDash(record, "ref"), true);
    row.setText(3, StatementFields::description(record));
    row.setText(4, orDash(record, "currency"));
    // Only one of the two amount columns gets a signed, toned figure; the other shows a dash.
    if (StatementFields::isInflow(record)) {
        row.setToneText(5, QStringLiteral("+") + _formatNumber(jsonAt(record, "inflow")), Ui::Tone::Success, true);
        row.setText(6, QStringLiteral("—"), true);
    } else {
        row.setText(5, QStringLiteral("—"), true);
        row.setToneText(6, QStringLiteral("-") + _formatNumber(jsonAt(record, "outflow")), Ui::Tone::Danger, true);
    }
    row.setText(7, _formatNumber(jsonAt(record, "balance")), true);
}

// Example: a monthly period with year 2025 and month 3 adds month=2025-03, the month padded to two
// digits with zeros. The period, currency and type parameters are always sent first.
void ReportsTabState::_fetchReport() {
    std::vector<std::pair<QString, QString>> params{{QStringLiteral("period"), period},
                                                    {QStringLiteral("currency"), currencyFilter},
                                                    {QStringLiteral("type"), typeFilter}};
    if (period == QLatin1String("daily"))
        params.emplace_back(QStringLiteral("date"), dayText(dailyDate));
    else if (period == QLatin1String("weekly"))
        params.emplace_back(QStringLiteral("week_date"), dayText(weekDate));
    else if (period == QLatin1String("monthly"))
        params.emplace_back(QStringLiteral("month"),
                            QStringLiteral("%1-%2").arg(year).arg(month, 2, 10, QLatin1Char('0')));
    else if (period == QLatin1String("yearly"))
        params.emplace_back(QStringLiteral("year"), QString::number(year));
    else if (period == QLatin1String("custom")) {
        // A range whose start is after its end goes as chosen: the back-end judges it.
        params.emplace_back(QStringLiteral("from"), dayText(customFrom));
        params.emplace_back(QStringLiteral("to"), dayText(customTo));
    }
    load.start(
        m_tab, Api::get(QStringLiteral("/staff/reports/accounting?") + queryText(params)),
        [this](const Json& reply) {
            // A missing or null "data" becomes an empty report. Any other non-object throws before
            // reportData is touched, so the shown report stays as it was.
            const Json& data = jsonAt(reply, "data");
            if (!data.is_null() && !data.is_object())
                throw std::runtime_error("the report is not an object");
            Json report = data.is_object() ? data : Json::object();
            StatementFields::rows(report); // a list or nothing; any other shape keeps what is shown
            // The new report replaces the old one whole, and dataChanged marks the table for a
            // full reset on the next redraw.
            reportData = std::move(report);
            dataChanged = true;
        },
        [this] { refreshView(); }, [this](const Api::Result&) { emit m_tab->reportLoaded(); });
}

// Opens the picker on the field's current day, limited to kFirstPickable through kLastPickable. A
// chosen day is stored in the field named by the member pointer, then the tab redraws and fetches
// again.
void ReportsTabState::_pickDate(QDate ReportsTabState::*field, const QString& helpText) {
    DatePickerDialog::Options o;
    o.current = this->*field;
    o.first = kFirstPickable;
    o.last = kLastPickable;
    o.helpText = helpText;
    // The picker is the tab's child: it does not answer once the tab has gone.
    DatePickerDialog::pick(m_tab, o, [this, field](const QDate& day) {
        this->*field = day;
        refreshView();
        _fetchReport();
    });
}

// A report whose "data" was null is also an empty object, so it likewise opens no dialog.
void ReportsTabState::_openPrintPreviewDialog() {
    if (reportData.empty())
        return; // nothing loaded yet
    AccountingStatementPrintDialog::open(m_tab, reportData);
}

// The layout direction is set before build so the widgets built there inherit right-to-left. build
// must come before refreshView, which uses its widgets. No fetch happens here; it waits for the
// first show.
ReportsTab::ReportsTab(QWidget* parent) : QWidget(parent), d(std::make_unique<ReportsTabState>(this)) {
    setObjectName(QStringLiteral("reportsTab"));
    setLayoutDirection(Qt::RightToLeft);
    d->build();
    d->refreshView();
}

ReportsTab::~ReportsTab() = default;

// Later shows keep the loaded report; only the refresh and update buttons or a filter change fetch
// again.
void ReportsTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (d->firstShow) {
        d->firstShow = false;
        d->_fetchReport();
    }
}
