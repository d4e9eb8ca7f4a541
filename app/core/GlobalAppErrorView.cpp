/*
 * Builds a right-to-left error page: a centred card on a scrolling page shows the exception text,
 * a collapsible stack trace and quit, wait and OK buttons. The constructor builds every widget
 * once, and refreshView then keeps the toggle's label and the trace box's visibility in step with
 * m_showStackTrace while counting each redraw. showEvent hands the keyboard to OK on the first
 * show only. OK closes the dialog that ModalLayer reports as active, or else only redraws; wait
 * always only redraws.
 */
#include "GlobalAppErrorView.h"

#include "ui/ModalLayer.h"
#include "ProcessExit.h"
#include "ui/Tokens.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
QString css(QRgb rgb) {
    return Ui::css(rgb);
}
// A filled button: white text on the tone's strong colour.
QString filledButton(Ui::Tone tone) {
    // The radius goes in a separate arg call because it is an int; the first call fills %1 and %2
    // with the two colour strings.
    return QStringLiteral("background:%1;color:%2;padding:8px 14px;border-radius:%3px;")
        .arg(css(Ui::toneColours(tone).strong), css(Ui::Colour::TextOnFill))
        .arg(Ui::Radius::Small);
}
} // namespace

GlobalAppErrorView::GlobalAppErrorView(Details details, QWidget* parent)
    : QWidget(parent), m_details(std::move(details)) {
    setObjectName(QStringLiteral("globalAppErrorView"));
    // Always right-to-left, whatever AppLocale holds, because the fixed texts here are Arabic.
    setLayoutDirection(Qt::RightToLeft);
    setAutoFillBackground(true);
    // The object-name selector limits this background to the view itself instead of every child
    // widget.
    setStyleSheet(QStringLiteral("#globalAppErrorView{background:%1;}").arg(css(Ui::Colour::Page)));

    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setFocusPolicy(Qt::NoFocus); // the page scrolls to the control that has the keyboard
    // Resizable, so the page follows the viewport width and the stretches on both sides can centre
    // the card.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);

    auto* page = new QWidget;
    auto* pageLayout = new QHBoxLayout(page);
    auto* card = new QFrame(page);
    card->setObjectName(QStringLiteral("errorCard"));
    // At most 640 pixels wide; in a wider window the two stretches split the spare space evenly.
    card->setMaximumWidth(640);
    card->setStyleSheet(QStringLiteral("#errorCard{background:%1;border:1px solid %2;border-radius:14px;}")
                            .arg(css(Ui::Colour::Surface), css(Ui::toneColours(Ui::Tone::Danger).border)));
    pageLayout->addStretch();
    pageLayout->addWidget(card, 1);
    pageLayout->addStretch();
    scroll->setWidget(page);

    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(24, 24, 24, 24);
    auto* icon = new QLabel(QStringLiteral("⚠️"), card);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("font-size:%1px;").arg(Ui::FontSize::Hero));
    col->addWidget(icon);
    auto* heading = new QLabel(QStringLiteral("تنبيه نظام: حدث استثناء غير متوقع في الواجهة"), card);
    heading->setObjectName(QStringLiteral("errorHeading"));
    heading->setStyleSheet(QStringLiteral("font-size:18px;font-weight:bold;color:%1;").arg(css(Ui::Palette::Red700)));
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
    exception->setStyleSheet(QStringLiteral("font-family:Consolas;background:%1;border:1px solid %2;"
                                            "border-radius:%3px;padding:8px;color:%4;")
                                 .arg(css(Ui::Palette::Red50), css(Ui::Palette::Red200))
                                 .arg(Ui::Radius::Small)
                                 .arg(css(Ui::Palette::Red900)));
    col->addWidget(exception);

    // Its text is set by refreshView, which runs at the end of the constructor.
    m_toggle = new QPushButton(card);
    m_toggle->setObjectName(QStringLiteral("stackTraceToggle"));
    m_toggle->setFlat(true);
    m_toggle->setCursor(Qt::PointingHandCursor);
    m_toggle->setStyleSheet(QStringLiteral("color:%1;text-align:right;border:none;").arg(css(Ui::Colour::Accent)));
    connect(m_toggle, &QPushButton::clicked, this, [this] { _toggleStackTrace(); });
    col->addWidget(m_toggle);

    m_stackBox = new QFrame(card);
    m_stackBox->setObjectName(QStringLiteral("stackTraceBox"));
    // The trace box is capped at 180 pixels; longer traces scroll inside stackScroll.
    m_stackBox->setMaximumHeight(180);
    m_stackBox->setStyleSheet(QStringLiteral("#stackTraceBox{background:%1;border-radius:%2px;}")
                                  .arg(css(Ui::Colour::CodeBackground))
                                  .arg(Ui::Radius::Small));
    auto* stackLayout = new QVBoxLayout(m_stackBox);
    auto* stackScroll = new QScrollArea(m_stackBox);
    // A stop of its own: the keys scroll the long trace.
    stackScroll->setObjectName(QStringLiteral("stackTraceScroll"));
    stackScroll->setAccessibleName(QStringLiteral("تفاصيل الخطأ التقنية"));
    stackScroll->setWidgetResizable(true);
    stackScroll->setFrameShape(QFrame::NoFrame);
    // Created without a parent; setWidget below reparents it into the scroll area.
    auto* stackText = new QLabel(m_details.stackTrace);
    stackText->setObjectName(QStringLiteral("stackTraceText"));
    stackText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Left-to-right so trace lines read as written inside the right-to-left view.
    stackText->setLayoutDirection(Qt::LeftToRight);
    stackText->setStyleSheet(QStringLiteral("font-family:Consolas;color:%1;background:%2;")
                                 .arg(css(Ui::Colour::CodeText), css(Ui::Colour::CodeBackground)));
    stackScroll->setWidget(stackText);
    stackLayout->addWidget(stackScroll);
    col->addWidget(m_stackBox);

    auto* buttons = new QHBoxLayout;
    auto* quit = new QPushButton(QStringLiteral("⏻ إغلاق البرنامج"), card);
    quit->setObjectName(QStringLiteral("errorQuitButton"));
    quit->setAccessibleName(QStringLiteral("إغلاق البرنامج"));
    quit->setStyleSheet(filledButton(Ui::Tone::Danger));
    connect(quit, &QPushButton::clicked, this, [] { ProcessExit::exitNow(0); });
    auto* wait = new QPushButton(QStringLiteral("⏳ انتظار / إعادة المحاولة"), card);
    wait->setObjectName(QStringLiteral("errorRetryButton"));
    wait->setAccessibleName(QStringLiteral("انتظار / إعادة المحاولة"));
    // Waiting only redraws this view; it does not rebuild the part that failed.
    connect(wait, &QPushButton::clicked, this, [this] { refreshView(); });
    auto* ok = new QPushButton(QStringLiteral("✔ موافق (متابعة)"), card);
    ok->setObjectName(QStringLiteral("errorOkButton"));
    ok->setAccessibleName(QStringLiteral("موافق (متابعة)"));
    ok->setStyleSheet(filledButton(Ui::Tone::Accent));
    // Inside a dialog (whose contents failed) a push button is an auto-default, and "quit" would take
    // Return as soon as it had the focus: only "OK" is the default, and it has the keyboard.
    for (QPushButton* b : {m_toggle, quit, wait, ok})
        b->setAutoDefault(false);
    ok->setDefault(true);
    // Kept so showEvent can give it the keyboard on the first show.
    m_ok = ok;
    connect(ok, &QPushButton::clicked, this, [this] { _onOk(); });
    buttons->addWidget(quit);
    buttons->addWidget(wait);
    buttons->addStretch();
    buttons->addWidget(ok);
    col->addLayout(buttons);

    // Sets the toggle text and hides the trace box, leaving redrawCount at 1 before the view is
    // ever shown.
    refreshView();
}

void GlobalAppErrorView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Focus is taken on the first show only, so hiding and reshowing the view does not pull the
    // keyboard back to OK.
    if (m_focusedOnce)
        return;
    m_focusedOnce = true;
    m_ok->setFocus(Qt::OtherFocusReason);
}

void GlobalAppErrorView::refreshView() {
    // Every call counts, the constructor's included: after two toggles redrawCount is 3.
    ++m_redraws;
    m_toggle->setText(m_showStackTrace ? QStringLiteral("إخفاء السجل التفصيلي (Stack Trace) ▲")
                                       : QStringLiteral("عرض السجل التفصيلي (Stack Trace) ▼"));
    // With an empty stack trace the box stays hidden even when toggled open; only the button text
    // changes.
    m_stackBox->setVisible(m_showStackTrace && !m_details.stackTrace.isEmpty());
}

void GlobalAppErrorView::_toggleStackTrace() {
    m_showStackTrace = !m_showStackTrace;
    refreshView();
}

void GlobalAppErrorView::_onOk() {
    // A dialog above the root (one whose contents failed) is closed; otherwise only redraw.
    if (QWidget* modal = ModalLayer::activeDialog()) {
        modal->close();
        return;
    }
    refreshView();
}
