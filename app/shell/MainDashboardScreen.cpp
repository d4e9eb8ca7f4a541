/*
 * Builds and runs the staff workstation shown after login: a sidebar of categories, a top bar, a
 * strip of sub-tab chips and a content area, all kept in one MainDashboardScreenState reached
 * through d. Every change (a click, a language switch, a load or poll reply, a closed dialog) ends
 * in refreshView. It picks the visible category and a valid sub-tab, then redraws the sidebar, top
 * bar, strip and content in that order. Content widgets are rebuilt only when the category/sub-tab
 * pair changes. The first show starts the dashboard load and the notifications poll. Replies carry
 * tickets from LoadSequence, and all work stops once logout sets closed.
 */
#include "MainDashboardScreen.h"

#include "NotificationsCenterDialog.h"
#include "OverviewTab.h"
#include "SettingsAndLanguageDialog.h"
#include "SupportCenterDialog.h"
#include "UserCard.h"
#include "core/Api.h"
#include "core/AppHooks.h"
#include "core/AppLocale.h"
#include "core/AppState.h"
#include "core/Guard.h"
#include "ui/MessageBar.h"
#include "core/ScreenFactory.h"
#include "core/TextForm.h"
#include "ui/Avatar.h"
#include "ui/Badges.h"
#include "ui/Chips.h"
#include "ui/Dialog.h"
#include "ui/ProgressRing.h"
#include "ui/Widgets.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace {

// 15000 ms is 15 seconds, and setPollIntervalForTests falls back to it.
constexpr int kDefaultPollMs = 15000;
// Shared by every instance and read only when showEvent starts the timer, so a new value applies
// to screens first shown after the change.
int s_pollIntervalMs = kDefaultPollMs;

// A text of the first notification: missing or none is empty; another kind fails the poll.
// What a poll brings: the unread count and the line of the new-notification bar (the first item's
// title and message, as much of them as a bar can show), read off the UI thread; nullptr when the
// reply is of the wrong shape, which changes nothing.
struct PollNews {
    // Taken from the whole reply by unreadCountOf, even when the reply has no items.
    int count = 0;
    // True only when "data" is a non-empty array; the poll callback shows a bar only when this is
    // set.
    bool hasItems = false;
    QString line;
    bool cut = false; // the line leaves out the end of a long title or message
};

// More than a line of a bar can hold, however narrow its characters.
constexpr qsizetype kBarChars = 4096;

// Returns shared_ptr<void> so it fits the request's prepare hook; the callback casts it back to
// PollNews. A missing or null "data" still yields a result carrying the count and no items. A
// non-array "data", a first item that is not an object, or a title or message that is neither null
// nor a string yields nullptr.
std::shared_ptr<void> readPoll(const Json& reply) {
    auto news = std::make_shared<PollNews>();
    news->count = NotificationsCenterDialog::unreadCountOf(reply);
    const Json& data = jsonAt(reply, "data");
    if (!data.is_null() && !data.is_array())
        return nullptr;
    news->hasItems = data.is_array() && !data.empty();
    if (!news->hasItems)
        return news;
    // front() is reached only after hasItems has confirmed the array is not empty.
    const Json& first = data.front();
    const Json& title = jsonAt(first, "title");
    const Json& message = jsonAt(first, "message");
    if (!first.is_object() || !(title.is_null() || title.is_string()) || !(message.is_null() || message.is_string()))
        return nullptr;
    // TextForm::head sets these when it shortens its input, so a cut in either part is carried
    // into news->cut.
    bool titleCut = false, messageCut = false;
    // With title "Room 12" and message "Late checkout" the line reads "إشعار جديد: Room 12 - Late
    // checkout". A null title leaves its part empty while the " - " separator stays.
    QString line = QStringLiteral("إشعار جديد: ") +
                   (title.is_null() ? QString() : TextForm::head(title, kBarChars, &titleCut)) + QStringLiteral(" - ") +
                   (message.is_null() ? QString() : TextForm::head(message, kBarChars, &messageCut));
    // Newlines become spaces so the bar stays on one line.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Both parts plus the prefix can exceed kBarChars, so the joined line is cut once more to that
    // length.
    news->line = TextForm::head(line, kBarChars, &news->cut);
    // True when any of the three cuts dropped text, so the bar can add an ellipsis even when the
    // font elision later keeps the whole line.
    news->cut = news->cut || titleCut || messageCut;
    return news;
}

// Button texts take "&" as a mnemonic marker; the titles carry a literal one.
QString buttonText(QString text) {
    // For example, "Settings & Language" becomes "Settings && Language", which a button then shows
    // with a single "&".
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The widgets of one sidebar row, kept so _refreshSidebar can retitle, hide and select the row
// without rebuilding it.
struct CategoryButton {
    QPushButton* button = nullptr;
    QLabel* icon = nullptr;
    QLabel* title = nullptr;
    QLabel* badge = nullptr;
};

} // namespace

class MainDashboardScreenState {
public:
    // If this category is not among the visible ones, refreshView replaces it with the first
    // visible category.
    QString currentTab = QStringLiteral("dashboard");
    // Default sub-tab per category. When the stored id names no sub-tab of the category,
    // refreshView stores the category's first sub-tab here instead.
    std::map<QString, QString> selectedSubTabs = {
        {QStringLiteral("reception"), QStringLiteral("room_rack")},
        {QStringLiteral("finance"), QStringLiteral("invoices")},
        {QStringLiteral("operations"), QStringLiteral("cleaning")},
        {QStringLiteral("settings"), QStringLiteral("deletion_logs")},
    };
    // Starts true so the first draw shows the busy indicator until the first dashboard load ends.
    bool isLoading = true;
    Json dashboardData; // null until a load succeeds with data
    // The last poll's count; a silent poll compares its new count against it to decide whether to
    // show the bar.
    int unreadCount = 0;
    QTimer* notificationsTimer = nullptr;

    // Makes showEvent start loading and polling once only; later shows do nothing.
    bool started = false;
    bool closed = false; // logged out: nothing more is sent or applied
    // Each dashboard request takes a ticket from next(), and only the reply whose ticket isLatest
    // stores data.
    LoadSequence dashboardLoads;
    // The same ticket rule for notification polls, so a slower earlier poll cannot overwrite a
    // newer count.
    LoadSequence notificationLoads;

    // The content screen and the selection it was built for.
    QPointer<QWidget> content;
    // The "category/sub-tab" key of the widget in content; an empty key means nothing is built.
    QString contentKey;
    // Set only when the content is the overview. It is a QPointer, so it reads null once that
    // widget is deleted.
    QPointer<OverviewTab> overview;
    // Lives in the state so its address stays valid for every OverviewTab rebuilt across visits.
    int overviewScroll = 0; // the overview page's scroll position, kept across visits

    // Sidebar.
    QFrame* sidebar = nullptr;
    QLabel* hotelName = nullptr;
    QLabel* subtitle = nullptr;
    // Holds a row for every category, keyed by category id; _refreshSidebar only toggles the rows'
    // visibility.
    std::map<QString, CategoryButton> categoryButtons;
    Ui::Avatar* avatar = nullptr;
    QLabel* userName = nullptr;
    QLabel* userRole = nullptr;
    QToolButton* logoutButton = nullptr;

    // Top bar and strip.
    QFrame* topBar = nullptr;
    QLabel* topIcon = nullptr;
    QLabel* topTitle = nullptr;
    Ui::StatusBadge* ownerBadge = nullptr;
    QPushButton* scannerButton = nullptr;
    Ui::Chip* supportChip = nullptr;
    Ui::Chip* notificationsChip = nullptr;
    QToolButton* refreshButton = nullptr;
    QToolButton* settingsButton = nullptr;
    QScrollArea* strip = nullptr;
    // One chip for every sub-tab of every category, keyed by sub-tab id; _refreshStrip shows only
    // the selected category's chips.
    std::map<QString, Ui::Chip*> subTabButtons;

    // Content area.
    QWidget* contentArea = nullptr;
    QVBoxLayout* contentLayout = nullptr;
    // The placeholder shown instead of content while the first dashboard load has no data yet.
    QWidget* busy = nullptr;
};

// m_onLogout and d are initialised before the body runs, and the builders below write into d. No
// request goes out here; loading waits for the first show.
MainDashboardScreen::MainDashboardScreen(std::function<void()> onLogout, QWidget* parent)
    : QWidget(parent), m_onLogout(std::move(onLogout)), d(std::make_unique<MainDashboardScreenState>()) {
    setObjectName(QStringLiteral("mainDashboardScreen"));
    // The top bar's dialogs close on a click outside them.
    Ui::setDialogsCloseOnOutsideClick(this);

    // In a right-to-left home screen the first item stands at the right: the sidebar is on the
    // start side in both languages.
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // Must run before the next line, because it is what sets d->sidebar.
    _buildSidebar();
    root->addWidget(d->sidebar);

    auto* main = new QWidget(this);
    main->setObjectName(QStringLiteral("shellMain"));
    auto* col = new QVBoxLayout(main);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    root->addWidget(main, 1);
    // Creates both the top bar and the strip; adding them to col places them in the main column
    // below each other.
    _buildTopBar();
    col->addWidget(d->topBar);
    col->addWidget(d->strip);

    d->contentArea = new QWidget(main);
    d->contentArea->setObjectName(QStringLiteral("contentArea"));
    Ui::setBox(d->contentArea, Ui::Box::Page);
    d->contentLayout = new QVBoxLayout(d->contentArea);
    d->contentLayout->setContentsMargins(0, 0, 0, 0);
    // The first and only child of the content area until a dashboard load ends.
    d->busy = Ui::busyState(d->contentArea, QStringLiteral("contentBusy"));
    d->contentLayout->addWidget(d->busy);
    col->addWidget(d->contentArea, 1);

    // Parented to the screen; started in showEvent and stopped in _logout.
    d->notificationsTimer = new QTimer(this);
    // Timer polls pass silent=true, so a rising count may show the new-notification bar.
    connect(d->notificationsTimer, &QTimer::timeout, this,
            [this] { Guard::run([this] { _fetchNotifications(true); }); });

    // A language change redraws every text, since all labels are set in the refresh methods rather
    // than at build time.
    connect(AppLocale::notifier(), &AppLocale::changed, this, [this] { refreshView(); });
    // This first draw runs with isLoading true and no data, so it shows the busy indicator.
    refreshView();
}

MainDashboardScreen::~MainDashboardScreen() = default;

void MainDashboardScreen::setPollIntervalForTests(int ms) {
    // For example, 500 keeps 500 ms, while 0 or -5 restore 15000.
    s_pollIntervalMs = ms > 0 ? ms : kDefaultPollMs;
}

QString MainDashboardScreen::currentTab() const {
    return d->currentTab;
}

QString MainDashboardScreen::selectedSubTab(const QString& categoryId) const {
    auto it = d->selectedSubTabs.find(categoryId);
    // Empty for a category that has no stored sub-tab.
    return it == d->selectedSubTabs.end() ? QString() : it->second;
}

int MainDashboardScreen::unreadCount() const {
    return d->unreadCount;
}

bool MainDashboardScreen::isLoading() const {
    return d->isLoading;
}

const Json& MainDashboardScreen::dashboardData() const {
    return d->dashboardData;
}

QWidget* MainDashboardScreen::currentContent() const {
    return d->content;
}

bool MainDashboardScreen::isPolling() const {
    // Turns false after logout, which stops the timer.
    return d->notificationsTimer->isActive();
}

void MainDashboardScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // After logout a new show starts nothing.
    if (d->started || d->closed)
        return;
    d->started = true;
    _fetchDashboard();
    // The first poll is not silent: it takes the existing unread count without raising a bar for
    // it.
    _fetchNotifications(false);
    // The first fetch above runs at once; the timer adds the later ones every s_pollIntervalMs.
    d->notificationsTimer->start(s_pollIntervalMs);
}

// ---- building -------------------------------------------------------------------------------

void MainDashboardScreen::_buildSidebar() {
    auto* sidebar = d->sidebar = Ui::box(Ui::Box::Sidebar, this);
    sidebar->setObjectName(QStringLiteral("sidebar"));
    sidebar->setFixedWidth(270);
    auto* col = new QVBoxLayout(sidebar);
    col->setContentsMargins(14, 18, 14, 14);
    col->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->addWidget(Ui::label(QStringLiteral("🏨"), sidebar, Ui::Text::IconLarge));
    auto* names = new QVBoxLayout;
    d->hotelName = Ui::label(QString(), sidebar, Ui::Text::Heading);
    d->hotelName->setObjectName(QStringLiteral("sidebarHotelName"));
    d->subtitle = Ui::label(QString(), sidebar, Ui::Text::Small);
    d->subtitle->setObjectName(QStringLiteral("sidebarSubtitle"));
    d->subtitle->setWordWrap(true);
    names->addWidget(d->hotelName);
    names->addWidget(d->subtitle);
    header->addLayout(names, 1);
    col->addLayout(header);
    col->addSpacing(18);

    // Every category gets a button whether or not the user may see it, so a permission change
    // needs only a redraw.
    for (const auto& category : DesktopNav::allCategories()) {
        CategoryButton cb;
        cb.button = new QPushButton(sidebar);
        cb.button->setObjectName(QStringLiteral("category_") + category.id);
        cb.button->setMinimumHeight(44);
        cb.button->setCursor(Qt::PointingHandCursor);
        Ui::setButton(cb.button, Ui::Button::Nav);
        auto* row = new QHBoxLayout(cb.button);
        row->setContentsMargins(12, 0, 12, 0);
        // Only the icon is set here; the title is filled at each refresh so it follows the
        // language.
        cb.icon = Ui::label(category.icon, cb.button, Ui::Text::Icon);
        cb.title = Ui::label(QString(), cb.button);
        cb.title->setObjectName(QStringLiteral("categoryTitle_") + category.id);
        cb.badge = Ui::label(QString(), cb.button, Ui::Text::Count);
        cb.badge->setObjectName(QStringLiteral("categoryBadge_") + category.id);
        cb.badge->setAlignment(Qt::AlignCenter);
        cb.badge->setMinimumWidth(22);
        cb.badge->setFixedHeight(18);
        row->addWidget(cb.icon);
        row->addWidget(cb.title, 1);
        row->addWidget(cb.badge, 0, Qt::AlignVCenter);
        // Copied by value for the lambda, because category is a reference into the list being
        // looped over.
        const QString id = category.id;
        // A click only records the category and redraws; the category's sub-tab comes from
        // selectedSubTabs.
        connect(cb.button, &QPushButton::clicked, this, [this, id] {
            d->currentTab = id;
            refreshView();
        });
        col->addWidget(cb.button);
        d->categoryButtons[id] = cb;
    }
    col->addStretch(1);

    auto* footer = Ui::box(Ui::Box::SidebarRaised, sidebar);
    footer->setObjectName(QStringLiteral("sidebarFooter"));
    auto* foot = new QHBoxLayout(footer);
    foot->setContentsMargins(10, 10, 10, 10);
    d->avatar = new Ui::Avatar(footer, 38);
    d->avatar->setObjectName(QStringLiteral("sidebarAvatar"));
    foot->addWidget(d->avatar);
    auto* who = new QVBoxLayout;
    d->userName = Ui::label(QString(), footer, Ui::Text::Strong);
    d->userName->setObjectName(QStringLiteral("sidebarUserName"));
    d->userRole = Ui::label(QString(), footer, Ui::Text::Small);
    d->userRole->setObjectName(QStringLiteral("sidebarUserRole"));
    who->addWidget(d->userName);
    who->addWidget(d->userRole);
    foot->addLayout(who, 1);
    // The logout control sits in the sidebar footer next to the avatar and user name.
    d->logoutButton =
        Ui::iconButton(QStringLiteral("⏻"), QString(), QStringLiteral("logoutButton"), footer, Ui::Tone::Danger);
    connect(d->logoutButton, &QToolButton::clicked, this, [this] { _logout(); });
    foot->addWidget(d->logoutButton);
    col->addWidget(footer);
}

void MainDashboardScreen::_buildTopBar() {
    auto* topBar = d->topBar = Ui::box(Ui::Box::Toolbar, this);
    topBar->setObjectName(QStringLiteral("topBar"));
    topBar->setFixedHeight(64);
    auto* row = new QHBoxLayout(topBar);
    row->setContentsMargins(20, 0, 16, 0);
    row->setSpacing(10);

    d->topIcon = Ui::label(QString(), topBar, Ui::Text::Icon);
    d->topIcon->setObjectName(QStringLiteral("topBarIcon"));
    d->topTitle = Ui::label(QString(), topBar, Ui::Text::DialogTitle);
    d->topTitle->setObjectName(QStringLiteral("topBarTitle"));
    // Always built but shown only for a read-only owner, as decided in _refreshTopBar.
    d->ownerBadge = new Ui::StatusBadge(topBar, Ui::Tone::Warning);
    d->ownerBadge->setObjectName(QStringLiteral("ownerBadge"));
    row->addWidget(d->topIcon);
    row->addWidget(d->topTitle);
    row->addWidget(d->ownerBadge, 0, Qt::AlignVCenter);
    row->addStretch(1);

    d->scannerButton =
        Ui::button(QString(), QStringLiteral("scannerButton"), topBar, Ui::Button::Filled, Ui::Tone::Accent);
    connect(d->scannerButton, &QPushButton::clicked, this, [this] { _openScannerLookupDialog(); });
    row->addWidget(d->scannerButton);

    // The two chips of the bar are buttons, not choices: they show a state, they toggle nothing.
    auto chip = [topBar](const QString& name, Ui::Tone tone) {
        auto* c = new Ui::Chip(QString(), name, topBar, Ui::ChipLook::Soft, tone);
        c->setCheckable(false);
        return c;
    };
    d->supportChip = chip(QStringLiteral("supportChip"), Ui::Tone::Neutral);
    connect(d->supportChip, &QPushButton::clicked, this, [this] { _openSupportCenter(); });
    row->addWidget(d->supportChip);

    d->notificationsChip = chip(QStringLiteral("notificationsChip"), Ui::Tone::Danger);
    connect(d->notificationsChip, &QPushButton::clicked, this, [this] { _openNotificationsCenter(); });
    row->addWidget(d->notificationsChip);

    // Reloads the dashboard data only; notifications keep their own poll.
    d->refreshButton = Ui::iconButton(QStringLiteral("🔄"), QString(), QStringLiteral("refreshButton"), topBar);
    connect(d->refreshButton, &QToolButton::clicked, this, [this] { _fetchDashboard(); });
    row->addWidget(d->refreshButton);
    d->settingsButton = Ui::iconButton(QStringLiteral("⚙️"), QString(), QStringLiteral("settingsButton"), topBar);
    connect(d->settingsButton, &QToolButton::clicked, this, [this] { _openSettingsModal(); });
    row->addWidget(d->settingsButton);

    // Created here but placed under the top bar by the constructor.
    d->strip = new QScrollArea(this);
    d->strip->setObjectName(QStringLiteral("subTabStrip"));
    d->strip->setFixedHeight(52);
    d->strip->setWidgetResizable(true);
    d->strip->setFrameShape(QFrame::NoFrame);
    d->strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Its chips are the stops (each scrolled into view as Tab reaches it), not the strip.
    d->strip->setFocusPolicy(Qt::NoFocus);
    Ui::setBox(d->strip, Ui::Box::Toolbar);
    // Created without a parent; setWidget at the end hands it to the scroll area.
    auto* chips = new QWidget;
    chips->setObjectName(QStringLiteral("subTabChips"));
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(16, 8, 16, 8);
    chipRow->setSpacing(8);
    // All sub-tabs of all categories share one row; _refreshStrip hides those outside the selected
    // category.
    for (const auto& category : DesktopNav::allCategories()) {
        for (const auto& sub : category.subTabs) {
            auto* chip = new Ui::Chip(QString(), QStringLiteral("subtab_") + sub.id, chips, Ui::ChipLook::Solid,
                                      Ui::Tone::Accent);
            const QString id = sub.id;
            connect(chip, &QPushButton::clicked, this, [this, id] {
                // Stored under the current category, since only that category's chips are visible
                // to click.
                d->selectedSubTabs[d->currentTab] = id;
                refreshView();
            });
            chipRow->addWidget(chip);
            d->subTabButtons[id] = chip;
        }
    }
    chipRow->addStretch(1);
    d->strip->setWidget(chips);
}

// ---- drawing --------------------------------------------------------------------------------

void MainDashboardScreen::refreshView() {
    // After logout the screen stays as it was and draws nothing more.
    if (d->closed)
        return;
    // Depends on the user's role and permissions; the fallback below uses front(), so at least one
    // category is expected.
    const std::vector<DesktopNavCategory> shown = DesktopNav::visibleCategories();
    auto find = [&](const QString& id) -> const DesktopNavCategory* {
        for (const auto& c : shown)
            if (c.id == id)
                return &c;
        return nullptr;
    };
    const DesktopNavCategory* selected = find(d->currentTab);
    if (!selected) {
        // A section the user may not see falls back to the first one shown (the dashboard).
        d->currentTab = shown.front().id;
        selected = &shown.front();
    }
    QString subTabId;
    // For example, if "finance" has no stored sub-tab or its stored id is not one of its sub-tabs,
    // the first sub-tab is taken and stored for later visits.
    if (selected->hasSubTabs()) {
        subTabId = selectedSubTab(selected->id);
        if (!selected->subTab(subTabId)) {
            subTabId = selected->subTabs.front().id;
            d->selectedSubTabs[selected->id] = subTabId;
        }
    }

    // Content comes last because it may delete and rebuild a widget, while the other parts only
    // retitle existing ones.
    _refreshSidebar(shown);
    _refreshTopBar(*selected);
    _refreshStrip(*selected, subTabId);
    _refreshContent(selected->id, subTabId);
}

void MainDashboardScreen::_refreshSidebar(const std::vector<DesktopNavCategory>& shown) {
    const bool owner = AppState::isReadOnlyOwner();
    // Without a hotel name the header shows the generic system title.
    const Json& hotel = jsonAt(AppState::currentUser, "hotel_name");
    d->hotelName->setText(hotel.is_null() ? AppLocale::tr(QStringLiteral("نظام الفندق"), QStringLiteral("Hotel System"))
                                          : UserCard::text("hotel_name"));
    UserCard::alignToStart(d->hotelName);
    if (owner) {
        d->subtitle->setText(
            AppLocale::tr(QStringLiteral("👑 مالك الفندق (معاينة فقط)"), QStringLiteral("👑 Hotel Owner (View Only)")));
        Ui::setText(d->subtitle, Ui::Text::ToneStrong, Ui::Tone::Warning);
    } else {
        d->subtitle->setText(
            AppLocale::tr(QStringLiteral("محطة العمل والتشغيل"), QStringLiteral("Workstation & Operations")));
        Ui::setText(d->subtitle, Ui::Text::Small);
    }

    // Each row is matched against the visible list. Hidden rows are skipped, and the badge shows
    // the sub-tab count, for instance "3" for a category with three sub-tabs.
    for (auto& [id, cb] : d->categoryButtons) {
        const DesktopNavCategory* category = nullptr;
        for (const auto& c : shown)
            if (c.id == id)
                category = &c;
        cb.button->setVisible(category != nullptr);
        if (!category)
            continue;
        const bool isSelected = id == d->currentTab;
        cb.title->setText(category->title());
        cb.button->setAccessibleName(category->title());
        cb.badge->setVisible(category->hasSubTabs());
        cb.badge->setText(QString::number(category->subTabs.size()));
        Ui::setSelected(cb.button, isSelected);
    }

    const QString name = UserCard::text("name");
    // The avatar shows an initial taken from the same name text the label shows.
    d->avatar->setText(UserCard::initialOf(name));
    d->userName->setText(name);
    UserCard::alignToStart(d->userName);
    d->userRole->setText(AppLocale::tr(QStringLiteral("الدور: "), QStringLiteral("Role: ")) + UserCard::text("role"));
    const QString logoutText = AppLocale::tr(QStringLiteral("تسجيل الخروج"), QStringLiteral("Logout"));
    d->logoutButton->setToolTip(logoutText);
    d->logoutButton->setAccessibleName(logoutText);
}

void MainDashboardScreen::_refreshTopBar(const DesktopNavCategory& selected) {
    d->topIcon->setText(selected.icon);
    d->topTitle->setText(selected.title());
    d->ownerBadge->setVisible(AppState::isReadOnlyOwner());
    // The text is set on every redraw, even though the badge only shows for a read-only owner.
    d->ownerBadge->set(
        AppLocale::tr(QStringLiteral("👁️ وضع مالك الفندق: مخصص للاطلاع فقط"),
                      QStringLiteral("👁️ Hotel Owner Mode: View Only")),
        Ui::Tone::Warning);

    const QString scanText = AppLocale::tr(QStringLiteral("سكنر وبحث سريع"), QStringLiteral("Quick Search & Scanner"));
    d->scannerButton->setText(QStringLiteral("▣ ") + buttonText(scanText));
    d->scannerButton->setAccessibleName(scanText);
    // Arabic in both languages.
    d->supportChip->setText(QStringLiteral("الدعم الفني 🎧"));
    d->supportChip->setAccessibleName(QStringLiteral("الدعم الفني"));

    // With 0 unread the chip reads "🔔 Notifications Center"; with 3 it reads "🔔 3 New" and is
    // drawn as selected.
    QString chipText;
    if (d->unreadCount < 1) {
        chipText = AppLocale::tr(QStringLiteral("مركز الإشعارات"), QStringLiteral("Notifications Center"));
        d->notificationsChip->setText(QStringLiteral("🔔 ") + chipText);
    } else {
        chipText = QString::number(d->unreadCount) + QLatin1Char(' ') +
                   AppLocale::tr(QStringLiteral("إشعار جديد"), QStringLiteral("New"));
        d->notificationsChip->setText(QStringLiteral("🔔 ") + chipText);
    }
    Ui::setSelected(d->notificationsChip, d->unreadCount >= 1);
    d->notificationsChip->setAccessibleName(chipText);
    // Keeps the chip's text without the bell icon as a widget property.
    d->notificationsChip->setProperty("chipText", chipText);

    const QString refreshText =
        AppLocale::tr(QStringLiteral("تحديث بيانات الخادم"), QStringLiteral("Refresh Server Data"));
    d->refreshButton->setToolTip(refreshText);
    d->refreshButton->setAccessibleName(refreshText);
    const QString settingsText =
        AppLocale::tr(QStringLiteral("الإعدادات واللغة"), QStringLiteral("Settings & Language"));
    d->settingsButton->setToolTip(settingsText);
    d->settingsButton->setAccessibleName(settingsText);
}

void MainDashboardScreen::_refreshStrip(const DesktopNavCategory& selected, const QString& subTabId) {
    // The whole strip hides for a category without sub-tabs; otherwise each chip is shown or
    // hidden on its own.
    d->strip->setVisible(selected.hasSubTabs());
    for (auto& [id, chip] : d->subTabButtons) {
        const DesktopNavSubTab* sub = selected.subTab(id);
        chip->setVisible(sub != nullptr);
        if (!sub)
            continue;
        const bool isSelected = id == subTabId;
        chip->setText(sub->icon + QLatin1Char(' ') + buttonText(sub->title()));
        chip->setAccessibleName(sub->title());
        // The chip is both checked and styled as selected, so its look follows either mechanism.
        chip->setChecked(isSelected);
        Ui::setSelected(chip, isSelected);
    }
}

// A reload that starts while data already exists keeps the current content on screen. For example,
// the refresh button leaves the overview showing old data until the reply arrives.
void MainDashboardScreen::_refreshContent(const QString& categoryId, const QString& subTabId) {
    auto dropContent = [this] {
        if (d->content) {
            d->contentLayout->removeWidget(d->content);
            // The old screen may be the caller (an overview link): delete it once its handler has run.
            d->content->hide();
            d->content->deleteLater();
        }
        d->content = nullptr;
        d->overview = nullptr;
        d->contentKey.clear();
    };

    // The busy indicator replaces content only while loading with no data at all.
    if (d->isLoading && d->dashboardData.is_null()) {
        dropContent();
        d->busy->show();
        return;
    }
    d->busy->hide();

    // For example "finance/invoices", or "dashboard/" for a category without sub-tabs. An
    // unchanged key keeps the existing widget and its state across redraws from polls or language
    // changes.
    const QString key = categoryId + QLatin1Char('/') + subTabId;
    if (!d->content || key != d->contentKey) {
        dropContent();
        d->content = _buildTabContent(categoryId, subTabId);
        d->contentKey = key;
        d->contentLayout->addWidget(d->content);
        d->content->show();
    }
    // The overview is handed the latest data on every redraw, including the redraws that follow
    // polls.
    if (d->overview)
        d->overview->showData(d->dashboardData);
}

QWidget* MainDashboardScreen::_buildTabContent(const QString& categoryId, const QString& subTabId) {
    // d->overview stays null if the widget ScreenFactory returns is not an OverviewTab.
    auto overview = [this] {
        QWidget* w = ScreenFactory::build(
            [this](QWidget* parent) {
                // Links inside the overview navigate through _switchToTarget; the scroll pointer
                // lets a rebuilt overview return to where it was left.
                return new OverviewTab([this](const QString& key) { _switchToTarget(key); }, &d->overviewScroll,
                                       parent);
            },
            d->contentArea);
        d->overview = qobject_cast<OverviewTab*>(w);
        return w;
    };
    // Looks up a screen registered under the key and otherwise builds an empty placeholder.
    auto registeredOrEmpty = [this](const QString& key) {
        if (QWidget* w = ScreenFactory::buildRegistered(key, d->contentArea))
            return w;
        // A section whose screen has not been registered shows an empty area.
        auto* empty = new QWidget(d->contentArea);
        empty->setObjectName(QStringLiteral("emptyContent_") + key);
        return empty;
    };

    // The dashboard shows the overview, and the messenger shows its registered screen. A sub-tab
    // id that DesktopNav maps to no category falls back to the overview. Any other sub-tab shows
    // the screen registered under its own id.
    if (categoryId == QLatin1String("dashboard"))
        return overview();
    if (categoryId == QLatin1String("messenger"))
        return registeredOrEmpty(QStringLiteral("messenger"));
    if (DesktopNav::categoryOfSubTab(subTabId).isEmpty())
        return overview();
    return registeredOrEmpty(subTabId);
}

// ---- navigation -----------------------------------------------------------------------------

void MainDashboardScreen::_switchToTarget(const QString& key) {
    // No permission is tested here: a category the user may not see falls back at the redraw,
    // while the stored sub-tab stays.
    const QString category = DesktopNav::categoryOfSubTab(key);
    // A key that names a sub-tab selects that sub-tab's category and makes the key its stored
    // sub-tab.
    if (!category.isEmpty()) {
        d->currentTab = category;
        d->selectedSubTabs[category] = key;
    } else if (key == QLatin1String("messenger")) {
        d->currentTab = key;
    } else {
        // Any key that is neither a sub-tab nor "messenger" goes to the dashboard.
        d->currentTab = QStringLiteral("dashboard");
    }
    refreshView();
}

void MainDashboardScreen::_navigateToSection(const QString& section, const std::optional<QString>& subTab) {
    // The sub-tab wins when given: ("reception", "room_rack") goes to "room_rack", while
    // ("messenger", nullopt) goes to "messenger".
    _switchToTarget(subTab ? *subTab : section);
}

// ---- requests -------------------------------------------------------------------------------

void MainDashboardScreen::_fetchDashboard() {
    if (d->closed)
        return;
    // The flag is set and drawn before the request, so with no data yet the busy indicator appears
    // at once.
    d->isLoading = true;
    refreshView();
    const int ticket = d->dashboardLoads.next();
    OverviewTab::fetchDashboard(this, [this, ticket](bool ok, const Json& data) {
        if (d->closed)
            return;
        // A failed or superseded reply leaves the data from the last successful load in place.
        if (ok && d->dashboardLoads.isLatest(ticket))
            d->dashboardData = data;
        // Every load clears the flag when it ends, the superseded ones too.
        d->isLoading = false;
        refreshView();
    });
}

void MainDashboardScreen::_fetchNotifications(bool silent) {
    if (d->closed)
        return;
    const int ticket = d->notificationLoads.next();
    Api::Request request = Api::get(QStringLiteral("/staff/notifications"));
    // readPoll runs as the prepare hook, and the callback receives its result in r.prepared.
    request.prepare = [](Json&& reply) { return readPoll(reply); };
    Api::send(this, std::move(request), [this, ticket, silent](const Api::Result& r) {
        // The guard emits when the callback returns by any path, including the early return below
        // and after the redraw.
        const auto polled = qScopeGuard([this] { emit notificationsPolled(); });
        // Failed requests, replies of the wrong shape, replies after logout and superseded polls
        // change nothing.
        if (!r.succeeded() || !r.prepared || d->closed || !d->notificationLoads.isLatest(ticket))
            return;
        // The cast holds because the prepare hook builds only PollNews objects.
        const PollNews& news = *static_cast<const PollNews*>(r.prepared.get());
        // For example, a silent poll moving from 2 to 3 unread with items shows the bar. A poll
        // that stays at 3, or one that drops after reading elsewhere, only updates the count.
        if (silent && news.count > d->unreadCount && news.hasItems) {
            // For a 1200 px window the line gets 960 px; anything narrower than 440 px still gets
            // 200.
            const int room = qMax(200, window()->width() - 240);
            QString text = QFontMetrics(font()).elidedText(news.line, Qt::ElideRight, room);
            // U+2026 is the ellipsis character. It is appended when readPoll cut the text but the
            // font elision did not.
            if (news.cut && !text.endsWith(QChar(0x2026)))
                text += QChar(0x2026);
            MessageBarOptions options;
            options.tone = Ui::Tone::Accent;
            options.icon = QStringLiteral("🔔");
            options.actionText = QStringLiteral("عرض");
            // The bar's action may run after the screen is deleted or logged out, so it checks
            // both before opening the center.
            QPointer<MainDashboardScreen> self(this);
            options.action = [self] {
                if (self && !self->d->closed)
                    self->_openNotificationsCenter();
            };
            MessageBar::show(this, text, options);
        }
        // The count is stored on silent and non-silent polls alike, so the next comparison starts
        // from it.
        d->unreadCount = news.count;
        refreshView();
    });
}

// ---- dialogs and logout ---------------------------------------------------------------------

void MainDashboardScreen::_openNotificationsCenter() {
    if (d->closed)
        return;
    auto* dialog = new NotificationsCenterDialog(
        [this](const QString& section, const std::optional<QString>& subTab) { _navigateToSection(section, subTab); },
        this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // However it closes, the top bar's count catches up with what was read there.
    connect(dialog, &QDialog::finished, this, [this] {
        if (!d->closed)
            _fetchNotifications(true);
    });
    dialog->open();
}

void MainDashboardScreen::_openSettingsModal() {
    // The logout callback is created before the dialog exists, so it reaches the dialog through
    // this shared holder. The QPointer reads null if the dialog is already gone.
    auto holder = std::make_shared<QPointer<SettingsAndLanguageDialog>>();
    auto* dialog = new SettingsAndLanguageDialog(
        [this, holder] {
            if (*holder)
                (*holder)->close();
            // The dialog is closed before the screen's logout runs.
            _logout();
        },
        this);
    *holder = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Redraws after the dialog finishes, so changes made in it show on the screen.
    connect(dialog, &QDialog::finished, this, [this] {
        if (!d->closed)
            refreshView();
    });
    dialog->open();
}

void MainDashboardScreen::_openSupportCenter() {
    auto* dialog = new SupportCenterDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void MainDashboardScreen::_openScannerLookupDialog() {
    // Nothing happens when no scanner hook has been installed.
    if (AppHooks::openScannerLookup)
        AppHooks::openScannerLookup(this);
}

void MainDashboardScreen::_logout() {
    // Makes logout run once, even when reached from both the sidebar and the settings dialog.
    if (d->closed)
        return;
    // No request goes out after logout: the poll stops and late replies are ignored.
    d->closed = true;
    d->notificationsTimer->stop();
    // The root supplies this callback; it is skipped when empty.
    if (m_onLogout)
        m_onLogout();
}
