#include "PrinterOptionsDialog.h"

#include "NativePrintAndSaveService.h"
#include "core/Api.h"
#include "core/AppState.h"
#include "core/Guard.h"
#include "core/MessageBar.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

class PrinterOptionsDialogState {
public:
    QStringList printers;
    std::optional<QString> selectedPrinter;
    bool isDetecting = true;
    QString paperFormat;
    bool isSaving = false;
    bool shownOnce = false;
    LoadSequence detections;

    QComboBox* printerCombo = nullptr;
    QProgressBar* detecting = nullptr;
    QRadioButton* thermalTile = nullptr;
    QRadioButton* a4Tile = nullptr;
    QPushButton* saveButton = nullptr;
};

namespace {

QString tileStyle(bool checked) {
    return checked ? QStringLiteral("QRadioButton{border:2px solid #2563EB;background:#EFF6FF;border-radius:8px;"
                                    "padding:10px;}")
                   : QStringLiteral("QRadioButton{border:1px solid #94A3B8;background:white;border-radius:8px;"
                                    "padding:10px;}");
}

} // namespace

PrinterOptionsDialog::PrinterOptionsDialog(QString dialogTitle, QString documentKind, QString paperFormat,
                                           QString htmlContent, QString defaultFileName, QWidget* parent)
    : QDialog(parent), m_dialogTitle(std::move(dialogTitle)), m_documentKind(std::move(documentKind)),
      m_paperFormat(std::move(paperFormat)), m_htmlContent(std::move(htmlContent)),
      m_defaultFileName(std::move(defaultFileName)), m_state(std::make_unique<PrinterOptionsDialogState>()) {
    auto& s = *m_state;
    setObjectName(QStringLiteral("printerOptionsDialog"));
    setModal(true);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(m_dialogTitle);
    setFixedWidth(500);

    auto* col = new QVBoxLayout(this);
    col->setSpacing(12);

    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("🖨️ ") + m_dialogTitle, this);
    title->setObjectName(QStringLiteral("printerOptionsTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("font-size:16px;font-weight:bold;"));
    title->setWordWrap(true);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("printerOptionsClose"));
    close->setText(QStringLiteral("✕"));
    close->setToolTip(QStringLiteral("إغلاق"));
    close->setAccessibleName(QStringLiteral("إغلاق"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    titleRow->addWidget(title, 1);
    titleRow->addWidget(close, 0, Qt::AlignTop);
    col->addLayout(titleRow);

    auto* info = new QLabel(QStringLiteral("عند الضغط على \"طباعة الآن\" ستظهر نافذة خيارات وإعدادات الطابعات "
                                           "المتصلة بالجهاز كما في الموقع تماماً."),
                            this);
    info->setObjectName(QStringLiteral("printerOptionsInfo"));
    info->setWordWrap(true);
    info->setStyleSheet(QStringLiteral("background:#EFF6FF;border:1px solid #BFDBFE;border-radius:8px;padding:8px;"
                                       "color:#1E3A8A;"));
    col->addWidget(info);

    auto* headingRow = new QHBoxLayout;
    auto* heading = new QLabel(QStringLiteral("الطابعات المتصلة بالجهاز حالياً:"), this);
    heading->setStyleSheet(QStringLiteral("font-size:12px;font-weight:bold;"));
    auto* refresh = new QPushButton(QStringLiteral("🔄 تحديث القائمة"), this);
    refresh->setObjectName(QStringLiteral("printerRefresh"));
    refresh->setAccessibleName(QStringLiteral("تحديث القائمة"));
    connect(refresh, &QPushButton::clicked, this, [this] { _detectPrinters(); });
    headingRow->addWidget(heading, 1);
    headingRow->addWidget(refresh);
    col->addLayout(headingRow);

    s.detecting = new QProgressBar(this);
    s.detecting->setObjectName(QStringLiteral("printerDetecting"));
    s.detecting->setRange(0, 0);
    s.detecting->setTextVisible(false);
    s.detecting->setMaximumHeight(8);
    col->addWidget(s.detecting);

    auto* printerRow = new QHBoxLayout;
    auto* printerIcon = new QLabel(QStringLiteral("🖨️"), this);
    s.printerCombo = new QComboBox(this);
    s.printerCombo->setObjectName(QStringLiteral("printerCombo"));
    s.printerCombo->setAccessibleName(QStringLiteral("الطابعات المتصلة بالجهاز حالياً:"));
    s.printerCombo->setStyleSheet(QStringLiteral("font-size:12px;"));
    printerIcon->setBuddy(s.printerCombo);
    connect(s.printerCombo, &QComboBox::activated, this, [this](int index) {
        auto& st = *m_state;
        if (index >= 0 && index < st.printers.size())
            st.selectedPrinter = st.printers[index];
        refreshView();
    });
    printerRow->addWidget(printerIcon);
    printerRow->addWidget(s.printerCombo, 1);
    col->addLayout(printerRow);

    if (m_documentKind == QLatin1String("invoice")) {
        auto* paperHeading = new QLabel(QStringLiteral("نمط وتنسيق الورقة:"), this);
        paperHeading->setObjectName(QStringLiteral("paperHeading"));
        paperHeading->setStyleSheet(QStringLiteral("font-size:12px;font-weight:bold;"));
        col->addWidget(paperHeading);
        auto* tiles = new QHBoxLayout;
        s.thermalTile = new QRadioButton(QStringLiteral("🧾 حراري 80mm"), this);
        s.thermalTile->setObjectName(QStringLiteral("paperThermal"));
        s.a4Tile = new QRadioButton(QStringLiteral("📄 ورقة A4 قياسية"), this);
        s.a4Tile->setObjectName(QStringLiteral("paperA4"));
        const std::pair<QRadioButton*, const char*> tileFormats[] = {{s.thermalTile, "thermal"}, {s.a4Tile, "a4"}};
        for (const auto& [tile, format] : tileFormats) {
            tile->setAutoExclusive(false);
            connect(tile, &QRadioButton::clicked, this, [this, f = QString::fromLatin1(format)] {
                m_state->paperFormat = f;
                refreshView();
            });
            tiles->addWidget(tile, 1);
        }
        col->addLayout(tiles);
    }

    auto* actions = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("إلغاء"), this);
    cancel->setObjectName(QStringLiteral("printerOptionsCancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    s.saveButton = new QPushButton(this);
    s.saveButton->setObjectName(QStringLiteral("printerOptionsSave"));
    s.saveButton->setAccessibleName(QStringLiteral("اختيار مكان الحفظ وحفظ PDF"));
    connect(s.saveButton, &QPushButton::clicked, this, [this] { _savePdf(); });
    auto* print = new QPushButton(QStringLiteral("🖨️ طباعة الآن (نافذة الطابعات)"), this);
    print->setObjectName(QStringLiteral("printerOptionsPrint"));
    print->setAccessibleName(QStringLiteral("طباعة الآن (نافذة الطابعات)"));
    print->setStyleSheet(QStringLiteral("background:#2563EB;color:white;font-weight:bold;padding:6px 12px;"));
    print->setDefault(true);
    connect(print, &QPushButton::clicked, this, [this] { _printNow(); });
    actions->addWidget(cancel);
    actions->addStretch();
    actions->addWidget(s.saveButton);
    actions->addWidget(print);
    col->addLayout(actions);

    s.paperFormat = m_paperFormat;
    refreshView();
}

PrinterOptionsDialog::~PrinterOptionsDialog() = default;

void PrinterOptionsDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    auto& s = *m_state;
    if (s.shownOnce)
        return;
    s.shownOnce = true;
    s.paperFormat = m_paperFormat;
    _detectPrinters();
}

void PrinterOptionsDialog::refreshView() {
    auto& s = *m_state;
    s.detecting->setVisible(s.isDetecting);
    s.printerCombo->setVisible(!s.isDetecting);
    {
        const QSignalBlocker block(s.printerCombo);
        s.printerCombo->clear();
        s.printerCombo->addItems(s.printers);
        const qsizetype index = s.selectedPrinter ? s.printers.indexOf(*s.selectedPrinter) : -1;
        s.printerCombo->setCurrentIndex(index >= 0 ? int(index) : (s.printers.isEmpty() ? -1 : 0));
    }
    if (s.thermalTile) {
        const bool thermal = s.paperFormat == QLatin1String("thermal");
        const bool a4 = s.paperFormat == QLatin1String("a4");
        s.thermalTile->setChecked(thermal);
        s.a4Tile->setChecked(a4);
        s.thermalTile->setStyleSheet(tileStyle(thermal));
        s.a4Tile->setStyleSheet(tileStyle(a4));
    }
    s.saveButton->setEnabled(!s.isSaving);
    s.saveButton->setText((s.isSaving ? QStringLiteral("⏳ ") : QStringLiteral("💾 ")) +
                          QStringLiteral("اختيار مكان الحفظ وحفظ PDF"));
}

void PrinterOptionsDialog::_detectPrinters() {
    auto& s = *m_state;
    const int ticket = s.detections.next();
    s.isDetecting = true;
    refreshView();
    NativePrintAndSaveService::getConnectedPrinters(this, [this, ticket](const QStringList& names) {
        auto& st = *m_state;
        if (!st.detections.isLatest(ticket))
            return;
        st.printers = names.isEmpty() ? NativePrintAndSaveService::fallbackPrinters() : names;
        st.selectedPrinter = st.printers.value(0, QStringLiteral("طابعة النظام الافتراضية"));
        st.isDetecting = false;
        refreshView();
    });
}

void PrinterOptionsDialog::_printNow() {
    accept();
    try {
        NativePrintAndSaveService::printWithNativeDialog(m_htmlContent);
    } catch (...) {
        AppState::showGlobalErrorDialog(QStringLiteral("حدث خطأ أثناء تشغيل نافذة الطباعة: ") +
                                            Guard::describe(std::current_exception()),
                                        QStringLiteral("تنبيه أثناء إرسال أمر الطباعة"));
    }
}

void PrinterOptionsDialog::_savePdf() {
    auto& s = *m_state;
    s.isSaving = true;
    refreshView();
    auto fail = [this](std::exception_ptr e) {
        AppState::showGlobalErrorDialog(QStringLiteral("حدث خطأ أثناء حفظ الملف: ") + Guard::describe(e),
                                        QStringLiteral("تنبيه أثناء حفظ الملف"));
        m_state->isSaving = false;
        refreshView();
    };
    try {
        NativePrintAndSaveService::showSaveFileDialog(
            this, m_defaultFileName,
            [this, fail](const std::optional<QString>& path) {
                try {
                    if (!path || path->isEmpty()) {
                        m_state->isSaving = false;
                        refreshView();
                        return;
                    }
                    NativePrintAndSaveService::saveDocument(
                        this, m_htmlContent, *path, [this, fail](const std::optional<QString>& saved) {
                            try {
                                if (saved) {
                                    MessageBarOptions o;
                                    o.background = QColor(0x15, 0x80, 0x3D);
                                    o.durationMs = 6000;
                                    o.actionText = QStringLiteral("📂 فتح الملف");
                                    o.action = [p = *saved] { NativePrintAndSaveService::openFile(p); };
                                    MessageBar::show(this, QStringLiteral("✓ تم حفظ المستند بنجاح في:\n") + *saved, o);
                                    m_state->isSaving = false;
                                    refreshView();
                                    accept();
                                    return;
                                }
                                MessageBar::showError(this,
                                                      QStringLiteral("تعذر حفظ الملف، يرجى التحقق من أذونات المجلد."));
                                m_state->isSaving = false;
                                refreshView();
                            } catch (...) {
                                fail(std::current_exception());
                            }
                        });
                } catch (...) {
                    fail(std::current_exception());
                }
            },
            QStringLiteral("ملف PDF (*.pdf)|*.pdf|ملف HTML (*.html)|*.html"));
    } catch (...) {
        fail(std::current_exception());
    }
}
