/*
 * Shows the rooms waiting for housekeeping as a scrolling grid of cards, one per line, and posts
 * the completion of a room when its card's button is pressed. CleaningTabState holds the queue as
 * the Json array rooms, the ListLoad whose busy flag chooses between the busy indicator and the
 * content, and the widgets. The grid asks for cards through createCard and fills them through
 * bindCard and unbindCard by position in rooms, so rooms and dataCount must always agree. A fetch
 * replaces rooms and marks it changed, and refreshView passes the new count to the grid. A
 * successful completion fetches the queue again.
 */
#include "CleaningTab.h"

#include "RecordText.h"
#include "TabParts.h"

#include "core/Api.h"
#include "core/AppState.h"
#include "core/ListLoad.h"
#include "ui/CardGrid.h"
#include "ui/KeyboardPlace.h"
#include "ui/MessageBar.h"
#include "ui/ProgressRing.h"
#include "ui/Widgets.h"
#include "ui/WriteAction.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace {

// Every card has this height, and the grid puts kCardGap pixels between cards.
constexpr int kCardHeight = 84;
constexpr int kCardGap = 12;

// One room of the queue; the grid keeps only the cards in view and binds them as it scrolls.
class QueueCard : public QFrame {
public:
    // The button reports the card's bound position, not a room id; the m_index check makes a press
    // on an unbound card do nothing.
    explicit QueueCard(QWidget* parent) : QFrame(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(Ui::Space::Large, Ui::Space::Small, Ui::Space::Large, Ui::Space::Small);
        row->setSpacing(Ui::Space::Medium);
        row->addWidget(Ui::label(QStringLiteral("🧹"), this, Ui::Text::IconLarge));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(Ui::Space::XSmall);
        m_room = Ui::label(QString(), this, Ui::Text::Heading);
        m_type = Ui::label(QString(), this, Ui::Text::Muted);
        texts->addWidget(m_room);
        texts->addWidget(m_type);
        row->addLayout(texts, 1);
        m_complete = Ui::button(QStringLiteral("تأكيد إتمام التنظيف والتعقيم"), QString(), this, Ui::Button::Filled,
                                Ui::Tone::Success);
        row->addWidget(m_complete);
        connect(m_complete, &QPushButton::clicked, this, [this] {
            if (onComplete && m_index >= 0)
                onComplete(m_index);
        });
    }

    std::function<void(int index)> onComplete;

    // Every object name carries the room's id, so a card and its parts can be found by the room
    // they show, whatever their position.
    void bind(int index, const Json& item) {
        m_index = index;
        const QString id = TextForm::qOf(jsonAt(item, "id"));
        setObjectName(QStringLiteral("cleaningCard_") + id);
        m_room->setObjectName(QStringLiteral("cleaningRoom_") + id);
        m_type->setObjectName(QStringLiteral("cleaningType_") + id);
        m_complete->setObjectName(QStringLiteral("cleaningComplete_") + id);
        m_room->setText(QStringLiteral("غرفة رقم ") + TextForm::qOf(jsonAt(item, "room_number")));
        // The queue sends the type as an object; without it (or its name) the room is a standard one.
        const QString type = RecordText::orFallback(jsonAt(jsonAt(item, "room_type"), "name"), QStringLiteral("قياسي"));
        m_type->setText(QStringLiteral("نوع الغرفة: ") + type + QStringLiteral(" - الحالة: تحتاج تنظيف وتجهيز"));
        show();
    }

    // Clearing the names and setting the index to -1 leaves no unbound card answering to a room's
    // name or sending a completion.
    void unbind() {
        m_index = -1;
        for (QWidget* w : std::initializer_list<QWidget*>{this, m_room, m_type, m_complete})
            w->setObjectName(QString());
    }

protected:
    // The rounded shape is drawn one pixel inside the rect so the 1.5-pixel orange border is not
    // clipped at the widget's edge.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), Ui::Radius::Card, Ui::Radius::Card);
        p.fillPath(shape, Ui::colour(Ui::Colour::Surface));
        p.setPen(QPen(Ui::toneBorder(Ui::Tone::Orange), 1.5));
        p.drawPath(shape);
    }

private:
    int m_index = -1;
    QLabel* m_room = nullptr;
    QLabel* m_type = nullptr;
    QPushButton* m_complete = nullptr;
};

} // namespace

class CleaningTabState {
public:
    explicit CleaningTabState(CleaningTab* tab) : m_tab(tab) {}

    CleaningTab* m_tab;
    QScrollArea* scrollController = nullptr;
    ListLoad load; // its busy flag is the tab's isLoading
    Json rooms = Json::array();

    // Starts true so that the first count given to the grid is treated as new data; each fetch
    // sets it again, and refreshView clears it once it has been passed on.
    bool dataChanged = true;
    QWidget* busy = nullptr;
    QWidget* content = nullptr;
    QWidget* emptyBox = nullptr;
    Ui::CardGrid* grid = nullptr;

    void build();
    void refreshView();
    void _fetchCleaning();
    void _completeCleaning(const Json& roomId);
};

void CleaningTabState::build() {
    auto* outer = new QVBoxLayout(m_tab);
    outer->setContentsMargins(0, 0, 0, 0);
    // Busy and content share the outer layout with equal stretch, and refreshView shows only one
    // of them at a time.
    busy = Ui::busyState(m_tab, QStringLiteral("cleaningBusy"));
    outer->addWidget(busy, 1);

    content = new QWidget(m_tab);
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(Ui::Space::Page, Ui::Space::Page, Ui::Space::Page, Ui::Space::Page);
    col->setSpacing(Ui::Space::Large);
    outer->addWidget(content, 1);

    Ui::Header header = Ui::sectionHeader(QStringLiteral("طابور التدبير المنزلي وتنظيف وتعقيم الغرف"),
                                          QStringLiteral("الغرف التي تحتاج إلى تنظيف بعد مغادرة النزيل أو بطلب خاص من "
                                                         "موظف الاستقبال"),
                                          content);
    header.title->setObjectName(QStringLiteral("cleaningTitle"));
    QToolButton* refresh =
        Ui::iconButton(QStringLiteral("⟳"), QStringLiteral("تحديث"), QStringLiteral("cleaningRefresh"), content);
    refresh->setToolTip(QString()); // the icon carries no tooltip; the accessible name stays
    QObject::connect(refresh, &QToolButton::clicked, m_tab, [this] { _fetchCleaning(); });
    header.trailing->addWidget(refresh);
    col->addWidget(header.widget);

    emptyBox = Ui::emptyState(QStringLiteral("جميع الغرف نظيفة ومعقمة وجاهزة لاستقبال النزلاء!"), content,
                              QStringLiteral("✅"), QString(), QStringLiteral("cleaningEmpty"));
    col->addWidget(emptyBox);

    const Ui::ScrollPage list = Ui::scrollPage(content, QStringLiteral("cleaningScroll"), 0);
    scrollController = list.area;
    list.column->setContentsMargins(0, 0, Ui::Space::Small, 0);
    // One card per line: the grid's cards may be as wide as the list.
    grid = new Ui::CardGrid(list.area->widget(), {1 << 20, kCardHeight, 0.0, kCardGap});
    grid->setObjectName(QStringLiteral("cleaningQueue"));
    grid->setViewport(scrollController->viewport());
    grid->createCard = [this](QWidget* parent) {
        auto* card = new QueueCard(parent);
        // The index is checked against the current rooms because a reload may have made the array
        // shorter since the card was bound; the room's id is copied into a new Json before the
        // request.
        card->onComplete = [this](int index) {
            if (size_t(index) < rooms.size())
                _completeCleaning(Json(jsonAt(rooms[size_t(index)], "id")));
        };
        return card;
    };
    // Indexes rooms without a check, which relies on the grid asking only for positions below
    // dataCount, which is rooms.size().
    grid->bindCard = [this](QWidget* card, int position) {
        static_cast<QueueCard*>(card)->bind(position, rooms[size_t(position)]);
    };
    grid->unbindCard = [](QWidget* card) { static_cast<QueueCard*>(card)->unbind(); };
    grid->dataCount = [this] { return int(rooms.size()); };
    list.column->addWidget(grid);
    list.column->addStretch();
    col->addWidget(scrollController, 1);
    col->addStretch();
}

// While a load is in progress, the grid and the empty state are left as they were. Once it ends,
// the grid gets the count and the change flag, and either the list or emptyBox is shown depending
// on whether rooms is empty. The last call then swaps between the busy indicator and the content.
void CleaningTabState::refreshView() {
    const bool loading = load.busy();
    if (!loading) {
        grid->setCount(int(rooms.size()), dataChanged);
        dataChanged = false;
        Ui::showLoadState(false, !rooms.empty(), nullptr, scrollController, emptyBox);
    }
    Ui::showLoadState(loading, true, busy, content);
}

// The reply's "data" list replaces rooms and marks it changed. The redraw and the queueLoaded
// signal go to load as its other two callbacks.
void CleaningTabState::_fetchCleaning() {
    load.start(
        m_tab, Api::get(QStringLiteral("/staff/cleaning")),
        [this](const Json& reply) {
            rooms = Api::listAt(reply, "data");
            dataChanged = true;
        },
        [this] { refreshView(); }, [this](const Api::Result&) { emit m_tab->queueLoaded(); });
}

void CleaningTabState::_completeCleaning(const Json& roomId) {
    // The read-only owner sends nothing, and no changeEnded is emitted in that case.
    if (AppState::isReadOnlyOwner())
        return;
    // The queue item's id is the room's id: the same completion the room rack sends.
    const QString path = QStringLiteral("/staff/cleaning/") + Api::pathId(roomId) + QStringLiteral("/complete");
    // On success, the server's message or a default is shown and the queue is fetched again, so
    // the room's card goes away only if the server leaves it out. On either outcome, changeEnded
    // follows the handling.
    Api::send(m_tab, Api::post(path), [this](const Api::Result& r) {
        if (r.succeeded()) {
            MessageBar::showSuccess(m_tab, r.messageOr(QStringLiteral("تم تأكيد التنظيف بنجاح.")));
            _fetchCleaning();
        } else {
            WriteAction::showFailure(m_tab, r); // the card stays, and the user knows why
        }
        emit m_tab->changeEnded();
    });
}

// Setting busy before build and the first refreshView makes the tab open on the busy indicator
// rather than on the empty state. The fetch itself waits until the tab is first shown.
CleaningTab::CleaningTab(QWidget* parent) : QWidget(parent), d(std::make_unique<CleaningTabState>(this)) {
    setObjectName(QStringLiteral("cleaningTab"));
    setLayoutDirection(Qt::RightToLeft);
    d->load.setBusy(true);
    d->build();
    d->refreshView();
    TabParts::loadOnFirstShow(this, [this] { d->_fetchCleaning(); });
}

CleaningTab::~CleaningTab() = default;
