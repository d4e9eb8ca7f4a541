/*
 * Builds the messenger tab: a searchable virtual list of contacts beside the selected contact's
 * conversation and a send field, and keeps both in step with the back-end. All changing state
 * lives in MessengerChatTabState. Handlers change its data, set contactsChanged or
 * messagesChanged, and call refreshView, which refilters or recounts a list only when its flag is
 * set and then shows that panel's busy, empty or list widget. The first show fetches the contacts,
 * which selects the first one when none is chosen. Selecting a contact fetches its messages, and a
 * successful send fetches them again; message loads carry tickets, so only the newest reply is
 * applied.
 */
#include "MessengerChatTab.h"

#include "RecordText.h"

#include "core/Api.h"
#include "core/ListLoad.h"
#include "core/OffThread.h"
#include "core/TextForm.h"
#include "ui/Avatar.h"
#include "ui/Badges.h"
#include "ui/Bidi.h"
#include "ui/Bubble.h"
#include "ui/ElidedLabel.h"
#include "ui/EmojiText.h"
#include "ui/KeyboardPlace.h"
#include "ui/ProgressRing.h"
#include "ui/VirtualList.h"
#include "ui/Widgets.h"
#include "ui/WriteAction.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <vector>

namespace {

// The fixed width of the contacts panel, and the width each contact line asks for.
constexpr int kContactsWidth = 320;
// The row height handed to the contacts list, and the height each line asks for, so the two agree.
constexpr int kContactHeight = 68;
constexpr int kBubbleMaxWidth = 480;
// Width of the selection bar; the focus outline is also inset by this much on the right, so the
// two never overlap.
constexpr qreal kSelectionBar = 3.5;

// One line of the contacts panel; the list keeps lines only for the contacts in view.
class ContactLine : public QAbstractButton {
public:
    // Avatar first, then a column holding the name and unread badge on top and the role and last
    // message below it.
    explicit ContactLine(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(Ui::Space::Medium + 4, Ui::Space::Small, Ui::Space::Medium, Ui::Space::Small);
        row->setSpacing(Ui::Space::Medium);
        avatar = new Ui::Avatar(this, 40);
        row->addWidget(avatar, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* top = new QHBoxLayout;
        top->setSpacing(Ui::Space::Small);
        name = new Ui::ElidedLabel(this);
        top->addWidget(name, 1);
        unread = new Ui::CountBadge(this);
        unread->setObjectName(QStringLiteral("contactUnread"));
        top->addWidget(unread);
        texts->addLayout(top);
        bottom = new QHBoxLayout;
        bottom->setSpacing(Ui::Space::Small);
        role = new Ui::ElidedLabel(this);
        role->setObjectName(QStringLiteral("contactRole"));
        Ui::setText(role, Ui::Text::ToneText, Ui::Tone::Primary);
        QFont small = role->font();
        small.setPixelSize(Ui::FontSize::Small);
        role->setFont(small);
        // As wide as its text, up to its share of the line; the last message takes the rest.
        role->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        bottom->addWidget(role);
        last = new Ui::ElidedLabel(this);
        last->setObjectName(QStringLiteral("contactLastMessage"));
        Ui::setText(last, Ui::Text::Small);
        bottom->addWidget(last, 1);
        texts->addLayout(bottom);
        row->addLayout(texts, 1);
    }

    // The list reuses lines for other contacts, so every part is set again here, and nothing is
    // left from the contact the line showed before.
    void bind(const Json& contact, bool isSelected) {
        const QString contactName = recordText(jsonAt(contact, "name"));
        avatar->setName(contactName);
        avatar->setHighlighted(isSelected);
        QFont f = name->font();
        f.setWeight(isSelected ? QFont::Bold : QFont::DemiBold);
        name->setFont(f);
        name->setFullText(contactName);
        const Json& count = jsonAt(contact, "unread_count");
        // Only a JSON number above zero shows the badge: 0, null, a missing key or a string such
        // as "3" all hide it.
        const bool hasUnread = count.is_number() && count.get<double>() > 0;
        unread->setVisible(hasUnread);
        if (hasUnread)
            unread->setText(TextForm::qOf(count));
        role->setFullText(recordText(jsonAt(contact, "role_label")));
        last->setFullText(recordText(jsonAt(contact, "last_message")));
        // Runs after the last message is set, because the role's cap depends on whether that text
        // is empty.
        shareBottomLine();
        // Kept for paintEvent; update() then repaints the background and bar for the new state.
        selected = isSelected;
        setAccessibleName(contactName);
        update();
    }

    QSize sizeHint() const override { return QSize(kContactsWidth, kContactHeight); }

    Ui::Avatar* avatar;
    Ui::ElidedLabel* name;
    Ui::CountBadge* unread;
    QHBoxLayout* bottom;
    Ui::ElidedLabel* role;
    Ui::ElidedLabel* last;
    bool selected = false;

protected:
    // The bottom line's width changes with the line's, so the role's cap is worked out again.
    void resizeEvent(QResizeEvent* event) override {
        QAbstractButton::resizeEvent(event);
        shareBottomLine();
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (selected) { // the other lines have no background
            p.fillRect(rect(), Ui::colour(Ui::Palette::Blue50));
            // Along the right edge, whatever the reading direction.
            p.fillRect(QRectF(width() - kSelectionBar, 0, kSelectionBar, height()), Ui::strong(Ui::Tone::Primary));
        }
        if (hasFocus()) { // where the keyboard is, as the notification cards show it
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(Ui::strong(Ui::Tone::Primary), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            // 3.5 px in from every edge, plus the bar's width on the right, so the dotted outline
            // stays left of the selection bar.
            p.drawRoundedRect(QRectF(rect()).adjusted(3.5, 3.5, -3.5 - kSelectionBar, -3.5), Ui::Radius::Small,
                              Ui::Radius::Small);
        }
    }

private:
    // A long role label is cut at half the line when a last message follows it, so both show.
    void shareBottomLine() {
        const int line = bottom->geometry().width();
        const int share = last->fullText().isEmpty() || line <= 0 ? QWIDGETSIZE_MAX : (line - bottom->spacing()) / 2;
        if (role->maximumWidth() != share)
            role->setMaximumWidth(share);
    }
};

// One message of the conversation: a bubble at the writer's side.
class MessageLine : public Ui::BubbleRow {
public:
    // Both labels are plain text, so a message or time that holds markup is shown as typed rather
    // than formatted.
    explicit MessageLine(QWidget* parent) : Ui::BubbleRow(parent, kBubbleMaxWidth) {
        body = new QLabel(bubble());
        body->setTextFormat(Qt::PlainText);
        body->setWordWrap(true);
        body->setObjectName(QStringLiteral("messageBody"));
        bubble()->content()->addWidget(body);
        bubble()->styleText(body, Ui::Bubble::Role::Main);
        time = new QLabel(bubble());
        time->setTextFormat(Qt::PlainText);
        time->setObjectName(QStringLiteral("messageTime"));
        bubble()->content()->addWidget(time);
        bubble()->styleText(time, Ui::Bubble::Role::Secondary);
    }

    void bind(const Json& message) {
        body->setText(recordText(jsonAt(message, "body")));
        time->setText(Ui::isolate(recordText(jsonAt(message, "formatted_time")))); // in its own order: "10:00 ص"
        // The user's own messages at the left, the contact's at the right: physical sides.
        const bool own = jsonAt(message, "is_sender") == Json(true);
        if (own) {
            bubble()->setLook(Ui::Bubble::Look::Filled, Ui::Tone::Primary);
            // The squared corner is the bottom corner on the writer's side, matching the side
            // chosen below.
            bubble()->setSquaredCorner(Qt::BottomLeftCorner);
        } else {
            bubble()->setLook(Ui::Bubble::Look::Soft, Ui::Tone::Neutral);
            bubble()->setSquaredCorner(Qt::BottomRightCorner);
        }
        setSide(own ? Qt::AlignLeft : Qt::AlignRight);
    }

    QLabel* body;
    QLabel* time;
};

// A one-pixel column whose filled background, in the soft border colour, is the line itself.
QFrame* verticalDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedWidth(1);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, Ui::colour(Ui::Colour::BorderSoft));
    line->setPalette(p);
    return line;
}

} // namespace

namespace {

// What the contact search reads of a contact, lower-cased once per load.
struct ContactKey {
    QString name;
    QString role;
};

// Built as a pair, so that keys[i] always belongs to contacts[i].
struct ContactList {
    Json contacts = Json::array();
    std::vector<ContactKey> keys;
};

// Off the UI thread: the contacts of a reply (a wrong shape throws: the list stays) and their keys.
std::optional<ContactList> readContacts(Json&& reply) {
    // Each key is lower-cased here, so filterContacts only has to lower-case the query.
    ContactList list;
    list.contacts = Api::listAt(std::move(reply), "data");
    list.keys.reserve(list.contacts.size());
    for (const Json& contact : list.contacts)
        list.keys.push_back(
            {recordText(jsonAt(contact, "name")).toLower(), recordText(jsonAt(contact, "role_label")).toLower()});
    return list;
}

} // namespace

class MessengerChatTabState {
public:
    // Marked busy from the start, so the first refreshView shows the contacts spinner before
    // showEvent starts the fetch.
    explicit MessengerChatTabState(MessengerChatTab* tab) : m_tab(tab) { contactsLoad.setBusy(true); }
    ~MessengerChatTabState() {
        // The three containers are handed together to OffThread::release instead of being
        // destroyed along with the state.
        OffThread::release(std::make_tuple(std::move(contacts), std::move(contactKeys), std::move(messages)));
    }

    MessengerChatTab* m_tab;
    QScrollBar* contactsScrollController = nullptr;
    QScrollBar* messagesScrollController = nullptr;
    ListLoad contactsLoad; // its busy flag is isLoadingContacts
    bool isLoadingMessages = false;
    Json contacts = Json::array();
    std::vector<ContactKey> contactKeys; // of contacts
    Json selectedContact;                // none until one is chosen
    Json messages = Json::array();
    QLineEdit* messageController = nullptr;
    QLineEdit* searchController = nullptr;
    QString searchQuery;

    // Cleared by showEvent, so the contacts are fetched on the first show only.
    bool firstShow = true;
    // _sendMessage compares this count before and after a send to tell whether another
    // conversation has been opened meanwhile.
    int conversationShown = 0; // counts the changes of the selected contact
    // Starts true, so the first refreshView filters the empty list and sets the count.
    bool contactsChanged = true;
    bool messagesChanged = true;
    // Gives each message load a ticket; a new ticket supersedes all earlier ones.
    LoadSequence messageLoads;
    std::vector<size_t> shownContacts; // indexes into contacts that pass the search

    QWidget* contactsBusy = nullptr;
    QLabel* contactsEmpty = nullptr;
    Ui::VirtualList* contactsList = nullptr;
    QWidget* noContact = nullptr;
    QWidget* conversation = nullptr;
    Ui::Avatar* headerAvatar = nullptr;
    QLabel* headerName = nullptr;
    QLabel* headerDetails = nullptr;
    QWidget* messagesBusy = nullptr;
    QWidget* messagesEmpty = nullptr;
    QLabel* messagesEmptyText = nullptr;
    Ui::VirtualList* messagesList = nullptr;
    QPushButton* sendButton = nullptr;

    void build();
    QWidget* buildContactsPanel(QWidget* parent);
    QWidget* buildConversationPanel(QWidget* parent);
    void refreshView();
    void filterContacts();
    bool isSelected(const Json& contact) const;

    void _fetchContacts();
    void _selectContact(const Json& contact);
    void _fetchMessages(const Json& contactId);
    void _sendMessage();
};

// The panels sit in one card: the contacts panel keeps its fixed width, and the conversation's
// stretch of 1 takes the rest.
void MessengerChatTabState::build() {
    auto* outer = new QVBoxLayout(m_tab);
    outer->setContentsMargins(Ui::Space::Page, Ui::Space::Page, Ui::Space::Page, Ui::Space::Page);
    QFrame* card = Ui::box(Ui::Box::Card, m_tab);
    card->setObjectName(QStringLiteral("messengerCard"));
    outer->addWidget(card);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    // The first widget of a row stands at the start side of the reading direction.
    row->addWidget(buildContactsPanel(card));
    row->addWidget(verticalDivider(card));
    row->addWidget(buildConversationPanel(card), 1);
}

QWidget* MessengerChatTabState::buildContactsPanel(QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("messengerContactsPanel"));
    panel->setFixedWidth(kContactsWidth);
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(0, Ui::Space::Large, 0, 0);
    col->setSpacing(Ui::Space::Medium);

    auto* heading = new QHBoxLayout;
    heading->setContentsMargins(Ui::Space::Large, 0, Ui::Space::Large, 0);
    heading->addWidget(Ui::label(QStringLiteral("💬"), panel, Ui::Text::Icon));
    heading->addWidget(Ui::label(QStringLiteral("صندوق المحادثات والرسائل"), panel, Ui::Text::Heading), 1);
    col->addLayout(heading);

    const QString hint = QStringLiteral("بحث عن نزيل أو موظف...");
    searchController = Ui::field(QStringLiteral("messengerSearch"), hint, panel, hint);
    searchController->addAction(QIcon(Ui::emojiPixmap(QStringLiteral("🔍"), searchController->font())),
                                QLineEdit::LeadingPosition);
    // Each keystroke marks the contacts changed, so refreshView filters them again and resets the
    // list's count.
    QObject::connect(searchController, &QLineEdit::textChanged, m_tab, [this](const QString& text) {
        searchQuery = text;
        contactsChanged = true;
        refreshView();
    });
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(Ui::Space::Large, 0, Ui::Space::Large, 0);
    searchRow->addWidget(searchController);
    col->addLayout(searchRow);

    // The busy state, the empty text and the list each take the same stretch; showLoadState shows
    // the one that fits.
    contactsBusy = Ui::busyState(panel, QStringLiteral("messengerContactsBusy"));
    col->addWidget(contactsBusy, 1);
    contactsEmpty = Ui::label(QStringLiteral("لا توجد جهات اتصال مطابقة."), panel, Ui::Text::Muted);
    contactsEmpty->setObjectName(QStringLiteral("messengerContactsEmpty"));
    contactsEmpty->setAlignment(Qt::AlignCenter);
    col->addWidget(contactsEmpty, 1);

    contactsList = new Ui::VirtualList(panel, kContactHeight);
    contactsList->setObjectName(QStringLiteral("messengerContacts"));
    contactsList->setAccessibleName(QStringLiteral("جهات الاتصال"));
    // Lines are reused for other contacts, so a click looks up the row index that bindItem last
    // stored rather than keeping a contact. An unbound line carries -1, and an index past the
    // current filter is ignored.
    contactsList->createItem = [this](QWidget* p) {
        auto* line = new ContactLine(p);
        QObject::connect(line, &QAbstractButton::clicked, m_tab, [this, line] {
            const int index = line->property("contactIndex").toInt();
            if (index >= 0 && size_t(index) < shownContacts.size())
                _selectContact(contacts[shownContacts[size_t(index)]]);
        });
        return line;
    };
    // The object name is built from the contact's id; the index is stored for the click handler
    // above.
    contactsList->bindItem = [this](QWidget* item, int index) {
        auto* line = static_cast<ContactLine*>(item);
        const Json& contact = contacts[shownContacts[size_t(index)]];
        line->setProperty("contactIndex", index);
        line->setObjectName(QStringLiteral("messengerContact_") + TextForm::qOf(jsonAt(contact, "id")));
        line->bind(contact, isSelected(contact));
    };
    // Resetting the index to -1 makes a click on a recycled, unbound line select nothing.
    contactsList->unbindItem = [](QWidget* item) {
        item->setObjectName(QString());
        item->setProperty("contactIndex", -1);
    };
    // New contacts are filtered at the next redraw: until then the shown lines point into the old ones.
    contactsList->dataCount = [this] { return contactsChanged ? 0 : int(shownContacts.size()); };
    contactsScrollController = contactsList->verticalScrollBar();
    col->addWidget(contactsList, 1);
    return panel;
}

// The placeholder and the conversation share one column; refreshView shows exactly one of them,
// depending on whether a contact is selected.
QWidget* MessengerChatTabState::buildConversationPanel(QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("messengerConversationPanel"));
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    noContact = new QWidget(panel);
    noContact->setObjectName(QStringLiteral("messengerNoContact"));
    auto* noCol = new QVBoxLayout(noContact);
    noCol->addStretch();
    QLabel* icon = Ui::label(QStringLiteral("💬"), noContact, Ui::Text::Logo);
    icon->setAlignment(Qt::AlignCenter);
    noCol->addWidget(icon);
    QLabel* choose =
        Ui::label(QStringLiteral("اختر جهة اتصال لبدء الدردشة الفورية 1-على-1"), noContact, Ui::Text::Muted);
    choose->setAlignment(Qt::AlignCenter);
    choose->setWordWrap(true);
    noCol->addWidget(choose);
    noCol->addStretch();
    col->addWidget(noContact, 1);

    conversation = new QWidget(panel);
    conversation->setObjectName(QStringLiteral("messengerConversation"));
    auto* conv = new QVBoxLayout(conversation);
    conv->setContentsMargins(0, 0, 0, 0);
    conv->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(Ui::Space::Large, Ui::Space::Medium, Ui::Space::Large, Ui::Space::Medium);
    header->setSpacing(Ui::Space::Medium);
    headerAvatar = new Ui::Avatar(conversation, 44);
    headerAvatar->setObjectName(QStringLiteral("messengerHeaderAvatar"));
    header->addWidget(headerAvatar);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    headerName = Ui::label(QString(), conversation, Ui::Text::Heading);
    headerName->setObjectName(QStringLiteral("messengerHeaderName"));
    titles->addWidget(headerName);
    headerDetails = Ui::label(QString(), conversation, Ui::Text::Small);
    headerDetails->setObjectName(QStringLiteral("messengerHeaderDetails"));
    titles->addWidget(headerDetails);
    header->addLayout(titles, 1);
    QToolButton* refresh = Ui::iconButton(QStringLiteral("🔄"), QStringLiteral("تحديث المحادثة"),
                                          QStringLiteral("messengerRefresh"), conversation);
    // Reloads only the selected contact's messages; with nothing selected it does nothing.
    QObject::connect(refresh, &QToolButton::clicked, m_tab, [this] {
        if (!selectedContact.is_null())
            _fetchMessages(jsonAt(selectedContact, "id"));
    });
    header->addWidget(refresh);
    conv->addLayout(header);
    conv->addWidget(Ui::divider(conversation));

    messagesBusy = Ui::busyState(conversation, QStringLiteral("messengerMessagesBusy"));
    conv->addWidget(messagesBusy, 1);
    messagesEmpty = new QWidget(conversation);
    messagesEmpty->setObjectName(QStringLiteral("messengerMessagesEmpty"));
    auto* emptyCol = new QVBoxLayout(messagesEmpty);
    emptyCol->setContentsMargins(Ui::Space::Page, Ui::Space::Page, Ui::Space::Page, Ui::Space::Page);
    QFrame* emptyBox = Ui::emptyState(QString(), messagesEmpty, QStringLiteral("🗨️"), QString(),
                                      QStringLiteral("messengerMessagesEmptyText"));
    // Found by the object name given to emptyState, so refreshView can put the contact's name into
    // the empty text.
    messagesEmptyText = emptyBox->findChild<QLabel*>(QStringLiteral("messengerMessagesEmptyText"));
    emptyCol->addStretch();
    emptyCol->addWidget(emptyBox);
    emptyCol->addStretch();
    conv->addWidget(messagesEmpty, 1);

    messagesList = new Ui::VirtualList(conversation, 64);
    messagesList->setObjectName(QStringLiteral("messengerMessages"));
    messagesList->setAccessibleName(QStringLiteral("المحادثة"));
    messagesList->setMargins(QMargins(Ui::Space::Large, Ui::Space::Large, Ui::Space::Large, Ui::Space::Large));
    messagesList->setSpacing(Ui::Space::Small + 2);
    messagesList->createItem = [](QWidget* p) { return new MessageLine(p); };
    // Message rows are named by their position in messages, not by an id.
    messagesList->bindItem = [this](QWidget* item, int index) {
        auto* line = static_cast<MessageLine*>(item);
        line->setObjectName(QStringLiteral("messengerMessage_") + QString::number(index));
        line->bind(messages[size_t(index)]);
    };
    messagesList->unbindItem = [](QWidget* item) { item->setObjectName(QString()); };
    // Unlike the contacts, the messages are not filtered: the count is the size of the array.
    messagesList->dataCount = [this] { return int(messages.size()); };
    messagesScrollController = messagesList->verticalScrollBar();
    conv->addWidget(messagesList, 1);
    conv->addWidget(Ui::divider(conversation));

    auto* inputRow = new QHBoxLayout;
    inputRow->setContentsMargins(Ui::Space::Medium, Ui::Space::Medium, Ui::Space::Medium, Ui::Space::Medium);
    inputRow->setSpacing(Ui::Space::Small);
    messageController = Ui::field(QStringLiteral("messengerInput"), QString(), conversation);
    // Enter and the send button take the same path.
    QObject::connect(messageController, &QLineEdit::returnPressed, m_tab, [this] { _sendMessage(); });
    inputRow->addWidget(messageController, 1);
    sendButton = Ui::button(QStringLiteral("📨 إرسال"), QStringLiteral("messengerSend"), conversation);
    QObject::connect(sendButton, &QPushButton::clicked, m_tab, [this] { _sendMessage(); });
    inputRow->addWidget(sendButton);
    conv->addLayout(inputRow);

    col->addWidget(conversation, 1);
    return panel;
}

// Contacts are matched by id alone. With no selection nothing matches, and two contacts that share
// an id would both be highlighted.
bool MessengerChatTabState::isSelected(const Json& contact) const {
    return !selectedContact.is_null() && jsonAt(contact, "id") == jsonAt(selectedContact, "id");
}

// A contact passes when the lower-cased query is found anywhere in its name key or its role key;
// an empty query keeps all of them. The query "Ali" becomes "ali" and matches the key "ali
// hassan". This relies on contactKeys being the same size as contacts.
void MessengerChatTabState::filterContacts() {
    shownContacts.clear();
    const QString query = searchQuery.toLower();
    for (size_t i = 0; i < contacts.size(); ++i)
        if (query.isEmpty() || contactKeys[i].name.contains(query) || contactKeys[i].role.contains(query))
            shownContacts.push_back(i);
}

// Safe to call as often as needed: the lists are recounted only when a flag is set, and the rest
// only sets texts and visibility.
void MessengerChatTabState::refreshView() {
    if (contactsChanged) {
        filterContacts();
        contactsChanged = false;
        contactsList->setCount(int(shownContacts.size()), true);
    }
    // Chooses among the spinner, the list and the "no matching contacts" text from the busy flag
    // and whether any contact passes the filter.
    Ui::showLoadState(contactsLoad.busy(), !shownContacts.empty(), contactsBusy, contactsList, contactsEmpty);

    const bool hasContact = !selectedContact.is_null();
    noContact->setVisible(!hasContact);
    conversation->setVisible(hasContact);
    // Without a selection the header and the messages are left as they are, hidden behind the
    // placeholder.
    if (!hasContact)
        return;
    const Json& nameValue = jsonAt(selectedContact, "name");
    headerAvatar->setName(recordText(nameValue));
    headerName->setText(recordText(nameValue));
    // Composed texts write a missing value as "null".
    headerDetails->setText(TextForm::qOf(jsonAt(selectedContact, "role_label")) + QStringLiteral(" • ") +
                           Ui::cellText(TextForm::qOf(jsonAt(selectedContact, "email"))));
    const QString name = TextForm::qOf(nameValue);
    messageController->setPlaceholderText(QStringLiteral("اكتب رسالتك لـ ") + name + QStringLiteral("..."));
    messageController->setAccessibleName(messageController->placeholderText());
    messagesEmptyText->setText(QStringLiteral("لا توجد رسائل سابقة مع ") + name +
                               QStringLiteral(". ابدأ المحادثة الآن!"));

    // Recounted only after the messages are replaced, so a redraw during a load keeps the list and
    // its scroll as they are.
    if (messagesChanged) {
        messagesChanged = false;
        messagesList->setCount(int(messages.size()), true);
    }
    // While a load runs, the spinner hides the previous messages or the empty text.
    Ui::showLoadState(isLoadingMessages, !messages.empty(), messagesBusy, messagesList, messagesEmpty);
}

// readContacts turns the reply into contacts and keys, the first lambda applies them, the next
// redraws, and the last emits contactsLoaded.
void MessengerChatTabState::_fetchContacts() {
    contactsLoad.start<ContactList>(
        m_tab, Api::get(QStringLiteral("/chat/contacts")), readContacts,
        [this](ContactList&& list) {
            // Contacts and keys are replaced together, so their indexes stay matched for
            // filterContacts and the list.
            OffThread::replace(contacts, std::move(list.contacts));
            OffThread::replace(contactKeys, std::move(list.keys));
            contactsChanged = true;
            // The first of the whole list, whatever the search says.
            if (selectedContact.is_null() && !contacts.empty())
                _selectContact(contacts.front());
        },
        [this] { refreshView(); }, [this](const Api::Result&) { emit m_tab->contactsLoaded(); });
}

// Choosing the contact that is already open keeps its messages on screen and only reloads them; a
// different id clears them first.
void MessengerChatTabState::_selectContact(const Json& contact) {
    // Another contact's conversation is never shown under this one's name, not even when its load fails.
    if (selectedContact.is_null() || jsonAt(contact, "id") != jsonAt(selectedContact, "id")) {
        messages = Json::array();
        messagesChanged = true;
        ++conversationShown;
    }
    selectedContact = contact;
    // A new selection refilters the list, and the rebind then moves the highlight.
    contactsChanged = true; // the highlighted line moves
    refreshView();
    // refreshView runs first, so the new contact's header shows at once; _fetchMessages then shows
    // the spinner.
    _fetchMessages(jsonAt(contact, "id"));
}

void MessengerChatTabState::_fetchMessages(const Json& contactId) {
    isLoadingMessages = true;
    refreshView();
    // Taking a ticket makes every earlier load stale, even one whose reply is already on its way.
    const int ticket = messageLoads.next();
    Api::Request request = Api::get(QStringLiteral("/chat/messages?contact_id=") + Api::pathId(contactId));
    // Read off the UI thread when large (a wrong shape throws: the conversation stays); not at all
    // once another contact's load has superseded it.
    request.prepare = [stillLatest = messageLoads.latestCheck(ticket)](Json&& reply) -> std::shared_ptr<void> {
        if (!stillLatest())
            return nullptr;
        return std::make_shared<Json>(Api::listAt(std::move(reply), "data"));
    };
    Api::send(m_tab, std::move(request), [this, ticket](const Api::Result& r) {
        // Only the newest load speaks: a late reply for an earlier contact is dropped.
        if (!messageLoads.isLatest(ticket))
            return;
        // On failure the messages stay as they were (empty after a switch of contact), but the
        // spinner is still cleared.
        if (r.succeeded()) {
            // A ticket that has been superseded stays superseded, so when isLatest holds, prepare
            // also found itself latest and built this Json.
            OffThread::replace(messages, std::move(*static_cast<Json*>(r.prepared.get())));
            messagesChanged = true;
        }
        isLoadingMessages = false;
        refreshView();
        // A loaded conversation opens at its first message.
        messagesList->scrollToStart();
        emit m_tab->messagesLoaded();
    });
}

// Sends the trimmed text to the selected contact, then reloads that conversation on success or
// gives the text back on failure.
void MessengerChatTabState::_sendMessage() {
    const QString typed = messageController->text();
    // The trimmed text is sent; the untyped original is kept so a failed send can put back exactly
    // what was typed.
    const QString text = TextForm::trim(typed);
    // Input that is empty or only whitespace is ignored and left in the field, as is any input
    // when no contact is selected.
    if (text.isEmpty() || selectedContact.is_null())
        return;
    // Cleared at once, so that a second press right after the first finds nothing to send.
    messageController->clear();
    Json body = Json::object();
    body["receiver_id"] = jsonAt(selectedContact, "id");
    body["body"] = ss(text);
    Api::Request req = Api::post(QStringLiteral("/chat/send"), body);
    // Nothing is read from the reply; only whether the send succeeded is used.
    req.decode = Api::Decode::None;
    // Records which conversation was open when the message went out.
    const int sentIn = conversationShown;
    Api::send(m_tab, std::move(req), [this, typed, sentIn](const Api::Result& r) {
        if (r.succeeded()) {
            // Reloads the contact selected now, which may not be the one the message was sent to.
            if (!selectedContact.is_null())
                _fetchMessages(jsonAt(selectedContact, "id"));
            return;
        }
        // A message that did not go is said, and given back unless something new has been typed
        // meanwhile or another contact has been opened since (Enter would send it to them).
        WriteAction::showFailure(m_tab, r);
        // For example, "hi" is sent in conversation 1 and contact B is opened before the failure
        // comes back: the count is now 2, so "hi" is not put into B's field.
        if (sentIn == conversationShown && messageController->text().isEmpty())
            messageController->setText(typed);
    });
}

// build and refreshView run here, so the tab first shows the contacts spinner and the placeholder;
// the contacts themselves are loaded on the first show.
MessengerChatTab::MessengerChatTab(QWidget* parent)
    : QWidget(parent), d(std::make_unique<MessengerChatTabState>(this)) {
    setObjectName(QStringLiteral("messengerChatTab"));
    d->build();
    d->refreshView();
}

MessengerChatTab::~MessengerChatTab() = default;

// These accessors return references into the state, which stay valid only as long as the tab.
const Json& MessengerChatTab::selectedContact() const {
    return d->selectedContact;
}

const Json& MessengerChatTab::messages() const {
    return d->messages;
}

bool MessengerChatTab::isLoadingMessages() const {
    return d->isLoadingMessages;
}

// Only the first show fetches the contacts; hiding and showing the tab again does not reload them.
void MessengerChatTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (d->firstShow) {
        d->firstShow = false;
        d->_fetchContacts();
    }
}
