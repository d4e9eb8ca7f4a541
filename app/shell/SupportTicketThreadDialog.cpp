/*
 * Shows one support ticket's messages in a virtual list of bubble rows, with a field and button
 * for posting a reply. The state object holds the loaded ticket, its messages array and the
 * loading and sending flags, and refreshView copies them into the widgets. The first showEvent
 * starts _fetch, whose callbacks replace the ticket and messages, recompute isLoading, redraw and
 * emit threadLoaded. _sendReply posts the trimmed text while the send button shows busy; on
 * success it reloads through _fetch and only then clears the busy state and emits replyEnded. Once
 * done has set closed, every callback returns early.
 */
#include "SupportTicketThreadDialog.h"
#include "RecordText.h"

#include "core/Api.h"
#include "core/ListLoad.h"
#include "core/TextForm.h"
#include "ui/Bidi.h"
#include "ui/Bubble.h"
#include "ui/DialogFit.h"
#include "ui/EmojiText.h"
#include "ui/KeyboardPlace.h"
#include "ui/MessageBar.h"
#include "ui/ProgressRing.h"
#include "ui/VirtualList.h"
#include "ui/Widgets.h"
#include "ui/WriteAction.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

// kMaxWidth and kMaxHeight serve as both the dialog's maximum size and the target size passed to
// openingSize; kBubbleMaxWidth limits each message bubble.
constexpr int kMaxWidth = 800;
constexpr int kMaxHeight = 700;
constexpr int kBubbleMaxWidth = 550;

// The date of a date-time text: what comes before the first "T" (the whole text without one).
QString dateOf(const Json& createdAt) {
    const QString text = recordText(createdAt, QString());
    // With no "T", indexOf gives -1 and the whole text is returned; a missing value goes through
    // the empty fallback and yields an empty string.
    const qsizetype t = text.indexOf(QLatin1Char('T'));
    return t < 0 ? text : text.left(t);
}

// One message of the ticket: the support team's at the right edge, the hotel's at the left.
class ThreadLine : public Ui::BubbleRow {
public:
    explicit ThreadLine(QWidget* parent) : Ui::BubbleRow(parent, kBubbleMaxWidth) {
        auto* head = new QHBoxLayout;
        head->setSpacing(Ui::Space::Small);
        icon = new QLabel(bubble());
        icon->setTextFormat(Qt::PlainText);
        icon->setObjectName(QStringLiteral("threadIcon"));
        head->addWidget(icon);
        name = new QLabel(bubble());
        name->setTextFormat(Qt::PlainText);
        name->setObjectName(QStringLiteral("threadSender"));
        head->addWidget(name);
        date = new QLabel(bubble());
        date->setTextFormat(Qt::PlainText);
        date->setObjectName(QStringLiteral("threadDate"));
        head->addWidget(date);
        head->addStretch();
        bubble()->content()->addLayout(head);
        text = new QLabel(bubble());
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setObjectName(QStringLiteral("threadText"));
        bubble()->content()->addWidget(text);
        bubble()->setSquaredCorner(std::nullopt);
        bubble()->styleText(date, Ui::Bubble::Role::Secondary);
        bubble()->styleText(text, Ui::Bubble::Role::Main);
    }

    // Rows are recycled by the list, so each branch sets the icon, look and text roles in full;
    // QLabel's setText and setPixmap each clear the other, so a row that switches sides drops what
    // the other branch had set.
    void bind(const Json& message) {
        // Only a JSON true marks a staff reply; a missing field, false or a string all place the
        // message on the hotel's side.
        const bool staff = jsonAt(message, "is_staff_reply") == Json(true);
        const Json& senderName = jsonAt(jsonAt(message, "sender"), "name");
        // A missing sender name falls back to a default that depends on the side.
        name->setText(
            recordText(senderName, staff ? QStringLiteral("فريق الدعم الفني") : QStringLiteral("موظف الفندق")));
        date->setText(Ui::ltr(dateOf(jsonAt(message, "created_at"))));
        text->setText(recordText(jsonAt(message, "message"), QString()));
        if (staff) {
            icon->setText(QStringLiteral("✓"));
            bubble()->setLook(Ui::Bubble::Look::Tinted, Ui::Tone::Primary);
            bubble()->styleText(icon, Ui::Bubble::Role::Accent, true);
            bubble()->styleText(name, Ui::Bubble::Role::Accent, true);
        } else {
            // The hotel's writer in grey (the colour emoji is blue).
            icon->setPixmap(Ui::greyedEmojiPixmap(QStringLiteral("👤"), icon->font()));
            // A pixmap carries no text, so the accessible name keeps the icon readable by
            // assistive tools.
            icon->setAccessibleName(QStringLiteral("👤"));
            bubble()->setLook(Ui::Bubble::Look::Tinted, Ui::Tone::Neutral);
            bubble()->styleText(icon, Ui::Bubble::Role::Accent);
            bubble()->styleText(name, Ui::Bubble::Role::Main, true);
        }
        // Physical sides, whatever the direction of the text.
        setSide(staff ? Qt::AlignRight : Qt::AlignLeft);
    }

    QLabel* icon;
    QLabel* name;
    QLabel* date;
    QLabel* text;
};

} // namespace

// Shared by the dialog and its lambdas; the widget pointers are filled in by the constructor
// before refreshView is first called.
class SupportTicketThreadDialogState {
public:
    // Starts true, so the first redraw shows the busy state until the first load ends.
    bool isLoading = true;
    Json ticket; // none until loaded
    QLineEdit* replyController = nullptr;
    bool isSending = false;
    QScrollBar* scrollController = nullptr;

    bool firstShow = true;
    bool closed = false;
    // Starts true, so the constructor's refreshView sets the list's count once, to zero.
    bool messagesChanged = true;
    Json messages = Json::array();
    ListLoad loads;

    QLabel* number = nullptr;
    QLabel* subject = nullptr;
    QWidget* busy = nullptr;
    Ui::VirtualList* list = nullptr;
    Ui::BusyButton* send = nullptr;

    void refreshView() {
        // A ticket that is not yet loaded, or has no number, shows the fallback text.
        number->setText(Ui::cellText(recordText(jsonAt(ticket, "ticket_number"), QStringLiteral("#TICKET"))));
        subject->setText(recordText(jsonAt(ticket, "subject"), QString()));
        // The list's count is reset only after new messages arrive, so redraws for loading or
        // sending alone leave the bound rows as they are.
        if (messagesChanged) {
            messagesChanged = false;
            list->setCount(int(messages.size()), true);
        }
        Ui::showLoadState(isLoading, true, busy, list);
        send->setBusy(isSending);
    }
};

SupportTicketThreadDialog::SupportTicketThreadDialog(Json ticketId, QWidget* parent)
    : Ui::Dialog(parent, QStringLiteral("supportThreadDialog")), m_ticketId(std::move(ticketId)),
      d(std::make_unique<SupportTicketThreadDialogState>()) {
    setClosesOnOutsideClick(true); // the centre reloads its list however the thread closes
    setWindowTitle(QStringLiteral("المحادثة والرد"));
    setTitleRowVisible(false);
    QWidget* body = bodyWidget();
    QVBoxLayout* col = this->body();

    auto* header = new QHBoxLayout;
    header->setSpacing(Ui::Space::Medium);
    header->addWidget(Ui::label(QStringLiteral("💬"), body, Ui::Text::IconLarge));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    d->number = Ui::label(QString(), body, Ui::Text::DialogTitle);
    d->number->setObjectName(QStringLiteral("supportThreadNumber"));
    titles->addWidget(d->number);
    d->subject = Ui::label(QString(), body, Ui::Text::Muted);
    d->subject->setObjectName(QStringLiteral("supportThreadSubject"));
    d->subject->setWordWrap(true);
    titles->addWidget(d->subject);
    header->addLayout(titles, 1);
    QToolButton* close =
        Ui::iconButton(QStringLiteral("✕"), QStringLiteral("إغلاق"), QStringLiteral("supportThreadClose"), body);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);
    col->addLayout(header);
    col->addWidget(Ui::divider(body));

    d->busy = Ui::busyState(body, QStringLiteral("supportThreadBusy"));
    col->addWidget(d->busy, 1);
    d->list = new Ui::VirtualList(body, 90);
    d->list->setObjectName(QStringLiteral("supportThreadMessages"));
    d->list->setAccessibleName(QStringLiteral("المحادثة"));
    d->list->setSpacing(Ui::Space::Medium);
    d->list->setMargins(QMargins(Ui::Space::Small, Ui::Space::Small, Ui::Space::Small, Ui::Space::Small));
    // Rows are created and bound on demand; bindItem indexes messages by the row's position, which
    // assumes the list's count matches messages.size(), as dataCount and setCount both report it.
    d->list->createItem = [](QWidget* parent) { return new ThreadLine(parent); };
    d->list->bindItem = [this](QWidget* item, int index) {
        auto* line = static_cast<ThreadLine*>(item);
        // The index in the object name lets a row be found by its position in the conversation.
        line->setObjectName(QStringLiteral("supportThreadMessage_") + QString::number(index));
        line->bind(d->messages[size_t(index)]);
    };
    // Clearing the name means a recycled row that has not been rebound cannot be found under its
    // old index.
    d->list->unbindItem = [](QWidget* item) { item->setObjectName(QString()); };
    d->list->dataCount = [this] { return int(d->messages.size()); };
    d->scrollController = d->list->verticalScrollBar();
    col->addWidget(d->list, 1);
    col->addWidget(Ui::divider(body));

    auto* replyRow = new QHBoxLayout;
    replyRow->setSpacing(Ui::Space::Small);
    const QString hint = QStringLiteral("اكتب ردك على التذكرة هنا...");
    // Enter in the field sends nothing: only the button does.
    d->replyController = Ui::field(QStringLiteral("supportReplyInput"), hint, body, hint);
    replyRow->addWidget(d->replyController, 1);
    d->send =
        new Ui::BusyButton(QStringLiteral("📤"), QStringLiteral("إرسال الرد"), QStringLiteral("supportReplySend"), body);
    Ui::setButton(d->send, Ui::Button::Filled, Ui::Tone::Primary);
    connect(d->send, &QPushButton::clicked, this, [this] { _sendReply(); });
    replyRow->addWidget(d->send);
    col->addLayout(replyRow);

    // The first redraw shows the busy state and the header's fallback number before anything has
    // loaded.
    d->refreshView();
    setMaximumSize(kMaxWidth, kMaxHeight);
    resize(Ui::openingSize(parent, QSize(kMaxWidth, kMaxHeight), 60));
}

SupportTicketThreadDialog::~SupportTicketThreadDialog() = default;

const Json& SupportTicketThreadDialog::ticket() const {
    return d->ticket;
}

bool SupportTicketThreadDialog::isSending() const {
    return d->isSending;
}

// Loads only on the first show; hiding and showing again does not reload.
void SupportTicketThreadDialog::showEvent(QShowEvent* event) {
    Ui::Dialog::showEvent(event);
    if (d->firstShow) {
        d->firstShow = false;
        _fetch();
    }
}

// closed is set before the base class closes, so replies and timers that arrive later return
// without touching the widgets.
void SupportTicketThreadDialog::done(int result) {
    d->closed = true;
    Ui::Dialog::done(result);
}

// Three callbacks are passed to ListLoad: one takes the reply and replaces the data, one
// recomputes isLoading from loads.busy() and redraws, and one, given the result, runs ended and
// emits threadLoaded.
void SupportTicketThreadDialog::_fetch(std::function<void()> ended) {
    d->loads.start(
        this, Api::get(QStringLiteral("/staff/support/tickets/") + Api::pathId(m_ticketId)),
        [this](const Json& reply) {
            if (d->closed)
                return;
            const Json& loaded = jsonAt(reply, "ticket");
            // A null "ticket" is accepted; any other non-object value throws before either field
            // is assigned.
            if (!loaded.is_null() && !loaded.is_object())
                throw std::runtime_error("'ticket' is not an object"); // a wrong shape keeps what was shown
            // The messages are read into a local first, so a throw here also leaves the shown
            // ticket and messages untouched.
            Json messages = Api::listAt(loaded, "messages");
            d->ticket = loaded;
            d->messages = std::move(messages);
            d->messagesChanged = true;
            // After the next frame, the conversation shows its last message.
            QTimer::singleShot(0, this, [this] {
                // The timer fires after this callback returns, so closed and the list's visibility
                // are checked again; a hidden list is not scrolled.
                if (!d->closed && d->list->isVisible())
                    d->list->scrollToEnd();
            });
        },
        [this] {
            if (d->closed)
                return;
            d->isLoading = d->loads.busy();
            d->refreshView();
        },
        [this, ended = std::move(ended)](const Api::Result&) {
            if (d->closed)
                return;
            // ended runs before threadLoaded, so after a reply the order is: isSending cleared,
            // redraw, replyEnded, then threadLoaded.
            if (ended)
                ended();
            emit threadLoaded();
        });
}

void SupportTicketThreadDialog::_sendReply() {
    // A second click while a reply is in flight, or any click after closing, is ignored.
    if (d->isSending || d->closed)
        return;
    const QString text = TextForm::trim(d->replyController->text());
    // Blank or whitespace-only text sends nothing and leaves the button idle.
    if (text.isEmpty())
        return;
    d->isSending = true;
    d->refreshView();
    Json body = Json::object();
    body["message"] = ss(text);
    Api::Request req =
        Api::post(QStringLiteral("/staff/support/tickets/") + Api::pathId(m_ticketId) + QStringLiteral("/reply"), body);
    req.test = Api::Test::StatusSuccess;
    // finish is shared by both outcomes: after the reload on success, or at once on failure.
    auto finish = [this] {
        if (d->closed)
            return;
        d->isSending = false;
        d->refreshView();
        emit replyEnded();
    };
    Api::send(this, std::move(req), [this, finish](const Api::Result& r) {
        if (d->closed)
            return;
        if (r.succeeded()) {
            // The field is cleared only on success.
            d->replyController->clear();
            // The button stays busy until the thread has been reloaded.
            _fetch(finish);
            return;
        }
        // Refused, or no answer that reads: said on red; the text stays in the field either way.
        WriteAction::showFailure(this, r, QStringLiteral("فشل إرسال الرد."));
        finish();
    });
}
