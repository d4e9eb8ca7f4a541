/*
 * Builds and fills the staff dashboard page: a scrolling column of quick links, four figure cards,
 * three charts, a deletions panel, two currency wallets, invoice and complaint lists and a table
 * of recent bookings. OverviewTab owns an OverviewTabState, whose build() creates every widget
 * once and keeps pointers to them. refreshView then writes one dashboard JSON object into those
 * widgets each time showData is called. Figures and charts are rewritten on each call that carries
 * an object, while the two row tables and the two lists are rebuilt only when the data differs
 * from what was last drawn. fetchDashboard gets that JSON from the staff dashboard endpoint and
 * hands it, checked, to a caller's callback, and links report a target key through the
 * switchToTarget callback.
 */
#include "OverviewTab.h"

#include "MonthlyBookingsTrendChart.h"
#include "MonthlyRevenueBarChart.h"
#include "OccupancyDonutChart.h"

#include "core/Api.h"
#include "core/AppHooks.h"
#include "core/AppState.h"
#include "core/Money.h"
#include "core/TextForm.h"
#include "ui/Badges.h"
#include "ui/Bidi.h"
#include "ui/Cells.h"
#include "ui/EmojiText.h"
#include "ui/FittedFigure.h"
#include "ui/KeyboardPlace.h"
#include "ui/RowTable.h"
#include "ui/Widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// Arabic month names in calendar order, used as chart labels only when the data carries no
// months_labels list.
const char* const kMonthNames[12] = {"يناير", "فبراير", "مارس",   "أبريل",  "مايو",   "يونيو",
                                     "يوليو", "أغسطس",  "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر"};

// A missing object (or one of another kind) counts as an empty object, a missing list as empty.
const Json& objectAt(const Json& parent, const char* key) {
    return AppState::safeMap(jsonAt(parent, key));
}

// Same rule for lists: anything but an array gives one shared static empty array, so the returned
// reference stays valid; otherwise it refers into parent, which the caller must keep alive while
// using the result.
const Json& listAt(const Json& parent, const char* key) {
    static const Json empty = Json::array();
    const Json& v = jsonAt(parent, key);
    return v.is_array() ? v : empty;
}

// A value shown as received: its text form, 0 when missing.
QString asReceived(const Json& object, const char* key) {
    const Json& v = jsonAt(object, key);
    // Only null becomes "0"; strings, numbers or any other value pass through TextForm::qOf as
    // received, without being checked as numbers.
    return v.is_null() ? QStringLiteral("0") : TextForm::qOf(v);
}

// Like asReceived but with a caller-chosen fallback for null, such as a dash for a missing guest
// name or an empty string for a missing date.
QString textOr(const Json& value, const QString& fallback) {
    return value.is_null() ? fallback : TextForm::qOf(value);
}

// A whole number: the value cut toward zero.
long long whole(const Json& value) {
    // Truncation comes before the finiteness check, so NaN and infinities, which trunc leaves as
    // they are, end as 0; 3.9 gives 3 and -2.7 gives -2.
    const double d = std::trunc(AppState::safeDouble(value));
    if (!std::isfinite(d))
        return 0;
    // Clamping to plus or minus 1e15 before the cast keeps the value inside long long's range,
    // where an out-of-range cast would be undefined; 1e20 becomes 1000000000000000.
    constexpr double limit = 1e15;
    return static_cast<long long>(std::clamp(d, -limit, limit));
}

// A series that is present is used whole, whatever its length; a missing one is twelve zeros.
std::vector<double> seriesOf(const Json& charts, const char* key) {
    // Example: a list of three items yields three values, one per element through safeDouble; a
    // series with fewer or more than twelve entries reaches the chart at that length.
    const Json& v = jsonAt(charts, key);
    if (!v.is_array())
        return std::vector<double>(12, 0.0);
    std::vector<double> out;
    out.reserve(v.size());
    for (const Json& item : v)
        out.push_back(AppState::safeDouble(item));
    return out;
}

// Same as seriesOf, but each element goes through whole(), so 4.8 bookings count as 4 and a
// non-finite value as 0.
std::vector<long long> countsOf(const Json& charts, const char* key) {
    const Json& v = jsonAt(charts, key);
    if (!v.is_array())
        return std::vector<long long>(12, 0);
    std::vector<long long> out;
    out.reserve(v.size());
    for (const Json& item : v)
        out.push_back(whole(item));
    return out;
}

// A present list is used item by item even when its length differs from the series; only a missing
// or non-array value falls back to kMonthNames.
QStringList labelsOf(const Json& charts) {
    const Json& v = jsonAt(charts, "months_labels");
    QStringList out;
    if (!v.is_array()) {
        for (const char* name : kMonthNames)
            out << QString::fromUtf8(name);
        return out;
    }
    for (const Json& item : v)
        out << TextForm::qOf(item);
    return out;
}

// Every amount on the page goes through this one call, so a change of number format here reaches
// all cards, rows and totals.
QString money(const Json& value) {
    return Money::formatNumber(value);
}

// The default type size of a label, made larger or bold.
void setFontOf(QWidget* w, int pixelSize, bool bold) {
    QFont f = w->font();
    // A pixelSize of zero or less keeps the current size; bold is always set, so false also clears
    // a bold taken from the widget's font.
    if (pixelSize > 0)
        f.setPixelSize(pixelSize);
    f.setBold(bold);
    w->setFont(f);
}

// A big figure in the kit's look: drawn whole, its type stepping down where its place is narrow.
QLabel* figure(QWidget* parent, int pixelSize, Ui::Text look = Ui::Text::Body, Ui::Tone tone = Ui::Tone::Neutral) {
    // Body is the default and leaves the FittedFigure's own look untouched; any other look is
    // applied through Ui::setText first, so the size and bold set afterwards are the last font
    // change made.
    auto* f = new Ui::FittedFigure(parent);
    if (look != Ui::Text::Body)
        Ui::setText(f, look, tone);
    setFontOf(f, pixelSize, true);
    return f;
}

// A white card whose frame and top strip take a tone (the deletion panel's red).
class TonedPanel : public QFrame {
public:
    TonedPanel(QWidget* parent, Ui::Tone tone) : QFrame(parent), m_tone(tone) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Shrinking by half a pixel puts the 1-pixel border on pixel centres, so antialiasing
        // draws it as one sharp line rather than spread over two.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(r, Ui::Radius::Card, Ui::Radius::Card);
        p.fillPath(shape, Ui::colour(Ui::Colour::Surface));
        // Clipping to the rounded shape makes the 4-pixel top strip follow the card's rounded
        // corners; save and restore drop the clip before the border is drawn.
        p.save();
        p.setClipPath(shape);
        p.fillRect(QRectF(r.left(), r.top(), r.width(), 4), Ui::strong(m_tone));
        p.restore();
        // The border is drawn last, over both fill and strip, so neither hides it.
        p.setPen(QPen(Ui::toneBorder(m_tone), 1));
        p.drawPath(shape);
    }

private:
    Ui::Tone m_tone;
};

// A small filled circle of a legend.
class LegendDot : public QWidget {
public:
    // Fixed at 10 by 10 pixels; the ellipse fills the whole rect, so it is a circle only because
    // width and height match.
    LegendDot(QWidget* parent, QRgb rgb) : QWidget(parent), m_rgb(rgb) { setFixedSize(10, 10); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Ui::colour(m_rgb));
        p.drawEllipse(QRectF(rect()));
    }

private:
    QRgb m_rgb;
};

// Handles to one figure card: refreshView writes value and subtitle through them, and the card
// frame is kept to size it in its row.
struct KpiCard {
    QFrame* card = nullptr;
    QLabel* value = nullptr;
    QLabel* subtitle = nullptr;
};

} // namespace

// Holds every widget the page updates, created once by build(); refreshView changes their texts,
// values and row counts, and recreates only the entries of the invoice and complaint lists.
class OverviewTabState {
public:
    OverviewTabState(OverviewTab* tab, std::function<void(const QString&)> switchToTarget, int* scrollPosition)
        : m_tab(tab), m_switchToTarget(std::move(switchToTarget)), m_scrollPosition(scrollPosition) {}

    OverviewTab* m_tab;
    std::function<void(const QString&)> m_switchToTarget;
    // Caller-owned slot for the vertical scroll offset; when null the page starts at the top and
    // offsets are not recorded.
    int* m_scrollPosition;
    // Stays false until the saved offset has been applied; while false, scroll changes are not
    // written back, so the zero the bar holds during building does not overwrite the saved offset.
    bool scrollRestored = false;

    Json shown; // the data last drawn
    // False until the lists are first filled and again after non-object data, which forces the
    // next object to rebuild the lists even if it equals shown.
    bool listsBuilt = false;
    // Copies of the recent deletion and booking lists; the row tables read them by index through
    // bindDeletion and bindBooking, so they must hold as many entries as the row counts set in
    // refreshView.
    Json deletions = Json::array();
    Json bookings = Json::array();

    QScrollArea* scrollController = nullptr;
    QWidget* page = nullptr;
    QLabel* empty = nullptr;
    QWidget* content = nullptr;

    KpiCard available, occupied, todayBookings;
    QLabel* revenueSyp = nullptr;
    QLabel* revenueUsd = nullptr;

    MonthlyRevenueBarChart* revenueChart = nullptr;
    MonthlyBookingsTrendChart* bookingsChart = nullptr;
    OccupancyDonutChart* occupancyChart = nullptr;
    Ui::StatusBadge* occupiedChip = nullptr;
    Ui::StatusBadge* availableChip = nullptr;

    Ui::StatusBadge* deletionCount = nullptr;
    Ui::StatusBadge* deletionTotals = nullptr;
    QLabel* deletionEmpty = nullptr;
    Ui::RowTable* deletionTable = nullptr;

    // Indexed [currency][part]: currency 0 is SYP and 1 is USD, part 0 income, 1 expense and 2
    // profit, matching the loops in buildWallets and refreshView.
    QLabel* wallet[2][3] = {};
    // Boxes of an equal share of their row (their size hints ignored) that hold a big figure, each
    // with the least width it takes; inner boxes before the cards that hold them.
    std::vector<std::pair<QWidget*, int>> figureBoxes;

    QLabel* invoicesEmpty = nullptr;
    QWidget* invoicesList = nullptr;
    QLabel* complaintsEmpty = nullptr;
    QWidget* complaintsList = nullptr;
    QLabel* bookingsEmpty = nullptr;
    Ui::RowTable* bookingsTable = nullptr;

    void build();
    void refreshView(const Json& data);

    QFrame* card(QWidget* parent) const { return Ui::box(Ui::Box::Card, parent); }
    QPushButton* link(const QString& text, const QString& objectName, const QString& key, QWidget* parent);
    QHBoxLayout* titleLine(const QString& icon, const QString& title, QWidget* parent, QVBoxLayout* into,
                           const QString& objectName);
    KpiCard _buildKpiCard(QWidget* parent, const QString& key, const QString& title, const QString& icon,
                          Ui::Tone tone);

    QWidget* buildQuickAccess();
    QWidget* buildFigures();
    QWidget* buildCharts();
    QWidget* buildDeletions();
    QWidget* buildWallets();
    QWidget* buildInvoicesAndComplaints();
    QWidget* buildLatestBookings();

    void bindDeletion(Ui::TableRow& row, int index);
    void bindBooking(Ui::TableRow& row, int index);
    void rebuildInvoices(const Json& list);
    void rebuildComplaints(const Json& list);
    void restoreScroll();
};

QPushButton* OverviewTabState::link(const QString& text, const QString& objectName, const QString& key,
                                    QWidget* parent) {
    QPushButton* b = Ui::button(text, objectName, parent, Ui::Button::Link);
    // Each link reports its key through m_switchToTarget; an empty callback makes the click do
    // nothing.
    QObject::connect(b, &QPushButton::clicked, m_tab, [this, key] {
        if (m_switchToTarget)
            m_switchToTarget(key);
    });
    return b;
}

QHBoxLayout* OverviewTabState::titleLine(const QString& icon, const QString& title, QWidget* parent, QVBoxLayout* into,
                                         const QString& objectName) {
    // The row is returned so a caller can append widgets after the heading, as buildCharts does
    // with the currency legend.
    auto* row = new QHBoxLayout;
    row->setSpacing(Ui::Space::Small);
    row->addWidget(Ui::label(icon, parent, Ui::Text::Icon), 0, Qt::AlignTop);
    // A narrow card wraps its title rather than cutting it; what follows keeps the far end.
    QLabel* heading = Ui::label(title, parent, Ui::Text::Heading);
    heading->setObjectName(objectName);
    heading->setWordWrap(true);
    row->addWidget(heading, 1);
    into->addLayout(row);
    return row;
}

KpiCard OverviewTabState::_buildKpiCard(QWidget* parent, const QString& key, const QString& title, const QString& icon,
                                        Ui::Tone tone) {
    KpiCard k;
    k.card = card(parent);
    // Object names are built from key: "available" gives figureCard_available,
    // figureValue_available and figureSubtitle_available.
    k.card->setObjectName(QStringLiteral("figureCard_") + key);
    auto* col = new QVBoxLayout(k.card);
    col->setContentsMargins(18, 16, 18, 16);
    col->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->addWidget(Ui::label(title, k.card, Ui::Text::Caption), 1);
    auto* tile = new Ui::StatusBadge(k.card, tone);
    tile->setText(icon);
    tile->setContentsMargins(0, 0, 0, 0);
    tile->setFixedSize(40, 40);
    setFontOf(tile, Ui::FontSize::Icon, false);
    head->addWidget(tile);
    col->addLayout(head);
    k.value = figure(k.card, Ui::FontSize::FigureLarge);
    k.value->setObjectName(QStringLiteral("figureValue_") + key);
    col->addWidget(k.value);
    // The subtitle starts empty; refreshView fills it for the available and occupied cards, while
    // buildFigures gives today_bookings a fixed text.
    k.subtitle = Ui::label(QString(), k.card, Ui::Text::Small);
    k.subtitle->setObjectName(QStringLiteral("figureSubtitle_") + key);
    col->addWidget(k.subtitle);
    return k;
}

void OverviewTabState::build() {
    // The scroll area fills the tab, and the page inside holds the empty-data label and the
    // content column, which refreshView shows one at a time.
    auto* outer = new QVBoxLayout(m_tab);
    outer->setContentsMargins(0, 0, 0, 0);
    scrollController = new QScrollArea(m_tab);
    scrollController->setObjectName(QStringLiteral("overviewScroll"));
    scrollController->setFocusPolicy(Qt::NoFocus); // the page scrolls to the control that has the keyboard
    // A resizable widget makes the page follow the viewport's width, so the rows' stretch factors
    // share the visible width and a sideways scroll bar appears only when minimum widths exceed
    // it.
    scrollController->setWidgetResizable(true);
    scrollController->setFrameShape(QFrame::NoFrame);
    scrollController->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scrollController->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    outer->addWidget(scrollController);

    page = new QWidget(scrollController);
    page->setObjectName(QStringLiteral("overviewPage"));
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(20);

    empty = Ui::label(QStringLiteral("لا توجد بيانات متاحة حالياً."), page, Ui::Text::Muted);
    empty->setObjectName(QStringLiteral("overviewEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    setFontOf(empty, Ui::FontSize::Emphasis, false);
    // Stretch 1 lets the empty label take the spare height and centre its text while the content
    // is hidden.
    col->addWidget(empty, 1);

    content = new QWidget(page);
    content->setObjectName(QStringLiteral("overviewContent"));
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(20);
    // The order of these calls is the order of sections on the page; buildDeletions and
    // buildLatestBookings read scrollController's viewport, so the scroll area must exist before
    // them.
    rows->addWidget(buildQuickAccess());
    rows->addWidget(buildFigures());
    rows->addWidget(buildCharts());
    rows->addWidget(buildDeletions());
    rows->addWidget(buildWallets());
    rows->addWidget(buildInvoicesAndComplaints());
    rows->addWidget(buildLatestBookings());
    col->addWidget(content);
    col->addStretch(0);
    scrollController->setWidget(page);

    QScrollBar* bar = scrollController->verticalScrollBar();
    QObject::connect(bar, &QScrollBar::valueChanged, m_tab, [this](int value) {
        if (m_scrollPosition && scrollRestored)
            *m_scrollPosition = value;
    });
    // Each range change retries the restore, because the bar's range grows as sections lay out and
    // data arrives; the direct call covers a bar already long enough.
    QObject::connect(bar, &QScrollBar::rangeChanged, m_tab, [this] { restoreScroll(); });
    restoreScroll();
}

void OverviewTabState::restoreScroll() {
    // Example: a saved offset of 600 with a bar maximum of 0 waits; once a range change lifts the
    // maximum to 900, the bar moves to 600 and later calls return at once.
    if (scrollRestored)
        return;
    QScrollBar* bar = scrollController->verticalScrollBar();
    // A null slot asks for offset 0, which any maximum reaches, so the restore finishes on the
    // first call.
    const int wanted = m_scrollPosition ? *m_scrollPosition : 0;
    if (bar->maximum() < wanted)
        return; // the page is not that long yet
    bar->setValue(wanted);
    scrollRestored = true;
}

QWidget* OverviewTabState::buildQuickAccess() {
    auto* bar = new QWidget(content);
    bar->setObjectName(QStringLiteral("overviewQuickAccess"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    QLabel* title = Ui::label(QStringLiteral("⚡ وصول سريع:"), bar, Ui::Text::Strong);
    row->addWidget(title);
    struct Quick {
        const char* text;
        const char* key;
        Ui::Button look;
        Ui::Tone tone;
    };
    // Each key is what a click reports through m_switchToTarget and also names the button, as in
    // overviewQuick_bookings; only the first entry uses the filled look.
    const Quick quick[] = {
        {"▦ لوحة الغرف وحالتها اللحظية", "room_rack", Ui::Button::Filled, Ui::Tone::Success},
        {"📅 إدارة الحجوزات", "bookings", Ui::Button::ToneOutline, Ui::Tone::Primary},
        {"🧾 الفواتير والمدفوعات", "invoices", Ui::Button::ToneOutline, Ui::Tone::Teal},
        {"📒 دفتر اليومية والصندوق", "accounts", Ui::Button::ToneOutline, Ui::Tone::Warning},
    };
    for (const Quick& q : quick) {
        const QString key = QString::fromLatin1(q.key);
        QPushButton* b =
            Ui::button(QString::fromUtf8(q.text), QStringLiteral("overviewQuick_") + key, bar, q.look, q.tone);
        QObject::connect(b, &QPushButton::clicked, m_tab, [this, key] {
            if (m_switchToTarget)
                m_switchToTarget(key);
        });
        row->addWidget(b);
    }
    row->addStretch(1);
    return bar;
}

QWidget* OverviewTabState::buildFigures() {
    auto* w = new QWidget(content);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    available = _buildKpiCard(w, QStringLiteral("available"), QStringLiteral("الغرف المتاحة حالياً"),
                              QStringLiteral("🏨"), Ui::Tone::Success);
    occupied = _buildKpiCard(w, QStringLiteral("occupied"), QStringLiteral("الغرف المشغولة"), QStringLiteral("🥧"),
                             Ui::Tone::Primary);
    todayBookings = _buildKpiCard(w, QStringLiteral("today_bookings"), QStringLiteral("حجوزات اليوم الجديدة"),
                                  QStringLiteral("📅"), Ui::Tone::Warning);
    // This subtitle is fixed here; refreshView writes only this card's value.
    todayBookings.subtitle->setText(QStringLiteral("حركة الحجز الفندقي"));

    QFrame* revenue = card(w);
    revenue->setObjectName(QStringLiteral("figureCard_revenue"));
    auto* col = new QVBoxLayout(revenue);
    col->setContentsMargins(18, 16, 18, 16);
    col->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->addWidget(Ui::label(QStringLiteral("إيرادات الفندق اليوم"), revenue, Ui::Text::Caption), 1);
    head->addWidget(Ui::label(QStringLiteral("💰"), revenue, Ui::Text::Icon));
    col->addLayout(head);
    // One figure per currency, each in its own tone; refreshView writes the flagged amounts into
    // them.
    revenueSyp = figure(revenue, Ui::FontSize::Heading, Ui::Text::ToneStrong, Ui::Tone::Success);
    revenueSyp->setObjectName(QStringLiteral("overviewRevenueSyp"));
    revenueUsd = figure(revenue, Ui::FontSize::Heading, Ui::Text::ToneStrong, Ui::Tone::Primary);
    revenueUsd->setObjectName(QStringLiteral("overviewRevenueUsd"));
    col->addWidget(revenueSyp);
    col->addWidget(revenueUsd);
    col->addWidget(Ui::label(QStringLiteral("المبالغ المحصلة فعلياً"), revenue, Ui::Text::Small));

    // Four cards of equal width, whatever their texts.
    for (QFrame* f : {available.card, occupied.card, todayBookings.card, revenue}) {
        // The Ignored policy with equal stretch gives each card a quarter of the row whatever its
        // text; the 190 minimum is also recorded in figureBoxes so refreshView can raise it when a
        // figure needs more.
        f->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        f->setMinimumWidth(190);
        figureBoxes.emplace_back(f, 190);
        row->addWidget(f, 1);
    }
    return w;
}

QWidget* OverviewTabState::buildCharts() {
    auto* w = new QWidget(content);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    QFrame* revenueCard = card(w);
    revenueCard->setObjectName(QStringLiteral("overviewRevenueCard"));
    auto* rc = new QVBoxLayout(revenueCard);
    rc->setContentsMargins(18, 16, 18, 12);
    QHBoxLayout* legend = titleLine(QStringLiteral("📊"), QStringLiteral("الإيرادات الشهرية (مفصولة بالعملتين)"),
                                    revenueCard, rc, QStringLiteral("overviewRevenueTitle"));
    legend->addWidget(new LegendDot(revenueCard, ChartShapes::Colour::SypBar));
    legend->addWidget(Ui::label(QStringLiteral("ل.س"), revenueCard, Ui::Text::Small));
    legend->addSpacing(8);
    legend->addWidget(new LegendDot(revenueCard, ChartShapes::Colour::UsdBar));
    QLabel* usd = Ui::label(QStringLiteral("USD"), revenueCard, Ui::Text::Small);
    usd->setObjectName(QStringLiteral("overviewRevenueLegendUsd"));
    legend->addWidget(usd);
    // The charts start with empty data; refreshView supplies their series and labels.
    revenueChart = new MonthlyRevenueBarChart({}, {}, {}, revenueCard);
    revenueChart->setObjectName(QStringLiteral("overviewRevenueChart"));
    revenueChart->setAccessibleName(QStringLiteral("الإيرادات الشهرية (مفصولة بالعملتين)"));
    revenueChart->setFixedHeight(220);
    rc->addWidget(revenueChart);

    QFrame* bookingsCard = card(w);
    bookingsCard->setObjectName(QStringLiteral("overviewBookingsCard"));
    auto* bc = new QVBoxLayout(bookingsCard);
    bc->setContentsMargins(18, 16, 18, 12);
    titleLine(QStringLiteral("📈"), QStringLiteral("حركة الحجوزات الشهرية"), bookingsCard, bc,
              QStringLiteral("overviewBookingsTitle"));
    bookingsChart = new MonthlyBookingsTrendChart({}, {}, bookingsCard);
    bookingsChart->setObjectName(QStringLiteral("overviewBookingsChart"));
    bookingsChart->setAccessibleName(QStringLiteral("حركة الحجوزات الشهرية"));
    bookingsChart->setFixedHeight(220);
    bc->addWidget(bookingsChart);

    QFrame* ringCard = card(w);
    ringCard->setObjectName(QStringLiteral("overviewOccupancyCard"));
    auto* oc = new QVBoxLayout(ringCard);
    oc->setContentsMargins(18, 16, 18, 12);
    titleLine(QStringLiteral("🥧"), QStringLiteral("نسبة إشغال الفندق"), ringCard, oc,
              QStringLiteral("overviewOccupancyTitle"));
    auto* box = new QWidget(ringCard);
    box->setFixedSize(160, 160);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    // The ring starts at zero rooms and is centred inside a fixed 160 by 160 box, itself centred
    // across the card.
    occupancyChart = new OccupancyDonutChart(0, 0, 0, 0, box);
    occupancyChart->setObjectName(QStringLiteral("overviewOccupancyChart"));
    boxLayout->addWidget(occupancyChart, 0, Qt::AlignCenter);
    oc->addWidget(box, 0, Qt::AlignHCenter);
    auto* chips = new QHBoxLayout;
    chips->addStretch(1);
    occupiedChip = new Ui::StatusBadge(ringCard, Ui::Tone::Primary);
    occupiedChip->setObjectName(QStringLiteral("overviewOccupiedChip"));
    availableChip = new Ui::StatusBadge(ringCard, Ui::Tone::Success);
    availableChip->setObjectName(QStringLiteral("overviewAvailableChip"));
    chips->addWidget(occupiedChip);
    chips->addWidget(availableChip);
    chips->addStretch(1);
    oc->addLayout(chips);
    oc->addStretch(1);

    // Widths in the ratio 5 : 4 : 3.
    const std::pair<QFrame*, int> cards[] = {{revenueCard, 5}, {bookingsCard, 4}, {ringCard, 3}};
    for (const auto& [f, stretch] : cards) {
        f->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(f, stretch);
    }
    revenueCard->setMinimumWidth(260);
    bookingsCard->setMinimumWidth(220);
    ringCard->setMinimumWidth(200);
    return w;
}

QWidget* OverviewTabState::buildDeletions() {
    auto* panel = new TonedPanel(content, Ui::Tone::Danger);
    panel->setObjectName(QStringLiteral("overviewDeletionPanel"));
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(20, 22, 20, 18);
    col->setSpacing(14);

    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    auto* tile = new Ui::StatusBadge(panel, Ui::Tone::Danger);
    tile->setText(QStringLiteral("🗑️"));
    tile->setContentsMargins(0, 0, 0, 0);
    tile->setFixedSize(44, 44);
    setFontOf(tile, Ui::FontSize::Icon, false);
    head->addWidget(tile, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(
        Ui::label(QStringLiteral("سجل المحذوفات والرقابة الإدارية"), panel, Ui::Text::Heading, Ui::Tone::Danger));
    QLabel* about = Ui::paragraph(
        QStringLiteral("توثيق مباشر لجميع الفواتير والحجوزات التي تم حذفها مع أسباب الحذف والمسؤولين عنها."), panel,
        Ui::Text::Small);
    titles->addWidget(about);
    head->addLayout(titles, 1);
    deletionCount = new Ui::StatusBadge(panel, Ui::Tone::Danger);
    deletionCount->setObjectName(QStringLiteral("overviewDeletionCount"));
    deletionTotals = new Ui::StatusBadge(panel, Ui::Tone::Neutral);
    deletionTotals->setObjectName(QStringLiteral("overviewDeletionTotals"));
    head->addWidget(deletionCount, 0, Qt::AlignVCenter);
    head->addWidget(deletionTotals, 0, Qt::AlignVCenter);
    QPushButton* all = Ui::button(QStringLiteral("عرض كامل السجل ←"), QStringLiteral("overviewDeletionLogs"), panel,
                                  Ui::Button::ToneOutline, Ui::Tone::Danger);
    // This button reports the fixed key "deletion_logs" rather than going through link().
    QObject::connect(all, &QPushButton::clicked, m_tab, [this] {
        if (m_switchToTarget)
            m_switchToTarget(QStringLiteral("deletion_logs"));
    });
    head->addWidget(all, 0, Qt::AlignVCenter);
    col->addLayout(head);

    deletionEmpty = Ui::label(QStringLiteral("لا توجد عمليات حذف مسجلة. جميع الحركات المحذوفة ستظهر هنا فور "
                                             "تنفيذها مع أسبابها الموثقة."),
                              panel, Ui::Text::Muted);
    deletionEmpty->setObjectName(QStringLiteral("overviewDeletionEmpty"));
    deletionEmpty->setAlignment(Qt::AlignCenter);
    deletionEmpty->setWordWrap(true);
    deletionEmpty->setContentsMargins(0, 18, 0, 18);
    col->addWidget(deletionEmpty);

    const char* const headers[] = {"نوع الحركة",       "رقم المرجع",     "النزيل / الغرفة",    "القيمة المحذوفة",
                                   "سبب الحذف الموثق", "الموظف المسؤول", "تاريخ وتوقيت الحذف", "معاينة النسخة"};
    std::vector<Ui::RowTable::Column> columns;
    for (const char* h : headers)
        columns.push_back({QString::fromUtf8(h)});
    deletionTable = new Ui::RowTable(panel, columns, 58);
    deletionTable->setObjectName(QStringLiteral("overviewDeletionTable"));
    deletionTable->setAccessibleName(QStringLiteral("سجل المحذوفات والرقابة الإدارية"));
    deletionTable->setHeaderFill(Ui::Colour::HeaderRose);
    // Passes the scroll area's viewport to the table, which is why build() creates
    // scrollController before the sections.
    deletionTable->setPageViewport(scrollController->viewport());
    // The table asks for rows on demand: dataCount reports how many entries deletions holds, and
    // bindRow fills one row's cells from the entry at that index.
    deletionTable->bindRow = [this](Ui::TableRow& row, int index) { bindDeletion(row, index); };
    deletionTable->dataCount = [this] { return int(deletions.size()); };
    col->addWidget(deletionTable);
    return panel;
}

void OverviewTabState::bindDeletion(Ui::TableRow& row, int index) {
    // index must be below deletions.size(), the count dataCount gives the table.
    const Json& entry = deletions[size_t(index)];
    const QString n = QString::number(index);
    // Only an exact "invoice" record_type shows as an invoice in the Danger tone; any other or
    // missing type shows as a guest booking in the Warning tone.
    const bool invoice = jsonAt(entry, "record_type") == Json("invoice");
    Ui::StatusBadge* kind = row.badge(0);
    kind->setObjectName(QStringLiteral("deletionKind_") + n);
    kind->set(invoice ? QStringLiteral("فاتورة") : QStringLiteral("حجز نزيل"),
              invoice ? Ui::Tone::Danger : Ui::Tone::Warning);
    row.setText(1, textOr(jsonAt(entry, "reference_number"), QString()), true);

    // The cast relies on column 2 always holding the widget this factory makes; the same holds for
    // column 4 and MarkedText below.
    auto* who =
        static_cast<Ui::TwoLineCell*>(row.widget(2, [](QWidget* parent) { return new Ui::TwoLineCell(parent); }));
    const QString guest = textOr(jsonAt(entry, "guest_name"), QStringLiteral("—"));
    const QString roomNumber = textOr(jsonAt(entry, "room_number"), QString());
    who->main->setObjectName(QStringLiteral("deletionGuest_") + n);
    who->main->setText(Ui::cellText(guest));
    who->detail->setObjectName(QStringLiteral("deletionRoom_") + n);
    who->detail->setText(QStringLiteral("غرفة ") + roomNumber);
    // With no room number the detail line hides and the plain text is the guest alone; with room
    // 12 the plain text is the guest, a newline and the room line.
    who->detail->setVisible(!roomNumber.isEmpty());
    row.setPlainText(2, roomNumber.isEmpty() ? guest : guest + QStringLiteral("\nغرفة ") + roomNumber);

    // The amount is the formatted number, a space and the currency field as received, in the
    // Danger tone.
    row.setToneText(3, money(jsonAt(entry, "amount")) + QStringLiteral(" ") + TextForm::qOf(jsonAt(entry, "currency")),
                    Ui::Tone::Danger, true);

    auto* reason =
        static_cast<Ui::MarkedText*>(row.widget(4, [](QWidget* parent) { return new Ui::MarkedText(parent); }));
    const QString reasonText = textOr(jsonAt(entry, "reason"), QString());
    reason->text->setObjectName(QStringLiteral("deletionReason_") + n);
    reason->text->setText(Ui::rtl(reasonText));
    row.setPlainText(4, reasonText);

    // A missing user_name falls back to a fixed title rather than an empty cell.
    row.setText(5, textOr(jsonAt(entry, "user_name"), QStringLiteral("مدير الفندق")));
    QLabel* when = row.setToneText(6, textOr(jsonAt(entry, "deleted_at"), QString()), Ui::Tone::Neutral);
    setFontOf(when, Ui::FontSize::Small, false);

    const Json copy = entry; // handed to the viewer unchanged
    // The lambda holds its own copy, so a preview opened later still has this entry after
    // refreshView replaces deletions; without an openSnapshotPreview hook the button does nothing.
    row.actions(7)->button(QStringLiteral("preview"), QStringLiteral("معاينة"), QStringLiteral("deletionPreview_") + n,
                           [this, copy] {
                               if (AppHooks::openSnapshotPreview)
                                   AppHooks::openSnapshotPreview(m_tab, copy);
                           });
}

QWidget* OverviewTabState::buildWallets() {
    auto* w = new QWidget(content);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    struct WalletLook {
        const char* key;
        const char* title;
        const char* chip;
    };
    const WalletLook looks[2] = {{"syp", "🇸🇾 محفظة الليرة السورية (SYP)", "ل.س"},
                                 {"usd", "🇺🇸 محفظة الدولار الأمريكي (USD)", "$ USD"}};
    const char* const captions[3] = {"الوارد (دخل)", "الصادر (مصروف)", "صافي الأرباح"};
    const Ui::Tone tones[3] = {Ui::Tone::Success, Ui::Tone::Danger, Ui::Tone::Primary};
    const char* const parts[3] = {"income", "expense", "profit"};
    // Two cards, SYP then USD, each with three tinted boxes for income, expense and profit in the
    // Success, Danger and Primary tones.
    for (int c = 0; c < 2; ++c) {
        QFrame* f = card(w);
        f->setObjectName(QStringLiteral("overviewWallet_") + QLatin1String(looks[c].key));
        f->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        f->setMinimumWidth(320);
        auto* col = new QVBoxLayout(f);
        col->setContentsMargins(18, 16, 18, 16);
        col->setSpacing(12);
        auto* head = new QHBoxLayout;
        head->addWidget(Ui::label(QString::fromUtf8(looks[c].title), f, Ui::Text::Heading), 1);
        auto* chip = new Ui::StatusBadge(f, Ui::Tone::Neutral);
        chip->setText(Ui::cellText(QString::fromUtf8(looks[c].chip)));
        head->addWidget(chip);
        col->addLayout(head);
        auto* boxes = new QHBoxLayout;
        boxes->setSpacing(10);
        for (int b = 0; b < 3; ++b) {
            QFrame* box = Ui::box(Ui::Box::Tinted, f, tones[b]);
            box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            auto* bc = new QVBoxLayout(box);
            bc->setContentsMargins(12, 10, 12, 10);
            bc->setSpacing(4);
            QLabel* cap = Ui::label(QString::fromUtf8(captions[b]), box, Ui::Text::ToneText, tones[b]);
            bc->addWidget(cap);
            QLabel* amount = figure(box, Ui::FontSize::Heading, Ui::Text::ToneStrong, tones[b]);
            amount->setObjectName(
                QStringLiteral("wallet_%1_%2").arg(QLatin1String(looks[c].key), QLatin1String(parts[b])));
            bc->addWidget(amount);
            wallet[c][b] = amount;
            // Each inner box is recorded with a least width of 0 before its card with 320, so when
            // refreshView raises minimums in that order the card's hint already counts its boxes'
            // new widths.
            figureBoxes.emplace_back(box, 0);
            boxes->addWidget(box, 1);
        }
        col->addLayout(boxes);
        figureBoxes.emplace_back(f, 320);
        row->addWidget(f, 1);
    }
    return w;
}

QWidget* OverviewTabState::buildInvoicesAndComplaints() {
    auto* w = new QWidget(content);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    // Makes one list card: heading and link, a divider, an empty label and a list widget with its
    // own column that addListLine fills later; emptyLabel and list are written back through the
    // references.
    auto listCard = [&](const QString& name, const QString& title, const QString& linkText, const QString& key,
                        const QString& emptyText, QLabel*& emptyLabel, QWidget*& list) {
        QFrame* f = card(w);
        f->setObjectName(name);
        f->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        f->setMinimumWidth(320);
        auto* col = new QVBoxLayout(f);
        col->setContentsMargins(18, 16, 18, 16);
        col->setSpacing(10);
        auto* head = new QHBoxLayout;
        head->addWidget(Ui::label(title, f, Ui::Text::Heading), 1);
        head->addWidget(link(linkText, name + QStringLiteral("Link"), key, f));
        col->addLayout(head);
        col->addWidget(Ui::divider(f));
        emptyLabel = Ui::label(emptyText, f, Ui::Text::Muted);
        emptyLabel->setObjectName(name + QStringLiteral("Empty"));
        emptyLabel->setAlignment(Qt::AlignCenter);
        emptyLabel->setContentsMargins(0, 16, 0, 16);
        col->addWidget(emptyLabel);
        list = new QWidget(f);
        list->setObjectName(name + QStringLiteral("List"));
        auto* lc = new QVBoxLayout(list);
        lc->setContentsMargins(0, 0, 0, 0);
        lc->setSpacing(8);
        col->addWidget(list);
        // The stretch keeps the entries at the top when the neighbouring card is taller.
        col->addStretch(1);
        row->addWidget(f, 1);
    };
    listCard(QStringLiteral("overviewInvoices"), QStringLiteral("📑 أحدث الفواتير والمدفوعات"),
             QStringLiteral("عرض الفواتير ⬅️"), QStringLiteral("invoices"),
             QStringLiteral("لا توجد فواتير مسجلة مؤخراً."), invoicesEmpty, invoicesList);
    listCard(QStringLiteral("overviewComplaints"), QStringLiteral("📢 شكاوى النزلاء الجديدة"),
             QStringLiteral("إدارة الشكاوى ⬅️"), QStringLiteral("complaints"),
             QStringLiteral("لا توجد شكاوى جديدة مسجلة حالياً."), complaintsEmpty, complaintsList);
    return w;
}

namespace {

// Deleting a direct child widget also removes it from the list's layout and deletes its own
// children, so a rebuild starts from an empty column.
void clearList(QWidget* list) {
    for (QWidget* child : list->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
}

// One entry of a card's list, under a thin divider from the entry before it: texts one above the
// other at the start, whatever the entry shows at the far end.
struct ListLine {
    QWidget* widget;
    QHBoxLayout* row;
    QVBoxLayout* start;
};

ListLine addListLine(QWidget* list, int index, const QString& objectName) {
    // Relies on list having the QVBoxLayout that listCard gives it; three entries get dividers
    // before the second and third only.
    auto* col = static_cast<QVBoxLayout*>(list->layout());
    if (index > 0)
        col->addWidget(Ui::divider(list));
    // The start column is made without a parent and then added to the row, which takes ownership
    // of it.
    ListLine line{new QWidget(list), nullptr, new QVBoxLayout};
    line.widget->setObjectName(objectName);
    line.row = new QHBoxLayout(line.widget);
    line.row->setContentsMargins(0, 2, 0, 2);
    line.start->setSpacing(2);
    line.row->addLayout(line.start, 1);
    col->addWidget(line.widget);
    return line;
}

} // namespace

void OverviewTabState::rebuildInvoices(const Json& list) {
    clearList(invoicesList);
    int i = 0;
    for (const Json& entry : list) {
        const QString n = QString::number(i);
        const ListLine line = addListLine(invoicesList, i++, QStringLiteral("overviewInvoice_") + n);
        // The invoice number is isolated left to right, then a dash and the guest name, all in a
        // right-to-left run.
        QLabel* title = Ui::label(Ui::rtl(Ui::ltr(TextForm::qOf(jsonAt(entry, "invoice_number"))) +
                                          QStringLiteral(" — ") + TextForm::qOf(jsonAt(entry, "guest_name"))),
                                  line.widget, Ui::Text::Strong);
        title->setObjectName(QStringLiteral("overviewInvoiceTitle_") + n);
        QLabel* date = Ui::label(Ui::cellText(textOr(jsonAt(entry, "date"), QString())), line.widget, Ui::Text::Small);
        date->setObjectName(QStringLiteral("overviewInvoiceDate_") + n);
        line.start->addWidget(title);
        line.start->addWidget(date);
        auto* end = new QVBoxLayout;
        end->setSpacing(2);
        QLabel* amount = Ui::label(Ui::cellText(money(jsonAt(entry, "total")) + QStringLiteral(" ") +
                                                TextForm::qOf(jsonAt(entry, "currency"))),
                                   line.widget, Ui::Text::Strong);
        amount->setObjectName(QStringLiteral("overviewInvoiceAmount_") + n);
        amount->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        // Only an exact "paid" status shows as settled in the Success tone; any other status, or
        // none, shows as unsettled in Danger.
        const bool paid = jsonAt(entry, "status") == Json("paid");
        QLabel* status = Ui::label(paid ? QStringLiteral("مسددة") : QStringLiteral("غير مسددة"), line.widget,
                                   Ui::Text::ToneStrong, paid ? Ui::Tone::Success : Ui::Tone::Danger);
        status->setObjectName(QStringLiteral("overviewInvoiceStatus_") + n);
        status->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        end->addWidget(amount);
        end->addWidget(status);
        line.row->addLayout(end);
    }
}

void OverviewTabState::rebuildComplaints(const Json& list) {
    clearList(complaintsList);
    int i = 0;
    for (const Json& entry : list) {
        const QString n = QString::number(i);
        const ListLine line = addListLine(complaintsList, i++, QStringLiteral("overviewComplaint_") + n);
        QLabel* title =
            Ui::label(textOr(jsonAt(entry, "title"), QStringLiteral("شكوى")), line.widget, Ui::Text::Strong);
        title->setObjectName(QStringLiteral("overviewComplaintTitle_") + n);
        auto* message = new Ui::EmojiLine(line.widget);
        message->setObjectName(QStringLiteral("overviewComplaintMessage_") + n);
        message->setElide(true);
        // Newlines become spaces so the message stays on one elided line; the Ignored policy keeps
        // a long message from widening the card.
        message->setText(
            Ui::rtl(textOr(jsonAt(entry, "message"), QString()).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line.start->addWidget(title);
        line.start->addWidget(message);
        // The badge text is fixed and not read from the entry.
        auto* badge = new Ui::StatusBadge(line.widget, Ui::Tone::Warning);
        badge->setObjectName(QStringLiteral("overviewComplaintBadge_") + n);
        badge->setText(QStringLiteral("جديدة"));
        line.row->addWidget(badge, 0, Qt::AlignVCenter);
    }
}

QWidget* OverviewTabState::buildLatestBookings() {
    QFrame* f = card(content);
    f->setObjectName(QStringLiteral("overviewBookings"));
    auto* col = new QVBoxLayout(f);
    col->setContentsMargins(18, 16, 18, 16);
    col->setSpacing(10);
    auto* head = new QHBoxLayout;
    head->addWidget(Ui::label(QStringLiteral("📋 أحدث الحجوزات المسجلة بالفندق"), f, Ui::Text::Heading), 1);
    head->addWidget(link(QStringLiteral("إدارة كل الحجوزات ⬅️"),
                         QStringLiteral("overviewBookingsLink"), QStringLiteral("bookings"), f));
    col->addLayout(head);
    bookingsEmpty = Ui::label(QStringLiteral("لا توجد حجوزات مسجلة حديثاً."), f, Ui::Text::Muted);
    bookingsEmpty->setObjectName(QStringLiteral("overviewBookingsEmpty"));
    bookingsEmpty->setAlignment(Qt::AlignCenter);
    bookingsEmpty->setContentsMargins(0, 16, 0, 16);
    col->addWidget(bookingsEmpty);
    const char* const headers[] = {"رقم الحجز",      "النزيل",          "الغرفة", "تاريخ الوصول",
                                   "تاريخ المغادرة", "المبلغ الإجمالي", "الحالة"};
    std::vector<Ui::RowTable::Column> columns;
    for (const char* h : headers)
        columns.push_back({QString::fromUtf8(h)});
    // Seven columns, one per header, filled by bindBooking.
    bookingsTable = new Ui::RowTable(f, columns);
    bookingsTable->setObjectName(QStringLiteral("overviewBookingsTable"));
    bookingsTable->setAccessibleName(QStringLiteral("أحدث الحجوزات المسجلة بالفندق"));
    bookingsTable->setPageViewport(scrollController->viewport());
    bookingsTable->bindRow = [this](Ui::TableRow& row, int index) { bindBooking(row, index); };
    bookingsTable->dataCount = [this] { return int(bookings.size()); };
    col->addWidget(bookingsTable);
    return f;
}

void OverviewTabState::bindBooking(Ui::TableRow& row, int index) {
    const Json& entry = bookings[size_t(index)];
    // The id is shown with a leading "#", as received.
    row.setText(0, QStringLiteral("#") + TextForm::qOf(jsonAt(entry, "id")), true);
    row.setText(1, textOr(jsonAt(entry, "guest_name"), QStringLiteral("—")));
    row.setText(2, QStringLiteral("غرفة ") + TextForm::qOf(jsonAt(entry, "room_number")));
    row.setText(3, textOr(jsonAt(entry, "check_in"), QString()));
    row.setText(4, textOr(jsonAt(entry, "check_out"), QString()));
    row.setText(5, money(jsonAt(entry, "total_price")) + QStringLiteral(" ") + TextForm::qOf(jsonAt(entry, "currency")),
                true);
    const Json& status = jsonAt(entry, "status");
    Ui::StatusBadge* badge = row.badge(6);
    badge->setObjectName(QStringLiteral("overviewBookingStatus_") + QString::number(index));
    // Only "confirmed" gets a fixed label in the Success tone; any other status shows its own text
    // in Neutral, and a missing one leaves the badge text empty.
    if (status == Json("confirmed"))
        badge->set(QStringLiteral("مؤكد"), Ui::Tone::Success);
    else
        badge->set(textOr(status, QString()), Ui::Tone::Neutral);
}

void OverviewTabState::refreshView(const Json& data) {
    // Anything but a JSON object, including the null the constructor passes, hides the content and
    // shows the empty label; shown and listsBuilt are reset so the next object rebuilds
    // everything.
    const bool none = !data.is_object();
    empty->setVisible(none);
    content->setVisible(!none);
    if (none) {
        shown = Json();
        listsBuilt = false;
        return;
    }
    // The whole object is compared with the last one drawn: a repeat refresh with identical data
    // updates the figures but leaves the tables and lists as they are.
    const bool changed = !listsBuilt || shown != data;
    shown = data;

    const Json& rooms = objectAt(data, "rooms");
    const Json& today = objectAt(data, "today_stats");
    const Json& wallets = objectAt(data, "wallets");
    const Json& deleted = objectAt(data, "deletion_logs_summary");
    const Json& charts = objectAt(data, "charts");

    available.value->setText(asReceived(rooms, "available"));
    available.subtitle->setText(QStringLiteral("من إجمالي ") + asReceived(rooms, "total") + QStringLiteral(" غرفة"));
    // The rate comes through safeDouble and feeds both the occupied card's subtitle and the ring.
    const double rate = AppState::safeDouble(jsonAt(rooms, "occupancy_rate"));
    occupied.value->setText(asReceived(rooms, "occupied"));
    occupied.subtitle->setText(QStringLiteral("نسبة الإشغال: ") + QString::fromStdString(TextForm::formatDouble(rate)) +
                               QStringLiteral("%"));
    todayBookings.value->setText(asReceived(today, "today_bookings"));
    // The flag, the amount and its sign, each one isolated so that they read in this order from the
    // start side (a flag is a left-to-right character: it would join the amount, or the "USD").
    const QString sypFlag = Ui::isolate(QStringLiteral("🇸🇾")) + QLatin1Char(' ');
    const QString usdFlag = Ui::isolate(QStringLiteral("🇺🇸")) + QLatin1Char(' ');
    const QString usd = QLatin1Char(' ') + Ui::isolate(QStringLiteral("USD"));
    revenueSyp->setText(Ui::rtl(sypFlag + Ui::ltr(money(jsonAt(today, "today_revenue_syp"))) + QStringLiteral(" ل.س")));
    revenueUsd->setText(
        Ui::rtl(usdFlag + Ui::ltr(QStringLiteral("$") + money(jsonAt(today, "today_revenue_usd"))) + usd));

    const QStringList labels = labelsOf(charts);
    revenueChart->setValues(seriesOf(charts, "monthly_revenue_syp"), seriesOf(charts, "monthly_revenue_usd"), labels);
    bookingsChart->setValues(countsOf(charts, "monthly_bookings"), labels);
    // The ring gets whole counts while the cards show text as received, so occupied 7.6 appears as
    // received on the card but as 7 in the ring; other rooms are cleaning plus maintenance, e.g. 2
    // and 1 give 3.
    occupancyChart->setValues(rate, whole(jsonAt(rooms, "occupied")), whole(jsonAt(rooms, "available")),
                              whole(jsonAt(rooms, "cleaning")) + whole(jsonAt(rooms, "maintenance")));
    occupiedChip->setText(QStringLiteral("مشغول: ") + asReceived(rooms, "occupied"));
    availableChip->setText(QStringLiteral("متاح: ") + asReceived(rooms, "available"));

    deletionCount->setText(QStringLiteral("المحذوفات: ") + asReceived(deleted, "count") + QStringLiteral(" حركة"));
    deletionTotals->setText(Ui::rtl(sypFlag + Ui::ltr(money(jsonAt(deleted, "total_syp"))) +
                                    QStringLiteral(" ل.س  |  ") + usdFlag +
                                    Ui::ltr(QStringLiteral("$") + money(jsonAt(deleted, "total_usd"))) + usd));

    const char* const currencies[2] = {"syp", "usd"};
    for (int c = 0; c < 2; ++c) {
        const Json& w = objectAt(wallets, currencies[c]);
        const QString dollar = c == 1 ? QStringLiteral("$") : QString();
        // Income takes a "+" and expense a "-" in front, profit no sign, and only the USD wallet
        // adds "$" before the number.
        wallet[c][0]->setText(Ui::ltr(QStringLiteral("+") + dollar + money(jsonAt(w, "income"))));
        wallet[c][1]->setText(Ui::ltr(QStringLiteral("-") + dollar + money(jsonAt(w, "expense"))));
        wallet[c][2]->setText(Ui::ltr(dollar + money(jsonAt(w, "profit"))));
    }
    // A figure steps its type down to fit its box; where even its smallest type does not fit, the
    // box takes the width it needs and the page scrolls sideways: a cut amount reads as another.
    for (const auto& [box, least] : figureBoxes)
        box->setMinimumWidth(qMax(least, box->minimumSizeHint().width()));

    // Past this point only changed data arrives, so the lists, whose entries are recreated, are
    // rebuilt only when needed.
    if (!changed)
        return;
    listsBuilt = true;
    // deletions is copied out of data, because the table reads it by index later, after this
    // call's data may be gone.
    deletions = listAt(deleted, "recent");
    deletionTable->setRowCount(int(deletions.size()), true, true);
    Ui::showLoadState(false, !deletions.empty(), nullptr, deletionTable, deletionEmpty);

    // This reference points into data and is used only within this call, unlike deletions and
    // bookings.
    const Json& invoices = listAt(data, "recent_invoices");
    invoicesEmpty->setVisible(invoices.empty());
    invoicesList->setVisible(!invoices.empty());
    rebuildInvoices(invoices);
    const Json& complaints = listAt(data, "recent_complaints");
    complaintsEmpty->setVisible(complaints.empty());
    complaintsList->setVisible(!complaints.empty());
    rebuildComplaints(complaints);

    bookings = listAt(data, "recent_bookings");
    bookingsTable->setRowCount(int(bookings.size()), true, true);
    Ui::showLoadState(false, !bookings.empty(), nullptr, bookingsTable, bookingsEmpty);
}

OverviewTab::OverviewTab(std::function<void(const QString& key)> switchToTarget, int* scrollPosition, QWidget* parent)
    : QWidget(parent), d(std::make_unique<OverviewTabState>(this, std::move(switchToTarget), scrollPosition)) {
    setObjectName(QStringLiteral("overviewTab"));
    // The overview's texts are Arabic in both languages, so it keeps the Arabic reading order.
    setLayoutDirection(Qt::RightToLeft);
    d->build();
    // Starting with null data shows the empty label until the first showData with an object.
    showData(Json());
}

OverviewTab::~OverviewTab() = default;

void OverviewTab::showData(const Json& dashboardData) {
    d->refreshView(dashboardData);
}

QScrollArea* OverviewTab::scrollArea() const {
    return d->scrollController;
}

void OverviewTab::fetchDashboard(QObject* context, std::function<void(bool ok, const Json& data)> done) {
    // Calls done once the request ends: a failed request, or a data member that is neither object
    // nor null, gives false with null data.
    Api::send(context, Api::get(QStringLiteral("/staff/dashboard")), [done = std::move(done)](const Api::Result& r) {
        if (!r.succeeded()) {
            done(false, Json());
            return;
        }
        const Json& data = jsonAt(r.reply, "data");
        if (!data.is_object() && !data.is_null()) {
            done(false, Json());
            return;
        }
        // A null data counts as success, so passing it to showData shows the empty page rather
        // than an error.
        done(true, data);
    });
}
