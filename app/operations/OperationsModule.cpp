/*
 * Registers the operations screens with ScreenFactory under fixed keys. Each registration gives a
 * factory that builds the tab and the actions the shell can drive on it, chiefly the object-name
 * prefixes of row widgets and of their write buttons. It also installs the snapshot-preview and
 * scanner-lookup openers in AppHooks.
 */
#include "OperationsModule.h"

#include "CleaningTab.h"
#include "ComplaintsTab.h"
#include "DeletionLogsTab.h"
#include "EmployeesManagementTab.h"
#include "MaintenanceTab.h"
#include "PrinterScannerTab.h"
#include "ScannerLookupDialog.h"
#include "SnapshotPreviewDialog.h"

#include "core/AppHooks.h"
#include "core/ScreenFactory.h"

namespace OperationsModule {

void registerScreens() {
    using ScreenFactory::pressFirst;
    using ScreenFactory::rowActions;
    // Housekeeping: a room cleaned; maintenance: a ticket repaired; complaints: a reply saved;
    // employees: permissions saved; printer settings: the settings saved.
    ScreenFactory::registerScreen(
        QStringLiteral("cleaning"), [](QWidget* parent) { return new CleaningTab(parent); },
        rowActions(QStringLiteral("cleaningCard_"), QStringLiteral("cleaningComplete_")));
    // These prefixes match the names bindRow gives each row: the status badge
    // "maintenanceStatus_"+id and the repair button "maintenanceRepair_"+id.
    ScreenFactory::registerScreen(
        QStringLiteral("maintenance"), [](QWidget* parent) { return new MaintenanceTab(parent); },
        rowActions(QStringLiteral("maintenanceStatus_"), QStringLiteral("maintenanceRepair_")));
    ScreenFactory::registerScreen(
        QStringLiteral("complaints"), [](QWidget* parent) { return new ComplaintsTab(parent); },
        rowActions(QStringLiteral("complaintStatus_"), QStringLiteral("complaintReply_"), [](QWidget* dialog) {
            ScreenFactory::fill(dialog, QStringLiteral("complaintReplyResponse"), QStringLiteral("تمت المعالجة"));
            pressFirst(dialog, QStringLiteral("complaintReplySave"));
        }));
    // Only a row prefix is given here, with no write button and no dialog step.
    ScreenFactory::registerScreen(
        QStringLiteral("deletion_logs"), [](QWidget* parent) { return new DeletionLogsTab(parent); },
        rowActions(QStringLiteral("deletionLogType_")));
    AppHooks::openSnapshotPreview = [](QWidget* parent, const Json& entry) {
        SnapshotPreviewDialog::openFor(parent, entry);
    };
    ScreenFactory::registerScreen(
        QStringLiteral("employees"), [](QWidget* parent) { return new EmployeesManagementTab(parent); },
        rowActions(QStringLiteral("employeeRole_"), QStringLiteral("employeePermissions_"),
                   [](QWidget* dialog) { pressFirst(dialog, QStringLiteral("permissionsSave")); }));
    // This screen has no rows, so its main write presses the save button and hands back what
    // pressFirst returns.
    ScreenFactory::ScreenActions printerSettings;
    printerSettings.mainWrite = [](QWidget* screen) {
        return pressFirst(screen, QStringLiteral("printerSettingsSave"));
    };
    ScreenFactory::registerScreen(
        QStringLiteral("printer_scanner"), [](QWidget* parent) { return new PrinterScannerTab(parent); },
        printerSettings);
    AppHooks::openScannerLookup = [](QWidget* parent) { ScannerLookupDialog::open(parent); };
}

} // namespace OperationsModule
