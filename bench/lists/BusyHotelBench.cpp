// A busy hotel's data against the shell's real screens: the stand-in started with 20,000 bookings
// (11,000 of them stays in progress with their invoices), 5,000 rooms, at least 5,000 guests,
// 20,000 cash-book entries, 5,000 messenger contacts with a conversation of 5,000 messages and a
// 2 MiB notice. For each screen and each change of its filter, chips or search it prints the time
// from the reply's last byte to the painted list and the longest single step of the UI thread from
// the change (for a screen just opened, from its reply) to the painted list, each against its goal:
// no step over 50 ms, the list within 500 ms of its reply.
//
// TARVELO_BENCH_RUNS=N passes (3 by default): the median of the times, the longest of the steps.
// Run from the build folder; it starts $TARVELO_BIN_DIR/tarvelo-standin (the build's bin/).
#include "BenchFigures.h"
#include "StandinLogin.h"
#include "StandinProcess.h"
#include "UiSteps.h"
#include "platform/PlatformServices.h"

#include "AppModule.h"
#include "core/Api.h"
#include "core/AppState.h"
#include "core/AppTheme.h"
#include "core/Guard.h"
#include "core/ScreenFactory.h"
#include "core/TextForm.h"
#include "finance/CashBookTab.h"
#include "finance/InvoicesTab.h"
#include "reception/BookingsTab.h"
#include "reception/GuestsTab.h"
#include "reception/RoomRackTab.h"
#include "shell/MainDashboardScreen.h"
#include "shell/MessengerChatTab.h"
#include "shell/NotificationsCenterDialog.h"
#include "ui/MessageBar.h"
#include "ui/ModalLayer.h"
#include "ui/Style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double kStepGoalMs = 50;
constexpr double kShownGoalMs = 500;
constexpr int kReplyWaitMs = 120000; // the stand-in takes seconds to write its largest lists

struct Sample {
    double shownMs = -1; // reply to painted; -1 for a change that sends nothing
    double stepMs = 0;
    qsizetype bytes = 0;
};

// Each case's samples, in the order first measured.
std::vector<std::string> g_order;
std::map<std::string, std::vector<Sample>> g_samples;

void note(const std::string& name, const Sample& s) {
    if (!g_samples.count(name))
        g_order.push_back(name);
    g_samples[name].push_back(s);
    if (qEnvironmentVariableIsSet("TARVELO_BENCH_VERBOSE"))
        std::printf("  %-44s shown %8.1f ms  step %7.1f ms  %7.1f MB\n", name.c_str(), s.shownMs, s.stepMs,
                    double(s.bytes) / 1e6);
}

UiSteps::Heartbeat* g_beat = nullptr;

// TARVELO_BENCH_ONLY=rack,bookings measures those screens alone (shell, centre, rack, bookings,
// guests, invoices, cash, messenger).
bool wanted(const char* screen) {
    const QString only = qEnvironmentVariable("TARVELO_BENCH_ONLY");
    return only.isEmpty() || only.split(QLatin1Char(',')).contains(QLatin1String(screen));
}

// Notes when the window next paints, as the event loop comes to it: the frame that shows a change.
class PaintWatch : public QObject {
public:
    // The next paint after now goes into *at.
    void arm(qint64* at) {
        *at = 0;
        m_waiting.push_back(at);
    }
    // Waits for the paint that `at` waits for. Without one in time, nothing changed on screen after
    // it was armed (a list whose last step bound only the rows just out of view): the last frame
    // drawn before it was armed showed the change.
    qint64 waitFor(qint64* at) {
        const qint64 before = m_lastPaint;
        if (!QTest::qWaitFor([at] { return *at != 0; }, 1000)) {
            m_waiting.erase(std::remove(m_waiting.begin(), m_waiting.end(), at), m_waiting.end());
            if (before == 0)
                std::printf("  no paint followed\n");
            *at = before != 0 ? before : UiSteps::now();
        }
        return *at;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            m_lastPaint = UiSteps::now();
        if (event->type() == QEvent::Paint && !m_waiting.empty() && watched->isWidgetType()) {
            const qint64 now = m_lastPaint;
            for (qint64* at : m_waiting)
                *at = now;
            m_waiting.clear();
        }
        return false;
    }

private:
    std::vector<qint64*> m_waiting;
    qint64 m_lastPaint = 0;
};
PaintWatch* g_paints = nullptr;

// The next frame after now (see PaintWatch).
qint64 nextPaint() {
    qint64 at = 0;
    g_paints->arm(&at);
    return g_paints->waitFor(&at);
}

// Spins the loop for a while, so that the beat after the last step is seen.
void settle(int ms = 60) {
    QTest::qWait(ms);
}

// Where the longest step is looked for: from the change (a filter, a chip, a refresh) or, for a
// screen that has just opened, from its reply (what building and first showing the screen costs
// does not depend on the hotel's data).
enum class StepsFrom { Change, Reply };

// A change that sends a request: act() runs it (or nothing, when the screen loads by itself), the
// list is painted when `done` fires, and the reply is the last one whose target holds `part`.
template <class Object, class Signal>
void measureLoad(const std::string& name, Object* object, Signal done, const QByteArray& part,
                 const std::function<void()>& act, StepsFrom from = StepsFrom::Change) {
    qint64 painted = 0;
    const QMetaObject::Connection c = QObject::connect(object, done, object, [&] { g_paints->arm(&painted); });
    QSignalSpy spy(object, done);
    const qint64 start = UiSteps::now();
    if (act)
        act();
    if (!spy.wait(kReplyWaitMs)) {
        std::printf("  %s: no reply in time\n", name.c_str());
        QObject::disconnect(c);
        return;
    }
    QObject::disconnect(c);
    g_paints->waitFor(&painted);
    settle();
    Sample s;
    qint64 stepsFrom = start;
    if (const UiSteps::TimedClient::Arrival* reply = UiSteps::timedClient().lastArrival(part, start)) {
        s.shownMs = double(painted - reply->at) / 1e6;
        s.bytes = reply->bytes;
        if (from == StepsFrom::Reply)
            stepsFrom = reply->at;
    }
    s.stepMs = g_beat->longestStepMs(stepsFrom, painted);
    note(name, s);
}

// A change on the screen alone (a chip, a keystroke of a search that filters what is loaded).
void measureLocal(const std::string& name, const std::function<void()>& act) {
    const qint64 start = UiSteps::now();
    act();
    const qint64 painted = nextPaint();
    settle(30);
    note(name, {-1, g_beat->longestStepMs(start, painted), 0});
}

void typeKey(QLineEdit* field, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QCoreApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QCoreApplication::sendEvent(field, &release);
}

void typeAndErase(const std::string& screen, QLineEdit* field, const QStringList& keys) {
    for (const QString& k : keys)
        measureLocal(screen + ", search keystroke", [&] { typeKey(field, k); });
    for (int i = 0; i < keys.size(); ++i)
        measureLocal(screen + ", search keystroke", [&] { QTest::keyClick(field, Qt::Key_Backspace); });
}

template <class T> T* child(QWidget* root, const char* name) {
    T* w = root->findChild<T*>(QString::fromLatin1(name));
    if (!w)
        std::printf("  no %s\n", name);
    return w;
}

void press(QWidget* root, const QString& name) {
    if (auto* b = root->findChild<QAbstractButton*>(name))
        b->click();
    else
        std::printf("  no %s\n", qPrintable(name));
}

// The shell's poll timer, run once now.
void pollNow(MainDashboardScreen* shell, int interval) {
    for (QTimer* timer : shell->findChildren<QTimer*>())
        if (timer->interval() == interval) {
            QObject::connect(
                timer, &QTimer::timeout, timer, [timer, interval] { timer->start(interval); },
                Qt::SingleShotConnection);
            timer->start(0);
            return;
        }
    std::printf("  the poll timer is not found\n");
}

bool sendAndWait(Api::Request request) {
    bool done = false, ok = false;
    // A reply after the wait has given up is dropped with the context, not written into this frame.
    QObject context;
    Api::send(&context, std::move(request), [&](const Api::Result& r) {
        done = true;
        ok = r.succeeded();
    });
    return QTest::qWaitFor([&] { return done; }, kReplyWaitMs) && ok;
}

template <class Screen> Screen* open(MainDashboardScreen* shell, const char* key) {
    shell->_switchToTarget(QString::fromLatin1(key));
    auto* screen = qobject_cast<Screen*>(shell->currentContent());
    if (!screen)
        std::printf("  the shell shows no %s\n", key);
    return screen;
}

void pass(MainDashboardScreen* shell, int pollInterval, const QString& bigNotice) {
    // The poll: a new 2 MiB notice, its bar.
    if (wanted("shell")) {
        if (!sendAndWait(Api::post(
                QStringLiteral("/staff/notifications/broadcast"),
                Json{{"title", "تعميم عاجل"}, {"message", ss(bigNotice)}, {"target", "everyone"}, {"icon", "📢"}})))
            std::printf("  the broadcast failed\n");
        measureLoad("shell poll, new 2 MiB notice (bar)", shell, &MainDashboardScreen::notificationsPolled,
                    "/staff/notifications", [&] { pollNow(shell, pollInterval); });
        MessageBar::dismissVisible();
    }

    // The notifications centre.
    NotificationsCenterDialog* centre = nullptr;
    if (wanted("centre")) {
        press(shell, QStringLiteral("notificationsChip"));
        centre = qobject_cast<NotificationsCenterDialog*>(ModalLayer::activeDialog());
        if (centre) {
            // Opened, it loads by itself: its reply arrives only once the loop runs again.
            measureLoad("notifications centre, open", centre, &NotificationsCenterDialog::notificationsLoaded,
                        "/staff/notifications", {}, StepsFrom::Reply);
            for (const char* key : {"unread", "booking", "operations", "finance", "all"})
                measureLocal("notifications centre, chip",
                             [&] { press(centre, QStringLiteral("notificationsFilter_") + QLatin1String(key)); });
            centre->reject();
            settle();
        } else {
            std::printf("  the notifications centre did not open\n");
        }
    }

    // The room rack.
    if (auto* rack = wanted("rack") ? open<RoomRackTab>(shell, "room_rack") : nullptr) {
        measureLoad("room rack, open", rack, &RoomRackTab::roomsLoaded, "/staff/rooms", {}, StepsFrom::Reply);
        for (const char* chip : {"available", "booked", "occupied", "cleaning", "maintenance", "all"})
            measureLocal("room rack, chip", [&] { press(rack, QStringLiteral("rackChip_") + QLatin1String(chip)); });
        if (auto* search = child<QLineEdit>(rack, "roomRackSearch"))
            typeAndErase("room rack", search, {"1", "0", "2"});
        measureLoad("room rack, refresh", rack, &RoomRackTab::roomsLoaded, "/staff/rooms",
                    [&] { press(rack, QStringLiteral("roomRackRefresh")); });
    }

    // The bookings list and its filter.
    if (auto* bookings = wanted("bookings") ? open<BookingsTab>(shell, "bookings") : nullptr) {
        measureLoad("bookings, open (all)", bookings, &BookingsTab::bookingsLoaded, "/staff/bookings", {},
                    StepsFrom::Reply);
        for (const char* filter : {"checked_in", "checked_out", "all"})
            measureLoad(std::string("bookings, filter ") + filter, bookings, &BookingsTab::bookingsLoaded,
                        "/staff/bookings", [&] {
                            ScreenFactory::choose(bookings, QStringLiteral("bookingsStatusFilter"),
                                                  QString::fromLatin1(filter));
                        });
    }

    // The guest registry and its search.
    if (auto* guests = wanted("guests") ? open<GuestsTab>(shell, "guests") : nullptr) {
        measureLoad("guests, open", guests, &GuestsTab::guestsLoaded, "/staff/guests", {}, StepsFrom::Reply);
        if (auto* search = child<QLineEdit>(guests, "guestsSearch")) {
            for (const QString& q : {QStringLiteral("محمد"), QString()})
                measureLoad("guests, search", guests, &GuestsTab::guestsLoaded, "/staff/guests", [&] {
                    search->setText(q);
                    press(guests, QStringLiteral("guestsSearchButton"));
                });
        }
    }

    // Invoices and their chips.
    if (auto* invoices = wanted("invoices") ? open<InvoicesTab>(shell, "invoices") : nullptr) {
        measureLoad("invoices, open", invoices, &InvoicesTab::invoicesLoaded, "/staff/invoices", {}, StepsFrom::Reply);
        for (const char* chip : {"unpaid", "paid", "all"})
            measureLoad(std::string("invoices, chip ") + chip, invoices, &InvoicesTab::invoicesLoaded,
                        "/staff/invoices",
                        [&] { press(invoices, QStringLiteral("invoicesChip_") + QLatin1String(chip)); });
    }

    // The cash book, its chips and its search.
    if (auto* book = wanted("cash") ? open<CashBookTab>(shell, "accounts") : nullptr) {
        measureLoad("cash book, open", book, &CashBookTab::entriesLoaded, "/staff/accounts", {}, StepsFrom::Reply);
        for (const char* chip : {"accountsType_income", "accountsType_expense", "accountsCurrency_USD",
                                 "accountsCurrency_SYP", "accountsType_all", "accountsCurrency_SYP"})
            measureLocal("cash book, chip", [&] { press(book, QString::fromLatin1(chip)); });
        if (auto* search = child<QLineEdit>(book, "accountsSearch"))
            typeAndErase("cash book", search, {QStringLiteral("س"), QStringLiteral("ن"), QStringLiteral("د")});
    }

    // The messenger: contacts, the first one's conversation, the contact search, another contact.
    if (wanted("messenger")) {
        shell->_switchToTarget(QStringLiteral("messenger"));
        auto* messenger = qobject_cast<MessengerChatTab*>(shell->currentContent());
        if (messenger) {
            // The contacts' load starts at once; the first contact's conversation follows it.
            qint64 contactsPainted = 0, messagesPainted = 0;
            const qint64 start = UiSteps::now();
            QObject::connect(messenger, &MessengerChatTab::contactsLoaded, messenger,
                             [&] { g_paints->arm(&contactsPainted); });
            QObject::connect(messenger, &MessengerChatTab::messagesLoaded, messenger,
                             [&] { g_paints->arm(&messagesPainted); });
            QSignalSpy messages(messenger, &MessengerChatTab::messagesLoaded);
            if (messages.wait(kReplyWaitMs)) {
                g_paints->waitFor(&contactsPainted);
                g_paints->waitFor(&messagesPainted);
                settle();
                Sample contacts, conversation;
                if (const auto* reply = UiSteps::timedClient().lastArrival("/chat/contacts", start)) {
                    contacts.shownMs = double(contactsPainted - reply->at) / 1e6;
                    contacts.bytes = reply->bytes;
                    contacts.stepMs = g_beat->longestStepMs(reply->at, contactsPainted);
                }
                if (const auto* reply = UiSteps::timedClient().lastArrival("/chat/messages", start)) {
                    conversation.shownMs = double(messagesPainted - reply->at) / 1e6;
                    conversation.bytes = reply->bytes;
                    conversation.stepMs = g_beat->longestStepMs(reply->at, messagesPainted);
                }
                note("messenger, open: contacts", contacts);
                note("messenger, open: first conversation", conversation);
            }
            QObject::disconnect(messenger, nullptr, messenger, nullptr);
            if (auto* search = child<QLineEdit>(messenger, "messengerSearch"))
                typeAndErase("messenger", search, {QStringLiteral("م"), QStringLiteral("ح")});
            // A contact in view other than the selected one.
            const QString selected =
                QStringLiteral("messengerContact_") + TextForm::qOf(jsonAt(messenger->selectedContact(), "id"));
            for (QAbstractButton* line : messenger->findChildren<QAbstractButton*>())
                if (line->objectName().startsWith(QLatin1String("messengerContact_")) &&
                    line->objectName() != selected && line->isVisible()) {
                    measureLoad("messenger, another contact", messenger, &MessengerChatTab::messagesLoaded,
                                "/chat/messages", [line] { line->click(); });
                    break;
                }
        }
    }
    shell->_switchToTarget(QStringLiteral("dashboard"));
    settle(200);
}

} // namespace

// TARVELO_BENCH_TRACE=ms prints each event the UI loop dispatches that takes longer (outermost only):
// what a long step was spent on. (notify runs for the events of every thread: the others pass.)
class TracingApplication : public GuardedApplication {
public:
    TracingApplication(int& argc, char** argv)
        : GuardedApplication(argc, argv), m_traceMs(qEnvironmentVariableIntValue("TARVELO_BENCH_TRACE")) {}
    bool notify(QObject* receiver, QEvent* event) override {
        if (m_traceMs <= 0 || m_depth > 0 || QThread::currentThread() != thread())
            return GuardedApplication::notify(receiver, event);
        // Named before: the event may delete its receiver.
        const QObject* parent = receiver->parent();
        const QByteArray what = QByteArray(receiver->metaObject()->className()) + " \"" +
                                receiver->objectName().toUtf8() + "\" (in " +
                                (parent ? parent->metaObject()->className() : "-") + ")";
        const int type = int(event->type());
        ++m_depth;
        const qint64 start = UiSteps::now();
        const bool handled = GuardedApplication::notify(receiver, event);
        --m_depth;
        const double ms = double(UiSteps::now() - start) / 1e6;
        if (ms >= m_traceMs)
            std::printf("    %.1f ms: event %d to %s\n", ms, type, what.constData());
        return handled;
    }

private:
    int m_traceMs;
    int m_depth = 0;
};

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qgetenv("TARVELO_BIN_DIR").isEmpty())
        qputenv("TARVELO_BIN_DIR", TARVELO_BIN_DIR);
    if (qgetenv("TARVELO_SOURCE_DIR").isEmpty())
        qputenv("TARVELO_SOURCE_DIR", TARVELO_SOURCE_DIR);
    TracingApplication app(argc, argv);
    platform::setServicesEntry(&UiSteps::timedServices);
    AppTheme::applyProcessTheme();
    Ui::installStyle();
    AppModule::registerScreens();
    const int runs =
        qEnvironmentVariableIntValue("TARVELO_BENCH_RUNS") > 0 ? qEnvironmentVariableIntValue("TARVELO_BENCH_RUNS") : 3;

    StandinProcess standin;
    const QStringList hotel = {"--quiet", "--rooms",    "5000", "--bookings",  "20000", "--stays",
                               "11000",   "--guests",   "5000", "--entries",   "20000", "--contacts",
                               "5000",    "--messages", "5000", "--notice-kb", "2048"};
    std::printf("starting the stand-in: %s\n", qPrintable(hotel.join(' ')));
    std::fflush(stdout);
    if (!standin.start(hotel, kReplyWaitMs)) {
        std::printf("the stand-in did not start: %s\n", qPrintable(standin.standardError()));
        return 1;
    }
    AppState::apiUrl = standin.apiUrl();
    if (const std::optional<QString> failed = signInToStandin("manager@yasmin-hotel.test", kReplyWaitMs)) {
        std::printf("%s\n", qPrintable(*failed));
        return 1;
    }

    UiSteps::Heartbeat beat;
    g_beat = &beat;
    PaintWatch paints;
    g_paints = &paints;
    app.installEventFilter(&paints);
    constexpr int kPollInterval = 3600 * 1000 - 7; // only when the benchmark runs it
    MainDashboardScreen::setPollIntervalForTests(kPollInterval);
    QWidget window;
    window.setWindowTitle(QStringLiteral("tarvelo"));
    window.resize(1400, 900);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    AppState::navigatorKey = &window;
    auto* shell = new MainDashboardScreen([] {}, &window);
    layout->addWidget(shell);
    measureLoad(
        "shell start, first poll (2 MiB notice)", shell, &MainDashboardScreen::notificationsPolled,
        "/staff/notifications", [&] { window.show(); }, StepsFrom::Reply);
    if (!QTest::qWaitFor([&] { return !shell->isLoading(); }, kReplyWaitMs))
        std::printf("  the overview did not load\n");

    const QString sentence = QStringLiteral("يرجى من جميع الموظفين الالتزام بتعليمات السلامة الجديدة في كل الأقسام. ");
    const QString bigNotice = sentence.repeated(int(2 * 1024 * 1024 / sentence.toUtf8().size()) + 1);
    for (int run = 0; run < runs; ++run) {
        std::printf("pass %d of %d\n", run + 1, runs);
        std::fflush(stdout);
        pass(shell, kPollInterval, bigNotice);
    }

    std::printf("\n%-46s %9s %10s %9s   goals: step <= %.0f ms, shown <= %.0f ms\n", "screen, change", "reply MB",
                "shown ms", "step ms", kStepGoalMs, kShownGoalMs);
    int missed = 0;
    for (const std::string& name : g_order) {
        const std::vector<Sample>& samples = g_samples[name];
        std::vector<double> shown;
        double step = 0;
        qsizetype bytes = 0;
        for (const Sample& s : samples) {
            if (s.shownMs >= 0)
                shown.push_back(s.shownMs);
            step = std::max(step, s.stepMs);
            bytes = std::max(bytes, s.bytes);
        }
        const double shownMs = shown.empty() ? -1 : BenchFigures::median(shown);
        const bool stepMet = step <= kStepGoalMs;
        const bool shownMet = shownMs <= kShownGoalMs;
        missed += !stepMet + !shownMet;
        if (shownMs >= 0)
            std::printf("%-46s %9.1f %10.1f %9.1f   step %s, shown %s\n", name.c_str(), double(bytes) / 1e6, shownMs,
                        step, stepMet ? "met" : "missed", shownMet ? "met" : "missed");
        else
            std::printf("%-46s %9s %10s %9.1f   step %s\n", name.c_str(), "-", "-", step, stepMet ? "met" : "missed");
    }
    std::printf("peak RSS %.1f MB; %d figure(s) missed\n", double(BenchFigures::peakMemoryKb()) / 1024.0, missed);
    return 0;
}
