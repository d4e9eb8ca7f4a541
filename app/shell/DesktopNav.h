#pragma once

#include <QString>
#include <vector>

// One sub-tab of a sidebar category; the title follows the display language.
struct DesktopNavSubTab {
    QString id;
    QString titleAr;
    QString titleEn;
    QString icon;

    QString title() const;
};

// One sidebar category with the sub-tabs that the logged-in user may see.
struct DesktopNavCategory {
    QString id;
    QString titleAr;
    QString titleEn;
    QString icon;
    std::vector<DesktopNavSubTab> subTabs; // empty for "dashboard" and "messenger"

    QString title() const;
    bool hasSubTabs() const { return !subTabs.empty(); }
    const DesktopNavSubTab* subTab(const QString& subTabId) const;
};

// The shell's navigation: which categories and sub-tabs the current user sees, from the role and
// permissions of AppState::currentUser. Evaluated afresh on every redraw.
namespace DesktopNav {

// Every category with every sub-tab, in sidebar and strip order, regardless of the user.
const std::vector<DesktopNavCategory>& allCategories();

// The categories shown to AppState::currentUser, each with only its shown sub-tabs; "dashboard"
// and "messenger" are always among them.
std::vector<DesktopNavCategory> visibleCategories();

// The category that owns a sub-tab id; the empty text when the id names no sub-tab.
QString categoryOfSubTab(const QString& subTabId);

} // namespace DesktopNav
