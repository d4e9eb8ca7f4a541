#include "InvoicePrintReceiptDialog.h"

#include "core/AppState.h"
#include "core/Guard.h"
#include "core/MessageBar.h"
#include "core/Money.h"
#include "core/ProcessExit.h"
#include "printing/InvoiceFields.h"
#include "printing/NativePrintAndSaveService.h"
#include "printing/PrinterOptionsDialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

class InvoicePrintReceiptDialogState {
public:
    QString printMode = QStringLiteral("thermal");
    bool isSaving = false;

    QWidget* mainView = nullptr;
    QLabel* title = nullptr;
    QPushButton* thermalChip = nullptr;
    QPushButton* a4Chip = nullptr;
    QScrollArea* previewArea = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* printButton = nullptr;
    QWidget* errorView = nullptr;
    QLabel* errorText = nullptr;
};

namespace {

// The drawn barcode of the receipt preview: the same 24 bars for every invoice.
class ReceiptBarcodePainter : public QWidget {
public:
    explicit ReceiptBarcodePainter(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("receiptBarcode"));
        setFixedSize(220, 36);
    }

    static int barWidth(int i) { return i % 3 == 0 ? 3 : (i % 2 == 1 ? 2 : 1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(QColor(0xCB, 0xD5, 0xE1));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        constexpr int bars = 24, barHeight = 28;
        int inked = 0;
        for (int i = 0; i < bars; ++i)
            inked += barWidth(i);
        // Equal gaps before, between and after the bars; physical left to right in both directions.
        const double gap = double(width() - inked) / (bars + 1);
        double x = gap;
        const int top = (height() - barHeight) / 2;
        for (int i = 0; i < bars; ++i) {
            p.fillRect(QRectF(x, top, barWidth(i), barHeight), Qt::black);
            x += barWidth(i) + gap;
        }
    }
};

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

QString amount(double value, const QString& currency) {
    return Money::formatNumber(value) + QLatin1Char(' ') + currency;
}

void addRow(QWidget* parent, QVBoxLayout* col, const QString& label, const QString& value, bool bold = false,
            const QString& name = QString(), const QString& labelCss = QString(), const QString& valueCss = QString()) {
    auto* row = new QHBoxLayout;
    const QString weight = bold ? QStringLiteral("font-weight:bold;") : QString();
    auto* l = text(parent, label, QStringLiteral("font-size:12px;color:#475569;") + weight + labelCss);
    auto* v = text(parent, value, QStringLiteral("font-size:12px;color:#0F172A;") + weight + valueCss, name);
    v->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    row->addWidget(l);
    row->addStretch();
    row->addWidget(v);
    if (!name.isEmpty())
        l->setObjectName(name + QStringLiteral("Label"));
    col->addLayout(row);
}

QLabel* separator(QWidget* parent, QChar c, bool bold = false) {
    auto* l = text(parent, QString(48, c),
                   QStringLiteral("color:#64748B;font-family:Consolas;font-size:11px;") +
                       (bold ? QStringLiteral("font-weight:bold;") : QString()));
    l->setWordWrap(false);
    l->setAlignment(Qt::AlignCenter);
    // A line that does not wrap must not widen the card beyond the fixed preview width: the
    // right-to-left scroll area would cut the card's left side off.
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return l;
}

QWidget* thermalPreview(const InvoiceFields& f) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("thermalPreview"));
    card->setStyleSheet(
        QStringLiteral("#thermalPreview{background:#FFFBEB;border:1px solid #94A3B8;border-radius:6px;}"));
    auto* col = new QVBoxLayout(card);
    col->setSpacing(4);
    auto centred = [&](QLabel* l) {
        l->setAlignment(Qt::AlignCenter);
        col->addWidget(l);
    };
    centred(text(card, QStringLiteral("🏨"), QStringLiteral("font-size:20px;")));
    centred(
        text(card, f.hotelName, QStringLiteral("font-size:16px;font-weight:bold;"), QStringLiteral("previewHotel")));
    centred(
        text(card, QStringLiteral("إيصال سداد إقامة وخدمات فندقية"), QStringLiteral("font-size:12px;color:#64748B;")));
    col->addWidget(separator(card, QLatin1Char('-')));
    addRow(card, col, QStringLiteral("رقم الفاتورة:"), f.invoiceNumber, true, QStringLiteral("previewNumber"));
    addRow(card, col, QStringLiteral("التاريخ والوقت:"), f.date, false, QStringLiteral("previewDate"));
    addRow(card, col, QStringLiteral("الكاشير / الموظف:"), f.staffName, false, QStringLiteral("previewStaff"));
    col->addWidget(separator(card, QLatin1Char('-')));
    addRow(card, col, QStringLiteral("النزيل:"), f.guestName, true, QStringLiteral("previewGuest"));
    addRow(card, col, QStringLiteral("هاتف النزيل:"), f.guestPhone, false, QStringLiteral("previewPhone"));
    addRow(card, col, QStringLiteral("الغرفة:"),
           QStringLiteral("غرفة ") + f.roomNumber + QStringLiteral(" (") + f.roomType + QLatin1Char(')'), false,
           QStringLiteral("previewRoom"));
    col->addWidget(separator(card, QLatin1Char('-')));
    col->addWidget(
        text(card, QStringLiteral("تفاصيل الحساب والخدمات:"), QStringLiteral("font-size:12px;font-weight:bold;")));
    addRow(card, col, QStringLiteral("أجرة الإقامة الأساسية:"), amount(f.baseAmount, f.currency), false,
           QStringLiteral("previewBase"));
    if (f.hasServiceLine())
        addRow(card, col, QStringLiteral("خدمات إضافية (") + f.serviceDescription + QStringLiteral("):"),
               amount(f.serviceAmount, f.currency), false, QStringLiteral("previewService"));
    if (f.hasTaxLine())
        addRow(card, col, QStringLiteral("الضريبة والرسوم:"), amount(f.tax, f.currency), false,
               QStringLiteral("previewTax"));
    col->addWidget(separator(card, QLatin1Char('='), true));
    addRow(card, col, QStringLiteral("الإجمالي النهائي المسدد:"), amount(f.total, f.currency), true,
           QStringLiteral("previewTotal"), QStringLiteral("font-size:14px;"),
           QStringLiteral("font-size:18px;color:#15803D;"));
    centred(text(
        card,
        f.paid ? QStringLiteral("✓ تم السداد بالكامل (Paid in Full)")
               : QStringLiteral("⚠️ غير مسددة (Unpaid)"),
        f.paid
            ? QStringLiteral("color:#166534;background:#DCFCE7;border-radius:10px;padding:4px 12px;font-weight:bold;")
            : QStringLiteral("color:#B91C1C;background:#FEE2E2;border-radius:10px;padding:4px 12px;font-weight:bold;"),
        QStringLiteral("previewBadge")));
    col->addWidget(new ReceiptBarcodePainter(card), 0, Qt::AlignHCenter);
    auto* code = text(card, f.invoiceNumber, QStringLiteral("font-family:Consolas;font-size:10px;"));
    QFont mono = code->font();
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    code->setFont(mono);
    centred(code);
    centred(text(card, QStringLiteral("شكراً لإقامتكم معنا في الفندق\nنتمنى لكم رحلة موفقة وعودة ميمونة! 🌹"),
                 QStringLiteral("font-size:11px;color:#64748B;")));
    return card;
}

QWidget* a4Preview(const InvoiceFields& f) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("a4Preview"));
    card->setStyleSheet(QStringLiteral("#a4Preview{background:white;border:1px solid #94A3B8;border-radius:6px;}"));
    auto* col = new QVBoxLayout(card);
    col->setSpacing(8);

    auto* header = new QHBoxLayout;
    auto* brand = new QVBoxLayout;
    brand->addWidget(text(card, f.hotelName, QStringLiteral("font-size:18px;font-weight:bold;color:#1D4ED8;"),
                          QStringLiteral("previewHotel")));
    brand->addWidget(text(card, QStringLiteral("نظام الإدارة الفندقية المتكامل - الفاتورة الضريبية"),
                          QStringLiteral("font-size:11px;color:#64748B;")));
    brand->addWidget(text(card, QStringLiteral("المصدر / المحاسب: ") + f.staffName,
                          QStringLiteral("font-size:11px;color:#64748B;"), QStringLiteral("previewStaff")));
    header->addLayout(brand, 1);
    header->addWidget(text(card, f.paid ? QStringLiteral("مدفوعة بالكامل ✓") : QStringLiteral("غير مسددة"),
                           f.paid ? QStringLiteral("color:#166534;background:#DCFCE7;border:1px solid #16A34A;"
                                                   "border-radius:10px;padding:4px 12px;font-weight:bold;")
                                  : QStringLiteral("color:#B91C1C;background:#FEE2E2;border:1px solid #DC2626;"
                                                   "border-radius:10px;padding:4px 12px;font-weight:bold;"),
                           QStringLiteral("previewBadge")),
                      0, Qt::AlignTop);
    col->addLayout(header);
    auto* rule = new QFrame(card);
    rule->setFrameShape(QFrame::HLine);
    col->addWidget(rule);

    const QString room = QStringLiteral("غرفة ") + f.roomNumber + QStringLiteral(" (") + f.roomType + QLatin1Char(')');
    auto* info = new QHBoxLayout;
    auto* guestCol = new QVBoxLayout;
    guestCol->addWidget(
        text(card, QStringLiteral("بيانات النزيل المستفيد:"), QStringLiteral("color:#64748B;font-size:11px;")));
    guestCol->addWidget(text(card, QStringLiteral("الاسم: ") + f.guestName,
                             QStringLiteral("font-size:14px;font-weight:bold;"), QStringLiteral("previewGuest")));
    guestCol->addWidget(
        text(card, QStringLiteral("الهاتف: ") + f.guestPhone, QString(), QStringLiteral("previewPhone")));
    auto* invoiceCol = new QVBoxLayout;
    invoiceCol->addWidget(
        text(card, QStringLiteral("بيانات الفاتورة والحجز:"), QStringLiteral("color:#64748B;font-size:11px;")));
    invoiceCol->addWidget(text(card, QStringLiteral("رقم الفاتورة: ") + f.invoiceNumber,
                               QStringLiteral("font-size:13px;font-weight:bold;"), QStringLiteral("previewNumber")));
    invoiceCol->addWidget(text(card, QStringLiteral("الغرفة: ") + room, QString(), QStringLiteral("previewRoom")));
    invoiceCol->addWidget(
        text(card, QStringLiteral("تاريخ الإصدار: ") + f.date, QString(), QStringLiteral("previewDate")));
    info->addLayout(guestCol, 1);
    info->addLayout(invoiceCol, 1);
    col->addLayout(info);

    auto* table = new QFrame(card);
    table->setObjectName(QStringLiteral("a4Items"));
    table->setStyleSheet(QStringLiteral("#a4Items{border:1px solid #CBD5E1;} #a4Items QLabel{border:1px solid #E2E8F0;"
                                        "padding:4px;}"));
    auto* grid = new QGridLayout(table);
    grid->setSpacing(0);
    const int stretches[] = {4, 1, 2, 2};
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, stretches[c]);
    int r = 0;
    auto addItem = [&](const QString& item, const QString& price, const QString& name) {
        grid->addWidget(text(table, item, QString(), name), r, 0);
        grid->addWidget(text(table, QStringLiteral("1")), r, 1);
        grid->addWidget(text(table, price), r, 2);
        grid->addWidget(text(table, price, QStringLiteral("font-weight:bold;")), r, 3);
        ++r;
    };
    const char* heads[] = {"بيان الخدمة / الإقامة", "الكمية", "السعر الفردي", "الإجمالي"};
    for (int c = 0; c < 4; ++c)
        grid->addWidget(
            text(table, QString::fromUtf8(heads[c]), QStringLiteral("background:#F1F5F9;font-weight:bold;")), r, c);
    ++r;
    addItem(QStringLiteral("إقامة فندقية - ") + room, amount(f.baseAmount, f.currency),
            QStringLiteral("previewItemStay"));
    if (f.hasServiceLine())
        addItem(QStringLiteral("خدمات فندقية إضافية: ") + f.serviceDescription, amount(f.serviceAmount, f.currency),
                QStringLiteral("previewService"));
    if (f.hasTaxLine())
        addItem(QStringLiteral("الضريبة والرسوم الفندقية"), amount(f.tax, f.currency), QStringLiteral("previewTax"));
    col->addWidget(table);

    auto* totalsRow = new QHBoxLayout;
    auto* totals = new QFrame(card);
    totals->setObjectName(QStringLiteral("a4Totals"));
    totals->setFixedWidth(260);
    totals->setStyleSheet(QStringLiteral("#a4Totals{background:#F8FAFC;border:1px solid #E2E8F0;border-radius:6px;}"));
    auto* tcol = new QVBoxLayout(totals);
    addRow(totals, tcol, QStringLiteral("المجموع الفرعي:"), amount(f.baseAmount, f.currency), false,
           QStringLiteral("previewBase"));
    addRow(totals, tcol, QStringLiteral("الخدمات والرسوم:"), amount(f.serviceAmount + f.tax, f.currency), false,
           QStringLiteral("previewServicesAndTax"));
    auto* trule = new QFrame(totals);
    trule->setFrameShape(QFrame::HLine);
    tcol->addWidget(trule);
    addRow(totals, tcol, QStringLiteral("المبلغ الإجمالي:"), amount(f.total, f.currency), true,
           QStringLiteral("previewTotal"), QString(), QStringLiteral("font-size:16px;color:#1D4ED8;"));
    totalsRow->addStretch();
    totalsRow->addWidget(totals); // the end side: left in right-to-left
    col->addLayout(totalsRow);

    auto* signatures = new QHBoxLayout;
    for (const char* who : {"توقيع النزيل المستلم:", "ختم وتوقيع إدارة الفندق:"}) {
        auto* block = new QVBoxLayout;
        block->addWidget(text(card, QString::fromUtf8(who), QStringLiteral("font-size:11px;")));
        block->addWidget(text(card, QString(24, QLatin1Char('.')), QStringLiteral("color:#64748B;")));
        if (!signatures->isEmpty())
            signatures->addStretch(); // the two blocks at the two ends
        signatures->addLayout(block);
    }
    col->addSpacing(16);
    col->addLayout(signatures);
    return card;
}

QString chipStyle(bool selected) {
    return selected ? QStringLiteral("QPushButton{background:#DBEAFE;color:#1E3A8A;border:1px solid #2563EB;"
                                     "border-radius:14px;padding:4px 12px;font-weight:bold;}")
                    : QStringLiteral("QPushButton{background:#F1F5F9;color:#334155;border:1px solid #CBD5E1;"
                                     "border-radius:14px;padding:4px 12px;}");
}

} // namespace

InvoicePrintReceiptDialog::InvoicePrintReceiptDialog(Json invoice, QWidget* parent)
    : QDialog(parent), m_invoice(std::move(invoice)), m_state(std::make_unique<InvoicePrintReceiptDialogState>()) {
    setObjectName(QStringLiteral("invoicePrintReceiptDialog"));
    setModal(true);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("فاتورة وإيصال سداد"));
    setStyleSheet(QStringLiteral("#invoicePrintReceiptDialog{border-radius:12px;}"));
    _buildView();
    refreshView();
}

InvoicePrintReceiptDialog::~InvoicePrintReceiptDialog() = default;

InvoicePrintReceiptDialog* InvoicePrintReceiptDialog::open(QWidget* parent, const Json& invoice) {
    auto* dialog = new InvoicePrintReceiptDialog(invoice, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->QDialog::open();
    return dialog;
}

QString InvoicePrintReceiptDialog::printMode() const {
    return m_state->printMode;
}

void InvoicePrintReceiptDialog::_buildView() {
    auto& s = *m_state;
    auto* outer = new QVBoxLayout(this);

    s.mainView = new QWidget(this);
    auto* col = new QVBoxLayout(s.mainView);
    col->setContentsMargins(0, 0, 0, 0);
    auto* titleRow = new QHBoxLayout;
    s.title =
        text(s.mainView, QString(), QStringLiteral("font-size:16px;font-weight:bold;"), QStringLiteral("receiptTitle"));
    s.thermalChip = new QPushButton(QStringLiteral("🧾 إيصال حراري 80mm"), s.mainView);
    s.thermalChip->setObjectName(QStringLiteral("receiptChipThermal"));
    s.a4Chip = new QPushButton(QStringLiteral("📄 فاتورة رسمية A4"), s.mainView);
    s.a4Chip->setObjectName(QStringLiteral("receiptChipA4"));
    for (auto* chip : {s.thermalChip, s.a4Chip})
        chip->setCheckable(true);
    connect(s.thermalChip, &QPushButton::clicked, this, [this] { _setPrintMode(QStringLiteral("thermal")); });
    connect(s.a4Chip, &QPushButton::clicked, this, [this] { _setPrintMode(QStringLiteral("a4")); });
    titleRow->addWidget(s.title, 1);
    titleRow->addWidget(s.thermalChip);
    titleRow->addWidget(s.a4Chip);
    col->addLayout(titleRow);

    s.previewArea = new QScrollArea(s.mainView);
    s.previewArea->setObjectName(QStringLiteral("receiptPreviewArea"));
    s.previewArea->setWidgetResizable(true);
    s.previewArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    s.previewArea->setMinimumHeight(480);
    col->addWidget(s.previewArea, 1, Qt::AlignHCenter);

    auto* actions = new QHBoxLayout;
    auto* close = new QPushButton(QStringLiteral("إغلاق"), s.mainView);
    close->setObjectName(QStringLiteral("receiptClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* options = new QPushButton(QStringLiteral("⚙️ خيارات الطابعة"), s.mainView);
    options->setObjectName(QStringLiteral("receiptPrinterOptions"));
    options->setAccessibleName(QStringLiteral("خيارات الطابعة"));
    connect(options, &QPushButton::clicked, this, [this] { _openPrinterOptions(); });
    s.saveButton = new QPushButton(s.mainView);
    s.saveButton->setObjectName(QStringLiteral("receiptSave"));
    s.saveButton->setAccessibleName(QStringLiteral("حفظ PDF (اختيار المكان)"));
    connect(s.saveButton, &QPushButton::clicked, this, [this] { _handleSavePdf(); });
    s.printButton = new QPushButton(s.mainView);
    s.printButton->setObjectName(QStringLiteral("receiptPrint"));
    s.printButton->setStyleSheet(QStringLiteral("background:#15803D;color:white;font-weight:bold;padding:6px 12px;"));
    s.printButton->setDefault(true);
    connect(s.printButton, &QPushButton::clicked, this, [this] { _handlePrint(); });
    actions->addWidget(close);
    actions->addStretch();
    actions->addWidget(options);
    actions->addWidget(s.saveButton);
    actions->addWidget(s.printButton);
    col->addLayout(actions);
    outer->addWidget(s.mainView);

    s.errorView = new QWidget(this);
    s.errorView->setObjectName(QStringLiteral("receiptErrorView"));
    auto* ecol = new QVBoxLayout(s.errorView);
    ecol->addWidget(text(s.errorView, QStringLiteral("⚠️ تنبيه في تجهيز الفاتورة"),
                         QStringLiteral("color:#EA580C;font-size:16px;font-weight:bold;")));
    ecol->addWidget(
        text(s.errorView, QStringLiteral("تم اعتراض خطأ أثناء تجهيز بيانات الفاتورة لمنع ظهور شاشة بيضاء:")));
    s.errorText =
        text(s.errorView, QString(),
             QStringLiteral("color:#DC2626;font-family:Consolas;font-size:11px;background:#F1F5F9;padding:8px;"),
             QStringLiteral("receiptErrorText"));
    s.errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ecol->addWidget(s.errorText);
    auto* erow = new QHBoxLayout;
    auto* quit = new QPushButton(QStringLiteral("إغلاق البرنامج"), s.errorView);
    quit->setObjectName(QStringLiteral("receiptErrorQuit"));
    quit->setStyleSheet(QStringLiteral("background:#DC2626;color:white;padding:6px 12px;"));
    connect(quit, &QPushButton::clicked, this, [] { ProcessExit::exitNow(0); });
    auto* retry = new QPushButton(QStringLiteral("انتظار / إعادة المحاولة"), s.errorView);
    retry->setObjectName(QStringLiteral("receiptErrorRetry"));
    connect(retry, &QPushButton::clicked, this, [this] { refreshView(); });
    auto* ok = new QPushButton(QStringLiteral("موافق (إغلاق الفاتورة)"), s.errorView);
    ok->setObjectName(QStringLiteral("receiptErrorOk"));
    connect(ok, &QPushButton::clicked, this, &QDialog::reject);
    erow->addWidget(quit);
    erow->addWidget(retry);
    erow->addStretch();
    erow->addWidget(ok);
    ecol->addLayout(erow);
    s.errorView->hide();
    outer->addWidget(s.errorView);
}

void InvoicePrintReceiptDialog::refreshView() {
    auto& s = *m_state;
    try {
        const InvoiceFields f = InvoiceFields::read(m_invoice);
        const bool thermal = s.printMode == QLatin1String("thermal");
        s.title->setText(QStringLiteral("🖨️ فاتورة وإيصال سداد رقم ") + f.invoiceNumber);
        s.thermalChip->setChecked(thermal);
        s.a4Chip->setChecked(!thermal);
        s.thermalChip->setStyleSheet(chipStyle(thermal));
        s.a4Chip->setStyleSheet(chipStyle(!thermal));
        s.previewArea->setFixedWidth(thermal ? 400 : 620);
        s.previewArea->setWidget(thermal ? thermalPreview(f) : a4Preview(f));
        s.saveButton->setEnabled(!s.isSaving);
        s.saveButton->setText((s.isSaving ? QStringLiteral("⏳ ") : QStringLiteral("💾 ")) +
                              QStringLiteral("حفظ PDF (اختيار المكان)"));
        s.printButton->setText(thermal ? QStringLiteral("🖨️ طباعة حرارية (نافذة الطابعات)")
                                       : QStringLiteral("🖨️ طباعة A4 (نافذة الطابعات)"));
        s.printButton->setAccessibleName(s.printButton->text());
        s.errorView->hide();
        s.mainView->show();
    } catch (...) {
        _showBuildError(Guard::describe(std::current_exception()));
    }
}

void InvoicePrintReceiptDialog::_showBuildError(const QString& error) {
    auto& s = *m_state;
    Guard::logLine(QStringLiteral("Error building InvoicePrintReceiptDialog: ") + error + QLatin1Char('\n') +
                   Guard::currentStackTrace());
    s.errorText->setText(error);
    s.mainView->hide();
    s.errorView->show();
}

void InvoicePrintReceiptDialog::_setPrintMode(const QString& mode) {
    auto& s = *m_state;
    if (s.printMode == mode) {
        // Clicking the selected chip unchecks it: put it back, leaving the preview (and its scroll) alone.
        s.thermalChip->setChecked(mode == QLatin1String("thermal"));
        s.a4Chip->setChecked(mode != QLatin1String("thermal"));
        return;
    }
    s.printMode = mode;
    refreshView();
}

QString InvoicePrintReceiptDialog::_fileNumberLabel() const {
    return InvoiceFields::read(m_invoice).numberLabel.remove(QLatin1Char('#'));
}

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
        NativePrintAndSaveService::showSaveFileDialog(
            this, proposed, [this, done, fail](const std::optional<QString>& path) {
                try {
                    if (!path || path->isEmpty())
                        return done();
                    // The document follows the layout chosen at this moment.
                    const QString html = NativePrintAndSaveService::buildInvoiceHtml(m_invoice, m_state->printMode);
                    NativePrintAndSaveService::saveDocument(
                        this, html, *path, [this, done, fail](const std::optional<QString>& saved) {
                            try {
                                if (saved) {
                                    MessageBarOptions o;
                                    o.background = QColor(0x15, 0x80, 0x3D);
                                    o.durationMs = 6000;
                                    o.actionText = QStringLiteral("📂 فتح الملف");
                                    o.action = [p = *saved] { NativePrintAndSaveService::openFile(p); };
                                    MessageBar::show(this, QStringLiteral("✓ تم حفظ الفاتورة بنجاح في:\n") + *saved, o);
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

void InvoicePrintReceiptDialog::_openPrinterOptions() {
    try {
        const QString label = InvoiceFields::read(m_invoice).numberLabel;
        auto* dialog = new PrinterOptionsDialog(
            QStringLiteral("إعدادات وخيارات الطباعة للفاتورة ") + label, QStringLiteral("invoice"), m_state->printMode,
            NativePrintAndSaveService::buildInvoiceHtml(m_invoice, m_state->printMode),
            QStringLiteral("فاتورة_") + QString(label).remove(QLatin1Char('#')) + QStringLiteral(".pdf"), this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    } catch (...) {
        AppState::showGlobalErrorDialog(QStringLiteral("تعذر فتح نافذة خيارات الطباعة: ") +
                                            Guard::describe(std::current_exception()),
                                        QStringLiteral("تنبيه في خيارات الطباعة"));
    }
}
