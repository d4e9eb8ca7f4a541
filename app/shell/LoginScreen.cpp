/*
 * Shows the desktop login card and sends the login. LoginScreen owns a LoginScreenState, which
 * builds the widgets, holds the view state (loading flag, error text, remember choice) and
 * rewrites the widgets from that state in refreshView after each change. After the first frame it
 * takes the keyboard and asks AppState for the saved login, which fills only the fields the user
 * has not touched. Submitting posts to /auth/login; a non-guest success stores the token and user
 * in AppState, saves the credentials and calls the success callback. The settings dialog changes
 * AppState's API address.
 */
#include "LoginScreen.h"

#include "core/Api.h"
#include "core/AppState.h"
#include "core/FirstFrame.h"
#include "ui/MessageBar.h"
#include "core/TextForm.h"
#include "ui/Checkable.h"
#include "ui/Dialog.h"
#include "ui/ProgressRing.h"
#include "ui/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>
#include <stdexcept>

namespace {

const QString kEmptyFields = QStringLiteral("يرجى إدخال البريد الإلكتروني وكلمة المرور.");
const QString kGuestRefused = QStringLiteral("⛔ عذراً: حسابات الزوار لا يمكنها فتح تطبيق الكومبيوتر. التطبيق مخصص "
                                             "لطاقم وموظفي الفنادق فقط.");
const QString kLoginFailed = QStringLiteral("فشل تسجيل الدخول، يرجى التأكد من البيانات المدخلة.");
const QString kLoginButton = QStringLiteral("تسجيل الدخول للنظام");
// The address that the local-server chip writes into the server field.
const QString kLocalServer = QStringLiteral("http://127.0.0.1:8000/api");

// Built again on every call, so the message names the API address in force when the request
// failed.
QString connectionFailed() {
    return QStringLiteral("تعذر الاتصال بخادم النظام (") + AppState::apiUrl +
           QStringLiteral("). تأكد من تشغيل السيرفر.");
}

// Symbols are drawn once into pictures: the asset folder carries no image set, and Qt decodes a
// colour emoji's image again at every measurement and every paint of a text that shows it. The
// sizes are those of the screen's texts, so that no font size is loaded for a picture alone.
QPixmap glyphPicture(const QString& glyph, const QFont& font, const QSize& box, const QColor& color) {
    // The pixmap is allocated in device pixels and tagged with the application's ratio, so it is
    // drawn at the logical size of box yet stays sharp on dense screens. It is filled transparent
    // so that only the glyph shows.
    const qreal dpr = qApp->devicePixelRatio();
    QPixmap pixmap(box * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setFont(font);
    p.setPen(color);
    p.drawText(QRect(QPoint(0, 0), box), Qt::AlignCenter, glyph);
    p.end();
    return pixmap;
}

// A copy of the application font that differs only in its pixel size.
QFont sizedFont(int pixelSize) {
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    return font;
}

// The glyph fills 5/7 of the icon, at the size of the notice's "📢".
QIcon glyphIcon(const QString& glyph, const QColor& color = Ui::colour(Ui::Colour::TextSecondary)) {
    return QIcon(glyphPicture(glyph, sizedFont(Ui::FontSize::Icon), QSize(28, 28), color));
}

// A label that shows an emoji as a picture of the size its text would take.
QLabel* emojiLabel(const QString& emoji, QWidget* parent, Ui::Text look, int pixelSize) {
    // The label carries no text. Its picture is as big as the font measures the emoji to be, so it
    // takes the room the text would, and the accessible name keeps the emoji readable by assistive
    // tools.
    QLabel* label = Ui::label(QString(), parent, look);
    const QFont font = sizedFont(pixelSize);
    label->setPixmap(glyphPicture(emoji, font, QFontMetrics(font).size(0, emoji), Qt::black));
    label->setAccessibleName(emoji);
    return label;
}

QLabel* makeLabel(const QString& text, QWidget* parent, Ui::Text look = Ui::Text::Body,
                  Ui::Tone tone = Ui::Tone::Neutral) {
    QLabel* label = Ui::label(text, parent, look, tone);
    label->setWordWrap(true);
    return label;
}

} // namespace

// Holds the login screen's logic and state apart from the widget. LoginScreen creates it in its
// constructor and forwards its first show to it.
class LoginScreenState : public QObject {
public:
    explicit LoginScreenState(LoginScreen* screen);

    void refreshView();
    void _submitLogin();
    void _showServerSettings();
    void _onShown();

private:
    void _buildView();
    void _watchUserEdits();
    void _takeKeyboard();
    void _readSavedCredentials();
    void _applySavedCredentials(const std::optional<SavedCredentialsRecord>& saved);
    void _onLoginReply(const Api::Result& result, const QString& email, const QString& password);

    LoginScreen* m_screen;

    // Input widgets (the controllers) and the state that the view is derived from.
    QLineEdit* emailController = nullptr;
    // The view state below is the single source for refreshView; handlers change it and then call
    // refreshView.
    QLineEdit* passwordController = nullptr;
    // True from a sent login until its reply. It blocks a second submit and swaps the button label
    // for the spinner.
    bool isLoading = false;
    // The error box is shown whenever this holds a value, even an empty text.
    std::optional<QString> errorMessage;
    // Starts true and changes only through the saved login or the check box.
    bool rememberMe = true;

    // What the user has changed by hand since the screen opened: the remembered login, which
    // arrives whenever the keyring answers, never overwrites it.
    bool emailEdited = false;
    bool passwordEdited = false;
    bool rememberEdited = false;
    // Set by the first sent login and never cleared, so a saved login that arrives later is
    // ignored.
    bool submitted = false;
    // True only while _applySavedCredentials writes to the widgets, so the change signals it
    // causes are not counted as the user's.
    bool m_applying = false;
    bool m_shownOnce = false;

    QLabel* m_errorBox = nullptr;
    QCheckBox* m_rememberCheck = nullptr;
    QPushButton* m_loginButton = nullptr;
    Ui::ProgressRing* m_spinner = nullptr;
};

// The edit watchers are connected last. The first refreshView may set the check box to match
// rememberMe, and that toggle must not count as a user edit.
LoginScreenState::LoginScreenState(LoginScreen* screen) : m_screen(screen) {
    _buildView();
    refreshView();
    _watchUserEdits();
    // The keyring may take its time (or never answer): the screen is shown and usable first.
    FirstFrame::after(m_screen, [this] {
        _takeKeyboard();
        _readSavedCredentials();
    });
}

// Only the first show moves the focus; any later show leaves it where the user put it.
void LoginScreenState::_onShown() {
    // Typing starts in the e-mail field (Qt would pick the first control, the settings button).
    if (!m_shownOnce)
        emailController->setFocus(Qt::OtherFocusReason);
    m_shownOnce = true;
}

void LoginScreenState::_takeKeyboard() {
    // Unless the user has gone elsewhere on the card already: the window's own first focus (the
    // host gives it to its content) does not count.
    QWidget* window = m_screen->window();
    // A null focus widget is no descendant of the screen, so with nothing focused the field takes
    // the focus.
    if (!m_screen->isAncestorOf(window->focusWidget()))
        emailController->setFocus(Qt::OtherFocusReason);
    // With no window manager nothing else gives the window the keyboard at start.
    if (!QApplication::activeWindow())
        window->activateWindow();
}

void LoginScreenState::_watchUserEdits() {
    // Every change that the remembered login did not make counts as the user's.
    connect(emailController, &QLineEdit::textChanged, this, [this] { emailEdited |= !m_applying; });
    connect(passwordController, &QLineEdit::textChanged, this, [this] { passwordEdited |= !m_applying; });
    connect(m_rememberCheck, &QCheckBox::toggled, this, [this] { rememberEdited |= !m_applying; });
}

void LoginScreenState::_readSavedCredentials() {
    // The answer can come at any time. rememberedLoginRead is emitted after every answer,
    // including an empty one or one that arrives after a submit.
    AppState::loadSavedCredentials(m_screen, [this](const std::optional<SavedCredentialsRecord>& saved) {
        _applySavedCredentials(saved);
        emit m_screen->rememberedLoginRead();
    });
}

void LoginScreenState::_buildView() {
    m_screen->setObjectName(QStringLiteral("loginScreen"));
    m_screen->setAutoFillBackground(true);
    QPalette page = m_screen->palette();
    page.setColor(QPalette::Window, Ui::colour(Ui::Colour::Page));
    m_screen->setPalette(page);

    // Layout: a frameless scroll area fills the screen, and inside it the card sits centred
    // between stretches in both directions.
    auto* outer = new QVBoxLayout(m_screen);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(m_screen);
    scroll->setObjectName(QStringLiteral("loginScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    // Not a stop of its own: a click on the card (its settings button) leaves the keyboard in the field.
    scroll->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(scroll);

    auto* pageWidget = new QWidget(scroll);
    pageWidget->setAutoFillBackground(false);
    scroll->setWidget(pageWidget);
    auto* pageRow = new QHBoxLayout(pageWidget);
    pageRow->setContentsMargins(24, 24, 24, 24);

    QFrame* card = Ui::box(Ui::Box::CardLarge, pageWidget);
    card->setObjectName(QStringLiteral("loginCard"));
    card->setMaximumWidth(500);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto* pageCol = new QVBoxLayout;
    pageCol->addStretch(1);
    pageCol->addWidget(card);
    pageCol->addStretch(1);
    pageRow->addStretch(1);
    // The card's column has stretch factor 100 against 1 on each side, so it takes nearly all the
    // spare width up to the card's 500 maximum. The side stretches then share what is left and
    // keep the card centred.
    pageRow->addLayout(pageCol, 100);
    pageRow->addStretch(1);

    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(32, 24, 32, 28);
    col->setSpacing(12);

    // Top row: the logo in the middle, the settings button at the end.
    auto* top = new QGridLayout;
    QLabel* logo = emojiLabel(QStringLiteral("🏨"), card, Ui::Text::Logo, Ui::FontSize::Logo);
    logo->setObjectName(QStringLiteral("loginLogo"));
    // The logo and the settings button share grid cell 0,0 with different alignments. The logo
    // stays centred on the whole row while the button sits at the trailing top corner.
    top->addWidget(logo, 0, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    auto* settings = new QToolButton(card);
    settings->setObjectName(QStringLiteral("serverSettingsButton"));
    settings->setText(QStringLiteral("⚙"));
    settings->setIcon(glyphIcon(QStringLiteral("⚙")));
    settings->setIconSize(QSize(22, 22));
    settings->setToolTip(QStringLiteral("إعدادات عنوان السيرفر"));
    settings->setAccessibleName(QStringLiteral("إعدادات عنوان السيرفر"));
    settings->setAutoRaise(true);
    settings->setCursor(Qt::PointingHandCursor);
    connect(settings, &QToolButton::clicked, this, [this] { _showServerSettings(); });
    top->addWidget(settings, 0, 0, Qt::AlignTrailing | Qt::AlignTop);
    col->addLayout(top);

    QLabel* title = makeLabel(QStringLiteral("نظام إدارة وتشغيل الفنادق الذكي"), card, Ui::Text::Display);
    title->setObjectName(QStringLiteral("loginTitle"));
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    QLabel* subtitle = makeLabel(QStringLiteral("محطة العمل المكتبي الشاملة (حجوزات، غرف، محاسبة، فواتير، رسائل)"),
                                 card, Ui::Text::Muted);
    subtitle->setObjectName(QStringLiteral("loginSubtitle"));
    subtitle->setAlignment(Qt::AlignCenter);
    col->addWidget(subtitle);

    QFrame* notice = Ui::box(Ui::Box::Tinted, card, Ui::Tone::Yellow);
    notice->setObjectName(QStringLiteral("loginNotice"));
    auto* noticeRow = new QHBoxLayout(notice);
    noticeRow->setContentsMargins(12, 10, 12, 10);
    noticeRow->addWidget(emojiLabel(QStringLiteral("📢"), notice, Ui::Text::Icon, Ui::FontSize::Icon), 0, Qt::AlignTop);
    auto* noticeText = new QVBoxLayout;
    QLabel* noticeHeading = makeLabel(QStringLiteral("للتسجيل لحساب جديد راجع المسؤول عن الموقع"), notice,
                                      Ui::Text::ToneDark, Ui::Tone::Yellow);
    QFont bold = noticeHeading->font();
    bold.setBold(true);
    noticeHeading->setFont(bold);
    noticeText->addWidget(noticeHeading);
    QLabel* noticeLine = makeLabel(QStringLiteral("الدخول مسموح فقط لموظفي الفندق من رتبة مدير إلى أدنى رتبة وظيفية. "
                                                  "حسابات الزوار لا يمكنها فتح هذا التطبيق."),
                                   notice, Ui::Text::ToneDark, Ui::Tone::Yellow);
    QFont small = noticeLine->font();
    small.setPixelSize(Ui::FontSize::Small);
    noticeLine->setFont(small);
    noticeText->addWidget(noticeLine);
    noticeRow->addLayout(noticeText, 1);
    col->addWidget(notice);

    // Starts empty; refreshView sets its text and whether it is shown.
    m_errorBox = Ui::note(QString(), Ui::Tone::Danger, card);
    QFont errorFont = m_errorBox->font();
    errorFont.setBold(true);
    m_errorBox->setFont(errorFont);
    m_errorBox->setObjectName(QStringLiteral("loginError"));
    m_errorBox->setTextInteractionFlags(Qt::TextSelectableByMouse);
    col->addWidget(m_errorBox);

    const QString emailText = QStringLiteral("ادخل الايميل");
    emailController = Ui::field(QStringLiteral("emailField"), emailText, card, emailText);
    emailController->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    emailController->addAction(glyphIcon(QStringLiteral("✉")), QLineEdit::LeadingPosition);
    col->addWidget(Ui::label(emailText, card));
    // Takes the label just added as the layout's last item and binds the field to it as its buddy.
    static_cast<QLabel*>(col->itemAt(col->count() - 1)->widget())->setBuddy(emailController);
    col->addWidget(emailController);

    const QString passwordText = QStringLiteral("كلمة المرور");
    passwordController = Ui::field(QStringLiteral("passwordField"), passwordText, card, passwordText);
    passwordController->setEchoMode(QLineEdit::Password);
    passwordController->addAction(glyphIcon(QStringLiteral("🔒")), QLineEdit::LeadingPosition);
    col->addWidget(Ui::label(passwordText, card));
    static_cast<QLabel*>(col->itemAt(col->count() - 1)->widget())->setBuddy(passwordController);
    col->addWidget(passwordController);

    m_rememberCheck = new Ui::CheckBox(QStringLiteral("حفظ بياناتي"), card);
    m_rememberCheck->setObjectName(QStringLiteral("rememberCheck"));
    m_rememberCheck->setAccessibleName(QStringLiteral("حفظ بياناتي"));
    // A toggle by the user updates rememberMe. refreshView then finds the box already matching and
    // does not set it again.
    connect(m_rememberCheck, &QCheckBox::toggled, this, [this](bool checked) {
        rememberMe = checked;
        refreshView();
    });
    col->addWidget(m_rememberCheck);

    m_loginButton = Ui::button(kLoginButton, QStringLiteral("loginButton"), card, Ui::Button::Filled, Ui::Tone::Accent);
    m_loginButton->setAutoDefault(false);
    m_loginButton->setDefault(false);
    m_loginButton->setMinimumHeight(44);
    QFont buttonFont = m_loginButton->font();
    buttonFont.setPixelSize(Ui::FontSize::Emphasis);
    buttonFont.setBold(true);
    m_loginButton->setFont(buttonFont);
    connect(m_loginButton, &QPushButton::clicked, this, [this] { _submitLogin(); });
    // A layout inside the button centres the spinner over it. The spinner ignores the mouse, so
    // clicks reach the button itself.
    auto* buttonRow = new QHBoxLayout(m_loginButton);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    // The small white ring in place of the label while the login is under way.
    m_spinner = new Ui::ProgressRing(m_loginButton, 20, Ui::colour(Ui::Colour::TextOnFill));
    m_spinner->setObjectName(QStringLiteral("loginSpinner"));
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    buttonRow->addWidget(m_spinner, 0, Qt::AlignCenter);
    col->addWidget(m_loginButton);

    QLabel* footnote = makeLabel(QStringLiteral("جميع البيانات والعمليات متزامنة لحظياً وبشكل كامل مع خادم الموقع."),
                                 card, Ui::Text::Small);
    QPalette faint = footnote->palette();
    faint.setColor(QPalette::WindowText, Ui::colour(Ui::Colour::TextFaint));
    footnote->setPalette(faint);
    footnote->setAlignment(Qt::AlignCenter);
    col->addWidget(footnote);
}

// Example: the saved e-mail is a@x and the user has typed b@y. The e-mail is kept and sameEmail is
// false, so no password is filled. If the user typed " a@x ", the trimmed text matches and the
// saved password is filled.
void LoginScreenState::_applySavedCredentials(const std::optional<SavedCredentialsRecord>& saved) {
    // Too late once a login has been sent with what the user chose.
    if (!saved || submitted)
        return;
    m_applying = true;
    const bool emailFilled = saved->email && !emailEdited;
    if (emailFilled)
        emailController->setText(*saved->email);
    // The password belongs to the remembered e-mail: not beside another one the user typed.
    const bool sameEmail = !emailEdited || TextForm::trim(emailController->text()) == saved->email.value_or(QString());
    if (saved->password && !passwordEdited && sameEmail)
        passwordController->setText(*saved->password);
    // The saved remember choice applies only if the user has not toggled the box. The refreshView
    // that follows sets the box while m_applying is still true, so that change is not counted as
    // the user's.
    if (!rememberEdited)
        rememberMe = saved->rememberMe;
    refreshView();
    m_applying = false;
    // With the e-mail remembered the user goes on with the password.
    if (emailFilled && !emailController->text().isEmpty() && m_screen->window()->focusWidget() == emailController)
        passwordController->setFocus(Qt::OtherFocusReason);
}

// Safe to call any number of times. The check box is set only when it differs from rememberMe,
// which avoids a needless toggled signal and the refreshView it would trigger.
void LoginScreenState::refreshView() {
    Ui::setNoteText(m_errorBox, errorMessage.value_or(QString()));
    m_errorBox->setVisible(errorMessage.has_value());
    if (m_rememberCheck->isChecked() != rememberMe)
        m_rememberCheck->setChecked(rememberMe);
    m_loginButton->setEnabled(!isLoading);
    // The label is cleared while loading so that only the spinner shows, and it returns when
    // loading ends.
    m_loginButton->setText(isLoading ? QString() : kLoginButton);
    m_spinner->setVisible(isLoading);
}

void LoginScreenState::_submitLogin() {
    // Guards against a second request while one is in flight. The button is disabled then, but
    // _submitLogin is public.
    if (isLoading)
        return;
    // The e-mail is trimmed; the password is sent exactly as typed, spaces included.
    const QString email = TextForm::trim(emailController->text());
    const QString password = passwordController->text();
    if (email.isEmpty() || password.isEmpty()) {
        errorMessage = kEmptyFields;
        refreshView();
        return;
    }
    // submitted is set before sending, so a saved login that arrives during or after the request
    // is not applied.
    isLoading = true;
    submitted = true;
    errorMessage.reset();
    refreshView();

    Json body = Json::object();
    body["email"] = ss(email);
    body["password"] = ss(password);
    body["client_type"] = "desktop";
    Api::Request r = Api::post(QStringLiteral("/auth/login"), body);
    r.withAuth = false;
    r.test = Api::Test::StatusSuccess;
    // The callback captures the e-mail and password by value, so the credentials saved on success
    // are the ones sent, even if the fields change meanwhile.
    Api::send(m_screen, r,
              [this, email, password](const Api::Result& result) { _onLoginReply(result, email, password); });
}

void LoginScreenState::_onLoginReply(const Api::Result& result, const QString& email, const QString& password) {
    switch (result.outcome) {
    case Api::Outcome::Success: {
        // Everything is checked before anything is kept, so a malformed reply leaves no half session.
        const Json& user = jsonAt(result.reply, "user");
        // A null user passes this check; any other value that is not an object throws before
        // AppState is touched.
        if (!user.is_null() && !user.is_object())
            throw std::runtime_error("'user' is not an object");
        const Json& role = jsonAt(user, "role");
        // A guest account stores nothing. The break leads to clearing isLoading and showing the
        // refusal.
        if (role.is_string() && role.get<std::string>() == "guest") {
            errorMessage = kGuestRefused;
            break;
        }
        const Json& token = jsonAt(result.reply, "token");
        if (!token.is_null() && !token.is_string())
            throw std::runtime_error("'token' is not a text");
        // Without a token, any earlier authToken is reset, so it cannot carry over from a previous
        // session.
        if (token.is_string())
            AppState::authToken = qs(token.get<std::string>());
        else
            AppState::authToken.reset();
        AppState::currentUser = user;
        // The current remember choice is passed along with the credentials that were sent.
        AppState::saveCredentials(email, password, rememberMe);
        isLoading = false;
        // The view is not refreshed on success; control passes to the callback, which may be empty
        // and is then skipped.
        if (const auto& done = m_screen->onLoginSuccess())
            done();
        return;
    }
    case Api::Outcome::Failure:
        // The server's message is shown, with kLoginFailed passed to result.message.
        errorMessage = result.message(kLoginFailed);
        break;
    case Api::Outcome::Error:
        // An error outcome names the API address the request was sent to.
        errorMessage = connectionFailed();
        break;
    }
    isLoading = false;
    refreshView();
}

void LoginScreenState::_showServerSettings() {
    // The screen's child: it goes with the screen, and then answers nothing.
    auto* dialog = new Ui::Dialog(m_screen, QStringLiteral("serverSettingsDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setClosesOnOutsideClick(true); // like "إلغاء": nothing is saved
    dialog->setMinimumWidth(460);
    dialog->setTitle(QStringLiteral("إعدادات عنوان السيرفر (API URL)"));
    QFont headingFont = dialog->titleLabel()->font();
    headingFont.setPixelSize(Ui::FontSize::Heading);
    dialog->titleLabel()->setFont(headingFont);
    QWidget* body = dialog->bodyWidget();
    QVBoxLayout* col = dialog->body();
    QLabel* lead =
        makeLabel(QStringLiteral("يمكنك تغيير رابط الخادم والاتصال بالسيرفر السحابي أو السيرفر المحلي:"), body);
    QPalette secondary = lead->palette();
    secondary.setColor(QPalette::WindowText, Ui::colour(Ui::Colour::TextSecondary));
    lead->setPalette(secondary);
    col->addWidget(lead);

    const QString fieldText = QStringLiteral("رابط الخادم");
    QLineEdit* field = Ui::field(QStringLiteral("serverUrlField"), fieldText, body, fieldText);
    field->setText(AppState::apiUrl);
    field->addAction(glyphIcon(QStringLiteral("🔗")), QLineEdit::LeadingPosition);
    QLabel* fieldLabel = Ui::label(fieldText, body);
    fieldLabel->setBuddy(field);
    col->addWidget(fieldLabel);
    col->addWidget(field);

    auto* chips = new QHBoxLayout;
    // A chip only writes its preset into the field; nothing is saved until the Save button is
    // pressed.
    auto addChip = [&](const char* name, const QString& text, const QString& glyph, const QString& url) {
        QPushButton* chip = Ui::button(text, QLatin1String(name), body, Ui::Button::Soft, Ui::Tone::Accent, text);
        chip->setIcon(glyphIcon(glyph, Ui::strong(Ui::Tone::Accent)));
        connect(chip, &QPushButton::clicked, field, [field, url] { field->setText(url); });
        chips->addWidget(chip);
    };
    addChip("presetCloudChip", QStringLiteral("السيرفر السحابي المباشر"), QStringLiteral("☁"), AppState::defaultApiUrl);
    addChip("presetLocalChip", QStringLiteral("سيرفر محلي (Localhost)"), QStringLiteral("💻"), kLocalServer);
    chips->addStretch(1);
    col->addLayout(chips);

    dialog->addActionStretch();
    dialog->addCancel(QStringLiteral("serverCancelButton"));
    QPushButton* save = dialog->addAction(QStringLiteral("حفظ"), QStringLiteral("serverSaveButton"), Ui::Button::Filled,
                                          Ui::Tone::Accent);
    connect(save, &QPushButton::clicked, dialog, &QDialog::accept);

    // finished fires for Save, Cancel and an outside click alike, and only Accepted saves. The
    // message shows AppState::apiUrl as read after saveApiUrl has run.
    connect(dialog, &QDialog::finished, dialog, [this, field](int result) {
        if (result != QDialog::Accepted)
            return;
        AppState::saveApiUrl(TextForm::trim(field->text()));
        MessageBar::show(m_screen, QStringLiteral("تم حفظ وتحديث عنوان الخادم إلى: ") + AppState::apiUrl);
    });
    // open() shows the dialog window-modal and returns at once, so the outcome arrives only
    // through finished.
    dialog->open();
}

LoginScreen::LoginScreen(std::function<void()> onLoginSuccess, QWidget* parent)
    : QWidget(parent), m_onLoginSuccess(std::move(onLoginSuccess)) {
    // The state builds and wires all the widgets in its own constructor, so the screen is complete
    // once this returns.
    m_state = std::make_unique<LoginScreenState>(this);
}

LoginScreen::~LoginScreen() = default;

// The base class handles the event first; then the state moves the focus on the first show only.
void LoginScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_state->_onShown();
}
