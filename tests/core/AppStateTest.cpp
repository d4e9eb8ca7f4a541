/*
 * Tests for the process-wide state in AppState and the helpers beside it: the server address saved
 * in a file next to the executable, the lenient Json converters, role and permission checks, the
 * site root taken from the API address, the locale switch, money formatting and the theme's fonts.
 * The ConfigFile fixture points the executable directory at a fresh temporary directory before
 * each test, so loadSavedConfig and saveApiUrl see only the file that test writes. Many tests set
 * static AppState members directly, so they call resetForTests before they return.
 */
#include "core/AppLocale.h"
#include "core/AppState.h"
#include "core/AppTheme.h"
#include "core/Money.h"
#include "platform/ExecutableDir.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class ConfigFile : public ::testing::Test {
protected:
    // The redirect must happen before any load or save, because that is what places
    // server_config.txt inside the temporary directory.
    void SetUp() override { platform::setExecutableDirForTests(dir.path()); }
    void TearDown() override {
        // An empty path undoes the redirect. AppState is reset as well, because loading and saving
        // change the static apiUrl.
        platform::setExecutableDirForTests({});
        AppState::resetForTests();
    }
    // ASSERT_TRUE in a void helper returns only from the helper on failure, so the calling test
    // would go on with the previous file.
    void write(const QByteArray& bytes) {
        QFile f(dir.filePath("server_config.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read() {
        QFile f(dir.filePath("server_config.txt"));
        // A missing file reads as the marker "<missing>", so a test can tell it apart from an
        // empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(ConfigFile, LoadAcceptsOnlyHttpSchemesAfterTrimming) {
    struct Case {
        QByteArray content;
        QString expected;
    } cases[] = {
        {"  https://hotel.example/api\n", "https://hotel.example/api"},
        {"\xEF\xBB\xBFhttp://127.0.0.1:8000/api", "http://127.0.0.1:8000/api"},
        {"ftp://hotel.example/api", AppState::defaultApiUrl},
        {"hotel.example/api", AppState::defaultApiUrl},
        {"HTTP://hotel.example/api", AppState::defaultApiUrl},
        {" \n\t ", AppState::defaultApiUrl},
        {"http://\xff\xfe/api", AppState::defaultApiUrl}, // not UTF-8
    };
    for (const auto& c : cases) {
        write(c.content);
        // The sentinel makes a case that leaves apiUrl untouched fail, instead of passing on the
        // previous case's value.
        AppState::apiUrl = "sentinel";
        AppState::loadSavedConfig();
        EXPECT_EQ(AppState::apiUrl, c.expected) << c.content.constData();
    }
    // With the file gone, the load must fall back to the default rather than keep the last case's
    // address.
    QFile::remove(dir.filePath("server_config.txt"));
    AppState::loadSavedConfig();
    EXPECT_EQ(AppState::apiUrl, AppState::defaultApiUrl);
}

// A blank save takes effect for the running session as an empty apiUrl and an empty file. The next
// load treats that empty file like any unusable content and restores the default.
TEST_F(ConfigFile, SaveTrimsWritesWithoutLineBreakAndKeepsBlankForThisRun) {
    AppState::saveApiUrl("  http://10.0.0.5:8000/api \n");
    EXPECT_EQ(AppState::apiUrl, "http://10.0.0.5:8000/api");
    // No line break is written, so read() returns exactly the trimmed address.
    EXPECT_EQ(read(), "http://10.0.0.5:8000/api");

    AppState::saveApiUrl("   ");
    EXPECT_EQ(AppState::apiUrl, "");
    EXPECT_EQ(read(), "");
    AppState::loadSavedConfig(); // the next start
    EXPECT_EQ(AppState::apiUrl, AppState::defaultApiUrl);
}

// Expected results: numbers pass through, and text is trimmed with its thousands commas dropped
// before it is read, so "1,250.50" gives 1250.5. Text with anything left over, empty text, arrays,
// objects and null give the fallback, whose default is 0.0; a boolean gives 0.0 as well.
TEST(AppStateConverters, SafeDouble) {
    EXPECT_EQ(AppState::safeDouble(Json("1,250.50")), 1250.5);
    EXPECT_EQ(AppState::safeDouble(Json(), 7.0), 7.0);
    EXPECT_EQ(AppState::safeDouble(Json(true)), 0.0);
    EXPECT_EQ(AppState::safeDouble(Json("abc"), 3.0), 3.0);
    EXPECT_EQ(AppState::safeDouble(Json(5)), 5.0);
    EXPECT_EQ(AppState::safeDouble(Json(" 12 ")), 12.0);
    EXPECT_EQ(AppState::safeDouble(Json("12 USD"), -1), -1);
    EXPECT_EQ(AppState::safeDouble(Json(""), -1), -1);
    EXPECT_EQ(AppState::safeDouble(Json::array({1}), -1), -1);
    EXPECT_EQ(AppState::safeDouble(Json::object(), -1), -1);
}

// Expected results: blank text becomes empty, but other text keeps its spaces. From an object,
// title is taken before label, a null name is skipped, a numeric label becomes "5", and an empty
// name is kept as empty. Numbers and booleans print as text ("12.0", "false"). Null, and an object
// without such a field, give the fallback.
TEST(AppStateConverters, SafeString) {
    EXPECT_EQ(AppState::safeString(Json("  ")), "");
    EXPECT_EQ(AppState::safeString(Json(" a "), "x"), " a ");
    EXPECT_EQ(AppState::safeString(Json::parse(R"({"title":"T","label":"L"})")), "T");
    EXPECT_EQ(AppState::safeString(Json::parse(R"({"name":null,"label":5})")), "5");
    EXPECT_EQ(AppState::safeString(Json::parse(R"({"name":""})"), "fb"), "");
    EXPECT_EQ(AppState::safeString(Json(12.0)), "12.0");
    EXPECT_EQ(AppState::safeString(Json::object(), "fb"), "fb");
    EXPECT_EQ(AppState::safeString(Json(), "fb"), "fb");
    EXPECT_EQ(AppState::safeString(Json(false)), "false");
}

// safeMap returns a reference: an object comes back as the very same object, and any other value
// gives an empty object.
TEST(AppStateConverters, SafeMapSharesTheObject) {
    Json obj = Json::parse(R"({"a":1})");
    EXPECT_EQ(&AppState::safeMap(obj), &obj);
    EXPECT_TRUE(AppState::safeMap(Json()).empty());
    EXPECT_TRUE(AppState::safeMap(Json::array({1, 2})).is_object());
    EXPECT_TRUE(AppState::safeMap(Json("x")).empty());
}

// Expected results: super_admin is permitted the key tested, and admin is permitted even when
// permissions is not an array. Other roles need the exact key, matched case-sensitively, inside a
// permissions array. isReadOnlyOwner holds for the hotel_owner role or a boolean true is_owner,
// but not for the text "true" or the number 1. An owner flag grants no permission by itself.
TEST(AppStatePermissions, RolesPermissionsAndOwner) {
    struct Case {
        const char* user;
        const char* key;
        bool permitted;
        bool owner;
    } cases[] = {
        {"null", "reception", false, false},
        {R"({"role":"super_admin"})", "anything", true, false},
        {R"({"role":"admin","permissions":"bad"})", "cleaning", true, false},
        {R"({"role":"reception","permissions":["cleaning"]})", "cleaning", true, false},
        {R"({"role":"reception","permissions":["cleaning"]})", "reception", false, false},
        {R"({"role":"reception","permissions":["Cleaning"]})", "cleaning", false, false},
        {R"({"role":"reception","is_owner":true})", "reception", false, true},
        {R"({"role":"hotel_owner"})", "reception", false, true},
        {R"({"role":"accountant","is_owner":"true"})", "accountant", false, false},
        {R"({"is_owner":1})", "x", false, false},
        {R"({"permissions":"cleaning"})", "cleaning", false, false},
    };
    for (const auto& c : cases) {
        AppState::currentUser = Json::parse(c.user);
        EXPECT_EQ(AppState::hasPermission(c.key), c.permitted) << c.user << " " << c.key;
        EXPECT_EQ(AppState::isReadOnlyOwner(), c.owner) << c.user;
    }
    AppState::resetForTests();
}

// Only the scheme, user info, host and port are kept, and the path and query are dropped. An
// address without both a scheme and a host, or an empty one, gives defaultSiteRoot.
TEST(AppStateSiteRoot, SchemeAndAuthorityOnly) {
    struct Case {
        const char* api;
        QString root;
    } cases[] = {
        {"http://192.168.1.10:8000/api", "http://192.168.1.10:8000"},
        {"https://user:pw@hotel.example:8443/api/v1?x=1", "https://user:pw@hotel.example:8443"},
        {"https://hotel.example", "https://hotel.example"},
        {"/api", AppState::defaultSiteRoot},
        {"hotel.example/api", AppState::defaultSiteRoot},
        {"", AppState::defaultSiteRoot},
        {"http://", AppState::defaultSiteRoot},
    };
    for (const auto& c : cases) {
        AppState::apiUrl = c.api;
        EXPECT_EQ(AppState::serverBaseUrl(), c.root) << c.api;
    }
    AppState::resetForTests();
}

// Switching to "ar" right after the reset emits nothing, the change to "en" emits once, and a
// repeated "en" emits nothing. tr returns whichever argument matches the current locale.
TEST(AppLocaleTest, SwitchNotifiesOnceAndChangesTexts) {
    AppLocale::resetForTests();
    QSignalSpy spy(AppLocale::notifier(), &AppLocale::changed);
    AppLocale::setLocale("ar");
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(AppLocale::tr("عربي", "English"), QStringLiteral("عربي"));
    EXPECT_EQ(AppLocale::direction(), Qt::RightToLeft);
    AppLocale::setLocale("en");
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(AppLocale::isArabic());
    EXPECT_EQ(AppLocale::tr("عربي", "English"), "English");
    EXPECT_EQ(AppLocale::direction(), Qt::LeftToRight);
    AppLocale::setLocale("en");
    EXPECT_EQ(spy.count(), 1);
    AppLocale::resetForTests();
}

// Amounts get two decimals, with halves rounded away from zero. 0.125 is exact in binary, so it
// gives 0.13 and -0.125 gives -0.13, while 1.005 is stored just below its half and rounds down.
// Text is trimmed and may keep commas that form groups of three. Unreadable text, null and
// booleans give 0.00. The texts NaN and -Infinity come back unchanged, and 1e21 is written out in
// full with its groups.
TEST(MoneyRule, TwoDecimalsHalvesAwayFromZeroAndThousands) {
    struct Case {
        Json value;
        const char* text;
    } cases[] = {
        {Json(), "0.00"},
        {Json("abc"), "0.00"},
        {Json("1,250"), "1,250.00"}, // a text amount keeps its thousands
        {Json("1,250.50"), "1,250.50"},
        {Json(" -1,234.5 "), "-1,234.50"},
        {Json("1,2x"), "0.00"},
        {Json(1250.5), "1,250.50"},
        {Json(" 1250.5 "), "1,250.50"},
        {Json(1.005), "1.00"},
        {Json(0.125), "0.13"},
        {Json(-0.125), "-0.13"},
        {Json(-1234), "-1,234.00"},
        {Json(1234567.5), "1,234,567.50"},
        {Json(999.995), "1,000.00"}, // stored just above the half
        {Json(0.0), "0.00"},
        {Json(100), "100.00"},
        {Json(true), "0.00"},
        {Json(2.675), "2.67"}, // stored below the half
        {Json(1e21), "1,000,000,000,000,000,000,000.00"},
        {Json("NaN"), "NaN"},
        {Json("-Infinity"), "-Infinity"},
        {Json("NaN,"), "0.00"}, // a comma outside the thousands groups does not read
        {Json("-Infin,ity"), "0.00"},
        {Json("10,00"), "0.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Money::formatNumber(c.value), c.text) << c.value.dump();
}

// Widgets made before the fonts are applied (the host's window and view) take the application font
// too, and so does what is built inside them.
TEST(AppTheme, WidgetsMadeBeforeTheFontsTakeTheApplicationFont) {
    const QFont before = QApplication::font();
    // A family and size that differ from the expected ones show that applyFonts really replaced
    // the starting font.
    QFont system(QStringLiteral("DejaVu Sans"));
    system.setPointSizeF(9);
    QApplication::setFont(system);
    QWidget host;
    QWidget view(&host);
    // host and view exist before applyFonts and screen is made after it, so both orders are
    // checked. Each widget is expected to report Segoe UI, and the later one 10 points.
    AppTheme::applyFonts();
    QWidget screen(&view);
    EXPECT_EQ(view.font().family(), QStringLiteral("Segoe UI"));
    EXPECT_EQ(screen.font().family(), QStringLiteral("Segoe UI"));
    EXPECT_EQ(screen.font().pointSizeF(), 10);
    // Restoring the saved font keeps this test's change from reaching other tests.
    QApplication::setFont(before);
}
