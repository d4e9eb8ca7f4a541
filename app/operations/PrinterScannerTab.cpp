/*
 * Shows and edits the stored printer and scanner settings, lists the printers the system reports,
 * and runs a test lookup, a test print and a test PDF save. PrinterScannerTab holds a
 * PrinterScannerTabState. build creates two cards, each handler changes state fields, and
 * refreshView copies every field back onto the widgets, so each change ends with a refreshView
 * call. On first show the tab loads the settings and detects printers. Saving stays disabled until
 * a load has applied, and the read-only owner gets disabled fields and no save button.
 */
#include "PrinterScannerTab.h"

#include "JsonBlock.h"
#include "ScannerLookupDialog.h"

#include "core/Api.h"
#include "core/AppState.h"
#include "core/Guard.h"
#include "core/ListLoad.h"
#include "core/TextForm.h"
#include "printing/NativePrintAndSaveService.h"
#include "printing/SavedFileBar.h"
#include "ui/Bidi.h"
#include "ui/Checkable.h"
#include "ui/Chips.h"
#include "ui/Controls.h"
#include "ui/EmojiText.h"
#include "ui/FlowLayout.h"
#include "ui/KeyboardPlace.h"
#include "ui/MessageBar.h"
#include "ui/ProgressRing.h"
#include "ui/ScrollPage.h"
#include "ui/Widgets.h"
#include "ui/WriteAction.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <optional>
#include <stdexcept>

namespace {

// Each entry pairs the value sent to the back-end with the tile's label.
const char* const kPaperFormats[][2] = {
    {"thermal_80mm", "حراري 80 ملم (Thermal POS)"},
    {"a4", "ورق عادي A4 قياسي"},
};

// The value is stored as the combo item's data and is what gets saved; the label is what is shown.
const char* const kScannerSources[][2] = {
    {"scanner_hardware", "قارئ باركود ليزري مادي (USB / Bluetooth Scanner)"},
    {"camera", "كاميرا الكمبيوتر المدمجة (Webcam)"},
    {"custom", "منفذ تسلسلي مخصص (COM Port / Custom)"},
};

// Turns a UTF-8 literal into a QString.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

// The settings as shown, or as a load brings them.
struct PrinterSettings {
    QString invoicePrinter;
    QString reportPrinter;
    // These defaults match the state's starting invoiceFormat and scannerSource.
    QString invoiceFormat = QStringLiteral("thermal_80mm");
    QString scannerSource = QStringLiteral("scanner_hardware");
    bool autoPrint = false;
};

// A load's "data", read whole: a text key of another type (or a "data" that is no object) refuses
// the whole load, so nothing half-read reaches the screen or a later save.
PrinterSettings readSettings(const Json& reply) {
    // A missing or null "data" is accepted and gives every fallback. For example,
    // {"data":{"invoice_format":5}} throws, while {"data":{}} gives the two default printer names,
    // thermal_80mm, scanner_hardware and auto print off.
    const Json& given = jsonAt(reply, "data");
    if (!given.is_null() && !given.is_object())
        throw std::runtime_error("'data' is not an object");
    auto text = [&given](const char* key, const char* fallback) {
        const Json& v = jsonAt(given, key);
        if (v.is_null())
            return u(fallback);
        if (!v.is_string())
            throw std::runtime_error(std::string("'") + key + "' is not a text");
        return qs(v.get<std::string>());
    };
    PrinterSettings s;
    s.invoicePrinter = text("invoice_printer", "طابعة الفواتير الافتراضية");
    s.reportPrinter = text("report_printer", "طابعة التقارير الافتراضية");
    s.invoiceFormat = text("invoice_format", "thermal_80mm");
    s.scannerSource = text("scanner_source", "scanner_hardware");
    s.autoPrint = jsonAt(given, "auto_print") == Json(true); // only the JSON true counts as on
    return s;
}

// Draws the emoji as a pixmap at the font of the widget it will sit on.
QIcon glyph(const QString& emoji, const QWidget* on) {
    return QIcon(Ui::emojiPixmap(emoji, on->font()));
}

} // namespace

class PrinterScannerTabState {
public:
    explicit PrinterScannerTabState(PrinterScannerTab* tab) : m_tab(tab) {}

    PrinterScannerTab* m_tab;
    QScrollArea* scrollController = nullptr;
    // Starts true so the cards stay hidden behind the busy state until the first load ends.
    bool isLoading = true;
    QLineEdit* invoicePrinterController = nullptr;
    QLineEdit* reportPrinterController = nullptr;
    // These three fields are what save sends. Tiles, combo and switch write into them, and
    // refreshView pushes them back onto those widgets.
    QString invoiceFormat = QStringLiteral("thermal_80mm");
    QString scannerSource = QStringLiteral("scanner_hardware");
    bool autoPrint = false;
    // While this list is empty, the detecting line shows in place of the chips.
    QStringList detectedPrinters;
    bool isDetecting = false;
    bool isTestPrinting = false;
    QLineEdit* lookupTestController = nullptr;
    // Empty while a lookup runs or after a request fails, and then the result panel is hidden.
    std::optional<Json> lookupResult;
    bool isLookupBusy = false;

    // Saving is allowed only once a load has put the hotel's stored settings on screen.
    bool hasLoaded = false;
    // Lets showEvent start the load and the printer detection only once.
    bool firstShow = true;
    bool owner = false;
    ListLoad load;
    // Hands out a number for each lookup so that a reply can tell whether it still belongs to the
    // newest test.
    LoadSequence lookups;
    QString lookupText; // the result panel's line

    Ui::BusyButton* saveButton = nullptr; // none for the read-only owner
    QWidget* busy = nullptr;
    QWidget* cards = nullptr;
    Ui::BusyButton* detectButton = nullptr;
    QLabel* detectingLabel = nullptr;
    QWidget* printerChips = nullptr;
    FlowLayout* printerFlow = nullptr;
    Ui::ChoiceGroup* paperTiles = nullptr;
    QComboBox* scannerCombo = nullptr;
    QCheckBox* autoPrintSwitch = nullptr;
    Ui::BusyButton* testPrintButton = nullptr;
    QWidget* lookupBusy = nullptr;
    QFrame* lookupPanel = nullptr;
    QLabel* lookupLabel = nullptr;
    JsonBlock* lookupData = nullptr;

    void build();
    QWidget* buildSettingsCard(QWidget* parent);
    QWidget* buildScannerCard(QWidget* parent);
    void refreshView();
    void rebuildPrinterChips();
    QString layout() const;

    void _fetchSettings();
    void _saveSettings();
    void _detectHardwarePrinters();
    void _testLookup(const std::optional<QString>& code = std::nullopt);
    void _testPrintInvoice();
    void _testSaveInvoicePdf();
};

void PrinterScannerTabState::build() {
    // The owner check is read once, at build. The save button and the enabled state of the fields
    // follow that one reading.
    owner = AppState::isReadOnlyOwner();
    auto* outer = new QVBoxLayout(m_tab);
    outer->setContentsMargins(0, 0, 0, 0);
    const Ui::ScrollPage scrolling = Ui::scrollPage(m_tab, QStringLiteral("printerScannerScroll"));
    scrollController = scrolling.area;
    outer->addWidget(scrollController);
    QWidget* page = scrolling.page;
    QVBoxLayout* col = scrolling.column;
    col->setSpacing(Ui::Space::Large);

    Ui::Header header = Ui::sectionHeader(
        QStringLiteral("🖨️ إعدادات الطباعة والسكنر وأجهزة الاستقبال"),
        QStringLiteral("تهيئة طابعات الفواتير والتقارير، تخصيص مقاس الورق الحراري وقارئ الباركود/QR."), page);
    header.title->setObjectName(QStringLiteral("printerScannerTitle"));
    if (!owner) {
        saveButton = new Ui::BusyButton(QStringLiteral("💾"), QStringLiteral("حفظ الإعدادات"),
                                        QStringLiteral("printerSettingsSave"), header.widget);
        Ui::setButton(saveButton, Ui::Button::Filled, Ui::Tone::Primary);
        saveButton->setAccessibleName(QStringLiteral("حفظ الإعدادات"));
        QObject::connect(saveButton, &QPushButton::clicked, m_tab, [this] { _saveSettings(); });
        header.trailing->addWidget(saveButton, 0, Qt::AlignTop);
    }
    col->addWidget(header.widget);

    busy = Ui::busyState(page, QStringLiteral("printerSettingsBusy"));
    col->addWidget(busy);

    cards = new QWidget(page);
    cards->setObjectName(QStringLiteral("printerScannerCards"));
    auto* row = new QHBoxLayout(cards);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Ui::Space::Page);
    // The settings card and the scanner card share the width five to four.
    row->addWidget(buildSettingsCard(cards), 5, Qt::AlignTop);
    row->addWidget(buildScannerCard(cards), 4, Qt::AlignTop);
    col->addWidget(cards);
    col->addStretch();
}

QWidget* PrinterScannerTabState::buildSettingsCard(QWidget* parent) {
    QFrame* card = Ui::box(Ui::Box::Card, parent);
    card->setObjectName(QStringLiteral("printerSettingsCard"));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(Ui::Space::Page, Ui::Space::Page, Ui::Space::Page, Ui::Space::Page);
    col->setSpacing(Ui::Space::Medium);
    col->addWidget(Ui::label(QStringLiteral("تكوين الطابعات ومقاس الفواتير"), card, Ui::Text::Heading));

    // Builds a printer-name field with a leading icon and a caption above it. The field is
    // disabled for the owner.
    auto nameField = [&](const QString& caption, const QString& objectName, const QString& icon) {
        QLineEdit* f = Ui::field(objectName, QString(), card);
        f->addAction(glyph(icon, f), QLineEdit::LeadingPosition);
        f->setEnabled(!owner);
        col->addWidget(Ui::caption(caption, f, card));
        col->addWidget(f);
        return f;
    };
    invoicePrinterController = nameField(QStringLiteral("اسم طابعة الفواتير (Thermal Printer)"),
                                         QStringLiteral("invoicePrinterField"), QStringLiteral("🧾"));
    reportPrinterController = nameField(QStringLiteral("اسم طابعة التقارير والمستندات (Standard Printer)"),
                                        QStringLiteral("reportPrinterField"), QStringLiteral("🖨️"));

    QFrame* panel = Ui::box(Ui::Box::Surface, card);
    panel->setObjectName(QStringLiteral("detectedPrintersPanel"));
    auto* panelCol = new QVBoxLayout(panel);
    auto* panelHead = new QHBoxLayout;
    panelHead->addWidget(Ui::label(QStringLiteral("الطابعات المتصلة بنظام Windows حالياً:"), panel, Ui::Text::Caption),
                         1);
    detectButton = new Ui::BusyButton(QStringLiteral("🔄"), QStringLiteral("كشف وتحديث الطابعات"),
                                      QStringLiteral("detectPrinters"), panel);
    Ui::setButton(detectButton, Ui::Button::Soft, Ui::Tone::Primary);
    detectButton->setAccessibleName(QStringLiteral("كشف وتحديث الطابعات"));
    detectButton->setRingColour(Ui::strong(Ui::Tone::Primary));
    QObject::connect(detectButton, &QPushButton::clicked, m_tab, [this] { _detectHardwarePrinters(); });
    panelHead->addWidget(detectButton);
    panelCol->addLayout(panelHead);
    detectingLabel = Ui::label(QStringLiteral("جاري الكشف عن الطابعات المتصلة بالكمبيوتر..."), panel, Ui::Text::Small);
    detectingLabel->setObjectName(QStringLiteral("detectingPrinters"));
    panelCol->addWidget(detectingLabel);
    printerChips = new QWidget(panel);
    printerChips->setObjectName(QStringLiteral("detectedPrinters"));
    printerFlow = new FlowLayout(printerChips, Ui::Space::Small, Ui::Space::Small);
    printerFlow->setContentsMargins(0, 0, 0, 0);
    panelCol->addWidget(printerChips);
    col->addWidget(panel);

    col->addWidget(Ui::label(QStringLiteral("مقاس ورقة الفاتورة المعتمد:"), card, Ui::Text::Caption));
    auto* tiles = new QHBoxLayout;
    paperTiles = new Ui::ChoiceGroup(card);
    for (const auto& format : kPaperFormats) {
        auto* tile = new Ui::SelectionTile(u(format[1]), QStringLiteral("paperTile_") + u(format[0]), card);
        tile->setEnabled(!owner);
        paperTiles->add(u(format[0]), tile);
        tiles->addWidget(tile, 1);
    }
    // Choosing a tile stores its value and redraws, which also updates every tile's ◉/○ mark.
    paperTiles->onChosen = [this](const QString& value) {
        invoiceFormat = value;
        refreshView();
    };
    col->addLayout(tiles);

    scannerCombo = new Ui::ComboBox(card);
    scannerCombo->setObjectName(QStringLiteral("scannerSourceCombo"));
    for (const auto& source : kScannerSources)
        scannerCombo->addItem(u(source[1]), u(source[0]));
    scannerCombo->setEnabled(!owner);
    // QComboBox::activated fires only on a user's choice, so refreshView's setCurrentIndex does
    // not loop back into this handler.
    QObject::connect(scannerCombo, &QComboBox::activated, m_tab, [this](int index) {
        scannerSource = scannerCombo->itemData(index).toString();
        refreshView();
    });
    col->addWidget(Ui::caption(QStringLiteral("مصدر وقارئ الباركود / السكنر:"), scannerCombo, card));
    col->addWidget(scannerCombo);

    autoPrintSwitch = new Ui::CheckBox(QStringLiteral("الطباعة التلقائية فور سداد الفاتورة"), card);
    autoPrintSwitch->setObjectName(QStringLiteral("autoPrintSwitch"));
    autoPrintSwitch->setAccessibleName(autoPrintSwitch->text());
    autoPrintSwitch->setEnabled(!owner);
    Ui::onUserToggled(autoPrintSwitch, m_tab, [this](bool on) {
        autoPrint = on;
        refreshView();
    });
    col->addWidget(autoPrintSwitch);
    QLabel* autoPrintLine = Ui::label(QStringLiteral("إرسال أمر الطباعة تلقائياً للطابعة المحددة بمجرد تأكيد الدفع."),
                                      card, Ui::Text::Small);
    autoPrintLine->setIndent(Ui::Space::Large + Ui::Space::Small); // under the switch's text
    col->addWidget(autoPrintLine);

    col->addWidget(Ui::divider(card));
    col->addWidget(
        Ui::label(QStringLiteral("🧪 اختبار عمليات الطباعة والحفظ المباشر:"), card,
                  Ui::Text::Caption));
    auto* tests = new QHBoxLayout;
    testPrintButton =
        new Ui::BusyButton(QStringLiteral("🖨️"), QStringLiteral("اختبار طباعة فاتورة (نافذة الطابعات)"),
                           QStringLiteral("testPrintInvoice"), card);
    Ui::setButton(testPrintButton, Ui::Button::Filled, Ui::Tone::Success);
    testPrintButton->setAccessibleName(QStringLiteral("اختبار طباعة فاتورة (نافذة الطابعات)"));
    QObject::connect(testPrintButton, &QPushButton::clicked, m_tab, [this] { _testPrintInvoice(); });
    tests->addWidget(testPrintButton);
    // A label that mixes Arabic and Latin words keeps its order only as a right-to-left line.
    QPushButton* testSave =
        Ui::button(QStringLiteral("💾 اختبار حفظ PDF (مع تحديد المكان)"), QStringLiteral("testSaveInvoice"), card,
                   Ui::Button::Outline, Ui::Tone::Primary, QStringLiteral("اختبار حفظ PDF (مع تحديد المكان)"));
    QObject::connect(testSave, &QPushButton::clicked, m_tab, [this] { _testSaveInvoicePdf(); });
    tests->addWidget(testSave);
    tests->addStretch();
    col->addLayout(tests);
    return card;
}

QWidget* PrinterScannerTabState::buildScannerCard(QWidget* parent) {
    QFrame* card = Ui::box(Ui::Box::Card, parent);
    card->setObjectName(QStringLiteral("scannerTestCard"));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(Ui::Space::Page, Ui::Space::Page, Ui::Space::Page, Ui::Space::Page);
    col->setSpacing(Ui::Space::Medium);
    auto* head = new QHBoxLayout;
    head->addWidget(Ui::label(QStringLiteral("📷"), card, Ui::Text::Icon));
    head->addWidget(Ui::label(QStringLiteral("اختبار السكنر والبحث الفوري"), card, Ui::Text::Heading), 1);
    col->addLayout(head);
    col->addWidget(
        Ui::paragraph(QStringLiteral("يمكنك إدخال رمز الباركود أو مسحه للتحقق الفوري من الربط مع قاعدة البيانات:"),
                      card, Ui::Text::Muted));

    lookupTestController =
        Ui::field(QStringLiteral("lookupTestField"), QStringLiteral("رمز الباركود أو رقم الفاتورة أو الحجز"), card,
                  QStringLiteral("رمز الباركود أو رقم الفاتورة أو الحجز..."));
    QAction* search =
        lookupTestController->addAction(glyph(QStringLiteral("🔍"), lookupTestController), QLineEdit::TrailingPosition);
    search->setObjectName(QStringLiteral("lookupTestSearch"));
    search->setText(QStringLiteral("بحث"));
    search->setToolTip(QStringLiteral("بحث"));
    // Enter looks up the text as it stands (a scanner's code, blanks and all); the icon trims it.
    QObject::connect(lookupTestController, &QLineEdit::returnPressed, m_tab,
                     [this] { _testLookup(lookupTestController->text()); });
    QObject::connect(search, &QAction::triggered, m_tab, [this] { _testLookup(); });
    col->addWidget(lookupTestController);

    auto* chips = new QHBoxLayout;
    // Each chip runs a lookup for its fixed code. The hyphen is dropped from the object name, so
    // "INV-" gives "lookupTestChip_INV".
    for (const char* sample : {"INV-", "09"}) {
        const QString code = u(sample);
        // "INV-" keeps its hyphen at the end in either reading direction.
        auto* chip =
            new Ui::Chip(Ui::ltr(code), QStringLiteral("lookupTestChip_") + QString(code).remove(QLatin1Char('-')),
                         card, Ui::ChipLook::Soft);
        chip->setAccessibleName(code);
        chip->setCheckable(false);
        QObject::connect(chip, &QPushButton::clicked, m_tab, [this, code] { _testLookup(code); });
        chips->addWidget(chip);
    }
    chips->addStretch();
    col->addLayout(chips);

    lookupBusy = Ui::busyState(card, QStringLiteral("lookupTestBusy"));
    col->addWidget(lookupBusy);
    lookupPanel = Ui::box(Ui::Box::Tinted, card, Ui::Tone::Success);
    lookupPanel->setObjectName(QStringLiteral("lookupTestResult"));
    auto* panel = new QVBoxLayout(lookupPanel);
    lookupLabel = Ui::label(QString(), lookupPanel, Ui::Text::ToneStrong, Ui::Tone::Success);
    lookupLabel->setObjectName(QStringLiteral("lookupTestResultText"));
    lookupLabel->setWordWrap(true);
    panel->addWidget(lookupLabel);
    lookupData = new JsonBlock(lookupPanel, QStringLiteral("lookupTestResultData"));
    panel->addWidget(lookupData);
    col->addWidget(lookupPanel);
    col->addStretch();
    return card;
}

// "thermal_80mm" gives the thermal layout. Any other format, one the back-end sent included, gives
// a4.
QString PrinterScannerTabState::layout() const {
    return invoiceFormat == QLatin1String("thermal_80mm") ? QStringLiteral("thermal") : QStringLiteral("a4");
}

void PrinterScannerTabState::refreshView() {
    if (saveButton)
        saveButton->setEnabled(hasLoaded);
    Ui::showLoadState(isLoading, true, busy, cards);

    detectButton->setBusy(isDetecting);
    detectingLabel->setVisible(detectedPrinters.isEmpty());
    printerChips->setVisible(!detectedPrinters.isEmpty());

    paperTiles->setValue(invoiceFormat);
    // A tile whose value is the first format's gets the first label, and any other tile gets the
    // second. The chosen tile is prefixed ◉ and the rest ○.
    for (const auto& [value, tile] : paperTiles->buttons()) {
        const QString label = value == u(kPaperFormats[0][0]) ? u(kPaperFormats[0][1]) : u(kPaperFormats[1][1]);
        tile->setText((value == invoiceFormat ? QStringLiteral("◉  ") : QStringLiteral("○  ")) + label);
    }
    scannerCombo->setCurrentIndex(scannerCombo->findData(scannerSource)); // -1: a source it does not offer
    Ui::showChecked(autoPrintSwitch, autoPrint);
    testPrintButton->setBusy(isTestPrinting);

    lookupBusy->setVisible(isLookupBusy);
    // The panel is hidden while a lookup runs and when no reply was kept.
    lookupPanel->setVisible(!isLookupBusy && lookupResult.has_value());
    if (lookupResult) {
        // The panel shows success only when the reply's "status" is "success", and danger for any
        // other reply.
        const bool found = jsonAt(*lookupResult, "status") == Json("success");
        const Ui::Tone tone = found ? Ui::Tone::Success : Ui::Tone::Danger;
        Ui::setTone(lookupPanel, tone);
        Ui::setText(lookupLabel, Ui::Text::ToneStrong, tone);
        lookupLabel->setText(Ui::cellText(lookupText));
        const Json& data = jsonAt(*lookupResult, "data");
        // The JSON block is hidden when the reply has no "data".
        lookupData->setVisible(!data.is_null());
        if (!data.is_null())
            lookupData->setValue(data);
    }
}

// Deletes every existing chip and then builds one per detected name, numbered i for their object
// names (printerChip_0, printerName_0, ...).
void PrinterScannerTabState::rebuildPrinterChips() {
    while (QLayoutItem* item = printerFlow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < detectedPrinters.size(); ++i) {
        const QString name = detectedPrinters[i];
        QFrame* chip = Ui::box(Ui::Box::Panel, printerChips);
        chip->setObjectName(QStringLiteral("printerChip_%1").arg(i));
        chip->setAccessibleName(name);
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(Ui::Space::Small, Ui::Space::XSmall, Ui::Space::Small, Ui::Space::XSmall);
        row->setSpacing(Ui::Space::XSmall);
        row->addWidget(Ui::label(QStringLiteral("🖨️"), chip));
        QLabel* nameLabel = Ui::label(Ui::cellText(name), chip, Ui::Text::Strong);
        nameLabel->setObjectName(QStringLiteral("printerName_%1").arg(i));
        QFont small = nameLabel->font();
        small.setPixelSize(Ui::FontSize::Small);
        nameLabel->setFont(small);
        row->addWidget(nameLabel);
        QPushButton* forInvoices =
            Ui::button(QStringLiteral("للفواتير"), QStringLiteral("printerForInvoices_%1").arg(i), chip,
                       Ui::Button::Soft, Ui::Tone::Primary, QStringLiteral("للفواتير: ") + name);
        // Each button only copies the name into its field. Nothing is stored until the settings
        // are saved.
        QObject::connect(forInvoices, &QPushButton::clicked, m_tab,
                         [this, name] { invoicePrinterController->setText(name); });
        row->addWidget(forInvoices);
        QPushButton* forReports =
            Ui::button(QStringLiteral("للتقارير"), QStringLiteral("printerForReports_%1").arg(i), chip,
                       Ui::Button::Soft, Ui::Tone::Teal, QStringLiteral("للتقارير: ") + name);
        QObject::connect(forReports, &QPushButton::clicked, m_tab,
                         [this, name] { reportPrinterController->setText(name); });
        row->addWidget(forReports);
        printerFlow->addWidget(chip);
    }
}

// The apply step runs readSettings before touching any widget, so a refused load leaves fields,
// format and hasLoaded as they were. The redraw copies the loader's busy flag into isLoading, and
// the end step emits settingsLoaded whatever happened.
void PrinterScannerTabState::_fetchSettings() {
    load.start(
        m_tab, Api::get(QStringLiteral("/staff/printer-settings")),
        [this](const Json& reply) {
            const PrinterSettings s = readSettings(reply); // throws on a mistyped key: nothing applied
            invoicePrinterController->setText(s.invoicePrinter);
            reportPrinterController->setText(s.reportPrinter);
            invoiceFormat = s.invoiceFormat;
            scannerSource = s.scannerSource;
            autoPrint = s.autoPrint;
            hasLoaded = true;
        },
        [this] {
            isLoading = load.busy();
            refreshView();
        },
        [this](const Api::Result&) { emit m_tab->settingsLoaded(); });
}

void PrinterScannerTabState::_saveSettings() {
    // Before a load has applied, the fields hold nothing stored, and saving them could overwrite
    // the hotel's settings with defaults.
    if (!hasLoaded)
        return;
    Json body = Json::object();
    // Printer names are trimmed before sending. The format, source and switch go as they stand.
    body["invoice_printer"] = ss(TextForm::trim(invoicePrinterController->text()));
    body["report_printer"] = ss(TextForm::trim(reportPrinterController->text()));
    body["invoice_format"] = ss(invoiceFormat);
    body["scanner_source"] = ss(scannerSource);
    body["auto_print"] = autoPrint;
    // Setting isLoading hides the cards behind the busy state and disables save until the reply
    // arrives.
    isLoading = true;
    refreshView();
    Api::Request request = Api::post(QStringLiteral("/staff/printer-settings"), body);
    // The reply counts as successful only if it passes the StatusSuccess test.
    request.test = Api::Test::StatusSuccess;
    Api::send(m_tab, std::move(request), [this](const Api::Result& r) {
        // Saved whatever the shape of the reply's "message": one that is not a text gives the fixed one.
        if (r.succeeded())
            MessageBar::show(m_tab, r.messageOr(QStringLiteral("تم الحفظ بنجاح")));
        else
            WriteAction::showFailure(m_tab, r); // the cards show what was sent, not what is stored
        // Whatever the outcome, the cards come back and settingsSaved is emitted.
        isLoading = false;
        refreshView();
        emit m_tab->settingsSaved();
    });
}

// The first refreshView shows the detect button busy. The callback replaces the list, rebuilds the
// chips and emits printersDetected.
void PrinterScannerTabState::_detectHardwarePrinters() {
    isDetecting = true;
    refreshView();
    NativePrintAndSaveService::getConnectedPrinters(m_tab, [this](const QStringList& names) {
        detectedPrinters = names;
        isDetecting = false;
        rebuildPrinterChips();
        refreshView();
        emit m_tab->printersDetected();
    });
}

void PrinterScannerTabState::_testLookup(const std::optional<QString>& given) {
    // An explicit code (from Enter or a chip) is used untrimmed. Without one, the field's trimmed
    // text is used, and an empty result does nothing.
    const QString code = given ? *given : TextForm::trim(lookupTestController->text());
    if (code.isEmpty())
        return;
    isLookupBusy = true;
    // Clearing the last result hides the old panel while the new lookup runs.
    lookupResult.reset();
    refreshView();
    // The callback captures this number. Once a newer lookup has started, isLatest is false for it
    // and the reply is dropped.
    const int ticket = lookups.next();
    Api::Request request = Api::get(ScannerLookupDialog::lookupPath(code));
    request.decode = Api::Decode::First;
    request.test = Api::Test::None; // whatever the back-end answered is shown
    Api::send(m_tab, std::move(request), [this, ticket](const Api::Result& r) {
        if (!lookups.isLatest(ticket))
            return; // a newer test owns the panel
        // After a failed request lookupResult stays empty, so only the busy state ends and no
        // panel shows.
        if (r.succeeded()) {
            const Json& title = jsonAt(r.reply, "title");
            lookupText = !title.is_null() ? TextForm::qOf(title) : r.message(QString()); // a non-text message: error
            lookupResult = r.reply;
        }
        isLookupBusy = false;
        refreshView();
        emit m_tab->lookupTested();
    });
}

// The button is marked busy around the print dialog call and cleared after it returns, whether it
// returned or threw.
void PrinterScannerTabState::_testPrintInvoice() {
    isTestPrinting = true;
    refreshView();
    try {
        NativePrintAndSaveService::printWithNativeDialog(
            NativePrintAndSaveService::buildInvoiceHtml(PrinterScannerTab::testInvoice(), layout()));
    } catch (...) {
        // Not shown in the tab: the global guard logs it.
        Guard::reportUnhandled(Guard::describe(std::current_exception()));
    }
    isTestPrinting = false;
    refreshView();
}

// The HTML is built before the save dialog opens. With the thermal layout the proposed name ends
// in the thermal word plus ".pdf", and otherwise in "A4.pdf".
void PrinterScannerTabState::_testSaveInvoicePdf() {
    const QString html = NativePrintAndSaveService::buildInvoiceHtml(PrinterScannerTab::testInvoice(), layout());
    const QString proposed = QStringLiteral("فاتورة_تجريبية_") +
                             (layout() == QLatin1String("thermal") ? QStringLiteral("حراري") : QStringLiteral("A4")) +
                             QStringLiteral(".pdf");
    // The QPointer turns to null if the tab is destroyed while the dialog is open, and the
    // callback then does nothing.
    QPointer<PrinterScannerTab> tab(m_tab);
    NativePrintAndSaveService::showSaveFileDialog(
        m_tab, proposed, [this, tab, html](const std::optional<QString>& path) {
            // A cancelled dialog (no path) or an empty path saves nothing.
            if (!tab || !path || path->isEmpty())
                return;
            NativePrintAndSaveService::saveDocument(m_tab, html, *path, [this](const std::optional<QString>& saved) {
                if (!saved) {
                    MessageBar::showError(m_tab, QStringLiteral("تعذر حفظ الملف."));
                    return;
                }
                SavedFileBar::show(m_tab, QStringLiteral("✓ تم حفظ الفاتورة التجريبية بنجاح في:"), *saved);
            });
        });
}

// A fixed sample invoice for the test print and the test save. Its total of 175 is amount 150 plus
// service 25 plus tax 0.
Json PrinterScannerTab::testInvoice() {
    Json invoice = Json::object();
    invoice["invoice_number"] = "INV-TEST-001";
    invoice["guest_name"] = "نزيل تجريبي";
    invoice["guest_phone"] = TARVELO_SAMPLE_GUEST_PHONE;
    invoice["room_number"] = "101";
    invoice["room_type"] = "جناح فندقي تنفيذي";
    invoice["amount"] = 150.0;
    invoice["service_amount"] = 25.0;
    invoice["service_description"] = "إفطار وضيافة";
    invoice["tax"] = 0.0;
    invoice["total"] = 175.0;
    invoice["currency"] = "USD";
    invoice["status"] = "paid";
    // The paid time is the moment the sample is built, formatted as year-month-day hours:minutes.
    invoice["paid_at"] = ss(NativePrintAndSaveService::now().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    return invoice;
}

// build runs before refreshView, since refreshView dereferences the widgets that build creates.
// Loading waits for the first show.
PrinterScannerTab::PrinterScannerTab(QWidget* parent)
    : QWidget(parent), d(std::make_unique<PrinterScannerTabState>(this)) {
    setObjectName(QStringLiteral("printerScannerTab"));
    setLayoutDirection(Qt::RightToLeft);
    d->build();
    d->refreshView();
}

PrinterScannerTab::~PrinterScannerTab() = default;

// The first show starts both the settings load and printer detection. Later shows do neither.
void PrinterScannerTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (d->firstShow) {
        d->firstShow = false;
        d->_fetchSettings();
        d->_detectHardwarePrinters();
    }
}
