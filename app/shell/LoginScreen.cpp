#include "LoginScreen.h"

#include "core/Api.h"
#include "core/AppState.h"
#include "core/MessageBar.h"
#include "core/TextForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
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
const QString kLocalServer = QStringLiteral("http://127.0.0.1:8000/api");

QString connectionFailed() {
    return QStringLiteral("تعذر الاتصال بخادم النظام (") + AppState::apiUrl +
           QStringLiteral("). تأكد من تشغيل السيرفر.");
}

// Icons are drawn from symbols: the asset folder carries no image set.
QIcon glyphIcon(const QString& glyph, const QColor& color = QColor(0x47, 0x55, 0x69)) {
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QFont font = QApplication::font();
    font.setPixelSize(28);
    p.setFont(font);
    p.setPen(color);
    p.drawText(pixmap.rect(), Qt::AlignCenter, glyph);
    p.end();
    return QIcon(pixmap);
}

// The small white spinner inside the busy login button.
class LoginSpinner : public QWidget {
public:
    explicit LoginSpinner(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(20, 20);
        m_timer.setInterval(60);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 30) % 360;
            update();
        });
    }

protected:
    void showEvent(QShowEvent*) override { m_timer.start(); }
    void hideEvent(QHideEvent*) override { m_timer.stop(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(Qt::white, 2.5);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // Qt's angles run counter-clockwise in 1/16 degree; the arc turns clockwise.
        p.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), -m_angle * 16, 270 * 16);
    }

private:
    QTimer m_timer;
    int m_angle = 0;
};

QLabel* makeLabel(const QString& text, QWidget* parent, const QString& style = {}) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    if (!style.isEmpty())
        label->setStyleSheet(style);
    return label;
}

} // namespace

class LoginScreenState : public QObject {
public:
    explicit LoginScreenState(LoginScreen* screen);

    void refreshView();
    void _submitLogin();
    void _showServerSettings();

private:
    void _buildView();
    void _applySavedCredentials();
    void _onLoginReply(const Api::Result& result, const QString& email, const QString& password);

    LoginScreen* m_screen;

    // Input widgets (the controllers) and the state that the view is derived from.
    QLineEdit* emailController = nullptr;
    QLineEdit* passwordController = nullptr;
    bool isLoading = false;
    std::optional<QString> errorMessage;
    bool rememberMe = true;

    QLabel* m_errorBox = nullptr;
    QCheckBox* m_rememberCheck = nullptr;
    QPushButton* m_loginButton = nullptr;
    LoginSpinner* m_spinner = nullptr;
};

LoginScreenState::LoginScreenState(LoginScreen* screen) : m_screen(screen) {
    _buildView();
    _applySavedCredentials();
    refreshView();
}

void LoginScreenState::_buildView() {
    m_screen->setObjectName(QStringLiteral("loginScreen"));
    m_screen->setAutoFillBackground(true);
    QPalette page = m_screen->palette();
    page.setColor(QPalette::Window, QColor(0xF1, 0xF5, 0xF9));
    m_screen->setPalette(page);

    auto* outer = new QVBoxLayout(m_screen);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(m_screen);
    scroll->setObjectName(QStringLiteral("loginScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);

    auto* pageWidget = new QWidget(scroll);
    pageWidget->setAutoFillBackground(false);
    scroll->setWidget(pageWidget);
    auto* pageRow = new QHBoxLayout(pageWidget);
    pageRow->setContentsMargins(24, 24, 24, 24);

    auto* card = new QFrame(pageWidget);
    card->setObjectName(QStringLiteral("loginCard"));
    card->setMaximumWidth(500);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    card->setStyleSheet(QStringLiteral("#loginCard{background:white;border-radius:16px;border:1px solid #E2E8F0;}"));
    auto* pageCol = new QVBoxLayout;
    pageCol->addStretch(1);
    pageCol->addWidget(card);
    pageCol->addStretch(1);
    pageRow->addStretch(1);
    pageRow->addLayout(pageCol, 100);
    pageRow->addStretch(1);

    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(32, 24, 32, 28);
    col->setSpacing(12);

    // Top row: the logo in the middle, the settings button at the end.
    auto* top = new QGridLayout;
    auto* logo = new QLabel(QStringLiteral("🏨"), card);
    logo->setObjectName(QStringLiteral("loginLogo"));
    logo->setStyleSheet(QStringLiteral("font-size:48px;"));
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

    auto* title = makeLabel(QStringLiteral("نظام إدارة وتشغيل الفنادق الذكي"), card,
                            QStringLiteral("font-size:22px;font-weight:bold;color:#1E293B;"));
    title->setObjectName(QStringLiteral("loginTitle"));
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    auto* subtitle = makeLabel(QStringLiteral("محطة العمل المكتبي الشاملة (حجوزات، غرف، محاسبة، فواتير، رسائل)"), card,
                               QStringLiteral("font-size:13px;color:#64748B;"));
    subtitle->setObjectName(QStringLiteral("loginSubtitle"));
    subtitle->setAlignment(Qt::AlignCenter);
    col->addWidget(subtitle);

    auto* notice = new QFrame(card);
    notice->setObjectName(QStringLiteral("loginNotice"));
    notice->setStyleSheet(
        QStringLiteral("#loginNotice{background:#FEF9C3;border:1px solid #FDE047;border-radius:10px;}"));
    auto* noticeRow = new QHBoxLayout(notice);
    noticeRow->setContentsMargins(12, 10, 12, 10);
    auto* noticeIcon = new QLabel(QStringLiteral("📢"), notice);
    noticeIcon->setStyleSheet(QStringLiteral("font-size:20px;"));
    noticeRow->addWidget(noticeIcon, 0, Qt::AlignTop);
    auto* noticeText = new QVBoxLayout;
    noticeText->addWidget(makeLabel(QStringLiteral("للتسجيل لحساب جديد راجع المسؤول عن الموقع"), notice,
                                    QStringLiteral("font-weight:bold;color:#854D0E;")));
    noticeText->addWidget(makeLabel(QStringLiteral("الدخول مسموح فقط لموظفي الفندق من رتبة مدير إلى أدنى رتبة وظيفية. "
                                                   "حسابات الزوار لا يمكنها فتح هذا التطبيق."),
                                    notice, QStringLiteral("font-size:11px;color:#854D0E;")));
    noticeRow->addLayout(noticeText, 1);
    col->addWidget(notice);

    m_errorBox = makeLabel(QString(), card,
                           QStringLiteral("background:#FEE2E2;color:#B91C1C;border:1px solid #FCA5A5;border-radius:8px;"
                                          "padding:10px;font-weight:bold;"));
    m_errorBox->setObjectName(QStringLiteral("loginError"));
    m_errorBox->setTextInteractionFlags(Qt::TextSelectableByMouse);
    col->addWidget(m_errorBox);

    const QString fieldStyle = QStringLiteral("QLineEdit{border:1px solid #CBD5E1;border-radius:8px;padding:8px;}"
                                              "QLineEdit:focus{border:1px solid #1D4ED8;}");
    const QString emailText = QStringLiteral("ادخل الايميل");
    auto* emailLabel = new QLabel(emailText, card);
    col->addWidget(emailLabel);
    emailController = new QLineEdit(card);
    emailController->setObjectName(QStringLiteral("emailField"));
    emailController->setPlaceholderText(emailText);
    emailController->setAccessibleName(emailText);
    emailController->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    emailController->addAction(glyphIcon(QStringLiteral("✉")), QLineEdit::LeadingPosition);
    emailController->setStyleSheet(fieldStyle);
    emailLabel->setBuddy(emailController);
    col->addWidget(emailController);

    const QString passwordText = QStringLiteral("كلمة المرور");
    auto* passwordLabel = new QLabel(passwordText, card);
    col->addWidget(passwordLabel);
    passwordController = new QLineEdit(card);
    passwordController->setObjectName(QStringLiteral("passwordField"));
    passwordController->setPlaceholderText(passwordText);
    passwordController->setAccessibleName(passwordText);
    passwordController->setEchoMode(QLineEdit::Password);
    passwordController->addAction(glyphIcon(QStringLiteral("🔒")), QLineEdit::LeadingPosition);
    // The hidden characters show as "•" whatever the style's own choice.
    passwordController->setStyleSheet(fieldStyle + QStringLiteral("QLineEdit{lineedit-password-character:8226;}"));
    passwordLabel->setBuddy(passwordController);
    col->addWidget(passwordController);

    m_rememberCheck = new QCheckBox(QStringLiteral("حفظ بياناتي"), card);
    m_rememberCheck->setObjectName(QStringLiteral("rememberCheck"));
    m_rememberCheck->setAccessibleName(QStringLiteral("حفظ بياناتي"));
    connect(m_rememberCheck, &QCheckBox::toggled, this, [this](bool checked) {
        rememberMe = checked;
        refreshView();
    });
    col->addWidget(m_rememberCheck);

    m_loginButton = new QPushButton(kLoginButton, card);
    m_loginButton->setObjectName(QStringLiteral("loginButton"));
    m_loginButton->setAccessibleName(kLoginButton);
    m_loginButton->setAutoDefault(false);
    m_loginButton->setDefault(false);
    m_loginButton->setMinimumHeight(44);
    m_loginButton->setCursor(Qt::PointingHandCursor);
    m_loginButton->setStyleSheet(
        QStringLiteral("QPushButton{background:#1D4ED8;color:white;border:none;border-radius:8px;"
                       "font-size:15px;font-weight:bold;}"
                       "QPushButton:disabled{background:#3B63D8;}"));
    connect(m_loginButton, &QPushButton::clicked, this, [this] { _submitLogin(); });
    auto* buttonRow = new QHBoxLayout(m_loginButton);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    m_spinner = new LoginSpinner(m_loginButton);
    m_spinner->setObjectName(QStringLiteral("loginSpinner"));
    buttonRow->addWidget(m_spinner, 0, Qt::AlignCenter);
    col->addWidget(m_loginButton);

    auto* footnote = makeLabel(QStringLiteral("جميع البيانات والعمليات متزامنة لحظياً وبشكل كامل مع خادم الموقع."), card,
                               QStringLiteral("font-size:11px;color:#94A3B8;"));
    footnote->setAlignment(Qt::AlignCenter);
    col->addWidget(footnote);
}

void LoginScreenState::_applySavedCredentials() {
    const auto saved = AppState::loadSavedCredentials();
    if (!saved)
        return;
    if (saved->email)
        emailController->setText(*saved->email);
    if (saved->password)
        passwordController->setText(*saved->password);
    rememberMe = saved->rememberMe;
    m_rememberCheck->setChecked(rememberMe);
}

void LoginScreenState::refreshView() {
    m_errorBox->setText(errorMessage.value_or(QString()));
    m_errorBox->setVisible(errorMessage.has_value());
    if (m_rememberCheck->isChecked() != rememberMe)
        m_rememberCheck->setChecked(rememberMe);
    m_loginButton->setEnabled(!isLoading);
    m_loginButton->setText(isLoading ? QString() : kLoginButton);
    m_spinner->setVisible(isLoading);
}

void LoginScreenState::_submitLogin() {
    if (isLoading)
        return;
    const QString email = TextForm::trim(emailController->text());
    const QString password = passwordController->text();
    if (email.isEmpty() || password.isEmpty()) {
        errorMessage = kEmptyFields;
        refreshView();
        return;
    }
    isLoading = true;
    errorMessage.reset();
    refreshView();

    Json body = Json::object();
    body["email"] = ss(email);
    body["password"] = ss(password);
    body["client_type"] = "desktop";
    Api::Request r = Api::post(QStringLiteral("/auth/login"), body);
    r.withAuth = false;
    r.test = Api::Test::StatusSuccess;
    Api::send(m_screen, r,
              [this, email, password](const Api::Result& result) { _onLoginReply(result, email, password); });
}

void LoginScreenState::_onLoginReply(const Api::Result& result, const QString& email, const QString& password) {
    switch (result.outcome) {
    case Api::Outcome::Success: {
        // Everything is checked before anything is kept, so a malformed reply leaves no half session.
        const Json& user = jsonAt(result.reply, "user");
        if (!user.is_null() && !user.is_object())
            throw std::runtime_error("'user' is not an object");
        const Json& role = jsonAt(user, "role");
        if (role.is_string() && role.get<std::string>() == "guest") {
            errorMessage = kGuestRefused;
            break;
        }
        const Json& token = jsonAt(result.reply, "token");
        if (!token.is_null() && !token.is_string())
            throw std::runtime_error("'token' is not a text");
        if (token.is_string())
            AppState::authToken = qs(token.get<std::string>());
        else
            AppState::authToken.reset();
        AppState::currentUser = user;
        AppState::saveCredentials(email, password, rememberMe);
        isLoading = false;
        if (const auto& done = m_screen->onLoginSuccess())
            done();
        return;
    }
    case Api::Outcome::Failure:
        errorMessage = result.message(kLoginFailed);
        break;
    case Api::Outcome::Error:
        errorMessage = connectionFailed();
        break;
    }
    isLoading = false;
    refreshView();
}

void LoginScreenState::_showServerSettings() {
    // On the heap: the screen owns it, and may go while the dialog runs its own loop.
    auto* dialog = new QDialog(m_screen);
    QPointer<QDialog> alive(dialog);
    dialog->setObjectName(QStringLiteral("serverSettingsDialog"));
    dialog->setWindowTitle(QStringLiteral("إعدادات عنوان السيرفر (API URL)"));
    dialog->setLayoutDirection(Qt::RightToLeft);
    dialog->setModal(true);
    dialog->setMinimumWidth(460);

    auto* col = new QVBoxLayout(dialog);
    col->setSpacing(12);
    auto* heading = makeLabel(QStringLiteral("إعدادات عنوان السيرفر (API URL)"), dialog,
                              QStringLiteral("font-size:16px;font-weight:bold;"));
    col->addWidget(heading);
    col->addWidget(makeLabel(QStringLiteral("يمكنك تغيير رابط الخادم والاتصال بالسيرفر السحابي أو السيرفر المحلي:"),
                             dialog, QStringLiteral("color:#475569;")));

    const QString fieldText = QStringLiteral("رابط الخادم");
    auto* fieldLabel = new QLabel(fieldText, dialog);
    col->addWidget(fieldLabel);
    auto* field = new QLineEdit(AppState::apiUrl, dialog);
    field->setObjectName(QStringLiteral("serverUrlField"));
    field->setAccessibleName(fieldText);
    field->setPlaceholderText(fieldText);
    field->addAction(glyphIcon(QStringLiteral("🔗")), QLineEdit::LeadingPosition);
    field->setStyleSheet(QStringLiteral("QLineEdit{border:1px solid #CBD5E1;border-radius:8px;padding:8px;}"));
    fieldLabel->setBuddy(field);
    col->addWidget(field);

    auto* chips = new QHBoxLayout;
    const QString chipStyle = QStringLiteral("QPushButton{background:#EFF6FF;color:#1D4ED8;border:1px solid #BFDBFE;"
                                             "border-radius:14px;padding:5px 12px;}");
    auto addChip = [&](const char* name, const QString& text, const QString& glyph, const QString& url) {
        auto* chip = new QPushButton(glyphIcon(glyph, QColor(0x1D, 0x4E, 0xD8)), text, dialog);
        chip->setObjectName(QLatin1String(name));
        chip->setAccessibleName(text);
        chip->setAutoDefault(false);
        chip->setStyleSheet(chipStyle);
        connect(chip, &QPushButton::clicked, field, [field, url] { field->setText(url); });
        chips->addWidget(chip);
    };
    addChip("presetCloudChip", QStringLiteral("السيرفر السحابي المباشر"), QStringLiteral("☁"), AppState::defaultApiUrl);
    addChip("presetLocalChip", QStringLiteral("سيرفر محلي (Localhost)"), QStringLiteral("💻"), kLocalServer);
    chips->addStretch(1);
    col->addLayout(chips);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("إلغاء"), dialog);
    cancel->setObjectName(QStringLiteral("serverCancelButton"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    buttons->addWidget(cancel);
    auto* save = new QPushButton(QStringLiteral("حفظ"), dialog);
    save->setObjectName(QStringLiteral("serverSaveButton"));
    save->setAutoDefault(false);
    save->setStyleSheet(QStringLiteral("QPushButton{background:#1D4ED8;color:white;border:none;border-radius:6px;"
                                       "padding:6px 18px;}"));
    connect(save, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(save);
    col->addLayout(buttons);

    const bool saved = dialog->exec() == QDialog::Accepted;
    if (!alive)
        return;
    const QString url = field->text();
    dialog->deleteLater();
    if (!saved)
        return;
    AppState::saveApiUrl(TextForm::trim(url));
    MessageBar::show(m_screen, QStringLiteral("تم حفظ وتحديث عنوان الخادم إلى: ") + AppState::apiUrl);
}

LoginScreen::LoginScreen(std::function<void()> onLoginSuccess, QWidget* parent)
    : QWidget(parent), m_onLoginSuccess(std::move(onLoginSuccess)) {
    m_state = std::make_unique<LoginScreenState>(this);
}

LoginScreen::~LoginScreen() = default;
