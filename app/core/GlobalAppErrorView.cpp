#include "GlobalAppErrorView.h"

#include "ProcessExit.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

GlobalAppErrorView::GlobalAppErrorView(Details details, QWidget* parent)
    : QWidget(parent), m_details(std::move(details)) {
    setObjectName(QStringLiteral("globalAppErrorView"));
    setLayoutDirection(Qt::RightToLeft);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("#globalAppErrorView{background:#F1F5F9;}"));

    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);

    auto* page = new QWidget;
    auto* pageLayout = new QHBoxLayout(page);
    auto* card = new QFrame(page);
    card->setObjectName(QStringLiteral("errorCard"));
    card->setMaximumWidth(640);
    card->setStyleSheet(QStringLiteral("#errorCard{background:white;border:1px solid #FCA5A5;border-radius:14px;}"));
    pageLayout->addStretch();
    pageLayout->addWidget(card, 1);
    pageLayout->addStretch();
    scroll->setWidget(page);

    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(24, 24, 24, 24);
    auto* icon = new QLabel(QStringLiteral("⚠️"), card);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("font-size:40px;"));
    col->addWidget(icon);
    auto* heading = new QLabel(QStringLiteral("تنبيه نظام: حدث استثناء غير متوقع في الواجهة"), card);
    heading->setObjectName(QStringLiteral("errorHeading"));
    heading->setStyleSheet(QStringLiteral("font-size:18px;font-weight:bold;color:#B91C1C;"));
    heading->setWordWrap(true);
    heading->setAlignment(Qt::AlignCenter);
    col->addWidget(heading);
    auto* sub = new QLabel(QStringLiteral("تم اعتراض الخطأ بنجاح لحماية البرنامج من التجمد أو الشاشة البيضاء."), card);
    sub->setWordWrap(true);
    sub->setAlignment(Qt::AlignCenter);
    col->addWidget(sub);

    auto* divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    col->addWidget(divider);
    col->addWidget(new QLabel(QStringLiteral("تفاصيل الخطأ المسجل:"), card));
    auto* exception = new QLabel(m_details.exception, card);
    exception->setObjectName(QStringLiteral("errorException"));
    exception->setWordWrap(true);
    exception->setTextInteractionFlags(Qt::TextSelectableByMouse);
    exception->setStyleSheet(QStringLiteral("font-family:Consolas;background:#FEF2F2;border:1px solid #FECACA;"
                                            "border-radius:6px;padding:8px;color:#7F1D1D;"));
    col->addWidget(exception);

    m_toggle = new QPushButton(card);
    m_toggle->setObjectName(QStringLiteral("stackTraceToggle"));
    m_toggle->setFlat(true);
    m_toggle->setCursor(Qt::PointingHandCursor);
    m_toggle->setStyleSheet(QStringLiteral("color:#1D4ED8;text-align:right;border:none;"));
    connect(m_toggle, &QPushButton::clicked, this, [this] { _toggleStackTrace(); });
    col->addWidget(m_toggle);

    m_stackBox = new QFrame(card);
    m_stackBox->setObjectName(QStringLiteral("stackTraceBox"));
    m_stackBox->setMaximumHeight(180);
    m_stackBox->setStyleSheet(QStringLiteral("#stackTraceBox{background:#0F172A;border-radius:6px;}"));
    auto* stackLayout = new QVBoxLayout(m_stackBox);
    auto* stackScroll = new QScrollArea(m_stackBox);
    stackScroll->setWidgetResizable(true);
    stackScroll->setFrameShape(QFrame::NoFrame);
    auto* stackText = new QLabel(m_details.stackTrace);
    stackText->setObjectName(QStringLiteral("stackTraceText"));
    stackText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    stackText->setLayoutDirection(Qt::LeftToRight);
    stackText->setStyleSheet(QStringLiteral("font-family:Consolas;color:#E2E8F0;background:#0F172A;"));
    stackScroll->setWidget(stackText);
    stackLayout->addWidget(stackScroll);
    col->addWidget(m_stackBox);

    auto* buttons = new QHBoxLayout;
    auto* quit = new QPushButton(QStringLiteral("⏻ إغلاق البرنامج"), card);
    quit->setObjectName(QStringLiteral("errorQuitButton"));
    quit->setAccessibleName(QStringLiteral("إغلاق البرنامج"));
    quit->setStyleSheet(QStringLiteral("background:#DC2626;color:white;padding:8px 14px;border-radius:6px;"));
    connect(quit, &QPushButton::clicked, this, [] { ProcessExit::exitNow(0); });
    auto* wait = new QPushButton(QStringLiteral("⏳ انتظار / إعادة المحاولة"), card);
    wait->setObjectName(QStringLiteral("errorRetryButton"));
    wait->setAccessibleName(QStringLiteral("انتظار / إعادة المحاولة"));
    connect(wait, &QPushButton::clicked, this, [this] { refreshView(); });
    auto* ok = new QPushButton(QStringLiteral("✔ موافق (متابعة)"), card);
    ok->setObjectName(QStringLiteral("errorOkButton"));
    ok->setAccessibleName(QStringLiteral("موافق (متابعة)"));
    ok->setDefault(true);
    ok->setStyleSheet(QStringLiteral("background:#1D4ED8;color:white;padding:8px 14px;border-radius:6px;"));
    connect(ok, &QPushButton::clicked, this, [this] { _onOk(); });
    buttons->addWidget(quit);
    buttons->addWidget(wait);
    buttons->addStretch();
    buttons->addWidget(ok);
    col->addLayout(buttons);

    refreshView();
}

void GlobalAppErrorView::refreshView() {
    ++m_redraws;
    m_toggle->setText(m_showStackTrace ? QStringLiteral("إخفاء السجل التفصيلي (Stack Trace) ▲")
                                       : QStringLiteral("عرض السجل التفصيلي (Stack Trace) ▼"));
    m_stackBox->setVisible(m_showStackTrace && !m_details.stackTrace.isEmpty());
}

void GlobalAppErrorView::_toggleStackTrace() {
    m_showStackTrace = !m_showStackTrace;
    refreshView();
}

void GlobalAppErrorView::_onOk() {
    // A dialog above the root (one whose contents failed) is closed; otherwise only redraw.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
        return;
    }
    refreshView();
}
