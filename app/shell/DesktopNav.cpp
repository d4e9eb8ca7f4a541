/*
 * Builds the sidebar's navigation from one fixed table of categories and sub-tabs, then filters it
 * for the logged-in user. allCategories holds the table. visibleCategories copies each category
 * the user may see and keeps only its allowed sub-tabs. categoryOfSubTab maps a sub-tab id back to
 * its owner in the full table. The checks read the role text and permissions from AppState on
 * every call, so a new user shows on the next evaluation with no cache to clear.
 */
#include "DesktopNav.h"

#include "core/AppLocale.h"
#include "core/AppState.h"
#include "core/Json.h"

// AppLocale::tr chooses between the two titles when called, so the text follows the language in
// force at that moment.
QString DesktopNavSubTab::title() const {
    return AppLocale::tr(titleAr, titleEn);
}

QString DesktopNavCategory::title() const {
    return AppLocale::tr(titleAr, titleEn);
}

// Linear search that returns the first match. The pointer aims into this category's vector and
// stays valid only while that vector is neither changed nor destroyed.
const DesktopNavSubTab* DesktopNavCategory::subTab(const QString& subTabId) const {
    for (const auto& s : subTabs)
        if (s.id == subTabId)
            return &s;
    return nullptr;
}

namespace DesktopNav {

namespace {

// The role is an empty text when currentUser has no role or its role is not a string, and an empty
// role matches none of the codes below.
QString role() {
    const Json& r = jsonAt(AppState::currentUser, "role");
    return r.is_string() ? qs(r.get<std::string>()) : QString();
}

bool isAdmin() {
    const QString r = role();
    return r == QLatin1String("hotel_admin") || r == QLatin1String("admin") || r == QLatin1String("super_admin");
}

// p checks a named permission and r checks for an exact role; both exist only to keep the rule
// tables below short.
bool p(const char* key) {
    return AppState::hasPermission(QString::fromLatin1(key));
}

bool r(const char* code) {
    return role() == QLatin1String(code);
}

// Who sees what. A and O stand for the admin roles and the read-only owner.
bool categoryShown(const QString& id) {
    const bool a = isAdmin();
    const bool o = AppState::isReadOnlyOwner();
    // Each category opens to its permissions, its own role codes, an admin or the read-only owner.
    // "settings" opens only to the last two, and any id not listed here is shown to everyone.
    if (id == QLatin1String("reception"))
        return p("reception") || r("reception") || a || o;
    if (id == QLatin1String("finance"))
        return p("accountant") || p("invoices") || r("accountant") || a || o;
    if (id == QLatin1String("operations"))
        return p("cleaning") || p("maintenance") || r("cleaner") || r("maintenance") || r("reception") || a || o;
    if (id == QLatin1String("settings"))
        return a || o;
    return true; // dashboard, messenger
}

bool subTabShown(const QString& id) {
    const bool a = isAdmin();
    const bool o = AppState::isReadOnlyOwner();
    // Reception staff get housekeeping but not maintenance, which matches the "operations" rule
    // that also admits the reception role.
    if (id == QLatin1String("cleaning"))
        return p("cleaning") || r("cleaner") || r("reception") || a || o;
    if (id == QLatin1String("maintenance"))
        return p("maintenance") || r("maintenance") || a || o;
    if (id == QLatin1String("complaints"))
        return p("reception") || r("reception") || a || o;
    return true; // every other sub-tab is shown with its category
}

} // namespace

const std::vector<DesktopNavCategory>& allCategories() {
    // Built once on the first call, with thread-safe initialisation under C++11. Each entry lists
    // the id, the Arabic title, the English title, the icon and the sub-tabs, and the order here
    // is the order on screen.
    static const std::vector<DesktopNavCategory> all = {
        {"dashboard", "لوحة المؤشرات", "Dashboard", "📊", {}},
        {"reception",
         "الاستقبال والتسكين",
         "Reception & Rooms",
         "🛎️",
         {
             {"room_rack", "لوحة الغرف التفاعلية", "Room Rack", "▦"},
             {"bookings", "الحجوزات", "Bookings", "📅"},
             {"rooms", "إدارة الغرف", "Rooms Management", "🚪"},
             {"room_types", "أنواع الغرف", "Room Types", "🏷️"},
             {"guests", "سجل النزلاء", "Guests Directory", "👥"},
         }},
        {"finance",
         "المحاسبة والمالية",
         "Accounting & Finance",
         "👛",
         {
             {"invoices", "الفواتير والمدفوعات", "Invoices & Billing", "🧾"},
             {"accounts", "دفتر اليومية والصندوق", "Cash Book & Ledger", "📒"},
             {"reports", "التقارير الشاملة والإشغال", "Reports & Analytics", "📈"},
         }},
        {"operations",
         "التشغيل والخدمات",
         "Operations & Services",
         "🛠️",
         {
             {"cleaning", "خدمات التنظيف", "Housekeeping", "🧹"},
             {"maintenance", "بلاغات الصيانة", "Maintenance", "🔧"},
             {"complaints", "الشكاوى والمقترحات", "Guest Complaints", "📝"},
         }},
        {"settings",
         "الرقابة والإعدادات",
         "Audit & Settings",
         "🛡️",
         {
             {"deletion_logs", "سجل المحذوفات والرقابة", "Audit & Deletion Logs", "🗑️"},
             {"employees", "الموظفون والصلاحيات", "Staff & Roles", "🪪"},
             {"printer_scanner", "إعدادات الطباعة والسكنر", "Printers & Scanner", "🖨️"},
         }},
        {"messenger", "البريد والمحادثات", "Messenger & Chat", "💬", {}},
    };
    return all;
}

std::vector<DesktopNavCategory> visibleCategories() {
    std::vector<DesktopNavCategory> shown;
    for (const auto& category : allCategories()) {
        // Example: a user whose role is "reception" and who has no permissions keeps "reception"
        // with all five sub-tabs, loses "finance", keeps "operations" with only cleaning and
        // complaints, and loses "settings".
        if (!categoryShown(category.id))
            continue;
        // The category is copied and the copy is cleared, so the static table is never changed;
        // the shown sub-tabs keep their table order.
        DesktopNavCategory c = category;
        c.subTabs.clear();
        for (const auto& s : category.subTabs)
            if (subTabShown(s.id))
                c.subTabs.push_back(s);
        // A category made of sub-tabs is only worth showing with at least one of them.
        if (!category.subTabs.empty() && c.subTabs.empty())
            continue;
        shown.push_back(std::move(c));
    }
    return shown;
}

QString categoryOfSubTab(const QString& subTabId) {
    // Searches the full table, not the visible one, so a sub-tab hidden from this user still maps
    // to its category.
    for (const auto& category : allCategories())
        if (category.subTab(subTabId))
            return category.id;
    return {};
}

} // namespace DesktopNav
