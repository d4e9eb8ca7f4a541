#include "RoomRackTab.h"

#include "CheckoutBookingDialog.h"
#include "CreateBookingDialog.h"
#include "FlowLayout.h"

#include "core/Api.h"
#include "core/AppHooks.h"
#include "core/AppState.h"
#include "core/Guard.h"
#include "core/MessageBar.h"
#include "core/Money.h"
#include "core/TextForm.h"

#include <QButtonGroup>
#include <QColor>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>
#include <cmath>
#include <map>

namespace {

enum class CardState { Available = 0, Booked, Occupied, Cleaning, Maintenance };

struct StateLook {
    const char* key;
    const char* badge;
    const char* chip;
    const char* counter;
    const char* colour;
    const char* tint;
    const char* icon;
};

// Indexed by CardState.
const std::array<StateLook, 5> kLooks = {{
    {"available", "🟢 متوفرة جاهزة", "🟢 متوفرة (", "متوفرة (أخضر)", "#16A34A", "#DCFCE7", "✅"},
    {"booked", "🔵 محجوزة (في انتظار الوصول)", "🔵 محجوزة (", "محجوزة (أزرق)", "#2563EB", "#DBEAFE", "📅"},
    {"occupied", "🔴 مسكونة حالياً", "🔴 مسكونة (", "مسكونة (أحمر)", "#DC2626", "#FEE2E2", "🛏️"},
    {"cleaning", "🟡 قيد التنظيف والتعقيم", "🟡 تنظيف (", "تنظيف (أصفر)", "#D97706",
     "#FEF3C7", "🧹"},
    {"maintenance", "🟠 قيد الصيانة", "🟠 صيانة (", "صيانة (برتقالي)", "#EA580C", "#FFEDD5", "🔧"},
}};

constexpr int kCardHeight = 320;
constexpr int kCardMaxWidth = 350;
constexpr int kCardGap = 16;

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// What a room's fields say, read once per load so that redraws and keystrokes stay cheap.
struct RoomEntry {
    CardState state = CardState::Available;
    std::string status; // empty when missing or not a text
    bool flag = false;
    QString numberLower;
    QString guestLower;
};

QString textOrEmpty(const Json& value) {
    return value.is_null() ? QString() : TextForm::qOf(value);
}

RoomEntry readRoom(const Json& room) {
    RoomEntry e;
    const Json& status = jsonAt(room, "status");
    e.status = status.is_string() ? status.get<std::string>() : std::string();
    e.flag = jsonAt(room, "needs_cleaning") == Json(true);
    // The order matters: a booked or occupied room keeps its card whatever the cleaning flag says.
    if (e.status == "booked")
        e.state = CardState::Booked;
    else if (e.status == "occupied")
        e.state = CardState::Occupied;
    else if (e.status == "cleaning" || e.flag)
        e.state = CardState::Cleaning;
    else if (e.status == "maintenance")
        e.state = CardState::Maintenance;
    e.numberLower = textOrEmpty(jsonAt(room, "room_number")).toLower();
    e.guestLower = textOrEmpty(jsonAt(jsonAt(room, "active_booking"), "guest_name")).toLower();
    return e;
}

bool passesStatus(const RoomEntry& e, const QString& filter) {
    if (filter == QLatin1String("all"))
        return true;
    if (filter == QLatin1String("cleaning"))
        return e.status == "cleaning" || e.flag;
    return !e.status.empty() && filter == QLatin1String(e.status.c_str());
}

QString orDefault(const Json& value, const QString& fallback) {
    return value.is_null() ? fallback : TextForm::qOf(value);
}

bool isEmojiCodePoint(char32_t c) {
    return c >= 0x1F000 || (c >= 0x2600 && c <= 0x27BF && c != 0x2713) || c == 0x2B05 || (c >= 0x2190 && c <= 0x21FF) ||
           (c >= 0x231A && c <= 0x23FF);
}

// Colour emoji glyphs are PNG images inside the font, decoded again at every draw; each one is
// drawn once into a pixmap and reused by every card.
QPixmap emojiPixmap(const QString& emoji, const QFont& font) {
    static QHash<QString, QPixmap> cache;
    const QFontMetrics fm(font);
    const QString key = emoji + QLatin1Char('@') + QString::number(fm.height());
    auto it = cache.find(key);
    if (it != cache.end())
        return *it;
    const int side = fm.height();
    const qreal dpr = qApp->devicePixelRatio();
    QPixmap pix(QSize(side * 5 / 4, side) * dpr);
    pix.setDevicePixelRatio(dpr);
    pix.fill(Qt::transparent);
    {
        QPainter p(&pix);
        p.setFont(font);
        p.drawText(QRect(0, 0, side * 5 / 4, side), Qt::AlignCenter, emoji);
    }
    return *cache.insert(key, pix);
}

// A line of text whose emoji are drawn from the pixmap cache; text() is the whole text.
class EmojiLine : public QWidget {
public:
    explicit EmojiLine(QWidget* parent, bool wrap = false) : QWidget(parent), m_wrap(wrap) {
        m_row = new QHBoxLayout(this);
        m_row->setContentsMargins(0, 0, 0, 0);
        m_row->setSpacing(3);
        m_row->addStretch();
    }

    QString text() const { return m_text; }
    void setElide(bool on) { m_elide = on; }
    void setAlignment(Qt::Alignment a) {
        if ((a & Qt::AlignHCenter) && m_lead == 0) {
            m_row->insertStretch(0);
            m_lead = 1;
        }
    }

    void setText(const QString& text) {
        if (text == m_text)
            return;
        m_text = text;
        setProperty("fullText", text);
        setAccessibleName(text);
        struct Segment {
            bool emoji;
            QString text;
        };
        std::vector<Segment> segments;
        const QList<uint> points = text.toUcs4();
        for (qsizetype i = 0; i < points.size();) {
            const char32_t c = points[i];
            if (isEmojiCodePoint(c)) {
                QString e = QString::fromUcs4(&c, 1);
                ++i;
                while (i < points.size() && (points[i] == 0xFE0F || points[i] == 0x200D)) {
                    const char32_t joiner = points[i];
                    e += QString::fromUcs4(&joiner, 1);
                    ++i;
                    if (joiner == 0x200D && i < points.size()) {
                        const char32_t next = points[i];
                        e += QString::fromUcs4(&next, 1);
                        ++i;
                    }
                }
                segments.push_back({true, e});
            } else {
                QString t;
                while (i < points.size() && !isEmojiCodePoint(points[i])) {
                    const char32_t ch = points[i];
                    t += QString::fromUcs4(&ch, 1);
                    ++i;
                }
                t = t.trimmed();
                if (!t.isEmpty())
                    segments.push_back({false, t});
            }
        }
        while (m_parts.size() < segments.size()) {
            auto* label = new QLabel(this);
            m_row->insertWidget(m_lead + int(m_parts.size()), label);
            m_parts.push_back(label);
        }
        m_textPart = nullptr;
        for (size_t i = 0; i < m_parts.size(); ++i) {
            QLabel* part = m_parts[i];
            if (i >= segments.size()) {
                part->hide();
                continue;
            }
            if (segments[i].emoji) {
                part->setWordWrap(false);
                part->setPixmap(emojiPixmap(segments[i].text, font()));
                part->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
                part->setProperty("fullText", QVariant());
            } else {
                part->setWordWrap(m_wrap);
                part->setText(segments[i].text);
                part->setSizePolicy(m_wrap ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Preferred);
                m_textPart = part;
                m_fullPart = segments[i].text;
            }
            part->show();
        }
        if (m_elide)
            elide();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (m_elide)
            elide();
    }

private:
    void elide() {
        if (!m_textPart)
            return;
        int used = 0;
        for (QLabel* part : m_parts)
            if (part != m_textPart && part->isVisibleTo(this))
                used += part->sizeHint().width() + m_row->spacing();
        const QMargins m = contentsMargins();
        const int room = qMax(20, width() - used - m.left() - m.right() - 4);
        m_textPart->setText(m_textPart->fontMetrics().elidedText(m_fullPart, Qt::ElideRight, room));
        m_textPart->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_row->setStretchFactor(m_textPart, 1);
    }

    QHBoxLayout* m_row;
    std::vector<QLabel*> m_parts;
    QLabel* m_textPart = nullptr;
    QString m_fullPart;
    QString m_text;
    bool m_wrap;
    bool m_elide = false;
    int m_lead = 0;
};

// One room card; the grid keeps only the cards in view and binds them to rooms as it scrolls.
class RoomCard : public QFrame {
public:
    explicit RoomCard(QWidget* parent) : QFrame(parent) {
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(2, 2, 2, 2);
        col->setSpacing(0);

        m_head = new QWidget(this);
        auto* headRow = new QHBoxLayout(m_head);
        headRow->setContentsMargins(12, 10, 12, 10);
        auto* door = new EmojiLine(m_head);
        door->setText(QStringLiteral("🚪"));
        m_number = new QLabel(m_head);
        QFont numberFont = m_number->font();
        numberFont.setBold(true);
        numberFont.setPointSizeF(numberFont.pointSizeF() * 1.2);
        m_number->setFont(numberFont);
        m_badge = new EmojiLine(m_head);
        QFont bold = m_badge->font();
        bold.setBold(true);
        m_badge->setFont(bold);
        headRow->addWidget(door);
        headRow->addWidget(m_number);
        headRow->addStretch();
        headRow->addWidget(m_badge);
        col->addWidget(m_head);

        auto* content = new QVBoxLayout;
        content->setContentsMargins(12, 8, 12, 4);
        content->setSpacing(6);
        m_typeLine = new QLabel(this);
        QPalette muted = m_typeLine->palette();
        muted.setColor(QPalette::WindowText, QColor(0x47, 0x55, 0x69));
        m_typeLine->setPalette(muted);
        content->addWidget(m_typeLine);
        m_guest = new EmojiLine(this);
        m_guest->setFont(bold);
        m_phone = new EmojiLine(this);
        m_dates = new EmojiLine(this); // one line: two wrapping halves overflowed the card
        m_box = new EmojiLine(this);
        m_box->setElide(true);
        m_box->setAutoFillBackground(true);
        m_box->setContentsMargins(6, 6, 6, 6);
        m_centreIcon = new QLabel(this);
        m_centreIcon->setAlignment(Qt::AlignCenter);
        m_centreText = new QLabel(this);
        m_centreText->setWordWrap(true);
        m_centreText->setAlignment(Qt::AlignCenter);
        content->addWidget(m_guest);
        content->addWidget(m_phone);
        content->addWidget(m_dates);
        content->addWidget(m_box);
        content->addStretch();
        content->addWidget(m_centreIcon);
        content->addWidget(m_centreText);
        content->addStretch();
        col->addLayout(content, 1);

        auto* strip = new QHBoxLayout;
        strip->setContentsMargins(12, 4, 12, 12);
        m_action = new QPushButton(this);
        m_action->setFont(bold);
        m_action->setMinimumHeight(36);
        m_action->setCursor(Qt::PointingHandCursor);
        m_print = new QToolButton(this);
        m_print->setIcon(QIcon(emojiPixmap(QStringLiteral("🖨️"), m_print->font())));
        m_print->setToolTip(QStringLiteral("معاينة وطباعة الفاتورة"));
        m_print->setAccessibleName(QStringLiteral("معاينة وطباعة الفاتورة"));
        strip->addWidget(m_action, 1);
        strip->addWidget(m_print);
        col->addLayout(strip);

        connect(m_action, &QPushButton::clicked, this, [this] {
            if (onPress)
                onPress(m_index, false);
        });
        connect(m_print, &QToolButton::clicked, this, [this] {
            if (onPress)
                onPress(m_index, true);
        });
    }

    std::function<void(int index, bool print)> onPress;
    quint64 boundGeneration = 0;
    int boundIndex = -1;

    void bind(int index, const Json& room, const RoomEntry& entry, quint64 generation) {
        m_index = index;
        boundIndex = index;
        boundGeneration = generation;
        const StateLook& look = kLooks[size_t(entry.state)];
        const QString id = TextForm::qOf(jsonAt(room, "id"));
        setObjectName(QStringLiteral("roomCard_") + id);
        m_action->setObjectName(QStringLiteral("roomCardAction_") + id);
        m_print->setObjectName(QStringLiteral("roomCardPrint_") + id);
        if (m_styledFor != int(entry.state)) {
            // Palettes and a painted frame instead of style sheets: rebinding a card while scrolling or
            // typing a search must stay cheap.
            m_styledFor = int(entry.state);
            m_colour = QColor(u(look.colour));
            m_tint = QColor(u(look.tint));
            QPalette badge = m_badge->palette();
            badge.setColor(QPalette::WindowText, m_colour);
            m_badge->setPalette(badge);
            QPalette action = m_action->palette();
            action.setColor(QPalette::Active, QPalette::Button, m_colour);
            action.setColor(QPalette::Inactive, QPalette::Button, m_colour);
            action.setColor(QPalette::Active, QPalette::ButtonText, Qt::white);
            action.setColor(QPalette::Inactive, QPalette::ButtonText, Qt::white);
            m_action->setPalette(action);
            update();
        }
        m_number->setText(QStringLiteral("غرفة ") + TextForm::qOf(jsonAt(room, "room_number")));
        m_badge->setText(u(look.badge));
        m_typeLine->setText(orDefault(jsonAt(room, "room_type"), QStringLiteral("قياسي")) + QStringLiteral("  •  $") +
                            Money::formatNumber(jsonAt(room, "price_usd")) + QStringLiteral(" / ") +
                            Money::formatNumber(jsonAt(room, "price_syp")) + QStringLiteral(" ل.س"));

        const Json& booking = jsonAt(room, "active_booking");
        const bool withBooking = entry.state == CardState::Booked || entry.state == CardState::Occupied;
        m_guest->setVisible(withBooking);
        m_phone->setVisible(withBooking);
        m_dates->setVisible(withBooking);
        m_box->setVisible(withBooking);
        m_centreIcon->setVisible(!withBooking);
        m_centreText->setVisible(!withBooking);
        m_print->setVisible(entry.state == CardState::Occupied);
        m_action->setEnabled(!withBooking || booking.is_object());
        m_print->setEnabled(booking.is_object());

        switch (entry.state) {
        case CardState::Booked:
            m_guest->setText(QStringLiteral("👤 ") +
                             orDefault(jsonAt(booking, "guest_name"), QStringLiteral("نزيل حاجز")));
            m_phone->setText(QStringLiteral("📞 ") + orDefault(jsonAt(booking, "guest_phone"), QStringLiteral("—")));
            m_dates->setText(QStringLiteral("🗓️ الوصول: ") + TextForm::qOf(jsonAt(booking, "check_in")) +
                             QStringLiteral(" ⬅️ المغادرة: ") +
                             TextForm::qOf(jsonAt(booking, "check_out")));
            setBox(QStringLiteral("🕒 حجز مسبق مؤكد (") + Money::formatNumber(jsonAt(booking, "total_price")) +
                       QStringLiteral(" ") + TextForm::qOf(jsonAt(booking, "currency")) + QStringLiteral(")"),
                   "#DBEAFE", "#1E40AF");
            m_action->setText(QStringLiteral("تسجيل دخول وتسكين النزيل الآن ✓"));
            break;
        case CardState::Occupied: {
            m_guest->setText(QStringLiteral("👤 ") +
                             orDefault(jsonAt(booking, "guest_name"), QStringLiteral("نزيل مقيم")));
            m_phone->setText(QStringLiteral("📞 ") + orDefault(jsonAt(booking, "guest_phone"), QStringLiteral("—")));
            m_dates->setText(QStringLiteral("🗓️ الدخول: ") + TextForm::qOf(jsonAt(booking, "check_in")) +
                             QStringLiteral(" ⬅️ المغادرة: ") +
                             TextForm::qOf(jsonAt(booking, "check_out")));
            const Json& invoice = jsonAt(booking, "invoice");
            if (!invoice.is_null() && jsonAt(invoice, "status") == Json("paid"))
                setBox(QStringLiteral("✔️ الفاتورة: مسددة (") +
                           Money::formatNumber(jsonAt(invoice, "total")) + QStringLiteral(" ") +
                           TextForm::qOf(jsonAt(invoice, "currency")) + QStringLiteral(")"),
                       "#DCFCE7", "#166534");
            else
                setBox(QStringLiteral("⚠️ الفاتورة: غير مسددة (") +
                           Money::formatNumber(jsonAt(booking, "total_price")) + QStringLiteral(" ") +
                           TextForm::qOf(jsonAt(booking, "currency")) + QStringLiteral(")"),
                       "#FEE2E2", "#991B1B");
            m_action->setText(QStringLiteral("تسجيل مغادرة وسداد"));
            break;
        }
        case CardState::Available:
            setCentre(QStringLiteral("🏨"),
                      QStringLiteral("الغرفة شاغرة ونظيفة، جاهزة لاستقبال وتسجيل دخول النزيل فوراً."));
            m_action->setText(QStringLiteral("حجز وتسجيل دخول (+)"));
            break;
        case CardState::Cleaning:
            setCentre(QStringLiteral("🧽"),
                      QStringLiteral(
                          "⚠️ الغرفة غير جاهزة: قيد أعمال التنظيف، التعقيم، "
                          "وتبديل الشراشف."));
            m_action->setText(QStringLiteral("إتمام التنظيف وجعلها متاحة ✓"));
            break;
        case CardState::Maintenance:
            setCentre(QStringLiteral("🛠️"),
                      QStringLiteral("🔧 صيانة: ") +
                          orDefault(jsonAt(room, "maintenance_notes"), QStringLiteral("يوجد بلاغ صيانة مفتوح")));
            m_action->setText(QStringLiteral("إنهاء الصيانة وجعلها متاحة"));
            break;
        }
        m_action->setAccessibleName(m_action->text());
    }

    // Out of view: hidden, and its names released so that nothing finds a stale card.
    void unbind() {
        hide();
        boundIndex = -1;
        m_index = -1;
        setObjectName(QString());
        m_action->setObjectName(QString());
        m_print->setObjectName(QString());
    }

private:
    void setBox(const QString& text, const char* background, const char* foreground) {
        QPalette pal = m_box->palette();
        pal.setColor(QPalette::Window, QColor(u(background)));
        pal.setColor(QPalette::WindowText, QColor(u(foreground)));
        m_box->setPalette(pal);
        m_box->setText(text);
        m_box->setToolTip(text);
    }

    void setCentre(const QString& icon, const QString& text) {
        QFont large = font();
        large.setPointSizeF(large.pointSizeF() * 2);
        m_centreIcon->setPixmap(emojiPixmap(icon, large));
        m_centreText->setText(text);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF outline = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath shape;
        shape.addRoundedRect(outline, 12, 12);
        p.fillPath(shape, Qt::white);
        p.save();
        p.setClipPath(shape);
        p.fillRect(QRectF(0, 0, width(), m_head->geometry().bottom() + 1), m_tint);
        p.restore();
        p.setPen(QPen(m_colour, 2));
        p.drawPath(shape);
    }

private:
    int m_index = -1;
    int m_styledFor = -1;
    QColor m_colour;
    QColor m_tint;
    QWidget* m_head = nullptr;
    QLabel* m_number = nullptr;
    EmojiLine* m_badge = nullptr;
    QLabel* m_typeLine = nullptr;
    EmojiLine* m_guest = nullptr;
    EmojiLine* m_phone = nullptr;
    EmojiLine* m_dates = nullptr;
    EmojiLine* m_box = nullptr;
    QLabel* m_centreIcon = nullptr;
    QLabel* m_centreText = nullptr;
    QPushButton* m_action = nullptr;
    QToolButton* m_print = nullptr;
};

// The card grid: cards at most 350 wide and 320 high, 16 apart, from the start side. It is as tall
// as all its rows (the rack scrolls as a whole) but keeps widgets only for the rows in view.
class RoomCardGrid : public QWidget {
public:
    explicit RoomCardGrid(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("roomRackGrid"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    std::function<void(int index, bool print)> onPress;

    void setViewport(QWidget* viewport) { m_viewport = viewport; }

    void setRooms(const Json* rooms, const std::vector<RoomEntry>* entries, std::vector<int> shown, bool newData) {
        m_rooms = rooms;
        m_entries = entries;
        if (newData || shown != m_shown)
            ++m_generation;
        m_shown = std::move(shown);
        relayout();
    }

    void updateVisibleCards() {
        if (!m_rooms)
            return;
        const int cols = columns();
        const int rows = (int(m_shown.size()) + cols - 1) / cols;
        QRect view = rect();
        if (m_viewport && isVisible())
            view = QRect(mapFrom(m_viewport, QPoint(0, 0)), m_viewport->size()).intersected(rect());
        else
            view = QRect(0, 0, width(), qMin(height(), 1200));
        const int rowStep = kCardHeight + kCardGap;
        int firstRow = 0;
        int lastRow = -1;
        if (!view.isEmpty() && rows > 0) {
            firstRow = qMax(0, view.top() / rowStep - 1);
            lastRow = qMin(rows - 1, view.bottom() / rowStep + 1);
        }
        const int firstPos = firstRow * cols;
        const int lastPos = qMin(int(m_shown.size()) - 1, (lastRow + 1) * cols - 1);

        for (auto it = m_active.begin(); it != m_active.end();) {
            if (it->first < firstPos || it->first > lastPos) {
                it->second->unbind();
                m_free.push_back(it->second);
                it = m_active.erase(it);
            } else {
                ++it;
            }
        }
        const int cardWidth = this->cardWidth(cols);
        for (int pos = firstPos; pos <= lastPos; ++pos) {
            RoomCard*& card = m_active[pos];
            if (!card) {
                if (!m_free.empty()) {
                    card = m_free.back();
                    m_free.pop_back();
                } else {
                    card = new RoomCard(this);
                    card->onPress = [this](int index, bool print) {
                        if (onPress)
                            onPress(index, print);
                    };
                }
            }
            const int index = m_shown[size_t(pos)];
            if (card->boundGeneration != m_generation || card->boundIndex != index)
                card->bind(index, (*m_rooms)[size_t(index)], (*m_entries)[size_t(index)], m_generation);
            const int row = pos / cols;
            const int col = pos % cols;
            QRect r(col * (cardWidth + kCardGap), row * rowStep, cardWidth, kCardHeight);
            card->setGeometry(QStyle::visualRect(layoutDirection(), rect(), r));
            card->show();
        }
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (event->oldSize().width() != event->size().width())
            relayout();
        else
            updateVisibleCards();
    }
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        updateVisibleCards();
    }

private:
    int columns() const { return qMax(1, int(std::ceil(double(width()) / double(kCardMaxWidth + kCardGap)))); }
    int cardWidth(int cols) const { return qMax(1, (width() - kCardGap * (cols - 1)) / cols); }

    void relayout() {
        const int cols = columns();
        const int rows = (int(m_shown.size()) + cols - 1) / cols;
        const int h = rows == 0 ? 0 : rows * kCardHeight + (rows - 1) * kCardGap;
        if (height() != h || minimumHeight() != h)
            setFixedHeight(h);
        updateVisibleCards();
    }

    QPointer<QWidget> m_viewport;
    const Json* m_rooms = nullptr;
    const std::vector<RoomEntry>* m_entries = nullptr;
    std::vector<int> m_shown;
    std::map<int, RoomCard*> m_active;
    std::vector<RoomCard*> m_free;
    quint64 m_generation = 0;
};

} // namespace

class RoomRackTabState {
public:
    explicit RoomRackTabState(RoomRackTab* tab) : m_tab(tab) {}

    RoomRackTab* m_tab;
    QScrollArea* scrollController = nullptr;
    bool isLoading = true;
    Json rooms = Json::array();
    QString statusFilter = QStringLiteral("all");
    QLineEdit* searchController = nullptr;
    QString searchQuery;

    std::vector<RoomEntry> entries;
    std::array<int, 6> counts{}; // total, then by CardState order
    bool firstShow = true;
    bool dataChanged = true;
    LoadSequence loads;

    QProgressBar* busy = nullptr;
    QLabel* emptyBox = nullptr;
    RoomCardGrid* grid = nullptr;
    std::array<QLabel*, 6> kpiValues{};
    std::vector<std::pair<QString, QPushButton*>> chips;

    static constexpr const char* kChipValues[6] = {"all", "available", "booked", "occupied", "cleaning", "maintenance"};

    void build();
    QFrame* _buildRackKpiItem(const QString& caption, const QString& value, const QString& icon, const QColor& colour,
                              const QColor& tint, QLabel** valueLabel);
    void refreshView();
    std::vector<int> shownIndexes() const;
    void rebuildEntries();

    void _fetchRooms();
    void _checkInBooking(const Json& bookingId);
    void _completeCleaning(const Json& roomId);
    void _endMaintenance(const Json& roomId);
    void _openCreateBookingDialog(const Json& roomId);
    void _openCheckoutDialog(const Json& room);
    void _openPrintPreview(const Json& room);
    void pressCard(const Json& room, bool print);
    static QString _formatNumber(const Json& value) { return Money::formatNumber(value); }
};

void RoomRackTabState::build() {
    auto* outer = new QVBoxLayout(m_tab);
    outer->setContentsMargins(0, 0, 0, 0);
    scrollController = new QScrollArea(m_tab);
    scrollController->setObjectName(QStringLiteral("roomRackScroll"));
    scrollController->setWidgetResizable(true);
    scrollController->setFrameShape(QFrame::NoFrame);
    scrollController->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scrollController->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scrollController);

    auto* page = new QWidget(scrollController);
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(20, 20, 20, 20);
    col->setSpacing(16);
    scrollController->setWidget(page);

    // Header
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    auto* title =
        new QLabel(QStringLiteral("🗂️ لوحة الغرف وحالتها اللحظية (Room Rack)"), page);
    title->setObjectName(QStringLiteral("roomRackTitle"));
    title->setStyleSheet(QStringLiteral("font-size:20px;font-weight:bold;"));
    auto* subtitle = new QLabel(
        QStringLiteral("مراقبة حالة كل غرفة: متوفرة، محجوزة مسبقاً (في انتظار الوصول)، مسكونة، تنظيف، صيانة"), page);
    subtitle->setStyleSheet(QStringLiteral("color:#64748B;"));
    subtitle->setWordWrap(true);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    auto* newBooking = new QPushButton(QStringLiteral("حجز جديد / تسكين (+)"), page);
    newBooking->setObjectName(QStringLiteral("roomRackNewBooking"));
    newBooking->setStyleSheet(QStringLiteral("background:#2563EB;color:white;padding:8px 14px;border-radius:6px;"));
    QObject::connect(newBooking, &QPushButton::clicked, m_tab, [this] { _openCreateBookingDialog(Json()); });
    header->addWidget(newBooking);
    auto* refresh = new QToolButton(page);
    refresh->setObjectName(QStringLiteral("roomRackRefresh"));
    refresh->setText(QStringLiteral("⟳"));
    refresh->setToolTip(QStringLiteral("تحديث حالة الغرف"));
    refresh->setAccessibleName(QStringLiteral("تحديث حالة الغرف"));
    QObject::connect(refresh, &QToolButton::clicked, m_tab, [this] { _fetchRooms(); });
    header->addWidget(refresh);
    col->addLayout(header);

    // Counters
    auto* kpiHost = new QWidget(page);
    auto* kpis = new FlowLayout(kpiHost, 12, 12);
    kpis->addWidget(_buildRackKpiItem(QStringLiteral("إجمالي الغرف"), QStringLiteral("0"), QStringLiteral("🏨"),
                                      QColor(0x47, 0x55, 0x69), QColor(0xF1, 0xF5, 0xF9), &kpiValues[0]));
    for (size_t i = 0; i < kLooks.size(); ++i)
        kpis->addWidget(_buildRackKpiItem(u(kLooks[i].counter), QStringLiteral("0"), u(kLooks[i].icon),
                                          QColor(u(kLooks[i].colour)), QColor(u(kLooks[i].tint)), &kpiValues[i + 1]));
    kpiValues[0]->setObjectName(QStringLiteral("rackKpi_total"));
    for (size_t i = 0; i < kLooks.size(); ++i)
        kpiValues[i + 1]->setObjectName(QStringLiteral("rackKpi_") + u(kLooks[i].key));
    col->addWidget(kpiHost);

    // Filter bar
    auto* filterBar = new QHBoxLayout;
    auto* chipHost = new QWidget(page);
    auto* chipFlow = new FlowLayout(chipHost, 8, 8);
    auto* group = new QButtonGroup(chipHost);
    group->setExclusive(true);
    for (const char* value : kChipValues) {
        const QString v = u(value);
        auto* chip = new QPushButton(chipHost);
        chip->setObjectName(QStringLiteral("rackChip_") + v);
        chip->setCheckable(true);
        chip->setStyleSheet(QStringLiteral("QPushButton{border:1px solid #CBD5E1;border-radius:14px;padding:5px 12px;"
                                           "background:white;}QPushButton:checked{background:#2563EB;color:white;"
                                           "border-color:#2563EB;}"));
        group->addButton(chip);
        chipFlow->addWidget(chip);
        QObject::connect(chip, &QPushButton::clicked, m_tab, [this, v] {
            statusFilter = v;
            refreshView();
        });
        chips.emplace_back(v, chip);
    }
    filterBar->addWidget(chipHost, 1);
    auto* searchIcon = new QLabel(QStringLiteral("🔍"), page);
    searchController = new QLineEdit(page);
    searchController->setObjectName(QStringLiteral("roomRackSearch"));
    searchController->setPlaceholderText(QStringLiteral("بحث برقم الغرفة أو اسم النزيل..."));
    searchController->setAccessibleName(QStringLiteral("بحث برقم الغرفة أو اسم النزيل..."));
    searchController->setMinimumWidth(260);
    searchController->setClearButtonEnabled(true);
    searchIcon->setBuddy(searchController);
    QObject::connect(searchController, &QLineEdit::textChanged, m_tab, [this](const QString& text) {
        searchQuery = TextForm::trim(text);
        refreshView();
    });
    filterBar->addWidget(searchIcon);
    filterBar->addWidget(searchController);
    col->addLayout(filterBar);

    // Card area
    busy = new QProgressBar(page);
    busy->setObjectName(QStringLiteral("roomRackBusy"));
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setMaximumHeight(6);
    busy->setAccessibleName(QStringLiteral("جارٍ التحميل"));
    col->addWidget(busy);
    emptyBox = new QLabel(QStringLiteral("لا توجد غرف مطابقة لمعايير الفلترة المحددة."), page);
    emptyBox->setObjectName(QStringLiteral("roomRackEmpty"));
    emptyBox->setAlignment(Qt::AlignCenter);
    emptyBox->setStyleSheet(QStringLiteral("border:1px dashed #CBD5E1;border-radius:10px;padding:40px;color:#64748B;"));
    col->addWidget(emptyBox);
    grid = new RoomCardGrid(page);
    grid->setViewport(scrollController->viewport());
    grid->onPress = [this](int index, bool print) {
        if (index >= 0 && size_t(index) < rooms.size())
            pressCard(Json(rooms[size_t(index)]), print);
    };
    col->addWidget(grid);
    col->addStretch();
    QObject::connect(scrollController->verticalScrollBar(), &QScrollBar::valueChanged, m_tab,
                     [this] { grid->updateVisibleCards(); });
}

QFrame* RoomRackTabState::_buildRackKpiItem(const QString& caption, const QString& value, const QString& icon,
                                            const QColor& colour, const QColor& tint, QLabel** valueLabel) {
    auto* tile = new QFrame;
    tile->setProperty("rackRole", "kpi");
    tile->setFixedSize(190, 76);
    tile->setStyleSheet(
        QStringLiteral("QFrame[rackRole=\"kpi\"]{background:%1;border:1px solid %2;border-radius:10px;}")
            .arg(tint.name(), colour.name()));
    auto* row = new QHBoxLayout(tile);
    auto* iconLabel = new QLabel(icon, tile);
    iconLabel->setStyleSheet(QStringLiteral("font-size:22px;"));
    auto* texts = new QVBoxLayout;
    auto* captionLabel = new QLabel(caption, tile);
    captionLabel->setStyleSheet(QStringLiteral("color:#475569;"));
    auto* valueText = new QLabel(value, tile);
    valueText->setStyleSheet(QStringLiteral("color:%1;font-size:20px;font-weight:bold;").arg(colour.name()));
    valueText->setAccessibleName(caption);
    texts->addWidget(captionLabel);
    texts->addWidget(valueText);
    row->addWidget(iconLabel);
    row->addLayout(texts, 1);
    *valueLabel = valueText;
    return tile;
}

void RoomRackTabState::rebuildEntries() {
    entries.clear();
    entries.reserve(rooms.size());
    counts.fill(0);
    for (const Json& room : rooms) {
        RoomEntry e = readRoom(room);
        ++counts[0];
        if (e.status == "available")
            ++counts[1];
        else if (e.status == "booked")
            ++counts[2];
        else if (e.status == "occupied")
            ++counts[3];
        else if (e.status == "maintenance")
            ++counts[5];
        if (e.status == "cleaning" || e.flag)
            ++counts[4];
        entries.push_back(std::move(e));
    }
    dataChanged = true;
}

std::vector<int> RoomRackTabState::shownIndexes() const {
    std::vector<int> shown;
    shown.reserve(entries.size());
    const QString query = searchQuery.toLower();
    for (size_t i = 0; i < entries.size(); ++i) {
        const RoomEntry& e = entries[i];
        if (!passesStatus(e, statusFilter))
            continue;
        if (!query.isEmpty() && !e.numberLower.contains(query) && !e.guestLower.contains(query))
            continue;
        shown.push_back(int(i));
    }
    return shown;
}

void RoomRackTabState::refreshView() {
    for (size_t i = 0; i < kpiValues.size(); ++i)
        kpiValues[i]->setText(QString::number(counts[i]));
    const std::array<int, 6> chipCounts = {counts[0], counts[1], counts[2], counts[3], counts[4], counts[5]};
    const QString chipLabels[6] = {QStringLiteral("الكل ("), u(kLooks[0].chip), u(kLooks[1].chip),
                                   u(kLooks[2].chip),        u(kLooks[3].chip), u(kLooks[4].chip)};
    for (size_t i = 0; i < chips.size(); ++i) {
        const QString text = chipLabels[i] + QString::number(chipCounts[i]) + QStringLiteral(")");
        if (chips[i].second->text() != text) {
            chips[i].second->setText(text);
            chips[i].second->setAccessibleName(text);
        }
        chips[i].second->setChecked(chips[i].first == statusFilter);
    }

    std::vector<int> shown = isLoading ? std::vector<int>() : shownIndexes();
    busy->setVisible(isLoading);
    emptyBox->setVisible(!isLoading && shown.empty());
    grid->setVisible(!isLoading && !shown.empty());
    grid->setRooms(&rooms, &entries, std::move(shown), dataChanged);
    dataChanged = false;
}

void RoomRackTabState::_fetchRooms() {
    isLoading = true;
    refreshView();
    const int ticket = loads.next();
    Api::send(m_tab, Api::get(QStringLiteral("/staff/rooms")), [this, ticket](const Api::Result& r) {
        if (r.succeeded() && loads.isLatest(ticket)) {
            Json list = Api::listAt(r.reply, "data");
            rooms = std::move(list);
            rebuildEntries();
        }
        isLoading = false;
        refreshView();
        emit m_tab->roomsLoaded();
    });
}

void RoomRackTabState::_checkInBooking(const Json& bookingId) {
    if (AppState::isReadOnlyOwner())
        return;
    const QString path = QStringLiteral("/staff/bookings/") + Api::pathId(bookingId) + QStringLiteral("/check-in");
    Api::send(m_tab, Api::post(path), [this](const Api::Result& r) {
        if (r.outcome == Api::Outcome::Success) {
            MessageBar::showSuccess(m_tab, r.message(QStringLiteral("تم تسجيل دخول وتسكين النزيل بنجاح.")));
            _fetchRooms();
        } else if (r.outcome == Api::Outcome::Failure) {
            MessageBar::showError(m_tab, r.message(QStringLiteral("فشل تسجيل الدخول.")));
        }
    });
}

void RoomRackTabState::_completeCleaning(const Json& roomId) {
    if (AppState::isReadOnlyOwner())
        return;
    const QString path = QStringLiteral("/staff/cleaning/") + Api::pathId(roomId) + QStringLiteral("/complete");
    Api::send(m_tab, Api::post(path), [this](const Api::Result& r) {
        if (r.succeeded()) {
            MessageBar::showSuccess(m_tab, r.message(QStringLiteral("تم إتمام التنظيف وتجهيز الغرفة.")));
            _fetchRooms();
        }
    });
}

void RoomRackTabState::_endMaintenance(const Json& roomId) {
    if (AppState::isReadOnlyOwner())
        return;
    Json body = Json::object();
    body["status"] = "available";
    body["needs_cleaning"] = false;
    Api::Request req = Api::put(QStringLiteral("/staff/rooms/") + Api::pathId(roomId), body);
    req.decode = Api::Decode::None;
    Api::send(m_tab, std::move(req), [this](const Api::Result& r) {
        if (r.succeeded()) {
            MessageBar::showSuccess(m_tab, QStringLiteral("تم إنهاء الصيانة وإعادة الغرفة لحالة المتاحة."));
            _fetchRooms();
        }
    });
}

void RoomRackTabState::_openCreateBookingDialog(const Json& roomId) {
    if (AppState::isReadOnlyOwner())
        return;
    auto* dialog = new CreateBookingDialog(
        roomId, std::nullopt, std::nullopt, [this] { _fetchRooms(); }, m_tab);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void RoomRackTabState::_openCheckoutDialog(const Json& room) {
    if (AppState::isReadOnlyOwner())
        return;
    CheckoutBookingDialog::openFrom(m_tab, jsonAt(room, "active_booking"), room, [this] { _fetchRooms(); });
}

void RoomRackTabState::_openPrintPreview(const Json& room) {
    const Json& booking = jsonAt(room, "active_booking");
    const Json& invoice = jsonAt(booking, "invoice");
    Json printed;
    if (!invoice.is_null()) {
        printed = AppState::safeMap(invoice);
        printed["booking"] = booking;
        printed["room"] = room;
    } else {
        // Not issued yet: a provisional invoice from the stay's own figures.
        printed = Json::object();
        printed["invoice_number"] = ss(QStringLiteral("INV-") + TextForm::qOf(jsonAt(booking, "id")));
        printed["amount"] = jsonAt(booking, "total_price");
        printed["service_amount"] = 0;
        printed["total"] = jsonAt(booking, "total_price");
        printed["currency"] = jsonAt(booking, "currency");
        printed["status"] = "unpaid";
        printed["booking"] = booking;
        printed["room"] = room;
    }
    if (AppHooks::openInvoiceReceipt)
        AppHooks::openInvoiceReceipt(m_tab, printed);
}

void RoomRackTabState::pressCard(const Json& room, bool print) {
    const RoomEntry e = readRoom(room);
    const Json& booking = jsonAt(room, "active_booking");
    if (print) {
        if (e.state == CardState::Occupied && booking.is_object())
            _openPrintPreview(room);
        return;
    }
    switch (e.state) {
    case CardState::Booked:
        if (booking.is_object())
            _checkInBooking(jsonAt(booking, "id"));
        break;
    case CardState::Occupied:
        if (booking.is_object())
            _openCheckoutDialog(room);
        break;
    case CardState::Available:
        _openCreateBookingDialog(jsonAt(room, "id"));
        break;
    case CardState::Cleaning:
        _completeCleaning(jsonAt(room, "id"));
        break;
    case CardState::Maintenance:
        _endMaintenance(jsonAt(room, "id"));
        break;
    }
}

RoomRackTab::RoomRackTab(QWidget* parent) : QWidget(parent), d(std::make_unique<RoomRackTabState>(this)) {
    setObjectName(QStringLiteral("roomRackTab"));
    setLayoutDirection(Qt::RightToLeft);
    d->build();
    d->refreshView();
}

RoomRackTab::~RoomRackTab() = default;

void RoomRackTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (d->firstShow) {
        d->firstShow = false;
        d->_fetchRooms();
    }
}

QString RoomRackTab::cardStateOf(const Json& roomId) const {
    for (size_t i = 0; i < d->rooms.size(); ++i)
        if (jsonAt(d->rooms[i], "id") == roomId)
            return u(kLooks[size_t(d->entries[i].state)].key);
    return {};
}

std::vector<Json> RoomRackTab::shownRoomIds() const {
    std::vector<Json> ids;
    if (d->isLoading)
        return ids;
    for (int index : d->shownIndexes())
        ids.push_back(jsonAt(d->rooms[size_t(index)], "id"));
    return ids;
}

bool RoomRackTab::triggerCardAction(const Json& roomId) {
    for (int index : d->shownIndexes())
        if (jsonAt(d->rooms[size_t(index)], "id") == roomId) {
            d->pressCard(Json(d->rooms[size_t(index)]), false);
            return true;
        }
    return false;
}

bool RoomRackTab::triggerCardPrint(const Json& roomId) {
    for (int index : d->shownIndexes())
        if (jsonAt(d->rooms[size_t(index)], "id") == roomId) {
            d->pressCard(Json(d->rooms[size_t(index)]), true);
            return true;
        }
    return false;
}
