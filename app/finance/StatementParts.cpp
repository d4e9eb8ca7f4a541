/*
 * Builds the header band and the four-item ribbon of a statement into a caller's layout, then
 * fills their labels from StatementFields. Each static build creates the widgets and returns a
 * struct of label pointers that the caller keeps. Only the department line and the document badge
 * get text at build time; every other label starts empty until fill writes it. So build must run
 * once before any fill, and fill can be called again for each new statement. Each label's object
 * name is the caller's prefix plus a fixed suffix.
 */
#include "StatementParts.h"

#include "ui/Badges.h"
#include "ui/Bidi.h"
#include "ui/Widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// Lays the band out in three parts side by side: the icon square, the hotel column and the
// trailing column with the badge, the reference and, if asked, the date.
StatementHeader StatementHeader::build(QWidget* parent, QVBoxLayout* into, const QString& prefix,
                                       const QString& badgeText, bool withDate) {
    StatementHeader h;
    auto* head = new QHBoxLayout;
    head->setSpacing(Ui::Space::Medium);
    // The square holds the icon, centred with zero margins, so its fixed 52 by 52 size sets the
    // icon's box.
    QFrame* square = Ui::box(Ui::Box::Sidebar, parent);
    square->setFixedSize(52, 52);
    auto* squareRow = new QHBoxLayout(square);
    squareRow->setContentsMargins(0, 0, 0, 0);
    QLabel* icon = Ui::label(QStringLiteral("🏢"), square, Ui::Text::Icon);
    icon->setAlignment(Qt::AlignCenter);
    squareRow->addWidget(icon);
    head->addWidget(square, 0, Qt::AlignTop);

    auto* brand = new QVBoxLayout;
    brand->setSpacing(Ui::Space::XSmall);
    h.hotel = Ui::label(QString(), parent, Ui::Text::Heading);
    h.hotel->setObjectName(prefix + QStringLiteral("Hotel"));
    brand->addWidget(h.hotel);
    brand->addWidget(
        Ui::label(QStringLiteral("قسم الإدارة المالية والمحاسبية · FINANCIAL DEPARTMENT"), parent, Ui::Text::Muted));
    h.address = Ui::label(QString(), parent, Ui::Text::Muted);
    h.address->setObjectName(prefix + QStringLiteral("Address"));
    h.address->setWordWrap(true);
    brand->addWidget(h.address);
    // The stretch factor of 1 makes the hotel column take the spare width, which pushes the badge
    // column to the trailing edge.
    head->addLayout(brand, 1);

    auto* end = new QVBoxLayout;
    end->setSpacing(Ui::Space::XSmall);
    auto* badge = new Ui::StatusBadge(parent);
    badge->setObjectName(prefix + QStringLiteral("DocumentType"));
    badge->setContentsMargins(10, 4, 10, 4);
    badge->set(badgeText, Ui::Tone::Neutral);
    end->addWidget(badge, 0, Qt::AlignTrailing);
    h.ref = Ui::label(QString(), parent, Ui::Text::Mono);
    h.ref->setObjectName(prefix + QStringLiteral("Ref"));
    end->addWidget(h.ref, 0, Qt::AlignTrailing);
    // Without withDate, h.date stays nullptr, and fill checks for that before writing the date.
    if (withDate) {
        h.date = Ui::label(QString(), parent, Ui::Text::Small);
        h.date->setObjectName(prefix + QStringLiteral("Date"));
        end->addWidget(h.date, 0, Qt::AlignTrailing);
    }
    // The closing stretch keeps the badge, reference and date packed at the top of the band.
    end->addStretch();
    head->addLayout(end);
    into->addLayout(head);
    return h;
}

void StatementHeader::fill(const StatementFields& f, const QDateTime& now) const {
    hotel->setText(f.hotelName);
    // The phone goes through Ui::cellText, the same helper the ribbon uses for its from, to and
    // currency values.
    address->setText(f.hotelAddress + QStringLiteral(" · هاتف: ") + Ui::cellText(f.hotelPhone));
    // The reference is "REF: STMT-" followed by the eight digits of now's year, month and day, so
    // two fills on the same day give the same reference.
    ref->setText(QStringLiteral("REF: STMT-") + now.date().toString(QStringLiteral("yyyyMMdd")));
    if (date)
        date->setText(QStringLiteral("تاريخ المستند: ") + Ui::ltr(now.toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
}

StatementRibbon StatementRibbon::build(QWidget* parent, QVBoxLayout* into, const QString& prefix) {
    StatementRibbon r;
    QFrame* ribbon = Ui::box(Ui::Box::Surface, parent);
    ribbon->setObjectName(prefix + QStringLiteral("Ribbon"));
    auto* row = new QHBoxLayout(ribbon);
    row->setContentsMargins(Ui::Space::Medium, Ui::Space::Small, Ui::Space::Medium, Ui::Space::Small);
    // Each call adds a stretch before its label except the first, so the four items get three
    // stretches between them and sit spread across the ribbon.
    auto item = [&](const char* name) {
        QLabel* l = Ui::label(QString(), ribbon, Ui::Text::Strong);
        l->setObjectName(prefix + QStringLiteral("Ribbon") + QLatin1String(name));
        if (row->count())
            row->addStretch(); // the four items spread apart
        row->addWidget(l);
        return l;
    };
    // The order of these calls is the order of the items in the row.
    r.label = item("Label");
    r.period = item("Period");
    r.currency = item("Currency");
    r.count = item("Count");
    into->addWidget(ribbon);
    return r;
}

void StatementRibbon::fill(const StatementFields& f, const QString& periodCaption, const QString& currencyCode,
                           int rowCount) const {
    label->setText(QStringLiteral("نوع التقرير: ") + f.periodLabel);
    period->setText(periodCaption + Ui::cellText(f.from) + QStringLiteral(" ⬅️ ") + Ui::cellText(f.to));
    // Only the exact code "all" gets the fixed two-currency caption; any other code, including an
    // empty one, is shown as given through cellText.
    currency->setText(QStringLiteral("العملة: ") + (currencyCode == QLatin1String("all")
                                                        ? QStringLiteral("جميع العملات (SYP + USD)")
                                                        : Ui::cellText(currencyCode)));
    // The count is the caller's rowCount, not something taken from f.
    count->setText(QStringLiteral("عدد العمليات: ") + QString::number(rowCount));
}
