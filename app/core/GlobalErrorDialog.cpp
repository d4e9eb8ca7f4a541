/*
 * Defines AppState::showGlobalErrorDialog, which shows a message in a right-to-left dialog over
 * the navigator's window with quit, wait and OK buttons. The dialog is built on the heap and
 * opened with open(), so the call returns before the user answers and each call adds another
 * dialog. WA_DeleteOnClose frees it once it closes. Wait and OK both only close it, and nothing
 * here reads which was pressed.
 */
#include "AppState.h"
#include "ProcessExit.h"
#include "ui/Tokens.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

void AppState::showGlobalErrorDialog(const QString& message, const QString& title) {
    // With no navigator the message is dropped; nothing here logs it or shows it another way.
    if (!navigatorKey)
        return;
    // Callers do not wait for it: the dialog opens window-modal over the navigator and deletes itself.
    auto* d = new QDialog(navigatorKey->window());
    d->setAttribute(Qt::WA_DeleteOnClose);
    QDialog& dialog = *d;
    dialog.setObjectName(QStringLiteral("globalErrorDialog"));
    dialog.setModal(true);
    dialog.setLayoutDirection(Qt::RightToLeft);
    dialog.setWindowTitle(title);
    auto* col = new QVBoxLayout(&dialog);
    auto* heading = new QLabel(QStringLiteral("⛔ ") + title, &dialog);
    heading->setObjectName(QStringLiteral("globalErrorTitle"));
    heading->setStyleSheet(QStringLiteral("font-weight:bold;font-size:%1px;color:%2;")
                               .arg(Ui::FontSize::Heading)
                               .arg(Ui::css(Ui::Palette::Red700)));
    col->addWidget(heading);
    auto* notice =
        new QLabel(QStringLiteral("تم اعتراض التنبيه بنجاح لحماية البرنامج من التوقف أو ظهور شاشة بيضاء:"), &dialog);
    notice->setWordWrap(true);
    col->addWidget(notice);
    auto* box = new QLabel(message, &dialog);
    box->setObjectName(QStringLiteral("globalErrorMessage"));
    box->setWordWrap(true);
    // Selectable, so the error text can be copied out of the dialog.
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->setStyleSheet(QStringLiteral("font-family:Consolas;background:%1;border:1px solid %2;"
                                      "border-radius:%3px;padding:8px;")
                           .arg(Ui::css(Ui::Colour::SurfaceAlt), Ui::css(Ui::Colour::Border))
                           .arg(Ui::Radius::Small));
    col->addWidget(box);
    auto* row = new QHBoxLayout;
    auto* quit = new QPushButton(QStringLiteral("⏻ إغلاق البرنامج"), &dialog);
    quit->setObjectName(QStringLiteral("globalErrorQuit"));
    quit->setAccessibleName(QStringLiteral("إغلاق البرنامج"));
    quit->setStyleSheet(QStringLiteral("background:%1;color:%2;padding:6px 12px;")
                            .arg(Ui::css(Ui::toneColours(Ui::Tone::Danger).strong), Ui::css(Ui::Colour::TextOnFill)));
    // The dialog is the connection context, so this connection ends when the dialog is deleted.
    QObject::connect(quit, &QPushButton::clicked, &dialog, [] { ProcessExit::exitNow(0); });
    auto* wait = new QPushButton(QStringLiteral("انتظار / إعادة المحاولة"), &dialog);
    wait->setObjectName(QStringLiteral("globalErrorWait"));
    QObject::connect(wait, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto* ok = new QPushButton(QStringLiteral("موافق (تخطي ومتابعة)"), &dialog);
    ok->setObjectName(QStringLiteral("globalErrorOk"));
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    // Return goes on: "OK" is the default and has the keyboard. A dialog's buttons are auto-defaults
    // otherwise, and the first one, "quit", would take Return as soon as it had the focus.
    quit->setAutoDefault(false);
    wait->setAutoDefault(false);
    ok->setAutoDefault(false);
    ok->setDefault(true);
    // Set before open(); Qt gives this widget the focus once the dialog is shown.
    ok->setFocus(Qt::OtherFocusReason);
    row->addWidget(quit);
    row->addWidget(wait);
    row->addStretch();
    row->addWidget(ok);
    col->addLayout(row);
    // A fixed 520-pixel width; the height is taken from the dialog's size hint.
    dialog.resize(520, dialog.sizeHint().height());
    // open() shows the dialog window-modal and returns at once.
    dialog.open();
}
