/*
 * Builds the scanner look-up dialog and runs its look-ups. A private state object owns the widgets
 * and the look-up state: build() lays them out once, _performLookup() sends a GET for the trimmed
 * code, and refreshView() redraws everything from isLoading, errorMessage and lookupResult. Each
 * look-up takes a ticket from a LoadSequence, so a reply that arrives after a newer look-up has
 * started is dropped. The constructor builds and then refreshes, so the result panel and error box
 * start hidden. The first show puts focus in the code field, so a scanner can type into it at
 * once.
 */
#include "ScannerLookupDialog.h"

#include "JsonBlock.h"

#include "core/Api.h"
#include "core/TextForm.h"
#include "ui/Badges.h"
#include "ui/Bidi.h"
#include "ui/DialogFit.h"
#include "ui/EmojiText.h"
#include "ui/ProgressRing.h"
#include "ui/Widgets.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

// Holds the dialog's widgets and its look-up state; isLoading, errorMessage and lookupResult alone
// decide what refreshView() shows.
class ScannerLookupDialogState {
public:
    explicit ScannerLookupDialogState(ScannerLookupDialog* dialog) : m_dialog(dialog) {}

    ScannerLookupDialog* m_dialog;
    QLineEdit* codeController = nullptr;
    bool isLoading = false;
    std::optional<Json> lookupResult;
    std::optional<QString> errorMessage;

    // Cleared by the first showEvent, so the field is focused only once.
    bool firstShow = true;
    // Hands out tickets; only the reply to the latest ticket is applied.
    LoadSequence lookups;
    QPushButton* searchButton = nullptr;
    QWidget* busy = nullptr;
    QLabel* errorBox = nullptr;
    QFrame* resultPanel = nullptr;
    QLabel* resultTitle = nullptr;
    Ui::StatusBadge* resultType = nullptr;
    JsonBlock* resultData = nullptr;

    void build();
    void refreshView();
    void _performLookup();
};

void ScannerLookupDialogState::build() {
    ScannerLookupDialog* dlg = m_dialog;
    dlg->setTitle(QStringLiteral("📷 سكنر الباركود والـ QR - الاستعلام الفوري"));
    dlg->titleLabel()->setObjectName(QStringLiteral("scannerLookupTitle"));
    dlg->addCloseButton(QStringLiteral("scannerLookupClose"));
    QWidget* body = dlg->bodyWidget();
    QVBoxLayout* col = dlg->body();

    QLabel* hint = Ui::paragraph(
        QStringLiteral("قم بمسح الباركود بجهاز السكنر أو إدخال رقم الفاتورة أو الحجز أو هاتف النزيل مباشرة:"), body,
        Ui::Text::Muted);
    hint->setObjectName(QStringLiteral("scannerLookupHint"));
    col->addWidget(hint);

    auto* row = new QHBoxLayout;
    codeController =
        Ui::field(QStringLiteral("scannerLookupCode"), QStringLiteral("رمز الباركود / رقم الحجز / رقم الفاتورة"), body,
                  QStringLiteral("رمز الباركود / رقم الحجز / رقم الفاتورة..."));
    codeController->addAction(QIcon(Ui::emojiPixmap(QStringLiteral("🏷️"), codeController->font())),
                              QLineEdit::LeadingPosition);
    // A scanner that types like a keyboard ends its code with Enter.
    QObject::connect(codeController, &QLineEdit::returnPressed, dlg, [this] { _performLookup(); });
    row->addWidget(codeController, 1);
    searchButton = Ui::button(QStringLiteral("🔍 بحث"), QStringLiteral("scannerLookupSearch"), body);
    // Enter and the button both go through _performLookup, so an empty or whitespace-only code
    // does nothing either way.
    QObject::connect(searchButton, &QPushButton::clicked, dlg, [this] { _performLookup(); });
    row->addWidget(searchButton);
    col->addLayout(row);

    busy = Ui::busyState(body, QStringLiteral("scannerLookupBusy"));
    col->addWidget(busy);

    errorBox = Ui::note(QString(), Ui::Tone::Danger, body);
    errorBox->setObjectName(QStringLiteral("scannerLookupError"));
    QFont bold = errorBox->font();
    bold.setBold(true);
    errorBox->setFont(bold);
    col->addWidget(errorBox);

    resultPanel = Ui::box(Ui::Box::Surface, body);
    resultPanel->setObjectName(QStringLiteral("scannerLookupResult"));
    auto* panel = new QVBoxLayout(resultPanel);
    auto* head = new QHBoxLayout;
    resultTitle = Ui::label(QString(), resultPanel, Ui::Text::Heading, Ui::Tone::Primary);
    resultTitle->setObjectName(QStringLiteral("scannerLookupResultTitle"));
    resultTitle->setWordWrap(true);
    head->addWidget(resultTitle, 1);
    resultType = new Ui::StatusBadge(resultPanel, Ui::Tone::Primary);
    resultType->setObjectName(QStringLiteral("scannerLookupResultType"));
    head->addWidget(resultType, 0, Qt::AlignTop);
    panel->addLayout(head);
    panel->addWidget(Ui::divider(resultPanel));
    resultData = new JsonBlock(resultPanel, QStringLiteral("scannerLookupResultData"));
    panel->addWidget(resultData);
    col->addWidget(resultPanel);
    col->addStretch();
}

// Derives every visible part from the state. Loading disables search and hides both the error and
// the result. An error hides the result panel. The panel shows only when there is a reply and no
// error. For example, isLoading false with errorMessage set shows the error box and hides the
// panel.
void ScannerLookupDialogState::refreshView() {
    searchButton->setEnabled(!isLoading);
    busy->setVisible(isLoading);
    errorBox->setVisible(!isLoading && errorMessage.has_value());
    if (errorMessage)
        Ui::setNoteText(errorBox, *errorMessage);
    const bool showResult = !isLoading && !errorMessage && lookupResult.has_value();
    resultPanel->setVisible(showResult);
    if (showResult) {
        const Json& title = jsonAt(*lookupResult, "title");
        const Json& type = jsonAt(*lookupResult, "type");
        // A missing title falls back to a generic heading; a missing type leaves the badge empty.
        resultTitle->setText(title.is_null() ? QStringLiteral("نتيجة البحث") : Ui::cellText(TextForm::qOf(title)));
        resultType->set(type.is_null() ? QString() : TextForm::qOf(type), Ui::Tone::Primary);
        resultData->setValue(jsonAt(*lookupResult, "data"));
    }
    // As high as the result needs, within the window beneath: a long result scrolls in the body.
    Ui::fitToContent(m_dialog);
}

// Clears the old result and error and shows the busy state before sending, so stale text never
// sits beside a new request.
void ScannerLookupDialogState::_performLookup() {
    const QString code = TextForm::trim(codeController->text());
    // An empty code sends nothing and leaves the previous result on screen.
    if (code.isEmpty())
        return;
    isLoading = true;
    errorMessage.reset();
    lookupResult.reset();
    refreshView();
    // The handler captures this ticket, and a later call takes a newer one. The older reply then
    // returns without touching isLoading, because the newer request still owns it and will clear
    // it.
    const int ticket = lookups.next();
    Api::Request request = Api::get(ScannerLookupDialog::lookupPath(code));
    request.decode = Api::Decode::First;
    request.test = Api::Test::StatusSuccess;
    Api::send(m_dialog, std::move(request), [this, ticket](const Api::Result& r) {
        if (!lookups.isLatest(ticket))
            return; // a newer look-up owns the area
        // On success the whole decoded reply is kept and read later for title, type and data. On
        // failure the server's message is used, with the not-found text as fallback. Any other
        // outcome is shown as a connection error.
        if (r.outcome == Api::Outcome::Success)
            lookupResult = r.reply;
        else if (r.outcome == Api::Outcome::Failure)
            errorMessage = r.message(QStringLiteral("لم يتم العثور على أي نتيجة.")); // a non-text message: error
        else
            errorMessage = QStringLiteral("تعذر الاتصال بالخادم للبحث.");
        // Loading ends only here, in the latest reply, and the view is redrawn before
        // lookupFinished is emitted, so listeners see the final state.
        isLoading = false;
        refreshView();
        emit m_dialog->lookupFinished();
    });
}

ScannerLookupDialog::ScannerLookupDialog(QWidget* parent)
    : Ui::Dialog(parent, QStringLiteral("scannerLookupDialog"), 550, Ui::Dialog::BodyKind::Scrolling),
      d(std::make_unique<ScannerLookupDialogState>(this)) {
    // Within the window beneath, also a narrow one.
    setFixedWidth(qMin(width(), Ui::roomBeneath(parent).width()));
    // build() must run before refreshView(), which dereferences the widgets that build() creates.
    d->build();
    d->refreshView();
}

ScannerLookupDialog::~ScannerLookupDialog() = default;

// WA_DeleteOnClose ties the dialog's lifetime to closing, so the returned pointer is valid only
// until the dialog closes.
ScannerLookupDialog* ScannerLookupDialog::open(QWidget* parent) {
    auto* dialog = new ScannerLookupDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->QDialog::open();
    return dialog;
}

QString ScannerLookupDialog::lookupPath(const QString& code) {
    // Only the code is encoded, so characters such as '&' or spaces in a scanned code cannot break
    // the query string.
    return QStringLiteral("/staff/scanner/lookup?code=") + Api::percentEncode(code);
}

void ScannerLookupDialog::showEvent(QShowEvent* event) {
    Ui::Dialog::showEvent(event);
    // Focus moves to the field only on the first show, so showing the dialog again does not pull
    // focus away from where the user left it.
    if (d->firstShow) {
        d->firstShow = false;
        d->codeController->setFocus(Qt::OtherFocusReason);
    }
}
