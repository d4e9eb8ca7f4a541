/*
 * Builds the route table for the operations requests. Each entry pairs an HTTP method and path
 * segments with an access level, a boolean and the handler. A "{id}" segment is the value the
 * handlers read as call.ids[0]. The boolean is true on every POST and PUT entry and false on every
 * GET entry.
 */
#include "Areas.h"
#include "OperationsHandlers.h"

namespace standin {

Routes operationsRoutes() {
    using namespace operations;
    // Printer settings can be read with Access::Staff, but saving them needs Access::Admin. The
    // deletion log and all three employee routes also require Access::Admin.
    return {
        {"GET", {"staff", "cleaning"}, Access::Cleaning, false, &cleaningList},
        {"GET", {"staff", "maintenance"}, Access::Maintenance, false, &maintenanceList},
        {"POST", {"staff", "maintenance"}, Access::Maintenance, true, &maintenanceCreate},
        {"PUT", {"staff", "maintenance", "{id}", "status"}, Access::Maintenance, true, &maintenanceStatus},
        {"GET", {"staff", "complaints"}, Access::Complaints, false, &complaintsList},
        {"POST", {"staff", "complaints"}, Access::Complaints, true, &complaintCreate},
        {"PUT", {"staff", "complaints", "{id}"}, Access::Complaints, true, &complaintUpdate},
        {"GET", {"staff", "deletion-logs"}, Access::Admin, false, &deletionLogs},
        {"GET", {"staff", "employees"}, Access::Admin, false, &employeesList},
        {"POST", {"staff", "employees"}, Access::Admin, true, &employeeCreate},
        {"PUT", {"staff", "employees", "{id}", "permissions"}, Access::Admin, true, &employeePermissions},
        {"GET", {"staff", "printer-settings"}, Access::Staff, false, &printerSettings},
        {"POST", {"staff", "printer-settings"}, Access::Admin, true, &printerSettingsSave},
        {"GET", {"staff", "scanner", "lookup"}, Access::Staff, false, &scannerLookup},
    };
}

} // namespace standin
