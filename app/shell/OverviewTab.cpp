#include "OverviewTab.h"

#include "core/Api.h"
#include "core/AppState.h"
#include "core/TextForm.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A value shown as received, 0 when missing.
QString asReceived(const Json& object, const char* key) {
    const Json& v = jsonAt(object, key);
    return v.is_null() ? QStringLiteral("0") : TextForm::qOf(v);
}

} // namespace

OverviewTab::OverviewTab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("overviewTab"));
    // The overview's texts are Arabic in both languages, so it keeps the Arabic reading order.
    setLayoutDirection(Qt::RightToLeft);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("overviewScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(scroll);

    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(16);

    m_empty = new QLabel(QStringLiteral("لا توجد بيانات متاحة حالياً."), page);
    m_empty->setObjectName(QStringLiteral("overviewEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color:#64748B;font-size:15px;"));
    col->addWidget(m_empty, 1);

    m_figures = new QWidget(page);
    auto* row = new QHBoxLayout(m_figures);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(figureCard(QStringLiteral("available"), QStringLiteral("الغرف المتاحة حالياً"), QStringLiteral("🏨"),
                              QStringLiteral("#15803D")),
                   1);
    row->addWidget(figureCard(QStringLiteral("occupied"), QStringLiteral("الغرف المشغولة"), QStringLiteral("🥧"),
                              QStringLiteral("#1D4ED8")),
                   1);
    row->addWidget(figureCard(QStringLiteral("today_bookings"), QStringLiteral("حجوزات اليوم الجديدة"),
                              QStringLiteral("📅"), QStringLiteral("#B45309")),
                   1);
    col->addWidget(m_figures);
    col->addStretch(1);
    scroll->setWidget(page);

    showData(Json());
}

QWidget* OverviewTab::figureCard(const QString& objectName, const QString& title, const QString& icon,
                                 const QString& accent) {
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("figureCard_") + objectName);
    card->setStyleSheet(QStringLiteral("#figureCard_%1{background:white;border:1px solid #E2E8F0;border-radius:12px;}")
                            .arg(objectName));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(16, 16, 16, 16);
    auto* head = new QHBoxLayout;
    auto* titleLabel = new QLabel(title, card);
    titleLabel->setStyleSheet(QStringLiteral("color:#475569;font-weight:bold;"));
    auto* iconLabel = new QLabel(icon, card);
    iconLabel->setStyleSheet(QStringLiteral("font-size:20px;"));
    head->addWidget(titleLabel, 1);
    head->addWidget(iconLabel);
    col->addLayout(head);
    auto* value = new QLabel(card);
    value->setObjectName(QStringLiteral("figureValue_") + objectName);
    value->setStyleSheet(QStringLiteral("font-size:26px;font-weight:bold;color:%1;").arg(accent));
    col->addWidget(value);
    auto* subtitle = new QLabel(card);
    subtitle->setObjectName(QStringLiteral("figureSubtitle_") + objectName);
    subtitle->setStyleSheet(QStringLiteral("color:#64748B;"));
    col->addWidget(subtitle);

    if (objectName == QLatin1String("available")) {
        m_availableValue = value;
        m_availableSubtitle = subtitle;
    } else if (objectName == QLatin1String("occupied")) {
        m_occupiedValue = value;
        m_occupiedSubtitle = subtitle;
    } else {
        m_bookingsValue = value;
        subtitle->setText(QStringLiteral("حركة الحجز الفندقي"));
    }
    return card;
}

void OverviewTab::showData(const Json& dashboardData) {
    const bool empty = !dashboardData.is_object();
    m_empty->setVisible(empty);
    m_figures->setVisible(!empty);
    if (empty)
        return;
    const Json& rooms = AppState::safeMap(jsonAt(dashboardData, "rooms"));
    const Json& today = AppState::safeMap(jsonAt(dashboardData, "today_stats"));
    m_availableValue->setText(asReceived(rooms, "available"));
    m_availableSubtitle->setText(QStringLiteral("من إجمالي ") + asReceived(rooms, "total") + QStringLiteral(" غرفة"));
    m_occupiedValue->setText(asReceived(rooms, "occupied"));
    m_occupiedSubtitle->setText(
        QStringLiteral("نسبة الإشغال: ") +
        QString::fromStdString(TextForm::formatDouble(AppState::safeDouble(jsonAt(rooms, "occupancy_rate")))) +
        QStringLiteral("%"));
    m_bookingsValue->setText(asReceived(today, "today_bookings"));
}

void OverviewTab::fetchDashboard(QObject* context, std::function<void(bool ok, const Json& data)> done) {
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
        done(true, data);
    });
}
