// Prints, for a cash book of 5,000 loaded entries, the time from the reply leaving the local server
// to the book painted, the time of each filter chip and search keystroke (filter, table rebind and
// the repaint of what changed), whether the box figures and the listed count stay right after each,
// and the process's peak memory. Goal: a chip or keystroke redraws within 30 ms (median).
#include "platform/PlatformServices.h"
#include "BenchFigures.h"
#include "HttpServer.h"

#include "core/AppState.h"
#include "core/AppTheme.h"
#include "core/Guard.h"
#include "core/Money.h"
#include "finance/CashBookTab.h"
#include "ui/Bidi.h"
#include "ui/RowTable.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Size of the generated book; every expected figure and count below is computed from these
// entries.
constexpr int kEntries = 5000;

// The expected side of one generated entry, kept beside the JSON so the right box figures and
// listed count are known without reading the tab.
struct Entry {
    bool income;
    bool usd;
    double amount;
    QString text; // what the search reads (title, description, category), lower case
};

// Amounts as integers, floats, plain text and text with thousands commas, in both currencies.
QByteArray generate(std::vector<Entry>& entries) {
    // Chosen by i % 4, the same cycle as the amount formats, so each category always comes with
    // one amount shape.
    static const char* categories[] = {"إيراد إقامة فندقية", "مصاريف تشغيل وصيانة", "إيراد غسيل ومطعم",
                                       "رواتب ومكافآت موظفين"};
    QByteArray out = "{\"data\":{\"current_page\":1,\"data\":[";
    for (int i = 0; i < kEntries; ++i) {
        // Every third entry (i = 0, 3, 6…) is an expense and the rest income; even i are USD and
        // odd i are SYP.
        const bool income = i % 3 != 0;
        const bool usd = i % 2 == 0;
        // Ranges from 1000 to 20999; for example, i = 5 gives 1000 + 185 % 20000 = 1185.
        const int whole = 1000 + (i * 37) % 20000;
        QByteArray amount;
        double value = 0;
        switch (i % 4) {
        case 0:
            amount = QByteArray::number(whole);
            value = whole;
            break;
        case 1:
            amount = QByteArray::number(whole + 0.25, 'f', 2);
            value = whole + 0.25;
            break;
        case 2:
            // A quoted text amount: whole 1185 gives "1185.50", worth 1185.5.
            amount = '"' + QByteArray::number(whole) + ".50\"";
            value = whole + 0.5;
            break;
        default:
            // The thousands comma splits whole by 1000, and the remainder is padded to three
            // digits: 1185 gives "1,185.75", and 1005 gives "1,005.75", where the padding keeps
            // the zeros.
            amount = '"' + QByteArray::number(whole / 1000) + ',' +
                     QByteArray::number(whole % 1000).rightJustified(3, '0') + ".75\"";
            value = whole + 0.75;
        }
        const QString title = QStringLiteral("Voucher %1 guest %2").arg(i).arg(i % 97);
        const QString description = QStringLiteral("بيان القيد رقم %1").arg(i);
        const QString category = QString::fromUtf8(categories[i % 4]);
        // A comma before every entry but the first keeps the array valid JSON.
        if (i)
            out += ',';
        // The day is 1 + i % 28 in two digits; every fifth entry carries invoice_id i, and the
        // others carry null.
        out += QStringLiteral("{\"id\":%1,\"type\":\"%2\",\"amount\":%3,\"currency\":\"%4\",\"category\":\"%5\","
                              "\"title\":\"%6\",\"description\":\"%7\",\"notes\":null,\"transaction_date\":"
                              "\"2026-12-%8\",\"date\":\"2026-12-%8\",\"invoice_id\":%9}")
                   .arg(i + 1)
                   .arg(income ? "income" : "expense")
                   .arg(QString::fromLatin1(amount))
                   .arg(usd ? "USD" : "SYP")
                   .arg(category, title, description)
                   .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                   .arg(i % 5 == 0 ? QString::number(i) : QStringLiteral("null"))
                   .toUtf8();
        // Title, description and category are joined and lower-cased, to match the lower-cased
        // query in expectedCount.
        entries.push_back({income, usd, value, (title + ' ' + description + ' ' + category).toLower()});
    }
    out += "]}}";
    return out;
}

using BenchFigures::median;
using BenchFigures::peakMemoryKb;

} // namespace

int main(int argc, char** argv) {
    // Keeps a platform set in the environment; otherwise it runs offscreen, so the bench needs no
    // display.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    GuardedApplication app(argc, argv);
    platform::setServicesEntry(&tarvelo_platform_services); // linked in, not loaded from a file
    AppTheme::applyProcessTheme();
    AppState::authToken = QStringLiteral("bench");
    AppState::currentUser = Json{{"role", "accountant"}};

    std::vector<Entry> entries;
    const QByteArray body = generate(entries);
    // The boxes as the book must show them, added up here in the same order.
    double usdIn = 0, usdOut = 0, sypIn = 0, sypOut = 0;
    for (const Entry& e : entries)
        (e.usd ? (e.income ? usdIn : usdOut) : (e.income ? sypIn : sypOut)) += e.amount;
    // Only four boxes are checked, the SYP and USD balances, USD receipts and SYP payments,
    // compared as formatted text after every action.
    const QStringList expectedBoxes = {
        QStringLiteral("صافي: ") + Money::formatNumber(sypIn - sypOut) + QStringLiteral(" ل.س"),
        QStringLiteral("صافي: $") + Money::formatNumber(usdIn - usdOut),
        QStringLiteral("الوارد: +$") + Money::formatNumber(usdIn),
        QStringLiteral("المنصرف: -") + Money::formatNumber(sypOut) + QStringLiteral(" ل.س"),
    };

    QElapsedTimer clock;
    clock.start();
    qint64 sentAt = 0;
    // The handler stamps sentAt as it hands back the reply, so the load time starts before the
    // body is sent; every request gets the same body.
    HttpServer server([&](const HttpRequest&) {
        sentAt = clock.nsecsElapsed();
        return HttpResponse::json(200, body);
    });
    server.listen();
    AppState::apiUrl = server.baseUrl() + QStringLiteral("/api");

    QWidget window;
    window.resize(1400, 900);
    auto* tab = new CashBookTab(&window);
    tab->resize(window.size());
    qint64 paintedAt = 0;
    // Connected before the spy and before show, so that on entriesLoaded pending layouts are
    // applied and the window is repainted before paintedAt is stamped; the load time therefore
    // includes the first full paint.
    QObject::connect(tab, &CashBookTab::entriesLoaded, tab, [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        window.repaint();
        paintedAt = clock.nsecsElapsed();
    });
    QSignalSpy loaded(tab, &CashBookTab::entriesLoaded);
    window.show();
    // Waits up to 20 s; if the entries never arrive, the bench ends with exit code 1.
    if (!loaded.wait(20000)) {
        std::printf("the entries did not load\n");
        return 1;
    }
    // Nanoseconds to milliseconds: 84,000,000 ns gives 84.0 ms.
    const double loadMs = double(paintedAt - sentAt) / 1e6;

    auto* search = tab->findChild<QLineEdit*>(QStringLiteral("accountsSearch"));
    auto* table = tab->findChild<Ui::RowTable*>(QStringLiteral("accountsTable"));
    // Reads a label by object name with the reading-order marks removed, so it compares with the
    // plain expected texts.
    auto label = [&](const char* name) {
        return Ui::plain(tab->findChild<QLabel*>(QString::fromLatin1(name))->text());
    };
    auto press = [&](const char* name) { tab->findChild<QAbstractButton*>(QString::fromLatin1(name))->click(); };
    QString type = QStringLiteral("all"), currency = QStringLiteral("all");
    // The count this bench expects: both filters, then a substring match of the field's trimmed,
    // lower-cased text, with an empty query matching all.
    auto expectedCount = [&] {
        const QString q = search->text().trimmed().toLower();
        return int(std::count_if(entries.begin(), entries.end(), [&](const Entry& e) {
            if (type != QLatin1String("all") && e.income != (type == QLatin1String("income")))
                return false;
            if (currency != QLatin1String("all") && e.usd != (currency == QLatin1String("USD")))
                return false;
            return q.isEmpty() || e.text.contains(q);
        }));
    };

    struct Action {
        const char* what;
        std::function<void()> act;
    };
    std::vector<Action> actions;
    // A type chip sets the type, while a currency chip toggles, so pressing USD twice returns
    // currency to all.
    auto chip = [&](const char* name, const char* t, const char* c) {
        actions.push_back({name, [&, name, t, c] {
                               press(name);
                               if (t)
                                   type = QLatin1String(t);
                               if (c)
                                   currency = currency == QLatin1String(c) ? QStringLiteral("all") : QLatin1String(c);
                           }});
    };
    // One key press each: the search grows and shrinks a letter at a time.
    auto typeKey = [&](const char* text) {
        // Sent straight to the field as press and release events carrying the text, so Arabic
        // letters reach it too.
        actions.push_back(
            {text, [&, text] {
                 // A key event carrying the letter (QTest spells only Latin keys).
                 QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8(text));
                 QCoreApplication::sendEvent(search, &press);
                 QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8(text));
                 QCoreApplication::sendEvent(search, &release);
             }});
    };
    // One backspace takes off the last letter typed.
    auto erase = [&]() { actions.push_back({"backspace", [&] { QTest::keyClick(search, Qt::Key_Backspace); }}); };
    // Each round makes seven chip presses and 44 keystrokes (three words typed and erased a letter
    // at a time), 153 actions over the three rounds; each round ends with type and currency back
    // at all and the field empty.
    for (int round = 0; round < 3; ++round) {
        chip("accountsType_income", "income", nullptr);
        chip("accountsType_expense", "expense", nullptr);
        chip("accountsCurrency_USD", nullptr, "USD");
        chip("accountsCurrency_USD", nullptr, "USD");
        chip("accountsCurrency_SYP", nullptr, "SYP");
        chip("accountsType_all", "all", nullptr);
        chip("accountsCurrency_SYP", nullptr, "SYP");
        for (const char* t : {"g", "u", "e", "s", "t", " ", "4", "2"})
            typeKey(t);
        for (int i = 0; i < 8; ++i)
            erase();
        for (const char* t : {"v", "o", "u", "c", "h", "e", "r", " ", "1", "2"})
            typeKey(t);
        for (int i = 0; i < 10; ++i)
            erase();
        for (const char* t : {"ب", "ي", "ا", "ن"})
            typeKey(t);
        for (int i = 0; i < 4; ++i)
            erase();
    }

    std::vector<double> chipMs, keyMs, changingKeyMs;
    int wrong = 0;
    // Starts at the loaded row count, so the first keystroke is compared with the book as loaded.
    int listedBefore = table->rowCount();
    for (const Action& a : actions) {
        QElapsedTimer t;
        t.start();
        // The time covers the action and the events it posts, up to the repaint below.
        a.act();
        // The posted update requests paint what changed, as after a real press.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        const QStringList boxes = {label("accountsSypBoxBalance"), label("accountsUsdBoxBalance"),
                                   label("accountsUsdBoxReceipts"), label("accountsSypBoxPayments")};
        // A hidden table counts as none listed.
        const int shown = table->isVisible() ? table->rowCount() : 0;
        // Chip object names begin with "accounts"; key texts and "backspace" never do.
        if (QByteArray(a.what).startsWith("accounts")) {
            chipMs.push_back(ms);
        } else {
            keyMs.push_back(ms);
            // Most letters of a word narrow nothing; these are the ones that redraw the table.
            if (shown != listedBefore)
                changingKeyMs.push_back(ms);
        }
        // Updated after every action, chips included, so a keystroke counts as changing only
        // against the state just before it.
        listedBefore = shown;
        // A mismatch in any box or in the count is printed and counted, and any count makes the
        // exit code 1.
        if (boxes != expectedBoxes || shown != expectedCount()) {
            ++wrong;
            std::printf("  wrong after %s: %d listed, %d expected\n", a.what, shown, expectedCount());
        }
        if (qEnvironmentVariableIsSet("BOOK_BENCH_VERBOSE"))
            std::printf("  %-22s %6.2f ms, %d listed\n", a.what, ms, shown);
    }
    // An optional picture of the window as the last action left it.
    if (const QString shot = qEnvironmentVariable("BOOK_BENCH_SNAPSHOT"); !shot.isEmpty())
        window.grab().save(shot);

    auto maxOf = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
    // Medians of the three series; a keystroke that changes the list also counts among all
    // keystrokes.
    const double chipMedian = median(chipMs), keyMedian = median(keyMs), changingMedian = median(changingKeyMs);
    std::printf("%d entries loaded: reply->painted %.1f ms; peak RSS %.1f MB\n", kEntries, loadMs,
                double(peakMemoryKb()) / 1024.0);
    std::printf("  filter chips           (%3zu): median %6.2f ms, max %6.2f ms\n", chipMs.size(), chipMedian,
                maxOf(chipMs));
    std::printf("  search keystrokes      (%3zu): median %6.2f ms, max %6.2f ms\n", keyMs.size(), keyMedian,
                maxOf(keyMs));
    std::printf("  keystrokes that change\n    the listed entries    (%3zu): median %6.2f ms, max %6.2f ms\n",
                changingKeyMs.size(), changingMedian, maxOf(changingKeyMs));
    std::printf("figures and listed counts after every chip and keystroke: %s\n", wrong ? "WRONG" : "right");
    // Each median is compared with the 30 ms goal on its own.
    std::printf("target: a chip or keystroke redraws within 30 ms (median): chips %s, keystrokes %s (%s when the "
                "list changes)\n",
                chipMedian <= 30 ? "met" : "MISSED", keyMedian <= 30 ? "met" : "MISSED",
                changingMedian <= 30 ? "met" : "MISSED");
    // Only wrong figures or counts fail the run; missed timing goals are only printed.
    return wrong ? 1 : 0;
}
