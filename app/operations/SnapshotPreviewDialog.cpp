/*
 * Shows one deletion entry read-only. The constructor reads the entry's fields once and fills the
 * title, a reason note, a row of three facts, and a text area with the archived snapshot; nothing
 * is reloaded afterwards. snapshotText() is static, so the same text the viewer shows can be built
 * without a dialog. openFor() creates the dialog with delete-on-close and opens it.
 */
#include "SnapshotPreviewDialog.h"

#include "RecordText.h"

#include "core/TextForm.h"
#include "ui/Badges.h"
#include "ui/Bidi.h"
#include "ui/EmojiText.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>

namespace {

// The dialog starts at both limits: width 640 is passed to Ui::Dialog and the height is capped at
// 600, so a long snapshot scrolls inside the text area instead of growing the dialog.
constexpr int kMaxWidth = 640;
constexpr int kMaxHeight = 600;
constexpr int kSnapshotFontPx = 12;

// Wrapping lets the three facts, each with stretch 1, share the row instead of one long name
// pushing the others out.
QLabel* factLabel(const QString& text, const QString& objectName, QWidget* parent, Ui::Text look = Ui::Text::Body,
                  Ui::Tone tone = Ui::Tone::Neutral) {
    QLabel* l = Ui::label(text, parent, look, tone);
    l->setObjectName(objectName);
    l->setWordWrap(true);
    return l;
}

} // namespace

// A missing snapshot, or one that is JSON null, yields the placeholder sentence instead of an
// empty area.
QString SnapshotPreviewDialog::snapshotText(const Json& entry) {
    const Json& snapshot = jsonAt(entry, "snapshot");
    if (snapshot.is_null())
        return QStringLiteral("لا توجد بيانات مؤرشفة");
    return qs(TextForm::indentedJson(snapshot, 2));
}

SnapshotPreviewDialog::SnapshotPreviewDialog(const Json& entry, QWidget* parent)
    : Ui::Dialog(parent, QStringLiteral("snapshotPreviewDialog"), kMaxWidth) {
    setClosesOnOutsideClick(true);
    setMaximumHeight(kMaxHeight);
    resize(kMaxWidth, kMaxHeight);

    const Json& reference = jsonAt(entry, "reference_number");
    // The reference number names the entry when it is present; otherwise the id is used. For
    // example, a null reference with id 42 gives a title ending in (42). ltr keeps the value in
    // left-to-right order inside the Arabic title.
    const QString referenceText = TextForm::qOf(reference.is_null() ? jsonAt(entry, "id") : reference);
    setTitle(QStringLiteral("نسخة البيانات المحذوفة (") + Ui::ltr(referenceText) + QStringLiteral(")"));
    titleLabel()->setObjectName(QStringLiteral("snapshotTitle"));
    // The icon on its light red tile, before the title at the start of its row.
    Ui::StatusBadge* icon = Ui::iconTile(QStringLiteral("🗑️"), Ui::Tone::Danger, 36, this);
    icon->setObjectName(QStringLiteral("snapshotTitleIcon"));
    setTitleIcon(icon);
    addCloseButton(QStringLiteral("snapshotClose"));

    QWidget* b = bodyWidget();
    QVBoxLayout* col = body();
    // orDash shows a dash for a missing reason, so the note never ends bare after its label.
    QLabel* reason = Ui::note(QStringLiteral("سبب الحذف الموثق: ") + RecordText::orDash(jsonAt(entry, "reason")),
                              Ui::Tone::Danger, b);
    reason->setObjectName(QStringLiteral("snapshotReason"));
    QFont bold = reason->font();
    bold.setBold(true);
    reason->setFont(bold);
    Ui::setNoteIcon(reason, QStringLiteral("ℹ️"));
    col->addWidget(reason);

    auto* facts = new QHBoxLayout;
    facts->setSpacing(Ui::Space::Medium);
    facts->addWidget(factLabel(QStringLiteral("النزيل: ") + RecordText::orDash(jsonAt(entry, "guest_name")),
                               QStringLiteral("snapshotGuest"), b),
                     1);
    // The amount as the entry holds it, unformatted, in its own reading order.
    const QString amount =
        TextForm::qOf(jsonAt(entry, "amount")) + QStringLiteral(" ") + TextForm::qOf(jsonAt(entry, "currency"));
    // Only the amount is drawn in the strong danger tone, so it stands out from the guest and user
    // facts beside it.
    facts->addWidget(factLabel(QStringLiteral("القيمة: ") + Ui::ltr(amount), QStringLiteral("snapshotAmount"), b,
                               Ui::Text::ToneStrong, Ui::Tone::Danger),
                     1);
    facts->addWidget(factLabel(QStringLiteral("المسؤول: ") + RecordText::orDash(jsonAt(entry, "user_name")),
                               QStringLiteral("snapshotUser"), b),
                     1);
    col->addLayout(facts);

    col->addWidget(Ui::divider(b));
    col->addWidget(Ui::label(QStringLiteral("البيانات المسجلة لحظة الحذف (JSON Snapshot):"), b, Ui::Text::Caption));

    // Read-only but selectable, so the JSON can be copied; NoWrap keeps each JSON line whole and
    // lets it scroll sideways.
    auto* text = new QPlainTextEdit(b);
    text->setObjectName(QStringLiteral("snapshotText"));
    text->setAccessibleName(QStringLiteral("البيانات المسجلة لحظة الحذف"));
    text->setReadOnly(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // JSON reads left to right whatever the interface direction, also where a line starts in Arabic.
    text->setLayoutDirection(Qt::LeftToRight);
    QTextOption option = text->document()->defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    // AlignAbsolute makes left mean the physical left; a plain AlignLeft would flip to the right
    // under a right-to-left layout.
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    text->document()->setDefaultTextOption(option);
    Ui::setBox(text, Ui::Box::Code);
    // Consolas at 12 pixels; where that family is not installed, Qt substitutes another font.
    QFont mono(QStringLiteral("Consolas"));
    mono.setPixelSize(kSnapshotFontPx);
    text->setFont(mono);
    text->setPlainText(snapshotText(entry));
    col->addWidget(text, 1);

    // The stretch pushes the close action to the end of the action row.
    addActionStretch();
    QPushButton* close = addAction(QStringLiteral("إغلاق"), QStringLiteral("snapshotDone"));
    // reject() closes the dialog, and when it was opened through openFor, delete-on-close also
    // frees it.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

SnapshotPreviewDialog* SnapshotPreviewDialog::openFor(QWidget* parent, const Json& entry) {
    auto* dialog = new SnapshotPreviewDialog(entry, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}
