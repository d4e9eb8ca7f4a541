#include "SettingsAndLanguageDialog.h"

#include "UserCard.h"
#include "core/AppLocale.h"
#include "core/AppState.h"
#include "core/Json.h"
#include "core/TextForm.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {} // namespace

class SettingsAndLanguageDialogState {
public:
    QString _selectedLocale;

    QLabel* title = nullptr;
    QToolButton* closeButton = nullptr;
    QLabel* avatar = nullptr;
    QLabel* userName = nullptr;
    QLabel* userRole = nullptr;
    QLabel* languageLabel = nullptr;
    QPushButton* tileAr = nullptr;
    QPushButton* tileEn = nullptr;
    QPushButton* logoutButton = nullptr;
};

SettingsAndLanguageDialog::SettingsAndLanguageDialog(std::function<void()> onLogoutRequested, QWidget* parent)
    : QDialog(parent), m_onLogoutRequested(std::move(onLogoutRequested)),
      d(std::make_unique<SettingsAndLanguageDialogState>()) {
    setObjectName(QStringLiteral("settingsDialog"));
    setModal(true);
    setFixedWidth(440);
    setStyleSheet(QStringLiteral("#settingsDialog{background:white;}"));
    d->_selectedLocale = AppLocale::current();

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 20, 24, 24);
    col->setSpacing(14);

    auto* head = new QHBoxLayout;
    d->title = new QLabel(this);
    d->title->setObjectName(QStringLiteral("settingsTitle"));
    d->title->setStyleSheet(QStringLiteral("font-size:17px;font-weight:bold;color:#0F172A;"));
    d->closeButton = new QToolButton(this);
    d->closeButton->setObjectName(QStringLiteral("settingsCloseButton"));
    d->closeButton->setText(QStringLiteral("✕"));
    d->closeButton->setAutoRaise(true);
    connect(d->closeButton, &QToolButton::clicked, this, [this] { reject(); });
    head->addWidget(d->title, 1);
    head->addWidget(d->closeButton);
    col->addLayout(head);

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("settingsUserCard"));
    card->setStyleSheet(
        QStringLiteral("#settingsUserCard{background:#F8FAFC;border:1px solid #E2E8F0;border-radius:12px;}"));
    auto* cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(14, 12, 14, 12);
    d->avatar = new QLabel(card);
    d->avatar->setObjectName(QStringLiteral("settingsAvatar"));
    d->avatar->setFixedSize(48, 48);
    d->avatar->setAlignment(Qt::AlignCenter);
    d->avatar->setStyleSheet(
        QStringLiteral("background:#1D4ED8;color:white;border-radius:24px;font-size:20px;font-weight:bold;"));
    cardRow->addWidget(d->avatar);
    auto* who = new QVBoxLayout;
    d->userName = new QLabel(card);
    d->userName->setObjectName(QStringLiteral("settingsUserName"));
    d->userName->setStyleSheet(QStringLiteral("font-weight:bold;font-size:15px;color:#0F172A;"));
    d->userRole = new QLabel(card);
    d->userRole->setObjectName(QStringLiteral("settingsUserRole"));
    d->userRole->setStyleSheet(QStringLiteral("color:#64748B;"));
    who->addWidget(d->userName);
    who->addWidget(d->userRole);
    cardRow->addLayout(who, 1);
    col->addWidget(card);

    d->languageLabel = new QLabel(this);
    d->languageLabel->setObjectName(QStringLiteral("settingsLanguageLabel"));
    d->languageLabel->setStyleSheet(QStringLiteral("font-weight:bold;color:#334155;"));
    col->addWidget(d->languageLabel);

    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    auto makeTile = [this](const QString& code) {
        auto* tile = new QPushButton(this);
        tile->setObjectName(QStringLiteral("langTile_") + code);
        tile->setMinimumHeight(72);
        tile->setCursor(Qt::PointingHandCursor);
        connect(tile, &QPushButton::clicked, this, [this, code] { _changeLanguage(code); });
        return tile;
    };
    d->tileAr = makeTile(QStringLiteral("ar"));
    d->tileEn = makeTile(QStringLiteral("en"));
    tiles->addWidget(d->tileAr, 1);
    tiles->addWidget(d->tileEn, 1);
    col->addLayout(tiles);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color:#E2E8F0;"));
    col->addWidget(divider);

    d->logoutButton = new QPushButton(this);
    d->logoutButton->setObjectName(QStringLiteral("dialogLogoutButton"));
    d->logoutButton->setMinimumHeight(44);
    d->logoutButton->setStyleSheet(QStringLiteral("QPushButton{background:#DC2626;color:white;border:none;"
                                                  "border-radius:10px;font-weight:bold;font-size:14px;}"
                                                  "QPushButton:hover{background:#B91C1C;}"));
    connect(d->logoutButton, &QPushButton::clicked, this, [this] {
        if (m_onLogoutRequested)
            m_onLogoutRequested();
    });
    col->addWidget(d->logoutButton);

    connect(AppLocale::notifier(), &AppLocale::changed, this, [this] { refreshView(); });
    refreshView();
}

SettingsAndLanguageDialog::~SettingsAndLanguageDialog() = default;

QString SettingsAndLanguageDialog::selectedLocale() const {
    return d->_selectedLocale;
}

void SettingsAndLanguageDialog::_changeLanguage(const QString& code) {
    d->_selectedLocale = code;
    refreshView();
    AppLocale::setLocale(code);
}

void SettingsAndLanguageDialog::refreshView() {
    setLayoutDirection(AppLocale::direction());

    const QString heading =
        AppLocale::tr(QStringLiteral("إعدادات النظام واللغة"), QStringLiteral("System Settings & Language"));
    setWindowTitle(heading);
    d->title->setText(QStringLiteral("⚙️ ") + heading);
    const QString closeText = AppLocale::tr(QStringLiteral("إغلاق"), QStringLiteral("Close"));
    d->closeButton->setToolTip(closeText);
    d->closeButton->setAccessibleName(closeText);

    const QString name = UserCard::text("name");
    d->avatar->setText(UserCard::initialOf(name));
    d->userName->setText(name);
    UserCard::alignToStart(d->userName);
    d->userRole->setText(AppLocale::tr(QStringLiteral("الدور: "), QStringLiteral("Role: ")) + UserCard::text("role") +
                         QStringLiteral(" · ") + UserCard::text("hotel_name"));

    d->languageLabel->setText(
        AppLocale::tr(QStringLiteral("اختيار لغة النظام (Language)"), QStringLiteral("System Language")));

    auto drawTile = [this](QPushButton* tile, const QString& code, const QString& flag, const QString& label) {
        const bool selected = d->_selectedLocale == code;
        tile->setText(flag + QLatin1Char('\n') + label + (selected ? QStringLiteral("  ✓") : QString()));
        tile->setAccessibleName(label);
        tile->setProperty("selected", selected);
        tile->setStyleSheet(selected ? QStringLiteral("QPushButton{background:#EFF6FF;color:#1D4ED8;font-weight:bold;"
                                                      "border:2px solid #1D4ED8;border-radius:12px;}")
                                     : QStringLiteral("QPushButton{background:white;color:#334155;"
                                                      "border:1px solid #CBD5E1;border-radius:12px;}"));
    };
    drawTile(d->tileAr, QStringLiteral("ar"), QStringLiteral("🇸🇾"), QStringLiteral("العربية (RTL)"));
    drawTile(d->tileEn, QStringLiteral("en"), QStringLiteral("🇬🇧"), QStringLiteral("English (LTR)"));

    d->logoutButton->setText(QStringLiteral("🚪 ") + AppLocale::tr(QStringLiteral("تسجيل الخروج من النظام"),
                                                                  QStringLiteral("Logout from System")));
}
