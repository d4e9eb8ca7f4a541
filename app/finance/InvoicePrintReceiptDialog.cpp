/*
 * Shows one invoice as either an 80mm thermal receipt or an A4 invoice and lets the user print it,
 * save it as PDF or open printer options. The dialog keeps the raw invoice JSON and reads it into
 * InvoiceFields on each redraw. refreshView is the single redraw path: it syncs the layout chips,
 * rebuilds the preview only when the layout changed, and relabels the print button. If any step
 * throws, it swaps in an error view with its own action row. Saving runs through two asynchronous
 * callbacks, a file dialog and then the save itself. isSaving is held true across them so the save
 * button shows busy until either one ends.
 */
#include "InvoicePrintReceiptDialog.h"

#include "core/AppState.h"
#include "core/Guard.h"
#include "ui/MessageBar.h"
#include "core/Money.h"
#include "core/ProcessExit.h"
#include "printing/InvoiceFields.h"
#include "printing/NativePrintAndSaveService.h"
#include "printing/PrinterOptionsDialog.h"
#include "printing/SavedFileBar.h"
#include "ui/Badges.h"
#include "ui/Bidi.h"
#include "ui/Chips.h"
#include "ui/ProgressRing.h"
#include "ui/Widgets.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// Mutable state of one dialog: the chosen layout, the saving flag, and the widgets _buildView
// creates and refreshView and _showView later update.
class InvoicePrintReceiptDialogState {
public:
    // Either "thermal" or "a4", the same keys the choice group registers; any other value is
    // treated as A4 by every thermal check.
    QString printMode = QStringLiteral("thermal");
    // True from the start of a save until its done callback; refreshView copies it onto the save
    // button's busy state.
    bool isSaving = false;

    Ui::ChoiceGroup* layouts = nullptr;
    Ui::Chip* thermalChip = nullptr;
    Ui::Chip* a4Chip = nullptr;
    QScrollArea* previewArea = nullptr;
    Ui::BusyButton* saveButton = nullptr;
    QPushButton* printButton = nullptr;
    // The buttons shown with the preview; _showView hides them whenever errorActions are shown,
    // and the reverse.
    std::vector<QWidget*> mainActions;
    QWidget* errorView = nullptr;
    QLabel* errorText = nullptr;
    std::vector<QWidget*> errorActions;
    QString shownMode; // the layout the preview holds; empty until one is built
};

namespace {

// The drawn barcode of the receipt preview: the same 24 bars for every invoice.
class ReceiptBarcodePainter : public QWidget {
public:
    explicit ReceiptBarcodePainter(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("receiptBarcode"));
        setFixedSize(220, 36);
    }

    // A repeating six-bar pattern of widths 3,2,1,3,1,2 (i=0..5), so every invoice gets the
    // identical barcode.
    static int barWidth(int i) { return i % 3 == 0 ? 3 : (i % 2 == 1 ? 2 : 1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Ui::colour(Ui::Colour::Surface));
        p.setPen(Ui::colour(Ui::Colour::Border));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        constexpr int bars = 24, barHeight = 28;
        // With that pattern the 24 bars ink 4×12 = 48 pixels, so at the fixed width of 220 each
        // gap is (220−48)/25 = 6.88 pixels.
        int inked = 0;
        for (int i = 0; i < bars; ++i)
            inked += barWidth(i);
        // Equal gaps before, between and after the bars; physical left to right in both directions.
        const double gap = double(width() - inked) / (bars + 1);
        double x = gap;
        // Centres the 28-pixel bars in the 36-pixel height: top = (36−28)/2 = 4.
        const int top = (height() - barHeight) / 2;
        for (int i = 0; i < bars; ++i) {
            p.fillRect(QRectF(x, top, barWidth(i), barHeight), Qt::black);
            x += barWidth(i) + gap;
        }
    }
};

// Builds a wrapping plain-text label; an empty css or name leaves the style sheet or object name
// unset, so callers can pass the text alone.
QLabel* text(QWidget* parent, const QString& value, const QString& css = QString(), const QString& name = QString()) {
    auto* label = new QLabel(value, parent);
    label->setTextFormat(Qt::PlainText); // record values are never markup
    label->setWordWrap(true);
    if (!css.isEmpty())
        label->setStyleSheet(css);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

// Formats the number through Money and lets Ui::amountText join it with the currency, so every
// preview amount shares one format.
QString amount(double value, const QString& currency) {
    return Ui::amountText(Money::formatNumber(value), currency);
}

// "غرفة 12 (Deluxe)": the room's number and type as received, each in its own direction.
QString roomText(const InvoiceFields& f) {
    return QStringLiteral("غرفة ") + Ui::isolate(f.roomNumber) + QStringLiteral(" (") + Ui::isolate(f.roomType) +
           QLatin1Char(')');
}

// "color:#rrggbb;" for the preview's own sheets: the preview draws a paper document.
QString ink(QRgb rgb) {
    return QStringLiteral("color:%1;").arg(Ui::css(rgb));
}

// Lays out one label/value pair: label on the start side, a stretch, and the value aligned to the
// end side. labelCss and valueCss are appended after the base 12px size, so a later font-size in
// them wins, as the total rows use.
void addRow(QWidget* parent, QVBoxLayout* col, const QString& label, const QString& value, bool bold = false,
            const QString& name = QString(), const QString& labelCss = QString(), const QString& valueCss = QString()) {
    auto* row = new QHBoxLayout;
    const QString weight = bold ? QStringLiteral("font-weight:bold;") : QString();
    auto* l =
        text(parent, label, QStringLiteral("font-size:12px;") + ink(Ui::Colour::TextSecondary) + weight + labelCss);
    // A value that reads left to right (a phone, a date, a code) keeps its order in the right-to-left row.
    auto* v = text(parent, Ui::cellText(value),
                   QStringLiteral("font-size:12px;") + ink(Ui::Colour::Text) + weight + valueCss, name);
    v->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    row->addWidget(l);
    row->addStretch();
    row->addWidget(v);
    // The given name goes to the value label; the label gets the same name with a "Label" suffix
    // so both can be found separately.
    if (!name.isEmpty())
        l->setObjectName(name + QStringLiteral("Label"));
    col->addLayout(row);
}

QLabel* separator(QWidget* parent, QChar c, bool bold = false) {
    // A rule of 48 repeats of c in a monospace font, e.g. 48 '-' for a thin rule or 48 '=' in bold
    // above the total.
    auto* l = text(parent, QString(48, c),
                   ink(Ui::Colour::TextMuted) + QStringLiteral("font-family:Consolas;font-size:11px;") +
                       (bold ? QStringLiteral("font-weight:bold;") : QString()));
    // Overrides the word wrap text() turns on, so the rule stays one line.
    l->setWordWrap(false);
    l->setAlignment(Qt::AlignCenter);
    // A line that does not wrap must not widen the card beyond the fixed preview width: the
    // right-to-left scroll area would cut the card's left side off.
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return l;
}

// The paid or unpaid badge of both previews.
QWidget* statusBadge(QWidget* parent, const QString& text, bool paid) {
    auto* badge = new Ui::StatusBadge(parent);
    badge->setObjectName(QStringLiteral("previewBadge"));
    badge->setContentsMargins(12, 4, 12, 4);
    // Paid invoices get the success tone, unpaid ones the danger tone.
    badge->set(text, paid ? Ui::Tone::Success : Ui::Tone::Danger);
    return badge;
}

// Builds a new parentless card on each call; refreshView hands it to the scroll area, which then
// owns it.
QWidget* thermalPreview(const InvoiceFields& f) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("thermalPreview"));
    card->setStyleSheet(QStringLiteral("#thermalPreview{background:%1;border:1px solid %2;border-radius:6px;}")
                            .arg(Ui::css(Ui::Palette::Amber50), Ui::css(Ui::Palette::Slate400)));
    auto* col = new QVBoxLayout(card);
    col->setSpacing(4);
    // Captures col by reference, so each centred label is appended to the card's column in call
    // order.
    auto centred = [&](QLabel* l) {
        l->setAlignment(Qt::AlignCenter);
        col->addWidget(l);
    };
    centred(text(card, QStringLiteral("🏨"), QStringLiteral("font-size:20px;")));
    centred(
        text(card, f.hotelName, QStringLiteral("font-size:16px;font-weight:bold;"), QStringLiteral("previewHotel")));
    centred(text(card, QStringLiteral("إيصال سداد إقامة وخدمات فندقية"),
                 QStringLiteral("font-size:12px;") + ink(Ui::Colour::TextMuted)));
    col->addWidget(separator(card, QLatin1Char('-')));
    addRow(card, col, QStringLiteral("رقم الفاتورة:"), f.invoiceNumber, true, QStringLiteral("previewNumber"));
    addRow(card, col, QStringLiteral("التاريخ والوقت:"), f.date, false, QStringLiteral("previewDate"));
    addRow(card, col, QStringLiteral("الكاشير / الموظف:"), f.staffName, false, QStringLiteral("previewStaff"));
    col->addWidget(separator(card, QLatin1Char('-')));
    addRow(card, col, QStringLiteral("النزيل:"), f.guestName, true, QStringLiteral("previewGuest"));
    addRow(card, col, QStringLiteral("هاتف النزيل:"), f.guestPhone, false, QStringLiteral("previewPhone"));
    addRow(card, col, QStringLiteral("الغرفة:"), roomText(f), false, QStringLiteral("previewRoom"));
    col->addWidget(separator(card, QLatin1Char('-')));
    col->addWidget(
        text(card, QStringLiteral("تفاصيل الحساب والخدمات:"), QStringLiteral("font-size:12px;font-weight:bold;")));
    addRow(card, col, QStringLiteral("أجرة الإقامة الأساسية:"), amount(f.baseAmount, f.currency), false,
           QStringLiteral("previewBase"));
    // The service and tax rows appear only when InvoiceFields reports those lines; the base and
    // total rows always appear.
    if (f.hasServiceLine())
        addRow(card, col, QStringLiteral("خدمات إضافية (") + Ui::isolate(f.serviceDescription) + QStringLiteral("):"),
               amount(f.serviceAmount, f.currency), false, QStringLiteral("previewService"));
    if (f.hasTaxLine())
        addRow(card, col, QStringLiteral("الضريبة والرسوم:"), amount(f.tax, f.currency), false,
               QStringLiteral("previewTax"));
    col->addWidget(separator(card, QLatin1Char('='), true));
    // The total row passes its larger font sizes through labelCss and valueCss, which override
    // addRow's 12px.
    addRow(card, col, QStringLiteral("الإجمالي النهائي المسدد:"), amount(f.total, f.currency), true,
           QStringLiteral("previewTotal"), QStringLiteral("font-size:14px;"),
           QStringLiteral("font-size:18px;") + ink(Ui::Palette::Green700));
    col->addWidget(statusBadge(card,
                               f.paid ? QStringLiteral("✓ تم السداد بالكامل (Paid in Full)")
                                      : QStringLiteral("⚠️ غير مسددة (Unpaid)"),
                               f.paid),
                   0, Qt::AlignHCenter);
    col->addWidget(new ReceiptBarcodePainter(card), 0, Qt::AlignHCenter);
    // The invoice number under the barcode goes through cellText so a left-to-right code keeps its
    // order, and is spaced 2 pixels per letter.
    auto* code = text(card, Ui::cellText(f.invoiceNumber), QStringLiteral("font-family:Consolas;font-size:10px;"));
    QFont mono = code->font();
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    code->setFont(mono);
    centred(code);
    centred(text(card, QStringLiteral("شكراً لإقامتكم معنا في الفندق\nنتمنى لكم رحلة موفقة وعودة ميمونة! 🌹"),
                 QStringLiteral("font-size:11px;") + ink(Ui::Colour::TextMuted)));
    return card;
}

// Builds a new parentless A4 card: a header with the hotel and the paid badge, guest and invoice
// columns, an item table, a totals box and two signature blocks.
QWidget* a4Preview(const InvoiceFields& f) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("a4Preview"));
    card->setStyleSheet(QStringLiteral("#a4Preview{background:%1;border:1px solid %2;border-radius:6px;}")
                            .arg(Ui::css(Ui::Colour::Surface), Ui::css(Ui::Palette::Slate400)));
    auto* col = new QVBoxLayout(card);
    col->setSpacing(8);

    auto* header = new QHBoxLayout;
    auto* brand = new QVBoxLayout;
    const QString small = QStringLiteral("font-size:11px;") + ink(Ui::Colour::TextMuted);
    brand->addWidget(text(card, f.hotelName,
                          QStringLiteral("font-size:18px;font-weight:bold;") + ink(Ui::Colour::Accent),
                          QStringLiteral("previewHotel")));
    brand->addWidget(text(card, QStringLiteral("نظام الإدارة الفندقية المتكامل - الفاتورة الضريبية"), small));
    brand->addWidget(
        text(card, QStringLiteral("المصدر / المحاسب: ") + Ui::isolate(f.staffName), small, QStringLiteral("previewStaff")));
    header->addLayout(brand, 1);
    header->addWidget(
        statusBadge(card, f.paid ? QStringLiteral("مدفوعة بالكامل ✓") : QStringLiteral("غير مسددة"), f.paid), 0,
        Qt::AlignTop);
    col->addLayout(header);
    auto* rule = new QFrame(card);
    rule->setFrameShape(QFrame::HLine);
    col->addWidget(rule);

    const QString room = roomText(f);
    auto* info = new QHBoxLayout;
    auto* guestCol = new QVBoxLayout;
    guestCol->addWidget(text(card, QStringLiteral("بيانات النزيل المستفيد:"), small));
    guestCol->addWidget(text(card, QStringLiteral("الاسم: ") + Ui::isolate(f.guestName),
                             QStringLiteral("font-size:14px;font-weight:bold;"), QStringLiteral("previewGuest")));
    guestCol->addWidget(
        text(card, QStringLiteral("الهاتف: ") + Ui::ltr(f.guestPhone), QString(), QStringLiteral("previewPhone")));
    auto* invoiceCol = new QVBoxLayout;
    invoiceCol->addWidget(text(card, QStringLiteral("بيانات الفاتورة والحجز:"), small));
    invoiceCol->addWidget(text(card, QStringLiteral("رقم الفاتورة: ") + Ui::ltr(f.invoiceNumber),
                               QStringLiteral("font-size:13px;font-weight:bold;"), QStringLiteral("previewNumber")));
    invoiceCol->addWidget(text(card, QStringLiteral("الغرفة: ") + room, QString(), QStringLiteral("previewRoom")));
    invoiceCol->addWidget(
        text(card, QStringLiteral("تاريخ الإصدار: ") + Ui::ltr(f.date), QString(), QStringLiteral("previewDate")));
    info->addLayout(guestCol, 1);
    info->addLayout(invoiceCol, 1);
    col->addLayout(info);

    auto* table = new QFrame(card);
    table->setObjectName(QStringLiteral("a4Items"));
    table->setStyleSheet(
        QStringLiteral("#a4Items{border:1px solid %1;} #a4Items QLabel{border:1px solid %2;padding:4px;}")
            .arg(Ui::css(Ui::Colour::Border), Ui::css(Ui::Colour::BorderSoft)));
    auto* grid = new QGridLayout(table);
    grid->setSpacing(0);
    // Column shares 4:1:2:2 for description, quantity, unit price and line total.
    const int stretches[] = {4, 1, 2, 2};
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, stretches[c]);
    // The next grid row; addItem captures it by reference and advances it, so the header row and
    // each line stack in call order.
    int r = 0;
    auto addItem = [&](const QString& item, const QString& price, const QString& name) {
        grid->addWidget(text(table, item, QString(), name), r, 0);
        // Each line shows quantity 1 and puts the same amount in both the unit-price and total
        // columns.
        grid->addWidget(text(table, QStringLiteral("1")), r, 1);
        grid->addWidget(text(table, Ui::cellText(price)), r, 2);
        grid->addWidget(text(table, Ui::cellText(price), QStringLiteral("font-weight:bold;")), r, 3);
        ++r;
    };
    // Header texts are UTF-8 literals, turned into QString by fromUtf8 when added.
    const char* heads[] = {"بيان الخدمة / الإقامة", "الكمية", "السعر الفردي", "الإجمالي"};
    for (int c = 0; c < 4; ++c)
        grid->addWidget(text(table, QString::fromUtf8(heads[c]),
                             QStringLiteral("background:%1;font-weight:bold;").arg(Ui::css(Ui::Colour::Page))),
                        r, c);
    ++r;
    addItem(QStringLiteral("إقامة فندقية - ") + room, amount(f.baseAmount, f.currency),
            QStringLiteral("previewItemStay"));
    if (f.hasServiceLine())
        addItem(QStringLiteral("خدمات فندقية إضافية: ") + Ui::isolate(f.serviceDescription),
                amount(f.serviceAmount, f.currency),
                QStringLiteral("previewService"));
    if (f.hasTaxLine())
        addItem(QStringLiteral("الضريبة والرسوم الفندقية"), amount(f.tax, f.currency), QStringLiteral("previewTax"));
    col->addWidget(table);

    auto* totalsRow = new QHBoxLayout;
    auto* totals = new QFrame(card);
    totals->setObjectName(QStringLiteral("a4Totals"));
    // A fixed 260-pixel box; the stretch before it pushes it to the row's end side.
    totals->setFixedWidth(260);
    totals->setStyleSheet(QStringLiteral("#a4Totals{background:%1;border:1px solid %2;border-radius:6px;}")
                              .arg(Ui::css(Ui::Colour::SurfaceAlt), Ui::css(Ui::Colour::BorderSoft)));
    auto* tcol = new QVBoxLayout(totals);
    addRow(totals, tcol, QStringLiteral("المجموع الفرعي:"), amount(f.baseAmount, f.currency), false,
           QStringLiteral("previewBase"));
    // Adds serviceAmount and tax whether or not their table lines were shown; e.g. no service line
    // with tax 5 still shows 5 here.
    addRow(totals, tcol, QStringLiteral("الخدمات والرسوم:"), amount(f.serviceAmount + f.tax, f.currency), false,
           QStringLiteral("previewServicesAndTax"));
    auto* trule = new QFrame(totals);
    trule->setFrameShape(QFrame::HLine);
    tcol->addWidget(trule);
    addRow(totals, tcol, QStringLiteral("المبلغ الإجمالي:"), amount(f.total, f.currency), true,
           QStringLiteral("previewTotal"), QString(), QStringLiteral("font-size:16px;") + ink(Ui::Colour::Accent));
    totalsRow->addStretch();
    totalsRow->addWidget(totals); // the end side: left in right-to-left
    col->addLayout(totalsRow);

    auto* signatures = new QHBoxLayout;
    for (const char* who : {"توقيع النزيل المستلم:", "ختم وتوقيع إدارة الفندق:"}) {
        auto* block = new QVBoxLayout;
        block->addWidget(text(card, QString::fromUtf8(who), QStringLiteral("font-size:11px;")));
        // A row of 24 dots as the space for a signature or stamp.
        block->addWidget(text(card, QString(24, QLatin1Char('.')), ink(Ui::Colour::TextMuted)));
        // The layout is empty only on the first pass, so the stretch goes between the two blocks
        // and pushes them to opposite ends.
        if (!signatures->isEmpty())
            signatures->addStretch(); // the two blocks at the two ends
        signatures->addLayout(block);
    }
    col->addSpacing(16);
    col->addLayout(signatures);
    return card;
}

} // namespace

// _buildView must run before refreshView, because refreshView dereferences the widget pointers it
// creates.
InvoicePrintReceiptDialog::InvoicePrintReceiptDialog(Json invoice, QWidget* parent)
    : Ui::Dialog(parent, QStringLiteral("invoicePrintReceiptDialog")), m_invoice(std::move(invoice)),
      m_state(std::make_unique<InvoicePrintReceiptDialogState>()) {
    setWindowTitle(QStringLiteral("فاتورة وإيصال سداد"));
    _buildView();
    refreshView();
}

InvoicePrintReceiptDialog::~InvoicePrintReceiptDialog() = default;

// Creates the dialog on the heap; WA_DeleteOnClose deletes it on close, so the returned pointer is
// valid only while it is open. The qualified call reaches QDialog's modal open rather than this
// class's own open of the same name, and it returns at once.
InvoicePrintReceiptDialog* InvoicePrintReceiptDialog::open(QWidget* parent, const Json& invoice) {
    auto* dialog = new InvoicePrintReceiptDialog(invoice, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->QDialog::open();
    return dialog;
}

QString InvoicePrintReceiptDialog::printMode() const {
    return m_state->printMode;
}

// Runs once, from the constructor. It creates every widget and both button sets and wires each
// button to its handler. It leaves the preview empty until refreshView builds one.
void InvoicePrintReceiptDialog::_buildView() {
    auto& s = *m_state;
    titleLabel()->setObjectName(QStringLiteral("receiptTitle"));
    s.thermalChip = new Ui::Chip(QStringLiteral("🧾 إيصال حراري ") + Ui::ltr(QStringLiteral("80mm")),
                                 QStringLiteral("receiptChipThermal"), this, Ui::ChipLook::Soft);
    s.a4Chip =
        new Ui::Chip(QStringLiteral("📄 فاتورة رسمية A4"), QStringLiteral("receiptChipA4"), this, Ui::ChipLook::Soft);
    s.layouts = new Ui::ChoiceGroup(this);
    s.layouts->add(QStringLiteral("thermal"), s.thermalChip);
    s.layouts->add(QStringLiteral("a4"), s.a4Chip);
    // Choosing a chip goes through _setPrintMode, which ignores the layout already shown.
    s.layouts->onChosen = [this](const QString& mode) { _setPrintMode(mode); };
    addTitleWidget(s.thermalChip);
    addTitleWidget(s.a4Chip);

    s.previewArea = new QScrollArea(bodyWidget());
    s.previewArea->setObjectName(QStringLiteral("receiptPreviewArea"));
    s.previewArea->setAccessibleName(QStringLiteral("معاينة الإيصال")); // a stop: the keys scroll the preview
    s.previewArea->setWidgetResizable(true);
    // No horizontal scrolling: refreshView fixes the area's width to the card's layout instead.
    s.previewArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    s.previewArea->setMinimumHeight(480);
    body()->addWidget(s.previewArea, 1, Qt::AlignHCenter);

    s.errorView = new QWidget(bodyWidget());
    s.errorView->setObjectName(QStringLiteral("receiptErrorView"));
    auto* ecol = new QVBoxLayout(s.errorView);
    ecol->setContentsMargins(0, 0, 0, 0);
    ecol->addWidget(
        text(s.errorView, QStringLiteral("تم اعتراض خطأ أثناء تجهيز بيانات الفاتورة لمنع ظهور شاشة بيضاء:")));
    s.errorText = text(s.errorView, QString(),
                       ink(Ui::toneColours(Ui::Tone::Danger).strong) +
                           QStringLiteral("font-family:Consolas;font-size:11px;background:%1;padding:8px;")
                               .arg(Ui::css(Ui::Colour::Page)),
                       QStringLiteral("receiptErrorText"));
    s.errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ecol->addWidget(s.errorText);
    // Hidden until a build fails; _showView switches between it and the preview.
    s.errorView->hide();
    body()->addWidget(s.errorView);

    // One action row for both views: the preview's actions, and the error view's in their place.
    QPushButton* close = addCancel(QStringLiteral("receiptClose"), QStringLiteral("إغلاق"));
    QPushButton* quit = addAction(QStringLiteral("إغلاق البرنامج"), QStringLiteral("receiptErrorQuit"),
                                  Ui::Button::Filled, Ui::Tone::Danger);
    // Ends the whole process with code 0, not just the dialog.
    connect(quit, &QPushButton::clicked, this, [] { ProcessExit::exitNow(0); });
    QPushButton* retry = addAction(QStringLiteral("انتظار / إعادة المحاولة"), QStringLiteral("receiptErrorRetry"));
    // Retry reruns the whole redraw, re-reading the invoice from the start.
    connect(retry, &QPushButton::clicked, this, [this] { refreshView(); });
    addActionStretch();
    QPushButton* options =
        addAction(QStringLiteral("⚙️ خيارات الطابعة"), QStringLiteral("receiptPrinterOptions"),
                  Ui::Button::Outline, Ui::Tone::Primary, QStringLiteral("خيارات الطابعة"));
    connect(options, &QPushButton::clicked, this, [this] { _openPrinterOptions(); });
    s.saveButton = addBusyAction(QStringLiteral("💾"), QStringLiteral("حفظ PDF (اختيار المكان)"),
                                 QStringLiteral("receiptSave"), Ui::Button::Outline);
    connect(s.saveButton, &QPushButton::clicked, this, [this] { _handleSavePdf(); });
    // Created without text; refreshView sets its text and accessible name for the current layout.
    s.printButton = addAction(QString(), QStringLiteral("receiptPrint"), Ui::Button::Filled, Ui::Tone::Success);
    connect(s.printButton, &QPushButton::clicked, this, [this] { _handlePrint(); });
    QPushButton* ok = addAction(QStringLiteral("موافق (إغلاق الفاتورة)"), QStringLiteral("receiptErrorOk"));
    connect(ok, &QPushButton::clicked, this, &QDialog::reject);
    // These two lists are the only sets _showView toggles; a button added to the row but to
    // neither list stays visible in both views.
    s.mainActions = {close, options, s.saveButton, s.printButton};
    s.errorActions = {quit, retry, ok};
    // The dialog starts in the preview view; refreshView switches to the error view if its first
    // build fails.
    _showView(false);
}

// The chips, preview and main buttons show exactly when the error view and its buttons are hidden.
void InvoicePrintReceiptDialog::_showView(bool error) {
    auto& s = *m_state;
    for (QWidget* w : s.mainActions)
        w->setVisible(!error);
    for (QWidget* w : s.errorActions)
        w->setVisible(error);
    s.thermalChip->setVisible(!error);
    s.a4Chip->setVisible(!error);
    s.previewArea->setVisible(!error);
    s.errorView->setVisible(error);
}

void InvoicePrintReceiptDialog::refreshView() {
    auto& s = *m_state;
    // Any throw while reading the fields or building the preview lands in the error view instead
    // of leaving a half-built dialog.
    try {
        const InvoiceFields f = InvoiceFields::read(m_invoice);
        const bool thermal = s.printMode == QLatin1String("thermal");
        setTitle(QStringLiteral("🖨️ فاتورة وإيصال سداد رقم ") + Ui::ltr(f.invoiceNumber),
                 Ui::Tone::Neutral, QStringLiteral("فاتورة وإيصال سداد"));
        // Keeps the chips in step with printMode, e.g. after a retry.
        s.layouts->setValue(s.printMode);
        // The preview is built for a layout once: a redraw for the save's busy state keeps it, and
        // the place the user scrolled to with it.
        if (s.shownMode != s.printMode) {
            // Cleared before building, so if building throws, the next refresh rebuilds instead of
            // taking the failed layout as shown.
            s.shownMode.clear();
            // 400 pixels for the thermal card and 620 for A4.
            s.previewArea->setFixedWidth(thermal ? 400 : 620);
            // QScrollArea deletes its previous widget when given a new one, so only one card
            // exists at a time.
            s.previewArea->setWidget(thermal ? thermalPreview(f) : a4Preview(f));
            s.shownMode = s.printMode;
        }
        s.saveButton->setBusy(s.isSaving);
        s.printButton->setText(thermal ? QStringLiteral("🖨️ طباعة حرارية (نافذة الطابعات)")
                                       : QStringLiteral("🖨️ طباعة A4 (نافذة الطابعات)"));
        // The accessible name follows the visible text, which changes with the layout.
        s.printButton->setAccessibleName(s.printButton->text());
        _showView(false);
    } catch (...) {
        _showBuildError(Guard::describe(std::current_exception()));
    }
}

// Logs the error with a stack trace, shows it in a selectable label under a warning title, then
// switches to the error view.
void InvoicePrintReceiptDialog::_showBuildError(const QString& error) {
    auto& s = *m_state;
    Guard::logLine(QStringLiteral("Error building InvoicePrintReceiptDialog: ") + error + QLatin1Char('\n') +
                   Guard::currentStackTrace());
    setTitle(QStringLiteral("⚠️ تنبيه في تجهيز الفاتورة"), Ui::Tone::Orange,
             QStringLiteral("فاتورة وإيصال سداد"));
    s.errorText->setText(error);
    _showView(true);
}

void InvoicePrintReceiptDialog::_setPrintMode(const QString& mode) {
    auto& s = *m_state;
    // The selected chip stays checked (the choice group sees to it); the preview and its scroll stay.
    if (s.printMode == mode)
        return;
    s.printMode = mode;
    refreshView();
}

// The number label without '#', e.g. "#1042" gives "1042"; InvoiceFields::read can throw, so
// callers call it inside a try.
QString InvoicePrintReceiptDialog::_fileNumberLabel() const {
    return InvoiceFields::read(m_invoice).numberLabel.remove(QLatin1Char('#'));
}

// Prints the HTML for the current layout through the native dialog; a failure shows a global error
// that points to saving a PDF instead.
void InvoicePrintReceiptDialog::_handlePrint() {
    try {
        NativePrintAndSaveService::printWithNativeDialog(
            NativePrintAndSaveService::buildInvoiceHtml(m_invoice, m_state->printMode));
    } catch (...) {
        AppState::showGlobalErrorDialog(QStringLiteral("تعذر تشغيل نافذة الطباعة: ") +
                                            Guard::describe(std::current_exception()) +
                                            QStringLiteral("\nيمكنك حفظ الفاتورة كملف PDF كخيار بديل ومضمون."),
                                        QStringLiteral("تنبيه أثناء طباعة الفاتورة"));
    }
}

// Sets the busy state and redraws before any dialog opens. Each path then ends in done, directly
// or through fail: a cancel, a success, a failed save or a throw at any step. That clears isSaving
// and redraws again.
void InvoicePrintReceiptDialog::_handleSavePdf() {
    auto& s = *m_state;
    s.isSaving = true;
    refreshView();
    auto done = [this] {
        m_state->isSaving = false;
        refreshView();
    };
    auto fail = [this, done](std::exception_ptr e) {
        AppState::showGlobalErrorDialog(QStringLiteral("حدث خطأ أثناء حفظ الفاتورة: ") + Guard::describe(e),
                                        QStringLiteral("تنبيه أثناء حفظ الفاتورة"));
        done();
    };
    try {
        const QString layoutWord =
            s.printMode == QLatin1String("thermal") ? QStringLiteral("حراري") : QStringLiteral("A4");
        const QString proposed =
            QStringLiteral("فاتورة_") + _fileNumberLabel() + QLatin1Char('_') + layoutWord + QStringLiteral(".pdf");
        // The callbacks run later and capture this, so they use m_state directly rather than the
        // reference s taken at the start.
        NativePrintAndSaveService::showSaveFileDialog(
            this, proposed, [this, done, fail](const std::optional<QString>& path) {
                try {
                    // A cancelled dialog gives no path or an empty one; only the busy state is
                    // cleared.
                    if (!path || path->isEmpty())
                        return done();
                    // The document follows the layout chosen at this moment.
                    const QString html = NativePrintAndSaveService::buildInvoiceHtml(m_invoice, m_state->printMode);
                    NativePrintAndSaveService::saveDocument(
                        this, html, *path, [this, done, fail](const std::optional<QString>& saved) {
                            try {
                                // An engaged value holds the written path and shows it in the
                                // saved-file bar; an empty one means the save failed.
                                if (saved) {
                                    SavedFileBar::show(this, QStringLiteral("✓ تم حفظ الفاتورة بنجاح في:"), *saved);
                                } else {
                                    MessageBar::showError(
                                        this, QStringLiteral("تعذر حفظ الفاتورة، يرجى التحقق من أذونات المجلد."));
                                }
                                done();
                            } catch (...) {
                                fail(std::current_exception());
                            }
                        });
                } catch (...) {
                    fail(std::current_exception());
                }
            });
    } catch (...) {
        fail(std::current_exception());
    }
}

// Opens a heap dialog, deleted on close, with the HTML for the current layout and a proposed file
// name without '#'; any throw while building them shows a global error instead.
void InvoicePrintReceiptDialog::_openPrinterOptions() {
    try {
        const QString label = InvoiceFields::read(m_invoice).numberLabel;
        auto* dialog = new PrinterOptionsDialog(
            QStringLiteral("إعدادات وخيارات الطباعة للفاتورة ") + Ui::ltr(label), QStringLiteral("invoice"),
            m_state->printMode, NativePrintAndSaveService::buildInvoiceHtml(m_invoice, m_state->printMode),
            QStringLiteral("فاتورة_") + QString(label).remove(QLatin1Char('#')) + QStringLiteral(".pdf"), this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    } catch (...) {
        AppState::showGlobalErrorDialog(QStringLiteral("تعذر فتح نافذة خيارات الطباعة: ") +
                                            Guard::describe(std::current_exception()),
                                        QStringLiteral("تنبيه في خيارات الطباعة"));
    }
}
