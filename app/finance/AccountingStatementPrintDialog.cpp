/*
 * Builds a fixed, paper-like preview of an account statement from a report JSON and offers
 * printing, PDF saving and printer options on it. The constructor lays out the whole sheet once:
 * header, ribbon, four total boxes, the ledger table and signature lines, all read from the report
 * the dialog stores. The ledger's bindRow reads its records straight out of that stored report, so
 * the table depends on it for the dialog's whole life. Each of the three actions rebuilds the
 * statement HTML from the report. Only saving keeps state: the isSaving flag, which refreshView
 * mirrors on the save button.
 */
#include "AccountingStatementPrintDialog.h"

#include "StatementParts.h"

#include "core/AppState.h"
#include "core/Guard.h"
#include "ui/MessageBar.h"
#include "core/Money.h"
#include "printing/NativePrintAndSaveService.h"
#include "printing/PrinterOptionsDialog.h"
#include "printing/SavedFileBar.h"
#include "printing/StatementFields.h"
#include "ui/Badges.h"
#include "ui/Bidi.h"
#include "ui/ProgressRing.h"
#include "ui/RowTable.h"
#include "ui/Widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <array>
#include <cmath>
#include <optional>

namespace {

// The ledger's share of the sheet per column, and the narrowest sheet it is laid out for (a wider
// sheet widens every column in the same ratio).
constexpr std::array<double, 8> kColumnShares = {0.8, 1.8, 2.2, 4.2, 1.2, 2.2, 2.2, 2.4};
// The shares add up to 17, so one share unit is about 50.6 px of this width.
constexpr int kLedgerWidth = 860;
constexpr int kNumberColumnMinimum = 48; // four digits and the cell's padding
constexpr int kLedgerRowHeight = 44;     // a description may take two lines

// Turns the shares into pixel widths as round(860 × share / 17). That gives 40, 91, 111, 212, 61,
// 111, 111 and 121 (858 in all, since rounding loses 2). The number column's 40 is under 48, so
// the missing 8 px come out of the description column, which ends at 48 and 204. The heads pair
// with kColumnShares by index, so both must keep eight entries in the same order.
std::vector<Ui::RowTable::Column> ledgerColumns() {
    const char* const heads[] = {"#",      "التاريخ",    "المرجع / الفاتورة", "البيان وتفاصيل العملية",
                                 "العملة", "الوارد (+)", "الصادر (-)",        "الرصيد"};
    double total = 0;
    for (double share : kColumnShares)
        total += share;
    std::vector<Ui::RowTable::Column> columns;
    for (size_t i = 0; i < kColumnShares.size(); ++i)
        columns.push_back({QString::fromUtf8(heads[i]), int(std::lround(kLedgerWidth * kColumnShares[i] / total)), 0});
    if (columns[0].width < kNumberColumnMinimum) {
        columns[3].width -= kNumberColumnMinimum - columns[0].width;
        columns[0].width = kNumberColumnMinimum;
    }
    return columns;
}

// bindRow uses designated initialisers to set only the fields that differ from these defaults.
struct CellLook {
    Qt::Alignment align = Qt::AlignLeading;
    std::optional<Ui::Tone> tone = std::nullopt;
    bool isBold = false;
};

} // namespace

// Holds the dialog's widget pointers and save flag behind the dialog's unique_ptr, plus the static
// helpers _buildView uses to make the total boxes and the ledger cells.
class AccountingStatementPrintDialogState {
public:
    // True from the save click until the save ends by any path; refreshView shows it as the save
    // button's busy state.
    bool isSaving = false;
    Ui::BusyButton* saveButton = nullptr;
    Ui::RowTable* table = nullptr;

    static QString _formatNumber(const Json& value) { return Money::formatNumber(value); }

    static QFrame* _buildPrintKpi(QWidget* parent, const QString& title, const Json& report, const char* kind,
                                  Ui::Tone tone);
    // One header cell: bold, centred.
    static void _tableHeader(QLabel* cell);
    // One data cell; the start of the line, slate and plain unless told otherwise.
    static QLabel* _tableCell(Ui::TableRow& row, int column, const QString& text, const CellLook& look = {});
};

// Names the box statementKpi_<kind> and its figures with the suffixes _syp and _usd. Which figures
// appear depends on the report's currency, so a box may hold its title with one line, two lines or
// none. The JSON keys read come from StatementFields::total(kind); for example, "income" picks
// that total's sypKey and usdKey.
QFrame* AccountingStatementPrintDialogState::_buildPrintKpi(QWidget* parent, const QString& title, const Json& report,
                                                            const char* kind, Ui::Tone tone) {
    const QString name = QStringLiteral("statementKpi_") + QLatin1String(kind);
    const StatementFields::Total& total = StatementFields::total(kind);
    const QString currency = StatementFields::read(report).currency;
    QFrame* box = Ui::box(Ui::Box::Tinted, parent, tone);
    box->setObjectName(name);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(Ui::Space::Medium, Ui::Space::Medium, Ui::Space::Medium, Ui::Space::Medium);
    col->setSpacing(Ui::Space::XSmall);
    QLabel* caption = Ui::label(title, box, Ui::Text::ToneStrong, tone);
    caption->setWordWrap(true);
    col->addWidget(caption);
    if (StatementFields::showsSyp(currency)) {
        QLabel* syp = Ui::label(Ui::ltr(_formatNumber(jsonAt(report, total.sypKey))) + QStringLiteral(" ل.س"), box,
                                Ui::Text::ToneStrong, tone);
        syp->setObjectName(name + QStringLiteral("_syp"));
        col->addWidget(syp);
    }
    if (StatementFields::showsUsd(currency)) {
        QLabel* usd = Ui::label(
            Ui::ltr(QStringLiteral("$") + _formatNumber(jsonAt(report, total.usdKey)) + QStringLiteral(" USD")), box,
            Ui::Text::ToneStrong, tone);
        usd->setObjectName(name + QStringLiteral("_usd"));
        col->addWidget(usd);
    }
    col->addStretch();
    return box;
}

void AccountingStatementPrintDialogState::_tableHeader(QLabel* cell) {
    QFont bold = cell->font();
    bold.setBold(true);
    cell->setFont(bold);
    cell->setAlignment(Qt::AlignCenter);
}

QLabel* AccountingStatementPrintDialogState::_tableCell(Ui::TableRow& row, int column, const QString& text,
                                                        const CellLook& look) {
    // A tone in look goes through setToneText; without one, the row's plain setText is used.
    QLabel* cell =
        look.tone ? row.setToneText(column, text, *look.tone, look.isBold) : row.setText(column, text, look.isBold);
    // Vertical centring is always added, so look.align only chooses the horizontal side.
    cell->setAlignment(look.align | Qt::AlignVCenter);
    return cell;
}

// Builds the whole sheet once; refreshView then sets the save button from isSaving, which is false
// at this point.
AccountingStatementPrintDialog::AccountingStatementPrintDialog(Json report, QWidget* parent)
    : Ui::Dialog(parent, QStringLiteral("accountingStatementPrintDialog"), 960, Ui::Dialog::BodyKind::Scrolling),
      m_report(std::move(report)), m_state(std::make_unique<AccountingStatementPrintDialogState>()) {
    _buildView();
    refreshView();
}

AccountingStatementPrintDialog::~AccountingStatementPrintDialog() = default;

// The returned pointer is only good until the dialog closes, since WA_DeleteOnClose then deletes
// it.
AccountingStatementPrintDialog* AccountingStatementPrintDialog::open(QWidget* parent, const Json& report) {
    auto* dialog = new AccountingStatementPrintDialog(report, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Qualified because the static open above hides QDialog::open inside this class.
    dialog->QDialog::open();
    return dialog;
}

// Spaces anywhere in from or to become underscores; other characters stay. Example: from "A B" and
// to "C" give "كشف_حساب_A_B_C.pdf".
QString AccountingStatementPrintDialog::suggestedFileName(const Json& report) {
    const StatementFields f = StatementFields::read(report);
    QString name = QStringLiteral("كشف_حساب_") + f.from + QLatin1Char('_') + f.to + QStringLiteral(".pdf");
    return name.replace(QLatin1Char(' '), QLatin1Char('_'));
}

void AccountingStatementPrintDialog::_buildView() {
    auto& s = *m_state;
    using State = AccountingStatementPrintDialogState;
    setMaximumHeight(850);
    setTitle(QStringLiteral("🖨️ معاينة طباعة الكشف المالي الرسمي (Print & PDF)"));
    titleLabel()->setObjectName(QStringLiteral("statementTitle"));
    // The heading size keeps the title on one line beside the three actions.
    Ui::setText(titleLabel(), Ui::Text::Heading);
    QPushButton* options = Ui::button(QStringLiteral("⚙️ خيارات الطابعة"),
                                      QStringLiteral("statementPrinterOptions"), this, Ui::Button::Outline);
    connect(options, &QPushButton::clicked, this, [this] { _openPrinterOptions(); });
    addTitleWidget(options);
    s.saveButton = new Ui::BusyButton(QStringLiteral("💾"), QStringLiteral("حفظ PDF (اختيار المكان)"),
                                      QStringLiteral("statementSave"), this);
    Ui::setButton(s.saveButton, Ui::Button::Outline);
    s.saveButton->setRingColour(Ui::strong(Ui::Tone::Primary));
    connect(s.saveButton, &QPushButton::clicked, this, [this] { _handleSavePdf(); });
    addTitleWidget(s.saveButton);
    QPushButton* print = Ui::button(QStringLiteral("🖨️ طباعة الآن (نافذة الطابعات)"),
                                    QStringLiteral("statementPrint"), this, Ui::Button::Filled);
    connect(print, &QPushButton::clicked, this, [this] { _handlePrint(); });
    addTitleWidget(print);
    addCloseButton(QStringLiteral("statementClose"));
    scrollArea()->setObjectName(QStringLiteral("statementSheetScroll"));
    // The sheet is read, not filled in: its view scrolls from the keyboard, and says what it shows.
    scrollArea()->setFocusPolicy(Qt::StrongFocus);
    scrollArea()->setAccessibleName(QStringLiteral("معاينة طباعة الكشف المالي الرسمي"));
    scrollArea()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    const Json& report = m_report;
    const StatementFields f = StatementFields::read(report);
    // A statement_rows that is missing or not an array is read as no rows, so the table shows its
    // single notice row.
    const Json& rowsValue = jsonAt(report, "statement_rows");
    // Static so that its address outlives _buildView. bindRow keeps a pointer to rows, which is
    // either this array or the one inside m_report.
    static const Json noRows = Json::array();
    const Json& rows = rowsValue.is_array() ? rowsValue : noRows;
    // One time reading, taken through the print service, goes into the header.
    const QDateTime now = NativePrintAndSaveService::now();

    QFrame* sheet = Ui::box(Ui::Box::Card, bodyWidget());
    sheet->setObjectName(QStringLiteral("statementSheet"));
    auto* v = new QVBoxLayout(sheet);
    v->setContentsMargins(Ui::Space::Page, Ui::Space::Page, Ui::Space::Page, Ui::Space::Page);
    v->setSpacing(Ui::Space::Medium);
    body()->addWidget(sheet);

    // StatementHeader and StatementRibbon add their own widgets to v, so their place in the sheet
    // follows the order of these calls.
    StatementHeader::build(sheet, v, QStringLiteral("statement"), QStringLiteral("ACCOUNT STATEMENT"), true)
        .fill(f, now);
    QFrame* rule = Ui::box(Ui::Box::Sidebar, sheet); // the dark rule under the header
    rule->setFixedHeight(2);
    v->addWidget(rule);
    // The ribbon gets the real record count, which is 0 for an empty statement even though the
    // table then holds one notice row.
    StatementRibbon::build(sheet, v, QStringLiteral("statement"))
        .fill(f, QStringLiteral("الفترة الزمنية: "), f.currency, int(rows.size()));

    // Totals.
    auto* kpis = new QHBoxLayout;
    kpis->setSpacing(Ui::Space::Medium);
    // Each box gets stretch 1, so the four share the sheet's width equally.
    kpis->addWidget(
        State::_buildPrintKpi(sheet, QStringLiteral("الرصيد الافتتاحي (السابق)"), report, "opening", Ui::Tone::Neutral),
        1);
    kpis->addWidget(State::_buildPrintKpi(sheet, QStringLiteral("إجمالي الوارد (دائن / إيرادات)"), report, "income",
                                          Ui::Tone::Success),
                    1);
    kpis->addWidget(State::_buildPrintKpi(sheet, QStringLiteral("إجمالي الصادر (مدين / مصروفات)"), report, "expense",
                                          Ui::Tone::Danger),
                    1);
    kpis->addWidget(
        State::_buildPrintKpi(sheet, QStringLiteral("الرصيد الختامي الحالي"), report, "closing", Ui::Tone::Accent), 1);
    v->addLayout(kpis);

    // Ledger.
    v->addWidget(Ui::label(QStringLiteral("📋 جدول حركات كشف الحساب التفصيلي:"), sheet, Ui::Text::Heading));
    s.table = new Ui::RowTable(sheet, ledgerColumns(), kLedgerRowHeight);
    s.table->setObjectName(QStringLiteral("statementLedger"));
    s.table->setAccessibleName(QStringLiteral("جدول حركات كشف الحساب التفصيلي"));
    s.table->setStriped(true);
    s.table->setColumnLines(true);
    s.table->setColumnsFillWidth(true);
    s.table->setPageViewport(scrollArea()->viewport());
    // Rows are bound on demand by index. An empty list gives one row (see setRowCount below),
    // which puts the notice in the description column, the widest one.
    s.table->bindRow = [rows = &rows](Ui::TableRow& row, int index) {
        using Look = CellLook;
        if (rows->empty()) {
            State::_tableCell(row, 3, QStringLiteral("لا توجد حركات مالية مسجلة في هذه الفترة."),
                              Look{.align = Qt::AlignCenter, .isBold = true})
                ->setWordWrap(true);
            return;
        }
        // index stays within the list, because the row count equals the list size whenever the
        // list is not empty.
        const Json& record = (*rows)[size_t(index)];
        // The # column counts from 1, so index 0 shows 1.
        State::_tableCell(row, 0, QString::number(index + 1), Look{.align = Qt::AlignCenter});
        // A date with its time takes a second line rather than being cut.
        State::_tableCell(row, 1, StatementFields::text(record, "date"), Look{.align = Qt::AlignCenter})
            ->setWordWrap(true);
        State::_tableCell(row, 2, StatementFields::text(record, "ref"), Look{.isBold = true});
        State::_tableCell(row, 3, StatementFields::description(record))->setWordWrap(true);
        State::_tableCell(row, 4, StatementFields::text(record, "currency"), Look{.align = Qt::AlignCenter});
        // isInflow decides which of the two money columns carries the figure; the other shows a
        // dash. Example: an inflow of 250 shows "+" and the formatted 250 in green, bold, in
        // column 5, and "—" in column 6.
        const bool inflow = StatementFields::isInflow(record);
        if (inflow)
            State::_tableCell(row, 5, QStringLiteral("+") + State::_formatNumber(jsonAt(record, "inflow")),
                              Look{.tone = Ui::Tone::Success, .isBold = true});
        else
            State::_tableCell(row, 5, QStringLiteral("—"));
        if (inflow)
            State::_tableCell(row, 6, QStringLiteral("—"));
        else
            State::_tableCell(row, 6, QStringLiteral("-") + State::_formatNumber(jsonAt(record, "outflow")),
                              Look{.tone = Ui::Tone::Danger, .isBold = true});
        // The balance is shown as each record gives it; nothing is summed here.
        State::_tableCell(row, 7, State::_formatNumber(jsonAt(record, "balance")), Look{.isBold = true});
    };
    // One row when the list is empty, for the notice; otherwise one row per record.
    s.table->setRowCount(rows.empty() ? 1 : int(rows.size()), true, true);
    // The header labels are restyled after setRowCount has built the table; if no child is named
    // rowTableHeader, nothing is restyled.
    if (auto* header = s.table->findChild<Ui::TableRow*>(QStringLiteral("rowTableHeader")))
        for (QLabel* cell : header->findChildren<QLabel*>())
            State::_tableHeader(cell);
    v->addWidget(s.table);

    // Signatures.
    auto* signatures = new QHBoxLayout;
    signatures->setContentsMargins(0, 40, 0, 0);
    // Three signature blocks. A stretch before each and one after the last spread them evenly
    // across the sheet.
    for (const char* who : {"المحاسب المعتمد", "الختم الرسمي للفندق", "مدير الفندق / الإدارة المالية"}) {
        auto* block = new QVBoxLayout;
        block->setSpacing(Ui::Space::Large);
        QLabel* caption = Ui::label(QString::fromUtf8(who), sheet, Ui::Text::Strong);
        caption->setAlignment(Qt::AlignCenter);
        // A line of 36 dots marks the place to sign.
        QLabel* dots = Ui::label(QString(36, QLatin1Char('.')), sheet, Ui::Text::Muted);
        dots->setAlignment(Qt::AlignCenter);
        block->addWidget(caption);
        block->addWidget(dots);
        signatures->addStretch();
        signatures->addLayout(block);
    }
    signatures->addStretch();
    v->addLayout(signatures);
    body()->addStretch(1); // a short statement keeps its boxes at their height

    // The dialog opens at 850 px tall, the maximum set above, keeping its current width; a longer
    // statement scrolls inside the body.
    resize(width(), 850);
}

// Only the save button changes after the build; the sheet itself is never rebuilt.
void AccountingStatementPrintDialog::refreshView() {
    m_state->saveButton->setBusy(m_state->isSaving);
}

// Builds the statement HTML and hands it to the native print path. Any exception, from building or
// from printing, ends in one global error dialog with Guard::describe's text.
void AccountingStatementPrintDialog::_handlePrint() {
    try {
        NativePrintAndSaveService::printWithNativeDialog(NativePrintAndSaveService::buildStatementHtml(m_report));
    } catch (...) {
        AppState::showGlobalErrorDialog(QStringLiteral("تعذر تشغيل أمر الطباعة: ") +
                                            Guard::describe(std::current_exception()),
                                        QStringLiteral("تنبيه أثناء طباعة كشف الحساب"));
    }
}

// Sets the busy state, then opens the save-file dialog, whose callback arrives later. A cancel or
// an empty path just ends the busy state. A chosen path saves the rebuilt HTML and hands the
// outcome to saved. Each callback below ends in done, directly or through fail, so the button
// always leaves its busy state on these paths.
void AccountingStatementPrintDialog::_handleSavePdf() {
    m_state->isSaving = true;
    refreshView();
    auto done = [this] {
        m_state->isSaving = false;
        refreshView();
    };
    // Reports the error first, then calls done so that an error also clears the busy state.
    auto fail = [this, done](std::exception_ptr e) {
        AppState::showGlobalErrorDialog(QStringLiteral("تعذر حفظ كشف الحساب: ") + Guard::describe(e),
                                        QStringLiteral("تنبيه أثناء حفظ كشف الحساب"));
        done();
    };
    // A path means the file was written. nullopt from saveDocument is shown as a red bar asking
    // the user to check the folder's permissions.
    auto saved = [this, done, fail](const std::optional<QString>& path) {
        try {
            if (path) {
                SavedFileBar::show(this, QStringLiteral("✓ تم حفظ كشف الحساب بنجاح في:"), *path);
            } else {
                MessageBar::showError(this, QStringLiteral("تعذر حفظ كشف الحساب، يرجى التحقق من أذونات المجلد."));
            }
            done();
        } catch (...) {
            fail(std::current_exception());
        }
    };
    try {
        NativePrintAndSaveService::showSaveFileDialog(
            this, suggestedFileName(m_report),
            [this, done, fail, saved](const std::optional<QString>& path) {
                try {
                    // A cancelled dialog and an empty path are treated alike: no message, only
                    // done.
                    if (!path || path->isEmpty())
                        return done();
                    // The HTML is built from the report at save time, after the path is chosen.
                    NativePrintAndSaveService::saveDocument(
                        this, NativePrintAndSaveService::buildStatementHtml(m_report), *path, saved);
                } catch (...) {
                    fail(std::current_exception());
                }
            },
            NativePrintAndSaveService::defaultSaveFilter());
    } catch (...) {
        // Catches an exception from opening the save-file dialog itself.
        fail(std::current_exception());
    }
}

void AccountingStatementPrintDialog::_openPrinterOptions() {
    try {
        // The options dialog gets ready-made statement HTML, the strings "statement" and "a4", and
        // the suggested file name, all computed before it is created.
        auto* dialog = new PrinterOptionsDialog(
            QStringLiteral("إعدادات وخيارات طباعة كشف الحساب"), QStringLiteral("statement"), QStringLiteral("a4"),
            NativePrintAndSaveService::buildStatementHtml(m_report), suggestedFileName(m_report), this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    } catch (...) {
        // Not this dialog's to report: the error is logged as any unhandled one, and nothing opens.
        Guard::reportUnhandled(Guard::describe(std::current_exception()));
    }
}
