// tarvelo-screenshot --api URL --email E --password P [--screen KEY] [--click NAME]...
//                    [--toggle NAME]... [--type NAME=TEXT]... [--reveal NAME]... [--focus NAME]...
//                    [--key Tab|Backtab]... [--bar TEXT]... [--lang en] [--size WxH] [--wait MS]
//                    [--hold MS] [--over-window yes] --out FILE.png
// Logs in through the login screen, selects the screen KEY (a sub-tab id, "messenger", or the
// overview when absent), presses the named buttons in order (a dialog that opens is what gets
// saved), toggles the named checkable controls as an assistive tool does (its "Toggle" action, no
// click), types into the named fields or picks a drop-down's item by its value or text, scrolls the
// named widgets into view, focuses them, sends keys to the focused widget and raises message bars
// that stay until used (in order, among the presses), waits --hold more (time to drive the real
// window from outside) and writes the picture. With --over-window the dialog is drawn where it
// stands over the window beneath, and the window is saved. Runs on the offscreen platform unless
// QT_QPA_PLATFORM says else.
#include "AppModule.h"
#include "core/AppLocale.h"
#include "core/AppState.h"
#include "core/AppTheme.h"
#include "core/Guard.h"
#include "ui/MessageBar.h"
#include "ui/ModalLayer.h"
#include "core/PlainTextLabels.h"
#include "platform/PlatformServices.h"
#include "shell/MainDashboardScreen.h"
#include "shell/TarveloApp.h"
#include "ui/Style.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>

namespace {

QWidget* findByName(const QString& name) {
    if (QWidget* modal = ModalLayer::activeDialog())
        if (auto* w = modal->findChild<QWidget*>(name))
            return w;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* w = top->findChild<QWidget*>(name); w && w->isVisible())
            return w;
    return nullptr;
}

bool waitFor(const std::function<bool()>& done, int ms) {
    return QTest::qWaitFor(done, ms);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication app(argc, argv);
    platform::setServicesEntry(&tarvelo_platform_services); // linked in, not loaded from a file
    QString api, email, password, screen, out, lang;
    QStringList clicks;
    bool overWindow = false;
    QSize size(1440, 900);
    int waitMs = 1500;
    int holdMs = 0;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString& k = args[i];
        const QString& v = args[i + 1];
        if (k == "--api")
            api = v;
        else if (k == "--email")
            email = v;
        else if (k == "--password")
            password = v;
        else if (k == "--screen")
            screen = v;
        else if (k == "--click")
            clicks << v;
        else if (k == "--toggle")
            clicks << QStringLiteral("~") + v;
        else if (k == "--type")
            clicks << QStringLiteral("=") + v;
        else if (k == "--bar")
            clicks << QStringLiteral("!") + v;
        else if (k == "--hold")
            holdMs = v.toInt();
        else if (k == "--reveal")
            clicks << QStringLiteral("^") + v;
        else if (k == "--focus")
            clicks << QStringLiteral("@") + v;
        else if (k == "--key")
            clicks << QStringLiteral("%") + v;
        else if (k == "--over-window")
            overWindow = v == QLatin1String("yes");
        else if (k == "--out")
            out = v;
        else if (k == "--lang")
            lang = v;
        else if (k == "--wait")
            waitMs = v.toInt();
        else if (k == "--size")
            size = QSize(v.section('x', 0, 0).toInt(), v.section('x', 1, 1).toInt());
    }
    if (out.isEmpty()) {
        std::fprintf(stderr, "usage: tarvelo-screenshot --api URL --email E --password P [--screen KEY] "
                             "[--click NAME]... [--toggle NAME]... [--type NAME=TEXT]... [--reveal NAME]... "
                             "[--focus NAME]... [--key Tab|Backtab]... [--bar TEXT]... [--lang en] [--size WxH] "
                             "[--wait MS] [--hold MS] [--over-window yes] --out FILE.png\n");
        return 2;
    }
    PlainTextLabels::install();
    AppModule::registerScreens();
    AppTheme::applyProcessTheme();
    Ui::installStyle();
    AppState::apiUrl = api;
    if (lang == "en")
        AppLocale::setLocale("en");

    QWidget window;
    window.resize(size);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new TarveloApp(&window));
    window.show();
    QTest::qWait(200);

    if (!email.isEmpty()) {
        auto* e = window.findChild<QLineEdit*>("emailField");
        auto* p = window.findChild<QLineEdit*>("passwordField");
        auto* b = window.findChild<QAbstractButton*>("loginButton");
        if (!e || !p || !b)
            return 3;
        e->setText(email);
        p->setText(password);
        b->click();
        if (!waitFor([&] { return window.findChild<MainDashboardScreen*>() != nullptr; }, 10000)) {
            std::fprintf(stderr, "login did not reach the shell\n");
            return 4;
        }
        QTest::qWait(waitMs);
        if (!screen.isEmpty()) {
            window.findChild<MainDashboardScreen*>()->_switchToTarget(screen);
            QTest::qWait(waitMs);
        }
    }
    // Every step runs from a timer, a wait apart, so that what a press started has drawn.
    int at = 0;
    for (const QString& name : clicks) {
        at += waitMs;
        QTimer::singleShot(at, [name] {
            if (name.startsWith(QLatin1Char('@'))) {
                QWidget* w = findByName(name.mid(1));
                if (!w) {
                    std::fprintf(stderr, "no widget %s\n", qPrintable(name.mid(1)));
                    std::fflush(stderr);
                    std::_Exit(5);
                }
                w->setFocus(Qt::TabFocusReason);
                return;
            }
            if (name.startsWith(QLatin1Char('%'))) {
                const bool back = name.mid(1) == QLatin1String("Backtab");
                if (QWidget* w = QApplication::focusWidget())
                    QTest::keyClick(w, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
                return;
            }
            if (name.startsWith(QLatin1Char('^'))) {
                QWidget* w = findByName(name.mid(1));
                QWidget* up = w ? w->parentWidget() : nullptr;
                while (up && !qobject_cast<QScrollArea*>(up))
                    up = up->parentWidget();
                if (!w || !up) {
                    std::fprintf(stderr, "nothing scrolls %s into view\n", qPrintable(name.mid(1)));
                    std::fflush(stderr);
                    std::_Exit(5);
                }
                static_cast<QScrollArea*>(up)->ensureWidgetVisible(w, 20, 20);
                return;
            }
            if (name.startsWith(QLatin1Char('='))) {
                const QString field = name.mid(1).section(QLatin1Char('='), 0, 0);
                const QString text = name.mid(1).section(QLatin1Char('='), 1);
                QWidget* w = findByName(field);
                if (auto* line = qobject_cast<QLineEdit*>(w))
                    line->setText(text);
                else if (auto* area = qobject_cast<QPlainTextEdit*>(w))
                    area->setPlainText(text);
                else if (auto* combo = qobject_cast<QComboBox*>(w);
                         combo && (combo->findData(text) >= 0 || combo->findText(text) >= 0)) {
                    const int i = combo->findData(text) >= 0 ? combo->findData(text) : combo->findText(text);
                    combo->setCurrentIndex(i);
                    emit combo->activated(i); // as a person's pick
                } else {
                    std::fprintf(stderr, "no field %s\n", qPrintable(field));
                    std::fflush(stderr);
                    std::_Exit(5);
                }
                return;
            }
            if (name.startsWith(QLatin1Char('!'))) {
                // A bar that stays until used, as the new-notification bar does.
                MessageBarOptions o;
                o.tone = Ui::Tone::Accent;
                o.icon = QStringLiteral("🔔");
                o.actionText = QStringLiteral("عرض");
                o.action = [] {};
                QWidget* from = ModalLayer::activeDialog() ? ModalLayer::activeDialog() : QApplication::activeWindow();
                MessageBar::show(from ? from : QApplication::topLevelWidgets().value(0), name.mid(1), o);
                return;
            }
            if (name.startsWith(QLatin1Char('~'))) {
                auto* b = qobject_cast<QAbstractButton*>(findByName(name.mid(1)));
                QAccessibleInterface* iface = b ? QAccessible::queryAccessibleInterface(b) : nullptr;
                if (!iface || !iface->actionInterface()) {
                    std::fprintf(stderr, "no checkable control %s\n", qPrintable(name.mid(1)));
                    std::fflush(stderr);
                    std::_Exit(5);
                }
                iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
                return;
            }
            auto* b = qobject_cast<QAbstractButton*>(findByName(name));
            if (!b) {
                std::fprintf(stderr, "no button %s\n", qPrintable(name));
                std::fflush(stderr);
                std::_Exit(5);
            }
            b->click();
        });
    }
    // --hold: time to look at the real window (or drive it from outside) before the picture.
    QTimer::singleShot(at + waitMs + holdMs, [&window, out, overWindow] {
        QWidget* dialog = ModalLayer::activeDialog();
        bool saved = false;
        if (dialog && overWindow) {
            QPixmap picture = window.grab();
            QPainter painter(&picture);
            painter.drawPixmap(dialog->mapToGlobal(QPoint(0, 0)) - window.mapToGlobal(QPoint(0, 0)), dialog->grab());
            painter.end();
            saved = picture.save(out);
        } else {
            saved = (dialog ? dialog : &window)->grab().save(out);
        }
        if (!saved)
            std::fprintf(stderr, "could not write %s\n", qPrintable(out));
        std::fflush(stderr);
        // Out at once, also from inside a dialog's loop.
        std::_Exit(saved ? 0 : 6);
    });
    return app.exec();
}
