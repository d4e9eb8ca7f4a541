/*
 * Checks how DesktopNav picks the categories and sub-tabs shown for the user held in
 * AppState::currentUser, how category titles follow AppLocale, and which category each sub-tab id
 * maps to. The first test writes a JSON user into AppState, turns DesktopNav::visibleCategories()
 * into one compact string and compares it with the expected string, so a single line shows the
 * whole visible menu. The second test reads titles from allCategories() before and after a locale
 * switch, then checks categoryOfSubTab against a table. Both tests reset the global state they
 * change, so later tests start from the defaults.
 */
#include "core/AppLocale.h"
#include "core/AppState.h"
#include "shell/DesktopNav.h"

#include <gtest/gtest.h>

namespace {

// "dashboard reception[room_rack,bookings] messenger": the shown categories with their sub-tabs.
std::string describeVisible() {
    // Builds the string left to right, in the order visibleCategories() returns, so the expected
    // strings also check the menu order.
    std::string out;
    for (const auto& c : DesktopNav::visibleCategories()) {
        // A space goes before every category except the first, so the string has no leading or
        // trailing blank.
        if (!out.empty())
            out += ' ';
        out += c.id.toStdString();
        // Brackets appear only for categories with sub-tabs; dashboard and messenger show as bare
        // ids.
        if (c.hasSubTabs()) {
            out += '[';
            // The comma goes before every id except the first, so {room_rack, bookings} gives
            // "[room_rack,bookings]".
            for (size_t i = 0; i < c.subTabs.size(); ++i)
                out += (i ? "," : "") + c.subTabs[i].id.toStdString();
            out += ']';
        }
    }
    return out;
}

// All six categories with every sub-tab. Every case in the table that sees the whole menu (the
// admin and owner roles, and any is_owner true) expects this same string.
const std::string kEverything = "dashboard reception[room_rack,bookings,rooms,room_types,guests] "
                                "finance[invoices,accounts,reports] operations[cleaning,maintenance,complaints] "
                                "settings[deletion_logs,employees,printer_scanner] messenger";

} // namespace

// The table also covers users that get nothing beyond dashboard and messenger: no role, null
// fields, a JSON null user, "Reception" with a capital letter, and permissions given as a string
// rather than an array.
TEST(NavigationRules, ShownCategoriesAndSubTabsFollowRoleAndPermissions) {
    struct Case {
        const char* user; // JSON text of AppState::currentUser
        std::string shown;
    } cases[] = {
        {R"({"role":"reception"})",
         "dashboard reception[room_rack,bookings,rooms,room_types,guests] operations[cleaning,complaints] messenger"},
        {R"({"role":"accountant","permissions":["cleaning"]})",
         "dashboard finance[invoices,accounts,reports] operations[cleaning] messenger"},
        {R"({"role":"cleaner"})", "dashboard operations[cleaning] messenger"},
        {R"({"role":"maintenance"})", "dashboard operations[maintenance] messenger"},
        {R"({"name":"x"})", "dashboard messenger"},
        {R"({"role":null,"permissions":null})", "dashboard messenger"},
        {"null", "dashboard messenger"},
        {R"({"role":"Reception"})", "dashboard messenger"},
        {R"({"role":"clerk","permissions":"cleaning"})", "dashboard messenger"},
        // The "reception" grant alone brings reception, but not the operations category.
        {R"({"role":"accountant","permissions":["reception"]})",
         "dashboard reception[room_rack,bookings,rooms,room_types,guests] finance[invoices,accounts,reports] "
         "messenger"},
        {R"({"role":"clerk","permissions":["reception","maintenance"]})",
         "dashboard reception[room_rack,bookings,rooms,room_types,guests] operations[maintenance,complaints] "
         "messenger"},
        {R"({"role":"clerk","permissions":["invoices"]})", "dashboard finance[invoices,accounts,reports] messenger"},
        {R"({"role":"clerk","permissions":["accountant","cleaning","maintenance"]})",
         "dashboard finance[invoices,accounts,reports] operations[cleaning,maintenance] messenger"},
        {R"({"role":"hotel_admin"})", kEverything},
        {R"({"role":"admin"})", kEverything},
        {R"({"role":"super_admin","permissions":[]})", kEverything},
        {R"({"role":"hotel_owner"})", kEverything},
        {R"({"role":"reception","is_owner":true})", kEverything},
        {R"({"role":"cleaner","is_owner":true})", kEverything},
        // Only the JSON value true makes the owner.
        {R"({"role":"cleaner","is_owner":"true"})", "dashboard operations[cleaning] messenger"},
        {R"({"role":"clerk","is_owner":1})", "dashboard messenger"},
    };
    for (const auto& c : cases) {
        // Each case replaces the whole current user, so nothing carries over from the case before.
        AppState::currentUser = Json::parse(c.user);
        // The JSON text is streamed on failure, so the failing case can be told apart.
        EXPECT_EQ(describeVisible(), c.shown) << c.user;
    }
    // Clears the last case's user so it does not reach later tests.
    AppState::resetForTests();
}

TEST(NavigationRules, TitlesFollowTheLanguageAndSubTabsKnowTheirCategory) {
    const auto& all = DesktopNav::allCategories();
    // Six top-level entries; the indexes used below rely on this order, where entry 1 is reception
    // and entry 3 is operations.
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[1].title(), QStringLiteral("الاستقبال والتسكين"));
    AppLocale::setLocale(QStringLiteral("en"));
    // The same entry gives another title once the locale changes, so title() is looked up on each
    // call and not fixed when the entry is built.
    EXPECT_EQ(all[1].title(), QStringLiteral("Reception & Rooms"));
    // operations' sub-tabs run cleaning, maintenance, complaints, so index 2 is complaints.
    EXPECT_EQ(all[3].subTabs[2].title(), QStringLiteral("Guest Complaints"));
    // Puts the locale back before the lookups below and before later tests.
    AppLocale::resetForTests();

    struct Case {
        const char* subTab;
        const char* category;
    } cases[] = {{"room_rack", "reception"},
                 {"guests", "reception"},
                 {"invoices", "finance"},
                 {"reports", "finance"},
                 {"complaints", "operations"},
                 {"printer_scanner", "settings"},
                 {"deletion_logs", "settings"},
                 {"messenger", ""},
                 {"dashboard", ""},
                 {"nowhere", ""}};
    // Top-level ids without a parent (messenger, dashboard) and unknown ids all map to an empty
    // string.
    for (const auto& c : cases)
        EXPECT_EQ(DesktopNav::categoryOfSubTab(QString::fromLatin1(c.subTab)), QString::fromLatin1(c.category))
            << c.subTab;
}
