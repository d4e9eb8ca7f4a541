/*
 * Builds the dialog that shows who is logged in, lets the user pick the display language and
 * offers logout. The constructor creates every widget once with empty texts and keeps pointers to
 * them in the state object. refreshView then writes all texts, the layout direction and the tile
 * selection; it runs once at construction and again whenever AppLocale signals a change. A tile
 * click stores its code, redraws and only then asks AppLocale to switch, while the logout button
 * just calls the callback handed to the constructor.
 */
#include "SettingsAndLanguageDialog.h"

#include "UserCard.h"
#include "core/AppLocale.h"
#include "core/AppState.h"
#include "core/Json.h"
#include "core/TextForm.h"

#include "ui/Avatar.h"
#include "ui/Badges.h"
#include "ui/Chips.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

class SettingsAndLanguageDialogState {
public:
    // The language code the tiles mark as chosen. It starts from the current locale and is
    // replaced by _changeLanguage, so the tiles and selectedLocale() follow a pick made here
    // rather than re-reading AppLocale.
    QString _selectedLocale;

    QToolButton* closeButton = nullptr;
    Ui::Avatar* avatar = nullptr;
    QLabel* userName = nullptr;
    QLabel* userRole = nullptr;
    QLabel* languageLabel = nullptr;
    Ui::SelectionTile* tileAr = nullptr;
    Ui::SelectionTile* tileEn = nullptr;
    QPushButton* logoutButton = nullptr;
};

SettingsAndLanguageDialog::SettingsAndLanguageDialog(std::function<void()> onLogoutRequested, QWidget* parent)
    : Ui::Dialog(parent, QStringLiteral("settingsDialog"), 440), m_onLogoutRequested(std::move(onLogoutRequested)),
      d(std::make_unique<SettingsAndLanguageDialogState>()) {
    setClosesOnOutsideClick(true);
    // Taken before the first refreshView so the tile of the language already in use starts out
    // ticked.
    d->_selectedLocale = AppLocale::current();
    Ui::setBox(this, Ui::Box::Plain);
    layout()->setContentsMargins(24, 20, 24, 24);
    layout()->setSpacing(14);
    body()->setSpacing(14);

    titleLabel()->setObjectName(QStringLiteral("settingsTitle"));
    // Kept in the state because its tooltip and accessible name are rewritten in each language by
    // refreshView.
    d->closeButton = addCloseButton(QStringLiteral("settingsCloseButton"));

    auto* card = Ui::box(Ui::Box::Surface, bodyWidget());
    card->setObjectName(QStringLiteral("settingsUserCard"));
    auto* cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(14, 12, 14, 12);
    d->avatar = new Ui::Avatar(card, 48);
    d->avatar->setObjectName(QStringLiteral("settingsAvatar"));
    cardRow->addWidget(d->avatar);
    auto* who = new QVBoxLayout;
    d->userName = Ui::label(QString(), card, Ui::Text::Heading);
    d->userName->setObjectName(QStringLiteral("settingsUserName"));
    d->userRole = Ui::label(QString(), card, Ui::Text::Muted);
    d->userRole->setObjectName(QStringLiteral("settingsUserRole"));
    who->addWidget(d->userName);
    who->addWidget(d->userRole);
    cardRow->addLayout(who, 1);
    body()->addWidget(card);

    d->languageLabel = Ui::label(QString(), bodyWidget(), Ui::Text::Strong);
    d->languageLabel->setObjectName(QStringLiteral("settingsLanguageLabel"));
    body()->addWidget(d->languageLabel);

    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    // Each tile gets the object name "langTile_" plus its code, and its click passes that code,
    // captured by value, to _changeLanguage. The tiles start with empty text; drawTile fills them.
    auto makeTile = [this](const QString& code) {
        auto* tile = new Ui::SelectionTile(QString(), QStringLiteral("langTile_") + code, bodyWidget());
        tile->setMinimumHeight(72);
        connect(tile, &QPushButton::clicked, this, [this, code] { _changeLanguage(code); });
        return tile;
    };
    d->tileAr = makeTile(QStringLiteral("ar"));
    d->tileEn = makeTile(QStringLiteral("en"));
    tiles->addWidget(d->tileAr, 1);
    tiles->addWidget(d->tileEn, 1);
    body()->addLayout(tiles);

    body()->addWidget(Ui::divider(bodyWidget()));

    d->logoutButton =
        Ui::button(QString(), QStringLiteral("dialogLogoutButton"), bodyWidget(), Ui::Button::Filled, Ui::Tone::Danger);
    d->logoutButton->setMinimumHeight(44);
    // The callback may be empty; calling an empty std::function would throw, so it is tested
    // first.
    connect(d->logoutButton, &QPushButton::clicked, this, [this] {
        if (m_onLogoutRequested)
            m_onLogoutRequested();
    });
    body()->addWidget(d->logoutButton);

    // The dialog is the connection's context, so Qt drops the connection when the dialog is
    // destroyed. The call that follows fills every text for the first time.
    connect(AppLocale::notifier(), &AppLocale::changed, this, [this] { refreshView(); });
    refreshView();
}

SettingsAndLanguageDialog::~SettingsAndLanguageDialog() = default;

QString SettingsAndLanguageDialog::selectedLocale() const {
    return d->_selectedLocale;
}

// The code is stored and the view redrawn before AppLocale::setLocale, so the tick and the
// direction already match the new choice when the switch goes out.
void SettingsAndLanguageDialog::_changeLanguage(const QString& code) {
    d->_selectedLocale = code;
    refreshView();
    AppLocale::setLocale(code);
}

void SettingsAndLanguageDialog::refreshView() {
    // Mirrors the whole dialog with the locale, for example right-to-left for Arabic, which is why
    // it can stay open across a switch.
    setLayoutDirection(AppLocale::direction());

    const QString heading =
        AppLocale::tr(QStringLiteral("إعدادات النظام واللغة"), QStringLiteral("System Settings & Language"));
    setTitle(QStringLiteral("⚙️ ") + heading, Ui::Tone::Neutral, heading);
    const QString closeText = AppLocale::tr(QStringLiteral("إغلاق"), QStringLiteral("Close"));
    d->closeButton->setToolTip(closeText);
    d->closeButton->setAccessibleName(closeText);

    // The avatar shows the initial that UserCard derives from the same name shown beside it.
    const QString name = UserCard::text("name");
    d->avatar->setText(UserCard::initialOf(name));
    d->userName->setText(name);
    UserCard::alignToStart(d->userName);
    // The role line joins the caption, the user's role, a middle dot and the hotel name, in that
    // order.
    d->userRole->setText(AppLocale::tr(QStringLiteral("الدور: "), QStringLiteral("Role: ")) + UserCard::text("role") +
                         QStringLiteral(" · ") + UserCard::text("hotel_name"));

    d->languageLabel->setText(
        AppLocale::tr(QStringLiteral("اختيار لغة النظام (Language)"), QStringLiteral("System Language")));

    // A tile reads its flag, a line break and its label, plus a tick when its code is the selected
    // one: with "en" selected, the English tile gets "  ✓" and the Arabic one does not. The
    // accessible name is the bare label, without flag or tick.
    auto drawTile = [this](Ui::SelectionTile* tile, const QString& code, const QString& flag, const QString& label) {
        const bool selected = d->_selectedLocale == code;
        tile->setText(flag + QLatin1Char('\n') + label + (selected ? QStringLiteral("  ✓") : QString()));
        tile->setAccessibleName(label);
        tile->setSelectedTile(selected);
    };
    // The tile labels are not passed through AppLocale::tr, so each language keeps its own name in
    // both languages.
    drawTile(d->tileAr, QStringLiteral("ar"), QStringLiteral("🇸🇾"), QStringLiteral("العربية (RTL)"));
    drawTile(d->tileEn, QStringLiteral("en"), QStringLiteral("🇬🇧"), QStringLiteral("English (LTR)"));

    const QString logoutText =
        AppLocale::tr(QStringLiteral("تسجيل الخروج من النظام"), QStringLiteral("Logout from System"));
    d->logoutButton->setText(QStringLiteral("🚪 ") + logoutText);
    d->logoutButton->setAccessibleName(logoutText);
}
