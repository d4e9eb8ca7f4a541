/*
 * Shows the staff member's notifications in a dialog: a header, a row of filter chips with a
 * mark-all button, and a scrolling list of cards built a batch at a time.
 * NotificationsCenterDialogState holds every widget and all the data behind the dialog's d
 * pointer. The constructor builds the widgets while the load is marked busy, the first showEvent
 * starts the fetch, and each reply is parsed by readNotices and then redrawn by refreshView. Every
 * change (a reply, a filter, a mark-read) ends in refreshView, which rebuilds the cards from
 * scratch. done() sets closed, and each network callback checks it before touching the dialog.
 */
#include "NotificationsCenterDialog.h"

#include "BroadcastNotificationDialog.h"

#include "core/Api.h"
#include "core/AppLocale.h"
#include "core/AppState.h"
#include "core/ListLoad.h"
#include "core/OffThread.h"
#include "core/TextForm.h"
#include "ui/Badges.h"
#include "ui/Bidi.h"
#include "ui/Chips.h"
#include "ui/DialogFit.h"
#include "ui/KeyboardPlace.h"
#include "ui/MessageBar.h"
#include "ui/ProgressRing.h"
#include "ui/Widgets.h"
#include "ui/WriteAction.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace {

// Pixel sizes the constructor passes to Ui::openingSize; the height is also the dialog's maximum
// height.
constexpr int kCentreWidth = 780;
constexpr int kCentreMaxHeight = 740;

// Cards are made as the list scrolls towards them, a batch at a time.
constexpr int kCardBatch = 30;

// A card shows the beginning of a longer message, and "…": a notice of megabytes would be a card of
// thousands of lines, whose layout alone would hold the window up for seconds.
constexpr qsizetype kMessageChars = 2000;

// The order here is the order of the chips. filterLabel and passesFilter test these same strings;
// any other key gets the finance label and passes every item.
const char* const kFilterKeys[] = {"all", "unread", "booking", "operations", "finance"};

// A null value gives an empty string; any other value goes through TextForm::qOf, so numbers and
// strings both come out as text.
QString textOf(const Json& item, const char* key) {
    const Json& v = jsonAt(item, key);
    return v.is_null() ? QString() : TextForm::qOf(v);
}

// Only a value equal to Json(true) counts as read, so a null or missing flag leaves the item
// unread.
bool isRead(const Json& item) {
    return jsonAt(item, "is_read") == Json(true);
}

// A whole notification is one button: a click anywhere on it follows it, and the keyboard and
// screen readers reach it as one control.
class NotificationCard : public QAbstractButton {
public:
    // The unread state is fixed when the card is made and the card never changes afterwards; a
    // change of state shows only because refreshView builds new cards.
    NotificationCard(QWidget* parent, const Json& item) : QAbstractButton(parent), m_unread(!isRead(item)) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);

        // A null icon falls back to the bell, as a null title falls back to a fixed default title
        // below.
        const QString iconText = jsonAt(item, "icon").is_null() ? QStringLiteral("🔔") : textOf(item, "icon");
        auto* tile = new Ui::StatusBadge(this, m_unread ? Ui::Tone::Success : Ui::Tone::Neutral);
        tile->setObjectName(QStringLiteral("notificationIcon"));
        tile->setText(iconText);
        tile->setContentsMargins(0, 0, 0, 0);
        tile->setFixedSize(40, 40);
        QFont iconFont = tile->font();
        iconFont.setPixelSize(Ui::FontSize::Icon);
        iconFont.setBold(false);
        tile->setFont(iconFont);
        row->addWidget(tile, 0, Qt::AlignTop);

        auto* col = new QVBoxLayout;
        col->setSpacing(4);
        auto* first = new QHBoxLayout;
        first->setSpacing(6);
        const QString title = jsonAt(item, "title").is_null() ? QStringLiteral("إشعار فندقي") : textOf(item, "title");
        m_title = Ui::label(Ui::rtl(title), this);
        m_title->setObjectName(QStringLiteral("notificationTitle"));
        QFont titleFont = m_title->font();
        titleFont.setWeight(m_unread ? QFont::ExtraBold : QFont::Bold);
        m_title->setFont(titleFont);
        QPalette dark = m_title->palette();
        dark.setColor(QPalette::WindowText, Ui::colour(Ui::Colour::TextStrong));
        m_title->setPalette(dark);
        first->addWidget(m_title, 1);
        // time_ago is offered before created_at; when neither gives a value the time label is left
        // empty.
        const Json& ago = firstPresent({&jsonAt(item, "time_ago"), &jsonAt(item, "created_at")});
        QLabel* when = Ui::label(Ui::cellText(ago.is_null() ? QString() : TextForm::qOf(ago)), this, Ui::Text::Small);
        when->setObjectName(QStringLiteral("notificationTime"));
        first->addWidget(when, 0, Qt::AlignTop);
        if (m_unread) {
            QLabel* dot = Ui::label(QStringLiteral("●"), this, Ui::Text::ToneText, Ui::Tone::Success);
            dot->setObjectName(QStringLiteral("notificationUnreadDot"));
            QFont small = dot->font();
            small.setPixelSize(Ui::FontSize::Tiny);
            dot->setFont(small);
            first->addWidget(dot, 0, Qt::AlignTop);
        }
        col->addLayout(first);

        // TextForm::head keeps at most kMessageChars characters and reports through cut whether it
        // dropped any; a 5000-character message becomes its first 2000 characters plus "…".
        const Json& messageValue = jsonAt(item, "message");
        bool cut = false;
        QString message = messageValue.is_null() ? QString() : TextForm::head(messageValue, kMessageChars, &cut);
        if (cut)
            message += QStringLiteral("…");
        // An empty message makes no label, and the accessible name below is then the title alone.
        if (!message.isEmpty()) {
            QLabel* text = Ui::paragraph(message, this, Ui::Text::Muted);
            text->setObjectName(QStringLiteral("notificationMessage"));
            col->addWidget(text);
        }
        // The hint only signals that a link exists; the section a click opens is decided by
        // sectionFor.
        if (!jsonAt(item, "link").is_null()) {
            QLabel* hint = Ui::label(QStringLiteral("انقر هنا للمعاينة والانتقال للقسم مباشرة ←"), this,
                                     Ui::Text::ToneStrong, Ui::Tone::Primary);
            hint->setObjectName(QStringLiteral("notificationLinkHint"));
            col->addWidget(hint);
        }
        row->addLayout(col, 1);
        // The accessible name uses the shortened message, so a screen reader reads "title -
        // message" of at most 2000 message characters.
        setAccessibleName(title + (message.isEmpty() ? QString() : QStringLiteral(" - ") + message));
    }

    bool isUnread() const { return m_unread; }

    // The sizes come from the layout, so the card is as tall as its wrapped text: heightForWidth
    // lets a long message grow the card when the list narrows.
    QSize sizeHint() const override { return layout()->totalSizeHint(); }
    QSize minimumSizeHint() const override { return layout()->totalMinimumSize(); }
    bool hasHeightForWidth() const override { return layout()->hasHeightForWidth(); }
    int heightForWidth(int w) const override { return layout()->totalHeightForWidth(w); }

protected:
    // QAbstractButton draws nothing of its own, so the card paints its background, border and
    // focus ring here, beneath the child labels.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Unread: a pale green card with a 1.5 green border; read: white with a light grey one.
        const double pen = m_unread ? 1.5 : 1.0;
        // The rect is pulled in by half the pen width so the whole stroke lies inside the widget:
        // a 1.5 pen gives an inset of 0.75 on each side.
        const QRectF r = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
        p.setPen(QPen(m_unread ? Ui::strong(Ui::Tone::Success) : Ui::colour(Ui::Colour::BorderSoft), pen));
        p.setBrush(m_unread ? Ui::tint(Ui::Tone::Success) : Ui::colour(Ui::Colour::Surface));
        p.drawRoundedRect(r, Ui::Radius::Card, Ui::Radius::Card);
        // The dotted ring sits 3 pixels inside the border, with its corner radius 3 smaller so
        // that it follows the border's curve.
        if (hasFocus()) {
            p.setPen(QPen(Ui::strong(Ui::Tone::Primary), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(3, 3, -3, -3), Ui::Radius::Card - 3, Ui::Radius::Card - 3);
        }
    }

private:
    bool m_unread;
    QLabel* m_title = nullptr;
};

} // namespace

namespace {

// What readNotices hands back to the UI thread: the unread count and, optionally, a new list.
struct NoticeList {
    int unread = 0;
    std::optional<Json> items; // none: a "data" of another kind keeps the list
};

// Off the UI thread: the count and the list of a reply.
std::optional<NoticeList> readNotices(Json&& reply) {
    NoticeList list;
    list.unread = NotificationsCenterDialog::unreadCountOf(reply);
    if (reply.is_object())
        if (auto data = reply.find("data"); data != reply.end()) {
            if (data->is_array())
                list.items = std::move(*data);
            else if (data->is_null())
                list.items = Json::array();
            return list;
        }
    list.items = Json::array();
    return list;
}

} // namespace

// All of the dialog's data and widgets. Each method runs on the UI thread, and the network
// callbacks reach it through the this pointer they capture.
class NotificationsCenterDialogState {
public:
    NotificationsCenterDialogState(NotificationsCenterDialog* dialog, NotificationsCenterDialog::NavigateToSection nav)
        : m_dialog(dialog), onNavigateToSection(std::move(nav)) {}
    // The list goes to OffThread::release instead of being destroyed here.
    ~NotificationsCenterDialogState() { OffThread::release(std::move(notifications)); }

    NotificationsCenterDialog* m_dialog;
    NotificationsCenterDialog::NavigateToSection onNavigateToSection;
    QScrollArea* scrollController = nullptr;
    // The load starts out busy (the constructor sets it), so the busy ring shows until the first
    // reply arrives.
    ListLoad load; // its busy flag is isLoading
    int unreadCount = 0;
    Json notifications = Json::array();
    QString categoryFilter = QStringLiteral("all");

    bool firstShow = true;
    bool closed = false;
    bool clickPending = false; // a click waits for its mark-read request: further clicks are ignored

    QLabel* title = nullptr;
    Ui::StatusBadge* unreadBadge = nullptr;
    QLabel* subtitle = nullptr;
    QPushButton* broadcastButton = nullptr;
    QToolButton* closeButton = nullptr;
    Ui::ChoiceGroup* filters = nullptr;
    QPushButton* markAllButton = nullptr;
    QWidget* busy = nullptr;
    QWidget* empty = nullptr;
    QWidget* list = nullptr;
    QVBoxLayout* listLayout = nullptr;
    // Rebuilt by rebuildList on every refresh; built never exceeds passing.size().
    std::vector<size_t> passing; // indexes of the items that pass the filter
    size_t built = 0;            // cards made of them so far

    void build();
    void refreshView();
    void rebuildList();
    void buildMoreCards();
    QString filterLabel(const QString& key) const;

    void _fetch();
    void _filterChip(const QString& key, const QString& label);
    void _handleNotificationClick(const Json& notification);
    void _markSingleRead(const Json& id, std::function<void()> then);
    void _markAllRead();
    void _openBroadcastDialog();
};

// The counts in the first two labels are read when the label is made, so refreshView relabels
// every chip after each change; with 12 items the first chip reads "All (12)".
QString NotificationsCenterDialogState::filterLabel(const QString& key) const {
    if (key == QLatin1String("all"))
        return AppLocale::tr(QStringLiteral("الكل"), QStringLiteral("All")) + QStringLiteral(" (") +
               QString::number(notifications.size()) + QStringLiteral(")");
    if (key == QLatin1String("unread"))
        return AppLocale::tr(QStringLiteral("غير مقروءة"), QStringLiteral("Unread")) + QStringLiteral(" (") +
               QString::number(unreadCount) + QStringLiteral(")");
    if (key == QLatin1String("booking"))
        return AppLocale::tr(QStringLiteral("🏨 الحجوزات"), QStringLiteral("🏨 Bookings"));
    if (key == QLatin1String("operations"))
        return AppLocale::tr(QStringLiteral("🛠️ النظافة والصيانة"),
                             QStringLiteral("🛠️ Operations"));
    return AppLocale::tr(QStringLiteral("💵 المالية"), QStringLiteral("💵 Finance"));
}

// Creates the widgets once, in the order header, filter bar, body. Texts that depend on data or
// language are left empty here and filled by refreshView. The busy, empty and list widgets share
// the same stretch, and Ui::showLoadState decides which one is visible.
void NotificationsCenterDialogState::build() {
    QWidget* body = m_dialog->bodyWidget();
    QVBoxLayout* col = m_dialog->body();
    col->setSpacing(0);

    // The dark header.
    QFrame* header = Ui::box(Ui::Box::Sidebar, body);
    header->setObjectName(QStringLiteral("notificationsHeader"));
    auto* head = new QHBoxLayout(header);
    head->setContentsMargins(18, 16, 18, 16);
    head->setSpacing(12);
    auto* bell = new Ui::StatusBadge(header, Ui::Tone::Primary);
    bell->setFilled(true);
    bell->setText(QStringLiteral("🔔"));
    bell->setContentsMargins(0, 0, 0, 0);
    bell->setFixedSize(44, 44);
    QFont bellFont = bell->font();
    bellFont.setPixelSize(Ui::FontSize::Icon);
    bell->setFont(bellFont);
    head->addWidget(bell, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    title = Ui::label(QStringLiteral("مركز الإشعارات والتنبيهات الفندقية"), header, Ui::Text::DialogTitle);
    title->setObjectName(QStringLiteral("notificationsTitle"));
    titleRow->addWidget(title);
    unreadBadge = new Ui::StatusBadge(header, Ui::Tone::Danger);
    unreadBadge->setFilled(true);
    unreadBadge->setObjectName(QStringLiteral("notificationsUnreadBadge"));
    titleRow->addWidget(unreadBadge, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    titles->addLayout(titleRow);
    subtitle = Ui::paragraph(QString(), header, Ui::Text::Small);
    subtitle->setObjectName(QStringLiteral("notificationsSubtitle"));
    titles->addWidget(subtitle);
    head->addLayout(titles, 1);
    broadcastButton =
        Ui::button(QString(), QStringLiteral("notificationsBroadcast"), header, Ui::Button::Filled, Ui::Tone::Primary);
    // Every connection uses the dialog as its context, so it is dropped when the dialog is
    // destroyed together with its state.
    QObject::connect(broadcastButton, &QPushButton::clicked, m_dialog, [this] { _openBroadcastDialog(); });
    head->addWidget(broadcastButton, 0, Qt::AlignVCenter);
    closeButton = Ui::iconButton(QStringLiteral("✕"), QStringLiteral("إغلاق"), QStringLiteral("notificationsClose"),
                                 header, Ui::Tone::Primary);
    // Closing goes through reject and so through done, which sets closed.
    QObject::connect(closeButton, &QToolButton::clicked, m_dialog, &QDialog::reject);
    head->addWidget(closeButton, 0, Qt::AlignTop);
    col->addWidget(header);

    // The filter bar: the chips scroll sideways; the mark-all button stays at the far end.
    auto* bar = new QWidget(body);
    bar->setObjectName(QStringLiteral("notificationsFilterBar"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(4, 12, 4, 12);
    auto* chipScroll = new QScrollArea(bar);
    chipScroll->setObjectName(QStringLiteral("notificationsFilterScroll"));
    chipScroll->setFocusPolicy(Qt::NoFocus); // the strip scrolls to the chip that has the keyboard
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* chips = new QWidget(chipScroll);
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(2, 2, 2, 2);
    chipRow->setSpacing(8);
    filters = new Ui::ChoiceGroup(m_dialog);
    for (const char* key : kFilterKeys) {
        const QString k = QString::fromLatin1(key);
        auto* chip = new Ui::Chip(filterLabel(k), QStringLiteral("notificationsFilter_") + k, chips);
        filters->add(k, chip);
        chipRow->addWidget(chip);
    }
    chipRow->addStretch(1);
    chipScroll->setWidget(chips);
    // The strip's height is fixed once from the chips' size hint plus 6 pixels; relabelling the
    // chips later does not change it.
    chipScroll->setFixedHeight(chips->sizeHint().height() + 6);
    // Choosing a chip sets categoryFilter and redraws; the label passed along is ignored by
    // _filterChip.
    filters->onChosen = [this](const QString& key) { _filterChip(key, filterLabel(key)); };
    barRow->addWidget(chipScroll, 1);
    markAllButton = Ui::button(QStringLiteral("✓✓ تحديد الكل كمقروء"), QStringLiteral("notificationsMarkAll"), bar,
                               Ui::Button::Link);
    QObject::connect(markAllButton, &QPushButton::clicked, m_dialog, [this] { _markAllRead(); });
    barRow->addWidget(markAllButton);
    col->addWidget(bar);

    // The body: the busy ring, the empty state or the cards.
    busy = Ui::busyState(body, QStringLiteral("notificationsBusy"));
    col->addWidget(busy, 1);
    empty = Ui::emptyState(QStringLiteral("لا توجد إشعارات مسجلة ضمن هذا التصنيف"), body, QStringLiteral("🔔"),
                           QString(), QStringLiteral("notificationsEmptyText"), Ui::IconLook::Greyed);
    empty->setObjectName(QStringLiteral("notificationsEmpty"));
    col->addWidget(empty, 1);
    scrollController = new QScrollArea(body);
    scrollController->setObjectName(QStringLiteral("notificationsScroll"));
    scrollController->setFocusPolicy(Qt::NoFocus); // the list scrolls to the control that has the keyboard
    scrollController->setFrameShape(QFrame::NoFrame);
    scrollController->setWidgetResizable(true);
    scrollController->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scrollController->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list = new QWidget(scrollController);
    list->setObjectName(QStringLiteral("notificationsList"));
    listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(2, 2, 8, 2);
    listLayout->setSpacing(8);
    // This stretch must stay the last item: rebuildList removes everything before it, and
    // buildMoreCards inserts each card at count() - 1, just above it.
    listLayout->addStretch(1);
    scrollController->setWidget(list);
    // Scrolling to within 400 pixels of the end builds the next batch; with a maximum of 2000, a
    // value of 1600 builds more. Once every passing item has a card, buildMoreCards does nothing.
    QObject::connect(scrollController->verticalScrollBar(), &QScrollBar::valueChanged, m_dialog, [this](int value) {
        if (value >= scrollController->verticalScrollBar()->maximum() - 400)
            buildMoreCards();
    });
    col->addWidget(scrollController, 1);
}

// Brings every data-driven part of the dialog up to date: the badge, subtitle, broadcast button,
// chip labels and mark-all button. It then rebuilds the cards, which also scrolls the list back to
// the top.
void NotificationsCenterDialogState::refreshView() {
    const bool hasUnread = unreadCount > 0;
    unreadBadge->setVisible(hasUnread);
    unreadBadge->setText(QString::number(unreadCount) + QLatin1Char(' ') +
                         AppLocale::tr(QStringLiteral("جديد"), QStringLiteral("new")));
    subtitle->setText(
        Ui::rtl(AppLocale::tr(QStringLiteral("متابعة تنبيهات الحجوزات، التنظيف، الصيانة، الفواتير، والتعاميم الإدارية"),
                              QStringLiteral("Follow up on bookings, cleaning, maintenance, invoices, and notices"))));
    const QString broadcast =
        AppLocale::tr(QStringLiteral("📢 إرسال إشعار للجميع"), QStringLiteral("📢 Broadcast to All"));
    broadcastButton->setText(broadcast);
    broadcastButton->setAccessibleName(Ui::withoutIcons(broadcast));
    // Hidden from the read-only owner; _openBroadcastDialog checks the same flag again.
    broadcastButton->setVisible(!AppState::isReadOnlyOwner());

    filters->setValue(categoryFilter);
    for (const auto& [key, button] : filters->buttons())
        static_cast<Ui::Chip*>(button)->setLabel(filterLabel(key));
    markAllButton->setVisible(hasUnread);

    rebuildList();
    // Runs after rebuildList, because "has items" is read from passing, which rebuildList has just
    // filled.
    Ui::showLoadState(load.busy(), !passing.empty(), busy, scrollController, empty);
}

// Deletes every card, keeping the trailing stretch. While a load is busy, passing stays empty and
// no card is made, so the stale list is never shown under the busy ring. Otherwise it collects the
// indexes of the items that pass the filter, builds the first batch and scrolls to the top.
void NotificationsCenterDialogState::rebuildList() {
    while (listLayout->count() > 1) {
        QLayoutItem* item = listLayout->takeAt(0);
        delete item->widget();
        delete item;
    }
    passing.clear();
    built = 0;
    if (load.busy())
        return;
    for (size_t i = 0; i < notifications.size(); ++i)
        if (NotificationsCenterDialog::passesFilter(notifications[i], categoryFilter))
            passing.push_back(i);
    buildMoreCards();
    scrollController->verticalScrollBar()->setValue(0);
}

// Adds up to kCardBatch cards after the ones already made; with 75 passing items and 60 built, it
// makes the last 15.
void NotificationsCenterDialogState::buildMoreCards() {
    const size_t until = std::min(passing.size(), built + kCardBatch);
    for (; built < until; ++built) {
        const Json& item = notifications[passing[built]];
        auto* card = new NotificationCard(list, item);
        const Json& id = jsonAt(item, "id");
        // A card is named after its item's id, or after its place in the list ("at7") when the
        // item has no id.
        card->setObjectName(QStringLiteral("notificationCard_") +
                            (id.is_null() ? QStringLiteral("at%1").arg(passing[built]) : TextForm::qOf(id)));
        // The card names its item by place (a notice can be megabytes long): the cards are built
        // afresh whenever the list changes.
        QObject::connect(card, &QAbstractButton::clicked, m_dialog, [this, index = passing[built]] {
            // Guards against an index beyond a list that has since been replaced by a shorter one.
            if (index < notifications.size())
                _handleNotificationClick(notifications[index]);
        });
        listLayout->insertWidget(listLayout->count() - 1, card);
        card->show();
    }
}

// The request is parsed by readNotices off the UI thread. The first callback stores the count and,
// when there are items, swaps them in through OffThread::replace. The second callback redraws
// unless the dialog has closed. The third emits notificationsLoaded. It is called again after a
// broadcast, so a reply can replace a list the user is looking at.
void NotificationsCenterDialogState::_fetch() {
    load.start<NoticeList>(
        m_dialog, Api::get(QStringLiteral("/staff/notifications")), readNotices,
        [this](NoticeList&& list) {
            unreadCount = list.unread;
            if (list.items)
                OffThread::replace(notifications, std::move(*list.items));
        },
        [this] {
            if (!closed)
                refreshView();
        },
        [this](const Api::Result&) { emit m_dialog->notificationsLoaded(); });
}

// The label argument is ignored; the chip's label is rebuilt by refreshView.
void NotificationsCenterDialogState::_filterChip(const QString& key, const QString&) {
    categoryFilter = key;
    refreshView();
}

// Only one click is ever followed: clickPending is never cleared, since following a click accepts
// the dialog. follow captures a copy of the notification, because the reference may point into
// notifications, which the mark-read callback changes and refreshView rebuilds over before follow
// runs.
void NotificationsCenterDialogState::_handleNotificationClick(const Json& notification) {
    if (clickPending || closed)
        return;
    clickPending = true;
    auto follow = [this, notification] {
        if (closed)
            return; // closed by its close icon while the read request was on its way
        const QString section = NotificationsCenterDialog::sectionFor(notification);
        const auto navigate = onNavigateToSection; // the dialog is closing: keep the callback
        // Accepting closes the dialog even when the item maps to no section, so such a click just
        // closes the centre.
        m_dialog->accept();
        if (!section.isEmpty() && navigate)
            navigate(section, std::nullopt);
    };
    const Json& id = jsonAt(notification, "id");
    // Only an unread item with an id is marked read first; any other item is followed at once.
    if (!id.is_null() && !isRead(notification))
        _markSingleRead(id, follow);
    else
        follow();
}

void NotificationsCenterDialogState::_markSingleRead(const Json& id, std::function<void()> then) {
    // The id goes into the path through Api::pathId; this request asks for Api::Test::None, where
    // the mark-all request asks for Status200.
    Api::Request req = Api::post(QStringLiteral("/staff/notifications/") + Api::pathId(id) + QStringLiteral("/read"));
    req.decode = Api::Decode::None;
    req.test = Api::Test::None;
    Api::send(m_dialog, std::move(req), [this, id, then](const Api::Result& r) {
        if (closed)
            return;
        // A refused or unanswered request leaves the item unread; the click goes on either way.
        if (r.succeeded()) {
            // Only the first item with an equal id is marked; the count is lowered by one but
            // never below 0, even when the server's count had already reached 0.
            for (Json& item : notifications)
                if (item.is_object() && jsonAt(item, "id") == id) {
                    item["is_read"] = true;
                    break;
                }
            if (unreadCount > 0)
                --unreadCount;
            refreshView();
        } else {
            WriteAction::showFailure(m_dialog, r); // it stays unread, and the user knows why
        }
        // then runs after refreshView, so when it accepts the dialog the count and the cards
        // already show the item as read.
        then();
    });
}

// On success every object item is marked read and the count becomes 0. On failure nothing changes
// locally, and the failure is shown.
void NotificationsCenterDialogState::_markAllRead() {
    Api::Request req = Api::post(QStringLiteral("/staff/notifications/read-all"));
    req.decode = Api::Decode::None;
    req.test = Api::Test::Status200;
    Api::send(m_dialog, std::move(req), [this](const Api::Result& r) {
        if (closed)
            return;
        if (!r.succeeded()) {
            WriteAction::showFailure(m_dialog, r);
            return;
        }
        unreadCount = 0;
        for (Json& item : notifications)
            if (item.is_object())
                item["is_read"] = true;
        refreshView();
        MessageBar::show(m_dialog, QStringLiteral("تم تحديد كافة الإشعارات كمقروءة."));
    });
}

void NotificationsCenterDialogState::_openBroadcastDialog() {
    if (AppState::isReadOnlyOwner())
        return;
    // The broadcast dialog calls back into _fetch, so the list reloads after a broadcast. open()
    // does not block, and WA_DeleteOnClose frees the dialog once it closes.
    auto* dialog = new BroadcastNotificationDialog([this] { _fetch(); }, m_dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// The load is set busy before build and refreshView, so the first view shows the busy ring and
// builds no cards. The fetch itself waits for the first show.
NotificationsCenterDialog::NotificationsCenterDialog(NavigateToSection onNavigateToSection, QWidget* parent)
    : Ui::Dialog(parent, QStringLiteral("notificationsCenterDialog"), kCentreWidth),
      d(std::make_unique<NotificationsCenterDialogState>(this, std::move(onNavigateToSection))) {
    setClosesOnOutsideClick(true);
    setTitleRowVisible(false);
    setWindowTitle(QStringLiteral("مركز الإشعارات والتنبيهات الفندقية"));
    d->load.setBusy(true);
    d->build();
    d->refreshView();
    // At most that, and never larger than the window it opens over (a 720 high main window).
    const QSize size = Ui::openingSize(parent, QSize(kCentreWidth, kCentreMaxHeight));
    setFixedWidth(size.width());
    // Only the width is fixed; the height may shrink below kCentreMaxHeight but never grow past
    // it.
    setMaximumHeight(kCentreMaxHeight);
    resize(size);
}

NotificationsCenterDialog::~NotificationsCenterDialog() = default;

// Truncates toward zero and clamps to the int range: 3.9 gives 3, -2.5 gives -2, and 1e12 gives
// the int maximum. A string such as "5", a missing key, a NaN or an infinity gives 0.
int NotificationsCenterDialog::unreadCountOf(const Json& reply) {
    const Json& v = jsonAt(reply, "unread_count");
    if (!v.is_number())
        return 0;
    const double n = std::trunc(v.get<double>());
    if (!std::isfinite(n))
        return 0;
    return int(std::clamp(n, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

// The type tests are case-sensitive: "booking" and the other words match anywhere in the type,
// while "check_in" and "check_out" must match exactly, so "check_in_late" is not a booking. A type
// can pass several categories. "unread" ignores the type, and "all", like any unknown key, passes
// everything.
bool NotificationsCenterDialog::passesFilter(const Json& notification, const QString& filter) {
    const QString type = textOf(notification, "type");
    if (filter == QLatin1String("unread"))
        return !isRead(notification);
    if (filter == QLatin1String("booking"))
        return type.contains(QLatin1String("booking")) || type == QLatin1String("check_in") ||
               type == QLatin1String("check_out");
    if (filter == QLatin1String("operations"))
        return type.contains(QLatin1String("clean")) || type.contains(QLatin1String("maint")) ||
               type.contains(QLatin1String("complaint"));
    if (filter == QLatin1String("finance"))
        return type.contains(QLatin1String("invoice")) || type.contains(QLatin1String("account"));
    return true;
}

// The order decides overlaps: a type "maintenance_clean" contains "clean" and so opens "cleaning",
// not "maintenance"; a type containing both "booking" and "invoice" opens "bookings".
QString NotificationsCenterDialog::sectionFor(const Json& notification) {
    const QString type = textOf(notification, "type");
    const QString link = textOf(notification, "link");
    // The tests on the link are exact and case-sensitive; the first rule that matches wins.
    if (type.contains(QLatin1String("booking")) || link == QLatin1String("/bookings") ||
        type == QLatin1String("check_in") || type == QLatin1String("check_out"))
        return QStringLiteral("bookings");
    if (type.contains(QLatin1String("clean")) || link == QLatin1String("/cleaning"))
        return QStringLiteral("cleaning");
    if (type.contains(QLatin1String("maint")) || link == QLatin1String("/maintenance"))
        return QStringLiteral("maintenance");
    if (type.contains(QLatin1String("invoice")) || link == QLatin1String("/invoices"))
        return QStringLiteral("invoices");
    if (type.contains(QLatin1String("complaint")) || link == QLatin1String("/complaints"))
        return QStringLiteral("complaints");
    return QString();
}

bool NotificationsCenterDialog::isLoading() const {
    return d->load.busy();
}

int NotificationsCenterDialog::unreadCount() const {
    return d->unreadCount;
}

const Json& NotificationsCenterDialog::notifications() const {
    return d->notifications;
}

QString NotificationsCenterDialog::categoryFilter() const {
    return d->categoryFilter;
}

void NotificationsCenterDialog::showEvent(QShowEvent* event) {
    Ui::Dialog::showEvent(event);
    // The list is fetched on the first show only; later shows keep what is loaded.
    if (d->firstShow) {
        d->firstShow = false;
        d->_fetch();
    }
}

void NotificationsCenterDialog::done(int result) {
    // Set before the base done so that every pending callback, whether the dialog closes through
    // accept or reject, sees the dialog as closed and leaves it alone.
    d->closed = true;
    Ui::Dialog::done(result);
}
