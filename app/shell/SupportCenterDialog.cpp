/*
 * Runs the support centre dialog: a list of the staff member's tickets from GET
 * /staff/support/tickets and a form that posts a new ticket to the same path. All data and widgets
 * live in the state object; each handler changes a field and calls refreshView, which redraws the
 * toggle, picks the list or the form page and brings the combos and submit button in line with the
 * fields. Tickets load on the first show, after a successful submit and after a ticket's thread
 * dialog closes. The closed flag set in done() makes every late reply and handler return without
 * touching the dialog.
 */
#include "SupportCenterDialog.h"
#include "RecordText.h"

#include "SupportTicketThreadDialog.h"

#include "core/Api.h"
#include "core/ListLoad.h"
#include "core/TextForm.h"
#include "ui/Badges.h"
#include "ui/Bidi.h"
#include "ui/Controls.h"
#include "ui/DialogFit.h"
#include "ui/EmojiText.h"
#include "ui/KeyboardPlace.h"
#include "ui/MessageBar.h"
#include "ui/ProgressRing.h"
#include "ui/VirtualList.h"
#include "ui/Widgets.h"
#include "ui/WriteAction.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Used both as the hard maximum size and as the size asked of openingSize when the dialog first
// opens.
constexpr int kMaxWidth = 860;
constexpr int kMaxHeight = 720;
constexpr int kCardGap = 10;

// value is what is stored in state and sent to the server, listLabel what a ticket card shows,
// formLabel what the form's combo shows.
struct Choice {
    const char* value;
    const char* listLabel;
    const char* formLabel;
};

// In the form's order.
const Choice kDepartments[] = {
    {"technical", "الدعم الفني والتقني", "🛠️ الدعم الفني والتقني"},
    {"billing", "الاشتراكات والفوترة", "💳 الاشتراكات والفوترة"},
    {"sales", "المبيعات", "💼 المبيعات والتراخيص"},
    {"feature_request", "اقتراحات ومميزات", "💡 اقتراحات وميزات مطلوبة"},
    {"general", "عام", "❓ استفسار عام"},
};

// Also the combo's order. "medium" is the form's starting priority and what a card shows for a
// ticket with no priority.
const Choice kPriorities[] = {
    {"low", "🟢 عادي", "🟢 عادي"},
    {"medium", "🟡 متوسط", "🟡 متوسط"},
    {"high", "🟠 عاجل", "🟠 عاجل ومهم"},
    {"urgent", "🔴 حرج", "🔴 حرج جداً (توقف عمل)"},
};

struct StatusLook {
    const char* value;
    const char* label;
    Ui::Tone tone;
};

// The tone sets the badge's colouring; the first entry doubles as the fallback in statusLook.
const StatusLook kStatuses[] = {
    {"open", "مفتوحة", Ui::Tone::Primary},
    {"in_progress", "جاري المعالجة", Ui::Tone::Warning},
    {"answered", "تم الرد من الدعم", Ui::Tone::Success},
    {"closed", "مغلقة", Ui::Tone::Neutral},
};

// The tables hold narrow UTF-8 literals, which must be decoded as UTF-8 to show the Arabic and
// emoji correctly.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

// The list label of a value; a missing value and an unknown one each have their fall-back entry.
template <size_t N>
QString listLabel(const Choice (&choices)[N], const Json& value, const char* whenMissing, const char* whenOther) {
    // Example with kPriorities, whenMissing "medium" and whenOther "low": null gives "medium",
    // "bogus" gives "low", "high" stays "high". A non-string, non-null value, such as a number,
    // also takes whenOther.
    const char* key = value.is_null() ? whenMissing : whenOther;
    if (value.is_string())
        for (const Choice& c : choices)
            if (value.get<std::string>() == c.value)
                key = c.value;
    // A second pass turns the chosen key into its label; the result is empty only if a fallback
    // key is not in the table.
    for (const Choice& c : choices)
        if (qstrcmp(c.value, key) == 0)
            return u(c.listLabel);
    return {};
}

// Returns a reference into the static table, so it stays valid for the program's lifetime.
const StatusLook& statusLook(const Json& value) {
    if (value.is_string())
        for (const StatusLook& s : kStatuses)
            if (value.get<std::string>() == s.value)
                return s;
    return kStatuses[0]; // "open", also for a missing or unknown status
}

// One ticket of the list; the list keeps cards only for the tickets in view.
class TicketCard : public QFrame {
public:
    // The widgets are built once; bind refills them whenever the list reuses the card for another
    // ticket.
    explicit TicketCard(QWidget* parent) : QFrame(parent) {
        Ui::setBox(this, Ui::Box::Card);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(Ui::Space::Large, Ui::Space::Medium, Ui::Space::Large, Ui::Space::Medium);
        row->setSpacing(Ui::Space::Medium);
        auto* col = new QVBoxLayout;
        col->setSpacing(Ui::Space::XSmall + 2);
        badge = new Ui::StatusBadge(this);
        badge->setObjectName(QStringLiteral("ticketStatus"));
        col->addWidget(badge, 0, Qt::AlignLeading);
        auto* line = new QHBoxLayout;
        line->setSpacing(Ui::Space::Small);
        number = Ui::label(QString(), this, Ui::Text::ToneStrong, Ui::Tone::Primary);
        number->setObjectName(QStringLiteral("ticketNumber"));
        line->addWidget(number);
        meta = Ui::label(QString(), this, Ui::Text::Muted);
        meta->setObjectName(QStringLiteral("ticketMeta"));
        line->addWidget(meta, 1);
        col->addLayout(line);
        subject = Ui::label(QString(), this, Ui::Text::Strong);
        subject->setObjectName(QStringLiteral("ticketSubject"));
        subject->setWordWrap(true);
        col->addWidget(subject);
        updated = Ui::label(QString(), this, Ui::Text::Small);
        updated->setObjectName(QStringLiteral("ticketUpdated"));
        col->addWidget(updated);
        row->addLayout(col, 1);
        thread = Ui::button(QStringLiteral("💬 المحادثة والرد"), QString(), this, Ui::Button::Soft, Ui::Tone::Primary);
        row->addWidget(thread, 0, Qt::AlignVCenter);
    }

    void bind(const Json& ticket) {
        const StatusLook& status = statusLook(jsonAt(ticket, "status"));
        badge->set(u(status.label), status.tone);
        // A missing ticket number shows as "#TICKET".
        number->setText(Ui::cellText(recordText(jsonAt(ticket, "ticket_number"), QStringLiteral("#TICKET"))));
        // For departments both the missing and the unknown fallback are "technical", so any
        // unrecognised department reads as technical support.
        meta->setText(QStringLiteral("• الأولوية: ") +
                      listLabel(kPriorities, jsonAt(ticket, "priority"), "medium", "low") +
                      QStringLiteral("   • القسم: ") +
                      listLabel(kDepartments, jsonAt(ticket, "department"), "technical", "technical"));
        subject->setText(recordText(jsonAt(ticket, "subject"), QString()));
        updated->setText(QStringLiteral("آخر تحديث: ") + Ui::ltr(recordText(jsonAt(ticket, "updated_at"), QString())));
    }

    Ui::StatusBadge* badge;
    QLabel* number;
    QLabel* meta;
    QLabel* subject;
    QLabel* updated;
    // Has no handler of its own; the list's createItem connects it.
    QPushButton* thread;
};

} // namespace

class SupportCenterDialogState {
public:
    // Starts true so the busy view, not the empty one, shows until the first load finishes.
    bool isLoading = true;
    Json tickets = Json::array();
    bool showCreateForm = false;
    QLineEdit* subjectController = nullptr;
    QPlainTextEdit* detailsController = nullptr;
    // Department and priority start on the same entries the combos start on; refreshView keeps the
    // combos on these values.
    QString department = QStringLiteral("technical");
    QString priority = QStringLiteral("medium");
    bool isSubmitting = false;

    bool firstShow = true;
    bool closed = false;
    // Starts true so the first refreshView hands the empty list its count of zero.
    bool ticketsChanged = true;
    ListLoad loads;

    QPushButton* toggle = nullptr;
    QStackedWidget* views = nullptr;
    QWidget* listView = nullptr;
    QWidget* formView = nullptr;
    QWidget* busy = nullptr;
    QWidget* empty = nullptr;
    Ui::VirtualList* list = nullptr;
    QComboBox* departmentCombo = nullptr;
    QComboBox* priorityCombo = nullptr;
    Ui::BusyButton* submit = nullptr;

    void refreshView();
};

void SupportCenterDialogState::refreshView() {
    if (showCreateForm) {
        toggle->setText(QStringLiteral("📋 عرض التذاكر السابقة"));
        Ui::setButton(toggle, Ui::Button::Filled, Ui::Tone::Neutral);
    } else {
        toggle->setText(QStringLiteral("➕ فتح تذكرة جديدة"));
        Ui::setButton(toggle, Ui::Button::Filled, Ui::Tone::Primary);
    }
    toggle->setAccessibleName(Ui::withoutIcons(toggle->text()));
    views->setCurrentWidget(showCreateForm ? formView : listView);

    // The list count is reset only after a load has replaced the tickets, so toggling pages or
    // changing a combo does not rebind the cards.
    if (ticketsChanged) {
        ticketsChanged = false;
        list->setCount(int(tickets.size()), true);
    }
    // Shows exactly one of the busy view, the list and the empty state, depending on loading and
    // on whether any ticket exists.
    Ui::showLoadState(isLoading, !tickets.empty(), busy, list, empty);

    // findData gives -1 for a value not in the combo, and index -1 leaves the combo with no
    // selection.
    departmentCombo->setCurrentIndex(departmentCombo->findData(department));
    priorityCombo->setCurrentIndex(priorityCombo->findData(priority));
    submit->setBusy(isSubmitting);
}

SupportCenterDialog::SupportCenterDialog(QWidget* parent)
    : Ui::Dialog(parent, QStringLiteral("supportCenterDialog")), d(std::make_unique<SupportCenterDialogState>()) {
    setWindowTitle(QStringLiteral("مركز الدعم الفني وتذاكر المساعدة"));
    // The stock title row is hidden because the dialog draws its own header with the toggle and
    // close button.
    setTitleRowVisible(false);
    QWidget* body = bodyWidget();
    QVBoxLayout* col = this->body();

    auto* header = new QHBoxLayout;
    header->setSpacing(Ui::Space::Medium);
    header->addWidget(Ui::label(QStringLiteral("🎧"), body, Ui::Text::IconLarge), 0, Qt::AlignTop);
    Ui::Header titles = Ui::sectionHeader(QStringLiteral("مركز الدعم الفني وتذاكر المساعدة 🎧"),
                                          QStringLiteral("تواصل مباشر مع فريق إدارة النظام، الفوترة، والتطوير البرمجي"),
                                          body, Ui::Text::DialogTitle);
    titles.title->setObjectName(QStringLiteral("supportTitle"));
    header->addWidget(titles.widget, 1);
    d->toggle = Ui::button(QString(), QStringLiteral("supportToggle"), body);
    connect(d->toggle, &QPushButton::clicked, this, [this] {
        d->showCreateForm = !d->showCreateForm;
        d->refreshView();
    });
    titles.trailing->addWidget(d->toggle);
    QToolButton* close =
        Ui::iconButton(QStringLiteral("✕"), QStringLiteral("إغلاق"), QStringLiteral("supportClose"), body);
    // Closing goes through reject and so through done(), which raises the closed flag.
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    titles.trailing->addWidget(close);
    col->addLayout(header);
    col->addWidget(Ui::divider(body));

    d->views = new QStackedWidget(body);
    // Both pages are parented to the stacked widget, so it must exist before they are built.
    d->listView = _buildTicketsList();
    d->formView = _buildCreateForm();
    d->views->addWidget(d->listView);
    d->views->addWidget(d->formView);
    col->addWidget(d->views, 1);

    // Must come after both builders: refreshView dereferences the toggle, list, combos and submit
    // button without checks.
    d->refreshView();
    setMaximumSize(kMaxWidth, kMaxHeight);
    resize(Ui::openingSize(parent, QSize(kMaxWidth, kMaxHeight)));
}

SupportCenterDialog::~SupportCenterDialog() = default;

// The busy view, empty state and list are siblings, each with stretch 1; showLoadState keeps only
// one visible.
QWidget* SupportCenterDialog::_buildTicketsList() {
    auto* view = new QWidget(d->views);
    auto* col = new QVBoxLayout(view);
    col->setContentsMargins(0, 0, 0, 0);
    d->busy = Ui::busyState(view, QStringLiteral("supportTicketsBusy"));
    col->addWidget(d->busy, 1);

    d->empty = new QWidget(view);
    d->empty->setObjectName(QStringLiteral("supportTicketsEmpty"));
    auto* emptyCol = new QVBoxLayout(d->empty);
    emptyCol->addStretch();
    QFrame* box = Ui::emptyState(QStringLiteral("لا توجد تذاكر دعم فني مسجلة حتى الآن."), d->empty, QStringLiteral("📭"),
                                 QString(), QStringLiteral("supportTicketsEmptyText"));
    QPushButton* now = Ui::button(QStringLiteral("فتح تذكرة الآن"), QStringLiteral("supportOpenNow"), box);
    // The empty state's button opens the form directly instead of flipping the toggle.
    connect(now, &QPushButton::clicked, this, [this] {
        d->showCreateForm = true;
        d->refreshView();
    });
    box->layout()->addWidget(now);
    box->layout()->setAlignment(now, Qt::AlignHCenter);
    emptyCol->addWidget(box);
    emptyCol->addStretch();
    col->addWidget(d->empty, 1);

    d->list = new Ui::VirtualList(view, 130);
    d->list->setObjectName(QStringLiteral("supportTickets"));
    d->list->setAccessibleName(QStringLiteral("تذاكر الدعم الفني"));
    d->list->setSpacing(kCardGap);
    d->list->setMargins(QMargins(2, 2, Ui::Space::Small, 2));
    // Cards are reused for different tickets, so the click reads the ticket index stored on the
    // card at click time. The range check covers an unbound card (index -1) and a list shortened
    // by a reload since binding.
    d->list->createItem = [this](QWidget* parent) {
        auto* card = new TicketCard(parent);
        connect(card->thread, &QPushButton::clicked, this, [this, card] {
            const int index = card->property("ticketIndex").toInt();
            if (index >= 0 && size_t(index) < d->tickets.size())
                _openThread(jsonAt(d->tickets[size_t(index)], "id"));
        });
        return card;
    };
    // Stores the index the click handler reads and names the card and its thread button by index
    // and ticket id, so each visible ticket can be found by name.
    d->list->bindItem = [this](QWidget* item, int index) {
        auto* card = static_cast<TicketCard*>(item);
        const Json& ticket = d->tickets[size_t(index)];
        card->setProperty("ticketIndex", index);
        card->thread->setObjectName(QStringLiteral("supportTicketThread_") + TextForm::qOf(jsonAt(ticket, "id")));
        card->setObjectName(QStringLiteral("supportTicket_") + QString::number(index));
        card->bind(ticket);
    };
    d->list->dataCount = [this] { return int(d->tickets.size()); };
    // Resets the index to -1 and clears the names so a card out of view neither opens a thread nor
    // is found under a stale name.
    d->list->unbindItem = [](QWidget* item) {
        auto* card = static_cast<TicketCard*>(item);
        card->setProperty("ticketIndex", -1);
        card->setObjectName(QString());
        card->thread->setObjectName(QString());
    };
    col->addWidget(d->list, 1);
    return view;
}

QWidget* SupportCenterDialog::_buildCreateForm() {
    auto* scroll = new QScrollArea(d->views);
    scroll->setObjectName(QStringLiteral("supportForm"));
    scroll->setFocusPolicy(Qt::NoFocus); // the form scrolls to the field that has the keyboard
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget(scroll);
    scroll->setWidget(page);
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(2, Ui::Space::Small, 2, 2);
    col->setSpacing(Ui::Space::Medium);

    QLabel* info = Ui::note(QStringLiteral("قم بتعبئة النموذج وسيقوم فريق الدعم الفني بالرد المباشر عليك عبر "
                                           "النظام."),
                            Ui::Tone::Accent, page);
    info->setObjectName(QStringLiteral("supportFormNote"));
    Ui::setNoteIcon(info, QStringLiteral("ℹ️"));
    col->addWidget(info);

    auto* choices = new QHBoxLayout;
    choices->setSpacing(Ui::Space::Large);
    // options is generic so either table fits. Each item carries its value as item data, which the
    // activated handlers read back, and the built combo is handed out through out into the state.
    auto combo = [page](const QString& name, const QString& caption, QComboBox*& out, auto& options) {
        auto* c = new Ui::ComboBox(page);
        c->setObjectName(name);
        for (const Choice& o : options)
            c->addItem(u(o.formLabel), u(o.value));
        auto* box = new QVBoxLayout;
        box->setSpacing(Ui::Space::XSmall + 2);
        box->addWidget(Ui::caption(caption, c, page));
        box->addWidget(c);
        out = c;
        return box;
    };
    choices->addLayout(
        combo(QStringLiteral("supportDepartment"), QStringLiteral("القسم المعني"), d->departmentCombo, kDepartments),
        1);
    choices->addLayout(
        combo(QStringLiteral("supportPriority"), QStringLiteral("الأولوية والأهمية"), d->priorityCombo, kPriorities),
        1);
    // activated fires only on a user's choice, not on setCurrentIndex, so the refreshView this
    // triggers does not loop back here.
    connect(d->departmentCombo, &QComboBox::activated, this, [this](int index) {
        d->department = d->departmentCombo->itemData(index).toString();
        d->refreshView();
    });
    connect(d->priorityCombo, &QComboBox::activated, this, [this](int index) {
        d->priority = d->priorityCombo->itemData(index).toString();
        d->refreshView();
    });
    col->addLayout(choices);

    d->subjectController =
        Ui::field(QStringLiteral("supportSubject"), QString(), page,
                  QStringLiteral("مثال: مشكلة في طباعة الفواتير الحرارية / استفسار عن تجديد الباقة"));
    col->addWidget(Ui::caption(QStringLiteral("عنوان التذكرة أو المشكلة"), d->subjectController, page));
    col->addWidget(d->subjectController);

    d->detailsController = Ui::textArea(QStringLiteral("supportDetails"), QString(), page, 5);
    d->detailsController->setPlaceholderText(QStringLiteral("اشرح المشكلة أو الاستفسار بالتفصيل هنا..."));
    // Five lines high.
    const int lines = 5 * d->detailsController->fontMetrics().lineSpacing();
    // Height is five lines plus vertical padding, both document margins and two pixels: with a
    // line spacing of 20, a Small space of 8 and a margin of 4, 100 + 16 + 8 + 2 = 126.
    d->detailsController->setFixedHeight(lines + 2 * Ui::Space::Small +
                                         2 * int(d->detailsController->document()->documentMargin()) + 2);
    col->addWidget(Ui::caption(QStringLiteral("تفاصيل المشكلة أو الطلب"), d->detailsController, page));
    col->addWidget(d->detailsController);

    d->submit = new Ui::BusyButton(QStringLiteral("📤"), QStringLiteral("إرسال تذكرة الدعم الفني"),
                                   QStringLiteral("supportSubmit"), page);
    Ui::setButton(d->submit, Ui::Button::Filled, Ui::Tone::Primary);
    connect(d->submit, &QPushButton::clicked, this, [this] { _submitNewTicket(); });
    col->addWidget(d->submit);
    col->addStretch();
    return scroll;
}

// Tickets are fetched only on the first show; later shows keep the list until something reloads
// it.
void SupportCenterDialog::showEvent(QShowEvent* event) {
    Ui::Dialog::showEvent(event);
    if (d->firstShow) {
        d->firstShow = false;
        _fetchTickets();
    }
}

// The flag is raised before the base class closes, so replies and signals arriving afterwards find
// it set and return.
void SupportCenterDialog::done(int result) {
    d->closed = true;
    Ui::Dialog::done(result);
}

// A reference into the state; a load replaces the array it refers to.
const Json& SupportCenterDialog::tickets() const {
    return d->tickets;
}

bool SupportCenterDialog::showsCreateForm() const {
    return d->showCreateForm;
}

QString SupportCenterDialog::department() const {
    return d->department;
}

QString SupportCenterDialog::priority() const {
    return d->priority;
}

// The reply callback stores the "data" list and marks it changed. The next one takes isLoading
// from loads.busy() rather than clearing it outright, then redraws; the last announces
// ticketsLoaded. Each callback returns early once the dialog is closed.
void SupportCenterDialog::_fetchTickets() {
    d->loads.start(
        this, Api::get(QStringLiteral("/staff/support/tickets")),
        [this](const Json& reply) {
            if (d->closed)
                return;
            d->tickets = Api::listAt(reply, "data");
            d->ticketsChanged = true;
        },
        [this] {
            if (d->closed)
                return;
            d->isLoading = d->loads.busy();
            d->refreshView();
        },
        [this](const Api::Result&) {
            if (!d->closed)
                emit ticketsLoaded();
        });
}

void SupportCenterDialog::_submitNewTicket() {
    // Guards against a second submit while one is running and against a submit after closing.
    if (d->isSubmitting || d->closed)
        return;
    // Both texts are trimmed first, so a subject or details made only of spaces counts as empty
    // and is refused.
    const QString subject = TextForm::trim(d->subjectController->text());
    const QString details = TextForm::trim(d->detailsController->toPlainText());
    if (subject.isEmpty() || details.isEmpty()) {
        MessageBar::show(this, QStringLiteral("يرجى كتابة عنوان التذكرة وتفاصيل الرسالة."));
        return;
    }
    // The button turns busy before the request goes out, and the guard above then blocks double
    // clicks.
    d->isSubmitting = true;
    d->refreshView();

    Json body = Json::object();
    body["subject"] = ss(subject);
    body["department"] = ss(d->department);
    body["priority"] = ss(d->priority);
    body["message"] = ss(details);
    Api::Request req = Api::post(QStringLiteral("/staff/support/tickets"), body);
    req.test = Api::Test::StatusSuccess;
    Api::send(this, std::move(req), [this](const Api::Result& r) {
        if (d->closed)
            return;
        // On success the form is cleared and the list page comes back while a reload runs, so the
        // new ticket appears in the list.
        if (r.succeeded()) {
            d->subjectController->clear();
            d->detailsController->clear();
            d->showCreateForm = false;
            _fetchTickets();
            // A ticket that was made is reported as made, whatever the shape of its message.
            MessageBar::showSuccess(this, r.messageOr(QStringLiteral("تم إرسال التذكرة بنجاح!")));
        } else if (r.outcome == Api::Outcome::Failure) {
            // A message that is not a text throws: the connection failure below is shown instead.
            MessageBar::showError(this, r.message(QStringLiteral("فشل إرسال التذكرة.")));
        } else {
            // Any outcome that is neither a success nor a server failure is handed to WriteAction
            // with the connection-error text.
            WriteAction::showFailure(this, r, QStringLiteral("خطأ في الاتصال بالخادم."));
        }
        // Whatever the outcome, the busy state ends and submitEnded is emitted, except after a
        // close, where the handler has already returned.
        d->isSubmitting = false;
        d->refreshView();
        emit submitEnded();
    });
}

// The thread dialog deletes itself on close, and open() shows it window-modal over this dialog.
void SupportCenterDialog::_openThread(const Json& ticketId) {
    if (d->closed)
        return;
    auto* thread = new SupportTicketThreadDialog(ticketId, this);
    thread->setAttribute(Qt::WA_DeleteOnClose);
    // However it closes, the list reloads: statuses and new answers show.
    connect(thread, &QDialog::finished, this, [this] {
        if (!d->closed)
            _fetchTickets();
    });
    thread->open();
}
