#include "AppState.h"
#include "ProcessExit.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

void AppState::showGlobalErrorDialog(const QString& message, const QString& title) {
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
    heading->setStyleSheet(QStringLiteral("font-weight:bold;font-size:16px;color:#B91C1C;"));
    col->addWidget(heading);
    auto* notice = new QLabel(
        QStringLiteral("تم اعتراض التنبيه بنجاح لحماية البرنامج من التوقف أو ظهور شاشة بيضاء:"), &dialog);
    notice->setWordWrap(true);
    col->addWidget(notice);
    auto* box = new QLabel(message, &dialog);
    box->setObjectName(QStringLiteral("globalErrorMessage"));
    box->setWordWrap(true);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->setStyleSheet(QStringLiteral("font-family:Consolas;background:#F8FAFC;border:1px solid #CBD5E1;"
                                      "border-radius:6px;padding:8px;"));
    col->addWidget(box);
    auto* row = new QHBoxLayout;
    auto* quit = new QPushButton(QStringLiteral("⏻ إغلاق البرنامج"), &dialog);
    quit->setObjectName(QStringLiteral("globalErrorQuit"));
    quit->setAccessibleName(QStringLiteral("إغلاق البرنامج"));
    quit->setStyleSheet(QStringLiteral("background:#DC2626;color:white;padding:6px 12px;"));
    QObject::connect(quit, &QPushButton::clicked, &dialog, [] { ProcessExit::exitNow(0); });
    auto* wait = new QPushButton(QStringLiteral("انتظار / إعادة المحاولة"), &dialog);
    wait->setObjectName(QStringLiteral("globalErrorWait"));
    QObject::connect(wait, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto* ok = new QPushButton(QStringLiteral("موافق (تخطي ومتابعة)"), &dialog);
    ok->setObjectName(QStringLiteral("globalErrorOk"));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    row->addWidget(quit);
    row->addWidget(wait);
    row->addStretch();
    row->addWidget(ok);
    col->addLayout(row);
    dialog.resize(520, dialog.sizeHint().height());
    dialog.open();
}
