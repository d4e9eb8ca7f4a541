// The fault table: every screen the shell can show (the overview and every registered screen, so a
// screen that registers later is covered without a new test), opened with an account that sees it,
// while the back-end answers with each fault. The good answers come from the stand-in back-end
// in-process; a fault replaces or reshapes them.
//
// Each case asserts: the process lives, no success message appears unless a write really succeeded,
// every failed main write says so in Arabic and in red (never in the transport's words), the global
// guard is never reached, the screen still answers a refresh, and nothing is retried.

#include "AppModule.h"
#include "CaptureStdout.h"
#include "HotelStore.h"
#include "SampleData.h"
#include "ScriptedBackend.h"
#include "StandinBackend.h"
#include "TestTime.h"
#include "ui/ModalLayer.h"

#include "core/Api.h"
#include "core/AppLocale.h"
#include "core/AppState.h"
#include "ui/MessageBar.h"
#include "core/ScreenFactory.h"
#include "platform/ExecutableDir.h"
#include "shell/DesktopNav.h"
#include "shell/MainDashboardScreen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <set>

namespace {

// The requests' time-out during the table (the hang outlasts it).
const int kTimeoutMs = scaledMs(500);
constexpr const char* kOverview = "dashboard";

// ---- the faults -------------------------------------------------------------------------------

// Walks a JSON value, rebuilding it bottom-up; the reply object itself stays an object (a reply
// that is no object at all is the unreadable case, which the HTML and the truncated bodies cover).
Json reshape(const Json& value, const std::function<Json(const Json&)>& change, int depth = 0) {
    Json out = value;
    if (value.is_object()) {
        out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            out[it.key()] = reshape(it.value(), change, depth + 1);
    } else if (value.is_array()) {
        out = Json::array();
        for (const Json& item : value)
            out.push_back(reshape(item, change, depth + 1));
    }
    return depth == 0 ? out : change(out);
}

HttpResponse withBody(const HttpResponse& good, const std::function<Json(const Json&)>& change) {
    const Json parsed = Json::parse(good.body.constBegin(), good.body.constEnd(), nullptr, false);
    HttpResponse r = good;
    if (!parsed.is_discarded())
        r.body = QByteArray::fromStdString(reshape(parsed, change).dump());
    return r;
}

struct Fault {
    const char* name;
    std::function<HttpResponse(const HttpResponse& good)> make;
    bool unreadable = false; // no reply that can be read: an error wherever it is read
};

const std::vector<Fault>& faults() {
    static const std::vector<Fault> list = {
        {"html_500",
         [](const HttpResponse&) {
             HttpResponse r;
             r.status = 500;
             r.contentType = "text/html; charset=utf-8";
             r.body = "<!DOCTYPE html><html><body><h1>500 Internal Server Error</h1></body></html>";
             return r;
         },
         true},
        {"empty_200", [](const HttpResponse&) { return HttpResponse::json(200, ""); }, true},
        {"truncated_json",
         [](const HttpResponse& good) {
             HttpResponse r = good;
             r.body = good.body.left(good.body.size() / 2);
             return r;
         },
         true},
        {"list_for_object",
         [](const HttpResponse& good) {
             return withBody(good, [](const Json& v) {
                 if (!v.is_object())
                     return v;
                 Json list = Json::array();
                 for (const Json& item : v)
                     list.push_back(item);
                 return list;
             });
         }},
        {"text_for_number",
         [](const HttpResponse& good) {
             return withBody(good, [](const Json& v) { return v.is_number() ? Json(v.dump()) : v; });
         }},
        {"null_for_every_value",
         [](const HttpResponse& good) {
             return withBody(good, [](const Json& v) { return v.is_structured() ? v : Json(); });
         }},
        {"object_for_list",
         [](const HttpResponse& good) {
             return withBody(good, [](const Json& v) {
                 if (!v.is_array())
                     return v;
                 Json object = Json::object();
                 for (size_t i = 0; i < v.size(); ++i)
                     object[std::to_string(i)] = v[i];
                 return object;
             });
         }},
        {"hang_past_timeout",
         [](const HttpResponse&) {
             HttpResponse r;
             r.hang = true;
             return r;
         },
         true},
        {"closed_connection",
         [](const HttpResponse&) {
             HttpResponse r;
             r.drop = true;
             return r;
         },
         true},
        // The good answer's status line, then the transfer fails: what came is no answer.
        {"reset_after_head", [](const HttpResponse& good) { return cutOff(good, 0, true); }, true},
        {"short_body", [](const HttpResponse& good) { return cutOff(good, int(good.body.size()) / 2, false); }, true},
    };
    return list;
}

// ---- the cases --------------------------------------------------------------------------------

enum class Phase { Load, Write };

struct Case {
    QString screen;
    Phase phase;
    int fault; // index into faults(); -1: no fault (the write's control run)
};

// Every screen the shell can show: its own overview and what the application module registered
// for the navigation's sub-tabs and the messenger.
std::vector<QString> shellScreens() {
    AppModule::registerScreens();
    std::vector<QString> keys = {QString::fromLatin1(kOverview)};
    std::set<QString> seen(keys.begin(), keys.end());
    std::vector<QString> candidates;
    for (const auto& category : DesktopNav::allCategories()) {
        candidates.push_back(category.id);
        for (const auto& sub : category.subTabs)
            candidates.push_back(sub.id);
    }
    for (const QString& key : candidates)
        if (ScreenFactory::hasScreen(key) && seen.insert(key).second)
            keys.push_back(key);
    return keys;
}

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (const QString& screen : shellScreens()) {
        for (int f = 0; f < int(faults().size()); ++f)
            cases.push_back({screen, Phase::Load, f});
        const ScreenFactory::ScreenActions* actions = ScreenFactory::actionsOf(screen);
        if (actions && actions->mainWrite)
            for (int f = -1; f < int(faults().size()); ++f)
                cases.push_back({screen, Phase::Write, f});
    }
    return cases;
}

std::string nameOf(const Case& c) {
    return c.screen.toStdString() + (c.phase == Phase::Load ? "_load_" : "_write_") +
           (c.fault < 0 ? std::string("no_fault") : std::string(faults()[size_t(c.fault)].name));
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return nameOf(info.param);
}

void PrintTo(const Case& c, std::ostream* os) {
    *os << nameOf(c);
}

// ---- what a failure says ------------------------------------------------------------------------

const QRegularExpression& arabicLetter() {
    static const QRegularExpression re(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
    return re;
}

// The words of the transport and the decoder, which are for the log, never for the user.
const QRegularExpression& transportWords() {
    static const QRegularExpression re(QStringLiteral("HTTP|Exception|status|error|time ?out|connection|socket|JSON"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// The texts of the error dialogs open now.
QStringList errorDialogTexts() {
    QStringList texts;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() != QLatin1String("globalErrorDialog") || !w->isVisible())
            continue;
        if (auto* message = w->findChild<QLabel*>(QStringLiteral("globalErrorMessage")))
            texts << message->text();
    }
    return texts;
}

// ---- the sample accounts ------------------------------------------------------------------------

const Json& sampleDocument() {
    static const Json document = [] {
        QString error;
        return SampleData::read(qEnvironmentVariable("TARVELO_SOURCE_DIR") + QStringLiteral("/standin"), &error)
            .value_or(Json());
    }();
    return document;
}

HttpRequest request(const QByteArray& method, const QByteArray& target, const Json& body = Json()) {
    HttpRequest r;
    r.method = method;
    r.target = target;
    r.path = target;
    if (!body.is_null())
        r.body = QByteArray::fromStdString(body.dump());
    return r;
}

// ---- the fixture --------------------------------------------------------------------------------

class FaultTable : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(sampleDocument().is_object()) << "no sample data";
        platform::setExecutableDirForTests(m_dir.path());
        AppState::resetForTests();
        AppLocale::resetForTests();
        MessageBar::resetForTests();
        AppModule::registerScreens();
        Api::setDefaultTimeoutMs(kTimeoutMs);
        MainDashboardScreen::setPollIntervalForTests(24 * 3600 * 1000); // only the first poll

        QString error;
        auto store = HotelStore::fromJson(sampleDocument(), QDate::currentDate(), &error);
        ASSERT_TRUE(store.has_value()) << error.toStdString();
        m_standin = std::make_unique<StandinBackend>(std::move(*store));
        m_backend.otherwise([this](const HttpRequest& r) { return answer(r); });
        m_backend.install();
        Api::setObserverForTests([this](const Api::Request& r, const Api::Result& result) {
            if (r.method != "GET" && result.outcome == Api::Outcome::Success)
                ++m_writesSucceeded;
        });

        m_window = std::make_unique<QWidget>();
        m_window->setWindowTitle(QStringLiteral("tarvelo"));
        m_window->resize(1280, 800);
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        AppState::navigatorKey = m_window.get();
        m_window->show();
    }

    void TearDown() override {
        // A case that stopped early still shows what it wrote (gtest's own failure lines included).
        if (m_stdout)
            std::cout << stopCapture().toStdString() << std::flush;
        closeDialogs();
        m_shell = nullptr;
        m_window.reset();
        (void)QTest::qWaitFor([] { return Api::inFlightCount() == 0; }, 3 * kTimeoutMs);
        Api::setObserverForTests(nullptr);
        Api::setDefaultTimeoutMs(30000);
        MainDashboardScreen::setPollIntervalForTests(0);
        AppState::navigatorKey = nullptr;
        MessageBar::resetForTests();
        AppState::resetForTests();
        AppLocale::resetForTests();
        platform::setExecutableDirForTests(QString());
    }

    // The stand-in's answer, turned into the case's fault while faults are on: every request in the
    // load phase, the writes in the write phase.
    HttpResponse answer(const HttpRequest& r) {
        HttpResponse good = m_standin->handle(r);
        if (m_withoutMessage && r.method != "GET") {
            Json parsed = Json::parse(good.body.constBegin(), good.body.constEnd(), nullptr, false);
            if (parsed.is_object() && parsed.erase("message"))
                good.body = QByteArray::fromStdString(parsed.dump());
        }
        const bool faulted =
            m_faultsOn && GetParam().fault >= 0 && (GetParam().phase == Phase::Load || r.method != "GET");
        if (!faulted)
            return good;
        ++m_faulted;
        // What the back-end would have said had the write gone through: never shown for a failure.
        if (r.method != "GET") {
            const Json parsed = Json::parse(good.body.constBegin(), good.body.constEnd(), nullptr, false);
            if (const Json& message = jsonAt(parsed, "message"); message.is_string())
                m_successMessages.insert(qs(message.get<std::string>()));
        }
        return faults()[size_t(GetParam().fault)].make(good);
    }

    // Signs in to the stand-in as the first sample account that sees the screen (staff before
    // administrators, the read-only owner last); false when none does.
    bool signInFor(const QString& screen) {
        static const char* const order[] = {"reception",   "accountant", "cleaner",     "maintenance",
                                            "hotel_admin", "admin",      "super_admin", "hotel_owner"};
        for (const char* role : order) {
            for (const Json& user : sampleDocument().value("users", Json::array())) {
                if (user.value("role", std::string()) != role)
                    continue;
                const Json body = {{"email", user.value("email", std::string())},
                                   {"password", user.value("password", std::string())},
                                   {"client_type", "desktop"}};
                const HttpResponse reply = m_standin->handle(request("POST", "/api/auth/login", body));
                const Json parsed = Json::parse(reply.body.constBegin(), reply.body.constEnd(), nullptr, false);
                if (reply.status != 200 || !parsed.is_object())
                    continue;
                AppState::authToken = QString::fromStdString(parsed.value("token", std::string()));
                AppState::currentUser = parsed.value("user", Json::object());
                if (sees(screen))
                    return true;
            }
        }
        return false;
    }

    static bool sees(const QString& screen) {
        for (const auto& category : DesktopNav::visibleCategories()) {
            if (category.id == screen)
                return true;
            if (category.subTab(screen))
                return true;
        }
        return screen == QLatin1String(kOverview);
    }

    void openShell(const QString& screen) {
        m_shell = new MainDashboardScreen([] {}, m_window.get());
        m_window->layout()->addWidget(m_shell);
        m_shell->show();
        if (screen != QLatin1String(kOverview))
            m_shell->_switchToTarget(screen);
    }

    // Until every request has been answered (or has timed out) and its handler has run.
    void settle() {
        ASSERT_TRUE(QTest::qWaitFor([] { return Api::inFlightCount() == 0; }, 10 * kTimeoutMs + scaledMs(5000)))
            << Api::inFlightCount() << " requests still open";
        QTest::qWait(1);
    }

    // Until a write (anything but a GET) reaches the back-end after the first `before` requests.
    bool waitForWrite(size_t before) {
        return QTest::qWaitFor(
            [&] {
                for (size_t i = before; i < m_backend.requests().size(); ++i)
                    if (m_backend.requests()[i].method != "GET")
                        return true;
                return false;
            },
            scaledMs(5000));
    }

    QWidget* screenWidget() const { return m_shell ? m_shell->currentContent() : nullptr; }

    // Closes whatever dialog a failure path opened (the global error dialog, a message box).
    static void closeDialogs() {
        for (int i = 0; i < 10; ++i) {
            QWidget* modal = ModalLayer::activeDialog();
            if (!modal)
                return;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
            QTest::qWait(1);
        }
    }

    // The screen's refresh: its own (registered), a button named "...Refresh" in it, else the
    // shell builds it afresh; the overview's is the shell's refresh button.
    void refresh(const QString& screen) {
        if (screen == QLatin1String(kOverview)) {
            auto* button = m_shell->findChild<QAbstractButton*>(QStringLiteral("refreshButton"));
            ASSERT_NE(button, nullptr);
            button->click();
            return;
        }
        QWidget* widget = screenWidget();
        ASSERT_NE(widget, nullptr);
        const ScreenFactory::ScreenActions* actions = ScreenFactory::actionsOf(screen);
        if (actions && actions->refresh) {
            actions->refresh(widget);
            return;
        }
        for (auto* button : widget->findChildren<QAbstractButton*>())
            if (button->objectName().endsWith(QLatin1String("Refresh")) && button->isVisibleTo(widget)) {
                ASSERT_TRUE(button->isEnabled()) << "the refresh button is still disabled";
                button->click();
                return;
            }
        m_shell->_switchToTarget(QString::fromLatin1(kOverview));
        m_shell->_switchToTarget(screen);
    }

    bool showsData(const QString& screen) const {
        QWidget* widget = screenWidget();
        if (!widget)
            return false;
        if (screen == QLatin1String(kOverview)) {
            auto* empty = widget->findChild<QWidget*>(QStringLiteral("overviewEmpty"));
            return empty && !empty->isVisible();
        }
        const ScreenFactory::ScreenActions* actions = ScreenFactory::actionsOf(screen);
        return !actions || !actions->showsData || actions->showsData(widget);
    }

    // What every case asserts once the faulted replies have been handled.
    void expectSurvived(const QString& context) {
        const QByteArray out = stopCapture(); // gtest reports to standard output too
        SCOPED_TRACE(context.toStdString());
        EXPECT_GT(m_faulted, 0) << "no request met the fault";
        QWidget* widget = screenWidget();
        ASSERT_NE(widget, nullptr) << "the screen is gone";
        EXPECT_NE(widget->objectName(), QStringLiteral("globalAppErrorView"));
        if (m_writesSucceeded == 0) {
            for (const auto& bar : MessageBar::requestedBars()) {
                EXPECT_NE(bar.tone, Ui::Tone::Success) << "a success bar: " << bar.text.toStdString();
                EXPECT_FALSE(m_successMessages.count(bar.text)) << "a success message: " << bar.text.toStdString();
            }
        }
        EXPECT_FALSE(out.contains("Global Zone Unhandled Error")) << out.toStdString();
        // Nothing is retried: every write reached the back-end once.
        std::map<QByteArray, int> writes;
        for (const HttpRequest& r : m_backend.requests()) {
            if (r.method != "GET") {
                EXPECT_EQ(++writes[r.method + ' ' + r.target], 1) << "sent again: " << r.target.toStdString();
            }
        }
    }

    QByteArray stopCapture() {
        const QByteArray out = m_stdout ? m_stdout->text() : QByteArray();
        m_stdout.reset();
        return out;
    }

    // After the faults: good answers again, and the screen takes a refresh and shows its data.
    void expectRefreshWorks(const QString& screen) {
        closeDialogs();
        m_faultsOn = false;
        const size_t before = m_backend.requests().size();
        refresh(screen);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_backend.requests().size() > before; }, scaledMs(5000)))
            << "the refresh sent nothing";
        settle();
        EXPECT_TRUE(QTest::qWaitFor([&] { return showsData(screen); }, scaledMs(5000))) << "no data after the refresh";
        QWidget* widget = screenWidget();
        ASSERT_NE(widget, nullptr);
        for (auto* child : widget->findChildren<QWidget*>())
            EXPECT_FALSE(child->objectName().endsWith(QLatin1String("Busy")) && child->isVisible())
                << child->objectName().toStdString() << " still shown";
    }

    QTemporaryDir m_dir;
    std::unique_ptr<StandinBackend> m_standin;
    ScriptedBackend m_backend;
    std::unique_ptr<QWidget> m_window;
    MainDashboardScreen* m_shell = nullptr;
    std::unique_ptr<CaptureStdout> m_stdout;
    bool m_faultsOn = false;
    bool m_withoutMessage = false; // the writes' good answers lose their "message"
    int m_faulted = 0;
    int m_writesSucceeded = 0;
    std::set<QString> m_successMessages;
};

TEST_P(FaultTable, ScreenSurvivesAndRecovers) {
    const Case& c = GetParam();
    ASSERT_TRUE(signInFor(c.screen)) << "no sample account sees " << c.screen.toStdString();
    m_stdout = std::make_unique<CaptureStdout>();

    if (c.phase == Phase::Load) {
        m_faultsOn = true;
        openShell(c.screen);
        settle();
        expectSurvived(QStringLiteral("after the faulted load"));
        expectRefreshWorks(c.screen);
        return;
    }

    // The write: its data loaded from good answers, then the action meets the fault.
    openShell(c.screen);
    settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsData(c.screen); }, scaledMs(5000))) << "no data to act on";
    const ScreenFactory::ScreenActions* actions = ScreenFactory::actionsOf(c.screen);
    if (actions->prepare) {
        actions->prepare(screenWidget());
        settle();
        ASSERT_TRUE(QTest::qWaitFor([&] { return showsData(c.screen); }, scaledMs(5000))) << "no data to act on";
    }
    MessageBar::resetForTests();
    m_writesSucceeded = 0;
    m_faultsOn = true;
    size_t before = m_backend.requests().size();
    ASSERT_TRUE(actions->mainWrite(screenWidget())) << "the sample data offers nothing to act on";
    ASSERT_TRUE(waitForWrite(before)) << "the write action sent no write";
    settle();

    if (c.fault < 0) {
        // The control run: the hook's write goes through, or the faulted runs would prove nothing.
        const QByteArray out = stopCapture();
        EXPECT_GT(m_writesSucceeded, 0) << "the main write did not succeed against good answers";
        for (const auto& bar : MessageBar::requestedBars())
            EXPECT_NE(bar.tone, Ui::Tone::Danger) << "an error bar after a good write: " << bar.text.toStdString();
        EXPECT_FALSE(out.contains("Global Zone Unhandled Error")) << out.toStdString();
        return;
    }
    const bool failed = m_writesSucceeded == 0;
    const QList<MessageBar::Requested> faultedBars = MessageBar::requestedBars();
    for (const auto& bar : faultedBars)
        EXPECT_FALSE(bar.text.contains(transportWords())) << "the transport's words: " << bar.text.toStdString();
    if (failed) {
        // Every main write says its failure, in Arabic, in red: on a bar, or in the error dialog where
        // the screen's flow puts an error there.
        QStringList said = errorDialogTexts();
        for (const auto& bar : faultedBars)
            if (bar.tone == Ui::Tone::Danger)
                said << bar.text;
        EXPECT_FALSE(said.isEmpty()) << "a failed write said nothing in red";
        for (const QString& text : said) {
            EXPECT_TRUE(text.contains(arabicLetter())) << "not in Arabic: " << text.toStdString();
            EXPECT_FALSE(text.contains(transportWords())) << "the transport's words: " << text.toStdString();
        }
    }
    expectSurvived(QStringLiteral("after the faulted write"));
    expectRefreshWorks(c.screen);
    if (!failed || HasFatalFailure())
        return;

    // The same write against good answers that leave out their message: nothing a success says (the
    // back-end's message or the screen's own text, whatever its colour) was said for the failure.
    MessageBar::resetForTests();
    m_withoutMessage = true;
    before = m_backend.requests().size();
    if (!actions->mainWrite(screenWidget()))
        return; // the first write used up what the sample data offered
    ASSERT_TRUE(waitForWrite(before)) << "the second write sent nothing";
    settle();
    closeDialogs();
    std::set<QString> successTexts = m_successMessages;
    for (const auto& bar : MessageBar::requestedBars())
        successTexts.insert(bar.text);
    for (const auto& bar : faultedBars)
        EXPECT_FALSE(successTexts.count(bar.text))
            << "the failure said what a success says: " << bar.text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, FaultTable, ::testing::ValuesIn(allCases()), caseName);

// The table covers what it claims: the overview and each registered screen, with every fault.
TEST(FaultTableCoverage, EveryRegisteredScreenIsInTheTable) {
    const std::vector<Case> cases = allCases();
    std::set<QString> screens;
    for (const Case& c : cases)
        screens.insert(c.screen);
    EXPECT_TRUE(screens.count(QString::fromLatin1(kOverview)));
    for (const QString& key : ScreenFactory::registeredKeys())
        EXPECT_TRUE(screens.count(key) || DesktopNav::categoryOfSubTab(key).isEmpty()) << key.toStdString();
    std::cout << "fault table: " << screens.size() << " screens, " << cases.size() << " cases" << std::endl;
}

} // namespace
