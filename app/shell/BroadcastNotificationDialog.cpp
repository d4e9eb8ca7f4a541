/*
 * Builds and sends the broadcast notice dialog. The state object holds the chosen target and icon,
 * the two text controls and the sending and closed flags. refreshView() pushes the choices and the
 * sending flag back onto the target list, the icon tiles and the send button. _send() checks the
 * fields and posts one notice at a time; its reply handler does nothing once done() has marked the
 * dialog closed.
 */
#include "BroadcastNotificationDialog.h"

#include "core/Api.h"
#include "core/TextForm.h"
#include "ui/Chips.h"
#include "ui/Controls.h"
#include "ui/EmojiText.h"
#include "ui/FlowLayout.h"
#include "ui/MessageBar.h"
#include "ui/ProgressRing.h"
#include "ui/Widgets.h"
#include "ui/WriteAction.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Each row pairs the value sent as "target" with the label the target list shows for it.
const char* const kTargets[][2] = {
    {"everyone", "👥 الجميع (كافة الموظفين، المدراء، والنزلاء)"},
    {"staff", "👔 جميع موظفي الفندق والإدارة"},
    {"reception", "🛎️ قسم الاستقبال والتسكين فقط"},
    {"cleaner", "🧹 قسم النظافة والتدبير الفندقي فقط"},
    {"maintenance", "🔧 قسم الصيانة والدعم الفني فقط"},
    {"guest", "🧳 النزلاء المقيمون فقط"},
};

// The icon choices; the chosen glyph itself is sent as "icon".
const char* const kIcons[] = {"📢", "⚠️", "🏨", "🛎️", "🧹", "🔧", "💵", "🎉", "ℹ️"};

} // namespace

class BroadcastNotificationDialogState {
public:
    std::function<void()> onSent;
    QLineEdit* titleController = nullptr;
    QPlainTextEdit* messageController = nullptr;
    // The defaults match the first target and the first icon, and the refreshView() at the end of
    // the constructor selects them in the controls.
    QString selectedTarget = QStringLiteral("everyone");
    QString selectedIcon = QStringLiteral("📢");
    // isSending blocks a second send and keeps the button busy; closed is set by done() and makes
    // a later reply do nothing.
    bool isSending = false;
    bool closed = false;

    QComboBox* targetCombo = nullptr;
    Ui::ChoiceGroup* iconTiles = nullptr;
    Ui::BusyButton* sendButton = nullptr;

    // Runs after each change of state, so the controls follow the state rather than the other way
    // round.
    void refreshView() {
        targetCombo->setCurrentIndex(targetCombo->findData(selectedTarget));
        iconTiles->setValue(selectedIcon);
        sendButton->setBusy(isSending);
    }
};

BroadcastNotificationDialog::BroadcastNotificationDialog(std::function<void()> onSent, QWidget* parent)
    : Ui::Dialog(parent, QStringLiteral("broadcastNotificationDialog"), 544, Ui::Dialog::BodyKind::Scrolling),
      d(std::make_unique<BroadcastNotificationDialogState>()) {
    setClosesOnOutsideClick(true);
    d->onSent = std::move(onSent);
    setTitle(QStringLiteral("📢 إرسال إشعار / تعميم للجميع"));
    titleLabel()->setObjectName(QStringLiteral("broadcastTitle"));
    QWidget* body = bodyWidget();
    QVBoxLayout* col = this->body();

    d->targetCombo = new Ui::ComboBox(body);
    d->targetCombo->setObjectName(QStringLiteral("broadcastTarget"));
    QFont small = d->targetCombo->font();
    small.setPixelSize(Ui::FontSize::Caption);
    d->targetCombo->setFont(small);
    for (const auto& target : kTargets)
        d->targetCombo->addItem(QString::fromUtf8(target[1]), QString::fromUtf8(target[0]));
    col->addWidget(Ui::caption(QStringLiteral("الفئة المستهدفة بالإشعار:"), d->targetCombo, body));
    col->addWidget(d->targetCombo);
    // activated fires only on a user's choice; the state records the item's data, the target
    // value, not its label.
    connect(d->targetCombo, &QComboBox::activated, this, [this](int index) {
        d->selectedTarget = d->targetCombo->itemData(index).toString();
        d->refreshView();
    });

    auto* iconsCaption = Ui::label(QStringLiteral("أيقونة الإشعار:"), body, Ui::Text::Caption);
    col->addWidget(iconsCaption);
    auto* tiles = new QWidget(body);
    tiles->setObjectName(QStringLiteral("broadcastIcons"));
    tiles->setAccessibleName(QStringLiteral("أيقونة الإشعار:"));
    auto* flow = new FlowLayout(tiles, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    // Owned by the dialog; each tile is registered with its glyph as value, so onChosen receives
    // the glyph that is sent.
    d->iconTiles = new Ui::ChoiceGroup(this);
    int n = 0;
    for (const char* icon : kIcons) {
        const QString glyph = QString::fromUtf8(icon);
        // Tiles are named in table order from 0, e.g. the third icon's tile is "broadcastIcon_2".
        auto* tile = new Ui::SelectionTile(glyph, QStringLiteral("broadcastIcon_%1").arg(n++), tiles);
        QFont f = Ui::emojiFont(tile->font());
        f.setPixelSize(Ui::FontSize::Icon);
        tile->setFont(f);
        tile->setFixedSize(48, 46);
        tile->setAccessibleName(QStringLiteral("أيقونة ") + glyph);
        flow->addWidget(tile);
        d->iconTiles->add(glyph, tile);
    }
    d->iconTiles->onChosen = [this](const QString& icon) {
        d->selectedIcon = icon;
        d->refreshView();
    };
    col->addWidget(tiles);

    d->titleController = Ui::field(QStringLiteral("broadcastTitleField"), QString(), body,
                                   QStringLiteral("مثال: تنبيه هام لجميع موظفي الاستقبال / موعد الصيانة..."));
    col->addWidget(Ui::caption(QStringLiteral("عنوان الإشعار:"), d->titleController, body));
    col->addWidget(d->titleController);

    d->messageController = Ui::textArea(QStringLiteral("broadcastMessageField"), QString(), body, 4);
    d->messageController->setPlaceholderText(QStringLiteral("اكتب تفاصيل التنبيه أو التعليمات هنا..."));
    col->addWidget(Ui::caption(QStringLiteral("نص الإشعار والتفاصيل:"), d->messageController, body));
    col->addWidget(d->messageController);
    col->addStretch(1);

    addActionStretch();
    addCancel(QStringLiteral("broadcastCancel"));
    d->sendButton = addBusyAction(QStringLiteral("➤"), QStringLiteral("إرسال وتعميم الإشعار"),
                                  QStringLiteral("broadcastSend"), Ui::Button::Filled, Ui::Tone::Primary);
    connect(d->sendButton, &QPushButton::clicked, this, [this] { _send(); });

    d->refreshView();
    // The height is the body's hint plus 100, capped at 640: a 400 px hint gives 500, a 700 px
    // hint gives 640.
    resize(544, qMin(640, body->sizeHint().height() + 100));
}

BroadcastNotificationDialog::~BroadcastNotificationDialog() = default;

bool BroadcastNotificationDialog::isSending() const {
    return d->isSending;
}

// Marks the dialog closed before the base closes it, on every close path, including cancel, an
// outside click and the accept() after a successful send.
void BroadcastNotificationDialog::done(int result) {
    d->closed = true;
    Ui::Dialog::done(result);
}

// A second press while sending, or a call after the dialog has closed, returns at once.
void BroadcastNotificationDialog::_send() {
    if (d->isSending || d->closed)
        return;
    const QString title = TextForm::trim(d->titleController->text());
    const QString message = TextForm::trim(d->messageController->toPlainText());
    // Both fields are trimmed first, so text of spaces alone counts as empty and shows a notice
    // without sending.
    if (title.isEmpty() || message.isEmpty()) {
        MessageBar::show(this, QStringLiteral("يرجى ملء عنوان ونص الإشعار."));
        return;
    }
    d->isSending = true;
    d->refreshView();

    Json body = Json::object();
    body["title"] = ss(title);
    body["message"] = ss(message);
    body["target"] = ss(d->selectedTarget);
    body["icon"] = ss(d->selectedIcon);
    Api::Request req = Api::post(QStringLiteral("/staff/notifications/broadcast"), body);
    req.test = Api::Test::StatusSuccess;
    Api::send(this, std::move(req), [this](const Api::Result& r) {
        if (d->closed)
            return; // closed while the request was out: no bar, no reload
        // Cleared before any message is shown, so a failure leaves the send button ready for
        // another try.
        d->isSending = false;
        d->refreshView();
        // A failed connection and a reply the server refused get separate texts; neither closes
        // the dialog.
        if (r.outcome == Api::Outcome::Error) {
            MessageBar::showError(this, QStringLiteral("خطأ بالاتصال: ") + WriteAction::failureText(r));
            return;
        }
        if (!r.succeeded()) {
            // Throws on a "message" that is not a text: the handler then runs as an error.
            MessageBar::showError(this, r.message(QStringLiteral("تعذر إرسال الإشعار.")));
            return;
        }
        // The notice has gone out whatever the shape of the reply's message: never offer a resend.
        MessageBar::showSuccess(this, r.messageOr(QStringLiteral("تم إرسال الإشعار بنجاح.")));
        if (d->onSent)
            d->onSent();
        // accept() ends in done(), which sets closed.
        accept();
    });
}
