/*
 * Shows a dialog where the user picks a printer and, for invoices, a paper tile, then prints the
 * given HTML through the service's browser print window or saves it through the save dialog and
 * saveDocument. The widget pointers and view flags live in a separate state object. Each change to
 * that state is followed by refreshView, which rebuilds the combo, tiles and busy button from it.
 * Printer detection runs on the first show and on each refresh, and a ticket drops answers from
 * older detections. Saving chains the dialog, the write and then a message bar or error dialog.
 */
#include "PrinterOptionsDialog.h"

#include "NativePrintAndSaveService.h"
#include "SavedFileBar.h"
#include "core/Api.h"
#include "core/AppState.h"
#include "core/Guard.h"
#include "ui/MessageBar.h"

#include "ui/Bidi.h"
#include "ui/Checkable.h"
#include "ui/Controls.h"
#include "ui/ProgressRing.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Holds the view's data and the widgets that refreshView writes; thermalTile and a4Tile stay null
// unless the document kind is "invoice", which is why refreshView tests thermalTile before
// touching either tile.
class PrinterOptionsDialogState {
public:
    QStringList printers;
    // The chosen printer's name; refreshView looks it up in printers and shows the first entry
    // when it is absent or unset.
    std::optional<QString> selectedPrinter;
    // Starts true so the progress ring, not an empty combo, shows until the first detection
    // answers.
    bool isDetecting = true;
    QString paperFormat;
    bool isSaving = false;
    // Set by showEvent so detection starts on the first show only, not each time the dialog is
    // shown again.
    bool shownOnce = false;
    // Hands out a ticket per detection so that only the answer to the newest request is applied.
    LoadSequence detections;

    QComboBox* printerCombo = nullptr;
    Ui::ProgressRing* detecting = nullptr;
    QRadioButton* thermalTile = nullptr;
    QRadioButton* a4Tile = nullptr;
    Ui::BusyButton* saveButton = nullptr;
};

PrinterOptionsDialog::PrinterOptionsDialog(QString dialogTitle, QString documentKind, QString paperFormat,
                                           QString htmlContent, QString defaultFileName, QWidget* parent)
    : Ui::Dialog(parent, QStringLiteral("printerOptionsDialog"), 500), m_dialogTitle(std::move(dialogTitle)),
      m_documentKind(std::move(documentKind)), m_paperFormat(std::move(paperFormat)),
      m_htmlContent(std::move(htmlContent)), m_defaultFileName(std::move(defaultFileName)),
      m_state(std::make_unique<PrinterOptionsDialogState>()) {
    auto& s = *m_state;
    setTitle(QStringLiteral("🖨️ ") + m_dialogTitle, Ui::Tone::Neutral, Ui::plain(m_dialogTitle));
    titleLabel()->setObjectName(QStringLiteral("printerOptionsTitle"));
    addCloseButton(QStringLiteral("printerOptionsClose"));

    QLabel* info = Ui::note(QStringLiteral("عند الضغط على \"طباعة الآن\" ستظهر نافذة خيارات وإعدادات الطابعات "
                                           "المتصلة بالجهاز كما في الموقع تماماً."),
                            Ui::Tone::Accent, bodyWidget());
    info->setObjectName(QStringLiteral("printerOptionsInfo"));
    body()->addWidget(info);

    auto* headingRow = new QHBoxLayout;
    QLabel* heading = Ui::label(QStringLiteral("الطابعات المتصلة بالجهاز حالياً:"), bodyWidget(), Ui::Text::Caption);
    QPushButton* refresh = Ui::button(QStringLiteral("🔄 تحديث القائمة"), QStringLiteral("printerRefresh"), bodyWidget(),
                                      Ui::Button::Outline);
    connect(refresh, &QPushButton::clicked, this, [this] { _detectPrinters(); });
    headingRow->addWidget(heading, 1);
    headingRow->addWidget(refresh);
    body()->addLayout(headingRow);

    s.detecting = new Ui::ProgressRing(bodyWidget(), 24);
    s.detecting->setObjectName(QStringLiteral("printerDetecting"));
    body()->addWidget(s.detecting, 0, Qt::AlignHCenter);

    auto* printerRow = new QHBoxLayout;
    QLabel* printerIcon = Ui::label(QStringLiteral("🖨️"), bodyWidget());
    s.printerCombo = new Ui::ComboBox(bodyWidget());
    s.printerCombo->setObjectName(QStringLiteral("printerCombo"));
    s.printerCombo->setAccessibleName(QStringLiteral("الطابعات المتصلة بالجهاز حالياً:"));
    QFont small = s.printerCombo->font();
    small.setPixelSize(Ui::FontSize::Caption);
    s.printerCombo->setFont(small);
    printerIcon->setBuddy(s.printerCombo);
    // Clicking an entry records it by index into printers; an index outside the list leaves the
    // previous choice and the view is rebuilt anyway.
    connect(s.printerCombo, &QComboBox::activated, this, [this](int index) {
        auto& st = *m_state;
        if (index >= 0 && index < st.printers.size())
            st.selectedPrinter = st.printers[index];
        refreshView();
    });
    printerRow->addWidget(printerIcon);
    printerRow->addWidget(s.printerCombo, 1);
    body()->addLayout(printerRow);

    if (m_documentKind == QLatin1String("invoice")) {
        QLabel* paperHeading = Ui::label(QStringLiteral("نمط وتنسيق الورقة:"), bodyWidget(), Ui::Text::Caption);
        paperHeading->setObjectName(QStringLiteral("paperHeading"));
        body()->addWidget(paperHeading);
        auto* tiles = new QHBoxLayout;
        s.thermalTile =
            new Ui::RadioButton(QStringLiteral("🧾 حراري ") + Ui::ltr(QStringLiteral("80mm")), bodyWidget());
        s.thermalTile->setObjectName(QStringLiteral("paperThermal"));
        s.thermalTile->setAccessibleName(Ui::plain(s.thermalTile->text()));
        s.a4Tile = new Ui::RadioButton(QStringLiteral("📄 ورقة A4 قياسية"), bodyWidget());
        s.a4Tile->setObjectName(QStringLiteral("paperA4"));
        const std::pair<QRadioButton*, const char*> tileFormats[] = {{s.thermalTile, "thermal"}, {s.a4Tile, "a4"}};
        for (const auto& [tile, format] : tileFormats) {
            // Qt's own exclusivity is off: refreshView marks exactly the tile that matches
            // paperFormat, so a tile the user clicks again stays chosen.
            tile->setAutoExclusive(false);
            Ui::setTile(tile);
            // Either way the user flips a tile, it is the one chosen (a chosen tile stays chosen).
            Ui::onUserToggled(tile, this, [this, f = QString::fromLatin1(format)](bool) {
                m_state->paperFormat = f;
                refreshView();
            });
            tiles->addWidget(tile, 1);
        }
        body()->addLayout(tiles);
    }

    // At 500 pixels the three actions need more than one line: the print button takes the second
    // one whole instead of cutting its label.
    addCancel(QStringLiteral("printerOptionsCancel"));
    addActionStretch();
    s.saveButton = addBusyAction(QStringLiteral("💾"), QStringLiteral("اختيار مكان الحفظ وحفظ PDF"),
                                 QStringLiteral("printerOptionsSave"), Ui::Button::Outline);
    connect(s.saveButton, &QPushButton::clicked, this, [this] { _savePdf(); });
    addActionRow();
    QPushButton* print = Ui::button(QStringLiteral("🖨️ طباعة الآن (نافذة الطابعات)"),
                                    QStringLiteral("printerOptionsPrint"), this, Ui::Button::Filled, Ui::Tone::Primary);
    connect(print, &QPushButton::clicked, this, [this] { _printNow(); });
    addActionWidget(print, 1);

    // Sets the given format before the dialog is first shown so the tiles start correct; showEvent
    // sets it again on the first show.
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
    // Restores the given format on the first show, discarding any tile change made before it.
    s.paperFormat = m_paperFormat;
    _detectPrinters();
}

void PrinterOptionsDialog::refreshView() {
    auto& s = *m_state;
    s.detecting->setVisible(s.isDetecting);
    s.printerCombo->setVisible(!s.isDetecting);
    {
        // Keeps the combo's own index signals quiet while it is cleared and refilled, so the
        // rebuild is not taken for a user action.
        const QSignalBlocker block(s.printerCombo);
        s.printerCombo->clear();
        s.printerCombo->addItems(s.printers);
        // Example: printers {A, B} with B selected gives index 1; a selected C, or none, gives -1
        // and so index 0; an empty list leaves the combo with no current item.
        const qsizetype index = s.selectedPrinter ? s.printers.indexOf(*s.selectedPrinter) : -1;
        s.printerCombo->setCurrentIndex(index >= 0 ? int(index) : (s.printers.isEmpty() ? -1 : 0));
    }
    if (s.thermalTile) {
        const bool thermal = s.paperFormat == QLatin1String("thermal");
        const bool a4 = s.paperFormat == QLatin1String("a4");
        Ui::showChecked(s.thermalTile, thermal);
        Ui::showChecked(s.a4Tile, a4);
        Ui::setSelected(s.thermalTile, thermal);
        Ui::setSelected(s.a4Tile, a4);
    }
    s.saveButton->setBusy(s.isSaving);
}

void PrinterOptionsDialog::_detectPrinters() {
    auto& s = *m_state;
    // Each call takes a new ticket; if refresh is clicked twice, the first reply fails isLatest
    // and is ignored.
    const int ticket = s.detections.next();
    s.isDetecting = true;
    refreshView();
    NativePrintAndSaveService::getConnectedPrinters(this, [this, ticket](const QStringList& names) {
        auto& st = *m_state;
        if (!st.detections.isLatest(ticket))
            return;
        // An empty answer is replaced by the fall-back names; the default name below is used only
        // if that list is empty too.
        st.printers = names.isEmpty() ? NativePrintAndSaveService::fallbackPrinters() : names;
        // Every finished detection resets the choice to the first printer, even if the user had
        // picked another.
        st.selectedPrinter = st.printers.value(0, QStringLiteral("طابعة النظام الافتراضية"));
        st.isDetecting = false;
        refreshView();
    });
}

void PrinterOptionsDialog::_printNow() {
    // The dialog is accepted before printing, so it is gone whether or not printing throws; any
    // error goes to the global error dialog instead of this one.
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
    // Shared by the three nested levels below: reports the exception globally and clears the busy
    // state so the save button can be used again.
    auto fail = [this](std::exception_ptr e) {
        AppState::showGlobalErrorDialog(QStringLiteral("حدث خطأ أثناء حفظ الملف: ") + Guard::describe(e),
                                        QStringLiteral("تنبيه أثناء حفظ الملف"));
        m_state->isSaving = false;
        refreshView();
    };
    try {
        // The filter gives label|pattern pairs for PDF and HTML.
        NativePrintAndSaveService::showSaveFileDialog(
            this, m_defaultFileName,
            [this, fail](const std::optional<QString>& path) {
                try {
                    // A cancelled dialog gives none or an empty path; only the busy state is
                    // cleared and the dialog stays open.
                    if (!path || path->isEmpty()) {
                        m_state->isSaving = false;
                        refreshView();
                        return;
                    }
                    NativePrintAndSaveService::saveDocument(
                        this, m_htmlContent, *path, [this, fail](const std::optional<QString>& saved) {
                            try {
                                if (saved) {
                                    // Shows the path actually written, which may be the chosen
                                    // path with ".html" added when no PDF could be produced; the
                                    // dialog then closes.
                                    SavedFileBar::show(this, QStringLiteral("✓ تم حفظ المستند بنجاح في:"), *saved);
                                    m_state->isSaving = false;
                                    refreshView();
                                    accept();
                                    return;
                                }
                                // No path was written: the dialog stays open with an error bar so
                                // the user can try another place.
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
